#pragma once
// AppConfig: the configuration of a reader: the book service's addresses,
// the night-mode flag, and the window interfaces that the reading view and
// the main frame publish.

#include "foundation/bs/String.h"

#include <cstdint>

namespace platform {
class MainFrameInterface;
class ReadingViewInterface;
} // namespace platform

struct AppConfig {
    AppConfig();

    platform::ReadingViewInterface* viewWindow = nullptr; // set by the reading view
    platform::MainFrameInterface* mainFrame = nullptr;    // set once the frame's panes exist
    bs::wstring searchPrefix;                             // serviceBase + "web/sschbooks?title="
    bs::wstring serviceBase;                              // http address ending in "novel/"
    uint8_t nightMode = 0;                                // 0 day, otherwise night
};

