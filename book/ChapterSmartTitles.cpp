// The smart rules' judgement of the families that are not numbered chapters:
// bare titles, numbered headings of a stretch the chapters leave out, lines
// that fill gaps in the chapters' numbers, section words; then the reader's
// choices and the report of what was found.

#include "book/ChapterSmartJudge.h"

#include <algorithm>
#include <vector>

namespace smart {

namespace {

// Of a family of bare titles, this share must say something of their own
// (not the same words again).
constexpr double kDistinctShare = 0.8;
constexpr double kSubheadingDistinctShare = 0.9;
// ... stand apart from the text after them by their indent,
constexpr double kIndentApartShare = 0.8;
// ... or open sections in this share of the chapters, as subheadings.
constexpr double kSubheadingChapterShare = 2.0 / 3.0;
// A family of strong bare titles outweighs numbered lines of a weak form
// (一、 inside essays), or numbered lines that stand in a stretch of the book
// this many times shorter than theirs, when it has this many times their
// members; or when nearly every new start of the numbers follows a title.
constexpr uint32_t kTitlesOverNumbers = 2;
constexpr uint32_t kLocalSpanRatio = 3;
constexpr double kHeldRestartShare = 0.8;
// Part titles: this share of them stands straight on a chapter heading.
constexpr double kPartTitleShare = 0.8;
// Subheadings: at most this many to a chapter, this far apart on average.
constexpr uint32_t kSubheadingsPerChapter = 10;
constexpr uint32_t kSubheadingGapMin = 800;
// Bare titles that nothing sets apart count in a book without numbered
// headings when there are a few, each standing this far from the next on
// average.
constexpr uint32_t kSparseTitleGap = 3000;
constexpr uint32_t kSparseTitleMin = 3;
// Numbered headings of a stretch the chapters leave out: at least this many,
// this far apart on average (points of a notice stand closer).
constexpr uint32_t kRegionMin = 3;
constexpr uint32_t kRegionGapMin = 800;
// A gap in the chapters' numbers is filled only when it is this small.
constexpr int32_t kGapFillLimit = 20;

bool isNumbered(const Candidate& x)
{
    return x.h.number >= 0 && x.h.form != HeadingForm::Section && x.h.form != HeadingForm::Title;
}

// A line that may fill a gap: numbered, and no volume.
bool fillsGaps(const Candidate& x) { return isNumbered(x) && !x.h.volume; }

} // namespace

void FamilyJudge::run(const FamilyChoices* choices)
{
    collect();
    markLabels();
    const int primary = choosePrimary();
    if (primary >= 0) {
        decide(uint32_t(primary), true, FamilyVerdict::Chapters);
        joinHolders(uint32_t(primary));
        joinSections(uint32_t(primary));
    }
    judgeTitles(primary);
    joinRegions();
    dropUndecided();
    applyChoices(choices);
    markChosen();
    fillGaps();
    acceptSections();
    checkWeak();
    enforceChoices();
}

// Strong families first (set apart by indent or mark): bare titles that
// nothing sets apart count only when no strong family does.
void FamilyJudge::judgeTitles(int primary)
{
    bool strongKept = false;
    // The largest first, so that a lone pair beside a family of titles is
    // judged with that family known.
    std::vector<uint32_t> order;
    for (uint32_t f = 0; f < families_.count(); ++f)
        order.push_back(f);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return families_[a].count > families_[b].count; });
    for (int pass = 0; pass < 2; ++pass)
        for (uint32_t f : order) {
            Family& t = families_[f];
            const bool strong = t.unit != 0 || double(t.indentApart) >= kIndentApartShare * double(t.count);
            if (!t.bareTitles() || t.decided || t.count == 0 || strong != (pass == 0))
                continue;
            if (t.count < 2) {
                decide(f, false, FamilyVerdict::Single);
            } else if (double(t.distinct) < kDistinctShare * double(t.count)) {
                decide(f, false, FamilyVerdict::Repeated);
            } else if (primary >= 0 && families_[uint32_t(primary)].kept) {
                strongKept = judgeUnderChapters(f, uint32_t(primary), strong) || strongKept;
            } else if (strong && (t.count >= kSparseTitleMin || !strongKept)) {
                // Two lines set apart beside a family of titles are more
                // likely a translator's name or a date than two pieces.
                decide(f, true, FamilyVerdict::Titles);
                strongKept = true;
            } else if (!strongKept && t.count >= kSparseTitleMin &&
                       double(t.distinct) >= kSubheadingDistinctShare * double(t.count) &&
                       meanGap(t) >= kSparseTitleGap) {
                decide(f, true, FamilyVerdict::SparseTitles);
            } else {
                decide(f, false, FamilyVerdict::NotSetApart);
            }
        }
}

