#pragma once
// The script a book is shown in. Conversion changes only what is shown: the
// book, positions and search offsets stay in the book's own text.

#include <cstdint>

enum class Script : int32_t {
    Original = 0,            // 原文: as the file has it
    Simplified = 1,          // 简体 (OpenCC t2s)
    TraditionalTaiwan = 2,   // 繁體(台灣) (OpenCC s2twp: Taiwan's phrases too)
    TraditionalHongKong = 3, // 繁體(香港) (OpenCC s2hk)
};

inline constexpr int32_t kScriptCount = 4;

// A stored value as a script; anything unknown is the original.
inline Script scriptFromInt(int32_t value)
{
    return value >= 0 && value < kScriptCount ? Script(value) : Script::Original;
}
