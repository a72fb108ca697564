// The smart rules' judgements line by line: what stands around each
// candidate, repeated headings, and contents blocks.

#include "book/ChapterSmartJudge.h"

#include "book/HeadingChars.h"
#include "book/HeadingLine.h"
#include "book/HeadingNumber.h"
#include "book/TextLines.h"
#include "foundation/bs/Pair.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

using namespace heading;

namespace smart {

uint64_t wordHash(const char16_t* s, uint32_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < n; ++i)
        if (isWordUnit(s[i])) {
            h ^= s[i];
            h *= 1099511628211ull;
        }
    return h;
}

bool endsSentence(char16_t c)
{
    switch (c) {
    case u'。':
    case u'！':
    case u'？':
    case u'…':
    case u'”':
    case u'」':
    case u'』':
    case u'.':
    case u'!':
    case u'?':
    case u'"':
        return true;
    default:
        return false;
    }
}

namespace {

// A run of at least this many heading lines without text between them may be
// a contents block.
constexpr uint32_t kContentsRunMin = 3;
// A line this long or longer may be a book's text wrapped at a fixed width.
constexpr uint32_t kWrappedLineMin = 20;
// Blank lines looked past to find the line before or after a candidate.
constexpr int kBlankLinesSkipped = 4;
// A site's line is at most this long; a part number under a title at most
// this long.
constexpr uint32_t kSiteLineLimit = 40;
constexpr uint32_t kPartNumberLimit = 8;
// A title below its heading is shown with it across at most this many units
// (blank lines may stand between).
constexpr uint32_t kTitleSpanLimit = 4 * kHeadingLineLimit;
// Names with a number make a family of their own from this many lines on;
// fewer are a title in two or three parts (消失(1), 消失(2), 消失(3)).
constexpr uint32_t kNameFamilyMin = 4;
// A heading printed again below itself stands at most this many lines lower,
// with at most this much text between (a site's notice, a stray mark).
constexpr int kRepeatLines = 3;
constexpr uint32_t kRepeatGap = 120;

bool hasWords(const char16_t* s, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (isHan(s[i]) || isLetter(s[i]))
            return true;
    return false;
}

// True when a line with words stands in text[begin, end).
bool textBetween(const char16_t* text, uint32_t begin, uint32_t end)
{
    if (end <= begin)
        return false;
    if (end - begin > kGapScanLimit)
        return true;
    return hasWords(text + begin, end - begin);
}

bool isLineBlank(const char16_t* s, uint32_t b, uint32_t e)
{
    for (uint32_t i = b; i < e; ++i)
        if (!isBlank(s[i]) && s[i] != u'\r')
            return false;
    return true;
}

// w in either case and width: a site's address is often written wＷw.
bool isW(char16_t c) { return c == u'w' || c == u'W' || c == u'ｗ' || c == u'Ｗ'; }

// A line a download site put into the text: one with an address before its
// first sentence ends, or a short one with a watermark's marks and no
// sentence.
bool isSiteLine(const char16_t* s, uint32_t b, uint32_t e)
{
    bool mark = false, comma = false;
    for (uint32_t i = b; i < e; ++i) {
        const char16_t c = s[i];
        if (c == u'。' || c == u'！' || c == u'？')
            return false;
        if (i + 3 < e && ((c == u'h' && s[i + 1] == u't' && s[i + 2] == u't' && s[i + 3] == u'p') ||
                          (isW(c) && isW(s[i + 1]) && isW(s[i + 2]))))
            return true;
        comma = comma || c == u'，';
        mark = mark || c == u'/' || c == u'.' || c == u'|' || c == u'+' || c == u'．' || c == u'／';
    }
    return mark && !comma && e - b <= kSiteLineLimit;
}

// What a title may have under it before its prose: a line led by a dash (——
// 应某某的征求, ——拟某某) or a part number alone (一).
bool isUnderTitle(const char16_t* s, uint32_t b, uint32_t e)
{
    while (b < e && isBlank(s[b]))
        ++b;
    if (b < e && s[b] == u'—')
        return true;
    if (e - b > kPartNumberLimit)
        return false;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == u'\r'))
        --e;
    const Number num = readNumber(s, b, e);
    return num.length && b + num.length == e;
}

struct Span {
    uint32_t start = 0, end = 0; // the line text[start, end), its line feed at end
    bool found = false;
    bool blankSkipped = false; // blank lines stood between
};

