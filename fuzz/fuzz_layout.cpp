// Line layout and paging on arbitrary text, positions and metrics: the page
// geometry, the glyph widths and a list of page moves come from the input
// (LayoutInput.h), the rest is the text. After every move the page must hold
// together: at most linesPerPage lines, in text order, inside the text, each
// no wider than the line and holding exactly the units of its stretch of
// text; a move back must land before where it started.

#include "FuzzSupport.h"
#include "LayoutInput.h"

#include "session/Reader.h"

using fuzz::theReader;

namespace {

void checkPage(const PageRenderer& r, const bs::wstring& text)
{
    const int64_t length = text.length();
    fuzz::check(r.lines.count() <= uint32_t(r.linesPerPage > 0 ? r.linesPerPage : 0), "at most linesPerPage lines");
    int64_t previousEnd = r.pageStart;
    for (uint32_t i = 0; i < r.lines.count(); ++i) {
        const CLine& line = r.lines[i];
        fuzz::check(line.start >= previousEnd && line.start < line.end && line.end <= length,
                    "lines lie inside the text, in order, from pageStart on");
        fuzz::check(!line.text.empty() && line.text.length() <= uint32_t(PageRenderer::MaxLineUnits),
                    "a line holds 1 to 1024 units");
        // The line's units are those of its stretch, without 0x0000 and
        // without the line feed that ended it.
        bs::wstring stretch;
        stretch.setCapacity(uint32_t(line.end - line.start + 1));
        int64_t width = 0;
        for (int64_t p = line.start; p < line.end; ++p) {
            const char16_t u = text[uint32_t(p)];
            if (u == u'\n') {
                fuzz::check(p == line.end - 1, "a line feed only ends a line");
                continue;
            }
            if (u != 0) {
                stretch.append(u);
                width += r.glyphWidth(u);
            }
        }
        fuzz::check(stretch == line.text, "a line's units are its stretch of text");
        fuzz::check(width <= r.lineWidth, "a line fits the line width");
        previousEnd = line.end;
    }
    if (!r.lines.empty())
        fuzz::check(r.pageEnd >= previousEnd, "pageEnd lies after the last line");
    fuzz::check(r.progress >= 0.0f && r.progress <= 100.0f, "progress is a percentage");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader in(data, size);
    const fuzz::LayoutHeader h = fuzz::readLayoutHeader(in);

    fuzz::freshProcess();
    bs::wstring& text = theReader().book().text;
    text.setCapacity(uint32_t(in.restSize() / 2 + 1));
    for (size_t i = 0; i + 1 < in.restSize(); i += 2)
        text.append(char16_t(in.rest()[i] | in.rest()[i + 1] << 8));
    const int64_t length = text.length();

    PageRenderer& r = theReader().renderer();
    // The plain layout: one page whatever the width (a wide view's two
    // pages are the typeset layout's, fuzz_typeset).
    TwoPages one;
    one.mode = TwoPages::Never;
    r.setTwoPages(one);
    fuzz::InputMetrics metrics(h);
    platform::Rect client = fuzz::applyLayoutHeader(r, h, metrics);
    r.layoutPage(false);
    checkPage(r, text);

    for (uint8_t move : h.moves) {
        const int parameter = move >> 3;
        const int before = r.pageStart;
        const int beforeEnd = r.pageEnd;
        const bool room = r.linesPerPage >= 1 && r.lineWidth >= PageRenderer::MinLineWidth;
        switch (move % fuzz::MoveCount) {
        case fuzz::MoveRelayout:
            r.layoutPage(false);
            break;
        case fuzz::MoveNext:
            r.layoutPage(true);
            fuzz::checkNextPage(r, before, beforeEnd, length);
            break;
        case fuzz::MovePrevious:
            r.previousPage();
            fuzz::checkPreviousPage(r, before, length, room);
            break;
        case fuzz::MoveJump:
            r.pageStart = int(length * parameter / 31);
            r.layoutPage(false);
            break;
        case fuzz::MoveResize:
            client.right += (parameter & 1) ? parameter * 8 : -parameter * 8;
            client.right = client.right < 0 ? 0 : client.right > 0xFFFF ? 0xFFFF : client.right;
            r.updateMetrics(client);
            r.layoutPage(false);
            break;
        }
        checkPage(r, text);
    }
    return 0;
}
