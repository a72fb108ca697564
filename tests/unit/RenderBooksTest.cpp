// Paging through real books with the terminal-cell metric: forward from 0 to
// the end page, page after page, and back to 0; and `paivo-cli page` and
// `paivo-cli text`, plain and as the window shows a book (typeset, in
// another script).

#include "RenderFixture.h"

#include "platform/CellDeviceContext.h"
#include "platform/DataRoot.h"
#include "TestReader.h"

#include <climits>

using testutil::linesOf;
using testutil::TempDir;

namespace {

const char* const kBooks[] = {
    "aqzhengzhuan_pg25332.txt",   "chaolinbitan_utf8bom.txt", "hongloumeng_pg24264.txt",
    "jingshitongyan_pg24141.txt", "xiyouji_gb18030.txt",
};

class RenderBooks : public testutil::RenderFixture, public ::testing::WithParamInterface<const char*> {};

// Runs paivo-cli and returns its standard output.
std::string runCli(const std::string& args)
{
    const std::string command = std::string(PAIVO_CLI) + " " + args;
    int status = 0;
    const std::string out = testutil::runCommand(command, status);
    EXPECT_EQ(status, 0) << command;
    return out;
}

} // namespace

TEST_P(RenderBooks, PageForwardToTheEndAndBackToZero)
{
    ASSERT_TRUE(theReader().book().openBook(io::utf8ToWideString(testutil::copyBook(dir, GetParam()).c_str())));
    const int L = int(theReader().book().text.length());
    PageRenderer& r = theReader().renderer();
    platform::CellDeviceContext cells;
    r.margin = 0;
    r.lineSpacing = 0;
    r.measureGlyphs(cells);
    r.updateMetrics({0, 0, 80, 25});
    ASSERT_EQ(r.lineWidth, 80);
    ASSERT_EQ(r.linesPerPage, 24);

    r.pageStart = 0;
    r.layoutPage(false);
    int pages = 0;
    while (r.pageStart < L) {
        ASSERT_FALSE(r.lines.empty()) << r.pageStart;
        ASSERT_GT(r.pageEnd, r.pageStart);
        for (const CLine& line : r.lines) {
            int cellsUsed = 0;
            for (uint32_t i = 0; i < line.text.length(); ++i)
                cellsUsed += line.text[i] < 0x100 ? 1 : 2;
            ASSERT_LE(cellsUsed, 80);
        }
        const int end = r.pageEnd;
        r.layoutPage(true);
        ASSERT_EQ(r.pageStart, end);
        ++pages;
    }
    EXPECT_EQ(r.pageStart, L) << "the end page";
    EXPECT_TRUE(r.lines.empty());
    EXPECT_GT(pages, 10);

    int back = 0;
    while (r.pageStart > 0) {
        const int before = r.pageStart;
        r.previousPage();
        ASSERT_LT(r.pageStart, before);
        ASSERT_GE(r.pageStart, 0);
        ++back;
    }
    // Each step back is one page, so the way back is about as long.
    EXPECT_GE(back, pages * 9 / 10);
    EXPECT_LE(back, pages + 1);

    // Any number of pages at once: the same pages, and no move counted once
    // the page stops at either end.
    EXPECT_EQ(r.turnPages(INT_MAX), pages);
    EXPECT_EQ(r.pageStart, L);
    EXPECT_EQ(r.turnPages(1), 0);
    EXPECT_EQ(r.turnPages(-int64_t(INT_MAX)), back);
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_EQ(r.turnPages(-1), 0);
}

INSTANTIATE_TEST_SUITE_P(Books, RenderBooks, ::testing::ValuesIn(kBooks));

TEST_F(RenderBooks, CliPrintsAPage)
{
    const std::string book = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    const std::vector<std::string> page = linesOf(runCli("page " + book + " --cols 60 --rows 8"));
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page[0], "pageStart=0 pageEnd=181 progress=0.00");
    EXPECT_EQ(page[1], "chapter=");
    EXPECT_EQ(page[2], "　　[西游记 / 吴承恩（明） 著 ]");

    const std::vector<std::string> second = linesOf(runCli("page " + book + " --cols 60 --rows 8 --next 1"));
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[0], "pageStart=181 pageEnd=330 progress=0.02");
    EXPECT_EQ(second[1], "chapter=　　上卷 第一回　灵根育孕源流出　心性修持大道生");
    EXPECT_EQ(second[2], "　　上卷 第一回　灵根育孕源流出　心性修持大道生");

    const std::vector<std::string> back = linesOf(runCli("page " + book + " --cols 60 --rows 8 --at 181 --prev 1"));
    EXPECT_EQ(back, page);
}

