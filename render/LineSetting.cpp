#include "render/LineSetting.h"

#include "render/PageMetrics.h"

#include <cstddef>

namespace lineset {

bool isBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000 || u == 0x00A0 || u == u'\r' || u == 0; }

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

bool opensPhrase(char16_t u)
{
    switch (u) {
    case u'“':
    case u'‘':
    case u'《':
    case u'〈':
    case u'「':
    case u'『':
    case u'（':
    case u'【':
    case u'〔':
    case u'［':
    case u'｛':
    case u'(':
    case u'[':
    case u'{':
        return true;
    default:
        return false;
    }
}

bool isWordUnit(char16_t u)
{
    if (isAsciiWordUnit(u))
        return true;
    // Not Latin-1 and general punctuation, symbols, CJK and full-width
    // punctuation.
    return !(u < 0x2E80 || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFE30 && u <= 0xFE4F) ||
             (u >= 0xFF00 && u <= 0xFF0F) || (u >= 0xFF1A && u <= 0xFF20) || (u >= 0xFF3B && u <= 0xFF40) ||
             (u >= 0xFF5B && u <= 0xFF65));
}

bool isAsciiWordUnit(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

namespace {

// Full-width marks: their glyph stands in one half of a square cell.
bool isWideMark(char16_t u) { return u >= 0x2000 && (closesPhrase(u) || opensPhrase(u)); }

// Closing marks whose glyph keeps to the left half of the cell in Chinese
// fonts: brackets, quotes, and the comma, stop and enumeration comma (the
// rest, ！？：；, stand centred in some fonts and keep their cell).
bool blankOnTheRight(char16_t u)
{
    switch (u) {
    case u'，':
    case u'。':
    case u'、':
    case u'）':
    case u'」':
    case u'』':
    case u'”':
    case u'’':
    case u'》':
    case u'〉':
    case u'】':
    case u'〕':
    case u'］':
    case u'｝':
        return true;
    default:
        return false;
    }
}

// Half of a mark's cell that may be cut where two marks meet: the blank
// left half of an opening mark after another mark (」「, ，“), else the
// blank right half of a closing mark before another (。」, 」，).
struct Cut {
    uint32_t unit;
    bool left;
    int pixels;
};

template <class Visit>
void forEachCut(const std::vector<char16_t>& units, uint32_t from, uint32_t to, const PageMetrics& widths,
                const Visit& visit)
{
    for (uint32_t k = from; k + 1 < to; ++k) {
        const char16_t a = units[k];
        const char16_t b = units[k + 1];
        if (!isWideMark(a) || !isWideMark(b))
            continue;
        if (opensPhrase(b)) {
            if (!visit(Cut{k + 1, true, widths.glyphWidth(b) / 2}))
                return;
        } else if (blankOnTheRight(a)) {
            if (!visit(Cut{k, false, widths.glyphWidth(a) / 2}))
                return;
        }
    }
}

int64_t widthOf(const std::vector<char16_t>& units, uint32_t from, uint32_t to, const PageMetrics& widths)
{
    int64_t width = 0;
    for (uint32_t k = from; k < to; ++k)
        width += widths.glyphWidth(units[k]);
    return width;
}

// The end of [from, to) without the blanks it ends with (drawn or not, they
// show nothing and are not set flush).
uint32_t withoutTrailingBlanks(const std::vector<char16_t>& units, uint32_t from, uint32_t to)
{
    while (to > from && isBlank(units[to - 1]))
        --to;
    return to;
}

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
        const int64_t room = room_.lineWidth - indent;
        uint32_t j = fitting(i, room);
        if (j >= count_)
            return j;
        while (j > i && !breakable(j))
            --j;
        if (j > i)
            return pastBlanksAndMarks(i, j, room);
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

    // Whether the units [i, end) fit in room once the marks in them that
    // meet give up their blank halves.
    bool fitsSqueezed(uint32_t i, uint32_t end, int64_t room) const
    {
        end = withoutTrailingBlanks(units_, i, end);
        int64_t over = widthOf(units_, i, end, widths_) - room;
        forEachCut(units_, i, end, widths_, [&over](const Cut& cut) {
            over -= cut.pixels;
            return over > 0;
        });
        return over <= 0;
    }

    // Where a line from i that fits up to fit ends: blanks where the line
    // breaks stay at its end (drawn or not, they show nothing), so no line
    // after a paragraph's first starts with a blank; nor, when asked, with
    // closing punctuation, nor does it end with opening punctuation. Closing
    // marks that would start the next line are squeezed in when justifying
    // makes room for them; else a single one hangs into the margin when it
    // fits there with the blanks before it, and no other mark comes after
    // it past blanks; otherwise the character before the marks moves down
    // with them.
    uint32_t pastBlanksAndMarks(uint32_t i, uint32_t fit, int64_t room) const
    {
        uint32_t j = fit;
        while (j < count_ && isBlank(units_[j]))
            ++j;
        if (j >= count_ || !room_.lineStartPunctuation)
            return j;
        if (!closesPhrase(units_[j]))
            return endsWell(j) ? j : movedDown(i, j);
        uint32_t marksEnd = j;
        while (marksEnd < count_ && (closesPhrase(units_[marksEnd]) || isBlank(units_[marksEnd])))
            ++marksEnd;
        if (room_.justify && breakable(marksEnd) && endsWell(marksEnd) && fitsSqueezed(i, marksEnd, room))
            return marksEnd;
        int64_t hanging = 0;
        for (uint32_t k = fit; k <= j; ++k)
            hanging += widths_.glyphWidth(units_[k]);
        uint32_t after = j + 1;
        while (after < count_ && isBlank(units_[after]))
            ++after;
        const bool single = after >= count_ || !closesPhrase(units_[after]);
        if (single && hanging <= room_.margin && breakable(after) && endsWell(after))
            return after;
        return movedDown(i, j);
    }

    // The line from i that would end at j ends earlier, at the last place
    // where the next line may start; at j when there is none.
    uint32_t movedDown(uint32_t i, uint32_t j) const
    {
        uint32_t k = j;
        while (k > i + 1 && !startsWell(k))
            --k;
        return k > i && startsWell(k) ? k : j;
    }

    // A line may end at k: the unit before is no opening mark (blanks
    // between them count as the mark's).
    bool endsWell(uint32_t k) const
    {
        if (k >= count_)
            return true;
        while (k > 0 && isBlank(units_[k - 1]))
            --k;
        return k == 0 || !opensPhrase(units_[k - 1]);
    }

    bool startsWell(uint32_t k) const
    {
        return breakable(k) && !closesPhrase(units_[k]) && !isBlank(units_[k]) && endsWell(k);
    }

    const std::vector<char16_t>& units_;
    const std::vector<int>& offsets_;
    uint32_t count_;
    const PageMetrics& widths_;
    LineRoom room_;
};

// Where the gaps of a justified line may open: between any two units but
// inside a Latin word, a surrogate pair, a unit shown as several, or a
// dash or ellipsis of two (——, ……).
bool gapAfter(const ShownParagraph& par, uint32_t k)
{
    const char16_t a = par.units[k];
    const char16_t b = par.units[k + 1];
    if (isAsciiWordUnit(a) && isAsciiWordUnit(b))
        return false;
    if (isHighSurrogate(a) && isLowSurrogate(b))
        return false;
    if (par.offsets[k] == par.offsets[k + 1])
        return false;
    return !(a == b && (a == u'—' || a == u'…'));
}

} // namespace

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

