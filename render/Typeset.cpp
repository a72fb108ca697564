// The typeset layout: pages set with the options of Typesetting.h. A page is
// built from shown paragraphs (ShownParagraph.h): the text of a paragraph
// with its leading blanks hidden (normalised indent) and the line feeds inside
// it dropped (joined hard-wrapped lines), broken into lines that never start
// with closing punctuation when asked, each line holding the text offsets of
// its units. Lines stack down the page with the paragraph spacing between
// paragraphs; a paragraph that shows nothing takes no room.
//
// Every line starts at a text offset, and the lines of a paragraph are always
// broken from the paragraph's start, so a page laid out from any line start
// shows what paging to it showed. Moving back fills the page upward from its
// start with as many lines as fit; since lines and spacing are not all of
// one height, that page can start above the one paged forward from, so the
// pages paged forward over are remembered and moving back shows them again.

#include "render/PageLayout.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ScriptConverter.h"
#include "render/LineSetting.h"
#include "render/ShownParagraph.h"

#include <algorithm>
#include <climits>

using namespace lineset;

namespace {

constexpr char16_t kLineFeed = 0x000A;

// The height lines are placed in: linesPerPage lines, but no line ends below
// INT_MAX, since a line's top is kept in an int (metrics from a damaged
// settings file can ask for more).
int64_t pageHeight(int linesPerPage, int lineHeight)
{
    const int64_t height = int64_t(linesPerPage) * lineHeight;
    return height < INT_MAX ? height : INT_MAX;
}

// Where piece k of the paragraph starting at p begins: k pieces further on,
// moved past closing punctuation and blanks, and past the unit after an
// opening mark (a piece's first line starts a line like any other, and no
// continued line starts with those or ends with an opening mark), then past
// a low surrogate so that no piece splits a pair.
int pieceStart(const bs::wstring& text, int p, int64_t k)
{
    const int64_t n = text.length();
    int64_t b = int64_t(p) + k * ShownParagraph::kPieceUnits;
    if (b >= n)
        return int(n);
    if (b > p) {
        const int64_t most = b + ShownParagraph::kPieceCarry;
        while (b < n && b < most &&
               (closesPhrase(text[uint32_t(b)]) || isBlank(text[uint32_t(b)]) || opensPhrase(text[uint32_t(b - 1)])))
            ++b;
        if (b < n && isLowSurrogate(text[uint32_t(b)]) && isHighSurrogate(text[uint32_t(b - 1)]))
            ++b;
    }
    return int(b);
}

// ---- Shown paragraphs: collecting the units, breaking them into lines ------

// Collects the units that the piece of a paragraph starting at out.start
// shows, each with the text offset it stands for: leading blanks hidden when
// hideIndent, a line feed dropped where joinedAt(its offset) joins the lines
// (a space kept between Latin words on either side, and where it asks for
// one), blanks after it dropped (a line of blanks joined over), U+0000 and
// CR never shown. Sets where the piece ends and whether it ends its
// paragraph.
template <class JoinedAt>
void collectShownUnits(const bs::wstring& text, int paragraph, bool hideIndent, const JoinedAt& joinedAt,
                       ShownParagraph& out)
{
    const int n = int(text.length());
    const int limit = pieceStart(text, paragraph, (int64_t(out.start) - paragraph) / ShownParagraph::kPieceUnits + 1);
    int p = out.start;
    if (hideIndent)
        while (p < n && text[uint32_t(p)] != kLineFeed && isBlank(text[uint32_t(p)]))
            ++p;
    bool ends = false;
    bool joined = false; // blanks after a joined line feed are not shown
    while (p < n) {
        const char16_t u = text[uint32_t(p)];
        if (u == kLineFeed) {
            const PageLayout::Join join = joinedAt(p);
            if (join == PageLayout::Join::No) {
                ++p;
                ends = true;
                break;
            }
            joined = true;
            // Words of Latin script on both sides of a joined line feed
            // stay apart.
            const bool latin = !out.units.empty() && isAsciiWordUnit(out.units.back()) && p + 1 < n &&
                               isAsciiWordUnit(text[uint32_t(p + 1)]);
            if (join == PageLayout::Join::Spaced || latin) {
                out.units.push_back(join == PageLayout::Join::Spaced ? char16_t(0x3000) : u' ');
                out.offsets.push_back(p);
            }
        } else if (u != 0 && u != u'\r' && !(joined && isBlank(u))) {
            joined = false;
            out.units.push_back(u);
            out.offsets.push_back(p);
        }
        ++p;
        if (p >= limit) {
            // The piece ends here; a line feed that ends the paragraph
            // right there stays with it.
            if (p < n && text[uint32_t(p)] == kLineFeed && joinedAt(p) == PageLayout::Join::No) {
                ++p;
                ends = true;
            }
            break;
        }
    }
    out.end = p;
    out.endsParagraph = ends || p >= n;
    out.offsets.push_back(p);
}

} // namespace

