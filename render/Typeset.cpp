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
#include "render/ShownParagraph.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr char16_t kLineFeed = 0x000A;

// Units hidden at a paragraph's start under the normalised indent, and never
// shown anywhere: U+0000 and the carriage return.
bool isBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000 || u == 0x00A0 || u == u'\r' || u == 0; }

// A line ending with one of these ends its paragraph even in a hard-wrapped
// book.
bool endsSentence(char16_t u)
{
    switch (u) {
    case u'。':
    case u'！':
    case u'？':
    case u'…':
    case u'」':
    case u'』':
    case u'”':
    case u'．':
    case u'﹒':
    case u'﹗':
    case u'﹖':
    case u'.':
    case u'!':
    case u'?':
        return true;
    default:
        return false;
    }
}

// Closing punctuation: no line that continues a paragraph starts with it.
bool closesPhrase(char16_t u)
{
    switch (u) {
    case u'，':
    case u'。':
    case u'、':
    case u'；':
    case u'：':
    case u'？':
    case u'！':
    case u'）':
    case u'」':
    case u'』':
    case u'”':
    case u'…':
    case u'．':
    case u'﹐':
    case u'﹑':
    case u'﹒':
    case u'﹔':
    case u'﹕':
    case u'﹖':
    case u'﹗':
    case u'》':
    case u'〉':
    case u'】':
    case u'〕':
    case u'］':
    case u'｝':
    case u'’':
    case u',':
    case u'.':
    case u';':
    case u':':
    case u'?':
    case u'!':
    case u')':
    case u']':
    case u'}':
        return true;
    default:
        return false;
    }
}

