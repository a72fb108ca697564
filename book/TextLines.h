#pragma once
// Walking the lines of a text buffer (every line followed by one U+000A).
// The line feed is found with memchr on the bytes, which the C library runs
// many units at a time: a 100 MB book is walked in a few milliseconds. A hit
// on a byte 0x0A that belongs to another unit (U+xx0A) is checked and skipped.

#include <cstdint>
#include <cstring>

namespace textlines {

// The first line feed in [p, end), or end when there is none.
inline const char16_t* findLineFeed(const char16_t* p, const char16_t* end)
{
    while (p < end) {
        const void* hit = std::memchr(p, 0x0A, size_t(end - p) * sizeof(char16_t));
        if (!hit)
            return end;
        const char16_t* unit = p + (static_cast<const char*>(hit) - reinterpret_cast<const char*>(p)) / 2;
        if (*unit == u'\n')
            return unit;
        p = unit + 1;
    }
    return end;
}

// Calls fn(offset, length) for every line of text[0, n), in order; a last line
// without a line feed counts too. fn returns false to stop the walk.
template <typename Fn>
void forEachLine(const char16_t* text, uint32_t n, Fn&& fn)
{
    const char16_t* end = text + n;
    for (const char16_t* p = text; p < end;) {
        const char16_t* lf = findLineFeed(p, end);
        if (!fn(uint32_t(p - text), uint32_t(lf - p)))
            return;
        p = lf + 1;
    }
}

} // namespace textlines