void PageLayout::setTypeset(const TypesetOptions& options)
{
    typeset_ = options;
    typeset_.clamp();
    historyCount_ = 0;
    historyNext_ = 0;
}

void PageLayout::setScript(Script script)
{
    if (script == script_)
        return;
    script_ = script;
    if (!converter_)
        converter_ = std::make_unique<ScriptConverter>(script);
    converter_->setScript(script);
    converted_.clear();
    historyCount_ = 0;
    historyNext_ = 0;
}

bs::wstring PageLayout::shownText(const bs::wstring& text) const
{
    if (script_ == Script::Original || !converter_)
        return text;
    return converter_->convert(text);
}

void PageLayout::convertShown(ShownParagraph& par) const
{
    if (script_ == Script::Original || !converter_ || par.units.empty())
        return;
    const PieceCache::Piece& piece = converted_.get(
        par, [this](const std::vector<char16_t>& input, PieceCache::Piece& out) {
            ConvertedText converted;
            converter_->convert(input.data(), uint32_t(input.size()), converted);
            out.units.assign(converted.text.data(), converted.text.data() + converted.text.length());
            out.source.assign(converted.source.begin(), converted.source.end());
        });
    PieceCache::apply(piece, par);
}

void PageLayout::forgetText()
{
    // (Converted pieces stay: an entry is only used for the units it holds.)
    historyCount_ = 0;
    historyNext_ = 0;
    hardWrapped_ = -1;
    regionWrapped_.clear();
    snappedFrom_ = snappedTo_ = -1;
    scrolledFrom_ = -1;
}

namespace {

// Whether the lines of text[from, to) look hard-wrapped: most lines nearly
// the same length, few of them ending a sentence; -1 when the range holds
// too few lines to tell. Lines at evenly spaced places are sampled.
int judgeHardWrapped(const bs::wstring& text, int64_t from, int64_t to)
{
    constexpr int kSamples = 2000;
    constexpr int64_t kLongest = 4096;
    std::vector<int> lengths;
    std::vector<bool> ends;
    int64_t lastStart = -1;
    const int64_t span = to - from;
    for (int k = 0; k < kSamples && span > 0; ++k) {
        int64_t a = from + span * k / kSamples;
        // The line found last is the first to start at or after a as well:
        // no unit is walked twice, however long the lines (a book without
        // line breaks would otherwise be walked once per sample).
        if (a <= lastStart)
            continue;
        while (a < to && a > 0 && text[uint32_t(a - 1)] != kLineFeed)
            ++a; // the next line's start
        lastStart = a;
        if (a >= to)
            continue;
        int64_t e = a;
        while (e < to && e - a < kLongest && text[uint32_t(e)] != kLineFeed)
            ++e;
        while (e > a && isBlank(text[uint32_t(e - 1)]))
            --e;
        if (e == a)
            continue; // a blank line says nothing
        lengths.push_back(int(e - a));
        ends.push_back(endsSentence(text[uint32_t(e - 1)]));
    }
    if (lengths.size() < 20)
        return -1;
    // The most common length of the longer lines, and how many lines are
    // within one unit of it. Lines measured kLongest long were cut there: no
    // book is wrapped at that width.
    std::vector<int> counts(kLongest + 2, 0);
    for (int len : lengths)
        ++counts[uint32_t(len)];
    int width = 0;
    for (int len = 8; len < kLongest; ++len)
        if (counts[uint32_t(len)] > counts[uint32_t(width)])
            width = len;
    size_t near = 0, nearEnds = 0;
    for (size_t i = 0; i < lengths.size(); ++i)
        if (width > 0 && lengths[i] >= width - 1 && lengths[i] <= width + 1) {
            ++near;
            nearEnds += ends[i] ? 1 : 0;
        }
    return near * 2 >= lengths.size() && nearEnds * 10 < near * 3 ? 1 : 0;
}

// A line of blanks only (spaces, tabs, U+3000; not just a carriage return)
// starting at p: returns the offset of the line feed that ends it, else -1.
int blankOnlyLineEnd(const bs::wstring& text, int p)
{
    const int n = int(text.length());
    bool spaced = false;
    for (; p < n && text[uint32_t(p)] != kLineFeed; ++p) {
        const char16_t u = text[uint32_t(p)];
        if (!isBlank(u))
            return -1;
        spaced = spaced || (u != u'\r' && u != 0);
    }
    return spaced && p < n ? p : -1;
}

bool hasWords(const bs::wstring& text, int from, int to)
{
    for (int p = from; p < to; ++p)
        if (isWordUnit(text[uint32_t(p)]))
            return true;
    return false;
}

int lineStartBefore(const bs::wstring& text, int p)
{
    while (p > 0 && text[uint32_t(p - 1)] != kLineFeed)
        --p;
    return p;
}

} // namespace

