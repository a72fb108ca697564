#pragma once
// Chapter rules: which detector builds a book's chapter list, and the list it
// builds.
//
//   Smart   the second stage (ChapterSmart.h): headings judged on the whole
//           book; evenly spaced parts when a book has no heading at all
//   Basic   the loader's own detector (ChapterMgr), unchanged
//   Custom  a regular expression: every line in which it finds a match is a
//           heading
//
// buildChapters works on a text buffer that is already loaded, so the list can
// be rebuilt under other rules without reopening the book, and on another
// thread: it reads only the text it is given, stops when the cancel flag is
// set and reports how far it got.

#include "book/ChapterEntry.h"
#include "book/HeadingFamily.h"
#include "foundation/bs/String.h"

#include <atomic>
#include <cstdint>
#include <functional>

class ChapterMgr;

// The rule a reader chose for a book; a small value to store and compare.
struct ChapterRules {
    enum Kind : int32_t {
        Smart = 0,
        Basic = 1,
        Custom = 2,
    };
    Kind kind = Smart;
    bs::wstring pattern; // Custom: the regular expression, matched against each line

    bool operator==(const ChapterRules& other) const
    {
        return kind == other.kind && (kind != Custom || pattern == other.pattern);
    }
    bool operator!=(const ChapterRules& other) const { return !(*this == other); }
};

// What a caller that runs the build off its own thread hands in. Both may be
// left empty.
struct ChapterJob {
    const std::atomic<bool>* cancel = nullptr;                   // once true, the build stops
    std::function<void(uint32_t done, uint32_t total)> progress; // text units looked at, of all
};

enum class ChapterBuild {
    Built,     // out holds the list
    Cancelled, // the cancel flag was set; out is empty
    Refused,   // the custom rule is not a valid pattern or needs too much work; message says why
};

// Builds the chapter list of text[0, n) under rules into out (emptied first).
// Under the smart rules, choices (when given) are the reader's choices of
// heading families for this book, and report (when given) gets the families
// found and what became of each (HeadingFamily.h).
ChapterBuild buildChapters(const char16_t* text, uint32_t n, const ChapterRules& rules, ChapterEntries& out,
                           bs::wstring& message, const ChapterJob& job = ChapterJob(),
                           const FamilyChoices* choices = nullptr, HeadingFamilyReports* report = nullptr);

// Makes entries (built on the text of mgr's book) the chapter list of mgr, as
// if its loader had found them, so that the chapter pane and the status line
// use them unchanged.
void installChapters(ChapterMgr& mgr, const ChapterEntries& entries);
// The same, taking the entries' storage instead of copying it.
void installChapters(ChapterMgr& mgr, ChapterEntries&& entries);
