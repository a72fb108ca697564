#include "book/ChapterMgr.h"

#include "book/HeadingChars.h"

#include <algorithm>
#include <utility>

namespace {

constexpr char16_t kDi = u'第';
constexpr char16_t kSpace = u' ';
constexpr char16_t kTab = u'\t';

struct Marker {
    char16_t unit;
    int kind;
};

// Suffixes tried after 第, in this order.
constexpr Marker kDiSuffixes[] = {{u'章', ChapterMgr::KindZhang}, {u'节', ChapterMgr::KindJie},
                                  {u'卷', ChapterMgr::KindJuan},  {u'部', ChapterMgr::KindBu},
                                  {u'回', ChapterMgr::KindHui},   {u'集', ChapterMgr::KindJi}};
// Suffixes of lines without 第.
constexpr Marker kNumberSuffixes[] = {{u'章', ChapterMgr::KindNumZhang},
                                      {u'节', ChapterMgr::KindNumJie},
                                      {u'卷', ChapterMgr::KindNumJuan},
                                      {u'部', ChapterMgr::KindNumBu},
                                      {u'回', ChapterMgr::KindNumHui}};
// Separators after a number, in lines without 第; they stand at 1..9.
constexpr Marker kSeparators[] = {
    {u'.', ChapterMgr::KindNumStop}, {u'、', ChapterMgr::KindNumComma}, {u'丶', ChapterMgr::KindNumDot}};

bool isNumberChar(char16_t c)
{
    for (const char16_t* p = ChapterMgr::numberChars; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

bool sameEntry(const ChapterEntry& a, const ChapterEntry& b)
{
    return a.offset == b.offset && a.titleStart == b.titleStart && a.titleLength == b.titleLength &&
           a.isPart == b.isPart && a.cut == b.cut;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == 0xFEFF; }

int64_t find(const char16_t* line, uint32_t n, char16_t c)
{
    for (uint32_t i = 0; i < n; ++i)
        if (line[i] == c)
            return i;
    return -1;
}

// Position of the number character that stands before the suffix at p (one
// space or tab between them is skipped), or -1 when there is none.
int64_t numberBefore(const char16_t* line, uint32_t p)
{
    int64_t q = int64_t(p) - 1;
    if ((line[q] == kSpace || line[q] == kTab) && p >= 2)
        q = int64_t(p) - 2;
    return isNumberChar(line[q]) ? q : -1;
}

// A heading without 第 is a number from the line's first non-blank unit on:
// prose that merely has a numeral before 回 or 章 ("斗他頑耍一回") is not.
bool numberFromLineStart(const char16_t* line, int64_t q)
{
    int64_t s = 0;
    while (s < q && isBlank(line[s]))
        ++s;
    for (int64_t i = s; i <= q; ++i)
        if (!isNumberChar(line[i]))
            return false;
    return true;
}

} // namespace

const char16_t ChapterMgr::numberChars[] = u"1234567890一二三四五六七八九十百千万零〇";

void ChapterMgr::resetKindCounts()
{
    smart.clear();
    for (int kind = FirstKind; kind <= LastKind; kind <<= 1)
        kindCounts.set(kind, 0);
}

void ChapterMgr::discardLoad()
{
    resetKindCounts();
    candidates.clear();
    setChapters(ChapterEntries(), false);
}

void ChapterMgr::examineLine(const char16_t* line, uint32_t n, int offset)
{
    if (n == 0)
        return;
    int kinds = 0;
    auto found = [&](int kind) {
        kinds |= kind;
        kindCounts.set(kind, kindCounts.valueOf(kind) + 1);
    };
    const int64_t di = find(line, n, kDi);
    if (di >= 0) {
        // Only the first occurrence of each suffix counts, searched from the
        // line's start; it must stand one to eight positions after 第.
        for (const Marker& m : kDiSuffixes) {
            const int64_t j = find(line, n, m.unit);
            if (j > di && j - di < 9 && numberBefore(line, uint32_t(j)) >= 0)
                found(m.kind);
        }
    } else {
        for (const Marker& m : kNumberSuffixes) {
            const int64_t p = find(line, n, m.unit);
            if (p < 1)
                continue;
            const int64_t q = numberBefore(line, uint32_t(p));
            if (q >= 0 && numberFromLineStart(line, q))
                found(m.kind);
        }
        for (const Marker& m : kSeparators) {
            const int64_t p = find(line, n, m.unit);
            if (p < 1 || p > 9)
                continue;
            const int64_t q = numberBefore(line, uint32_t(p));
            if (q >= 0 && numberFromLineStart(line, q))
                found(m.kind);
        }
    }
    if (kinds != 0) {
        TMPCHP candidate;
        candidate.kinds = uint16_t(kinds);
        candidate.offset = offset;
        candidate.length = uint16_t(std::min<uint32_t>(n, UINT16_MAX));
        candidates.append(candidate);
    }
}

void ChapterMgr::buildChapterList() { setChapters(basicList(false), false); }

ChapterEntries ChapterMgr::basicList(bool keep, int kinds)
{
    ChapterEntries list;
    int dominant = 0;
    int best = 0;
    for (int kind = FirstKind; kind <= LastKind; kind <<= 1) {
        const int count = (kind & kinds) ? kindCounts.valueOf(kind) : 0;
        if (count > best) {
            best = count;
            dominant = kind;
        }
    }
    if (!keep)
        kindCounts.clear();
    if (candidates.empty() || dominant == 0) {
        if (!keep)
            candidates.clear();
        return list;
    }
    // Sized once: a list grown by doubling holds up to twice what it needs.
    list.grow(uint32_t(best));
    for (const TMPCHP& c : candidates)
        if (c.kinds & dominant) {
            Chapter chapter;
            chapter.offset = c.offset;
            chapter.titleStart = uint32_t(c.offset);
            chapter.titleLength = c.length;
            list.append(chapter);
        }
    if (!keep)
        candidates.clear();
    return list;
}

void ChapterMgr::buildSmartList(const char16_t* text, uint32_t n, const FamilyChoices* choices,
                                HeadingFamilyReports* report)
{
    // The second stage's list replaces the first's whatever it holds (where
    // both agree the two are equal), so the first goes before the second is
    // built: a book of a great many headings never holds both.
    setChapters(ChapterEntries(), false);
    ChapterEntries headings = smartList(text, n, choices, report);
    const bool parts = !headings.empty() && headings[0].isPart;
    setChapters(std::move(headings), parts);
}

ChapterEntries ChapterMgr::smartList(const char16_t* text, uint32_t n, const FamilyChoices* choices,
                                     HeadingFamilyReports* report, const std::atomic<bool>* cancel)
{
    // The basic candidates are not needed for it.
    candidates.clear();
    kindCounts.clear();
    ChapterEntries headings;
    smart.build(text, n, headings, choices, report, cancel);
    return headings;
}

void ChapterMgr::setChapters(ChapterEntries list, bool parts)
{
    // What of the old list the new one keeps at its start.
    const uint32_t common = std::min(list.count(), chapters.count());
    uint32_t kept = 0;
    while (kept < common && sameEntry(list[kept], chapters[kept]))
        ++kept;
    chapters = std::move(list);
    listIsParts = parts && !chapters.empty();
    kept_ = kept;
    ++version_;
}

bs::wstring ChapterMgr::title(uint32_t i) const
{
    if (!text_ || i >= chapters.count())
        return bs::wstring();
    return chapterTitle(text_->data(), text_->length(), chapters[i]);
}

uint32_t ChapterMgr::firstChapterAtOrAfter(int position) const
{
    uint32_t lo = 0;
    uint32_t hi = chapters.count();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (chapters[mid].offset < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bs::wstring ChapterMgr::currentChapterTitle(int position) const
{
    const uint32_t i = firstChapterAtOrAfter(position);
    if (i < chapters.count() && i > 0)
        return title(i - 1);
    return bs::wstring();
}

bs::wstring ChapterMgr::chapterTitleAt(int position) const
{
    const uint32_t i = position < INT32_MAX ? firstChapterAtOrAfter(position + 1) : chapters.count();
    if (i > 0)
        return title(i - 1);
    return bs::wstring();
}

bs::wstring trimmedTitle(const bs::wstring& title)
{
    auto blank = [](char16_t c) { return heading::isBlank(c) || c == u'\r'; };
    const char16_t* units = title.data();
    uint32_t start = 0;
    uint32_t end = title.length();
    while (start < end && blank(units[start]))
        ++start;
    while (end > start && blank(units[end - 1]))
        --end;
    if (start == 0 && end == title.length())
        return title;
    return bs::wstring(units + start, end - start);
}