bool PageLayout::looksHardWrapped() const
{
    if (hardWrapped_ < 0) {
        const bs::wstring& text = this->text();
        hardWrapped_ = judgeHardWrapped(text, 0, text.length()) == 1 ? 1 : 0;
    }
    return hardWrapped_ != 0;
}

bool PageLayout::looksHardWrappedAt(int offset) const
{
    // The region: the chapter holding offset (the text before the first
    // one is a region too), or a block of kRegionUnits in a book without
    // headings. A region too short to tell is judged with the book.
    constexpr int64_t kRegionUnits = 1 << 16;
    const bs::wstring& text = this->text();
    const int64_t n = text.length();
    int64_t from = offset / kRegionUnits * kRegionUnits;
    int64_t to = from + kRegionUnits < n ? from + kRegionUnits : n;
    if (book_ && !book_->chapters().partsOnly() && !book_->chapters().chapterList().empty()) {
        const ChapterEntries& list = book_->chapters().chapterList();
        const uint32_t next = book_->chapters().firstChapterAtOrAfter(offset + 1);
        from = next > 0 ? list[next - 1].offset : 0;
        to = next < list.count() ? list[next].offset : n;
    }
    // Keyed by both ends: a chapter list built again (or still growing)
    // gives other regions, judged afresh.
    const int64_t key = from * (int64_t(1) << 31) + to;
    const auto known = regionWrapped_.find(key);
    if (known != regionWrapped_.end())
        return known->second;
    const int judged = judgeHardWrapped(text, from, to);
    const bool wrapped = judged < 0 ? looksHardWrapped() : judged == 1;
    regionWrapped_.emplace(key, wrapped);
    return wrapped;
}

const ChapterEntry* PageLayout::headingBefore(int offset) const
{
    if (!book_ || book_->chapters().partsOnly())
        return nullptr;
    const ChapterMgr& chapters = book_->chapters();
    const uint32_t next = chapters.firstChapterAtOrAfter(offset + 1);
    return next > 0 ? &chapters.chapterList()[next - 1] : nullptr;
}

bool PageLayout::headingAt(int lineStart) const
{
    // A heading's line, or a line its title runs on to (a number alone on
    // its line, the title below).
    const ChapterEntry* heading = headingBefore(lineStart);
    return heading &&
           (heading->offset == lineStart ||
            (heading->offset < lineStart && int64_t(heading->titleStart) + heading->titleLength > lineStart));
}

PageLayout::Join PageLayout::joinedAt(int lineFeed) const
{
    if (typeset_.join == TypesetOptions::JoinOff ||
        (typeset_.join == TypesetOptions::JoinAuto && !looksHardWrappedAt(lineFeed)))
        return Join::No;
    const bs::wstring& text = this->text();
    const int n = int(text.length());
    if (lineFeed + 1 >= n)
        return Join::No;
    const int a = lineStartBefore(text, lineFeed);
    if (headingAt(a)) {
        // A heading stays its own paragraph; a number alone on its line
        // whose title is the whole next line shows as one heading line.
        const ChapterEntry* heading = headingBefore(a);
        const int64_t titleEnd = int64_t(heading->titleStart) + heading->titleLength;
        int e = lineFeed + 1;
        while (e < n && text[uint32_t(e)] != kLineFeed)
            ++e;
        const bool titleBelow = heading->offset == a && titleEnd > lineFeed && titleEnd <= e &&
                                !isBlank(text[uint32_t(lineFeed + 1)]) && hasWords(text, lineFeed + 1, e);
        return titleBelow ? Join::Spaced : Join::No;
    }
    // A line of blanks inside a sentence (a page break of a printed
    // edition) joins like a line break: the line feeds on both its sides
    // join when the lines around it do.
    if (a > 0 && blankOnlyLineEnd(text, a) == lineFeed)
        return joinsAround(lineStartBefore(text, a - 1), a - 1, lineFeed + 1);
    const int blankEnd = blankOnlyLineEnd(text, lineFeed + 1);
    return joinsAround(a, lineFeed, blankEnd >= 0 ? blankEnd + 1 : lineFeed + 1);
}

