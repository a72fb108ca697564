#pragma once
// DisplaySettings: the reader's look as the settings file keeps it: the body
// font, the margin, the line spacing, the page colours and the custom window
// title. A plain value with no code in the render library, so that the store
// reads and writes it without linking render; the renderer gives it and
// takes it (PageRenderer::displaySettings, applyDisplaySettings).

#include "foundation/bs/String.h"
#include "platform/DeviceContext.h"
#include "platform/LogFont.h"

#include <cstdint>

struct DisplaySettings {
    // The ranges of the settings: what the settings dialog offers, and what
    // settings read from a file are held to.
    static constexpr int kMinMargin = 0;
    static constexpr int kMaxMargin = 100;
    static constexpr int kAutoSpacing = -1; // every negative spacing means automatic
    static constexpr int kMaxSpacing = 100;
    static constexpr int kMinFontSize = 8; // magnitude of bodyFont.height; 0 is the default size
    static constexpr int kMaxFontSize = 144;

    platform::LogFont bodyFont;     // page text and progress figure
    bool fontsCreated = false;      // bodyFont is set (read or made), not to be made by default
    int margin = 8;                 // pixels free on each side
    int lineSpacing = kAutoSpacing; // added to the font's height; negative: automatic (x 1.5)
    platform::ColorRef backColor = 0x00FFFFFF;
    platform::ColorRef textColor = 0x00000000;
    bs::wstring windowTitle; // custom main-window title; empty: the default

    // Holds margin, lineSpacing and the body font's size to the ranges above,
    // so that a damaged or hand-edited file cannot make every page empty or
    // the layout crawl.
    void clamp()
    {
        auto clampInt = [](int v, int low, int high) { return v < low ? low : v > high ? high : v; };
        margin = clampInt(margin, kMinMargin, kMaxMargin);
        lineSpacing = lineSpacing < 0 ? kAutoSpacing : clampInt(lineSpacing, 0, kMaxSpacing);
        if (bodyFont.height != 0) {
            const int64_t size = bodyFont.height < 0 ? -int64_t(bodyFont.height) : bodyFont.height;
            const int held = size < kMinFontSize ? kMinFontSize : size > kMaxFontSize ? kMaxFontSize : int(size);
            bodyFont.height = bodyFont.height < 0 ? -held : held;
        }
    }
};