// A unit of words: a letter or digit of any script (anything from U+0100 on
// but punctuation, symbols and blanks counts as such).
bool isWordUnit(char16_t u)
{
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    // Not Latin-1 and general punctuation, symbols, CJK and full-width
    // punctuation.
    return !(u < 0x2E80 || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFE30 && u <= 0xFE4F) ||
             (u >= 0xFF00 && u <= 0xFF0F) || (u >= 0xFF1A && u <= 0xFF20) || (u >= 0xFF3B && u <= 0xFF40) ||
             (u >= 0xFF5B && u <= 0xFF65));
}

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isAsciiWordUnit(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// The height lines are placed in: linesPerPage lines, but no line ends below
// INT_MAX, since a line's top is kept in an int (metrics from a damaged
// settings file can ask for more).
int64_t pageHeight(int linesPerPage, int lineHeight)
{
    const int64_t height = int64_t(linesPerPage) * lineHeight;
    return height < INT_MAX ? height : INT_MAX;
}

// Where piece k of the paragraph starting at p begins: k pieces further on,
// moved past closing punctuation and blanks (a piece's first line starts a
// line like any other, and no continued line starts with those), then past
// a low surrogate so that no piece splits a pair.
int pieceStart(const bs::wstring& text, int p, int64_t k)
{
    const int64_t n = text.length();
    int64_t b = int64_t(p) + k * ShownParagraph::kPieceUnits;
    if (b >= n)
        return int(n);
    if (b > p) {
        const int64_t most = b + ShownParagraph::kPieceCarry;
        while (b < n && b < most && (closesPhrase(text[uint32_t(b)]) || isBlank(text[uint32_t(b)])))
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
// (a space kept between Latin words on either side), U+0000 and CR never
// shown. Sets where the piece ends and whether it ends its paragraph.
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
    while (p < n) {
        const char16_t u = text[uint32_t(p)];
        if (u == kLineFeed) {
            if (!joinedAt(p)) {
                ++p;
                ends = true;
                break;
            }
            // Words of Latin script on both sides of a joined line feed
            // stay apart.
            if (!out.units.empty() && isAsciiWordUnit(out.units.back()) && p + 1 < n &&
                isAsciiWordUnit(text[uint32_t(p + 1)])) {
                out.units.push_back(u' ');
                out.offsets.push_back(p);
            }
        } else if (u != 0 && u != u'\r') {
            out.units.push_back(u);
            out.offsets.push_back(p);
        }
        ++p;
        if (p >= limit) {
            // The piece ends here; a line feed that ends the paragraph
            // right there stays with it.
            if (p < n && text[uint32_t(p)] == kLineFeed && !joinedAt(p)) {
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

// The room lines are broken in.
struct LineRoom {
    int64_t lineWidth;         // pixels for the units of a line
    int margin;                // a closing mark may hang into it
    bool lineStartPunctuation; // no line continuing a paragraph starts with closing punctuation
};

// Breaks the shown units of a paragraph into lines: as many units as fit,
// never inside a surrogate pair or a phrase shown with a length of its own.
class LineBreaker {
public:
    LineBreaker(const ShownParagraph& par, const PageMetrics& widths, const LineRoom& room)
        : units_(par.units), offsets_(par.offsets), count_(uint32_t(par.units.size())), widths_(widths), room_(room)
    {
    }

    // The end of the line that starts at unit i, indent pixels in.
    uint32_t lineEnd(uint32_t i, int indent) const
    {
        uint32_t j = fitting(i, room_.lineWidth - indent);
        if (j >= count_)
            return j;
        while (j > i && !breakable(j))
            --j;
        if (j > i)
            return pastBlanksAndMarks(i, j);
        // Not even one character fits: it gets a line of its own.
        j = i + 1;
        while (j < count_ && !breakable(j))
            ++j;
        return j;
    }

private:
    bool breakable(uint32_t j) const
    {
        if (j == 0 || j >= count_)
            return true;
        if (isLowSurrogate(units_[j]) && isHighSurrogate(units_[j - 1]))
            return false;
        return offsets_[j] != offsets_[j - 1];
    }

    // The end of the units from i that fit in room pixels.
    uint32_t fitting(uint32_t i, int64_t room) const
    {
        uint32_t j = i;
        int64_t width = 0;
        while (j < count_) {
            const int w = widths_.glyphWidth(units_[j]);
            if (width + w > room)
                break;
            width += w;
            ++j;
        }
        return j;
    }

    // Where a line from i that fits up to fit ends: blanks where the line
    // breaks stay at its end (drawn or not, they show nothing), so no line
    // after a paragraph's first starts with a blank; nor, when asked, with
    // closing punctuation. A single mark hangs into the margin when it fits
    // there with the blanks before it, and no other mark comes after it past
    // blanks; otherwise the character before the marks moves down with them.
    uint32_t pastBlanksAndMarks(uint32_t i, uint32_t fit) const
    {
        uint32_t j = fit;
        while (j < count_ && isBlank(units_[j]))
            ++j;
        if (j >= count_ || !room_.lineStartPunctuation || !closesPhrase(units_[j]))
            return j;
        int64_t hanging = 0;
        for (uint32_t k = fit; k <= j; ++k)
            hanging += widths_.glyphWidth(units_[k]);
        uint32_t after = j + 1;
        while (after < count_ && isBlank(units_[after]))
            ++after;
        const bool single = after >= count_ || !closesPhrase(units_[after]);
        if (single && hanging <= room_.margin && breakable(after))
            return after;
        uint32_t k = j;
        while (k > i + 1 && !startsWell(k))
            --k;
        return k > i && startsWell(k) ? k : j;
    }

    bool startsWell(uint32_t k) const { return breakable(k) && !closesPhrase(units_[k]) && !isBlank(units_[k]); }

    const std::vector<char16_t>& units_;
    const std::vector<int>& offsets_;
    uint32_t count_;
    const PageMetrics& widths_;
    LineRoom room_;
};

// Breaks out's units into lines, the first indent pixels in; a paragraph
// that shows nothing gets one empty line.
void breakShownLines(ShownParagraph& out, int indent, const PageMetrics& widths, const LineRoom& room)
{
    const LineBreaker breaker(out, widths, room);
    const uint32_t count = uint32_t(out.units.size());
    if (count == 0) {
        out.lines.push_back(ShownLine{0, 0, out.start, 0});
        return;
    }
    for (uint32_t i = 0; i < count;) {
        const int lineIndent = i == 0 ? indent : 0;
        const uint32_t j = breaker.lineEnd(i, lineIndent);
        out.lines.push_back(ShownLine{i, j, i == 0 ? out.start : out.offsets[i], lineIndent});
        i = j;
    }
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
    convertedNext_ = 0;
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
    const std::vector<char16_t>& input = par.units;
    ConvertedPiece* piece = nullptr;
    for (ConvertedPiece& c : converted_)
        if (c.start == par.start && c.input.size() == input.size() &&
            std::memcmp(c.input.data(), input.data(), input.size() * sizeof(char16_t)) == 0) {
            piece = &c;
            break;
        }
    if (!piece) {
        ConvertedText out;
        converter_->convert(input.data(), uint32_t(input.size()), out);
        if (converted_.size() < kConvertedPieces) {
            converted_.emplace_back();
            piece = &converted_.back();
        } else {
            piece = &converted_[convertedNext_];
            convertedNext_ = (convertedNext_ + 1) % kConvertedPieces;
        }
        piece->start = par.start;
        piece->input = input;
        piece->units.assign(out.text.data(), out.text.data() + out.text.length());
        piece->source.assign(out.source.begin(), out.source.end());
    }
    // Each shown unit stands for the text offset of the unit it came from.
    std::vector<int> offsets(piece->units.size() + 1);
    for (size_t i = 0; i <= piece->units.size(); ++i) {
        const uint32_t from = i < piece->source.size() ? piece->source[i] : uint32_t(input.size());
        offsets[i] = par.offsets[from <= input.size() ? from : input.size()];
    }
    par.units = piece->units;
    par.offsets.swap(offsets);
}

void PageLayout::forgetText()
{
    // (Converted pieces stay: an entry is only used for the units it holds.)
    historyCount_ = 0;
    historyNext_ = 0;
    hardWrapped_ = -1;
}

bool PageLayout::looksHardWrapped() const
{
    if (hardWrapped_ >= 0)
        return hardWrapped_ != 0;
    const bs::wstring& text = this->text();
    const int64_t n = text.length();
    // Lines at evenly spaced places of the text: their trimmed lengths and
    // whether they end a sentence.
    constexpr int kSamples = 2000;
    constexpr int64_t kLongest = 4096;
    std::vector<int> lengths;
    std::vector<bool> ends;
    int64_t lastStart = -1;
    for (int k = 0; k < kSamples && n > 0; ++k) {
        int64_t a = n * k / kSamples;
        // The line found last is the first to start at or after a as well:
        // no unit is walked twice, however long the lines (a book without
        // line breaks would otherwise be walked once per sample).
        if (a <= lastStart)
            continue;
        while (a < n && a > 0 && text[uint32_t(a - 1)] != kLineFeed)
            ++a; // the next line's start
        lastStart = a;
        if (a >= n)
            continue;
        int64_t e = a;
        while (e < n && e - a < kLongest && text[uint32_t(e)] != kLineFeed)
            ++e;
        while (e > a && isBlank(text[uint32_t(e - 1)]))
            --e;
        if (e == a)
            continue; // a blank line says nothing
        lengths.push_back(int(e - a));
        ends.push_back(endsSentence(text[uint32_t(e - 1)]));
    }
    bool wrapped = false;
    if (lengths.size() >= 20) {
        // The most common length of the longer lines, and how many lines
        // are within one unit of it. Lines measured kLongest long were cut
        // there: no book is wrapped at that width.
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
        wrapped = near * 2 >= lengths.size() && nearEnds * 10 < near * 3;
    }
    hardWrapped_ = wrapped ? 1 : 0;
    return wrapped;
}

bool PageLayout::headingAt(int lineStart) const
{
    if (!book_)
        return false;
    const ChapterMgr& chapters = book_->chapters();
    if (chapters.partsOnly())
        return false;
    const uint32_t i = chapters.firstChapterAtOrAfter(lineStart);
    return i < chapters.chapterList().count() && chapters.chapterList()[i].offset == lineStart;
}

bool PageLayout::joinedAt(int lineFeed) const
{
    if (typeset_.join == TypesetOptions::JoinOff || (typeset_.join == TypesetOptions::JoinAuto && !looksHardWrapped()))
        return false;
    const bs::wstring& text = this->text();
    const int n = int(text.length());
    const int next = lineFeed + 1;
    if (next >= n)
        return false;
    const char16_t first = text[uint32_t(next)];
    if (first == kLineFeed || isBlank(first) || headingAt(next))
        return false; // before a blank, indented or heading line
    int b = lineFeed;
    while (b > 0 && text[uint32_t(b - 1)] != kLineFeed && isBlank(text[uint32_t(b - 1)]))
        --b;
    if (b == 0 || text[uint32_t(b - 1)] == kLineFeed)
        return false; // after a blank line
    // A line that starts with closing punctuation continues the one above,
    // whatever that ends with; otherwise a sentence end ends the paragraph.
    if (!closesPhrase(first) && endsSentence(text[uint32_t(b - 1)]))
        return false;
    int a = b;
    while (a > 0 && text[uint32_t(a - 1)] != kLineFeed)
        --a;
    if (headingAt(a))
        return false; // nor after a heading
    // Nor next to a line without words (a rule of dashes or stars between
    // parts), unless the line below continues with closing punctuation.
    auto hasWords = [&](int from, int to) {
        for (int p = from; p < to; ++p)
            if (isWordUnit(text[uint32_t(p)]))
                return true;
        return false;
    };
    if (!hasWords(a, b))
        return false;
    if (closesPhrase(first))
        return true;
    int c = next;
    while (c < n && text[uint32_t(c)] != kLineFeed && c - next < 256)
        ++c;
    return c - next >= 256 || hasWords(next, c);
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
        if (p == 0 || x - p >= kLongestJoin || !joinedAt(p - 1))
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
    breakShownLines(out, indent, metrics_,
                    LineRoom{metrics_.lineWidth, metrics_.margin, typeset_.lineStartPunctuation});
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

void PageLayout::typesetPage(int pagedFrom)
{
    const uint32_t length = text().length();
    const int64_t height = pageHeight(metrics_.linesPerPage, metrics_.lineHeight);
    const int64_t gap = int64_t(typeset_.paragraphSpacing) * metrics_.lineHeight / 10;
    ShownParagraph par;
    shownParagraphAt(page_.pageStart, par);
    uint32_t i = par.lineAt(page_.pageStart);
    page_.pageStart = par.lines[i].start; // a position inside a line shows the whole line
    int64_t y = 0;
    int64_t pending = 0; // the space owed below the last line placed
    bool placed = false;
    int end = page_.pageStart;
    bool full = false;
    while (!full) {
        for (; i < par.lines.size(); ++i) {
            const ShownLine& l = par.lines[i];
            if (!l.empty()) {
                const int64_t top = placed ? y + pending : 0;
                if (placed && top + metrics_.lineHeight > height) {
                    full = true;
                    break;
                }
                CLine line(par.units.data() + l.first, l.last - l.first, l.start, par.lineEnd(i));
                line.x = l.indent;
                line.y = int(top);
                for (uint32_t k = l.first; k < l.last; ++k)
                    line.offsets.append(par.offsets[k]);
                page_.lines.append(line);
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
    page_.pageEnd = end;
    if (placed && pagedFrom >= 0 && pagedFrom < page_.pageStart)
        rememberPage(page_.pageStart, pagedFrom);
    page_.progress = float(double(page_.pageStart) * 100.0 / double(length));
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
                const int64_t need = metrics_.lineHeight + (spaceBelow ? gap : 0);
                if (placed && used + need > height) {
                    full = true;
                    break;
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
