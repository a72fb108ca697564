// Chapter detection: heading kinds, the dominant kind, the current chapter,
// and the list's size per chapter.

#include "TestUtil.h"

#include "book/ChapterMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// A text with each line at its offset (blanks fill the gaps), attached to m,
// which examines the lines there as a load does and builds its list.
void feed(ChapterMgr& m, bs::wstring& text, const std::vector<std::pair<const char*, int>>& lines)
{
    text.clear();
    for (const auto& [line, offset] : lines) {
        while (int(text.length()) < offset)
            text.append(u' ');
        text.append(W(line));
        text.append(u'\n');
    }
    m.attachText(&text);
    m.resetKindCounts();
    for (const auto& [line, offset] : lines)
        m.examineLine(text.data() + offset, W(line).length(), offset);
    m.buildChapterList();
}

int kindsOf(const char* utf8)
{
    ChapterMgr m;
    m.resetKindCounts();
    m.examineLine(W(utf8), 0);
    int kinds = 0;
    for (int kind = ChapterMgr::FirstKind; kind <= ChapterMgr::LastKind; kind <<= 1)
        if (m.kindCount(kind))
            kinds |= kind;
    return kinds;
}

} // namespace

TEST(ChapterMgr, HeadingKinds)
{
    struct Case {
        const char* line;
        int kinds;
    } cases[] = {
        {"第一章 开端", 0x0001},
        {"第 一 章", 0x0001},
        {"第一  章", 0},
        {"第一百二十三万四千章", 0},
        {"第九百九十九章", 0x0001},
        {"第一卷 第一章", 0x0005},
        {"章第一章", 0},
        {"序章", 0},
        {"第章", 0},
        {"1、开端", 0x0800},
        {"12.开端", 0x0400},
        {"1234567890.开端", 0},
        {"\xEF\xBB\xBF第一章", 0x0001},
        {"第十二节", 0x0002},
        {"第二部", 0x0008},
        {"第五回", 0x0200},
        {"第八集", 0x2000},
        {"一章", 0x0010},
        {"5节", 0x0020},
        {"三卷", 0x0040},
        {"二部", 0x0080},
        {"十回", 0x0100},
        {"三、标题", 0x0800},
        {"三丶标题", 0x1000},
        {"\xE3\x80\x80\xE3\x80\x80"
         "一百二十回 终",
         0x0100}, // leading U+3000 blanks are skipped
        // Prose that merely has a numeral before 回 or a separator is no heading.
        {"斗他頑耍一回，又帶", 0},
        {"又說了一回", 0},
        {"他三、四天", 0},
        {"两章", 0},
        {"１章", 0}, // full-width digits are not number characters
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindsOf(c.line), c.kinds) << c.line;
}

TEST(ChapterMgr, TheMostFrequentKindWinsAndTiesGoToTheSmallerBit)
{
    ChapterMgr m;
    bs::wstring text;
    feed(m, text,
         {{"第一卷", 0},
          {"第一章", 10},
          {"第二章", 20},
          {"第二卷", 30},
          {"第三卷", 40},
          {"第三章", 50},
          {"第一卷 第四章", 60}});
    const auto& chapters = m.chapterList();
    // 章: four lines (one also carries 卷), 卷: four lines: a tie goes to 章 (bit 1).
    ASSERT_EQ(chapters.count(), 4u);
    EXPECT_EQ(U(m.title(0)), "第一章");
    EXPECT_EQ(chapters[3].offset, 60);
    EXPECT_EQ(U(m.title(3)), "第一卷 第四章");

    // A load without candidates empties the list.
    m.resetKindCounts();
    m.examineLine(W("正文"), 0);
    m.buildChapterList();
    EXPECT_EQ(m.chapterList().count(), 0u);
}

TEST(ChapterMgr, CurrentChapterTitle)
{
    ChapterMgr m;
    bs::wstring text;
    feed(m, text, {{"第一章 A", 0}, {"第二章 B", 100}, {"第三章 C", 200}});
    struct Case {
        int position;
        const char* title;
    } cases[] = {{0, ""}, {50, "第一章 A"}, {100, "第一章 A"}, {101, "第二章 B"}, {200, "第二章 B"}, {250, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(U(m.currentChapterTitle(c.position)), c.title) << c.position;
    EXPECT_EQ(m.firstChapterAtOrAfter(101), 2u);
    EXPECT_EQ(m.firstChapterAtOrAfter(201), 3u);
}

// The chapter holding a position, as a list of search hits shows it: unlike
// the status line's title, a chapter holds its own first offset and the last
// chapter runs to the end of the book.
TEST(ChapterMgr, ChapterTitleAt)
{
    ChapterMgr m;
    bs::wstring text;
    feed(m, text, {{"第一章 A", 10}, {"第二章 B", 100}, {"第三章 C", 200}});
    struct Case {
        int position;
        const char* title;
    } cases[] = {{0, ""},           {9, ""},           {10, "第一章 A"},       {99, "第一章 A"},
                 {100, "第二章 B"}, {250, "第三章 C"}, {INT32_MAX, "第三章 C"}};
    for (const Case& c : cases)
        EXPECT_EQ(U(m.chapterTitleAt(c.position)), c.title) << c.position;
    EXPECT_EQ(U(ChapterMgr().chapterTitleAt(5)), "");
}

// A book of many headings keeps a few integers per chapter, whatever its
// titles: the list holds no string (nothing a chapter owns on the heap), and
// each title is made from the book's text when it is asked for.
TEST(ChapterMgr, TheListKeepsAFewIntegersPerChapter)
{
    EXPECT_TRUE(std::is_trivially_copyable<ChapterMgr::Chapter>::value);
    EXPECT_LE(sizeof(ChapterMgr::Chapter), 16u);

    constexpr int kHeadings = 20000;
    ChapterMgr m;
    bs::wstring text;
    std::vector<std::string> lines;
    std::vector<std::pair<const char*, int>> fed;
    for (int i = 1; i <= kHeadings; ++i)
        lines.push_back("第" + std::to_string(i) + "章 " + std::string(size_t(i % 20), 'x'));
    int offset = 0;
    for (const std::string& line : lines) {
        fed.emplace_back(line.c_str(), offset);
        offset += int(W(line.c_str()).length()) + 1;
    }
    feed(m, text, fed);
    const ChapterEntries& chapters = m.chapterList();
    ASSERT_EQ(chapters.count(), uint32_t(kHeadings));
    // The list's storage: its entries, with what growing by doubling leaves.
    EXPECT_LE(uint64_t(chapters.capacity()) * sizeof(ChapterMgr::Chapter), 2u * 16u * kHeadings + 16u);
    for (int i : {0, 1, kHeadings / 2, kHeadings - 1})
        EXPECT_EQ(U(m.title(uint32_t(i))), lines[size_t(i)]) << i;
}