// The nearest line with something on it before the line that starts at pos,
// the lines of a site left out.
Span lineBefore(const char16_t* text, uint32_t pos)
{
    Span s;
    for (int skipped = 0; pos > 0 && skipped <= kBlankLinesSkipped; ++skipped) {
        const uint32_t end = pos - 1;
        uint32_t start = end;
        while (start > 0 && text[start - 1] != u'\n')
            --start;
        if (!isLineBlank(text, start, end) && !isSiteLine(text, start, end)) {
            s.start = start;
            s.end = end;
            s.found = true;
            return s;
        }
        s.blankSkipped = true;
        pos = start;
    }
    return s;
}

// The nearest line with something on it after the line that ends at pos,
// the lines of a site and what stands under a title left out.
Span lineAfter(const char16_t* text, uint32_t n, uint32_t pos)
{
    Span s;
    for (int skipped = 0; pos + 1 < n && skipped <= kBlankLinesSkipped; ++skipped) {
        const uint32_t start = pos + 1;
        const uint32_t end = uint32_t(textlines::findLineFeed(text + start, text + n) - text);
        if (!isLineBlank(text, start, end) && !isSiteLine(text, start, end) && !isUnderTitle(text, start, end)) {
            s.start = start;
            s.end = end;
            s.found = true;
            return s;
        }
        s.blankSkipped = true;
        pos = end;
    }
    return s;
}

uint32_t indentOf(const char16_t* text, uint32_t start, uint32_t end)
{
    uint32_t i = start;
    while (i < end && isBlank(text[i]))
        ++i;
    return i - start;
}

uint32_t lastUnit(const char16_t* text, const Span& s)
{
    uint32_t e = s.end;
    while (e > s.start && (isBlank(text[e - 1]) || text[e - 1] == u'\r'))
        --e;
    return e > s.start ? text[e - 1] : 0;
}

// Paragraph ends: a sentence's end, and closing brackets, dashes and tildes
// a line of prose ends with.
bool endsParagraph(char16_t c)
{
    switch (c) {
    case u'）':
    case u')':
    case u'】':
    case u'》':
    case u'—':
    case u'～':
    case u'~':
        return true;
    default:
        return endsSentence(c);
    }
}

// In a book wrapped at a fixed width a sentence runs on over line breaks: a
// long line that ends in a word, followed by an unindented line such as
// 他考了第一 or 第三章裡面說的, is one sentence. Only the forms prose can take
// are judged so; a short line before (the book's title) ends no sentence.
bool continuesSentence(const char16_t* text, const Candidate& c)
{
    const bool proseLike = c.h.form == HeadingForm::TitleDi || (c.h.form == HeadingForm::Di && c.h.attached);
    if (!proseLike || c.offset < 2 || isBlank(text[c.offset]) || !isWordUnit(text[c.offset - 2]))
        return false;
    uint32_t lineStart = c.offset - 1;
    while (lineStart > 0 && text[lineStart - 1] != u'\n' && c.offset - 1 - lineStart < kWrappedLineMin)
        --lineStart;
    return c.offset - 1 - lineStart >= kWrappedLineMin;
}

// Whether the lines that start at a and b are indented alike.
bool sameIndent(const char16_t* text, uint32_t a, uint32_t aEnd, uint32_t b, uint32_t bEnd)
{
    const uint32_t ia = indentOf(text, a, aEnd), ib = indentOf(text, b, bEnd);
    return ia == ib && std::equal(text + a, text + a + ia, text + b);
}

// The lines around one candidate. A line indented otherwise than the line
// before it starts a part of its own, even after a line that ends in no
// sentence (a date, a signature).
void markAround(const char16_t* text, uint32_t n, Candidate& c, bool headingAbove)
{
    const uint32_t end = c.offset + c.length;
    const Span before = lineBefore(text, c.offset);
    c.paragraphBefore = !before.found || before.blankSkipped || headingAbove || endsParagraph(lastUnit(text, before)) ||
                        !sameIndent(text, before.start, before.end, c.offset, end);
    const Span after = lineAfter(text, n, end);
    if (!after.found)
        return;
    uint32_t b = after.start + indentOf(text, after.start, after.end), e = after.end;
    while (e > b && (isBlank(text[e - 1]) || text[e - 1] == u'\r'))
        --e;
    // A letter's salutation (旭生先生：) opens prose too.
    c.proseAfter = e - b > kBareTitleLimit || (e > b && (endsParagraph(text[e - 1]) || text[e - 1] == u'：'));
    c.indentApart = !sameIndent(text, c.offset, end, after.start, after.end);
}

