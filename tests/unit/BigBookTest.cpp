// Big books: a synthetic GB18030 book of 1 GiB opens whole, with every
// chapter, and pages from its last chapter to the end and back; a file of
// 2 GiB or more is refused and the book on screen stays.

#include "StoreFixture.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/CellDeviceContext.h"
#include "render/PageRenderer.h"
#include "TestReader.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr uint64_t kBookBytes = kGiB;
constexpr uint64_t kFreeDiskNeeded = 3 * kGiB;
constexpr size_t kWriteChunk = 8u << 20;
// A page of 40 CJK characters by 39 lines in terminal cells (margin 8).
constexpr platform::Rect kClient = {0, 0, 96, 56};
// Pages of the last chapter and the text after it; a bound for the loops.
constexpr int kMaxPages = 100000;

// UTF-16 units of UTF-8 text: one per code point, two past U+FFFF.
uint64_t utf16Units(const std::string& utf8)
{
    uint64_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    for (unsigned char c : utf8)
        n += c >= 0xF0 ? 1 : 0;
    return n;
}

// One chapter's body: paragraphs of a few hundred characters, indented with
// two ideographic spaces, CR LF line ends, a blank line now and then, and a
// character that GB18030 writes in four bytes (U+20000, outside the BMP).
struct Body {
    std::string bytes;  // GB18030
    uint64_t units = 0; // in the text buffer

    Body()
    {
        const std::string pool = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";
        const std::string rare = "\xF0\xA0\x80\x80";
        std::string utf8;
        const size_t poolChars = pool.size() / 3;
        // About 64 KiB once in GB18030, which takes two bytes where UTF-8 takes three.
        for (int p = 0; utf8.size() < 96 * 1024; ++p) {
            std::string line = "　　";
            for (int i = 0; i < 150 + (p * 37) % 300; ++i)
                line += pool.substr(((p + i * 7) % poolChars) * 3, 3);
            line += rare;
            utf8 += line + (p % 5 == 0 ? "\r\n\r\n" : "\r\n");
            units += utf16Units(line) + 1;
        }
        bytes = testutil::toGb18030(utf8);
    }
};

struct BigBook {
    std::string path;
    uint64_t units = 0; // expected text length
    uint32_t chapters = 0;
    int lastChapterOffset = 0;
    std::string lastTitle;
};

// Writes chapters "第N章 标题N" with the same body until the next would pass
// kBookBytes, then one ASCII paragraph that makes the file exactly that long.
BigBook writeBigBook(const std::string& path)
{
    static const Body body;
    BigBook book;
    book.path = path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    std::string buffer;
    uint64_t written = 0;
    auto flush = [&](bool always) {
        if (buffer.size() < kWriteChunk && !always)
            return;
        EXPECT_EQ(::write(fd, buffer.data(), buffer.size()), ssize_t(buffer.size()));
        written += buffer.size();
        buffer.clear();
    };
    for (;;) {
        const std::string title = "第" + std::to_string(book.chapters + 1) + "章 标题" +
                                  std::to_string(book.chapters + 1);
        const std::string heading = testutil::toGb18030(title + "\r\n");
        if (written + buffer.size() + heading.size() + body.bytes.size() > kBookBytes)
            break;
        ++book.chapters;
        book.lastChapterOffset = int(book.units);
        book.lastTitle = title;
        buffer += heading;
        buffer += body.bytes;
        book.units += utf16Units(title) + 1 + body.units;
        flush(false);
    }
    const uint64_t rest = kBookBytes - written - buffer.size();
    if (rest >= 3) {
        buffer += std::string(rest - 2, 'x') + "\r\n";
        book.units += rest - 2 + 1;
    } else {
        buffer += std::string("\r\n").substr(0, rest);
    }
    flush(true);
    ::close(fd);
    EXPECT_EQ(written, kBookBytes);
    return book;
}

uint64_t freeDiskBytes(const std::string& dir)
{
    struct statvfs vfs;
    if (::statvfs(dir.c_str(), &vfs) != 0)
        return 0;
    return uint64_t(vfs.f_bavail) * vfs.f_frsize;
}

// The page in terminal cells, as the command-line tool lays it out.
void setUpPage()
{
    PageRenderer& r = theReader().renderer();
    platform::CellDeviceContext cells;
    r.updateMetrics(kClient);
    r.measureGlyphs(cells);
    ASSERT_GT(r.linesPerPage, 1);
}

