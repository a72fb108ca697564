// The heading parser: one line, its marker, its number, what follows.

#include "book/HeadingLine.h"

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"

using namespace heading;

namespace {

// A title that follows its marker without a space ("第一章开端") is at most
// this long; prose that happens to start with 第…回 runs on.
constexpr uint32_t kAttachedTitleLimit = 20;
// A numbered line ("1. 标题", "三、标题") is a heading only while this short.
constexpr uint32_t kNumberedLineLimit = 30;
// "學而第一": the title before 第 has at most this many characters.
constexpr uint32_t kTitleDiLimit = 8;
// A volume marker may stand this far before the chapter marker on its line
// ("第一卷 风起云涌 第一章 开端").
constexpr uint32_t kSecondMarkerReach = 24;
// A prefix before a chapter marker ("正文 第一章", "VIP卷 第9章") is this short.
constexpr uint32_t kPrefixLimit = 10;
// Leading decoration skipped before a marker ("【第一章】", "=== 第一章").
constexpr uint32_t kDecorationLimit = 6;

// Leading decoration before a marker.
bool isDecoration(char16_t c)
{
    switch (c) {
    case u'【': case u'〖': case u'[': case u'「': case u'『': case u'〔': case u'<': case u'〈': case u'=':
    case u'*': case u'#': case u'~': case u'～': case u'-': case u'—': case u'─': case u'◆': case u'◇':
    case u'★': case u'☆': case u'●': case u'○': case u'■': case u'□': case u'※':
        return true;
    default:
        return isBlank(c);
    }
}

// Words that start with a unit character and are no heading: 第六回合,
// 第一节课, 第一部队.
bool isCompound(char16_t unit, char16_t next)
{
    static const char16_t kPairs[][2] = {{u'回', u'合'}, {u'节', u'课'}, {u'節', u'課'}, {u'节', u'目'},
                                         {u'節', u'目'}, {u'节', u'日'}, {u'節', u'日'}, {u'章', u'程'},
                                         {u'部', u'队'}, {u'部', u'隊'}, {u'部', u'门'}, {u'部', u'門'},
                                         {u'部', u'长'}, {u'部', u'長'}, {u'部', u'落'}, {u'集', u'团'},
                                         {u'集', u'團'}, {u'集', u'合'}, {u'集', u'中'}, {u'集', u'市'},
                                         {u'话', u'题'}, {u'話', u'題'}, {u'篇', u'幅'}, {u'卷', u'子'},
                                         {u'册', u'子'}, {u'冊', u'子'}};
    for (const auto& p : kPairs)
        if (p[0] == unit && p[1] == next)
            return true;
    return false;
}

enum class Tail { Bare, Titled, Attached, Prose };

// What follows a marker that ends at q: nothing, a title after a space or a
// separator, a title straight after the unit, or prose.
Tail tailAfter(const char16_t* s, uint32_t q, uint32_t e, char16_t unit)
{
    if (q >= e)
        return Tail::Bare;
    const char16_t c = s[q];
    if (isBlank(c))
        return Tail::Titled;
    if (isProseStop(c))
        return Tail::Prose;
    if (!isWordUnit(c))
        return Tail::Titled;
    if (isCompound(unit, c) || e - q > kAttachedTitleLimit)
        return Tail::Prose;
    for (uint32_t i = q; i < e; ++i)
        if (isProseStop(s[i]) || s[i] == u'：' || s[i] == u':' || s[i] == u'、')
            return Tail::Prose;
    return Tail::Attached;
}

struct Marker {
    bool found = false;
    char16_t unit = 0;
    int32_t number = -1;
    uint32_t end = 0;
};

// 第 number unit at s[p]; one blank may stand on either side of the number.
Marker readDi(const char16_t* s, uint32_t p, uint32_t e)
{
    Marker m;
    if (p >= e || s[p] != u'第')
        return m;
    uint32_t q = p + 1;
    if (q < e && isBlank(s[q]))
        ++q;
    const Number num = readNumber(s, q, e);
    if (!num.length)
        return m;
    q += num.length;
    if (q < e && isBlank(s[q]) && q + 1 < e && isUnit(s[q + 1]))
        ++q;
    if (q >= e || !isUnit(s[q]))
        return m;
    m.unit = s[q++];
    if (m.unit == u'部' && q < e && s[q] == u'分') // 第一部分
        ++q;
    m.found = true;
    m.number = num.value;
    m.end = q;
    return m;
}

// unit number at s[p]: 卷一, 卷之一, 回十, and 卷上/卷中/卷下.
Marker readUnitNum(const char16_t* s, uint32_t p, uint32_t e)
{
    Marker m;
    if (p + 1 >= e || !(s[p] == u'卷' || s[p] == u'回' || s[p] == u'章' || s[p] == u'篇'))
        return m;
    uint32_t q = p + 1;
    if (s[p] == u'卷' && (s[q] == u'上' || s[q] == u'中' || s[q] == u'下')) {
        m.number = s[q] == u'上' ? 1 : s[q] == u'中' ? 2 : 3;
        ++q;
    } else {
        if (s[q] == u'之' || s[q] == u'第')
            ++q;
        const Number num = readNumber(s, q, e);
        if (!num.length)
            return m;
        m.number = num.value;
        q += num.length;
    }
    m.found = true;
    m.unit = s[p];
    m.end = q;
    return m;
}

// 上卷, 下部…: a volume named by its place, before a chapter marker or alone.
int volumeByPlace(const char16_t* s, uint32_t p, uint32_t e)
{
    if (p + 1 >= e || !(s[p] == u'上' || s[p] == u'中' || s[p] == u'下'))
        return 0;
    if (!(s[p + 1] == u'卷' || s[p + 1] == u'部' || s[p + 1] == u'册' || s[p + 1] == u'冊' || s[p + 1] == u'篇'))
        return 0;
    return s[p] == u'上' ? 1 : s[p] == u'中' ? 2 : 3;
}

// Section words, longest first where one starts another.
const char16_t* const kSectionWords[] = {u"序章", u"序言", u"序幕", u"序曲", u"自序", u"代序", u"原序", u"楔子",
                                         u"引子", u"引言", u"前言", u"导言", u"導言", u"后记", u"後記", u"後记",
                                         u"尾声", u"尾聲", u"番外", u"附录", u"附錄", u"终章", u"終章", u"序",
                                         u"跋"};
const char* const kLatinSections[] = {"prologue", "epilogue", "preface", "foreword", "introduction", "afterword",
                                      "appendix", "interlude"};
struct LatinWord {
    const char* word;
    char16_t unit;
    bool volume;
};
const LatinWord kLatinMarkers[] = {{"chapter", u'C', false}, {"chap", u'C', false}, {"section", u'S', false},
                                   {"part", u'P', true},     {"book", u'B', true},   {"volume", u'V', true},
                                   {"vol", u'V', true}};

// Length of the Latin word w at s[p], matched without case and not followed by
// another letter; 0 when it is not there.
uint32_t latinWordAt(const char16_t* s, uint32_t p, uint32_t e, const char* w)
{
    uint32_t i = 0;
    for (; w[i]; ++i) {
        if (p + i >= e)
            return 0;
        char16_t c = s[p + i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != char16_t(w[i]))
            return 0;
    }
    if (p + i < e && isAsciiLetter(s[p + i]))
        return 0;
    return i;
}

HeadingLine fromMarker(HeadingForm form, const Marker& m, Tail tail)
{
    HeadingLine h;
    h.form = form;
    h.unit = m.unit;
    h.number = m.number;
    h.volume = isVolumeUnit(m.unit);
    h.titled = tail == Tail::Titled || tail == Tail::Attached;
    h.attached = tail == Tail::Attached;
    return h;
}

// A section word at s[p], with an optional number (番外一) or 篇 after it.
HeadingLine readSection(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    for (const char16_t* w : kSectionWords) {
        uint32_t i = 0;
        while (w[i] && p + i < e && s[p + i] == w[i])
            ++i;
        if (w[i])
            continue;
        uint32_t q = p + i;
        const Number num = readNumber(s, q, e);
        q += num.length;
        if (q < e && s[q] == u'篇')
            ++q;
        const Tail tail = tailAfter(s, q, e, 0);
        if (tail == Tail::Prose || tail == Tail::Attached)
            return h; // 前言少述，…
        h.form = HeadingForm::Section;
        h.unit = w[0];
        h.number = num.length ? num.value : -1;
        h.titled = tail == Tail::Titled;
        return h;
    }
    for (const char* w : kLatinSections) {
        const uint32_t n = latinWordAt(s, p, e, w);
        if (!n)
            continue;
        const Tail tail = tailAfter(s, p + n, e, 0);
        if (tail == Tail::Prose || tail == Tail::Attached)
            return h;
        h.form = HeadingForm::Section;
        h.unit = s[p];
        h.titled = tail == Tail::Titled;
        return h;
    }
    return h;
}

HeadingLine readLatin(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    for (const LatinWord& w : kLatinMarkers) {
        uint32_t q = p + latinWordAt(s, p, e, w.word);
        if (q == p)
            continue;
        if (q < e && s[q] == u'.')
            ++q;
        if (q >= e || !isBlank(s[q]))
            continue;
        while (q < e && isBlank(s[q]))
            ++q;
        const Number num = readLatinNumber(s, q, e);
        if (!num.length)
            continue;
        q += num.length;
        if (q < e && isWordUnit(s[q]))
            continue;
        const Tail tail = tailAfter(s, q, e, 0);
        if (tail == Tail::Prose)
            continue;
        h.form = HeadingForm::Latin;
        h.unit = w.unit;
        h.number = num.value;
        h.volume = w.volume;
        h.titled = tail == Tail::Titled;
        return h;
    }
    return h;
}

// A chapter marker after a volume marker on the same line: 第一卷 第一章,
// 卷一 第三回, 第一卷 风起 第一章 开端.
HeadingLine chapterAfterVolume(const char16_t* s, uint32_t q, uint32_t e)
{
    HeadingLine h;
    const uint32_t reach = q + kSecondMarkerReach < e ? q + kSecondMarkerReach : e;
    for (uint32_t r = q; r < reach; ++r) {
        if (s[r] != u'第' || (r > q && isWordUnit(s[r - 1])))
            continue;
        const Marker m = readDi(s, r, e);
        if (!m.found || !isChapterUnit(m.unit))
            continue;
        const Tail tail = tailAfter(s, m.end, e, m.unit);
        if (tail == Tail::Prose)
            return h;
        h = fromMarker(HeadingForm::Di, m, tail);
        h.prefixed = true;
        return h;
    }
    return h;
}

// "（一）标题", "(1) 标题".
HeadingLine readParenNumber(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    if (p >= e || !(s[p] == u'（' || s[p] == u'('))
        return h;
    const Number num = readNumber(s, p + 1, e);
    const uint32_t q = p + 1 + num.length;
    if (!num.length || q >= e || !(s[q] == u'）' || s[q] == u')'))
        return h;
    for (uint32_t i = q + 1; i < e; ++i)
        if (isProseStop(s[i]))
            return h;
    h.form = HeadingForm::NumSep;
    h.unit = u'(';
    h.number = num.value;
    h.titled = q + 1 < e;
    return h;
}

// "1. 标题", "三、标题", "三丶标题", "１．标题".
HeadingLine readNumberSeparator(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const Number num = readNumber(s, p, e);
    if (!num.length || num.length > 4)
        return h;
    const uint32_t q = p + num.length;
    if (q >= e || !(s[q] == u'.' || s[q] == u'．' || s[q] == u'、' || s[q] == u'丶'))
        return h;
    if (q + 1 < e && (isAsciiDigit(s[q + 1]) || isWideDigit(s[q + 1])))
        return h; // 1.5, 2020.10
    for (uint32_t i = q + 1; i < e; ++i)
        if (isProseStop(s[i]) || s[i] == u'：' || s[i] == u':')
            return h; // 1. 子曰：学而时习之，…
    h.form = HeadingForm::NumSep;
    h.unit = s[q] == u'．' ? u'.' : s[q];
    h.number = num.value;
    h.titled = q + 1 < e;
    return h;
}

// "學而第一": a short title, 第 and a number that ends the line.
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

// "一章", "十回": number and unit without 第; a title may follow after a space.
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
    if (tail == Tail::Prose || tail == Tail::Attached)
        return h; // 一回事, 三章节
    return fromMarker(HeadingForm::NumUnit, m, tail);
}

