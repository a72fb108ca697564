#pragma once
// How long the reader has read: per book (time, characters, days) and per
// day, kept in readstats.cfg in the data root. The file is small and bounded:
// the 500 most recently read books and the last 366 days of reading; older
// records are dropped when it is written.

#include "foundation/bs/String.h"

#include <cstdint>
#include <vector>

struct BookReading {
    bs::wstring key;     // the book's state-file name (cacheFileName of its path)
    int64_t ms = 0;      // time read, in milliseconds
    int64_t units = 0;   // characters of the pages that counted
    int32_t days = 0;    // days on which it was read
    int32_t lastDay = 0; // the last of them, in days since 1970-01-01 (local time)
};

struct DayReading {
    int32_t day = 0; // days since 1970-01-01 (local time)
    int64_t ms = 0;
};

struct ReadingStats {
    static constexpr size_t kBookLimit = 500;
    static constexpr size_t kDayLimit = 366;

    std::vector<BookReading> books; // most recently read first
    std::vector<DayReading> days;   // oldest first

    // Adds reading time of one page to a book and to a day.
    void add(const bs::wstring& key, int64_t ms, int64_t units, int32_t day);
    // The record of a book, or null.
    const BookReading* find(const bs::wstring& key) const;
    // Characters per minute over everything read; 0 while less than a minute
    // was read.
    int64_t speed() const;
};

// Reads readstats.cfg. A missing file gives empty statistics (true); a damaged
// one the records read whole before the damage (true); false when the file
// exists but cannot be read at all.
bool loadReadingStats(ReadingStats& stats);
// Writes readstats.cfg atomically; false when it could not be written whole or
// the stored file must be kept (it exists but cannot be read). A damaged file
// is kept as readstats.cfg.damaged first (see store/DataFiles.h).
bool saveReadingStats(const ReadingStats& stats);
