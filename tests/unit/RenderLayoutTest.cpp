// Line layout and pagination on the fake device context: line
// breaking, the 1024-unit limit, the page, the end page, moving back one page.

#include "FakeWindow.h"
#include "RenderFixture.h"
#include "TestReader.h"

#include <random>

using testutil::FakeWindow;
using testutil::repeat;

namespace {

class RenderLayout : public testutil::RenderFixture {};

std::vector<int> toVector(const bs::array<int>& a) { return std::vector<int>(a.begin(), a.end()); }

struct LineSpan {
    std::string text;
    int start;
    int end;
    bool operator==(const LineSpan& o) const { return text == o.text && start == o.start && end == o.end; }
};

std::ostream& operator<<(std::ostream& os, const LineSpan& l)
{
    return os << "{" << l.text << ", " << l.start << ", " << l.end << "}";
}

std::vector<LineSpan> spans()
{
    std::vector<LineSpan> out;
    for (const CLine& line : theReader().renderer().lines)
        out.push_back({testutil::U(line.text), line.start, line.end});
    return out;
}

} // namespace

TEST_F(RenderLayout, TenCharactersOnA100PixelLineBreakSixAndFour)
{
    setBook(u"一二三四五六七八九十\n");
    dc.wideWidth = 16;
    PageRenderer& r = measured(dc, 100, 10);
    r.layoutPage(false);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"一二三四五六", 0, 6}, {"七八九十", 6, 11}}));
    EXPECT_EQ(r.pageEnd, 11);

    const std::u16string paragraph = u"一二三四五六七八九十";
    EXPECT_EQ(toVector(r.paragraphLineStarts(paragraph.data(), 10, 40)), (std::vector<int>{40, 46}));
    EXPECT_TRUE(r.paragraphLineStarts(paragraph.data(), 0, 40).empty());
}

TEST_F(RenderLayout, AGlyphThatExactlyFillsTheLineStays)
{
    setBook(u"一二三四五六\n");
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 10);
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"一二三四五", "六"}));
    const std::u16string p = u"一二三四五六";
    EXPECT_EQ(toVector(r.paragraphLineStarts(p.data(), 6, 0)), (std::vector<int>{0, 5}));

    r.lineWidth = 99; // one pixel less: the fifth moves to the next line
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"一二三四", "五六"}));
    EXPECT_EQ(toVector(r.paragraphLineStarts(p.data(), 6, 0)), (std::vector<int>{0, 4}));
}

TEST_F(RenderLayout, AFullLineConsumesItsLineFeed)
{
    setBook(u"一二三四五\n六\n");
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 10);
    r.layoutPage(false);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"一二三四五", 0, 6}, {"六", 6, 8}}));
}

TEST_F(RenderLayout, TheUnitLimitLeavesTheLineFeedToACallThatStoresNoLine)
{
    setBook(repeat(u'a', 1024) + u"\nb\n");
    dc.narrowWidth = 1;
    PageRenderer& r = measured(dc, 5000, 2);
    r.layoutPage(false);
    // Call 1 ends after 1024 units, call 2 consumes the line feed alone.
    ASSERT_EQ(r.lines.count(), 1u);
    EXPECT_EQ(r.lines[0].start, 0);
    EXPECT_EQ(r.lines[0].end, 1024);
    EXPECT_EQ(r.pageEnd, 1025);

    r.linesPerPage = 3;
    r.layoutPage(false);
    ASSERT_EQ(r.lines.count(), 2u);
    EXPECT_EQ(r.lines[1].start, 1025);
    EXPECT_EQ(r.lines[1].end, 1027);
}

TEST_F(RenderLayout, TwoLineFeedsInARowCountALine)
{
    setBook(u"a\n\nb\n");
    PageRenderer& r = measured(dc, 100, 2);
    r.layoutPage(false);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"a", 0, 2}}));
    EXPECT_EQ(r.pageEnd, 3);
}

TEST_F(RenderLayout, TextWithoutFinalLineFeedEndsTheBook)
{
    setBook(u"abc");
    PageRenderer& r = measured(dc, 100, 5);
    int p = 0;
    EXPECT_FALSE(r.layoutLine(p));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"abc", 0, 3}}));
    EXPECT_FALSE(r.layoutLine(p)); // at the end: nothing stored
    EXPECT_EQ(r.lines.count(), 1u);

    r.layoutPage(false);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"abc", 0, 3}}));
    EXPECT_EQ(r.pageEnd, 3);
    r.layoutPage(true); // the end page
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.pageStart, 3);
    EXPECT_EQ(r.pageEnd, 3);
    r.layoutPage(true); // stays there
    EXPECT_EQ(r.pageStart, 3);
    EXPECT_TRUE(r.lines.empty());
}