bool isNumbered(const Candidate& c)
{
    return c.h.number >= 0 && c.h.form != HeadingForm::Section && c.h.form != HeadingForm::Title;
}

bool isBare(const Candidate& c) { return c.h.form == HeadingForm::Title || c.h.form == HeadingForm::Glued; }

// A bare title stands where a part begins: after the end of a paragraph,
// with prose or a heading (the part's first chapter) after it; a title in
// brackets may stand anywhere (the poems of a collection start straight
// after the last line of the one before).
bool standsAsTitle(const Candidate& c)
{
    return c.h.wrapped || (c.paragraphBefore && (c.proseAfter || c.headingBelow));
}

// A marker that a title may follow on the next line (第一回 / 甄士隱夢幻識通靈,
// 【01】 / 重生); a name with a number is a title of its own.
bool takesTitleBelow(const Candidate& c)
{
    switch (c.h.form) {
    case HeadingForm::Di:
    case HeadingForm::UnitNum:
    case HeadingForm::Latin:
    case HeadingForm::NumUnit:
    case HeadingForm::NumSep:
    case HeadingForm::Number:
        return c.keep && !c.h.titled;
    default:
        return false;
    }
}

// Whether a line holds a character of a word: a rule of dashes or stars is
// no title.
bool holdsWord(const char16_t* text, const Candidate& x)
{
    for (uint32_t p = x.offset; p < x.offset + x.length; ++p)
        if (isWordUnit(text[p]))
            return true;
    return false;
}

// A bare title straight under a heading that has none is that heading's
// title: no heading of its own, shown with it.
void attachTitleBelow(Candidate& above, Candidate& title)
{
    title.keep = false;
    const uint32_t span = title.offset + title.length - above.offset;
    if (span <= kTitleSpanLimit)
        above.titleLength = uint16_t(span);
}

} // namespace

void demoteLoneNames(const char16_t* text, Candidates& c)
{
    std::unordered_map<uint64_t, uint32_t> members;
    for (const Candidate& x : c)
        if (x.h.form == HeadingForm::StemNum)
            ++members[familyKey(x.h)];
    if (members.empty())
        return;
    for (Candidate& x : c)
        if (x.h.form == HeadingForm::StemNum && members[familyKey(x.h)] < kNameFamilyMin) {
            const HeadingLine bare = classifyBareLine(text + x.offset, x.length);
            if (bare.form == HeadingForm::Title)
                x.h = bare;
        }
}

// What stands around each candidate. For a line with a marker, bare lines
// (titles that may be text) count as text before it; for a bare line, any
// candidate above it counts as a heading.
void markContext(const char16_t* text, uint32_t n, Candidates& c, const std::atomic<bool>* cancel)
{
    uint32_t previousEnd = 0, markedEnd = 0;
    int previous = -1;
    for (uint32_t i = 0; i < c.count(); ++i) {
        if ((i & 1023) == 0 && cancel && cancel->load(std::memory_order_relaxed))
            return;
        Candidate& x = c[i];
        x.titleLength = x.length;
        if (x.offset < previousEnd || x.offset + x.length > n) {
            // Lines out of order or of another text: judged as nothing.
            x.keep = false;
            continue;
        }
        const bool bare = isBare(x);
        const bool textAbove = textBetween(text, previousEnd, x.offset);
        x.textBefore = bare ? textAbove : textBetween(text, markedEnd, x.offset);
        const bool headingAbove = previous >= 0 && !textAbove;
        if (x.h.form == HeadingForm::Title)
            markAround(text, n, x, headingAbove); // only bare titles are judged by what stands around them
        if (continuesSentence(text, x))
            x.keep = false;
        if (headingAbove && x.h.form == HeadingForm::Title && takesTitleBelow(c[uint32_t(previous)]) &&
            holdsWord(text, x))
            attachTitleBelow(c[uint32_t(previous)], x);
        if (headingAbove && !bare && c[uint32_t(previous)].h.form == HeadingForm::Title)
            c[uint32_t(previous)].headingBelow = true;
        previousEnd = x.offset + x.length;
        markedEnd = bare ? markedEnd : previousEnd;
        previous = int(i);
    }
    for (Candidate& x : c)
        if (x.h.form == HeadingForm::Title && !standsAsTitle(x))
            x.keep = false;
}

