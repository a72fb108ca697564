#pragma once
// The input of fuzz_layout, shared with the seed maker: the page's geometry
// and glyph metrics, a starting position, a list of page moves, then the text
// as UTF-16 little-endian. Integers are little-endian. The client area and the
// font's height are 16-bit, as a window and a font give them; the margin and
// the line spacing come from the settings file, which may hold any value.
// fuzz_typeset starts with the same header (its moves are its own).

#include "FuzzSupport.h"

#include "platform/DeviceContext.h"
#include "render/PageRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct LayoutHeader {
    uint16_t clientWidth = 0;
    uint16_t clientHeight = 0;
    int32_t margin = 0;
    int32_t lineSpacing = 0;
    uint16_t fontHeight = 0;      // height of 国
    uint16_t wideWidth = 0;       // width of 国, and of every unit from U+0100
    uint8_t narrowWidths[8] = {}; // width of a unit below U+0100: narrowWidths[unit & 7]
    int32_t pageStart = 0;
    std::vector<uint8_t> moves; // at most kMaxMoves, see LayoutMove
};

// A move is one byte; its low three bits pick the kind, the rest a parameter.
enum LayoutMove : uint8_t {
    MoveRelayout = 0, // layoutPage(false)
    MoveNext = 1,     // layoutPage(true)
    MovePrevious = 2, // previousPage
    MoveJump = 3,     // pageStart = parameter / 31 of the text length, then layoutPage(false)
    MoveResize = 4,   // the client area narrower or wider by 8 x the parameter, then layoutPage(false)
    MoveCount = 5,
};
constexpr size_t kMaxMoves = 32;

inline void putInt(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(uint8_t(v >> (8 * i)));
}

// The header's bytes, as the fuzz target reads them.
inline std::string layoutHeaderBytes(const LayoutHeader& h)
{
    std::string out;
    putInt(out, h.clientWidth, 2);
    putInt(out, h.clientHeight, 2);
    putInt(out, uint32_t(h.margin), 4);
    putInt(out, uint32_t(h.lineSpacing), 4);
    putInt(out, h.fontHeight, 2);
    putInt(out, h.wideWidth, 2);
    for (uint8_t w : h.narrowWidths)
        out += char(w);
    putInt(out, uint32_t(h.pageStart), 4);
    out += char(uint8_t(h.moves.size()));
    for (uint8_t m : h.moves)
        out += char(m);
    return out;
}

inline LayoutHeader readLayoutHeader(InputReader& in)
{
    LayoutHeader h;
    h.clientWidth = in.uint16();
    h.clientHeight = in.uint16();
    h.margin = in.int32();
    h.lineSpacing = in.int32();
    h.fontHeight = in.uint16();
    h.wideWidth = in.uint16();
    for (uint8_t& w : h.narrowWidths)
        w = in.byte();
    h.pageStart = in.int32();
    const size_t moves = in.byte() % (kMaxMoves + 1);
    for (size_t i = 0; i < moves; ++i)
        h.moves.push_back(in.byte());
    return h;
}

// Measures with the widths of a header; draws nothing.
class InputMetrics : public platform::DeviceContext {
public:
    explicit InputMetrics(const LayoutHeader& h) : h_(h) {}

    void selectFont(const platform::LogFont&) override {}
    platform::Size textExtent(const char16_t* text, uint32_t n) override
    {
        platform::Size size;
        size.cy = h_.fontHeight;
        for (uint32_t i = 0; i < n; ++i)
            size.cx += text[i] >= 0x100 ? h_.wideWidth : h_.narrowWidths[text[i] & 7];
        return size;
    }
    void textOut(int, int, const char16_t*, uint32_t) override {}
    void fillRect(const platform::Rect&, platform::ColorRef) override {}
    void setTextColor(platform::ColorRef) override {}
    void setBackgroundColor(platform::ColorRef) override {}

private:
    const LayoutHeader& h_;
};

// Gives the renderer the header's page: margin, line spacing, client area
// and glyph widths measured on metrics (made from the same header); the
// client area is returned for later resizing.
inline platform::Rect applyLayoutHeader(PageRenderer& r, const LayoutHeader& h, InputMetrics& metrics)
{
    r.margin = h.margin;
    r.lineSpacing = h.lineSpacing;
    platform::Rect client;
    client.right = h.clientWidth;
    client.bottom = h.clientHeight;
    r.updateMetrics(client);
    r.widthsMeasured = false;
    r.measureGlyphs(metrics);
    r.pageStart = h.pageStart;
    return client;
}

// What every layout must do on a move to the next page: from a negative
// position the first page, from the end page nothing, else the page that
// starts where the last one ended.
inline void checkNextPage(const PageRenderer& r, int before, int beforeEnd, int64_t length)
{
    if (length >= 1 && before < 0)
        check(r.pageStart == 0, "the next page from a negative position is the first");
    else if (length >= 1 && before >= length)
        check(r.pageStart == before, "the end page has no next page");
    else
        check(length < 1 || r.pageStart == beforeEnd, "the next page starts where the page ended");
}

// And on a move back: before where it started when there is text, room and a
// way back; otherwise nowhere.
inline void checkPreviousPage(const PageRenderer& r, int before, int64_t length, bool room)
{
    if (length >= 1 && before >= 1 && room)
        check(r.pageStart >= 0 && r.pageStart < before && r.pageStart <= length,
              "a move back lands inside the text, before where it started");
    else
        check(r.pageStart == before, "a move back without text, room or way back changes nothing");
}

} // namespace fuzz