TEST_F(RenderLayout, LongParagraphOfNarrowGlyphs)
{
    const std::u16string text = repeat(u'a', 1500) + u"\n";
    setBook(text);
    dc.narrowWidth = 1;
    PageRenderer& r = measured(dc, 2000, 5);
    int p = 0;
    EXPECT_TRUE(r.layoutLine(p));
    EXPECT_EQ(p, 1024);
    EXPECT_EQ(r.lines[0].text.length(), 1024u);
    // Line starts know no unit limit: one line.
    EXPECT_EQ(toVector(r.paragraphLineStarts(text.data(), 1500, 0)), (std::vector<int>{0}));
}

TEST_F(RenderLayout, NulUnitsTakeNoWidthAndAreNotPlacedButCount)
{
    setBook(std::u16string(u"a\0b\n", 4));
    dc.narrowWidth = 10;
    PageRenderer& r = measured(dc, 20, 5);
    r.layoutPage(false);
    EXPECT_EQ(spans(), (std::vector<LineSpan>{{"ab", 0, 4}}));
    const char16_t para[] = {u'a', 0, 0, u'b', u'c'};
    EXPECT_EQ(toVector(r.paragraphLineStarts(para, 5, 0)), (std::vector<int>{0, 4}));

    // 1023 units and a NUL reach the limit: b goes to the next line.
    setBook(repeat(u'a', 1023) + std::u16string(1, u'\0') + u"b\n");
    dc.narrowWidth = 1;
    r.widthsMeasured = false;
    measured(dc, 5000, 5).layoutPage(false);
    ASSERT_EQ(r.lines.count(), 2u);
    EXPECT_EQ(r.lines[0].text.length(), 1023u);
    EXPECT_EQ(r.lines[0].end, 1024);
    EXPECT_EQ(testutil::U(r.lines[1].text), "b");
}

TEST_F(RenderLayout, LayoutPageAdvancesAndComputesProgress)
{
    setBook(repeat(u'字', 9999) + u"\n");   // L = 10000
    PageRenderer& r = measured(dc, 160, 3); // 10 per line
    r.pageStart = 2500;
    r.layoutPage(false);
    EXPECT_FLOAT_EQ(r.progress, 25.0f);
    EXPECT_EQ(r.pageEnd, 2530);
    r.layoutPage(true);
    EXPECT_EQ(r.pageStart, 2530);
    EXPECT_EQ(r.pageEnd, 2560);
    EXPECT_FLOAT_EQ(r.progress, 25.3f);
    for (const CLine& line : r.lines) {
        EXPECT_GE(line.start, r.pageStart);
        EXPECT_LE(line.end, r.pageEnd);
    }
}

TEST_F(RenderLayout, ALayoutFillsAPageOfItsOwnAsTheRendererPagesOn)
{
    // A second page beside the one on screen (the way two pages side by
    // side are laid out): the renderer's metrics, a page of its own.
    setBook(u"第一章\n　　一二三四五六七八九十一二三四五六七八九十，一二三。\n　　四五六七八九十。\n" +
            repeat(u'字', 300) + u"\n");
    for (const bool typeset : {false, true}) {
        SCOPED_TRACE(typeset ? "typeset" : "plain");
        PageRenderer& r = measured(dc, 160, 4);
        r.setTypeset(typeset ? TypesetOptions::recommended() : TypesetOptions());
        r.resetPosition();
        r.layoutPage(false);
        const std::vector<LineSpan> first = spans();

        ShownPage beside;
        PageLayout layout(r, beside);
        layout.attach(r.book());
        layout.setTypeset(r.typesetOptions());
        beside.pageStart = r.pageEnd;
        layout.layoutPage(false);
        EXPECT_EQ(spans(), first) << "the page on screen stays as it was";

        r.layoutPage(true);
        ASSERT_EQ(beside.lines.count(), r.lines.count());
        for (uint32_t i = 0; i < r.lines.count(); ++i) {
            EXPECT_EQ(testutil::U(beside.lines[i].text), testutil::U(r.lines[i].text));
            EXPECT_EQ(beside.lines[i].start, r.lines[i].start);
            EXPECT_EQ(beside.lines[i].y, r.lines[i].y);
        }
        EXPECT_EQ(beside.pageEnd, r.pageEnd);
    }
}

