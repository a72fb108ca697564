#pragma once
// What the pieces of the heading parser share (HeadingLine.cpp, the markers;
// HeadingSection.cpp, section words and Latin markers; HeadingNumbered.cpp,
// lines led or ended by a number; HeadingBare.cpp, lines without a marker).
// Each reader looks at s[p, e): e is the end of the line, its trailing blanks
// left out.

#include "book/HeadingForm.h"

#include <cstdint>

namespace heading {

// A title that follows its marker without a space ("第一章开端") is at most
// this long; prose that happens to start with 第…回 runs on.
constexpr uint32_t kAttachedTitleLimit = 20;

// Leading decoration before a marker: brackets, rules, stars.
bool isDecoration(char16_t c);
// Closing decoration after a number: "- 12 -", "【一】".
bool isClosingDecoration(char16_t c);
// The bracket that closes open, or 0 when open opens none.
char16_t closingBracket(char16_t open);

// A title may end in ？ or ！; one that ends in 。 ， ； is prose.
bool endsClause(char16_t c);

// What follows a marker: nothing, a title after a space or a separator, a
// title straight after the unit, a short title that reads like prose
// ("你赢了，我也没有输？"), or prose.
enum class Tail { Bare, Titled, Attached, Weak, Prose };
Tail tailAfter(const char16_t* s, uint32_t q, uint32_t e, char16_t unit);

struct Marker {
    bool found = false;
    char16_t unit = 0;
    int32_t number = -1;
    uint32_t end = 0;
};

// 第 number unit at s[p]; one blank may stand on either side of the number.
Marker readDi(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine fromMarker(HeadingForm form, const Marker& m, Tail tail);

// A section word at s[p] (楔子, 番外一, 序 言, 完本感言：…), or one that ends
// the short line s[b, e) (仙侠奇缘 后记, 某某(代后记)).
HeadingLine readSection(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine readSectionSuffix(const char16_t* s, uint32_t b, uint32_t e);
// Chapter 1, CHAPTER IV. The Storm, Part Two, part1.
HeadingLine readLatin(const char16_t* s, uint32_t p, uint32_t e);

// Lines led by a number: （一）标题, 1. 标题, 【5】标题, 一, 001 重生; and 一章.
HeadingLine readParenNumber(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine readBracketNumber(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine readNumberSeparator(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine readNumberLine(const char16_t* s, uint32_t p, uint32_t e);
HeadingLine readNumUnit(const char16_t* s, uint32_t p, uint32_t e);
// Lines ended by a number: 學而第一; 鼠疫1, 某某(12), part 3 标题.
HeadingLine readTitleDi(const char16_t* s, uint32_t b, uint32_t e);
HeadingLine readStemNumber(const char16_t* s, uint32_t b, uint32_t e);

// A hash of units, for the names and shapes that make a family.
uint32_t unitsHash(const char16_t* s, uint32_t n, uint32_t seed = 2166136261u);

} // namespace heading