// Closing decoration after a number: "- 12 -", "【一】".
bool isClosingDecoration(char16_t c)
{
    switch (c) {
    case u'】': case u'〗': case u']': case u'」': case u'』': case u'〕': case u'>': case u'〉': case u'=':
    case u'*': case u'#': case u'~': case u'～': case u'-': case u'—': case u'─':
        return true;
    default:
        return isBlank(c);
    }
}

// "一", "二十四", "- 12 -", "001 重生": a number alone on its line, or a
// title after it and a space.
HeadingLine readNumberLine(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    const Number num = readNumber(s, p, e);
    if (!num.length)
        return h;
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
    h.unit = u'#';
    h.number = num.value;
    h.titled = t < e;
    return h;
}

// A marker after a short prefix and a space: "正文 第一章", "VIP卷 第9章".
HeadingLine readPrefixedDi(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    uint32_t q = p;
    while (q < e && q - p <= kPrefixLimit && !isBlank(s[q])) {
        if (isProseStop(s[q]) || s[q] == u'第')
            return h;
        ++q;
    }
    if (q == p || q >= e || !isBlank(s[q]))
        return h;
    while (q < e && isBlank(s[q]))
        ++q;
    const Marker m = readDi(s, q, e);
    if (!m.found)
        return h;
    const Tail tail = tailAfter(s, m.end, e, m.unit);
    if (tail != Tail::Bare && tail != Tail::Titled)
        return h;
    h = fromMarker(HeadingForm::Di, m, tail);
    h.prefixed = true;
    return h;
}

} // namespace