TEST_F(RenderLayout, PositionsAtOrBeyondTheEndShowTheEndPage)
{
    setBook(u"一二三\n四五六\n");
    PageRenderer& r = measured(dc, 100, 5);
    FakeWindow window;
    r.layoutPage(false);
    const float progress = r.progress;
    const int pageEnd = r.pageEnd;
    window.calls.clear();
    for (int start : {8, 9, 1000, -1, -100}) {
        r.pageStart = start;
        r.layoutPage(false);
        EXPECT_TRUE(r.lines.empty()) << start;
        EXPECT_EQ(r.pageEnd, pageEnd) << start;
        EXPECT_EQ(r.progress, progress) << start;
    }
    EXPECT_TRUE(window.calls.empty()) << "the end page publishes no status";
}

TEST_F(RenderLayout, NextFromAnEndPageReachedByAJumpStaysThere)
{
    // Paging forward once leaves pageEnd inside the book; a jump to (or past)
    // the end must not make the next page go back there.
    setBook(repeat(u'字', 40) + u"\n" + repeat(u'书', 40) + u"\n");
    PageRenderer& r = measured(dc, 150, 2);
    r.layoutPage(false);
    r.layoutPage(true);
    ASSERT_GT(r.pageEnd, 0);
    for (int start : {82, 100}) {
        r.pageStart = start;
        r.layoutPage(false);
        ASSERT_TRUE(r.lines.empty()) << start;
        r.layoutPage(true);
        EXPECT_EQ(r.pageStart, start);
        EXPECT_TRUE(r.lines.empty()) << start;
    }
    // A negative position has nothing behind it: next is the first page.
    r.pageStart = -1;
    r.layoutPage(false);
    ASSERT_TRUE(r.lines.empty());
    r.layoutPage(true);
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_FALSE(r.lines.empty());
}

TEST_F(RenderLayout, NoRoomNoLines)
{
    setBook(u"一二三\n");
    PageRenderer& r = measured(dc, 100, 0);
    r.layoutPage(false);
    EXPECT_TRUE(r.lines.empty());
    r.linesPerPage = 5;
    r.lineWidth = 19;
    r.layoutPage(false);
    EXPECT_TRUE(r.lines.empty());
    r.lineWidth = 20; // one 16-pixel glyph a line
    r.layoutPage(false);
    EXPECT_EQ(r.lines.count(), 3u);
}

TEST_F(RenderLayout, NoBookChangesNothing)
{
    PageRenderer& r = measured(dc, 100, 5);
    r.lines.append(CLine(u"x", 1, 0, 1));
    r.layoutPage(false);
    EXPECT_EQ(r.lines.count(), 1u);
    r.pageStart = 5;
    r.previousPage();
    EXPECT_EQ(r.pageStart, 5);
}

TEST_F(RenderLayout, ResetPosition)
{
    setBook(u"一二三\n四五六\n");
    PageRenderer& r = measured(dc, 100, 5);
    r.pageStart = 4;
    r.layoutPage(false);
    r.resetPosition();
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_EQ(r.pageEnd, 0);
    EXPECT_EQ(r.progress, 0.0f);
    EXPECT_TRUE(r.lines.empty());
}

TEST_F(RenderLayout, AGlyphWiderThanTheLineIsNeverPlaced)
{
    setBook(u"甲\nWab\n");
    dc.widthOf[u'W'] = 200;
    PageRenderer& r = measured(dc, 100, 5);
    r.pageStart = 2;
    r.layoutPage(false);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.pageEnd, 2);
    r.layoutPage(true);
    EXPECT_EQ(r.pageStart, 2);
}

TEST_F(RenderLayout, ParagraphLineStartsGivesAnOversizedGlyphALineOfItsOwn)
{
    dc.widthOf[u'W'] = 200;
    PageRenderer& r = measured(dc, 100, 5);
    struct Case {
        const char16_t* paragraph;
        std::vector<int> starts;
    } cases[] = {
        {u"abWcd", {10, 12, 13}}, {u"Wab", {10, 11}}, {u"WW", {10, 11}}, {u"abW", {10, 12}}, {u"W", {10}},
    };
    for (const Case& c : cases) {
        const uint32_t n = bs::wstring::lengthOf(c.paragraph);
        EXPECT_EQ(toVector(r.paragraphLineStarts(c.paragraph, n, 10)), c.starts) << testutil::U(c.paragraph);
    }
    // Even a line narrower than every glyph ends.
    r.lineWidth = -5;
    EXPECT_EQ(toVector(r.paragraphLineStarts(u"abc", 3, 0)), (std::vector<int>{0, 1, 2}));
}