namespace {

// The hash of a line's words with a trailing bracketed number left out:
// 第一章(1) and 第一章(2) are pages of one chapter.
uint64_t wordsWithoutCounter(const char16_t* s, uint32_t n, int32_t& counter)
{
    uint32_t e = n;
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    counter = -1;
    if (e > 2 && (s[e - 1] == u')' || s[e - 1] == u'）')) {
        uint32_t q = e - 1;
        int32_t value = 0, scale = 1;
        while (q > 0 && isAsciiDigit(s[q - 1]) && scale < 100000) {
            value += (s[q - 1] - u'0') * scale;
            scale *= 10;
            --q;
        }
        if (q < e - 1 && q > 0 && (s[q - 1] == u'(' || s[q - 1] == u'（')) {
            counter = value;
            e = q - 1;
        }
    }
    return wordHash(s, e);
}

// The Han characters of a line's title: those after its unit (章, 卷…) or,
// without one, after its number. 第二部 第九章 【我不是上帝】 and
// 第九章我不是上帝 both give 我不是上帝.
std::u16string titleHan(const char16_t* text, const Candidate& c)
{
    const char16_t* s = text + c.offset;
    uint32_t from = 0;
    if (c.h.unit && isUnit(c.h.unit)) {
        while (from < c.length && s[from] != c.h.unit)
            ++from;
        ++from;
    } else {
        while (from < c.length && !isAsciiDigit(s[from]) && !isWideDigit(s[from]))
            ++from;
        while (from < c.length && (isAsciiDigit(s[from]) || isWideDigit(s[from])))
            ++from;
    }
    // Parts in brackets ((上), (全)) are left out.
    std::u16string han;
    int depth = 0;
    for (uint32_t i = from; i < c.length; ++i) {
        depth += s[i] == u'(' || s[i] == u'（';
        depth -= depth > 0 && (s[i] == u')' || s[i] == u'）');
        if (isHan(s[i]) && depth == 0)
            han.push_back(s[i]);
    }
    return han;
}

// Two titles that name one chapter: the same, one of them none, or one the
// start of the other (a title the site cut short).
bool titlesAgree(const std::u16string& a, const std::u16string& b)
{
    if (a.empty() || b.empty())
        return true;
    return a.size() <= b.size() ? b.compare(0, a.size(), a) == 0 : a.compare(0, b.size(), b) == 0;
}

// x repeats y printed a few short lines above it (a site's page title under
// the book's heading): the same number and title, the same kind of marker or
// a bare number.
bool repeatsNear(const char16_t* text, const Candidate& y, const Candidate& x)
{
    if (!isNumbered(x) || x.h.number != y.h.number || !isNumbered(y))
        return false;
    // A bare number under a volume (第一卷, then 一) is its first chapter.
    if (!((x.h.form == y.h.form && x.h.unit == y.h.unit) || (x.h.form == HeadingForm::Number && !y.h.volume)))
        return false;
    const uint32_t gapStart = y.offset + y.length + 1;
    if (x.offset < gapStart)
        return titlesAgree(titleHan(text, y), titleHan(text, x));
    if (x.offset - gapStart > kRepeatGap)
        return false;
    int lines = 0;
    for (uint32_t i = gapStart; i < x.offset; ++i)
        lines += text[i] == u'\n';
    return lines <= kRepeatLines && titlesAgree(titleHan(text, y), titleHan(text, x));
}

// x is a later page of the chapter y (第一章(2) after 第一章(1)).
bool nextPageOf(const char16_t* text, const Candidate& y, const Candidate& x)
{
    if (x.h.number != y.h.number || x.h.form != y.h.form || x.h.unit != y.h.unit)
        return false;
    int32_t cy = -1, cx = -1;
    const uint64_t hy = wordsWithoutCounter(text + y.offset, y.length, cy);
    const uint64_t hx = wordsWithoutCounter(text + x.offset, x.length, cx);
    return hx == hy && cx > cy && cx >= 2;
}

bool isChapterMarker(HeadingForm f)
{
    return f == HeadingForm::Di || f == HeadingForm::UnitNum || f == HeadingForm::Latin;
}

} // namespace

