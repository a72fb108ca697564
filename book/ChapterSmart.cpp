// The second stage of chapter detection: candidates from the heading parser,
// judged on the whole book. See ChapterSmart.h for the rules; the comments
// below say why each is shaped so.

#include "book/ChapterSmart.h"

#include "book/HeadingChars.h"
#include "book/TextLines.h"
#include "foundation/bs/Map.h"
#include "foundation/bs/Pair.h"

#include <algorithm>

using namespace heading;

namespace {

// A family whose steps are in sequence less often than this is noise.
constexpr double kSequenceShare = 0.5;
// A family of weaker form wins only when it has this many times the members.
constexpr uint32_t kWeakerFormRatio = 20;
// A run of at least this many heading lines without text between them may be
// a contents block.
constexpr uint32_t kContentsRunMin = 3;
// Between two candidates further apart than this there is text; a shorter gap
// is read line by line.
constexpr uint32_t kGapScanLimit = 1024;
// A line this long or longer may be a book's text wrapped at a fixed width.
constexpr uint32_t kWrappedLineMin = 20;
// A part's title: this many units of its first line.
constexpr uint32_t kPartTitleUnits = 12;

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

// In a book wrapped at a fixed width a sentence runs on over line breaks: a
// long line that ends in a word, followed by an unindented line such as
// 他考了第一 or 第三章裡面說的, is one sentence. Only the forms prose can take
// are judged so; a short line before (the book's title) ends no sentence.
bool continuesSentence(const char16_t* text, const SmartChapters::Candidate& c)
{
    const bool proseLike = c.h.form == HeadingForm::TitleDi || (c.h.form == HeadingForm::Di && c.h.attached);
    if (!proseLike || c.offset < 2 || isBlank(text[c.offset]) || !isWordUnit(text[c.offset - 2]))
        return false;
    uint32_t lineStart = c.offset - 1;
    while (lineStart > 0 && text[lineStart - 1] != u'\n' && c.offset - 1 - lineStart < kWrappedLineMin)
        --lineStart;
    return c.offset - 1 - lineStart >= kWrappedLineMin;
}

uint32_t familyOf(const HeadingLine& h) { return uint32_t(h.form) << 16 | h.unit; }

// The marker a line carries, for matching a contents entry with its chapter.
uint64_t markerKey(const HeadingLine& h)
{
    return uint64_t(familyOf(h)) << 32 | uint32_t(h.number);
}

// How strong a form is: 第一章 and its kin, 一章, 1. 标题, a number alone.
constexpr int kTiers = 4;
constexpr int kNumberLineTier = 3;

int tierOf(HeadingForm f)
{
    switch (f) {
    case HeadingForm::Di:
    case HeadingForm::UnitNum:
    case HeadingForm::TitleDi:
    case HeadingForm::Latin:
        return 0;
    case HeadingForm::NumUnit:
        return 1;
    case HeadingForm::NumSep:
        return 2;
    default:
        return 3;
    }
}

// A step from one number of a family to the next that a book makes: on by
// one, the same (entries of one volume: 卷一 ◎…, 卷一 ◎…), one skipped, or
// back to the start (a new volume).
bool inSequence(int32_t prev, int32_t next)
{
    return next == prev + 1 || next == prev || next == prev + 2 || (next <= 1 && prev > next);
}

struct Family {
    uint32_t key = 0;
    int tier = 2;
    bool volume = false;
    uint32_t count = 0;
    uint32_t steps = 0; // steps in sequence
    // One line of this form can be a book's only chapter (第一章 of a short
    // story); a lone 學而第一 or 1. is more likely a line of prose.
    bool canStandAlone = false;
    bool sound() const { return count <= 1 || double(steps) >= kSequenceShare * double(count - 1); }
};

// The last candidate that carries a key: pairs of key and index, sorted once,
// searched by halves.
class LastIndex {
public:
    void add(uint64_t key, uint32_t index) { entries_.append(Entry(key, index)); }
    void seal()
    {
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        });
    }
    // The largest index added with key, or -1.
    int64_t last(uint64_t key) const
    {
        const Entry* end = std::upper_bound(entries_.begin(), entries_.end(), key,
                                            [](uint64_t k, const Entry& e) { return k < e.first; });
        return end != entries_.begin() && (end - 1)->first == key ? int64_t((end - 1)->second) : -1;
    }