TEST_F(RenderLayout, PreviousPageAtZeroDoesNothing)
{
    setBook(u"一二三\n四五六\n");
    PageRenderer& r = measured(dc, 100, 5);
    FakeWindow window;
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_TRUE(r.lines.empty()) << "nothing laid out";
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(RenderLayout, PreviousPageInsideTheFirstParagraphGoesToZero)
{
    setBook(u"一二三四五六七八九十\n十一\n");
    PageRenderer& r = measured(dc, 100, 5);
    r.pageStart = 3;
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_FALSE(r.lines.empty());
}

TEST_F(RenderLayout, PreviousPageCountsLinesOverParagraphs)
{
    // Paragraphs of 4, 3 and 2 lines (5 glyphs a line) above pageStart.
    const std::u16string text = u"甲\n" + repeat(u'一', 18) + u"\n" + repeat(u'二', 12) + u"\n" + repeat(u'三', 7) +
                                u"\n" + u"四\n";
    setBook(text);
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 6);
    r.pageStart = 42; // the start of 四
    ASSERT_EQ(text[42], u'四');
    r.previousPage();
    // 2, then 5, then 9 lines: the fourth line start (9 - 6 = 3) of the 4-line paragraph.
    EXPECT_EQ(r.pageStart, 17);
    EXPECT_EQ(r.pageEnd, 42) << "the page ends where the old one began";
    EXPECT_EQ(r.lines.count(), 6u);
}

TEST_F(RenderLayout, PreviousPageFromAParagraphStartContinuesAbove)
{
    const std::u16string text = u"甲\n乙乙\n丙丙丙\n丁\n";
    setBook(text);
    PageRenderer& r = measured(dc, 100, 1);
    r.pageStart = 8; // 丁, just after a line feed
    r.previousPage();
    EXPECT_EQ(r.pageStart, 5); // 丙丙丙
    r.previousPage();
    EXPECT_EQ(r.pageStart, 2); // 乙乙
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0); // the first paragraph is never measured
}

TEST_F(RenderLayout, PreviousPageFromTheMiddleOfAParagraphGoesBackByTheLinesAbove)
{
    const std::u16string text = u"甲\n" + repeat(u'字', 50) + u"\n";
    setBook(text);
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 3); // 5 a line: lines start at 2, 7, 12, ...
    r.pageStart = 27;                       // 5 lines into the paragraph
    r.previousPage();
    EXPECT_EQ(r.pageStart, 12);
    EXPECT_EQ(r.pageEnd, 27);
}

TEST_F(RenderLayout, PreviousPageFromTheEndPageShowsTheLastPage)
{
    const std::u16string text = u"甲\n" + repeat(u'字', 50) + u"\n";
    setBook(text);
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 3);
    for (int start : {53, 60}) { // L and beyond
        r.pageStart = start;
        r.previousPage();
        EXPECT_EQ(r.pageStart, 37) << start;
        EXPECT_EQ(r.pageEnd, 53) << start;
    }
}

TEST_F(RenderLayout, PreviousPageWithoutRoomKeepsThePosition)
{
    setBook(u"甲\n乙乙\n丙丙丙\n");
    PageRenderer& r = measured(dc, 100, 0);
    r.pageStart = 5;
    r.previousPage();
    EXPECT_EQ(r.pageStart, 5);
    r.linesPerPage = 3;
    r.lineWidth = 19;
    r.previousPage();
    EXPECT_EQ(r.pageStart, 5);
}

TEST_F(RenderLayout, PreviousPageOverAnOversizedGlyphEndsBeforeTheOldStart)
{
    setBook(u"甲\nabWcd\nxyz\n");
    dc.widthOf[u'W'] = 200;
    PageRenderer& r = measured(dc, 100, 2);
    r.pageStart = 8; // xyz
    r.previousPage();
    EXPECT_EQ(r.pageStart, 4); // W's own line: layoutLine cannot place it
    EXPECT_TRUE(r.lines.empty());
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
}

