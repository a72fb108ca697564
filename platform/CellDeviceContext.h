#pragma once
// platform::CellDeviceContext: a device context measured in terminal cells.
// Units below U+0100 are one cell wide, every other unit two (CJK characters
// take two columns in a terminal); a cell is one pixel wide and one high.
// Drawing does nothing. paivo-cli lays pages out with it, and tests and
// benchmarks use it as a metric with fixed widths.

#include "platform/DeviceContext.h"

namespace platform {

class CellDeviceContext : public DeviceContext {
public:
    static constexpr int NarrowCells = 1; // units below U+0100
    static constexpr int WideCells = 2;   // U+0100 and above

    void selectFont(const LogFont&) override {}
    Size textExtent(const char16_t* text, uint32_t n) override
    {
        Size size;
        size.cy = 1;
        for (uint32_t i = 0; i < n; ++i)
            size.cx += text[i] < 0x100 ? NarrowCells : WideCells;
        return size;
    }
    void textOut(int, int, const char16_t*, uint32_t) override {}
    void fillRect(const Rect&, ColorRef) override {}
    void setTextColor(ColorRef) override {}
    void setBackgroundColor(ColorRef) override {}
};

} // namespace platform
