#pragma once
// AppConfig: the process-wide configuration object: the book service's
// addresses, the night-mode flag, and the window interfaces that the reading
// view and the main frame publish. Created on first use, released last at
// shutdown.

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

AppConfig& appConfig();
// Destroys the instance; the next appConfig() creates a fresh one.
void releaseAppConfig();

