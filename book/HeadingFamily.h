#pragma once
// Families of headings: the lines of a book that share one form (第N章, 卷N,
// 1. 标题, a bare title set apart by its indent…). The smart rules
// (ChapterSmart.h) judge a book's headings family by family and say why each
// was kept or dropped; `paivo-cli chapters --explain` prints that, and the
// chapter rules dialog lets the reader keep or drop a family by hand
// (FamilyChoice, kept per book).

#include "book/HeadingForm.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>

// Why a family was kept or dropped.
enum class FamilyVerdict : uint8_t {
    // Kept.
    Chapters,     // the strongest family in a sound number sequence
    Volumes,      // volume lines that hold the chapters
    OuterLevel,   // a coarser level after which the chapters count again
    Sections,     // numbered sections that count again under each of a few long parts
    Region,       // numbered headings of a stretch the chapters leave out, before or after them
    Subheadings,  // bare titles that open sections under the chapters, one or more in each
    Titles,       // bare titles set apart from the text by their indent, a mark or brackets
    SparseTitles, // bare titles, few and far apart, each followed by prose, in a book without numbers
    FrontAndBack, // section words (序, 后记, 番外…) before the first chapter, after the last, or titled
    FillsGaps,    // lines of another form whose numbers fill gaps in the chapters' numbering
    KeptByReader, // the reader kept it
    // Dropped.
    OutOfSequence, // its numbers do not run in sequence
    Single,        // one line is no list
    WeakerForm,    // a weaker form than the chapters, and far fewer of it
    InsideParts,   // numbered lines that count within each part (points, sayings)
    Labels,        // each line stands on a heading of another family: a site's page label
    TooFew,        // too few of it for the chapters it would stand under
    NotSetApart,   // bare lines that nothing sets apart from the text
    Repeated,      // the same title comes back again and again: labels within the text
    BareBetween,   // a bare section word between chapters: a note within a chapter
    DroppedByReader,
};

// A family as the judge saw it.
struct HeadingFamilyReport {
    uint64_t key = 0; // the family's form: the same for the same book every time
    HeadingForm form = HeadingForm::None;
    char16_t unit = 0;
    bool volume = false;
    bool wrapped = false;
    uint32_t count = 0;        // its lines, repeats and contents entries left out
    uint32_t chosen = 0;       // of which the chapter list holds this many
    uint32_t exampleCount = 0; // up to three of its lines, as spans of the text
    uint32_t exampleStart[3] = {0, 0, 0};
    uint32_t exampleLength[3] = {0, 0, 0};
    bool kept = false;
    FamilyVerdict verdict = FamilyVerdict::Single;
};
using HeadingFamilyReports = bs::array<HeadingFamilyReport>;

// The reader's choice for one family: keep it or drop it, whatever the rules
// say. A book's choices are kept by the key.
struct FamilyChoice {
    uint64_t key = 0;
    bool keep = true;
};
using FamilyChoices = bs::array<FamilyChoice>;

// What kind of heading a family is, in a few words of Chinese ("第N章",
// "1. 标题", "单独标题（缩进1格）"); text[0, n) is the text the family was
// found in (a bare title's indent is read from its first example).
bs::wstring familyKindText(const HeadingFamilyReport& family, const char16_t* text, uint32_t n);
// Why it was kept or dropped, in a few words of Chinese.
bs::wstring familyVerdictText(FamilyVerdict verdict);
