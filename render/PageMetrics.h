#pragma once
// PageMetrics: what the layout needs to know of the font and the page's
// size, measured and computed by PageRenderer from its fonts, spacing,
// margin and the view's client rectangle: the glyph widths, the height of a
// line, the width of a line and the lines a page holds. The margin is the
// reader's setting, kept here because the layout lets closing punctuation
// hang into it.

#include "foundation/bs/Map.h"

#include <cstdint>

struct PageMetrics {
    static constexpr char16_t FirstWideUnit = 0x100; // from here on every unit has wideGlyphWidth
    static constexpr uint32_t NarrowUnits = 0x100;   // units with a width of their own

    // Width of one unit as layout uses it: wideGlyphWidth from U+0100 on,
    // else the measured width (0 before the first measurement).
    int glyphWidth(char16_t unit) const { return unit >= FirstWideUnit ? wideGlyphWidth : narrowWidths[unit]; }

    int linesPerPage = 0; // of one page of a spread
    int lineWidth = 0;    // of one page of a spread
    // Pages side by side: a spread of `columns` pages turned as one, each
    // columnStep pixels right of the one before (its width and the gutter).
    int columns = 1;
    int columnStep = 0;
    // Scrolling (滚动模式): one page of lines moved up and down by pixels,
    // viewHeight pixels of it shown from the page's text origin down.
    bool scrolling = false;
    int viewHeight = 0;
    // Vertical text (竖排): each line is a column set top to bottom,
    // lineWidth long, the columns lineHeight apart from right to left.
    bool vertical = false;
    int lineHeight = 0;
    int margin = 8;                     // pixels free on each side; a closing mark may hang into it
    bool widthsMeasured = false;        // widths and metrics belong to the body font
    bs::map<char16_t, int> glyphWidths; // widths of U+0000..U+00FF, written by measuring only
    int wideGlyphWidth = 15;            // width of 国, used for U+0100 and above
    int fontHeight = 0;                 // height of 国
    // glyphWidths as a flat table, so that the layout loops index instead of
    // searching the tree; measuring writes both.
    int narrowWidths[NarrowUnits] = {};
};