void dropRepeats(const char16_t* text, uint32_t n, Candidates& c)
{
    (void)n;
    std::unordered_map<uint64_t, uint32_t> lastOfFamily;
    int last = -1, lastNumbered = -1;
    for (uint32_t i = 0; i < c.count(); ++i) {
        Candidate& x = c[i];
        if (!x.keep)
            continue;
        if (lastNumbered >= 0 && repeatsNear(text, c[uint32_t(lastNumbered)], x)) {
            x.keep = false;
            continue;
        }
        if (last >= 0) {
            const Candidate& y = c[uint32_t(last)];
            // The same marker with no text between: one heading printed
            // twice, perhaps under two titles (the site's and the book's);
            // entries of one volume (卷一 ◎…) only when one has no title.
            const bool sameMarker = !x.textBefore && x.h.form == y.h.form && x.h.form != HeadingForm::Section &&
                                    x.h.unit == y.h.unit && x.h.number == y.h.number &&
                                    (!x.h.titled || !y.h.titled || (isNumbered(x) && !x.h.volume));
            if ((!x.textBefore && x.words == y.words) || sameMarker) {
                x.keep = false;
                continue;
            }
        }
        if (isChapterMarker(x.h.form) && x.h.number >= 0) {
            const uint64_t key = familyKey(x.h);
            auto it = lastOfFamily.find(key);
            if (it != lastOfFamily.end() && nextPageOf(text, c[it->second], x)) {
                x.keep = false;
                continue;
            }
            lastOfFamily[key] = i;
        }
        last = int(i);
        lastNumbered = isNumbered(x) ? int(i) : lastNumbered;
    }
}

namespace {

uint64_t markerKey(const HeadingLine& h) { return familyKey(h) * 1000003ull + uint32_t(h.number); }

// The first and the last candidate that carry a key: pairs of key and index,
// sorted once, searched by halves.
class KeyIndex {
public:
    void add(uint64_t key, uint32_t index) { entries_.append(Entry(key, index)); }
    void seal()
    {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
    }
    // Whether key was added with an index before `before` or after `after`.
    bool beyond(uint64_t key, uint32_t before, uint32_t after) const
    {
        struct Less {
            bool operator()(const Entry& e, uint64_t k) const { return e.first < k; }
            bool operator()(uint64_t k, const Entry& e) const { return k < e.first; }
        };
        const auto range = std::equal_range(entries_.begin(), entries_.end(), key, Less());
        return range.first != range.second && (range.first->second < before || (range.second - 1)->second > after);
    }

private:
    using Entry = bs::pair<uint64_t, uint32_t>;
    bs::array<Entry> entries_;
};

struct ContentsIndex {
    KeyIndex byWords, byMarker;
    bool built = false;

    void build(const Candidates& c)
    {
        for (uint32_t k = 0; k < c.count(); ++k) {
            if (!c[k].keep)
                continue;
            byWords.add(c[k].words, k);
            if (c[k].h.number >= 0)
                byMarker.add(markerKey(c[k].h), k);
        }
        byWords.seal();
        byMarker.seal();
        built = true;
    }
};

// The run [i, j): its members' entries go when at least half of them appear
// again after them or before the run. The run's last line may be the first real chapter
// straight after the contents (第十章 of the contents, then 第一章): when its
// number does not go on from the line before it, a marker alone does not
// take it.
void judgeRun(Candidates& c, uint32_t i, uint32_t j, ContentsIndex& index)
{
    uint32_t members = 0, lastKept = i, beforeLast = i;
    for (uint32_t k = i; k < j; ++k)
        if (c[k].keep) {
            ++members;
            beforeLast = lastKept;
            lastKept = k;
        }
    if (members < kContentsRunMin)
        return;
    const bool lastGoesOn = familyKey(c[lastKept].h) == familyKey(c[beforeLast].h) &&
                            c[lastKept].h.number == c[beforeLast].h.number + 1;
    if (!index.built)
        index.build(c);
    // An entry recurs when its line comes again later, or came before the
    // run (contents at the end of a book).
    auto recurs = [&](uint32_t k) {
        if (index.byWords.beyond(c[k].words, i, k))
            return true;
        return (k != lastKept || lastGoesOn) && c[k].h.number >= 0 && index.byMarker.beyond(markerKey(c[k].h), i, k);
    };
    uint32_t recurring = 0;
    for (uint32_t k = i; k < j; ++k) {
        c[k].recurs = c[k].keep && recurs(k);
        recurring += c[k].recurs;
    }
    for (uint32_t k = i; k < j && 2 * recurring >= members; ++k)
        if (c[k].recurs)
            c[k].keep = false;
}

} // namespace

void dropContents(Candidates& c)
{
    ContentsIndex index;
    for (uint32_t i = 0; i < c.count();) {
        uint32_t j = i + 1;
        while (j < c.count() && !c[j].textBefore)
            ++j;
        judgeRun(c, i, j, index);
        i = j;
    }
}

} // namespace smart
