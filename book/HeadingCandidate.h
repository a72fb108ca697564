#pragma once
// A line the smart rules (ChapterSmart.h) hold as a possible heading, and
// what the whole book tells of it as they judge it.

#include "book/HeadingForm.h"
#include "book/HeadingLine.h"

#include <cstdint>

struct HeadingCandidate {
    uint64_t words = 0; // hash of the line's words, blanks and punctuation left out
    uint32_t offset = 0;
    uint32_t family = 0;      // index of its family (while judged)
    uint16_t titleLength = 0; // its title's span: the line, or the line and the title below it
    uint8_t length = 0;       // at most kHeadingLineLimit
    // Flags in bits: a book of a hundred thousand headings holds a candidate
    // for each and more.
    bool textBefore : 1;      // a line with words stands between the previous candidate and this one
    bool proseAfter : 1;      // the next line with words reads as prose
    bool paragraphBefore : 1; // the line before ends a paragraph (or there is none)
    bool indentApart : 1;     // the next line is indented otherwise
    bool headingBelow : 1;    // a line with a marker stands straight under it
    bool recurs : 1;          // its line comes again elsewhere (while contents are judged)
    bool keep : 1;            // not a repeat or a contents entry
    bool chosen : 1;          // a heading of the chapter list
    HeadingLine h;

    HeadingCandidate()
        : textBefore(false), proseAfter(false), paragraphBefore(false), indentApart(false), headingBelow(false),
          recurs(false), keep(true), chosen(false)
    {
    }
};
static_assert(kHeadingLineLimit < 256, "a candidate's length takes a byte");
static_assert(sizeof(HeadingCandidate) <= 32, "a book of millions of headings keeps small candidates");
