#pragma once
// GrowingText: how far a text that its load is still writing can be read. The
// load's thread writes the text's units and publishes here the units that are
// final (whole lines); another thread may read up to them meanwhile, and the
// whole text once complete is set.

#include <atomic>
#include <cstdint>

struct GrowingText {
    // The units before this are final.
    std::atomic<uint32_t> units{0};
    // Set once units is the text's whole length.
    std::atomic<bool> complete{false};
};
