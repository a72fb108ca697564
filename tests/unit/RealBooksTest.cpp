// The loader and chapter detection on real books: encodings, chapter lists,
// and text that matches the file's non-empty lines.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using testutil::TempDir;
using testutil::U;

namespace {

// The file's non-empty lines, decoded by the C library, each followed by LF.
std::string expectedText(const std::string& bytes, bool gb18030)
{
    return testutil::nonEmptyLines(gb18030 ? testutil::fromGb18030(bytes) : bytes);
}

struct RealBook {
    const char* file;
    Encoding encoding;
    unsigned chapters;
    const char* first;
    const char* last;
};

const RealBook kBooks[] = {
    {"aqzhengzhuan_pg25332.txt", Encoding::Utf8, 9, "第一章　序", "　　第九章　大　團　圓"},
    // 卷一 puts the number after 卷, which no heading rule knows.
    {"chaolinbitan_utf8bom.txt", Encoding::Utf8, 0, nullptr, nullptr},
    // 120 回; the rules also take three prose lines that hold 第…回.
    {"hongloumeng_pg24264.txt", Encoding::Utf8, 124, "第一回　甄士隱夢幻識通靈　賈雨村風塵怀閨秀",
     "第一二零回　　甄士隱詳說太虛情　賈雨村歸結紅樓夢"},
    {"jingshitongyan_pg24141.txt", Encoding::Utf8, 40, "第一卷\u00A0\u00A0\u00A0\u00A0俞伯牙摔琴謝知音",
     "第四十卷\u00A0\u00A0\u00A0\u00A0旌陽宮鐵樹鎮妖"},
    {"xiyouji_gb18030.txt", Encoding::Gb18030, 100, "　　上卷 第一回　灵根育孕源流出　心性修持大道生",
     "　　下卷 第一百回　径回东土　五圣成真"},
};

// Names the book in test output instead of dumping its bytes.
void PrintTo(const RealBook& book, std::ostream* out) { *out << book.file; }

} // namespace

class RealBooks : public ::testing::TestWithParam<RealBook> {};

TEST_P(RealBooks, EncodingChaptersAndText)
{
    const RealBook& b = GetParam();
    TempDir dir;
    const std::string path = testutil::copyBook(dir, b.file);
    ChapterMgr chapterList;
    BookText book(chapterList);
    ASSERT_TRUE(book.openFile(io::utf8ToWideString(path.c_str())));
    ASSERT_TRUE(book.load());
    EXPECT_EQ(book.loadedEncoding(), b.encoding);

    const auto& chapters = chapterList.chapterList();
    ASSERT_EQ(chapters.count(), b.chapters);
    if (b.chapters) {
        EXPECT_EQ(U(chapterList.title(0)), b.first);
        EXPECT_EQ(U(chapterList.title(b.chapters - 1)), b.last);
        for (uint32_t i = 0; i < chapters.count(); ++i)
            EXPECT_EQ(book.text[uint32_t(chapters[i].offset)], chapterList.title(i)[0])
                << "offset points at the heading";
    }
    const testutil::Bytes raw = testutil::readFile(path);
    EXPECT_EQ(U(book.text), expectedText(std::string(raw.begin(), raw.end()), b.encoding == Encoding::Gb18030));
}

INSTANTIATE_TEST_SUITE_P(Books, RealBooks, ::testing::ValuesIn(kBooks),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 6); });
