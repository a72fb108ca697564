// Section words (楔子, 序, 番外, 后记, the author's posts) and the Latin
// markers (Chapter 1, Part Two, Prologue) of the heading parser.

#include "book/HeadingChars.h"
#include "book/HeadingNumber.h"
#include "book/HeadingParse.h"

namespace heading {

namespace {

// A section word with its title straight after it ("附录附上一个真实的事件")
// is taken on a line at most this long, and one with a name before it
// ("台版番外", "某某(代后记)") on a line at most kSuffixSectionLimit long.
constexpr uint32_t kGluedSectionLimit = 16;
constexpr uint32_t kSuffixSectionLimit = 24;

// Section words, longest first where one starts another. Front and back
// matter, and the posts an author puts between chapters.
const char16_t* const kSectionWords[] = {u"序章", u"序言",   u"序幕", u"序曲", u"自序", u"代序", u"原序", u"楔子",
                                         u"引子", u"引言",   u"前言", u"导言", u"導言", u"题记", u"題記", u"附记",
                                         u"附記", u"代后记", u"后记", u"後記", u"後记", u"尾声", u"尾聲", u"番外",
                                         u"附录", u"附錄",   u"终章", u"終章", u"间曲", u"間曲", u"序",   u"跋"};
// The posts an author puts between chapters: sections wherever they stand.
const char16_t* const kPostWords[] = {u"上架感言", u"完本感言", u"完结感言", u"完結感言", u"新书已发布", u"新書已發佈",
                                      u"新书发布", u"新書發佈", u"请假条",   u"請假條",   u"新书",       u"新書"};
// Words that end a short line after a name: 某某 后记, 台版番外, 某某（代后记）.
const char16_t* const kSuffixWords[] = {u"后记", u"後記", u"番外", u"自序", u"代序", u"序言", u"代后记", u"跋"};
const char* const kLatinSections[] = {"prologue",     "epilogue",  "preface",  "foreword",
                                      "introduction", "afterword", "appendix", "interlude"};
struct LatinWord {
    const char* word;
    char16_t unit;
    bool volume;
};
const LatinWord kLatinMarkers[] = {{"chapter", u'C', false}, {"chap", u'C', false}, {"section", u'S', false},
                                   {"part", u'P', true},     {"book", u'B', true},  {"volume", u'V', true},
                                   {"vol", u'V', true}};

uint32_t length(const char16_t* w)
{
    uint32_t n = 0;
    while (w[n])
        ++n;
    return n;
}

// Length of the section word w at s[p], or 0. A word of two or more
// characters may be spaced out when it stands alone on the line (序 言).
uint32_t sectionWordAt(const char16_t* s, uint32_t p, uint32_t e, const char16_t* w)
{
    uint32_t i = 0, q = p;
    while (w[i] && q < e && s[q] == w[i]) {
        ++i;
        ++q;
        uint32_t r = q;
        while (w[i] && r < e && isBlank(s[r]))
            ++r;
        if (r < e && s[r] == w[i])
            q = r;
    }
    if (w[i])
        return 0;
    const uint32_t spread = q - p;
    if (spread > i && q != e)
        return 0; // 序 言 only alone
    return spread;
}

bool holdsProseStop(const char16_t* s, uint32_t p, uint32_t e)
{
    for (uint32_t i = p; i < e; ++i)
        if (isProseStop(s[i]))
            return true;
    return false;
}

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

HeadingLine readLatinSection(const char16_t* s, uint32_t p, uint32_t e)
{
    HeadingLine h;
    for (const char* w : kLatinSections) {
        const uint32_t n = latinWordAt(s, p, e, w);
        if (!n)
            continue;
        const Tail tail = tailAfter(s, p + n, e, 0);
        if (tail != Tail::Bare && tail != Tail::Titled)
            return h;
        h.form = HeadingForm::Section;
        h.unit = s[p];
        h.titled = tail == Tail::Titled;
        return h;
    }
    return h;
}

// The section word w at s[p] and what follows it, or nothing.
HeadingLine sectionAt(const char16_t* s, uint32_t p, uint32_t e, const char16_t* w)
{
    HeadingLine h;
    const uint32_t n = sectionWordAt(s, p, e, w);
    if (!n)
        return h;
    uint32_t q = p + n;
    const Number num = readNumber(s, q, e);
    q += num.length;
    if (q < e && s[q] == u'篇')
        ++q;
    const Tail tail = tailAfter(s, q, e, 0);
    // 附录附上一个…: a word of two or more glued to a short title; a lone 序
    // or 跋 glued to more is a word of prose (序列, 跋涉).
    const bool glued = tail == Tail::Attached && length(w) >= 2 && e - p <= kGluedSectionLimit &&
                       !holdsProseStop(s, q, e);
    // 前言少述，…; 附记：下次见面不要打招呼。(a note that ends a letter)
    if (tail == Tail::Prose || tail == Tail::Weak || (tail == Tail::Attached && !glued) ||
        (tail == Tail::Titled && endsClause(s[e - 1])))
        return h;
    h.form = HeadingForm::Section;
    h.unit = w[0];
    h.number = num.length ? num.value : -1;
    h.titled = tail != Tail::Bare;
    return h;
}

} // namespace

HeadingLine readSection(const char16_t* s, uint32_t p, uint32_t e)
{
    for (const char16_t* w : kPostWords) {
        HeadingLine h = sectionAt(s, p, e, w);
        if (h.form != HeadingForm::None) {
            h.post = true;
            return h;
        }
    }
    for (const char16_t* w : kSectionWords)
        if (sectionWordAt(s, p, e, w))
            return sectionAt(s, p, e, w);
    return readLatinSection(s, p, e);
}

HeadingLine readSectionSuffix(const char16_t* s, uint32_t b, uint32_t e)
{
    HeadingLine h;
    if (e - b > kSuffixSectionLimit || holdsProseStop(s, b, e) || s[b] == u'—' || s[b] == u'-')
        return h; // ——某某《某书》序言: who wrote it, under a title
    uint32_t end = e;
    if (s[end - 1] == u')' || s[end - 1] == u'）')
        --end; // 某某（代后记）
    for (const char16_t* w : kSuffixWords) {
        const uint32_t n = length(w);
        if (end - b <= n)
            continue;
        uint32_t i = 0;
        while (i < n && s[end - n + i] == w[i])
            ++i;
        if (i < n)
            continue;
        const char16_t before = s[end - n - 1];
        // A lone 跋 ends many words; it counts after a blank or a bracket only.
        if (n == 1 && !isBlank(before) && before != u'(' && before != u'（')
            continue;
        if (end < e && before != u'(' && before != u'（')
            continue;
        h.form = HeadingForm::Section;
        h.unit = w[0];
        h.prefixed = true;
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
        // "part1": digits may follow the word straight away; a numeral word or
        // a Roman number needs a blank before it.
        if (q >= e || !(isBlank(s[q]) || isAsciiDigit(s[q])))
            continue;
        while (q < e && isBlank(s[q]))
            ++q;
        const Number num = readLatinNumber(s, q, e);
        if (!num.length)
            continue;
        q += num.length;
        if (q < e && isWordUnit(s[q]) && !isHan(s[q]))
            continue;
        if (q < e && isHan(s[q]) && !isAsciiDigit(s[q - 1]))
            continue;
        const Tail tail = tailAfter(s, q, e, 0);
        if (tail == Tail::Prose)
            continue;
        h.form = HeadingForm::Latin;
        h.unit = w.unit;
        h.number = num.value;
        h.volume = w.volume;
        h.titled = tail != Tail::Bare;
        h.weak = tail == Tail::Weak;
        return h;
    }
    return readLatinSection(s, p, e);
}

} // namespace heading