// A rules file cleans what text and page print: the heading lines go (the
// page starts where the book's own offsets say), 猴 shows as another
// character, and a rule PCRE2 would read otherwise is named and left out.
TEST_F(RenderBooks, CliCleansWithARulesFile)
{
    const std::string book = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    const std::string rules = dir.file("rules.json");
    testutil::writeFile(rules, R"([
      {"name": "回目", "pattern": "^.*第.{1,5}回.*$", "replacement": "", "isRegex": true, "id": 5},
      {"name": "猴", "pattern": "猴", "replacement": "猿", "isRegex": false},
      {"name": "交集", "pattern": "[a&&b]", "isRegex": true}
    ])");
    const std::string text = runCli("text " + book + " --rules-file " + rules + " 2>/dev/null");
    const std::string plain = runCli("text " + book);
    EXPECT_EQ(text.find("第一回"), std::string::npos);
    EXPECT_EQ(text.find("猴"), std::string::npos);
    EXPECT_NE(plain.find("猴"), std::string::npos);
    EXPECT_NE(text.find("猿"), std::string::npos);
    EXPECT_LT(linesOf(text).size(), linesOf(plain).size());

    // The heading line 上卷 第一回… starting the second page is not shown;
    // the page after it starts at a line of the book.
    const std::vector<std::string> page = linesOf(
        runCli("page " + book + " --cols 60 --rows 8 --next 1 --rules-file " + rules + " 2>/dev/null"));
    ASSERT_EQ(page.size(), 10u);
    EXPECT_EQ(page[0], "pageStart=206 pageEnd=360 progress=0.03");
    EXPECT_EQ(page[2], "　　本章字数:7529");
    const std::vector<std::string> back = linesOf(
        runCli("page " + book + " --cols 60 --rows 8 --at 206 --prev 1 --rules-file " + rules + " 2>/dev/null"));
    ASSERT_GE(back.size(), 1u);
    EXPECT_EQ(back[0].rfind("pageStart=0 pageEnd=206 ", 0), 0u) << back[0];

    int status = 0;
    const std::string named = testutil::runCommand(
        std::string(PAIVO_CLI) + " page " + book + " --rules-file " + rules + " 2>&1 >/dev/null", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(named.find("rule 3 (交集) left out: Java 的字符类交集"), std::string::npos) << named;

    testutil::writeFile(rules, "[{\"pattern\": 1}]");
    const std::string refused = testutil::runCommand(
        std::string(PAIVO_CLI) + " text " + book + " --rules-file " + rules + " 2>&1", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(refused, "paivo-cli: " + rules + ": 第 1 行：这个字段应是字符串或 null\n");
}

TEST_F(RenderBooks, CliPagesToTheEndAndBack)
{
    ASSERT_TRUE(
        theReader().book().openBook(io::utf8ToWideString(testutil::copyBook(dir, "aqzhengzhuan_pg25332.txt").c_str())));
    const int L = int(theReader().book().text.length());
    const std::string book = dir.file("aqzhengzhuan_pg25332.txt");

    const std::vector<std::string> end = linesOf(runCli("page " + book + " --next 100000"));
    ASSERT_EQ(end.size(), 2u) << "the end page has no lines";
    EXPECT_EQ(end[0].rfind("pageStart=" + std::to_string(L) + " ", 0), 0u) << end[0];

    const std::vector<std::string> start = linesOf(
        runCli("page " + book + " --at " + std::to_string(L) + " --prev 100000"));
    ASSERT_GE(start.size(), 3u);
    EXPECT_EQ(start[0].rfind("pageStart=0 ", 0), 0u) << start[0];
    EXPECT_EQ(start, linesOf(runCli("page " + book)));

    // The largest count there is stops at either end as well.
    EXPECT_EQ(linesOf(runCli("page " + book + " --next 2147483647")), end);
    EXPECT_EQ(linesOf(runCli("page " + book + " --at " + std::to_string(L) + " --prev 2147483647")), start);
}

// The page as the window sets it: 推荐排版 indents every body paragraph two
// em (U+3000 twice on the cell metric), and lines break after conversion;
// the status line's chapter title and the text are in the script, the
// classical phrase as the built-in exceptions show it.
TEST_F(RenderBooks, CliPrintsThePageAsShown)
{
    const std::string book = dir.file("sanguo.txt");
    testutil::writeFile(book, std::string("第一回 宴桃园豪杰三结义\n"
                                          "  话说天下大势，分久必合，合久必分。周末七国分争，并入于秦。\n"
                                          "\n"
                                          "  及秦灭之后，楚、汉分争，又并入于汉。\n"
                                          "第二回 张翼德怒鞭督邮\n"
                                          "  且说董卓字仲颖，陇西临洮人也。\n"
                                          "第三回 议温明董卓叱丁原\n"
                                          "  且说曹操当日对何进曰。\n"));
    const std::vector<std::string> tw = linesOf(
        runCli("page " + book + " --cols 30 --rows 8 --typeset recommended --script tw"));
    const std::vector<std::string> expected = {
        "pageStart=0 pageEnd=93 progress=0.00",
        "chapter=第二回 張翼德怒鞭督郵",
        "第一回 宴桃園豪傑三結義",
        "　　話說天下大勢，分久必合，合",
        "久必分。周末七國分爭，併入於",
        "秦。",
        "　　及秦滅之後，楚、漢分爭，又",
        "併入於漢。",
        "第二回 張翼德怒鞭督郵",
        "　　且說董卓字仲穎，隴西臨洮人",
    };
    EXPECT_EQ(tw, expected);

    // Without typesetting the file's own blanks stay; without a script, the
    // book's characters; both off is the plain page.
    const std::vector<std::string> hk = linesOf(runCli("page " + book + " --cols 30 --rows 8 --script hk"));
    ASSERT_GE(hk.size(), 4u);
    EXPECT_EQ(hk[3], "  話説天下大勢，分久必合，合久");
    const std::vector<std::string> typeset = linesOf(
        runCli("page " + book + " --cols 30 --rows 8 --typeset recommended"));
    ASSERT_GE(typeset.size(), 4u);
    EXPECT_EQ(typeset[3], "　　话说天下大势，分久必合，合");
    EXPECT_EQ(linesOf(runCli("page " + book + " --cols 30 --rows 8 --typeset off --script original")),
              linesOf(runCli("page " + book + " --cols 30 --rows 8")));
}

// Two pages side by side are the page and the one after it, each half the
// columns less the gutter of one wide character: a heading at the foot of
// the left page goes over to the right one as it goes to the next page.
TEST_F(RenderBooks, CliTwoPagesAreAPageAndTheNext)
{
    const std::string book = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    for (const char* at : {"0", "20000", "700000"}) {
        const std::string common = "page " + book + " --rows 12 --typeset recommended --at " + std::string(at);
        std::vector<std::string> left = linesOf(runCli(common + " --cols 30"));
        std::vector<std::string> right = linesOf(runCli(common + " --cols 30 --next 1"));
        const std::vector<std::string> two = linesOf(runCli(common + " --cols 62 --mode two"));
        ASSERT_GE(left.size(), 3u);
        ASSERT_GE(right.size(), 3u);
        // pageStart of the first, pageEnd of the second; the chapter at the
        // spread's end.
        const std::string end = right[0].substr(right[0].find(" pageEnd="));
        std::vector<std::string> expected = {left[0].substr(0, left[0].find(" pageEnd=")) +
                                                 end.substr(0, end.find(" progress=")) +
                                                 left[0].substr(left[0].find(" progress=")),
                                             right[1]};
        expected.insert(expected.end(), left.begin() + 2, left.end());
        expected.push_back("--- page 2 ---");
        expected.insert(expected.end(), right.begin() + 2, right.end());
        EXPECT_EQ(two, expected) << "at " << at;
    }
}

// Scrolled by K rows, the view shows the rows it showed from the K+1st on,
// then the rows below them, across a chapter's start; K rows back up it
// shows what it showed.
TEST_F(RenderBooks, CliScrollMovesTheViewByRows)
{
    const std::string book = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    for (const char* at : {"0", "20000", "700000"}) {
        const std::string common = "page " + book + " --rows 12 --cols 30 --typeset recommended --mode scroll --at " +
                                   std::string(at);
        const std::vector<std::string> view = linesOf(runCli(common));
        const std::vector<std::string> twice = linesOf(runCli(common + " --rows 24"));
        const std::vector<std::string> down = linesOf(runCli(common + " --next 5"));
        ASSERT_EQ(view.size(), 14u) << at;
        ASSERT_EQ(down.size(), 14u) << at;
        ASSERT_EQ(twice.size(), 26u) << at;
        EXPECT_EQ(std::vector<std::string>(down.begin() + 2, down.end()),
                  std::vector<std::string>(twice.begin() + 7, twice.begin() + 19))
            << at;
        EXPECT_EQ(std::vector<std::string>(view.begin() + 2, view.end()),
                  std::vector<std::string>(twice.begin() + 2, twice.begin() + 14))
            << at;
    }
    // Up from the middle and back down: where it started.
    const std::string common = "page " + book + " --rows 12 --cols 30 --typeset recommended --mode scroll";
    const std::vector<std::string> here = linesOf(runCli(common + " --at 300000"));
    const std::vector<std::string> up = linesOf(runCli(common + " --at 300000 --prev 40"));
    const std::string upStart = up[0].substr(10, up[0].find(' ') - 10);
    const std::vector<std::string> back = linesOf(runCli(common + " --at " + upStart + " --next 40"));
    EXPECT_EQ(back, here);
}

// Vertical pages print their columns in reading order: R characters each,
// C of them, and the next page goes on where the last column ended.
TEST_F(RenderBooks, CliVerticalPrintsTheColumnsInReadingOrder)
{
    const std::string book = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    const std::string common = "page " + book + " --cols 8 --rows 10 --mode vertical --at 20000";
    const std::vector<std::string> first = linesOf(runCli(common));
    const std::vector<std::string> next = linesOf(runCli(common + " --next 1"));
    ASSERT_EQ(first.size(), 2u + 8u);
    for (size_t i = 2; i < first.size(); ++i) {
        EXPECT_GE(first[i].size(), 8u * 3) << first[i];
        EXPECT_LE(first[i].size(), 10u * 3) << first[i];
    }
    const std::string end = first[0].substr(first[0].find("pageEnd=") + 8);
    EXPECT_EQ(next[0].rfind("pageStart=" + end.substr(0, end.find(' ')) + " ", 0), 0u) << next[0];
}

// `text` as shown is the pages' text: one line per paragraph with its indent,
// and the lines of every page of the book, joined, give the same units (the
// window's layout, paged from start to end with the same options).
TEST_F(RenderBooks, CliTextAsShownIsThePagesText)
{
    const std::string book = testutil::copyBook(dir, "hongloumeng_pg24264.txt");
    const std::string shown = runCli("text " + book + " --typeset recommended --script simplified");
    const std::vector<std::string> paragraphs = linesOf(shown);
    ASSERT_GT(paragraphs.size(), 1000u);
    EXPECT_EQ(paragraphs[2].rfind("　　此开卷第一回也．作者自云：", 0), 0u) << paragraphs[2];
    std::string joined;
    for (const std::string& p : paragraphs) {
        size_t from = 0;
        while (p.compare(from, 3, "　") == 0)
            from += 3;
        joined += p.substr(from);
    }

    ASSERT_TRUE(theReader().book().openBook(io::utf8ToWideString(book.c_str())));
    PageRenderer& r = theReader().renderer();
    platform::CellDeviceContext cells;
    r.margin = 0;
    r.lineSpacing = 0;
    r.measureGlyphs(cells);
    r.updateMetrics({0, 0, 80, 25});
    r.setTypeset(TypesetOptions::recommended());
    r.setScript(Script::Simplified);
    r.pageStart = 0;
    r.layoutPage(false);
    std::string paged;
    for (int pages = 0; !r.lines.empty() && pages < 100000; ++pages) {
        for (const CLine& line : r.lines)
            paged += testutil::U(line.text);
        r.layoutPage(true);
    }
    EXPECT_EQ(paged.size(), joined.size());
    EXPECT_TRUE(paged == joined) << "the text and the pages part where they first differ";
}