PageLayout::Join PageLayout::joinsAround(int a, int lineFeed, int next) const
{
    const bs::wstring& text = this->text();
    const int n = int(text.length());
    if (next >= n)
        return Join::No;
    const char16_t first = text[uint32_t(next)];
    if (first == kLineFeed || isBlank(first) || headingAt(next))
        return Join::No; // before a blank, indented or heading line
    int b = lineFeed;
    while (b > a && isBlank(text[uint32_t(b - 1)]))
        --b;
    if (b == a)
        return Join::No; // after a blank line
    // A line that starts with closing punctuation continues the one above,
    // whatever that ends with; otherwise a sentence end ends the paragraph.
    if (!closesPhrase(first) && endsSentence(text[uint32_t(b - 1)]))
        return Join::No;
    if (headingAt(a))
        return Join::No; // nor after a heading
    // Nor next to a line without words (a rule of dashes or stars between
    // parts), unless the line below continues with closing punctuation.
    if (!hasWords(text, a, b))
        return Join::No;
    if (closesPhrase(first))
        return Join::Joined;
    int c = next;
    while (c < n && text[uint32_t(c)] != kLineFeed && c - next < 256)
        ++c;
    return c - next >= 256 || hasWords(text, next, c) ? Join::Joined : Join::No;
}

int PageLayout::logicalParagraphStart(int x) const
{
    // Lines joined into one paragraph are followed back to its start, but
    // no further than kLongestJoin units: a book joined from end to end (no
    // sentence ends at all, joining forced on) must not be walked whole for
    // every page. Such a paragraph is cut there instead (its lines may then
    // break differently coming from elsewhere; positions stay right).
    constexpr int kLongestJoin = 1 << 20;
    const bs::wstring& text = this->text();
    int p = x;
    for (;;) {
        while (p > 0 && text[uint32_t(p - 1)] != kLineFeed)
            --p;
        if (p == 0 || x - p >= kLongestJoin || joinedAt(p - 1) == Join::No)
            return p;
        --p;
    }
}

void PageLayout::shownParagraphAt(int x, ShownParagraph& out) const
{
    const bs::wstring& text = this->text();
    const int p = logicalParagraphStart(x);
    int64_t k = (int64_t(x) - p) / ShownParagraph::kPieceUnits;
    int start = pieceStart(text, p, k);
    if (x < start)
        start = pieceStart(text, p, k - 1);
    setShownParagraph(start, p, out);
}

void PageLayout::setShownParagraph(int start, int paragraph, ShownParagraph& out) const
{
    out.start = start;
    out.paragraphStart = paragraph;
    out.units.clear();
    out.offsets.clear();
    out.lines.clear();
    const bool firstPiece = start == paragraph;
    const bool normalised = typeset_.indent == TypesetOptions::IndentNormalised;
    collectShownUnits(
        text(), paragraph, firstPiece && normalised, [this](int p) { return joinedAt(p); }, out);
    applyRules(out);
    convertShown(out);
    // A paragraph without words (a rule of dashes between parts) is not
    // indented either.
    int indent = 0;
    if (normalised && firstPiece && std::any_of(out.units.begin(), out.units.end(), isWordUnit) &&
        !headingAt(paragraph)) {
        // In 64 bits: lineWidth may be anything a damaged margin gives.
        const int64_t ems = int64_t(typeset_.indentEms) * metrics_.wideGlyphWidth;
        indent = ems <= int64_t(metrics_.lineWidth) - metrics_.wideGlyphWidth ? int(ems) : 0;
    }
    breakShownLines(out, indent, metrics_, lineRoom());
}

LineRoom PageLayout::lineRoom() const
{
    return LineRoom{metrics_.lineWidth, metrics_.margin, typeset_.lineStartPunctuation, typeset_.justify};
}

