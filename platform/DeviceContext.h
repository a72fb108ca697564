#pragma once
// platform::DeviceContext: the handful of drawing calls the renderer makes, in
// the shape of the GDI calls it was designed around. platform/qt implements it
// on QPainter and QFontMetrics; tests use a fake with fixed glyph widths and
// the command-line tool a terminal-cell metric.
//
// Colours are COLORREF values: 0x00BBGGRR (red in the low byte, top byte 0).
// Coordinates are pixels of the view, y growing downwards.

#include <cstdint>

namespace platform {

struct LogFont;

using ColorRef = uint32_t;

// Red, green and blue of a COLORREF.
inline int redOf(ColorRef c) { return int(c & 0xFF); }
inline int greenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
inline int blueOf(ColorRef c) { return int((c >> 16) & 0xFF); }
inline ColorRef makeColorRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | ColorRef(g & 0xFF) << 8 | ColorRef(b & 0xFF) << 16;
}

// A rectangle as Windows keeps it: right and bottom lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A text extent: advance width and cell height.
struct Size {
    int cx = 0;
    int cy = 0;
};

class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    // Makes the font described by font the one that measures and draws.
    virtual void selectFont(const LogFont& font) = 0;
    // Extent of n units of text in the selected font (GetTextExtentPoint32W):
    // cx the advance width, cy the cell height (ascent + descent).
    virtual Size textExtent(const char16_t* text, uint32_t n) = 0;
    // Draws n units with the cell's top-left corner at (x, y) (TextOutW): the
    // glyphs stand on the baseline y + ascent and the cell behind them is
    // filled opaque with the background colour.
    virtual void textOut(int x, int y, const char16_t* text, uint32_t n) = 0;
    // Draws n units each at a place of its own: unit k at x + xs[k], the
    // cell behind [x + xs[0], x + xs[n]) filled (xs holds n + 1 values). A
    // glyph narrower than its place keeps to the side of the text it
    // belongs with. This default draws unit by unit (a surrogate pair as one).
    virtual void textOutPlaced(int x, int y, const char16_t* text, uint32_t n, const int* xs)
    {
        for (uint32_t k = 0; k < n;) {
            const uint32_t units = k + 1 < n && text[k] >= 0xD800 && text[k] <= 0xDBFF ? 2 : 1;
            textOut(x + xs[k], y, text + k, units);
            k += units;
        }
    }
    // Draws n units turned a quarter clockwise (Latin in a vertical column):
    // the run reads downwards from y, its cell [x, x + its height) wide with
    // the glyphs' tops to the right. This default draws the units upright,
    // one below the other by their advances.
    virtual void textOutTurned(int x, int y, const char16_t* text, uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k) {
            textOut(x, y, text + k, 1);
            y += textExtent(text + k, 1).cx;
        }
    }
    // Whether the selected font draws unit itself (rather than a fallback
    // face or nothing); this default says it does.
    virtual bool hasGlyph(char16_t unit)
    {
        (void)unit;
        return true;
    }
    // Whether text calls fill the cell behind their glyphs (on at first);
    // off, only the glyphs are drawn.
    virtual void setOpaque(bool opaque) { (void)opaque; }
    // Fills a rectangle with a colour (FillSolidRect).
    virtual void fillRect(const Rect& rect, ColorRef color) = 0;
    // Colour of the glyphs drawn by textOut (SetTextColor).
    virtual void setTextColor(ColorRef color) = 0;
    // Colour of the cell behind the glyphs (SetBkColor).
    virtual void setBackgroundColor(ColorRef color) = 0;
};

} // namespace platform