void placeShownLine(const ShownParagraph& par, uint32_t i, const PageMetrics& widths, const LineRoom& room,
                    bool continued, std::vector<int>& xs)
{
    xs.clear();
    if (!room.justify)
        return;
    const ShownLine& line = par.lines[i];
    const std::vector<char16_t>& units = par.units;
    const int64_t space = room.lineWidth - line.indent;
    uint32_t body = withoutTrailingBlanks(units, line.first, line.last);
    int64_t width = widthOf(units, line.first, body, widths);
    // Marks that meet give up half a cell each, left to right, while the
    // line runs over; a line that still runs over hangs its closing marks.
    std::vector<Cut> cuts;
    if (width > space) {
        int64_t squeezed = width;
        forEachCut(units, line.first, body, widths, [&](const Cut& cut) {
            cuts.push_back(cut);
            squeezed -= cut.pixels;
            return squeezed > space;
        });
        if (squeezed <= space) {
            width = squeezed;
        } else {
            // The marks that hang are the last ones, as few as take the
            // line back into its width (blanks before them stay in it: they
            // were set before the mark hung).
            cuts.clear();
            while (width > space && body > line.first + 1 && closesPhrase(units[body - 1])) {
                --body;
                width -= widths.glyphWidth(units[body]);
            }
        }
    }
    int64_t slack = continued && width < space ? space - width : 0;
    uint32_t gaps = 0;
    for (uint32_t k = line.first; k + 1 < body; ++k)
        gaps += gapAfter(par, k) ? 1 : 0;
    // A line with few places to open (a long Latin word, a lone character)
    // stays ragged rather than spaced out.
    if (gaps == 0 || slack > int64_t(gaps) * widths.wideGlyphWidth)
        slack = 0;
    std::size_t nextCut = 0;
    uint32_t gap = 0;
    int64_t x = 0;
    for (uint32_t k = line.first; k < line.last; ++k) {
        int cutLeft = 0;
        int cutRight = 0;
        if (nextCut < cuts.size() && cuts[nextCut].unit == k) {
            const Cut& cut = cuts[nextCut++];
            (cut.left ? cutLeft : cutRight) = cut.pixels;
        }
        xs.push_back(int(x - cutLeft));
        x += widths.glyphWidth(units[k]) - cutLeft - cutRight;
        if (slack > 0 && k + 1 < body && gapAfter(par, k)) {
            x += slack * (gap + 1) / gaps - slack * gap / gaps;
            ++gap;
        }
    }
    xs.push_back(int(x));
}

} // namespace lineset
