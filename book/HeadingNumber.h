#pragma once
// Numbers in headings: Arabic and full-width digits, Chinese numerals (with
// 两, 零/〇, 廿/卅, the formal 壹贰叁 and the positional 一零八 that some
// editions print for 108), and after "Chapter" Roman numerals and the English
// words up to twenty.

#include <cstdint>

namespace heading {

struct Number {
    uint32_t length = 0; // units read; 0 when there is no number
    int32_t value = -1;
};

// The number that starts at s[p] (s[e] is the end of the line).
Number readNumber(const char16_t* s, uint32_t p, uint32_t e);
// The same, or a Roman numeral or an English number word.
Number readLatinNumber(const char16_t* s, uint32_t p, uint32_t e);

} // namespace heading