class BigBookTest : public testutil::StoreTest {};

} // namespace

TEST_F(BigBookTest, AOneGiBBookOpensWholeAndPagesFromItsLastChapterToTheEndAndBack)
{
    const uint64_t free = freeDiskBytes(root.path());
    if (free < kFreeDiskNeeded)
        GTEST_SKIP() << "needs 3 GiB of free disk for a 1 GiB book in " << root.path() << ", only " << free / (1 << 20)
                     << " MiB free";
    const BigBook big = writeBigBook(root.file("big-gb18030.txt"));
    ASSERT_EQ(testutil::fileExists(big.path), true);

    setUpPage();
    BookText& book = theReader().book();
    ASSERT_TRUE(book.openBook(W(big.path.c_str())));
    EXPECT_EQ(book.loadedEncoding(), Encoding::Gb18030);
    ASSERT_EQ(book.text.length(), big.units);
    const auto& chapters = theReader().chapters().chapterList();
    ASSERT_EQ(chapters.count(), big.chapters);
    EXPECT_EQ(chapters[0].offset, 0);
    EXPECT_EQ(U(theReader().chapters().title(0)), "第1章 标题1");
    EXPECT_EQ(chapters[chapters.count() - 1].offset, big.lastChapterOffset);
    EXPECT_EQ(U(theReader().chapters().title(chapters.count() - 1)), big.lastTitle);

    // Forward from the last chapter's heading to the end page.
    PageRenderer& r = theReader().renderer();
    r.pageStart = big.lastChapterOffset;
    r.layoutPage(false);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(U(r.lines[0].text), big.lastTitle);
    std::vector<int> starts;
    while (!r.lines.empty() && int(starts.size()) < kMaxPages) {
        starts.push_back(r.pageStart);
        r.layoutPage(true);
    }
    ASSERT_TRUE(r.lines.empty()) << "no end page after " << starts.size() << " pages";
    EXPECT_EQ(uint64_t(r.pageStart), big.units);
    EXPECT_GT(starts.size(), 10u);

    // Back from the end page: every page lies before the last, and as many
    // pages back as forward reach the last chapter's heading.
    size_t back = 0;
    int previous = r.pageStart;
    while (r.pageStart > big.lastChapterOffset && int(back) < kMaxPages) {
        r.previousPage();
        ++back;
        ASSERT_LT(r.pageStart, previous);
        ASSERT_FALSE(r.lines.empty());
        previous = r.pageStart;
    }
    EXPECT_EQ(back, starts.size());
    EXPECT_GT(r.pageStart, chapters[chapters.count() - 2].offset);
    EXPECT_EQ(U(theReader().chapters().currentChapterTitle(r.pageEnd)), "") << "the page ends in the last chapter";
}

TEST_F(BigBookTest, FilesOf2GiBOrMoreAreRefusedAndTheBookOnScreenStays)
{
    testutil::TempDir books;
    const std::string small = testutil::copyBook(books, "aqzhengzhuan_pg25332.txt");
    setUpPage();
    BookText& book = theReader().book();
    PageRenderer& r = theReader().renderer();
    ASSERT_TRUE(book.openBook(W(small.c_str())));
    r.layoutPage(true);
    const int pageStart = r.pageStart;
    const uint32_t length = book.text.length();
    const uint32_t chapters = theReader().chapters().chapterList().count();

    // Sparse files: 2 GiB, one byte less (its text could reach 2^31 units,
    // one past the largest text offset), and one whose size in the low 32 bits
    // alone would look like a small book.
    for (uint64_t size : {2 * kGiB, 2 * kGiB - 1, 4 * kGiB + 100}) {
        SCOPED_TRACE(size);
        const std::string huge = books.file("huge-" + std::to_string(size) + ".txt");
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
        ::close(fd);

        EXPECT_FALSE(book.openBook(W(huge.c_str())));
        EXPECT_EQ(U(book.title), "aqzhengzhuan_pg25332");
        EXPECT_EQ(U(book.path), small);
        EXPECT_EQ(book.text.length(), length);
        EXPECT_EQ(theReader().chapters().chapterList().count(), chapters);
        EXPECT_EQ(r.pageStart, pageStart);
        EXPECT_FALSE(r.lines.empty());
        EXPECT_FALSE(book.file.isOpen());
        ::unlink(huge.c_str());
    }
}
