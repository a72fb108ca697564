// The replacement rules in the typeset layout: a shown paragraph's units go
// through the rules after they are collected and before they are put into
// another script, and each unit left keeps the text offset of the unit it
// stands for, so pages, positions and hits stay the book's own. A rule sees
// one piece of a paragraph at a time (ShownParagraph::kPieceUnits): a match
// never spans two pieces.

#include "book/BookText.h"
#include "book/ReplaceRules.h"
#include "book/Search.h"
#include "render/PageLayout.h"
#include "render/ShownParagraph.h"

#include <algorithm>

namespace {

bool isShownBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000 || u == 0x00A0; }

bool onlyBlanks(const bs::wstring& text)
{
    for (uint32_t i = 0; i < text.length(); ++i)
        if (!isShownBlank(text[i]))
            return false;
    return true;
}

} // namespace

void PageLayout::setRules(const std::vector<ReplaceRule>& rules)
{
    ruleList_ = std::make_unique<std::vector<ReplaceRule>>(rules);
    rulesReady_ = false;
    historyCount_ = 0;
    historyNext_ = 0;
}

const std::vector<ReplaceRule>& PageLayout::rules() const
{
    static const std::vector<ReplaceRule> none;
    return ruleList_ ? *ruleList_ : none;
}

const ReplaceRules* PageLayout::readyRules() const
{
    if (!ruleList_ || ruleList_->empty())
        return nullptr;
    static const bs::wstring noName;
    const bs::wstring& title = book_ ? book_->title : noName;
    const bs::wstring& file = book_ ? book_->fileName : noName;
    if (!rulesReady_ || !(title == rulesTitle_) || !(file == rulesFile_)) {
        if (!rules_)
            rules_ = std::make_unique<ReplaceRules>();
        rules_->set(*ruleList_, title, file);
        rulesTitle_ = title;
        rulesFile_ = file;
        rulesReady_ = true;
        ruled_.clear();
    }
    return rules_->empty() ? nullptr : rules_.get();
}

bool PageLayout::rulesActive() const { return readyRules() != nullptr; }

void PageLayout::applyRules(ShownParagraph& par) const
{
    const ReplaceRules* rules = rulesHeld_ ? nullptr : readyRules();
    if (!rules || par.units.empty())
        return;
    const PieceCache::Piece& piece = ruled_.get(
        par, [rules](const std::vector<char16_t>& input, PieceCache::Piece& out) {
            ConvertedText applied;
            const bool changed = rules->apply(input.data(), uint32_t(input.size()), applied);
            // A line the rules leave nothing but blanks of takes no room.
            if (changed && onlyBlanks(applied.text))
                out.units.clear();
            else
                out.units.assign(applied.text.data(), applied.text.data() + applied.text.length());
            out.source.assign(applied.source.begin(), applied.source.begin() + out.units.size());
        });
    PieceCache::apply(piece, par);
}

namespace {

// Whether a shown paragraph shows any unit of text[a, b): its offsets are in
// text order.
bool showsAnyOf(const ShownParagraph& par, int a, int b)
{
    const auto first = std::lower_bound(par.offsets.begin(), par.offsets.end() - 1, a);
    return first != par.offsets.end() - 1 && *first < b;
}

} // namespace

void PageLayout::dropHiddenHits(bs::array<SearchHit>& hits) const
{
    if (!rulesActive() || hits.empty())
        return;
    const int length = int(text().length());
    bs::array<SearchHit> kept;
    kept.grow(hits.count());
    ShownParagraph with, without; // the piece holding the hit, with the rules and without
    with.end = without.end = -1;
    for (const SearchHit& hit : hits) {
        const int a = int(hit.offset), b = std::min(length, int(hit.offset + hit.length));
        bool shownWith = false, shownWithout = false;
        // A hit may run on into the pieces after the one it starts in.
        for (int p = a; p < b && !shownWith;) {
            if (p < with.start || p >= with.end) {
                shownParagraphAt(p, with);
                rulesHeld_ = true;
                shownParagraphAt(p, without); // the same piece: pieces are cut in the book's text
                rulesHeld_ = false;
            }
            shownWith = showsAnyOf(with, p, b);
            shownWithout = shownWithout || showsAnyOf(without, p, b);
            if (with.end <= p)
                break;
            p = with.end;
        }
        // Taken out by the rules: something of it shows without them and
        // nothing with them.
        if (shownWith || !shownWithout)
            kept.append(hit);
    }
    hits = std::move(kept);
}
