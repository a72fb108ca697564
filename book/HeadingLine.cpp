// The heading parser: one line, its marker, its number, what follows. This
// file holds the markers built on a unit (第一章, 卷一, 上卷, 正文 第一章) and
// the order in which the forms are tried; the other readers live beside it
// (HeadingParse.h).

#include "book/HeadingLine.h"

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"
#include "book/HeadingParse.h"

using namespace heading;

namespace {

// A numbered line ("1. 标题", "三、标题") is a heading only while this short.
constexpr uint32_t kNumberedLineLimit = 30;
// A volume marker may stand this far before the chapter marker on its line
// ("第一卷 风起云涌 第一章 开端").
constexpr uint32_t kSecondMarkerReach = 24;
// A prefix before a chapter marker ("正文 第一章", "VIP卷 第9章") is this short.
constexpr uint32_t kPrefixLimit = 10;
// Leading decoration skipped before a marker ("【第一章】", "=== 第一章").
constexpr uint32_t kDecorationLimit = 6;
// A volume named by its place at the end of a short line (某某传中集) after a
// name of at most this many units.
constexpr uint32_t kPlaceNameLimit = 8;

// unit number at s[p]: 卷一, 卷之一, 卷 第 一, 回十, and 卷上/卷中/卷下.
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
        // Only 卷 is spaced out ("卷 第 一"): a spaced 回 or 章 is prose.
        const bool spaced = s[p] == u'卷';
        while (spaced && q < e && isBlank(s[q]))
            ++q;
        if (q < e && (s[q] == u'之' || s[q] == u'第'))
            ++q;
        while (spaced && q < e && isBlank(s[q]))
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

bool isPlace(char16_t c) { return c == u'上' || c == u'中' || c == u'下'; }
int placeNumber(char16_t c) { return c == u'上' ? 1 : c == u'中' ? 2 : 3; }
bool isPlaceUnit(char16_t c)
{
    return c == u'卷' || c == u'部' || c == u'册' || c == u'冊' || c == u'篇' || c == u'集';
}

// 上卷, 下部…: a volume named by its place, before a chapter marker or alone.
int volumeByPlace(const char16_t* s, uint32_t p, uint32_t e)
{
    if (p + 1 >= e || !isPlace(s[p]) || !isPlaceUnit(s[p + 1]))
        return 0;
    return placeNumber(s[p]);
}

// A chapter marker after a volume marker on the same line: 第一卷 第一章,
// 卷一 第三回, 第一卷 风起 第一章 开端, 第二部青云路第九章.
HeadingLine chapterAfterVolume(const char16_t* s, uint32_t q, uint32_t e)
{
    HeadingLine h;
    const uint32_t reach = q + kSecondMarkerReach < e ? q + kSecondMarkerReach : e;
    for (uint32_t r = q; r < reach; ++r) {
        if (s[r] != u'第')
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

// A marker after a short prefix: "正文 第一章", "VIP卷 第9章", "第一季 第一卷",
// "正文第一章", "【书名】【第一辑 标题】".
HeadingLine readPrefixedDi(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    uint32_t q = p;
    const char16_t close = closingBracket(s[p]);
    if (close) {
        while (q < e && q - p <= kPrefixLimit && s[q] != close)
            ++q;
        if (q >= e || s[q] != close)
            return h;
        ++q;
    } else if (p + 2 < e && s[p] == u'正' && s[p + 1] == u'文' && s[p + 2] == u'第') {
        q = p + 2;
    } else {
        while (q < e && q - p <= kPrefixLimit && !isBlank(s[q])) {
            if (isProseStop(s[q]) || (s[q] == u'第' && q > p))
                return h;
            ++q;
        }
        if (q == p || q >= e || !isBlank(s[q]))
            return h;
    }
    uint32_t skipped = 0;
    while (q < e && skipped < kDecorationLimit && isDecoration(s[q])) {
        ++q;
        ++skipped;
    }
    const Marker m = readDi(s, q, e);
    if (!m.found)
        return h;
    const Tail tail = tailAfter(s, m.end, e, m.unit);
    // A sentence that ends the line after a prefix is a note citing a
    // chapter (⑦ 第一卷《某法》第十款。), no heading.
    if (tail == Tail::Prose || tail == Tail::Weak || endsClause(s[e - 1]))
        return h;
    h = fromMarker(HeadingForm::Di, m, tail);
    h.prefixed = true;
    return h;
}

// 上卷 第一回…, 上卷 附录…, or 上卷 alone.
HeadingLine readVolumeByPlace(const char16_t* s, uint32_t p, uint32_t e, int place)
{
    HeadingLine h;
    uint32_t q = p + 2;
    if (q < e && isBlank(s[q])) {
        while (q < e && isBlank(s[q]))
            ++q;
        const Marker m = readDi(s, q, e);
        if (m.found) {
            const Tail tail = tailAfter(s, m.end, e, m.unit);
            if (tail == Tail::Prose || tail == Tail::Weak)
                return HeadingLine();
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
    return HeadingLine();
}

// A short name that ends in a volume's place: 某某传中集, 某某下部.
HeadingLine readPlaceSuffix(const char16_t* s, uint32_t b, uint32_t e)
{
    HeadingLine h;
    if (e - b < 3 || e - b > kPlaceNameLimit + 2 || !isPlace(s[e - 2]) || !isPlaceUnit(s[e - 1]))
        return h;
    for (uint32_t i = b; i < e - 2; ++i)
        if (!isHan(s[i]))
            return h;
    h.form = HeadingForm::UnitNum;
    h.unit = s[e - 1];
    h.number = placeNumber(s[e - 2]);
    h.volume = true;
    h.prefixed = true;
    return h;
}

// 第一章…, 卷一…: a marker at s[p], perhaps with a chapter marker after it.
HeadingLine readUnitMarker(const char16_t* s, uint32_t p, uint32_t e, bool& refused)
{
    Marker m = readDi(s, p, e);
    HeadingForm form = HeadingForm::Di;
    if (!m.found) {
        m = readUnitNum(s, p, e);
        form = HeadingForm::UnitNum;
    }
    if (!m.found)
        return HeadingLine();
    const Tail tail = tailAfter(s, m.end, e, m.unit);
    if (isVolumeUnit(m.unit) && (tail == Tail::Titled || tail == Tail::Attached || tail == Tail::Weak)) {
        const HeadingLine h = chapterAfterVolume(s, m.end, e);
        if (h.form != HeadingForm::None)
            return h;
    }
    if (tail == Tail::Prose || (form == HeadingForm::UnitNum && tail != Tail::Bare && tail != Tail::Titled) ||
        (tail == Tail::Weak && !isChapterUnit(m.unit))) {
        refused = true; // 第二回了．你…, 回三个
        return HeadingLine();
    }
    HeadingLine h = fromMarker(form, m, tail);
    h.weak = tail == Tail::Weak;
    return h;
}

// "12|【01】标题": a running number and a bar before the heading.
uint32_t skipRunningNumber(const char16_t* s, uint32_t b, uint32_t e)
{
    uint32_t q = b;
    while (q < e && q - b < 6 && isAsciiDigit(s[q]))
        ++q;
    if (q == b || q >= e || !(s[q] == u'|' || s[q] == u'｜'))
        return b;
    ++q;
    while (q < e && isBlank(s[q]))
        ++q;
    return q < e ? q : b;
}

// A section word in brackets with a sentence after them is the title of a
// song or a verse inside a chapter (〔引子〕開辟鴻蒙，…), no section of the
// book; 【附录】 书朱陆篇后 is one.
bool bracketedWithMore(const char16_t* s, uint32_t b, uint32_t p, uint32_t e)
{
    const char16_t close = p > b ? closingBracket(s[p - 1]) : 0;
    if (!close)
        return false;
    uint32_t q = p;
    while (q < e && s[q] != close)
        ++q;
    for (; q < e; ++q)
        if (isProseStop(s[q]))
            return true;
    return false;
}

// The forms after the unit markers, in the order they are tried.
HeadingLine readOtherForms(const char16_t* s, uint32_t b, uint32_t p, uint32_t e)
{
    HeadingLine h;
    if ((h = readSection(s, p, e)).form != HeadingForm::None)
        return bracketedWithMore(s, b, p, e) ? HeadingLine() : h;
    if ((h = readLatin(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readPrefixedDi(s, b, e)).form != HeadingForm::None)
        return h;
    if ((h = readTitleDi(s, b, e)).form != HeadingForm::None)
        return h;
    if ((h = readNumUnit(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readPlaceSuffix(s, b, e)).form != HeadingForm::None)
        return h;
    if ((h = readSectionSuffix(s, b, e)).form != HeadingForm::None)
        return h;
    if (e - b > kNumberedLineLimit)
        return HeadingLine();
    if ((h = readNumberSeparator(s, p, e)).form != HeadingForm::None)
        return h;
    if ((h = readNumberLine(s, p, e)).form != HeadingForm::None)
        return h;
    return readStemNumber(s, b, e);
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
    b = skipRunningNumber(s, b, e);

    HeadingLine h = readParenNumber(s, b, e);
    if (h.form != HeadingForm::None)
        return h;
    if ((h = readBracketNumber(s, b, e)).form != HeadingForm::None)
        return h;
    uint32_t p = b;
    while (p < e && p - b < kDecorationLimit && isDecoration(s[p]))
        ++p;
    if (p > b && p < e && (s[p] == u'、' || s[p] == u'．'))
        ++p; // ☆、番外
    if (p == e)
        return none;

    if (const int place = volumeByPlace(s, p, e))
        return readVolumeByPlace(s, p, e, place);
    bool refused = false;
    h = readUnitMarker(s, p, e, refused);
    if (h.form != HeadingForm::None || refused)
        return h;
    return readOtherForms(s, b, p, e);
}
