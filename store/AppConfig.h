#pragma once
// AppConfig: the process-wide configuration object: the book service's
// addresses, the night-mode flag, and the window interfaces that the reading
// view and the main frame publish. Created on first use, released last at
// shutdown.

#include "foundation/bs/String.h"

#include <cstdint>

namespace io {
class CFileW;
}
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

// Opens the data folder's file `name` (under <data root>/bkcache): mode 0
// read, 1 write (creating the data folder when it is missing).
bool openDataFile(int mode, io::CFileW& file, const bs::wstring& name);
// The same for a file of the data root itself (the book list), which a write
// creates when it is missing (the per-user data folder on a first run).
bool openRootFile(int mode, io::CFileW& file, const bs::wstring& name);
