// Line layout and pagination: one display line at a time from the
// cached glyph widths, one page forward from where the page ended, and one
// page back by walking backward paragraph by paragraph from pageStart. Only
// the page on screen is laid out; nothing here looks at the whole book.

#include "render/PageLayout.h"

#include "book/BookText.h"
#include "book/ReplaceRules.h"
#include "book/ScriptConverter.h"
#include "render/ShownParagraph.h"

namespace {

constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kNul = 0x0000; // takes no width and is never placed
// Lines reserved up front for a page, so that filling it does not regrow the
// array; a page with more lines grows as usual.
constexpr uint32_t kReservedLines = 256;

} // namespace

PageLayout::PageLayout(const PageMetrics& metrics, ShownPage& page) : metrics_(metrics), page_(page) {}

PageLayout::~PageLayout() = default;

void PageLayout::setScriptExceptions(const ScriptExceptions& exceptions)
{
    if (!converter_)
        converter_ = std::make_unique<ScriptConverter>(script_);
    converter_->setExceptions(exceptions);
    // What was converted and paged over with the old list shows otherwise now.
    converted_.clear();
    historyCount_ = 0;
    historyNext_ = 0;
}

void PageLayout::forEachShownParagraph(const std::function<void(const ShownParagraph&)>& each) const
{
    const int length = int(text().length());
    if (length == 0)
        return;
    ShownParagraph par;
    shownParagraphAt(0, par);
    for (;;) {
        each(par);
        const int from = par.start;
        if (par.end >= length || par.end <= from)
            return;
        if (par.endsParagraph)
            shownParagraphAt(par.end, par);
        else
            setShownParagraph(par.end, par.paragraphStart, par);
        if (par.start <= from) // no step forward: nothing more to show
            return;
    }
}

const bs::wstring& PageLayout::text() const
{
    static const bs::wstring kNoText;
    return book_ ? book_->text : kNoText;
}

float PageLayout::progressAt(int offset) const
{
    // While the book loads, its length is guessed from the share of the file
    // read so far.
    double length = double(text().length());
    if (book_ && book_->loading() && book_->loadedShare() > 0.0)
        length /= book_->loadedShare();
    return length > 0.0 ? float(double(offset) * 100.0 / length) : 0.0f;
}

void PageLayout::pageLaidOut() const
{
    if (laidOut_)
        laidOut_();
}

void PageLayout::resetPosition()
{
    forgetText();
    page_.progress = 0.0f;
    page_.pageStart = 0;
    page_.pageEnd = 0;
    page_.scrollY = 0;
    page_.lines.clear();
}

bool PageLayout::layoutLine(int& p)
{
    const bs::wstring& text = this->text();
    const int64_t length = text.length();
    if (p < 0 || p >= length)
        return false;
    if (lineBuffer_.capacity() < uint32_t(MaxLineUnits) + 1)
        lineBuffer_.setCapacity(MaxLineUnits + 1); // sized once: units go straight into data()

    const char16_t* units = text.data();
    char16_t* placed = lineBuffer_.data();
    const int start = p;
    int64_t pos = p;
    int64_t width = 0;
    uint32_t placedCount = 0;
    int count = 0;
    bool result = true;
    for (;;) {
        if (pos >= length) {
            result = false;
            break;
        }
        const char16_t u = units[pos++];
        if (u == kLineFeed)
            break; // consumed, not part of the line
        if (u != kNul) {
            const int w = metrics_.glyphWidth(u);
            if (width + w > metrics_.lineWidth) {
                --pos; // left for the next line
                break;
            }
            width += w;
            placed[placedCount++] = u;
        }
        if (++count == MaxLineUnits)
            break;
    }
    lineBuffer_.setLength(placedCount);
    p = int(pos);
    if (placedCount > 0)
        page_.lines.append(CLine(placed, placedCount, start, p));
    return result;
}

void PageLayout::layoutPage(bool advance)
{
    const uint32_t length = text().length();
    const int before = page_.pageStart;
    if (!metrics_.scrolling || advance)
        page_.scrollY = 0;
    // From the end page there is no next page: it stays, however it was
    // reached (a jump leaves pageEnd where the last page laid out ended). A
    // negative position (read from a damaged file) shows the end page too,
    // with nothing behind it: the next page from there is the first one.
    if (advance) {
        if (page_.pageStart < 0)
            page_.pageStart = 0;
        else if (uint32_t(page_.pageStart) < length)
            page_.pageStart = page_.pageEnd;
    }
    if (length < 1)
        return;
    page_.lines.clear();
    // Compared unsigned: a negative pageStart counts as beyond the end.
    if (uint32_t(page_.pageStart) >= length) {
        // The end page: pageEnd and progress stay, nothing is published.
        // Going back from it under the typeset layout shows the last page
        // again.
        if (typesetActive() && advance && before >= 0 && uint32_t(before) < length)
            rememberPage(page_.pageStart, before);
        return;
    }
    if (metrics_.linesPerPage < 1 || metrics_.lineWidth < MinLineWidth)
        return; // no room for a line
    if (typesetActive()) {
        typesetPage(advance ? before : -1);
        return;
    }
    page_.lines.grow(uint32_t(metrics_.linesPerPage) < kReservedLines ? uint32_t(metrics_.linesPerPage)
                                                                      : kReservedLines);

    int p = page_.pageStart;
    for (int i = 0; i < metrics_.linesPerPage; ++i) // every call counts, also one that stored no line
        if (!layoutLine(p))
            break;
    page_.pageEnd = p;
    page_.progress = progressAt(page_.pageStart);
    pageLaidOut();
}

