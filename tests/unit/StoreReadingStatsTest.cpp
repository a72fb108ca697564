// The reading-time file: its bytes, what a damaged or oversized file gives,
// and the limits that keep it small.

#include "StoreFixture.h"

#include "store/ReadingStats.h"

using ReadingStatsFile = testutil::StoreTest;

namespace {

FileBytes i64(FileBytes b, int64_t v) { return b.i32(int32_t(uint32_t(uint64_t(v)))).i32(int32_t(uint64_t(v) >> 32)); }

} // namespace

TEST_F(ReadingStatsFile, BytesOfABookAndADay)
{
    ReadingStats stats;
    stats.add(W("KEY"), 90000, 1500, 20000);
    stats.add(W("KEY"), 30000, 500, 20001);
    ASSERT_TRUE(saveReadingStats(stats));

    // (book: key, ms, units, days, lastDay; then the days, oldest first)
    FileBytes book;
    book.i32(1).i32(1).str("KEY");
    book = i64(i64(book, 120000), 2000);
    book.i32(2).i32(20001);
    FileBytes days = book;
    days.i32(2).i32(20000);
    days = i64(days, 90000);
    days.i32(2).i32(20001);
    days = i64(days, 30000);
    days.i32(-1);
    EXPECT_EQ(readFile(root.file("readstats.cfg")), days.bytes);

    ReadingStats loaded;
    ASSERT_TRUE(loadReadingStats(loaded));
    ASSERT_EQ(loaded.books.size(), 1u);
    EXPECT_EQ(loaded.books[0].ms, 120000);
    EXPECT_EQ(loaded.books[0].days, 2);
    EXPECT_EQ(loaded.speed(), 1000); // 2000 characters in two minutes
}

TEST_F(ReadingStatsFile, DamagedFilesGiveTheWholeRecordsAndLimitsHold)
{
    ReadingStats stats;
    for (int i = 0; i < 600; ++i)
        stats.add(W(("B" + std::to_string(i)).c_str()), 5000, 10, 100 + i);
    EXPECT_EQ(stats.books.size(), ReadingStats::kBookLimit);
    EXPECT_EQ(stats.days.size(), ReadingStats::kDayLimit);
    EXPECT_EQ(U(stats.books.front().key), "B599"); // the most recent first
    ASSERT_TRUE(saveReadingStats(stats));

    // Cut inside the third book: the first two stay.
    Bytes bytes = readFile(root.file("readstats.cfg"));
    const size_t record = 4 + 4 + 2 * 4 + 8 + 8 + 4 + 4; // tag, key "B599", ms, units, days, lastDay
    bytes.resize(4 + 2 * record + 7);
    writeNew(root.file("readstats.cfg"), bytes);
    ReadingStats loaded;
    ASSERT_TRUE(loadReadingStats(loaded));
    ASSERT_EQ(loaded.books.size(), 2u);
    EXPECT_EQ(U(loaded.books[1].key), "B598");

    // A string length the file cannot hold allocates nothing and ends the list.
    FileBytes huge;
    huge.i32(1).i32(1).i32(0x7fffffff);
    writeNew(root.file("readstats.cfg"), huge.bytes);
    ASSERT_TRUE(loadReadingStats(loaded));
    EXPECT_TRUE(loaded.books.empty());
    // No file: nothing read yet, and that is no failure.
    ::unlink(root.file("readstats.cfg").c_str());
    EXPECT_TRUE(loadReadingStats(loaded));
    EXPECT_EQ(loaded.speed(), 0);
}