// Bare titles in a book with numbered chapters: they outweigh numbered lines
// of a weak form that count again after each title (the 一 二 parts of each
// piece), and strong ones outweigh a few numbered lines of a weak form or of
// a small stretch of the book (the 一、 parts inside essays, the chapters of
// one long poem); part titles stand straight on the chapters; others open
// sections in nearly every chapter, or are no headings. True when the titles
// took the chapters' place.
bool FamilyJudge::judgeUnderChapters(uint32_t f, uint32_t primary, bool strong)
{
    Family& t = families_[f];
    Family& p = families_[primary];
    const uint32_t titleSpan = c_[t.last].offset - c_[t.first].offset;
    const uint32_t chapterSpan = c_[p.last].offset - c_[p.first].offset;
    const bool outweighs = t.count >= kTitlesOverNumbers * p.count &&
                           (p.tier >= 2 || uint64_t(chapterSpan) * kLocalSpanRatio < titleSpan);
    if ((strong && outweighs) || (p.tier >= 2 && countsWithin(primary, f))) {
        decide(primary, false, FamilyVerdict::InsideParts);
        decide(f, true, FamilyVerdict::Titles);
        return true;
    }
    if (standsOnChapters(f))
        decide(f, true, FamilyVerdict::Volumes);
    else if (opensSections(t, strong))
        decide(f, true, FamilyVerdict::Subheadings);
    else
        decide(f, false, t.count < p.count ? FamilyVerdict::TooFew : FamilyVerdict::NotSetApart);
    return false;
}

// The numbers of family inner start again (at 一 or 1) only after a line of
// family outer: they count within outer's pieces.
bool FamilyJudge::countsWithin(uint32_t inner, uint32_t outer) const
{
    uint32_t restarts = 0, held = 0;
    bool outerSeen = false;
    for (const Candidate& x : c_) {
        if (!x.keep)
            continue;
        if (x.family == outer) {
            outerSeen = true;
        } else if (x.family == inner) {
            if (x.h.number <= 1) {
                ++restarts;
                held += outerSeen;
            }
            outerSeen = false;
        }
    }
    return restarts >= 2 && double(held) >= kHeldRestartShare * double(restarts);
}

// Part titles: nearly every line stands straight on a kept chapter heading
// (【风起】 over 第一章 …).
bool FamilyJudge::standsOnChapters(uint32_t f) const
{
    const Family& t = families_[f];
    uint32_t on = 0;
    for (uint32_t i = t.first; i <= t.last && i + 1 < c_.count(); ++i) {
        const Candidate& x = c_[i];
        if (x.family != f || !x.keep || !x.headingBelow)
            continue;
        const Family& below = familyOf(c_[i + 1]);
        on += c_[i + 1].keep && below.kept && below.numbered();
    }
    return t.count >= 2 && double(on) >= kPartTitleShare * double(t.count);
}

// At least as many titles as chapters (of every kept level), nearly all
// different, in most of the chapters, and far enough apart to divide them
// into sections; titles that nothing sets apart, not too many to a chapter.
bool FamilyJudge::opensSections(const Family& t, bool strong) const
{
    uint32_t chapters = 0, holding = 0;
    bool open = false;
    for (const Candidate& x : c_) {
        if (!x.keep)
            continue;
        const Family& f = familyOf(x);
        if (f.kept && f.numbered()) {
            ++chapters;
            open = true;
        } else if (open && &f == &t) {
            ++holding;
            open = false;
        }
    }
    if (t.count < chapters || (!strong && t.count > kSubheadingsPerChapter * chapters) ||
        meanGap(t) < kSubheadingGapMin || double(t.distinct) < kSubheadingDistinctShare * double(t.count))
        return false;
    return double(holding) >= kSubheadingChapterShare * double(chapters);
}

