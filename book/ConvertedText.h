#pragma once
// A text as it is shown, with the map from each shown unit back to the unit
// of the input it shows: what the script converter and the replacement rules
// give, so that positions, bookmarks and search hits stay the book's own.

#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>
#include <vector>

struct ConvertedText {
    bs::wstring text;           // the shown units
    bs::array<uint32_t> source; // text.length() + 1 entries: source[i] = index in the input of the unit shown
                                // at i; source[text.length()] = n. Non-decreasing. Units that stand for a stretch
                                // of the input as a whole (a phrase or a replacement of another length) map to
                                // its first input unit, so two equal neighbouring entries mark a place where a
                                // line must not break; units shown as they are map unit for unit.

    // Takes the shown units and, for each, the input unit it shows; n: the
    // input's length, the map's last entry.
    void assign(const std::vector<char16_t>& units, const std::vector<uint32_t>& sources, uint32_t n)
    {
        const uint32_t length = uint32_t(units.size());
        text.clear();
        source.clear();
        if (text.capacity() < length + 1)
            text.setCapacity(length + 1);
        text.append(units.data(), length);
        source.grow(length + 1);
        for (uint32_t s : sources)
            source.append(s);
        source.append(n);
    }
};
