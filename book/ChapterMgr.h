#pragma once
// ChapterMgr: finds the chapter headings of a book while it loads and keeps the
// book's chapter list. The loader shows it every line shorter than 36 units with
// the line's text offset; lines that look like headings become candidates, and
// once the whole file is read the most frequent kind of heading wins. These are
// the basic rules.
//
// The loader also shows it lines up to kLineLimit units long for the second
// stage (ChapterSmart.h), which collects its candidates during the same read;
// buildSmartList then replaces the basic list with the smart one without a
// second pass over the text.
//
// The list keeps no string: each chapter is its offset and its title's span
// in the text of the book it belongs to (ChapterEntry, 16 bytes), and a title
// is made from the attached text when it is asked for. Lines shown to it must
// be those of that text at their offsets.

#include "book/ChapterEntry.h"
#include "book/ChapterSmart.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/Map.h"
#include "foundation/bs/String.h"

#include <atomic>
#include <cstdint>

class ChapterMgr {
public:
    // Heading kinds, the bits of TMPCHP::kinds.
    enum Kind : int {
        KindZhang = 0x0001,    // 第…章
        KindJie = 0x0002,      // 第…节
        KindJuan = 0x0004,     // 第…卷
        KindBu = 0x0008,       // 第…部
        KindNumZhang = 0x0010, // number…章, no 第
        KindNumJie = 0x0020,   // number…节
        KindNumJuan = 0x0040,  // number…卷
        KindNumBu = 0x0080,    // number…部
        KindNumHui = 0x0100,   // number…回
        KindHui = 0x0200,      // 第…回
        KindNumStop = 0x0400,  // number then full stop
        KindNumComma = 0x0800, // number then 、
        KindNumDot = 0x1000,   // number then 丶
        KindJi = 0x2000,       // 第…集
        FirstKind = KindZhang,
        LastKind = KindJi,
    };

    // One candidate heading of the load in progress: its line is
    // text[offset, offset + length).
    // Eight bytes: a book of a hundred thousand headings holds one for each.
    struct TMPCHP {
        int32_t offset = 0;
        uint16_t kinds = 0;
        uint16_t length = 0; // the loader's lines are under kBasicLineLimit
    };
    static_assert(sizeof(TMPCHP) == 8, "a basic candidate stays eight bytes");

    using Chapter = ChapterEntry;

    // The basic rules read lines shorter than this; the loader shows every
    // line of at most kLineLimit units to showLine.
    static constexpr uint32_t kBasicLineLimit = 36;
    static constexpr uint32_t kLineLimit = kHeadingLineLimit;

    // Every kind's counter to 0.
    void resetKindCounts();
    // Forgets the candidates of a load and the chapter list: nothing of a
    // book is left.
    void discardLoad();
    // Looks at one line (n units) that starts at a text offset.
    void examineLine(const char16_t* line, uint32_t n, int offset);
    void examineLine(const bs::wstring& line, int offset) { examineLine(line.data(), line.length(), offset); }
    // A line of the load: the basic rules examine it when it is shorter than
    // kBasicLineLimit, the second stage collects it when it could be a heading.
    void showLine(const char16_t* line, uint32_t n, int offset)
    {
        if (n < kBasicLineLimit)
            examineLine(line, n, offset);
        if (collectSmart)
            smart.examineLine(line, n, offset);
    }
    // Whether loads collect the second stage's candidates (on at first); a
    // book read under the basic rules needs none.
    void setSecondStage(bool on) { collectSmart = on; }
    // Keeps the candidates of the dominant kind as the chapter list.
    void buildChapterList();
    // The basic list of the lines shown so far: the candidates of the most
    // frequent kind. keep: the candidates stay for the lines still to come (a
    // list shown while the book loads); otherwise they go, with the counts.
    // kinds: the kinds that may win (a mask of Kind).
    ChapterEntries basicList(bool keep, int kinds = ~0);
    // The kinds of 第…: headings that prose rarely mimics.
    static constexpr int kNumberedKinds = KindZhang | KindJie | KindJuan | KindBu | KindHui | KindJi;
    // The text the titles are spans of (the book's text buffer, which must
    // outlive the attachment; none: every title is empty). BookText attaches
    // its own.
    void attachText(const bs::wstring* text) { text_ = text; }
    // Title of chapter i (< the number of chapters), made from the text.
    bs::wstring title(uint32_t i) const;
    // Title of the last chapter starting before position, when a later chapter
    // starts at or after it; otherwise the empty title.
    bs::wstring currentChapterTitle(int position) const;
    // Title of the chapter holding position: the last one starting at or
    // before it; the empty title before the first chapter.
    bs::wstring chapterTitleAt(int position) const;
    // Index of the first chapter whose offset is at or after position, or the
    // number of chapters when there is none (a binary search).
    uint32_t firstChapterAtOrAfter(int position) const;

    const ChapterEntries& chapterList() const { return chapters; }
    // Replaces the chapter list with the second stage's, judged on the lines
    // shown since resetKindCounts; text is the loaded text they belong to.
    // choices and report as for SmartChapters::build.
    void buildSmartList(const char16_t* text, uint32_t n, const FamilyChoices* choices = nullptr,
                        HeadingFamilyReports* report = nullptr);
    // The second stage's list, as buildSmartList makes it, without touching
    // the chapter list: the basic candidates go first, the second stage's are
    // used up. Empty when cancel is set meanwhile.
    ChapterEntries smartList(const char16_t* text, uint32_t n, const FamilyChoices* choices = nullptr,
                             HeadingFamilyReports* report = nullptr, const std::atomic<bool>* cancel = nullptr);
    // Replaces the chapter list with one built under other rules (see
    // ChapterRules.h) on the attached text; parts: the entries are evenly
    // spaced parts of a book without headings, not chapters.
    void setChapters(ChapterEntries list, bool parts);
    // Counts the changes of the chapter list: a view that listed it at one
    // version knows whether it changed since.
    uint32_t listVersion() const { return version_; }
    // How many entries at the start of the list are those of the list it
    // replaced (a list that grew while the book loads keeps all of them).
    uint32_t keptEntries() const { return kept_; }
    // True while the list holds evenly spaced parts rather than chapters.
    bool partsOnly() const { return listIsParts; }
    // Per-kind counters of the load in progress (for tests and tools).
    int kindCount(int kind) const { return kindCounts.valueOf(kind); }

    // The 25 characters that count as digits of a heading number.
    static const char16_t numberChars[];

private:
    const bs::wstring* text_ = nullptr;
    ChapterEntries chapters;
    bs::array<TMPCHP> candidates;
    bs::map<int, int> kindCounts;
    SmartChapters smart;
    bool collectSmart = true;
    bool listIsParts = false;
    uint32_t version_ = 0;
    uint32_t kept_ = 0;
};

// A chapter title as the chapter pane, the status line and the other places
// that name a chapter show it: without the blanks around it (spaces, tabs,
// U+3000 and the like that indent the heading line, a trailing \r). The
// list keeps the line as the book has it.
bs::wstring trimmedTitle(const bs::wstring& title);
