#pragma once
// ShownPage: the page a layout produced, as display lines, and the reading
// position it stands at. The renderer shows one; a layout fills any.

#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>

// One display line of a page.
struct CLine {
    CLine() = default;
    CLine(const char16_t* units, uint32_t n, int startPos, int endPos) : text(units, n), start(startPos), end(endPos) {}

    bs::wstring text; // the units of the line, without any line feed
    int start = 0;    // position of the line's first unit
    int end = 0;      // just past the line: after its line feed, or the first unit not placed
    // Set by the typeset layout only (see Typesetting.h): the line's indent
    // and top in pixels from the page's text origin, and the text offset of
    // each shown unit (text may hide, join or convert units). Otherwise the
    // line sits at x 0, y its index times lineHeight, and its units are those
    // of [start, end) without line feeds and U+0000.
    int x = 0;
    int y = -1;
    bs::array<int> offsets;
    // A justified line's placing (Typesetting.h): the x of each unit from x,
    // then where the line ends; empty when the units stand at the widths
    // the layout measures them by, one after the other.
    bs::array<int> xs;
};

struct ShownPage {
    bs::array<CLine> lines; // top to bottom
    int pageStart = 0;      // reading position: the page's first unit
    int pageEnd = 0;        // where the next page starts
    float progress = 0.0f;  // pageStart in percent of the text length
    // Scrolling: pixels of the page scrolled up out of the view (0 up to the
    // height of its first line); 0 when paging.
    int scrollY = 0;
};
