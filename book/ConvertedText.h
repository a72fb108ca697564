#pragma once
// A text as it is shown, with the map from each shown unit back to the unit
// of the input it shows: what the script converter and the replacement rules
// give, so that positions, bookmarks and search hits stay the book's own.

#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>

struct ConvertedText {
    bs::wstring text;           // the shown units
    bs::array<uint32_t> source; // text.length() + 1 entries: source[i] = index in the input of the unit shown
                                // at i; source[text.length()] = n. Non-decreasing. Units that stand for a stretch
                                // of the input as a whole (a phrase or a replacement of another length) map to
                                // its first input unit, so two equal neighbouring entries mark a place where a
                                // line must not break; units shown as they are map unit for unit.
};
