// The smart rules' judgement of families: which forms of heading are the
// book's chapters, which join them, and which are dropped, and why. See
// ChapterSmart.h for the rules; the comments below say why each is shaped so.

#include "book/ChapterSmartJudge.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace smart {

namespace {

// A family of weaker form wins only when it has this many times the members.
constexpr uint32_t kWeakerFormRatio = 20;
// Numbered sections under a few long parts: at least this many to a part.
constexpr uint32_t kSectionsPerPart = 4;
// Headings divide a text into parts of at least this many units on average;
// numbered points of a list or a notice stand closer.
constexpr uint32_t kSectionGapMin = 800;
// A family whose lines nearly all stand straight on a heading of another
// family labels those headings.
constexpr double kLabelShare = 0.8;
constexpr int kNumberLineTier = 3;

// How strong a form is: 第一章 and its kin, 一章, 1. 标题, a number alone;
// bare titles, glued numbers and section words are judged apart.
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
    case HeadingForm::StemNum:
        return 2;
    case HeadingForm::Number:
        return 3;
    default:
        return kUnnumbered;
    }
}

// A step from one number of a family to the next that a book makes: on by
// one, the same (entries of one volume: 卷一 ◎…, 卷一 ◎…), one skipped, or
// back to the start (a new volume).
bool inSequence(int32_t prev, int32_t next)
{
    return next == prev + 1 || next == prev || next == prev + 2 || (next <= 1 && prev > next);
}

} // namespace

uint64_t familyKey(const HeadingLine& h) { return uint64_t(h.form) << 56 | uint64_t(h.unit) << 32 | h.shape; }

void FamilyJudge::collect()
{
    std::unordered_map<uint64_t, uint32_t> index;
    for (uint32_t i = 0; i < c_.count(); ++i) {
        Candidate& x = c_[i];
        const uint64_t key = familyKey(x.h);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.emplace(key, families_.count()).first;
            Family f;
            f.key = key;
            f.form = x.h.form;
            f.unit = x.h.unit;
            f.tier = tierOf(x.h.form);
            f.volume = x.h.volume;
            f.wrapped = x.h.wrapped;
            f.canStandAlone = x.h.form == HeadingForm::Di || x.h.form == HeadingForm::UnitNum ||
                              x.h.form == HeadingForm::Latin;
            f.first = i;
            families_.append(f);
        }
        x.family = it->second;
        if (!x.keep)
            continue;
        Family& f = families_[it->second];
        if (f.count > 0 && inSequence(f.lastNumber, x.h.number))
            ++f.steps;
        if (f.count == 0)
            f.first = i;
        ++f.count;
        f.last = i;
        f.lastNumber = x.h.number;
        f.indentApart += x.indentApart;
    }
    countDistinct();
}

// Lines of a bare-title family that say something their family does not say
// elsewhere.
void FamilyJudge::countDistinct()
{
    bs::array<uint64_t> words;
    for (uint32_t f = 0; f < families_.count(); ++f) {
        Family& fam = families_[f];
        if (!fam.bareTitles() || fam.count < 2)
            continue;
        words.clear();
        for (uint32_t i = fam.first; i <= fam.last; ++i)
            if (c_[i].keep && c_[i].family == f)
                words.append(c_[i].words);
        std::sort(words.begin(), words.end());
        for (uint32_t i = 0; i < words.count(); ++i)
            fam.distinct += (i == 0 || words[i] != words[i - 1]) &&
                            (i + 1 == words.count() || words[i] != words[i + 1]);
    }
}

// Names with a number or numbers alone that stand straight on headings of
// another family (舒婷精选集三 over 【致橡树】) are a site's page labels.
void FamilyJudge::markLabels()
{
    std::vector<uint32_t> onHeading(families_.count(), 0u);
    int previous = -1;
    for (uint32_t i = 0; i < c_.count(); ++i) {
        if (!c_[i].keep)
            continue;
        if (previous >= 0 && !c_[i].textBefore && c_[i].family != c_[uint32_t(previous)].family)
            ++onHeading[c_[uint32_t(previous)].family];
        previous = int(i);
    }
    for (uint32_t f = 0; f < families_.count(); ++f) {
        Family& fam = families_[f];
        const bool labelForm = fam.form == HeadingForm::StemNum || fam.form == HeadingForm::Number;
        if (labelForm && fam.count >= 2 && double(onHeading[f]) >= kLabelShare * double(fam.count))
            decide(f, false, FamilyVerdict::Labels);
    }
}

