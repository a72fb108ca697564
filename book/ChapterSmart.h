#pragma once
// The second stage of chapter detection ("smart"). The loader's detector
// (ChapterMgr) judges each short line alone and keeps the most frequent kind;
// this stage reads the same lines with a finer parser (HeadingLine.h) and
// then judges the candidates on what the whole book tells:
//
// - a heading repeated on the next line, or a few short lines below (a site
//   prints its page title under the book's heading);
// - a contents block: heading lines with no text between them whose entries
//   appear again elsewhere, at the start of the book or at its end;
// - families of headings (HeadingFamily.h): the lines of one form. The
//   numbered family with the most members in a sound number sequence is the
//   book's chapters; volume lines that hold its chapters join it, and so do a
//   coarser level after which its numbers start again, numbered sections
//   under a few long parts, numbered headings of a stretch it leaves out, and
//   lines of another form whose numbers fill its gaps exactly. Numbered lines
//   that only count within a chapter (1. 子曰…) lose to a few strong headings;
// - bare titles without a number: a family set apart from the text by its
//   indent, a mark or brackets, each line followed by prose; under numbered
//   chapters only when they open sections in nearly every chapter;
// - a line that goes on from a long line ending in a word is wrapped prose
//   (他考了第一, 第三章裡面說的…), in a book wrapped at a fixed width;
// - section words (楔子, 序, 番外, 后记…) before the first or after the last
//   chapter, or with a title or number of their own.
//
// A book that ends up with no heading gets evenly spaced parts instead.
//
// The stage is fed line by line, so the loader can feed it while it reads
// (opening a book costs no second pass over the text), and a rebuild on a
// loaded text feeds it the same lines.

#include "book/ChapterEntry.h"
#include "book/HeadingCandidate.h"
#include "book/HeadingFamily.h"
#include "book/HeadingLine.h"

#include "foundation/bs/Array.h"
#include "foundation/bs/ChunkedArray.h"

#include <atomic>
#include <cstdint>

class SmartChapters {
public:
    // Forgets the lines seen so far.
    void clear() { candidates_.clear(); }
    // Looks at one line of n units that starts at a text offset; lines must
    // come in text order. Lines over kHeadingLineLimit units are ignored.
    void examineLine(const char16_t* line, uint32_t n, int offset);
    // The chapter list of text[0, n), whose lines were examined: the chosen
    // headings, titled by their lines, or evenly spaced parts when there are
    // none, titled by the start of their first lines. Forgets the lines.
    // choices: the reader's choices of families (none: the rules alone);
    // report: filled with the families found and why each was kept or dropped.
    // cancel: once set, the build stops between its steps with an empty list.
    void build(const char16_t* text, uint32_t n, ChapterEntries& out, const FamilyChoices* choices = nullptr,
               HeadingFamilyReports* report = nullptr, const std::atomic<bool>* cancel = nullptr);

    using Candidate = HeadingCandidate;

private:
    // In chunks: a book of a hundred thousand headings and more never holds
    // two copies of its candidates while they grow.
    bs::chunked_array<Candidate> candidates_;
};

// Evenly spaced parts, about every kPartSpacing units, each at the start of a
// paragraph and titled by its first words. A text shorter than two spacings
// gets none.
constexpr uint32_t kPartSpacing = 20000;
void addEvenParts(const char16_t* text, uint32_t n, ChapterEntries& out);