// Numbered headings before the first kept heading or after the last: the
// parts of a side story after the novel (番外 一、… 六、…), the instalments
// before a book goes on in 第N节.
void FamilyJudge::joinRegions()
{
    uint32_t first = textLength_, last = 0;
    for (const Candidate& x : c_)
        if (x.keep && familyOf(x).kept) {
            first = std::min(first, x.offset);
            last = std::max(last, x.offset);
        }
    if (first > last)
        return;
    // The largest first: a stretch taken widens the span the next must
    // stay out of (the 一、 parts of a report inside a numbered stretch).
    std::vector<uint32_t> order;
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (!fam.decided && fam.numbered() && fam.tier <= 2 && fam.count >= kRegionMin && fam.sound() &&
            meanGap(fam) >= kRegionGapMin)
            order.push_back(f);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return families_[a].count > families_[b].count; });
    for (uint32_t f : order) {
        const uint32_t from = c_[families_[f].first].offset, to = c_[families_[f].last].offset;
        if (from <= last && to >= first)
            continue;
        decide(f, true, FamilyVerdict::Region);
        first = std::min(first, from);
        last = std::max(last, to);
    }
}

void FamilyJudge::dropUndecided()
{
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (fam.decided || fam.form == HeadingForm::Section)
            continue;
        if (fam.numbered() && !fam.sound())
            decide(f, false, FamilyVerdict::OutOfSequence);
        else if (fam.count < 2)
            decide(f, false, FamilyVerdict::Single);
        else
            decide(f, false, FamilyVerdict::WeakerForm);
    }
}

void FamilyJudge::applyChoices(const FamilyChoices* choices)
{
    if (!choices)
        return;
    for (const FamilyChoice& choice : *choices)
        for (uint32_t f = 0; f < families_.count(); ++f)
            if (families_[f].key == choice.key) {
                decide(f, choice.keep, choice.keep ? FamilyVerdict::KeptByReader : FamilyVerdict::DroppedByReader);
                families_[f].chosenByReader = true;
            }
}

void FamilyJudge::markChosen()
{
    for (Candidate& x : c_)
        x.chosen = x.keep && familyOf(x).kept && x.h.form != HeadingForm::Section && x.h.form != HeadingForm::Glued;
}

// Lines of another form whose numbers fill a gap in a kept family's numbers
// exactly (part21, 22, 23, 24, part25; 1.帝皇之舞, 2龙族入侵, 3月夜出游, 【4】…).
// Only a family that counts on by one fills its gaps: entries of one volume
// share its number (卷一 ◎…, 卷一 ◎…) and leave no gap to fill.
void FamilyJudge::fillGaps()
{
    std::vector<int> lastChosen(families_.count(), -1);
    std::vector<uint32_t> steps(families_.count(), 0), byOne(families_.count(), 0);
    for (uint32_t i = 0; i < c_.count(); ++i)
        if (c_[i].chosen && isNumbered(c_[i])) {
            const int a = lastChosen[c_[i].family];
            steps[c_[i].family] += a >= 0;
            byOne[c_[i].family] += a >= 0 && c_[uint32_t(a)].h.number + 1 == c_[i].h.number;
            lastChosen[c_[i].family] = int(i);
        }
    std::fill(lastChosen.begin(), lastChosen.end(), -1);
    for (uint32_t i = 0; i < c_.count(); ++i) {
        const Candidate& x = c_[i];
        if (!x.chosen || !isNumbered(x) || 2 * byOne[x.family] < steps[x.family])
            continue;
        const int a = lastChosen[x.family];
        if (a >= 0)
            fillGap(uint32_t(a), i);
        lastChosen[x.family] = int(i);
    }
}

// Fills the numbers missing between the chosen a and b: those after a's,
// or when b starts again (a new part), those before b's.
bool FamilyJudge::fillGap(uint32_t a, uint32_t b)
{
    const int32_t na = c_[a].h.number, nb = c_[b].h.number;
    const int32_t from = nb > na ? na + 1 : 1;
    if (nb - from < 1 || nb - from > kGapFillLimit)
        return false;
    std::vector<uint32_t> found;
    int32_t want = from;
    for (uint32_t k = a + 1; k < b && want < nb; ++k) {
        const Candidate& x = c_[k];
        if (x.keep && !x.chosen && fillsGaps(x) && !familyOf(x).chosenByReader && x.h.number == want) {
            found.push_back(k);
            ++want;
        }
    }
    if (want != nb)
        return false;
    for (uint32_t k : found) {
        c_[k].chosen = true;
        Family& fam = familyOf(c_[k]);
        if (!fam.kept)
            fam.verdict = FamilyVerdict::FillsGaps;
    }
    return true;
}