private:
    using Entry = bs::pair<uint64_t, uint32_t>;
    bs::array<Entry> entries_;
};

class Judge {
public:
    Judge(bs::array<SmartChapters::Candidate>& c, uint32_t textLength) : c_(c), textLength_(textLength) {}

    void run()
    {
        dropRepeats();
        dropContents();
        chooseFamilies();
        acceptSections();
    }

private:
    // A heading repeated on the next line (perhaps under a rule of dashes):
    // the first stays.
    void dropRepeats()
    {
        int last = -1;
        for (uint32_t i = 0; i < c_.count(); ++i) {
            SmartChapters::Candidate& x = c_[i];
            if (last >= 0 && !x.textBefore) {
                const SmartChapters::Candidate& y = c_[uint32_t(last)];
                const bool sameMarker = x.h.form == y.h.form && x.h.form != HeadingForm::Section &&
                                        x.h.unit == y.h.unit && x.h.number == y.h.number &&
                                        (!x.h.titled || !y.h.titled);
                if (x.words == y.words || sameMarker) {
                    x.keep = false;
                    continue;
                }
            }
            last = int(i);
        }
    }

    // A contents block: a run of heading lines with no text between them whose
    // entries appear again further on. An entry goes when its words recur
    // later, or its marker does (a contents line may carry page numbers or
    // dots). The run's last line may be the first real chapter straight after
    // the contents (第十章 of the contents, then 第一章): when its number does
    // not go on from the line before it, a marker alone does not take it.
    void dropContents()
    {
        LastIndex byWords, byMarker;
        bool indexed = false;
        for (uint32_t i = 0; i < c_.count();) {
            // The run [i, j) of lines with no text between them.
            uint32_t j = i + 1;
            while (j < c_.count() && !c_[j].textBefore)
                ++j;
            uint32_t members = 0, recurring = 0, lastKept = i, beforeLast = i;
            for (uint32_t k = i; k < j; ++k)
                if (c_[k].keep) {
                    ++members;
                    beforeLast = lastKept;
                    lastKept = k;
                }
            const bool lastGoesOn = members >= 2 && familyOf(c_[lastKept].h) == familyOf(c_[beforeLast].h) &&
                                    c_[lastKept].h.number == c_[beforeLast].h.number + 1;
            if (members >= kContentsRunMin) {
                if (!indexed) {
                    for (uint32_t k = 0; k < c_.count(); ++k) {
                        if (!c_[k].keep)
                            continue;
                        byWords.add(c_[k].words, k);
                        if (c_[k].h.number >= 0)
                            byMarker.add(markerKey(c_[k].h), k);
                    }
                    byWords.seal();
                    byMarker.seal();
                    indexed = true;
                }
                auto recursLater = [&](uint32_t k) {
                    if (byWords.last(c_[k].words) > int64_t(k))
                        return true;
                    return (k != lastKept || lastGoesOn) && c_[k].h.number >= 0 &&
                           byMarker.last(markerKey(c_[k].h)) > int64_t(k);
                };
                for (uint32_t k = i; k < j; ++k)
                    recurring += c_[k].keep && recursLater(k);
                if (2 * recurring >= members)
                    for (uint32_t k = i; k < j; ++k)
                        if (c_[k].keep && recursLater(k))
                            c_[k].keep = false;
            }
            i = j;
        }
    }