// Forward paging covers the text page after page; moving back from a page
// start lands on the page that ends exactly there (unless it reaches the top).
TEST_F(RenderLayout, RandomTextsPageForwardAndBackConsistently)
{
    std::mt19937 rng(20240601);
    for (int round = 0; round < 200; ++round) {
        std::u16string text;
        // No empty paragraphs (the loader drops empty lines): forward layout
        // spends a line on one, moving back passes over it.
        const int paragraphs = 1 + int(rng() % 30);
        for (int p = 0; p < paragraphs; ++p) {
            const int n = 1 + int(rng() % 120);
            for (int i = 0; i < n; ++i) {
                const unsigned k = rng() % 10;
                text += k < 6 ? char16_t(u'一' + rng() % 50) : k < 9 ? char16_t(u'a' + rng() % 26) : char16_t(0xE9);
            }
            text += u'\n';
        }
        setBook(text);
        const int L = int(text.size());
        theReader().renderer().widthsMeasured = false;
        dc.widthOf[0xE9] = 3;
        PageRenderer& r = measured(dc, 20 + int(rng() % 200), 1 + int(rng() % 8));

        std::vector<int> starts;
        r.pageStart = 0;
        r.layoutPage(false);
        while (r.pageStart < L) {
            starts.push_back(r.pageStart);
            ASSERT_GT(r.pageEnd, r.pageStart);
            r.layoutPage(true);
        }
        EXPECT_EQ(r.pageStart, L);
        for (size_t i = 1; i < starts.size(); ++i) {
            r.pageStart = starts[i];
            r.previousPage();
            ASSERT_GE(r.pageStart, 0);
            ASSERT_LT(r.pageStart, starts[i]);
            if (r.pageStart > 0) {
                ASSERT_EQ(r.pageEnd, starts[i]) << "round " << round << " page " << i;
            }
        }
        // And back from the end page to 0, one page at a time.
        r.pageStart = L;
        int steps = 0;
        while (r.pageStart > 0) {
            const int before = r.pageStart;
            r.previousPage();
            ASSERT_LT(r.pageStart, before);
            ++steps;
        }
        EXPECT_LE(steps, int(starts.size()) + 1);
    }
}

// The line that holds an offset begins where forward layout starts that
// line: with one line a page, every page start is a line start, and every
// offset of a line (its NULs and its line feed among them) maps to it.
TEST_F(RenderLayout, LineStartAtAgreesWithForwardLayout)
{
    std::mt19937 rng(20240917);
    for (int round = 0; round < 100; ++round) {
        std::u16string text;
        const int paragraphs = 1 + int(rng() % 12);
        for (int p = 0; p < paragraphs; ++p) {
            const int n = 1 + int(rng() % 80);
            for (int i = 0; i < n; ++i) {
                const unsigned k = rng() % 12;
                text += k < 6    ? char16_t(u'一' + rng() % 50)
                        : k < 10 ? char16_t(u'a' + rng() % 26)
                        : k < 11 ? u'\0'
                                 : char16_t(0xE9);
            }
            text += u'\n';
        }
        setBook(text);
        const int L = int(text.size());
        theReader().renderer().widthsMeasured = false;
        dc.widthOf[0xE9] = 3;
        PageRenderer& r = measured(dc, 20 + int(rng() % 200), 1);

        // [start, end) of each line; a page of one line (a paragraph of
        // NULs alone stores none, but is still one line's step).
        std::vector<std::pair<int, int>> lineSpans;
        r.pageStart = 0;
        r.layoutPage(false);
        while (r.pageStart < L) {
            ASSERT_LE(r.lines.count(), 1u);
            lineSpans.emplace_back(r.pageStart, r.pageEnd);
            r.layoutPage(true);
        }
        for (const auto& [start, end] : lineSpans)
            for (int offset = start; offset < end; ++offset)
                ASSERT_EQ(r.lineStartAt(offset), start) << "round " << round << " offset " << offset;
    }
}

TEST_F(RenderLayout, LineStartAtOutsideTheTextAndWithoutRoom)
{
    setBook(u"一二三四五六七八九十\n甲乙丙丁戊己庚辛\n");
    dc.wideWidth = 20;
    PageRenderer& r = measured(dc, 100, 10); // five a line
    const struct {
        int offset;
        int start;
    } cases[] = {
        {-7, 0}, {0, 0}, {4, 0}, {5, 5}, {10, 5}, {11, 11}, {16, 16}, {19, 16}, {20, 20}, {25, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.lineStartAt(c.offset), c.start) << c.offset;

    r.lineWidth = PageRenderer::MinLineWidth - 1; // no room: the paragraph's start
    EXPECT_EQ(r.lineStartAt(9), 0);
    EXPECT_EQ(r.lineStartAt(18), 11);
}
