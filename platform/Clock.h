#pragma once
// A wrapping 32-bit millisecond clock for short "did this just happen" checks.
// It wraps about every 49.7 days, so callers compare two readings by their
// unsigned difference (now - then), which stays right across the wrap.

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start, modulo 2^32.
uint32_t tickCount();

// Makes source the clock from now on (tests drive time with it instead of
// sleeping); an empty source restores the system clock.
void setTickSource(std::function<uint32_t()> source);

} // namespace platform