    // Families of numbered headings (one form and one unit each). The
    // strongest sound family is the book's chapters; volume lines that hold
    // its chapters join it, and so does a coarser chapter level after which
    // its numbers start again (第一章 over 第一节).
    void chooseFamilies()
    {
        bs::map<uint32_t, uint32_t> index; // family key -> index in families_
        bs::map<uint32_t, int32_t> lastNumber;
        for (uint32_t i = 0; i < c_.count(); ++i) {
            const SmartChapters::Candidate& x = c_[i];
            if (!x.keep || x.h.form == HeadingForm::Section)
                continue;
            const uint32_t key = familyOf(x.h);
            if (!index.find(key)) {
                index.set(key, families_.count());
                Family f;
                f.key = key;
                f.tier = tierOf(x.h.form);
                f.volume = x.h.volume;
                f.canStandAlone = x.h.form == HeadingForm::Di || x.h.form == HeadingForm::UnitNum ||
                                  x.h.form == HeadingForm::Latin;
                families_.append(f);
            } else if (inSequence(lastNumber.valueOf(key), x.h.number)) {
                ++families_[index.valueOf(key)].steps;
            }
            ++families_[index.valueOf(key)].count;
            lastNumber.set(key, x.h.number);
        }

        int best[kTiers] = {-1, -1, -1, -1};
        for (uint32_t f = 0; f < families_.count(); ++f) {
            const Family& fam = families_[f];
            if (!fam.sound() || (fam.count < 2 && !fam.canStandAlone))
                continue;
            int& b = best[fam.tier];
            if (b < 0 || fam.count > families_[uint32_t(b)].count)
                b = int(f);
        }
        auto countOf = [&](int f) { return f < 0 ? 0u : families_[uint32_t(f)].count; };
        int primary = -1;
        for (int tier = 0; tier < kTiers && primary < 0; ++tier) {
            const uint32_t n = countOf(best[tier]);
            if (n == 0)
                continue;
            uint32_t weaker = 0;
            for (int t = tier + 1; t < kNumberLineTier; ++t)
                weaker = countOf(best[t]) > weaker ? countOf(best[t]) : weaker;
            // One numbered line is no list, unless nothing else is there; a
            // few strong headings outweigh many numbered lines (the sayings
            // of a chapter), but not a great many. Numbers alone on their
            // lines (一, 二…) are taken only when nothing else is there: a
            // book converted from pages carries a page number on every page.
            if ((n >= 2 || weaker == 0) && uint64_t(n) * kWeakerFormRatio >= weaker)
                primary = best[tier];
        }
        if (primary < 0)
            return;
        // Numbered lines of two kinds, one counting again after each line of
        // the other ("一、" sections over "1." points): the outer kind is the
        // chapters.
        if (families_[uint32_t(primary)].tier > 0) {
            int outer = -1;
            for (uint32_t f = 0; f < families_.count(); ++f) {
                const Family& fam = families_[f];
                if (int(f) == primary || fam.tier != families_[uint32_t(primary)].tier || !fam.sound() ||
                    fam.count < 2 || !holdsChapters(fam.key, families_[uint32_t(primary)].key, true))
                    continue;
                if (outer < 0 || fam.count > families_[uint32_t(outer)].count)
                    outer = int(f);
            }
            if (outer >= 0)
                primary = outer;
        }
        const Family& p = families_[uint32_t(primary)];
        chosen_.set(p.key, true);
        for (uint32_t f = 0; f < families_.count(); ++f) {
            const Family& fam = families_[f];
            if (int(f) == primary || fam.tier != 0 || !fam.sound() || fam.count > p.count || p.volume)
                continue;
            if (holdsChapters(fam.key, p.key, !fam.volume))
                chosen_.set(fam.key, true);
        }
        for (SmartChapters::Candidate& x : c_)
            x.chosen = x.keep && x.h.form != HeadingForm::Section && chosen_.valueOf(familyOf(x.h));
    }

    // True when at least half the lines of family outer are followed by a
    // line of family inner before the next outer line; with restart, the
    // inner numbers must also start again after them.
    bool holdsChapters(uint32_t outer, uint32_t inner, bool restart) const
    {
        uint32_t outers = 0, holding = 0;
        bool open = false;
        for (const SmartChapters::Candidate& x : c_) {
            if (!x.keep)
                continue;
            const uint32_t key = familyOf(x.h);
            if (key == outer) {
                ++outers;
                open = true;
            } else if (key == inner && open) {
                if (!restart || x.h.number <= 1)
                    ++holding;
                open = false;
            }
        }
        return outers > 0 && 2 * holding >= outers;
    }

