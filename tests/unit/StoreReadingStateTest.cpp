// Reading-state files: names from paths, the 16-byte file, damaged files, and
// the save/restore around opening books.

#include "StoreFixture.h"

#include "book/BookText.h"
#include "render/PageRenderer.h"
#include "store/ReadingState.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

using testutil::TempDir;

namespace {

using StoreReadingState = testutil::StoreTest;

const char kAlphabet[] = "#%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@$";

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace

TEST(StoreCacheFileName, NamesFollowTheHashOfThePathUnits)
{
    struct Case {
        std::u16string path;
        const char* name;
    } cases[] = {
        // The worked example and the same path with one letter in capitals.
        {u"C:\\books\\abc.txt", "1XT0L@1K6TVQ$S18XYT#178WGIRWU%WJ"},
        {u"C:\\Books\\abc.txt", "9KR0TZXG6D1L%GPG6EF@JRKJ9$8NU377"},
        // Units of 0x8000 and above count as unsigned; CJK paths; sums that wrap.
        {u"/x/\uFFFF\uFFFF\uFFFE.txt", "N4GZ6E811FVED7M80H0QW6J$0XPW6V1@"},
        {u"/home/读者/书/红楼梦.txt", "BVU@5JZR00ZQQNLRK$MD$B3#IEUXC68F"},
        // Small sums: a value of 70 gives "S" alone (its leading 1 is not written).
        {u"\x01\x01\x01\x01", "5285CFJS"},
        {u"abcd", "1NMW7SMLPMSYU9IERY$WQCSYT9@DDUAK"},
        // Fewer than 4 units: the path is its own name.
        {u"abc", "abc"},
        {u"C:", "C:"},
        {u"..", ".."},
        {u"", ""},
    };
    for (const Case& c : cases) {
        const bs::wstring path(c.path.data(), uint32_t(c.path.size()));
        EXPECT_EQ(U(cacheFileName(path)), c.name) << U(path);
    }

    std::u16string longPath;
    for (int i = 0; i < 200; ++i)
        longPath += u"/a";
    EXPECT_EQ(U(cacheFileName(bs::wstring(longPath.data(), uint32_t(longPath.size())))),
              "$7O1##G#3A80NH%$QYQ0RJERVJIHSCZD");
}

TEST_F(StoreReadingState, AShortPathWithASeparatorStaysInsideTheDataFolder)
{
    for (const char* path : {"a/b", "../", "/", "\\a"}) {
        const std::string name = U(cacheFileName(W(path)));
        EXPECT_FALSE(name.empty()) << path;
        EXPECT_EQ(name.find_first_not_of(kAlphabet), std::string::npos) << path;
    }
    theReader().book().path = W("../");
    theReader().renderer().pageEnd = 10;
    theReader().saveReadingState();
    EXPECT_EQ(filesIn(root.path()), (std::vector<std::string>{"bkcache"}));
    EXPECT_EQ(filesIn(root.file("bkcache")), (std::vector<std::string>{U(cacheFileName(W("../"))) + ".bst"}));
}

TEST_F(StoreReadingState, TheStateFileHasTheExactBytesAndRestoresThePosition)
{
    // No book open: nothing is written, not even the data folder.
    theReader().renderer().pageEnd = 10;
    theReader().saveReadingState();
    EXPECT_TRUE(filesIn(root.path()).empty());

    BookText& book = theReader().book();
    PageRenderer& renderer = theReader().renderer();
    book.path = W("C:\\books\\abc.txt");
    renderer.pageStart = 1234;
    renderer.pageEnd = 1500;
    theReader().saveReadingState(); // creates the missing data folder
    const std::string file = dataFile("1XT0L@1K6TVQ$S18XYT#178WGIRWU%WJ.bst");
    const Bytes expected = {1,    0,    0,    0,     // version
                            1,    0,    0,    0,     // tag: position follows
                            0xD2, 0x04, 0,    0,     // 1234
                            0xFF, 0xFF, 0xFF, 0xFF}; // end
    EXPECT_EQ(readFile(file), expected);

    renderer.pageStart = 0;
    theReader().loadReadingState();
    EXPECT_EQ(renderer.pageStart, 1234);

    // No page laid out: the older file stays as it is.
    renderer.pageStart = 99;
    renderer.pageEnd = 0;
    theReader().saveReadingState();
    EXPECT_EQ(readFile(file), expected);
}

TEST_F(StoreReadingState, DamagedStateFilesGiveWhatTheyHoldWhole)
{
    const int kUntouched = 42; // the position before the load
    struct Case {
        const char* name;
        Bytes bytes;
        int position;
    } cases[] = {
        {"empty", {}, kUntouched},
        {"version only", FileBytes().i32(1).bytes, kUntouched},
        {"version and tag", FileBytes().i32(1).i32(1).bytes, kUntouched},
        {"position cut", FileBytes().i32(1).i32(1).u8(77).u8(0).bytes, kUntouched},
        {"no end mark", FileBytes().i32(1).i32(1).i32(77).bytes, 77},
        {"unknown tags carry nothing", FileBytes().i32(1).i32(7).i32(0).i32(1).i32(77).i32(-1).bytes, 77},
        {"negative tag ends the file", FileBytes().i32(1).i32(-3).i32(1).i32(77).bytes, kUntouched},
        {"negative position is taken", FileBytes().i32(1).i32(1).i32(-5).i32(-1).bytes, -5},
        {"the last position wins", FileBytes().i32(1).i32(1).i32(5).i32(1).i32(77).i32(-1).bytes, 77},
    };
    theReader().book().path = W("/books/damaged.txt");
    const std::string file = dataFile(U(cacheFileName(theReader().book().path)) + ".bst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeNew(file, c.bytes);
        theReader().renderer().pageStart = kUntouched;
        theReader().loadReadingState();
        EXPECT_EQ(theReader().renderer().pageStart, c.position);
    }
}

namespace {

// Opening books: two books whose paths differ only in case, so that the case
// of the path is seen to pick the state file.
class StoreOpenBook : public testutil::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "第" + std::to_string(i + 1) + "章\nsome text of the chapter\n";
        writeFile(books.file("Book.txt"), text);
        writeFile(books.file("book.txt"), text);
    }

