#pragma once
// The inside of the smart rules (ChapterSmart.h): the judgements made line
// by line (ChapterSmartLines.cpp) and family by family
// (ChapterSmartFamilies.cpp, ChapterSmartTitles.cpp). Only ChapterSmart.cpp
// and those use this header.

#include "book/HeadingCandidate.h"
#include "book/HeadingFamily.h"

#include "foundation/bs/Array.h"
#include "foundation/bs/ChunkedArray.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace smart {

// A hash (FNV-1a) of a line's word units only: lines that differ in blanks
// and punctuation alone hash alike.
uint64_t wordHash(const char16_t* s, uint32_t n);
// Whether a line ending in c ends a sentence there.
bool endsSentence(char16_t c);

using Candidate = HeadingCandidate;
using Candidates = bs::chunked_array<Candidate>;

// Between two candidates further apart than this there is text; a shorter gap
// is read line by line.
constexpr uint32_t kGapScanLimit = 1024;

// The family a line belongs to: its form, its unit and, for names and bare
// titles, its shape. The same line gives the same key in every build.
uint64_t familyKey(const HeadingLine& h);

// Names with a number that only one or two lines share (网络邂逅(1),
// 网络邂逅(2)) are bare titles of their book, judged with the others.
void demoteLoneNames(const char16_t* text, Candidates& c);
// What stands around each candidate in text[0, n): text before it, the lines
// before and after it, wrapped prose that merely starts like a heading, and a
// bare title that is the title of the untitled heading above it.
// cancel: once set, it stops where it is (the build then ends without a list);
// it reads the whole text between the candidates.
void markContext(const char16_t* text, uint32_t n, Candidates& c, const std::atomic<bool>* cancel = nullptr);
// A heading repeated on the next line or a few short lines below, and a
// chapter's page repeated under the same number (第一章(2)): the first stays.
void dropRepeats(const char16_t* text, uint32_t n, Candidates& c);
// Contents blocks at the start or the end of the book.
void dropContents(Candidates& c);

// Tiers of strength of the numbered forms (FamilyJudge, tierOf).
constexpr int kTiers = 4;
constexpr int kUnnumbered = -1;
// A family whose steps are in sequence less often than this is noise.
constexpr double kSequenceShare = 0.5;

struct Family {
    uint64_t key = 0;
    HeadingForm form = HeadingForm::None;
    char16_t unit = 0;
    int tier = kUnnumbered;
    bool volume = false;
    bool wrapped = false;
    // One line of this form can be a book's only chapter (第一章 of a short
    // story); a lone 學而第一 or 1. is more likely a line of prose.
    bool canStandAlone = false;
    uint32_t count = 0;
    uint32_t steps = 0;           // steps in sequence
    uint32_t indentApart = 0;     // lines indented otherwise than the line after them
    uint32_t distinct = 0;        // lines of words no other line of the family has
    uint32_t first = 0, last = 0; // its first and last candidates
    int32_t lastNumber = -1;
    bool kept = false;
    bool decided = false;
    bool chosenByReader = false;
    FamilyVerdict verdict = FamilyVerdict::Single;

    bool numbered() const { return tier != kUnnumbered; }
    bool sound() const { return count <= 1 || double(steps) >= kSequenceShare * double(count - 1); }
    bool bareTitles() const { return form == HeadingForm::Title; }
};

// The judgement of the families (ChapterSmartFamilies.cpp for the numbered
// ones, ChapterSmartTitles.cpp for bare titles, section words, gaps and the
// reader's choices); see ChapterSmart.h for the rules.
class FamilyJudge {
public:
    FamilyJudge(Candidates& c, uint32_t textLength) : c_(c), textLength_(textLength) {}

    // Judges every family and marks the chosen candidates; the reader's
    // choices, when given, overrule the rules family by family.
    void run(const FamilyChoices* choices);
    void report(HeadingFamilyReports& out) const;

private:
    void collect();
    void countDistinct();
    void markLabels();
    int choosePrimary();
    int outerOf(uint32_t primary) const;
    void joinHolders(uint32_t primary);
    void joinSections(uint32_t primary);
    void judgeTitles(int primary);
    bool judgeUnderChapters(uint32_t f, uint32_t primary, bool strong);
    bool countsWithin(uint32_t inner, uint32_t outer) const;
    bool standsOnChapters(uint32_t f) const;
    bool opensSections(const Family& t, bool strong) const;
    void joinRegions();
    void dropUndecided();
    void applyChoices(const FamilyChoices* choices);
    void markChosen();
    void fillGaps();
    bool fillGap(uint32_t a, uint32_t b);
    void acceptSections();
    void checkWeak();
    void enforceChoices();

    bool holdsChapters(uint32_t outer, uint32_t inner, bool restart) const;
    uint32_t meanGap(const Family& f) const;
    void decide(uint32_t f, bool keep, FamilyVerdict verdict)
    {
        families_[f].kept = keep;
        families_[f].decided = true;
        families_[f].verdict = verdict;
    }
    Family& familyOf(const Candidate& x) { return families_[x.family]; }
    const Family& familyOf(const Candidate& x) const { return families_[x.family]; }

    Candidates& c_;
    uint32_t textLength_;
    bs::array<Family> families_;
};

} // namespace smart