    // Section words stand for front and back matter: before the first chapter
    // and after the last they are taken as they are; between chapters only
    // with a title or number of their own (番外一 xxx), since a bare 附录 there
    // is more often a note inside a chapter.
    void acceptSections()
    {
        uint32_t first = textLength_, last = 0;
        bool any = false;
        for (const SmartChapters::Candidate& x : c_)
            if (x.chosen) {
                first = x.offset < first ? x.offset : first;
                last = x.offset;
                any = true;
            }
        for (SmartChapters::Candidate& x : c_) {
            if (!x.keep || x.h.form != HeadingForm::Section)
                continue;
            if (!any || x.offset < first || x.offset > last || x.h.titled || x.h.number >= 0 || x.h.prefixed)
                x.chosen = true;
        }
    }

    bs::array<SmartChapters::Candidate>& c_;
    uint32_t textLength_;
    bs::array<Family> families_;
    bs::map<uint32_t, bool> chosen_;
};

bool endsSentence(char16_t c)
{
    switch (c) {
    case u'。': case u'！': case u'？': case u'…': case u'”': case u'」': case u'』': case u'.': case u'!':
    case u'?': case u'"':
        return true;
    default:
        return false;
    }
}

// The start of the first paragraph at or after pos within reach: a line that
// opens with an indent or follows a line that ends a sentence. Without one,
// the first line start at or after pos.
uint32_t paragraphStart(const char16_t* text, uint32_t n, uint32_t pos, uint32_t reach)
{
    uint32_t line = pos;
    if (line > 0 && text[line - 1] != u'\n')
        line = uint32_t(textlines::findLineFeed(text + line, text + n) - text) + 1;
    const uint32_t first = line;
    const uint32_t limit = pos + reach < n ? pos + reach : n;
    while (line < limit) {
        if (line == 0 || isBlank(text[line]) || (line >= 2 && endsSentence(text[line - 2])))
            return line;
        line = uint32_t(textlines::findLineFeed(text + line, text + n) - text) + 1;
    }
    return first;
}

} // namespace

void SmartChapters::examineLine(const char16_t* line, uint32_t n, int offset)
{
    if (n == 0 || n > kHeadingLineLimit)
        return;
    Candidate c;
    c.h = classifyHeadingLine(line, n);
    if (c.h.form == HeadingForm::None)
        return;
    c.offset = uint32_t(offset);
    c.length = n;
    c.words = wordHash(line, n);
    candidates_.append(c);
}

void SmartChapters::build(const char16_t* text, uint32_t n, ChapterEntries& out)
{
    out.clear();
    uint32_t previousEnd = 0;
    for (Candidate& c : candidates_) {
        if (c.offset < previousEnd || c.offset + c.length > n) {
            // Lines out of order or of another text: judged as nothing.
            c.keep = false;
            continue;
        }
        c.textBefore = textBetween(text, previousEnd, c.offset);
        previousEnd = c.offset + c.length;
        if (continuesSentence(text, c))
            c.keep = false;
    }
    Judge(candidates_, n).run();
    for (const Candidate& c : candidates_) {
        if (!c.chosen)
            continue;
        ChapterEntry heading;
        heading.offset = int32_t(c.offset);
        heading.titleStart = c.offset;
        heading.titleLength = c.length;
        out.append(heading);
    }
    candidates_.clear();
    if (out.empty())
        addEvenParts(text, n, out);
}

void addEvenParts(const char16_t* text, uint32_t n, ChapterEntries& out)
{
    if (n < 2 * kPartSpacing)
        return;
    int64_t last = -1;
    for (uint32_t target = 0; target < n; target += kPartSpacing) {
        const uint32_t start = paragraphStart(text, n, target, kPartSpacing / 2);
        if (start >= n)
            break;
        if (int64_t(start) <= last)
            continue;
        // The first words: skip the indent, stop at the line's end.
        uint32_t b = start;
        const uint32_t lineEnd = uint32_t(textlines::findLineFeed(text + start, text + n) - text);
        while (b < lineEnd && isBlank(text[b]))
            ++b;
        uint32_t e = b + kPartTitleUnits < lineEnd ? b + kPartTitleUnits : lineEnd;
        if (e < lineEnd && text[e - 1] >= 0xD800 && text[e - 1] <= 0xDBFF)
            ++e; // keep a surrogate pair whole
        ChapterEntry part;
        part.offset = int32_t(start);
        part.titleStart = b;
        part.titleLength = e - b;
        part.isPart = true;
        part.cut = e < lineEnd;
        out.append(part);
        last = start;
    }
}
