#pragma once
// One entry of a chapter list: a few integers and no string, so that a book
// of millions of headings keeps a small list. Its title is a span of the text
// the list was built on, made into a string only where it is shown
// (chapterTitle). Every detector (ChapterMgr, ChapterSmart, ChapterRules)
// builds lists of these.

#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>

struct ChapterEntry {
    int32_t offset = 0;      // text offset of the heading line (of the part)
    uint32_t titleStart = 0; // the title is text[titleStart, titleStart + titleLength)
    uint32_t titleLength = 0;
    bool isPart = false; // an evenly spaced part of a book without headings
    bool cut = false;    // the title stops before its line does: shown with …
};
static_assert(sizeof(ChapterEntry) == 16, "a chapter entry stays a few integers");
using ChapterEntries = bs::array<ChapterEntry>;

// The title of an entry of a list built on text[0, n): its span, with …
// after it when cut; only what of the span lies within the text. A span that
// runs over two lines (a number, then its title on the next line) shows the
// line break as a space.
bs::wstring chapterTitle(const char16_t* text, uint32_t n, const ChapterEntry& entry);
