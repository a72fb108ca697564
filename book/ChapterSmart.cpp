// The second stage of chapter detection: candidates from the heading parser,
// judged on the whole book. See ChapterSmart.h for the rules; the comments
// below say why each is shaped so.

#include "book/ChapterSmart.h"

#include "book/ChapterSmartJudge.h"

#include "book/HeadingChars.h"
#include "book/TextLines.h"

using namespace heading;
using smart::endsSentence;
using smart::wordHash;

namespace {

// A part's title: this many units of its first line.
constexpr uint32_t kPartTitleUnits = 12;

// The start of the first paragraph at or after pos within reach: a line that
// opens with an indent or follows a line that ends a sentence. Without one,
// the first line start at or after pos.
uint32_t paragraphStart(const char16_t* text, uint32_t n, uint32_t pos, uint32_t reach)
{
    uint32_t line = pos;
    if (line > 0 && text[line - 1] != u'\n')
        line = uint32_t(textlines::findLineFeed(text + line, text + n) - text) + 1;
    const uint32_t first = line;
    const uint32_t limit = pos + reach < n ? pos + reach : n;
    while (line < limit) {
        if (line == 0 || isBlank(text[line]) || (line >= 2 && endsSentence(text[line - 2])))
            return line;
        line = uint32_t(textlines::findLineFeed(text + line, text + n) - text) + 1;
    }
    return first;
}

} // namespace

void SmartChapters::examineLine(const char16_t* line, uint32_t n, int offset)
{
    if (n == 0 || n > kHeadingLineLimit)
        return;
    Candidate c;
    c.h = classifyHeadingLine(line, n);
    if (c.h.form == HeadingForm::None)
        c.h = classifyBareLine(line, n);
    if (c.h.form == HeadingForm::None)
        return;
    c.offset = uint32_t(offset);
    c.length = uint8_t(n);
    c.words = wordHash(line, n);
    candidates_.append(c);
}

void SmartChapters::build(const char16_t* text, uint32_t n, ChapterEntries& out, const FamilyChoices* choices,
                          HeadingFamilyReports* report, const std::atomic<bool>* cancel)
{
    out.clear();
    auto cancelled = [&] {
        if (!cancel || !cancel->load(std::memory_order_relaxed))
            return false;
        candidates_.clear();
        return true;
    };
    smart::demoteLoneNames(text, candidates_);
    if (cancelled())
        return;
    smart::markContext(text, n, candidates_, cancel);
    if (cancelled())
        return;
    smart::dropRepeats(text, n, candidates_);
    if (cancelled())
        return;
    smart::dropContents(candidates_);
    {
        // Its working tables go before the list is made.
        smart::FamilyJudge judge(candidates_, n);
        judge.run(choices);
        if (report)
            judge.report(*report);
    }
    if (cancelled())
        return;
    // The list is sized once: a list grown by doubling holds up to twice
    // what it needs. The candidates go as it is filled, so that a book of a
    // great many headings never holds both whole.
    uint32_t chosen = 0;
    for (const Candidate& c : candidates_)
        chosen += c.chosen ? 1 : 0;
    if (chosen > 0)
        out.grow(chosen);
    for (uint32_t i = 0; i < candidates_.count(); ++i) {
        candidates_.releaseChunkBefore(i);
        const Candidate& c = candidates_[i];
        if (!c.chosen)
            continue;
        ChapterEntry heading;
        heading.offset = int32_t(c.offset);
        heading.titleStart = c.offset;
        heading.titleLength = c.titleLength;
        out.append(heading);
    }
    candidates_.clear();
    if (out.empty())
        addEvenParts(text, n, out);
}

void addEvenParts(const char16_t* text, uint32_t n, ChapterEntries& out)
{
    if (n < 2 * kPartSpacing)
        return;
    int64_t last = -1;
    for (uint32_t target = 0; target < n; target += kPartSpacing) {
        const uint32_t start = paragraphStart(text, n, target, kPartSpacing / 2);
        if (start >= n)
            break;
        if (int64_t(start) <= last)
            continue;
        // The first words: skip the indent, stop at the line's end.
        uint32_t b = start;
        const uint32_t lineEnd = uint32_t(textlines::findLineFeed(text + start, text + n) - text);
        while (b < lineEnd && isBlank(text[b]))
            ++b;
        uint32_t e = b + kPartTitleUnits < lineEnd ? b + kPartTitleUnits : lineEnd;
        if (e < lineEnd && text[e - 1] >= 0xD800 && text[e - 1] <= 0xDBFF)
            ++e; // keep a surrogate pair whole
        ChapterEntry part;
        part.offset = int32_t(start);
        part.titleStart = b;
        part.titleLength = e - b;
        part.isPart = true;
        part.cut = e < lineEnd;
        out.append(part);
        last = start;
    }
}
