#include "store/ReadingStats.h"

#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

#include <algorithm>

// Layout of readstats.cfg (integers little-endian, a 64-bit value as its low
// then its high 32 bits):
//   1 (version)
//   1, key (string record), ms (64), units (64), days, lastDay   -- a book, most recent first
//   2, day, ms (64)                                              -- a day, oldest first
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; any other unknown tag has no payload. Records beyond the limits are
// not read.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagBook = 1;
constexpr int32_t kTagDay = 2;
constexpr int32_t kTagEnd = -1;

FileState readStats(io::CFileW& file, ReadingStats& stats)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag == kTagBook) {
            BookReading b;
            if (!file.readString(b.key) || !file.readInt64(b.ms) || !file.readInt64(b.units) ||
                !file.readInt32(b.days) || !file.readInt32(b.lastDay))
                return false;
            if (stats.books.size() < ReadingStats::kBookLimit && b.ms >= 0 && b.units >= 0)
                stats.books.push_back(b);
        } else if (tag == kTagDay) {
            DayReading d;
            if (!file.readInt32(d.day) || !file.readInt64(d.ms))
                return false;
            if (stats.days.size() < ReadingStats::kDayLimit && d.ms >= 0)
                stats.days.push_back(d);
        }
        return true;
    });
}

} // namespace

void ReadingStats::add(const bs::wstring& key, int64_t ms, int64_t units, int32_t day)
{
    if (ms <= 0)
        return;
    auto it = std::find_if(books.begin(), books.end(), [&](const BookReading& b) { return b.key == key; });
    BookReading book;
    if (it != books.end()) {
        book = *it;
        books.erase(it);
    } else {
        book.key = key;
    }
    book.ms += ms;
    book.units += std::max<int64_t>(units, 0);
    if (book.lastDay != day || book.days == 0) {
        ++book.days;
        book.lastDay = day;
    }
    books.insert(books.begin(), book);
    if (books.size() > kBookLimit)
        books.resize(kBookLimit);

    if (days.empty() || days.back().day != day)
        days.push_back(DayReading{day, 0});
    days.back().ms += ms;
    if (days.size() > kDayLimit)
        days.erase(days.begin(), days.begin() + std::ptrdiff_t(days.size() - kDayLimit));
}

const BookReading* ReadingStats::find(const bs::wstring& key) const
{
    for (const BookReading& b : books)
        if (b.key == key)
            return &b;
    return nullptr;
}

int64_t ReadingStats::speed() const
{
    int64_t ms = 0, units = 0;
    for (const BookReading& b : books) {
        ms += b.ms;
        units += b.units;
    }
    if (ms < 60000)
        return 0;
    return units * 60000 / ms;
}

bool loadReadingStats(ReadingStats& stats)
{
    stats = ReadingStats();
    const FileState state = readDataFile(rootFilePath(kReadingStatsFileName),
                                         [&stats](io::CFileW& file) { return readStats(file, stats); });
    return state != FileState::Unreadable;
}

bool saveReadingStats(const ReadingStats& stats)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        ReadingStats scratch;
        return readStats(stored, scratch);
    };
    if (!openToReplace(file, rootFilePath(kReadingStatsFileName), check))
        return false;
    file.writeInt32(kVersion);
    for (size_t i = 0; i < stats.books.size() && i < ReadingStats::kBookLimit; ++i) {
        const BookReading& b = stats.books[i];
        file.writeInt32(kTagBook);
        file.writeString(b.key);
        file.writeInt64(b.ms);
        file.writeInt64(b.units);
        file.writeInt32(b.days);
        file.writeInt32(b.lastDay);
    }
    const size_t firstDay = stats.days.size() > ReadingStats::kDayLimit ? stats.days.size() - ReadingStats::kDayLimit
                                                                        : 0;
    for (size_t i = firstDay; i < stats.days.size(); ++i) {
        file.writeInt32(kTagDay);
        file.writeInt32(stats.days[i].day);
        file.writeInt64(stats.days[i].ms);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
