#include "ui/PageSelection.h"

#include "render/PageRenderer.h"

#include <algorithm>

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x3000 || c == 0xA0; }

} // namespace

bool PageSelection::begin(const QPoint& point)
{
    clear();
    anchor_ = unitAt(point);
    return anchor_.line >= 0;
}

void PageSelection::extend(const QPoint& point)
{
    if (anchor_.line < 0)
        return;
    const Unit to = unitAt(point);
    if (to.line >= 0)
        select(anchor_, to);
}

void PageSelection::clear()
{
    anchor_ = Unit();
    start_ = end_ = 0;
}

// The line whose band holds the point, or the nearest one above or below the
// page's lines; in it, the unit under the point, or the first or last one.
PageSelection::Unit PageSelection::unitAt(const QPoint& point) const
{
    const bs::array<CLine>& lines = renderer_.lines;
    Unit u;
    int x = point.x(), y = point.y();
    renderer_.toLineSpace(x, y);               // vertical columns as lines across the page
    const int column = renderer_.columnAtX(x); // on two pages, the lines of the page under the point
    for (uint32_t i = 0; i < lines.count(); ++i) {
        if (lines[i].text.empty() || renderer_.columnOf(lines[i]) != column)
            continue;
        const int top = renderer_.lineY(lines[i], i);
        if (u.line < 0 || y >= top)
            u.line = int(i);
        if (y < top + renderer_.lineHeight)
            break;
    }
    if (u.line < 0)
        return u;
    const CLine& line = lines[uint32_t(u.line)];
    const int at = renderer_.unitAtX(line, x);
    u.index = at < 0 ? 0 : std::min(at, int(line.text.length()) - 1);
    return u;
}

int PageSelection::offsetOf(const Unit& u) const
{
    const CLine& line = renderer_.lines[uint32_t(u.line)];
    if (line.offsets.count() == line.text.length())
        return line.offsets[uint32_t(u.index)];
    return line.start + u.index;
}

int PageSelection::offsetAfter(const Unit& u) const
{
    const CLine& line = renderer_.lines[uint32_t(u.line)];
    // A shown unit of a phrase that changed length stands for the phrase's
    // first unit, as do the units after it in the phrase: the stretch runs on
    // to the offset of the next unit that stands for another.
    const int at = offsetOf(u);
    for (Unit next{u.line, u.index + 1}; next.index < int(line.text.length()); ++next.index)
        if (offsetOf(next) > at)
            return offsetOf(next);
    return std::max(at + 1, line.end); // the line's end (a line feed or hidden blanks, which nothing shows)
}

void PageSelection::select(const Unit& a, const Unit& b)
{
    const bool forward = a.line < b.line || (a.line == b.line && a.index <= b.index);
    const Unit& first = forward ? a : b;
    const Unit& last = forward ? b : a;
    start_ = offsetOf(first);
    end_ = offsetAfter(last);
}

bs::wstring PageSelection::shownText() const
{
    bs::wstring out;
    if (empty())
        return out;
    const bs::array<CLine>& lines = renderer_.lines;
    for (uint32_t l = 0; l < lines.count(); ++l)
        for (uint32_t i = 0; i < lines[l].text.length(); ++i) {
            const int at = offsetOf(Unit{int(l), int(i)});
            if (at >= start_ && at < end_ && !(out.empty() && isBlank(lines[l].text[i])))
                out.append(lines[l].text.data() + i, 1);
        }
    uint32_t n = out.length();
    while (n > 0 && isBlank(out[n - 1]))
        --n;
    return bs::wstring(out.data(), n);
}

bs::wstring PageSelection::bookText(const bs::wstring& text) const
{
    int from = std::max(start_, 0);
    int to = std::min(end_, int(text.length()));
    while (from < to && isBlank(text[uint32_t(from)]))
        ++from;
    while (to > from && isBlank(text[uint32_t(to - 1)]))
        --to;
    return from < to ? bs::wstring(text.data() + from, uint32_t(to - from)) : bs::wstring();
}

void PageSelection::marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const
{
    if (empty() || end_ <= from || start_ >= to)
        return;
    out.push_back(TextMark{start_, end_, colorFor(page)});
}

platform::ColorRef PageSelection::colorFor(platform::ColorRef page)
{
    return MarkColours{platform::makeColorRef(176, 196, 222), platform::makeColorRef(222, 206, 176),
                       platform::makeColorRef(70, 90, 120), platform::makeColorRef(120, 100, 70)}
        .on(page);
}