// Section words stand for front and back matter: before the first chapter
// and after the last they are taken as they are; between chapters only with
// a title or number of their own (番外一 xxx) or a name before them, since a
// bare 附录 there is more often a note inside a chapter. An author's post
// (上架感言) is a section wherever it stands.
void FamilyJudge::acceptSections()
{
    uint32_t first = textLength_, last = 0;
    bool any = false;
    for (const Candidate& x : c_)
        if (x.chosen) {
            first = std::min(first, x.offset);
            last = std::max(last, x.offset);
            any = true;
        }
    for (Candidate& x : c_) {
        if (!x.keep || x.h.form != HeadingForm::Section || familyOf(x).chosenByReader)
            continue;
        if (!any || x.offset < first || x.offset > last || x.h.titled || x.h.number >= 0 || x.h.prefixed || x.h.post)
            x.chosen = true;
    }
    for (uint32_t f = 0; f < families_.count(); ++f)
        if (families_[f].form == HeadingForm::Section && !families_[f].chosenByReader)
            families_[f].verdict = FamilyVerdict::BareBetween;
    for (const Candidate& x : c_)
        if (x.chosen && x.h.form == HeadingForm::Section && !familyOf(x).chosenByReader)
            familyOf(x).verdict = FamilyVerdict::FrontAndBack;
}

// A heading whose title reads like prose (第16章你赢了，我也没有输？) stays
// only where its number follows the one before it or leads to the one after.
void FamilyJudge::checkWeak()
{
    bool anyWeak = false;
    for (const Candidate& x : c_)
        anyWeak = anyWeak || (x.chosen && x.h.weak);
    if (!anyWeak)
        return;
    std::vector<int32_t> previous(families_.count(), -2), next(families_.count(), -2);
    std::vector<int32_t> before(c_.count(), -2), after(c_.count(), -2);
    for (uint32_t i = 0; i < c_.count(); ++i)
        if (c_[i].chosen) {
            before[i] = previous[c_[i].family];
            previous[c_[i].family] = c_[i].h.number;
        }
    for (uint32_t i = c_.count(); i-- > 0;)
        if (c_[i].chosen) {
            after[i] = next[c_[i].family];
            next[c_[i].family] = c_[i].h.number;
        }
    for (uint32_t i = 0; i < c_.count(); ++i) {
        Candidate& x = c_[i];
        if (x.chosen && x.h.weak && before[i] + 1 != x.h.number && after[i] != x.h.number + 1)
            x.chosen = false;
    }
}

void FamilyJudge::enforceChoices()
{
    for (Candidate& x : c_)
        if (familyOf(x).chosenByReader)
            x.chosen = x.keep && familyOf(x).kept;
}

void FamilyJudge::report(HeadingFamilyReports& out) const
{
    out.clear();
    std::vector<uint32_t> chosen(families_.count(), 0);
    for (const Candidate& x : c_)
        chosen[x.family] += x.chosen;
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        const bool bare = fam.form == HeadingForm::Title || fam.form == HeadingForm::Glued ||
                          fam.form == HeadingForm::StemNum;
        if (fam.count == 0 || (bare && fam.count < 2 && chosen[f] == 0))
            continue; // a stray line of no form worth a choice
        HeadingFamilyReport r;
        r.key = fam.key;
        r.form = fam.form;
        r.unit = fam.unit;
        r.volume = fam.volume;
        r.wrapped = fam.wrapped;
        r.count = fam.count;
        r.chosen = chosen[f];
        r.kept = chosen[f] > 0;
        r.verdict = fam.verdict;
        for (uint32_t i = fam.first; i <= fam.last && r.exampleCount < 3; ++i)
            if (c_[i].family == f && c_[i].keep) {
                r.exampleStart[r.exampleCount] = c_[i].offset;
                r.exampleLength[r.exampleCount++] = c_[i].length;
            }
        out.append(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const HeadingFamilyReport& a, const HeadingFamilyReport& b) {
        return a.kept != b.kept ? a.kept : a.count > b.count;
    });
}

} // namespace smart
