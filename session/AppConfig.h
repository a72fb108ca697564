#pragma once
// AppConfig: the configuration of a reader: the book service's addresses and
// the night-mode flag.

#include "foundation/bs/String.h"

#include <cstdint>

struct AppConfig {
    AppConfig();

    bs::wstring searchPrefix; // serviceBase + "web/sschbooks?title="
    bs::wstring serviceBase;  // http address ending in "novel/"
    uint8_t nightMode = 0;    // 0 day, otherwise night
};
