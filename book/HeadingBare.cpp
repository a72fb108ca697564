// Lines without a marker that may still be headings: a short line that reads
// as a title (恶魔城堡, ○易教上, 【致橡树】, " 沉默的大多数") and a number glued to
// a title (1逆转). Alone they say little; the chapter rules judge them by
// their family (its shape, its spacing, what follows its lines).

#include "book/HeadingLine.h"

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"
#include "book/HeadingParse.h"

using namespace heading;

namespace {

// A title holds at most this many commas ("咸其股，执其随，往吝").
constexpr int kTitleCommaLimit = 2;
// A number glued to a title has at most this many digits.
constexpr uint32_t kGluedDigitLimit = 3;

bool endsSentence(char16_t c)
{
    switch (c) {
    case u'。':
    case u'，':
    case u'、':
    case u'；':
    case u'：':
    case u',':
    case u';':
    case u':':
    case u'…':
    case u'！':
    case u'？':
    case u'!':
    case u'?':
    case u'.':
    case u'．':
    case u'—':
    case u'～':
    case u'~':
    case u'-':
        return true;
    default:
        return false;
    }
}

// Marks of addresses and of the watermarks download sites strew in a text
// (小/说.t/xt.天+, www.xx.com): no title holds them.
bool isSiteMark(char16_t c)
{
    switch (c) {
    case u'/':
    case u'\\':
    case u'|':
    case u'+':
    case u'=':
    case u'@':
    case u'#':
    case u'$':
    case u'%':
    case u'^':
    case u'&':
    case u'*':
    case u'_':
    case u'<':
    case u'>':
    case u'.':
    case u'．':
    case u'＋':
    case u'／':
        return true;
    default:
        return false;
    }
}

bool isDash(char16_t c) { return c == u'—' || c == u'─' || c == u'-' || c == u'－' || c == u'～' || c == u'~'; }

bool isOpeningQuote(char16_t c) { return c == u'“' || c == u'「' || c == u'『' || c == u'"' || c == u'‘'; }
bool isClosingQuote(char16_t c) { return c == u'”' || c == u'」' || c == u'』' || c == u'"' || c == u'’'; }

// Text a title may hold: words, a few commas, no sentence inside.
bool readsAsTitle(const char16_t* s, uint32_t b, uint32_t e)
{
    if (endsSentence(s[e - 1]) ||
        (isClosingQuote(s[e - 1]) && (isOpeningQuote(s[b]) || (e - b >= 2 && endsSentence(s[e - 2])))))
        return false; // prose, or a line of dialogue
    bool word = false;
    int commas = 0;
    for (uint32_t i = b; i < e; ++i) {
        const char16_t c = s[i];
        if (c == u'。' || c == u'；' || c == u';' || c == u'！' || c == u'？' || c == u'!' || c == u'?')
            return false;
        if (isSiteMark(c))
            return false;
        commas += c == u'，' || c == u',';
        word = word || isHan(c) || isLetter(c);
    }
    return word && commas <= kTitleCommaLimit;
}

HeadingLine gluedNumber(const char16_t* s, uint32_t b, uint32_t e)
{
    HeadingLine h;
    uint32_t q = b;
    while (q < e && q - b <= kGluedDigitLimit && (isAsciiDigit(s[q]) || isWideDigit(s[q])))
        ++q;
    if (q == b || q - b > kGluedDigitLimit || q >= e || !isHan(s[q]))
        return h;
    for (uint32_t i = q; i < e; ++i)
        if (isProseStop(s[i]))
            return h;
    h.form = HeadingForm::Glued;
    h.unit = u'.';
    h.number = readNumber(s, b, q).value;
    h.titled = true;
    h.attached = true;
    return h;
}

// The brackets a title may stand in: 【致橡树】. A line in parentheses is an
// aside, one in 《》 names a book, one in 「」 is said.
char16_t titleBracket(char16_t open)
{
    const bool title = open == u'【' || open == u'〖' || open == u'[' || open == u'［';
    return title ? closingBracket(open) : 0;
}

// 第1, 第 3: an ordinal without its unit, a site's page and not a title.
bool isBareOrdinal(const char16_t* s, uint32_t b, uint32_t e)
{
    if (s[b] != u'第')
        return false;
    uint32_t q = b + 1;
    while (q < e && isBlank(s[q]))
        ++q;
    const Number num = readNumber(s, q, e);
    return num.length && q + num.length == e;
}

} // namespace

HeadingLine classifyBareLine(const char16_t* s, uint32_t n)
{
    HeadingLine h;
    if (n == 0 || n > kHeadingLineLimit)
        return h;
    uint32_t b = 0, e = n;
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    if (b == e || e - b > kBareTitleLimit || isDash(s[b]))
        return h; // ——某某: who said it, or a subtitle
    h = gluedNumber(s, b, e);
    if (h.form != HeadingForm::None || !readsAsTitle(s, b, e) || isBareOrdinal(s, b, e))
        return h;
    // The family's shape: the indent as it stands, and a leading mark or the
    // brackets the whole line stands in.
    const char16_t close = titleBracket(s[b]);
    h.wrapped = close && e - b > 2 && s[e - 1] == close;
    const char16_t mark = h.wrapped || (!isBlank(s[b]) && isDecoration(s[b])) ? s[b] : 0;
    h.form = HeadingForm::Title;
    h.unit = mark;
    h.shape = unitsHash(&mark, 1, unitsHash(s, b));
    h.titled = true;
    return h;
}