HeadingLine classifyHeadingLine(const char16_t* s, uint32_t n)
{
    HeadingLine none;
    if (n == 0 || n > kHeadingLineLimit)
        return none;
    uint32_t b = 0, e = n;
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    if (b == e)
        return none;

    HeadingLine h = readParenNumber(s, b, e);
    if (h.form != HeadingForm::None)
        return h;
    uint32_t p = b;
    while (p < e && p - b < kDecorationLimit && isDecoration(s[p]))
        ++p;
    if (p == e)
        return none;

    if (const int place = volumeByPlace(s, p, e)) {
        uint32_t q = p + 2;
        if (q < e && isBlank(s[q])) {
            while (q < e && isBlank(s[q]))
                ++q;
            const Marker m = readDi(s, q, e);
            if (m.found) {
                const Tail tail = tailAfter(s, m.end, e, m.unit);
                if (tail == Tail::Prose)
                    return none;
                h = fromMarker(HeadingForm::Di, m, tail);
            } else {
                h = readSection(s, q, e);
            }
            if (h.form != HeadingForm::None) {
                h.prefixed = true;
                return h;
            }
        }
        Marker m;
        m.unit = s[p + 1];
        m.number = place;
        const Tail tail = tailAfter(s, p + 2, e, m.unit);
        if (tail == Tail::Bare || tail == Tail::Titled)
            return fromMarker(HeadingForm::UnitNum, m, tail);
        return none;
    }

    Marker m = readDi(s, p, e);
    HeadingForm form = HeadingForm::Di;
    if (!m.found) {
        m = readUnitNum(s, p, e);
        form = HeadingForm::UnitNum;
    }
    if (m.found) {
        const Tail tail = tailAfter(s, m.end, e, m.unit);
        if (tail == Tail::Prose || (form == HeadingForm::UnitNum && tail == Tail::Attached))
            return none; // 第二回了．你…, 回三个
        if (isVolumeUnit(m.unit) && tail == Tail::Titled) {
            h = chapterAfterVolume(s, m.end, e);
            if (h.form != HeadingForm::None)
                return h;
        }
        return fromMarker(form, m, tail);
    }

    if ((h = readSection(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readLatin(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readPrefixedDi(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readTitleDi(s, b, e)).form != HeadingForm::None)
        return h;
    if ((h = readNumUnit(s, p, e)).form != HeadingForm::None)
        return h;
    if (e - b > kNumberedLineLimit)
        return none;
    if ((h = readNumberSeparator(s, p, e)).form != HeadingForm::None)
        return h;
    return readNumberLine(s, p, e);
}
