#pragma once
// A line the smart rules (ChapterSmart.h) hold as a possible heading, and
// what the whole book tells of it as they judge it.

#include "book/HeadingForm.h"

#include <cstdint>

struct HeadingCandidate {
    uint64_t words = 0; // hash of the line's words, blanks and punctuation left out
    uint32_t offset = 0;
    uint32_t family = 0;      // index of its family (while judged)
    uint16_t length = 0;      // at most kHeadingLineLimit
    uint16_t titleLength = 0; // its title's span: the line, or the line and the title below it
    HeadingLine h;
    bool textBefore = false;      // a line with words stands between the previous candidate and this one
    bool proseAfter = false;      // the next line with words reads as prose
    bool paragraphBefore = false; // the line before ends a paragraph (or there is none)
    bool indentApart = false;     // the next line is indented otherwise
    bool headingBelow = false;    // a line with a marker stands straight under it
    bool recurs = false;          // its line comes again elsewhere (while contents are judged)
    bool keep = true;             // not a repeat or a contents entry
    bool chosen = false;          // a heading of the chapter list
};
static_assert(sizeof(HeadingCandidate) <= 48, "a book of millions of headings keeps small candidates");