    bool open(const char* name) { return theReader().book().openBook(books.wfile(name)); }
    // Paging as the reader does it: a page at start that ends at end.
    void pageTo(int start, int end)
    {
        theReader().renderer().pageStart = start;
        theReader().renderer().pageEnd = end;
    }

    TempDir books;
};

} // namespace

TEST_F(StoreOpenBook, ReopeningABookShowsThePageItWasLeftAt)
{
    PageRenderer& renderer = theReader().renderer();
    ASSERT_TRUE(open("Book.txt"));
    EXPECT_EQ(renderer.pageStart, 0);
    pageTo(300, 420);
    ASSERT_TRUE(open("book.txt")); // another file: its own state
    EXPECT_EQ(renderer.pageStart, 0);
    pageTo(70, 150);
    ASSERT_TRUE(open("Book.txt"));
    EXPECT_EQ(renderer.pageStart, 300);
    pageTo(500, 600);
    ASSERT_TRUE(open("Book.txt")); // the same book again: the page it is on
    EXPECT_EQ(renderer.pageStart, 500);
    ASSERT_TRUE(open("book.txt"));
    EXPECT_EQ(renderer.pageStart, 70);

    // A path that cannot be opened still saves the book being left.
    pageTo(90, 160);
    EXPECT_FALSE(open("missing.txt"));
    renderer.pageStart = 0;
    theReader().loadReadingState();
    EXPECT_EQ(renderer.pageStart, 90);
}

TEST_F(StoreOpenBook, APositionBeyondTheTextOrNegativeOpensTheBook)
{
    ASSERT_TRUE(open("Book.txt"));
    const int length = int(theReader().book().text.length());
    const std::string file = dataFile(U(cacheFileName(books.wfile("Book.txt"))) + ".bst");
    for (int position : {length, length + 1000, -5}) {
        SCOPED_TRACE(position);
        pageTo(0, 0);
        const Bytes stored = FileBytes().i32(1).i32(1).i32(position).i32(-1).bytes;
        writeNew(file, stored);
        ASSERT_TRUE(open("Book.txt"));
        EXPECT_EQ(theReader().renderer().pageStart, position);
        // Nothing is laid out there, so leaving the book writes no new state.
        EXPECT_EQ(theReader().renderer().pageEnd, 0);
        ASSERT_TRUE(open("book.txt"));
        EXPECT_EQ(readFile(file), stored);
    }
}

TEST_F(StoreOpenBook, ABookWhoseNameIsNotUtf8KeepsItsPlace)
{
    const std::string name = testutil::toGb18030("红楼梦") + ".txt";
    writeFile(books.file(name), readFile(books.file("Book.txt")));
    ASSERT_TRUE(theReader().book().openBook(books.wfile(name)));
    pageTo(300, 420);
    ASSERT_TRUE(open("Book.txt"));
    EXPECT_TRUE(testutil::fileExists(dataFile(U(cacheFileName(books.wfile(name))) + ".bst")));
    ASSERT_TRUE(theReader().book().openBook(books.wfile(name)));
    EXPECT_EQ(theReader().renderer().pageStart, 300);
}
