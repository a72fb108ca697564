// Lines of the heading parser that a number leads (1. 标题, 【5】标题, 一,
// 一章) or ends (學而第一, 鼠疫1, 某某(12)).

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"
#include "book/HeadingParse.h"

namespace heading {

namespace {

// "學而第一": the title before 第 has at most this many characters.
constexpr uint32_t kTitleDiLimit = 8;
// A numbered line in brackets ("【5】标题") is a heading only while this short.
constexpr uint32_t kBracketLineLimit = 30;
// The name before a closing number ("鼠疫1", "某某(12)") is this short, and a
// closing Chinese numeral ("某某集一") at most this long.
constexpr uint32_t kStemLimit = 12;
constexpr uint32_t kStemNumeralLimit = 3;
// A number alone on its line is a part's number up to this; more is a date or
// a figure (198312).
constexpr int32_t kLineNumberLargest = 9999;

bool isDigit(char16_t c) { return isAsciiDigit(c) || isWideDigit(c); }

bool holdsStop(const char16_t* s, uint32_t p, uint32_t e, bool colons)
{
    for (uint32_t i = p; i < e; ++i)
        if (isProseStop(s[i]) || (colons && (s[i] == u'：' || s[i] == u':')))
            return true;
    return false;
}

bool holdsColon(const char16_t* s, uint32_t p, uint32_t e)
{
    for (uint32_t i = p; i < e; ++i)
        if (s[i] == u'：' || s[i] == u':')
            return true;
    return false;
}

// Numbered lines of one book share a family whatever their separator
// (1. 1、 1： [1]), but Arabic and Chinese numbers count apart: 一、 over 1.
// are two levels.
char16_t numberKind(const char16_t* s, uint32_t p) { return isDigit(s[p]) ? u'.' : u'、'; }

// Numbers alone on their lines: Arabic ones (#) and Chinese ones (〇) are two
// families; a site's page markers 01 02 are not a translation's 一 二.
char16_t numberLineUnit(char16_t kind) { return kind == u'.' ? u'#' : u'〇'; }

// The name before a closing number: a few units with a word among them and
// nothing of prose; not 第 alone (第1 is a page of a site, not a chapter).
bool isStem(const char16_t* s, uint32_t b, uint32_t q)
{
    while (q > b && (isBlank(s[q - 1]) || s[q - 1] == u'(' || s[q - 1] == u'（'))
        --q;
    if (q == b || q - b > kStemLimit || (q - b == 1 && s[b] == u'第') || s[q - 1] == u'第')
        return false;
    bool word = false;
    for (uint32_t i = b; i < q; ++i) {
        if (isProseStop(s[i]) || s[i] == u'"' || s[i] == u'“')
            return false;
        word = word || isHan(s[i]) || isLetter(s[i]);
    }
    return word;
}

// After a closing number at q: the end, a bracket that closes the one before
// it, a title after a blank, or more bracketed words ("(12)(续)").
bool endsStemNumber(const char16_t* s, uint32_t numStart, uint32_t q, uint32_t e)
{
    const bool inBracket = numStart > 0 && (s[numStart - 1] == u'(' || s[numStart - 1] == u'（');
    if (inBracket) {
        if (q >= e || !(s[q] == u')' || s[q] == u'）'))
            return false;
        ++q;
    }
    if (q >= e)
        return true;
    if (!isBlank(s[q]) && s[q] != u'(' && s[q] != u'（')
        return false;
    return !holdsStop(s, q, e, true);
}

HeadingLine stemLine(const char16_t* s, uint32_t b, uint32_t numStart, const Number& num, bool titled)
{
    uint32_t q = numStart;
    while (q > b && (isBlank(s[q - 1]) || s[q - 1] == u'(' || s[q - 1] == u'（'))
        --q;
    HeadingLine h;
    h.form = HeadingForm::StemNum;
    h.unit = u'#';
    h.number = num.value;
    h.shape = unitsHash(s + b, q - b);
    h.titled = titled;
    return h;
}

} // namespace

HeadingLine readParenNumber(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    if (p >= e || !(s[p] == u'（' || s[p] == u'('))
        return h;
    const Number num = readNumber(s, p + 1, e);
    const uint32_t q = p + 1 + num.length;
    if (!num.length || q >= e || !(s[q] == u'）' || s[q] == u')'))
        return h;
    if (holdsStop(s, q + 1, e, false))
        return h;
    h.form = HeadingForm::NumSep;
    h.unit = u'(';
    h.number = num.value;
    h.titled = q + 1 < e;
    return h;
}

HeadingLine readBracketNumber(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const char16_t close = p < e ? closingBracket(s[p]) : 0;
    if (!close || close == u')' || close == u'）' || close == u'》' || e - p > kBracketLineLimit)
        return h;
    uint32_t q = p + 1;
    while (q < e && isBlank(s[q]))
        ++q;
    const Number num = readNumber(s, q, e);
    if (!num.length)
        return h;
    const char16_t kind = numberKind(s, q);
    q += num.length;
    while (q < e && isBlank(s[q]))
        ++q;
    if (q >= e || s[q] != close || holdsStop(s, q + 1, e, true))
        return h;
    h.number = num.value;
    h.titled = q + 1 < e;
    h.form = h.titled ? HeadingForm::NumSep : HeadingForm::Number;
    h.unit = h.titled ? kind : numberLineUnit(kind);
    return h;
}

HeadingLine readNumberSeparator(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const Number num = readNumber(s, p, e);
    if (!num.length || num.length > 4)
        return h;
    const uint32_t q = p + num.length;
    if (q >= e || !(s[q] == u'.' || s[q] == u'．' || s[q] == u'、' || s[q] == u'丶' || s[q] == u'：' || s[q] == u':'))
        return h;
    if (q + 1 < e && isDigit(s[q + 1]))
        return h; // 1.5, 2020.10, 3:2
    // A title with a sentence's marks in it (3.你赢了？) is a heading only
    // in sequence; one with a colon or a long one is a numbered saying
    // (1. 子曰：学而时习之，…).
    const bool weak = holdsStop(s, q + 1, e, false);
    if (holdsColon(s, q + 1, e) || (weak && (e - q - 1 > kAttachedTitleLimit || endsClause(s[e - 1]))))
        return h;
    h.form = HeadingForm::NumSep;
    h.unit = numberKind(s, p);
    h.number = num.value;
    h.titled = q + 1 < e;
    h.weak = weak;
    return h;
}

HeadingLine readNumberLine(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const Number num = readNumber(s, p, e);
    if (!num.length || num.value > kLineNumberLargest)
        return h; // 198312: a date, not a part's number
    uint32_t q = p + num.length;
    if (q < e && !isBlank(s[q]) && !isClosingDecoration(s[q]))
        return h; // 一个, 12月
    uint32_t t = q;
    while (t < e && isClosingDecoration(s[t]))
        ++t;
    if (t < e) {
        if (!isBlank(s[q]))
            return h;
        for (uint32_t i = t; i < e; ++i)
            if (isProseStop(s[i]) || s[i] == u'：' || s[i] == u':' || s[i] == u'、')
                return h;
    }
    h.form = HeadingForm::Number;
    h.unit = numberLineUnit(numberKind(s, p));
    h.number = num.value;
    h.titled = t < e;
    return h;
}

HeadingLine readNumUnit(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const Number num = readNumber(s, p, e);
    if (!num.length)
        return h;
    uint32_t q = p + num.length;
    if (q < e && isBlank(s[q]))
        ++q;
    if (q >= e || !(isUnit(s[q]) && s[q] != u'折' && s[q] != u'幕'))
        return h;
    Marker m;
    m.unit = s[q];
    m.number = num.value;
    const Tail tail = tailAfter(s, q + 1, e, m.unit);
    if (tail != Tail::Bare && tail != Tail::Titled)
        return h; // 一回事, 三章节
    return fromMarker(HeadingForm::NumUnit, m, tail);
}

HeadingLine readTitleDi(const char16_t* s, uint32_t b, uint32_t e)
{
    HeadingLine h;
    for (uint32_t t = b + 1; t < e && t - b <= kTitleDiLimit; ++t) {
        if (!isHan(s[t - 1]))
            return h;
        if (s[t] != u'第')
            continue;
        const Number num = readNumber(s, t + 1, e);
        if (num.length && t + 1 + num.length == e) {
            h.form = HeadingForm::TitleDi;
            h.unit = u'第';
            h.number = num.value;
            h.titled = true;
            return h;
        }
    }
    return h;
}

HeadingLine readStemNumber(const char16_t* s, uint32_t b, uint32_t e)
{
    // The first run of digits after a name: 鼠疫1, 某某(12)(续), 某某 3 标题.
    for (uint32_t q = b + 1; q < e; ++q) {
        if (!isDigit(s[q]) || isDigit(s[q - 1]))
            continue;
        const Number num = readNumber(s, q, e);
        if (!num.length || !isStem(s, b, q) || !endsStemNumber(s, q, q + num.length, e))
            return HeadingLine();
        return stemLine(s, b, q, num, q + num.length < e);
    }
    // A Chinese numeral that ends the line after a name of two or more Han
    // characters: 某某集一, 某某集十二.
    uint32_t q = e;
    while (q > b && e - q < kStemNumeralLimit && !isDigit(s[q - 1]) && readNumber(s, q - 1, e).length == e - q + 1)
        --q;
    if (q == e || q - b < 2 || !isHan(s[q - 1]) || !isHan(s[q - 2]) || !isStem(s, b, q))
        return HeadingLine();
    return stemLine(s, b, q, readNumber(s, q, e), false);
}

} // namespace heading