bs::array<int> PageLayout::paragraphLineStarts(const char16_t* paragraph, uint32_t n, int s) const
{
    bs::array<int> starts;
    if (n == 0)
        return starts;
    starts.append(s);
    int64_t lineStart = s;
    int64_t width = 0;
    uint32_t i = 0;
    while (i < n) {
        const char16_t u = paragraph[i];
        if (u == kNul) {
            ++i;
            continue;
        }
        const int w = metrics_.glyphWidth(u);
        if (width + w <= metrics_.lineWidth) {
            width += w;
            ++i;
        } else if (w > metrics_.lineWidth) {
            // A glyph wider than the line can never be placed (layoutLine
            // stops in front of it). It gets a line of its own and the walk
            // moves on, so that the walk always ends; the next glyph breaks.
            if (lineStart != int64_t(s) + i) {
                lineStart = int64_t(s) + i;
                starts.append(int(lineStart));
            }
            width = w;
            ++i;
        } else {
            lineStart = int64_t(s) + i;
            starts.append(int(lineStart));
            width = 0; // the same unit is examined again, on the new line
        }
    }
    return starts;
}

void PageLayout::previousPage()
{
    if (typesetActive()) {
        typesetPreviousPage();
        return;
    }
    const bs::wstring& text = this->text();
    const int64_t length = text.length();
    if (length < 1 || page_.pageStart < 1)
        return;
    if (metrics_.linesPerPage < 1 || metrics_.lineWidth < MinLineWidth)
        return;

    const char16_t* units = text.data();
    // A position beyond the end (the end page, or one restored from a file)
    // walks back from the end of the text.
    int64_t a = page_.pageStart < length ? page_.pageStart : length;
    int64_t linesSoFar = 0;
    int newStart = 0;
    for (;;) {
        // The line feed that ends the paragraph above a; only what lies
        // before a is ever looked at.
        int64_t f = a - 1;
        while (f >= 0 && units[f] != kLineFeed)
            --f;
        if (f <= 0)
            break; // the text before the first line feed is never measured
        const int64_t paragraphLength = a - f - 1;
        if (paragraphLength == 0) {
            a = f;
            continue;
        }
        const bs::array<int> starts = paragraphLineStarts(units + f + 1, uint32_t(paragraphLength), int(f + 1));
        linesSoFar += starts.count();
        if (linesSoFar >= metrics_.linesPerPage) {
            newStart = starts[uint32_t(linesSoFar - metrics_.linesPerPage)];
            break;
        }
        a = f;
    }
    page_.pageStart = newStart;
    layoutPage(false);
}

int PageLayout::turnPages(int64_t count)
{
    // A move that leaves pageStart where it was leaves everything as it was,
    // so every further move would too: the end page going forward, the first
    // page going back, a page with no room for a line.
    const int64_t steps = count < 0 ? -count : count;
    int moved = 0;
    for (int64_t k = 0; k < steps; ++k) {
        const int before = page_.pageStart;
        if (count > 0)
            layoutPage(true);
        else
            previousPage();
        if (page_.pageStart == before)
            break;
        ++moved;
    }
    return moved;
}

int PageLayout::lineStartAt(int offset) const
{
    if (typesetActive())
        return typesetLineStartAt(offset);
    const bs::wstring& text = this->text();
    const int64_t length = text.length();
    if (offset <= 0 || length == 0)
        return 0;
    if (offset > length)
        offset = int(length);
    const char16_t* units = text.data();
    int64_t paragraph = offset;
    while (paragraph > 0 && units[paragraph - 1] != kLineFeed)
        --paragraph;
    if (metrics_.linesPerPage < 1 || metrics_.lineWidth < MinLineWidth)
        return int(paragraph);
    // Only the units up to the offset decide where its line begins; its own
    // line feed (or the end of the text) takes no width.
    uint32_t n = uint32_t(offset - paragraph);
    if (offset < length && units[offset] != kLineFeed)
        ++n;
    const bs::array<int> starts = paragraphLineStarts(units + paragraph, n, int(paragraph));
    return starts.empty() ? int(paragraph) : starts[starts.count() - 1];
}
