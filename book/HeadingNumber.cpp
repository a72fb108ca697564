#include "book/HeadingNumber.h"

#include "book/HeadingChars.h"

namespace heading {

namespace {

// Longest number read: more digits are no chapter number.
constexpr uint32_t kDigitLimit = 7;
constexpr uint32_t kNumeralLimit = 12;
// Numbers are capped here; no book has more chapters.
constexpr int64_t kLargest = 100000000;

int chineseDigit(char16_t c)
{
    switch (c) {
    case u'零':
    case u'〇':
    case u'○':
        return 0;
    case u'一':
    case u'壹':
        return 1;
    case u'二':
    case u'贰':
    case u'貳':
    case u'两':
    case u'兩':
        return 2;
    case u'三':
    case u'叁':
    case u'參':
        return 3;
    case u'四':
    case u'肆':
        return 4;
    case u'五':
    case u'伍':
        return 5;
    case u'六':
    case u'陆':
    case u'陸':
        return 6;
    case u'七':
    case u'柒':
        return 7;
    case u'八':
    case u'捌':
        return 8;
    case u'九':
    case u'玖':
        return 9;
    default:
        return -1;
    }
}

int chineseMultiplier(char16_t c)
{
    switch (c) {
    case u'十':
    case u'拾':
        return 10;
    case u'百':
    case u'佰':
        return 100;
    case u'千':
    case u'仟':
        return 1000;
    case u'万':
    case u'萬':
        return 10000;
    default:
        return 0;
    }
}

// 廿 and 卅 stand for twenty and thirty.
int chineseTens(char16_t c) { return c == u'廿' ? 20 : c == u'卅' ? 30 : c == u'卌' ? 40 : 0; }

// The value of the Chinese numerals s[p, q), written with multipliers
// (一百零八, 两万三千) or positionally (一零八, as some editions write 108).
int64_t chineseValue(const char16_t* s, uint32_t p, uint32_t q, bool multipliers)
{
    if (!multipliers) {
        int64_t value = 0;
        for (uint32_t i = p; i < q; ++i)
            value = value * 10 + chineseDigit(s[i]);
        return value;
    }
    int64_t total = 0, section = 0;
    int digit = -1;
    for (uint32_t i = p; i < q; ++i) {
        const int d = chineseDigit(s[i]);
        const int m = chineseMultiplier(s[i]);
        if (d >= 0) {
            digit = d;
        } else if (m == 10000) {
            const int64_t below = section + (digit > 0 ? digit : 0);
            total = (total + (below ? below : 1)) * 10000;
            if (total > kLargest)
                total = kLargest; // 万万万…: no overflow
            section = 0;
            digit = -1;
        } else if (m) {
            section += int64_t(digit < 0 ? 1 : digit) * m;
            digit = -1;
        } else {
            section += chineseTens(s[i]);
            digit = -1;
        }
    }
    return total + section + (digit > 0 ? digit : 0);
}

// Arabic or full-width digits at s[p]; none when there are too many of them.
Number digitsAt(const char16_t* s, uint32_t p, uint32_t e)
{
    Number r;
    const bool wide = isWideDigit(s[p]);
    int32_t v = 0;
    uint32_t q = p;
    while (q < e && q - p < kDigitLimit && (wide ? isWideDigit(s[q]) : isAsciiDigit(s[q]))) {
        v = v * 10 + (wide ? s[q] - 0xFF10 : s[q] - u'0');
        ++q;
    }
    if (q < e && (isAsciiDigit(s[q]) || isWideDigit(s[q])))
        return r; // too many digits
    r.length = q - p;
    r.value = v;
    return r;
}

} // namespace

// Reads a number at s[p]: Arabic or full-width digits, or Chinese numerals.
Number readNumber(const char16_t* s, uint32_t p, uint32_t e)
{
    Number r;
    if (p >= e)
        return r;
    if (isAsciiDigit(s[p]) || isWideDigit(s[p]))
        return digitsAt(s, p, e);
    uint32_t q = p;
    bool multipliers = false;
    while (q < e && q - p < kNumeralLimit &&
           (chineseDigit(s[q]) >= 0 || chineseMultiplier(s[q]) || chineseTens(s[q]))) {
        multipliers |= chineseMultiplier(s[q]) || chineseTens(s[q]);
        ++q;
    }
    if (q == p)
        return r;
    const int64_t value = chineseValue(s, p, q, multipliers);
    r.length = q - p;
    r.value = value > kLargest ? int32_t(kLargest) : int32_t(value);
    return r;
}

// Roman numerals and the English words for small numbers, after "Chapter".
Number readLatinNumber(const char16_t* s, uint32_t p, uint32_t e)
{
    Number r = readNumber(s, p, e);
    if (r.length && (isAsciiDigit(s[p]) || isWideDigit(s[p])))
        return r;
    r = Number();
    auto lower = [](char16_t c) { return char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c); };
    uint32_t q = p;
    while (q < e && isAsciiLetter(s[q]))
        ++q;
    const uint32_t n = q - p;
    if (n == 0 || n > 9)
        return r;
    static const char* const kWords[] = {"zero",     "one",      "two",      "three",   "four",    "five",
                                         "six",      "seven",    "eight",    "nine",    "ten",     "eleven",
                                         "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                         "eighteen", "nineteen", "twenty"};
    for (int w = 0; w <= 20; ++w) {
        const char* word = kWords[w];
        uint32_t i = 0;
        while (i < n && word[i] && lower(s[p + i]) == char16_t(word[i]))
            ++i;
        if (i == n && !word[i]) {
            r.length = n;
            r.value = w;
            return r;
        }
    }
    int32_t total = 0, prev = 0;
    for (uint32_t i = q; i-- > p;) {
        int v;
        switch (lower(s[i])) {
        case u'i':
            v = 1;
            break;
        case u'v':
            v = 5;
            break;
        case u'x':
            v = 10;
            break;
        case u'l':
            v = 50;
            break;
        case u'c':
            v = 100;
            break;
        default:
            return r;
        }
        total += v < prev ? -v : v;
        if (v > prev)
            prev = v;
    }
    if (total <= 0)
        return r;
    r.length = n;
    r.value = total;
    return r;
}

} // namespace heading