void PageLayout::rememberPage(int end, int start)
{
    for (uint32_t k = 0; k < historyCount_; ++k)
        if (historyEnd_[k] == end) {
            historyStart_[k] = start;
            return;
        }
    historyEnd_[historyNext_] = end;
    historyStart_[historyNext_] = start;
    historyNext_ = (historyNext_ + 1) % kPageHistory;
    if (historyCount_ < kPageHistory)
        ++historyCount_;
}

int64_t PageLayout::shiftToNextColumn(uint32_t from)
{
    const uint32_t count = page_.lines.count();
    if (from >= count)
        return 0;
    const int up = page_.lines[from].y;
    for (uint32_t k = from; k < count; ++k) {
        page_.lines[k].x += metrics_.columnStep;
        page_.lines[k].y -= up;
    }
    return int64_t(page_.lines[count - 1].y) + metrics_.lineHeight;
}

void PageLayout::appendShownLine(const ShownParagraph& par, uint32_t i, int top, std::vector<int>& xs)
{
    const ShownLine& l = par.lines[i];
    CLine line(par.units.data() + l.first, l.last - l.first, l.start, par.lineEnd(i));
    line.x = l.indent;
    line.y = top;
    for (uint32_t k = l.first; k < l.last; ++k)
        line.offsets.append(par.offsets[k]);
    placeShownLine(par, i, metrics_, lineRoom(), i + 1 < par.lines.size() || !par.endsParagraph, xs);
    for (int x : xs)
        line.xs.append(x);
    page_.lines.append(line);
}

uint32_t PageLayout::firstLineOfPage(int pagedFrom, ShownParagraph& par)
{
    // A position inside a line shows the whole line. A page laid out again
    // where it stands (new metrics, new options) starts from the place first
    // asked for, not from the line start it was moved to: moved again and
    // again, the page would creep back.
    int asked = page_.pageStart;
    if (pagedFrom < 0 && asked == snappedTo_ && snappedFrom_ > asked && snappedFrom_ < int(text().length()))
        asked = snappedFrom_;
    shownParagraphAt(asked, par);
    const uint32_t i = par.lineAt(asked);
    page_.pageStart = par.lines[i].start;
    snappedFrom_ = asked;
    snappedTo_ = page_.pageStart;
    return i;
}

void PageLayout::typesetPage(int pagedFrom)
{
    const uint32_t length = text().length();
    const int64_t gap = int64_t(typeset_.paragraphSpacing) * metrics_.lineHeight / 10;
    // Scrolling fills the view and the first line's height below it, so
    // that the view is full however far that line is scrolled up.
    const int64_t scrolled = std::min<int64_t>(INT_MAX, int64_t(metrics_.viewHeight) + metrics_.lineHeight + gap);
    const int64_t height = metrics_.scrolling ? scrolled : pageHeight(metrics_.linesPerPage, metrics_.lineHeight);
    ShownParagraph par;
    uint32_t i = firstLineOfPage(pagedFrom, par);
    int64_t y = 0;
    int64_t pending = 0; // the space owed below the last line placed
    bool placed = false;
    int end = page_.pageStart;
    bool full = false;
    std::vector<int> xs;
    // The page line where the heading placed last begins, while the last
    // line placed is a heading's: a page does not end with a heading.
    int headingLine = -1;
    int column = 0;           // the page of the spread being filled
    uint32_t columnFirst = 0; // its first line
    while (!full) {
        const bool heading = headingAt(par.paragraphStart);
        for (; i < par.lines.size(); ++i) {
            if (!par.lines[i].empty()) {
                int64_t top = placed ? y + pending : 0;
                if (placed && top + metrics_.lineHeight > height) {
                    if (column + 1 >= metrics_.columns) {
                        full = true;
                        break;
                    }
                    // The next page of the spread; a heading ending this
                    // one goes over with its text.
                    ++column;
                    const uint32_t moved = headingLine > int(columnFirst) ? uint32_t(headingLine) : page_.lines.count();
                    // The lines moved over keep the spacing owed below them.
                    const int64_t below = shiftToNextColumn(moved);
                    top = below > 0 ? below + pending : 0;
                    columnFirst = moved;
                }
                if (!heading)
                    headingLine = -1;
                else if (headingLine < 0)
                    headingLine = int(page_.lines.count());
                appendShownLine(par, i, int(top), xs);
                page_.lines[page_.lines.count() - 1].x += column * metrics_.columnStep;
                y = top + metrics_.lineHeight;
                placed = true;
                pending = i + 1 == par.lines.size() && par.endsParagraph ? gap : 0;
            }
            end = par.lineEnd(i);
        }
        if (full || par.end >= int(length))
            break;
        if (par.endsParagraph)
            shownParagraphAt(par.end, par);
        else
            setShownParagraph(par.end, par.paragraphStart, par);
        i = 0;
    }
    if (full && headingLine > 0 && !metrics_.scrolling) {
        // The heading goes to the next page with its first line of text.
        end = page_.lines[uint32_t(headingLine)].start;
        page_.lines.truncate(uint32_t(headingLine));
    }
    page_.pageEnd = end;
    if (placed && pagedFrom >= 0 && pagedFrom < page_.pageStart)
        rememberPage(page_.pageStart, pagedFrom);
    if (metrics_.scrolling) {
        // Laid out from another line (a jump, a page turned), the view
        // starts at the page's top; laid out again where it stands, it keeps
        // its place within the first line.
        laidEnd_ = end;
        if (pagedFrom >= 0 || page_.pageStart != scrolledFrom_)
            page_.scrollY = 0;
        scrolledFrom_ = page_.pageStart;
        const int first = page_.lines.count() > 1 ? page_.lines[1].y - page_.lines[0].y : metrics_.lineHeight;
        page_.scrollY = std::max(0, std::min(page_.scrollY, first - 1));
        setVisibleEnd();
    }
    page_.progress = progressAt(page_.pageStart);
    pageLaidOut();
}

