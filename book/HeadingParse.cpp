// What the readers of the heading parser share: decoration, brackets, what
// follows a marker, the 第 marker itself (HeadingParse.h).

#include "book/HeadingParse.h"

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"

namespace heading {

namespace {

// Words that start with a unit character and are no heading: 第六回合,
// 第一节课, 第一部队.
bool isCompound(char16_t unit, char16_t next)
{
    static const char16_t kPairs[][2] = {
        {u'回', u'合'}, {u'节', u'课'}, {u'節', u'課'}, {u'节', u'目'}, {u'節', u'目'}, {u'节', u'日'}, {u'節', u'日'},
        {u'章', u'程'}, {u'部', u'队'}, {u'部', u'隊'}, {u'部', u'门'}, {u'部', u'門'}, {u'部', u'长'}, {u'部', u'長'},
        {u'部', u'落'}, {u'集', u'团'}, {u'集', u'團'}, {u'集', u'合'}, {u'集', u'中'}, {u'集', u'市'}, {u'话', u'题'},
        {u'話', u'題'}, {u'篇', u'幅'}, {u'卷', u'子'}, {u'册', u'子'}, {u'冊', u'子'}};
    for (const auto& p : kPairs)
        if (p[0] == unit && p[1] == next)
            return true;
    return false;
}

// 第七幕完, 第一卷终: the end of a part, not its heading.
bool isEndNote(const char16_t* s, uint32_t q, uint32_t e)
{
    static const char16_t* const kEnds[] = {u"完", u"终", u"終", u"完结", u"完結", u"完毕", u"完畢", u"结束", u"結束"};
    for (const char16_t* w : kEnds) {
        uint32_t i = 0;
        while (q + i < e && w[i] && s[q + i] == w[i])
            ++i;
        if (!w[i] && q + i == e)
            return true;
    }
    return false;
}

} // namespace

bool isDecoration(char16_t c)
{
    switch (c) {
    case u'【':
    case u'〖':
    case u'[':
    case u'「':
    case u'『':
    case u'〔':
    case u'<':
    case u'〈':
    case u'=':
    case u'*':
    case u'#':
    case u'~':
    case u'～':
    case u'-':
    case u'—':
    case u'─':
    case u'◆':
    case u'◇':
    case u'★':
    case u'☆':
    case u'●':
    case u'○':
    case u'■':
    case u'□':
    case u'※':
    case u'◎':
    case u'▲':
    case u'△':
        return true;
    default:
        return isBlank(c);
    }
}

bool isClosingDecoration(char16_t c)
{
    switch (c) {
    case u'】':
    case u'〗':
    case u']':
    case u'」':
    case u'』':
    case u'〕':
    case u'>':
    case u'〉':
    case u'=':
    case u'*':
    case u'#':
    case u'~':
    case u'～':
    case u'-':
    case u'—':
    case u'─':
        return true;
    default:
        return isBlank(c);
    }
}

char16_t closingBracket(char16_t open)
{
    switch (open) {
    case u'【':
        return u'】';
    case u'〖':
        return u'〗';
    case u'[':
        return u']';
    case u'［':
        return u'］';
    case u'「':
        return u'」';
    case u'『':
        return u'』';
    case u'〔':
        return u'〕';
    case u'《':
        return u'》';
    case u'(':
        return u')';
    case u'（':
        return u'）';
    default:
        return 0;
    }
}

bool endsClause(char16_t c)
{
    return c == u'。' || c == u'．' || c == u'，' || c == u'；' || c == u',' || c == u';' || c == u'、';
}

Tail tailAfter(const char16_t* s, uint32_t q, uint32_t e, char16_t unit)
{
    if (q >= e)
        return Tail::Bare;
    const char16_t c = s[q];
    if (isProseStop(c))
        return Tail::Prose; // 第一章，…
    if (isBlank(c) || !isWordUnit(c))
        return Tail::Titled;
    if (isCompound(unit, c) || e - q > kAttachedTitleLimit || isEndNote(s, q, e))
        return Tail::Prose;
    for (uint32_t i = q; i < e; ++i)
        if (isProseStop(s[i]) || s[i] == u'：' || s[i] == u':' || s[i] == u'、')
            return endsClause(s[e - 1]) ? Tail::Prose : Tail::Weak;
    return Tail::Attached;
}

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

HeadingLine fromMarker(HeadingForm form, const Marker& m, Tail tail)
{
    HeadingLine h;
    h.form = form;
    h.unit = m.unit;
    h.number = m.number;
    h.volume = isVolumeUnit(m.unit);
    h.titled = tail == Tail::Titled || tail == Tail::Attached || tail == Tail::Weak;
    h.attached = tail == Tail::Attached || tail == Tail::Weak;
    return h;
}

uint32_t unitsHash(const char16_t* s, uint32_t n, uint32_t seed)
{
    uint32_t h = seed;
    for (uint32_t i = 0; i < n; ++i) {
        h ^= s[i];
        h *= 16777619u;
    }
    return h;
}

} // namespace heading
