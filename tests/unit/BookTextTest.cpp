// Opening a book: names, failure keeps the current book, the window steps, the
// forced encoding, the size limit.

#include "FakeWindow.h"
#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

using testutil::FakeWindow;
using testutil::TempDir;
using testutil::U;
using testutil::W;
using testutil::writeFile;

namespace {

class OpenBook : public ::testing::Test {
protected:
    void SetUp() override { platform::setDataRoot(io::utf8ToWideString(data.path().c_str())); }
    void TearDown() override
    {
        endReader();
        platform::setDataRoot(bs::wstring());
    }
    TempDir data;
    TempDir books;
};

} // namespace

TEST_F(OpenBook, NamesWindowStepsAndClosedFile)
{
    FakeWindow window;
    writeFile(books.file("小说.txt"), "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\nabc\n");
    BookText& book = theReader().book();
    book.openOptions.encoding = Encoding::Utf8;
    ASSERT_TRUE(book.openBook(books.wfile("小说.txt")));
    EXPECT_EQ(U(book.title), "小说");
    EXPECT_EQ(U(book.fileName), "小说.txt");
    EXPECT_EQ(U(book.path), books.file("小说.txt"));
    EXPECT_FALSE(book.openOptions.encoding);
    EXPECT_FALSE(book.file.isOpen());
    EXPECT_EQ(U(theReader().defaultTitle()), "小说 - 墨舟TXT阅读器  -  开心墨舟每一天");
    // The book left, then the new page shown, and the book told opened last
    // (when its page and its place are there to be shown).
    EXPECT_EQ(window.calls, (std::vector<std::string>{"bookClosing", "pageUpdated", "bookOpened"}));
    EXPECT_EQ(theReader().shelf().history.head()->value.title, book.title) << "in the history";

    // The book lives in memory: the file can go.
    ASSERT_EQ(::unlink(books.file("小说.txt").c_str()), 0);
    EXPECT_EQ(U(book.text), "第一章\nabc\n");
}

TEST_F(OpenBook, AFailedOpenKeepsTheCurrentBookAndClearsTheForcedEncoding)
{
    FakeWindow window;
    writeFile(books.file("a.txt"), "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\n");
    BookText& book = theReader().book();
    ASSERT_TRUE(book.openBook(books.wfile("a.txt")));
    window.calls.clear();

    book.openOptions.encoding = Encoding::Utf16LE;
    EXPECT_FALSE(book.openBook(books.wfile("missing.txt")));
    EXPECT_FALSE(book.openBook(io::utf8ToWideString(books.path().c_str()))); // a folder
    EXPECT_EQ(U(book.title), "a");
    EXPECT_EQ(U(book.text), "第一章\n");
    EXPECT_EQ(theReader().chapters().chapterList().count(), 1u);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "bookOpened"), 0) << "nothing new to show";

    // The encoding was forced for the book that could not be opened: the
    // next book is detected as usual (GB18030 here, not UTF-16).
    EXPECT_FALSE(book.openOptions.encoding);
    writeFile(books.file("gb.txt"), testutil::toGb18030("第二章\n"));
    ASSERT_TRUE(book.openBook(books.wfile("gb.txt")));
    EXPECT_EQ(U(book.text), "第二章\n");
}

TEST_F(OpenBook, BooksOf2GiBOrMoreAreRefused)
{
    writeFile(books.file("small.txt"), std::string("small\n"));
    BookText& book = theReader().book();
    ASSERT_TRUE(book.openBook(books.wfile("small.txt")));
    // A sparse file: no disk space is used.
    const std::string big = books.file("big.txt");
    writeFile(big, std::string());
    ASSERT_EQ(::truncate(big.c_str(), BookText::kMaxFileSize), 0);
    EXPECT_FALSE(book.openBook(books.wfile("big.txt")));
    EXPECT_EQ(U(book.title), "small");
    EXPECT_EQ(U(book.text), "small\n");
}

TEST_F(OpenBook, CaptionRule)
{
    writeFile(books.file("noext"), std::string("x\n"));
    ASSERT_TRUE(theReader().book().openBook(books.wfile("noext")));
    EXPECT_EQ(U(theReader().book().title), "noext");
    theReader().renderer().windowTitle = u"我的书房";
    EXPECT_EQ(U(theReader().defaultTitle()), "我的书房");
    theReader().renderer().windowTitle = u"";
    EXPECT_EQ(U(theReader().defaultTitle()), "noext - 墨舟TXT阅读器  -  开心墨舟每一天");
    endReader();
    EXPECT_EQ(U(theReader().defaultTitle()), "墨舟TXT阅读器  -  开心墨舟每一天");
}

TEST_F(OpenBook, ANameThatIsNotUtf8IsKeptWhole)
{
    // 红楼梦.txt named in GBK, as archives made on Windows unpack.
    const std::string name = testutil::toGb18030("红楼梦") + ".txt";
    writeFile(books.file(name), "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\nabc\n");
    BookText& book = theReader().book();
    ASSERT_TRUE(book.openBook(books.wfile(name)));
    EXPECT_EQ(io::wideToPath(book.path), books.file(name));
    EXPECT_EQ(io::wideToPath(book.fileName), name);
    EXPECT_TRUE(book.title == io::pathToWide(testutil::toGb18030("红楼梦")));
    EXPECT_EQ(U(book.text), "第一章\nabc\n");

    int status = -1;
    const std::string info = testutil::runCommand(std::string(PAIVO_CLI) + " info '" + books.file(name) + "'", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(info.find("chapters=1 "), std::string::npos) << info;
}

TEST_F(OpenBook, ANamedPipeIsRefusedAtOnce)
{
    // Nobody writes to the pipe: an open that waited for a writer would never
    // return, and `timeout` would end the tool with status 124.
    const std::string pipe = books.file("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string command = std::string("timeout 20 ") + PAIVO_CLI + " info '" + pipe + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 1) << "the usual cannot-open answer";

    writeFile(books.file("a.txt"), std::string("abc\n"));
    BookText& book = theReader().book();
    ASSERT_TRUE(book.openBook(books.wfile("a.txt")));
    EXPECT_FALSE(book.openBook(io::pathToWide(pipe)));
    EXPECT_EQ(U(book.title), "a");
}