void PageLayout::typesetPreviousPage()
{
    const int64_t length = text().length();
    if (length < 1 || page_.pageStart < 1)
        return;
    if (metrics_.linesPerPage < 1 || metrics_.lineWidth < MinLineWidth)
        return;
    const int a = page_.pageStart < length ? page_.pageStart : int(length);

    // The page paged forward from, when this page was reached that way and
    // still ends here.
    for (uint32_t k = 0; k < historyCount_; ++k)
        if (historyEnd_[k] == a) {
            const int start = historyStart_[k];
            page_.pageStart = start;
            layoutPage(false);
            if (page_.pageStart == start && page_.pageEnd == a)
                return;
            page_.pageStart = a;
            break;
        }

    // Otherwise as many lines above as fit, with the spacing between them.
    const int64_t height = pageHeight(metrics_.linesPerPage, metrics_.lineHeight);
    const int64_t gap = int64_t(typeset_.paragraphSpacing) * metrics_.lineHeight / 10;
    int64_t used = 0;
    bool placed = false;
    int column = 0; // the page of the spread being filled, from the last
    int top = a;
    int pos = a;
    ShownParagraph par;
    bool full = false;
    while (pos > 0 && !full) {
        shownParagraphAt(pos - 1, par);
        uint32_t i = par.lineAt(pos - 1) + 1;
        while (i-- > 0) {
            const ShownLine& l = par.lines[i];
            if (!l.empty()) {
                const bool spaceBelow = placed && i + 1 == par.lines.size() && par.endsParagraph;
                int64_t need = metrics_.lineHeight + (spaceBelow ? gap : 0);
                if (placed && used + need > height) {
                    if (column + 1 >= metrics_.columns) {
                        full = true;
                        break;
                    }
                    ++column; // the page before in the spread, from its bottom
                    used = 0;
                    need = metrics_.lineHeight;
                }
                used += need;
                placed = true;
                top = l.start; // blank lines above stay with the page above, as paging forward leaves them
            }
        }
        pos = par.start;
    }
    if (!placed || top == a)
        top = 0; // nothing but blank lines above
    page_.pageStart = top;
    layoutPage(false);
    // Two pages laid out forward from top may take in more than the walk
    // up gave each of them (their break falls elsewhere): the spread starts
    // a line later until it ends where the one after it starts.
    while (metrics_.columns > 1 && page_.pageEnd > a && page_.lines.count() > 1 && page_.lines[1].start < a) {
        page_.pageStart = page_.lines[1].start;
        layoutPage(false);
    }
}

int PageLayout::typesetLineStartAt(int offset) const
{
    const int64_t length = text().length();
    if (offset <= 0 || length == 0)
        return 0;
    const int x = offset < length ? offset : int(length - 1);
    ShownParagraph par;
    shownParagraphAt(x, par);
    if (metrics_.linesPerPage < 1 || metrics_.lineWidth < MinLineWidth)
        return par.start;
    return par.lines[par.lineAt(x)].start;
}
