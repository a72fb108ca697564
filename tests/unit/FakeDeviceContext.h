#pragma once
// A device context with fixed glyph widths that records what is drawn, for
// the renderer's tests. Units below U+0100 are narrowWidth wide unless
// widthOf names them, every other unit wideWidth; every extent is height
// high. Drawing calls are kept in order as Calls.

#include "TestUtil.h"

#include "platform/DeviceContext.h"
#include "platform/LogFont.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testutil {

class FakeDeviceContext : public platform::DeviceContext {
public:
    struct Call {
        std::string op; // "font", "extent", "text", "turned", "fill", "textColor", "backColor"
        int x = 0;
        int y = 0;
        std::string text; // text drawn, as UTF-8
        platform::Rect rect;
        platform::ColorRef color = 0;
        int fontHeight = 0; // "font": the height of the LogFont selected
    };

    int narrowWidth = 8;
    int wideWidth = 16;
    int height = 20;
    std::map<char16_t, int> widthOf; // widths of single units below U+0100

    std::vector<Call> calls;
    int extentCalls = 0;
    platform::LogFont selected;

    void selectFont(const platform::LogFont& font) override
    {
        selected = font;
        Call c;
        c.op = "font";
        c.fontHeight = font.height;
        calls.push_back(c);
    }
    platform::Size textExtent(const char16_t* text, uint32_t n) override
    {
        ++extentCalls;
        platform::Size size;
        size.cy = height;
        for (uint32_t i = 0; i < n; ++i) {
            if (text[i] >= 0x100) {
                size.cx += wideWidth;
            } else {
                const auto it = widthOf.find(text[i]);
                size.cx += it != widthOf.end() ? it->second : narrowWidth;
            }
        }
        return size;
    }
    void textOut(int x, int y, const char16_t* text, uint32_t n) override { recordText("text", x, y, text, n); }
    void textOutTurned(int x, int y, const char16_t* text, uint32_t n) override { recordText("turned", x, y, text, n); }
    // Units the font lacks (hasGlyph answers false for them).
    std::vector<char16_t> lacking;
    bool hasGlyph(char16_t unit) override { return std::find(lacking.begin(), lacking.end(), unit) == lacking.end(); }
    void fillRect(const platform::Rect& rect, platform::ColorRef color) override
    {
        Call c;
        c.op = "fill";
        c.rect = rect;
        c.color = color;
        calls.push_back(c);
    }
    void setTextColor(platform::ColorRef color) override
    {
        Call c;
        c.op = "textColor";
        c.color = color;
        calls.push_back(c);
    }
    void setBackgroundColor(platform::ColorRef color) override
    {
        Call c;
        c.op = "backColor";
        c.color = color;
        calls.push_back(c);
    }

    // The calls of one kind, in order.
    std::vector<Call> callsOf(const std::string& op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    // The op names in order, for checking the sequence of a paint.
    std::vector<std::string> ops() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls)
            out.push_back(c.op);
        return out;
    }

private:
    void recordText(const char* op, int x, int y, const char16_t* text, uint32_t n)
    {
        Call c;
        c.op = op;
        c.x = x;
        c.y = y;
        c.text = U(bs::wstring(text, n));
        calls.push_back(c);
    }
};

} // namespace testutil
