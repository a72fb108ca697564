// The per-book files: the book's own file (its bytes, records in text order,
// what a damaged file gives, and that an unreadable one is never replaced)
// and the heading families chosen for the book.

#include "StoreFixture.h"

#include "book/Encoding.h"
#include "store/BookFile.h"
#include "store/FamilyChoiceFile.h"
#include "store/ReadingState.h"

#include <cstdint>
#include <optional>

using BookFile = testutil::StoreTest;

namespace {

const char kBook[] = "/books/小说.txt";

} // namespace

TEST_F(BookFile, BytesInTextOrderAndBack)
{
    BookFileData data;
    data.encoding = Encoding::Big5;
    data.chapterRule = 2;
    data.chapterPattern = W("^第");
    Bookmark later;
    later.offset = 900;
    later.time = 0x100000002;
    later.chapter = W("第二回");
    later.excerpt = W("正文");
    Bookmark earlier = later;
    earlier.offset = 10;
    earlier.name = W("开头");
    data.addBookmark(later);
    data.addBookmark(earlier);
    ASSERT_TRUE(saveBookFile(W(kBook), data));

    FileBytes expected;
    expected.i32(1);
    expected.i32(1).i32(4);                // the encoding chosen
    expected.i32(2).i32(2).str("^第");     // the chapter rule and its pattern
    expected.i32(3).i32(10).i32(2).i32(1); // a bookmark: offset, time (low, high)
    expected.str("第二回").str("正文").str("开头");
    expected.i32(3).i32(900).i32(2).i32(1).str("第二回").str("正文").str("");
    expected.i32(-1);
    const std::string file = dataFile(U(cacheFileName(W(kBook))) + ".bkf");
    EXPECT_EQ(readFile(file), expected.bytes);

    BookFileData loaded;
    EXPECT_EQ(loadBookFile(W(kBook), loaded), FileState::Whole);
    ASSERT_EQ(loaded.bookmarks.size(), 2u);
    EXPECT_EQ(loaded.bookmarks[0].offset, 10);
    EXPECT_EQ(U(loaded.bookmarks[0].name), "开头");
    EXPECT_EQ(loaded.bookmarks[1].time, 0x100000002);
    EXPECT_EQ(loaded.encoding, Encoding::Big5);
    EXPECT_EQ(U(loaded.chapterPattern), "^第");

    // Cut inside the second bookmark: the rest is read, the file is damaged,
    // and the next save keeps a copy of it first.
    Bytes cut = expected.bytes;
    cut.resize(cut.size() - 12);
    writeNew(file, cut);
    EXPECT_EQ(loadBookFile(W(kBook), loaded), FileState::Damaged);
    EXPECT_EQ(loaded.bookmarks.size(), 1u);
    EXPECT_EQ(loaded.encoding, Encoding::Big5);
    ASSERT_TRUE(saveBookFile(W(kBook), loaded));
    EXPECT_EQ(readFile(file + ".damaged"), cut);

    // A length the file cannot hold allocates nothing.
    FileBytes huge;
    huge.i32(1).i32(3).i32(5).i32(0).i32(0).i32(0x7fffffff);
    writeNew(file, huge.bytes);
    EXPECT_EQ(loadBookFile(W(kBook), loaded), FileState::Damaged);
    EXPECT_TRUE(loaded.bookmarks.empty());
    EXPECT_EQ(loadBookFile(W("/books/none.txt"), loaded), FileState::Missing);
}