// The strongest sound family, tier by tier. One numbered line is no list,
// unless nothing else is there; a few strong headings outweigh many numbered
// lines (the sayings of a chapter), but not a great many. Numbers alone on
// their lines (一, 二…) are taken only when nothing else is there: a book
// converted from pages carries a page number on every page.
int FamilyJudge::choosePrimary()
{
    int best[kTiers] = {-1, -1, -1, -1};
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (!fam.numbered() || fam.decided || fam.count == 0)
            continue;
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
        if ((n >= 2 || weaker == 0) && uint64_t(n) * kWeakerFormRatio >= weaker)
            primary = best[tier];
    }
    if (primary >= 0 && families_[uint32_t(primary)].tier > 0) {
        const int outer = outerOf(uint32_t(primary));
        if (outer >= 0) {
            decide(uint32_t(primary), false, FamilyVerdict::InsideParts);
            primary = outer;
        }
    }
    return primary;
}

// Numbered lines of two kinds, one counting again after each line of the
// other ("一、" sections over "1." points): the outer kind is the chapters.
int FamilyJudge::outerOf(uint32_t primary) const
{
    const Family& p = families_[primary];
    int outer = -1;
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (f == primary || fam.tier != p.tier || fam.decided || !fam.sound() || fam.count < 2 ||
            !holdsChapters(f, primary, true))
            continue;
        if (outer < 0 || fam.count > families_[uint32_t(outer)].count)
            outer = int(f);
    }
    return outer;
}

// Volume lines that hold the chapters, and a coarser chapter level after
// which the chapters' numbers start again (第一章 over 第一节).
void FamilyJudge::joinHolders(uint32_t primary)
{
    const Family& p = families_[primary];
    if (p.volume)
        return;
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (f == primary || fam.decided || fam.tier != 0 || !fam.sound() || fam.count > p.count || fam.count == 0)
            continue;
        if (holdsChapters(f, primary, !fam.volume))
            decide(f, true, fam.volume ? FamilyVerdict::Volumes : FamilyVerdict::OuterLevel);
    }
}

// A few long parts (第一幕, 第二幕…) with numbered sections that count again
// in each: the sections are headings too. Points of a list stand closer.
void FamilyJudge::joinSections(uint32_t primary)
{
    const Family& p = families_[primary];
    for (uint32_t f = 0; f < families_.count(); ++f) {
        const Family& fam = families_[f];
        if (f == primary || fam.decided || !fam.numbered() || fam.tier > 2 || !fam.sound() ||
            fam.count < kSectionsPerPart * p.count)
            continue;
        if (holdsChapters(primary, f, true) && meanGap(fam) >= kSectionGapMin)
            decide(f, true, FamilyVerdict::Sections);
    }
}

// True when at least half the lines of family outer are followed by a line
// of family inner before the next outer line; with restart, the inner
// numbers must also start again after them.
bool FamilyJudge::holdsChapters(uint32_t outer, uint32_t inner, bool restart) const
{
    uint32_t outers = 0, holding = 0;
    bool open = false;
    for (const Candidate& x : c_) {
        if (!x.keep)
            continue;
        if (x.family == outer) {
            ++outers;
            open = true;
        } else if (x.family == inner && open) {
            if (!restart || x.h.number <= 1)
                ++holding;
            open = false;
        }
    }
    return outers > 0 && 2 * holding >= outers;
}

// The text units from a family's first line to its last, per line.
uint32_t FamilyJudge::meanGap(const Family& f) const
{
    if (f.count < 2)
        return textLength_;
    return (c_[f.last].offset - c_[f.first].offset) / (f.count - 1);
}

} // namespace smart
