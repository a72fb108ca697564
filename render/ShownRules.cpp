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
#include <cstdint>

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
    const ReplaceRules* rules = readyRules();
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

HitContext PageLayout::shownContext(const SearchHit& hit) const
{
    const bs::wstring& t = text();
    const uint32_t n = t.length();
    const ReplaceRules* rules = readyRules();
    if (!rules || hit.offset > n || hit.length > n - hit.offset)
        return hitContext(t.data(), n, hit);
    // The hit's line, or a stretch of it around the hit where the line is
    // long (a book without line feeds is one line).
    constexpr uint32_t kAround = 4 * kContextChars;
    const uint32_t hitEnd = hit.offset + hit.length;
    uint32_t a = hit.offset, b = hitEnd;
    while (a > 0 && t[a - 1] != u'\n' && hit.offset - a < kAround)
        --a;
    while (b < n && t[b] != u'\n' && b - hitEnd < kAround)
        ++b;
    ConvertedText shown;
    rules->apply(t.data() + a, b - a, shown);
    // The shown units standing for the hit's units.
    const auto* map = shown.source.begin();
    const uint32_t m = shown.text.length();
    const uint32_t s = uint32_t(std::lower_bound(map, map + m, hit.offset - a) - map);
    const uint32_t e = uint32_t(std::lower_bound(map + s, map + m, hitEnd - a) - map);
    return hitContext(shown.text.data(), m, SearchHit{s, e - s});
}