// The file stores an encoding as its code: each code reads as its encoding
// and is written back as the same bytes (0 is GB18030, not "none"); a code
// that names no encoding (a damaged file, a later version's) reads as none
// chosen, so the book is detected, and the records after it still read.
TEST_F(BookFile, EncodingCodesAreReadAndWrittenAtTheFilesEdge)
{
    const std::string file = dataFile(U(cacheFileName(W(kBook))) + ".bkf");
    const struct {
        int32_t code;
        std::optional<Encoding> encoding;
    } cases[] = {
        {0, Encoding::Gb18030}, {1, Encoding::Utf8},       {2, Encoding::Utf16LE},    {3, Encoding::Utf16BE},
        {4, Encoding::Big5},    {-1, std::nullopt},        {-2, std::nullopt},        {5, std::nullopt},
        {7, std::nullopt},      {INT32_MAX, std::nullopt}, {INT32_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        FileBytes stored;
        stored.i32(1).i32(1).i32(c.code);
        stored.i32(2).i32(1).str("");
        stored.i32(-1);
        writeNew(file, stored.bytes);
        BookFileData loaded;
        EXPECT_EQ(loadBookFile(W(kBook), loaded), FileState::Whole) << c.code;
        EXPECT_EQ(loaded.encoding, c.encoding) << c.code;
        EXPECT_EQ(loaded.chapterRule, 1) << c.code;

        ASSERT_TRUE(saveBookFile(W(kBook), loaded));
        FileBytes saved;
        saved.i32(1);
        if (c.encoding)
            saved.i32(1).i32(c.code);
        saved.i32(2).i32(1).str("").i32(-1);
        EXPECT_EQ(readFile(file), saved.bytes) << c.code;
    }
}

TEST_F(BookFile, FamilyChoicesInTheirOwnFileAndBack)
{
    FamilyChoices choices;
    FamilyChoice kept;
    kept.key = 0x0100002300000007ull; // more than 32 bits
    FamilyChoice dropped;
    dropped.key = 5;
    dropped.keep = false;
    choices.append(kept);
    choices.append(dropped);
    BookFileData data;
    data.encoding = Encoding::Utf8;
    ASSERT_TRUE(saveBookFile(W(kBook), data));
    const Bytes bookFile = readFile(dataFile(U(cacheFileName(W(kBook))) + ".bkf"));
    ASSERT_TRUE(saveFamilyChoices(W(kBook), choices));

    FileBytes expected;
    expected.i32(1);
    expected.i32(1).i32(7).i32(0x01000023).i32(1); // a family kept: key (low, high), 1
    expected.i32(1).i32(5).i32(0).i32(0);          // a family dropped
    expected.i32(-1);
    const std::string file = dataFile(U(cacheFileName(W(kBook))) + ".chf");
    EXPECT_EQ(readFile(file), expected.bytes);
    EXPECT_EQ(readFile(dataFile(U(cacheFileName(W(kBook))) + ".bkf")), bookFile) << "the book's own file stays";

    FamilyChoices loaded;
    EXPECT_EQ(loadFamilyChoices(W(kBook), loaded), FileState::Whole);
    ASSERT_EQ(loaded.count(), 2u);
    EXPECT_EQ(loaded[0].key, kept.key);
    EXPECT_TRUE(loaded[0].keep);
    EXPECT_EQ(loaded[1].key, 5u);
    EXPECT_FALSE(loaded[1].keep);

    // Cut inside the second choice: the first is read, the file is damaged.
    Bytes cut = expected.bytes;
    cut.resize(cut.size() - 8);
    writeNew(file, cut);
    EXPECT_EQ(loadFamilyChoices(W(kBook), loaded), FileState::Damaged);
    EXPECT_EQ(loaded.count(), 1u);
    EXPECT_EQ(loadFamilyChoices(W("/books/none.txt"), loaded), FileState::Missing);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(BookFile, TheCommandLineListsABooksBookmarksAndWritesNothing)
{
    const std::string book = root.file("书.txt");
    testutil::writeFile(book, std::string("abc\n"));
    BookFileData data;
    Bookmark mark;
    mark.offset = 42;
    mark.chapter = W("第一章");
    mark.excerpt = W("开头的字");
    data.addBookmark(mark);
    mark.offset = 7;
    mark.name = W("我的书签");
    data.addBookmark(mark);
    ASSERT_TRUE(saveBookFile(W(book.c_str()), data));
    const Bytes before = readFile(dataFile(U(cacheFileName(W(book.c_str()))) + ".bkf"));

    int status = -1;
    // The book named relative to its folder is the same book.
    const std::string out = testutil::runCommand(
        "cd '" + root.path() + "' && '" PAIVO_CLI "' bookmarks ./書.txt --data '" + root.path() +
            "' ; '" PAIVO_CLI "' bookmarks ./书.txt --data '" + root.path() + "'",
        status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "7\t第一章\t我的书签\n42\t第一章\t开头的字\n");
    EXPECT_EQ(readFile(dataFile(U(cacheFileName(W(book.c_str()))) + ".bkf")), before);
}

// What is no book the reader could open, or no data folder, is named with
// status 1, as the other commands do; a book without bookmarks lists nothing.
TEST_F(BookFile, TheCommandLineRefusesWhatIsNoBookAndADataFolderThatIsNone)
{
    const std::string book = root.file("书.txt");
    testutil::writeFile(book, std::string("abc\n"));
    ::mkdir(root.file("folder.txt").c_str(), 0777);
    ASSERT_EQ(::mkfifo(root.file("pipe.txt").c_str(), 0666), 0);
    const std::string data = " --data '" + root.path() + "'";
    const struct {
        std::string args;
        int status;
        std::string out; // standard output, then standard error: the whole of it, or its start
    } cases[] = {
        {"'" + book + "'" + data, 0, ""},
        {"'" + root.file("missing.txt") + "'" + data, 1, "paivo-cli: cannot open "},
        {"'" + root.file("folder.txt") + "'" + data, 1, "paivo-cli: cannot open "},
        {"'" + root.file("pipe.txt") + "'" + data, 1, "paivo-cli: cannot open "},
        {"'" + book + "' --data /nonexistent", 1, "paivo-cli: /nonexistent is not a data folder\n"},
        {"'" + book + "' --data '" + book + "'", 1, "paivo-cli: " + book + " is not a data folder\n"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const std::string out = testutil::runCommand("'" PAIVO_CLI "' bookmarks " + c.args + " 2>&1 </dev/null",
                                                     status);
        EXPECT_EQ(status, c.status) << c.args;
        if (c.status == 0)
            EXPECT_EQ(out, c.out) << c.args;
        else
            EXPECT_EQ(out.compare(0, c.out.size(), c.out), 0) << c.args << ": " << out;
    }
}
