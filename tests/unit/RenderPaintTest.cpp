// Painting on the recording fake device context: what is drawn,
// where, in which order; and the status line published after a layout.

#include "book/Search.h"
#include "FakeWindow.h"
#include "RenderFixture.h"
#include "TestReader.h"

using testutil::FakeDeviceContext;
using testutil::FakeWindow;
using Ops = std::vector<std::string>;

namespace {

class RenderPaint : public testutil::RenderFixture {};

// Six short paragraphs, one display line each on a wide page; the chapter
// headings are lines 2, 4 and 6.
const char16_t kChapters[] = u"前言\n正文甲\n第一章 开端\n正文乙\n第二章 发展\n正文丙\n第三章 结局\n正文丁\n";

int lineOffset(const std::u16string& text, int line)
{
    size_t p = 0;
    for (int i = 0; i < line; ++i)
        p = text.find(u'\n', p) + 1;
    return int(p);
}

} // namespace

TEST_F(RenderPaint, NoBookShowsTheOpenMessageCentred)
{
    PageRenderer& r = theReader().renderer();
    r.updateMetrics({0, 0, 800, 600});
    r.paint(&dc);
    EXPECT_EQ(dc.ops(), (Ops{"backColor", "fill", "textColor", "font", "text"}));
    EXPECT_EQ(dc.calls[0].color, 0x00FFFFFFu);
    EXPECT_EQ(dc.calls[1].rect, (platform::Rect{0, 0, 800, 600}));
    EXPECT_EQ(dc.calls[1].color, 0x00FFFFFFu);
    EXPECT_EQ(dc.calls[2].color, 0x00000000u);
    EXPECT_EQ(dc.calls[3].fontHeight, 36); // the message font
    const FakeDeviceContext::Call& text = dc.calls[4];
    EXPECT_EQ(text.text, "<点击打开TXT>");
    EXPECT_EQ(text.x, 279);
    EXPECT_EQ(text.y, 282);
}

TEST_F(RenderPaint, MessageCoordinatesTruncateTowardZero)
{
    PageRenderer& r = theReader().renderer();
    struct Case {
        platform::Rect client;
        int x;
        int y;
    } cases[] = {
        {{0, 0, 201, 600}, -20, 282}, // (201 - 242) / 2 = -20, not -21
        {{0, 0, 100, 35}, -71, 0},
        {{50, 100, 850, 700}, 279, 282},
    };
    for (const auto& c : cases) {
        FakeDeviceContext fake;
        r.updateMetrics(c.client);
        r.paint(&fake);
        const auto texts = fake.callsOf("text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, c.x);
        EXPECT_EQ(texts[0].y, c.y);
    }
}

TEST_F(RenderPaint, EndOfTheBookShowsTheEndMessageWithoutProgress)
{
    setBook(u"一二三\n");
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 600});
    FakeWindow window;
    r.layoutPage(false);
    const std::string status = window.status;
    r.layoutPage(true); // the end page
    FakeDeviceContext fake;
    r.paint(&fake);
    EXPECT_EQ(fake.ops(), (Ops{"backColor", "fill", "textColor", "font", "text"}));
    EXPECT_EQ(fake.callsOf("text")[0].text, "这个TXT结束了");
    EXPECT_EQ(window.status, status) << "the status keeps the last page's text";
}

TEST_F(RenderPaint, AWindowTooLowForALineShowsTheEndMessage)
{
    setBook(u"一二三\n");
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 60});
    r.layoutPage(false);
    r.paint(&dc);
    EXPECT_EQ(dc.callsOf("text").back().text, "这个TXT结束了");
}

TEST_F(RenderPaint, LinesAndProgressFigure)
{
    setBook(u"甲\n乙\n丙\n" + testutil::repeat(u'丁', 97) + u"\n");
    PageRenderer& r = theReader().renderer();
    r.textColor = 0x00112233;
    r.backColor = 0x00445566;
    r.measureGlyphs(dc); // fontHeight 20, lineHeight 30
    r.updateMetrics({0, 0, 800, 600});
    r.linesPerPage = 3;
    r.pageStart = 0;
    r.layoutPage(false);
    dc.calls.clear();
    r.paint(&dc);
    EXPECT_EQ(dc.ops(), (Ops{"backColor", "fill", "textColor", "font", "text", "text", "text", "text"}));
    EXPECT_EQ(dc.calls[0].color, 0x00445566u);
    EXPECT_EQ(dc.calls[1].color, 0x00445566u);
    EXPECT_EQ(dc.calls[2].color, 0x00112233u);
    EXPECT_EQ(dc.calls[3].fontHeight, 20); // the body font
    const auto texts = dc.callsOf("text");
    const int ys[] = {8, 38, 68};
    const char* words[] = {"甲", "乙", "丙"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i].x, 8);
        EXPECT_EQ(texts[i].y, ys[i]);
        EXPECT_EQ(texts[i].text, words[i]);
    }
    EXPECT_EQ(texts[3].text, "0.00%");
    EXPECT_EQ(texts[3].x, 8);
    EXPECT_EQ(texts[3].y, 572); // 600 - 20 - 8
}

// Hits on the page are drawn in runs on the highlight colour, the current hit
// on a colour of its own, each run where the one before it ends; a NUL (never
// placed) shifts the line's units against the text, a hit can wrap to the
// next line, a line without hits is one call, and the figure after is on the
// page's own background.
TEST_F(RenderPaint, HitsAreDrawnInRunsOnTheHighlightColour)
{
    setBook(std::u16string(u"一a\0b二三四五\n六七\n八九\n十\n", 17));
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc); // narrow 8, wide 16
    r.updateMetrics({0, 0, 800, 600});
    r.lineWidth = 64;
    r.linesPerPage = 4;
    r.pageStart = 0;
    r.layoutPage(false);
    ASSERT_EQ(r.lines.count(), 4u); // 一ab二三 | 四五 | 六七 | 八九, 十 below

    bs::array<SearchHit> hits;
    for (const SearchHit& h : {SearchHit{3, 1}, SearchHit{5, 2}, SearchHit{10, 1}})
        hits.append(h);
    const platform::ColorRef plain = r.backColor;
    const platform::ColorRef marked = HitMarks::hitColorFor(plain);
    const platform::ColorRef current = HitMarks::currentColorFor(plain);
    ASSERT_NE(marked, plain);
    ASSERT_NE(current, plain);
    ASSERT_NE(current, marked);
    struct Run {
        std::string text;
        int x;
        int y;
        platform::ColorRef back;
        bool operator==(const Run& o) const { return text == o.text && x == o.x && y == o.y && back == o.back; }
    };
    // The runs drawn with the hit of index currentHit as the current one
    // (none: no current hit given; -1 or past the hits: none is).
    auto runsWith = [&](const int* currentHit) {
        HitMarks hitMarks(&hits, currentHit);
        r.addDecoration(&hitMarks);
        dc.calls.clear();
        r.paint(&dc);
        r.removeDecoration(&hitMarks);
        std::vector<Run> runs;
        platform::ColorRef back = 0xFFFFFFFF;
        for (const auto& c : dc.calls) {
            if (c.op == "backColor")
                back = c.color;
            else if (c.op == "text")
                runs.push_back({c.text, c.x, c.y, back});
        }
        return runs;
    };
    auto expectRuns = [](const std::vector<Run>& runs, const std::vector<Run>& expected) {
        ASSERT_EQ(runs.size(), expected.size());
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_TRUE(runs[i] == expected[i]) << i << ": " << runs[i].text << " at " << runs[i].x << "," << runs[i].y
                                                << " on " << std::hex << runs[i].back;
    };
    const std::vector<Run> expected = {
        {"一a", 8, 8, plain},   {"b", 32, 8, marked},     {"二", 40, 8, plain}, {"三", 56, 8, marked},
        {"四", 8, 38, marked},  {"五", 24, 38, plain},    {"六", 8, 68, plain}, {"七", 24, 68, marked},
        {"八九", 8, 98, plain}, {"0.00%", 8, 572, plain},
    };
    expectRuns(runsWith(nullptr), expected);
    for (int none : {-1, 3})
        expectRuns(runsWith(&none), expected);
    // The current hit (三四, wrapped) on its own colour, also where it meets
    // the hit before it.
    const int second = 1;
    expectRuns(runsWith(&second), {
                                      {"一a", 8, 8, plain},
                                      {"b", 32, 8, marked},
                                      {"二", 40, 8, plain},
                                      {"三", 56, 8, current},
                                      {"四", 8, 38, current},
                                      {"五", 24, 38, plain},
                                      {"六", 8, 68, plain},
                                      {"七", 24, 68, marked},
                                      {"八九", 8, 98, plain},
                                      {"0.00%", 8, 572, plain},
                                  });
    hits[1] = SearchHit{4, 3}; // 二三四, right after the first hit
    expectRuns(runsWith(&second), {
                                      {"一a", 8, 8, plain},
                                      {"b", 32, 8, marked},
                                      {"二三", 40, 8, current},
                                      {"四", 8, 38, current},
                                      {"五", 24, 38, plain},
                                      {"六", 8, 68, plain},
                                      {"七", 24, 68, marked},
                                      {"八九", 8, 98, plain},
                                      {"0.00%", 8, 572, plain},
                                  });

    // Without hits on the page, or without any, every line is one call.
    for (bool none : {false, true}) {
        bs::array<SearchHit> far;
        if (!none)
            far.append(SearchHit{15, 1}); // 十, below the page
        HitMarks hitMarks2(&far);
        r.addDecoration(&hitMarks2);
        dc.calls.clear();
        r.paint(&dc);
        r.removeDecoration(&hitMarks2);
        EXPECT_EQ(dc.ops(), (Ops{"backColor", "fill", "textColor", "font", "text", "text", "text", "text", "text"}));
    }
}

// The search marks (hits, the current hit) read on day and night pages and on
// pages of about their own colour, and differ from each other and from the
// spoken text's.
TEST_F(RenderPaint, TheHighlightReadsOnDayAndNightPages)
{
    const platform::ColorRef pages[] = {0x00FFFFFF,
                                        0x00000000,
                                        platform::makeColorRef(250, 220, 30),
                                        platform::makeColorRef(30, 40, 60),
                                        platform::makeColorRef(250, 140, 10),
                                        platform::makeColorRef(190, 70, 10)};
    auto distance = [](platform::ColorRef a, platform::ColorRef b) {
        return std::abs(platform::redOf(a) - platform::redOf(b)) +
               std::abs(platform::greenOf(a) - platform::greenOf(b)) +
               std::abs(platform::blueOf(a) - platform::blueOf(b));
    };
    auto luma = [](platform::ColorRef c) {
        return platform::redOf(c) * 299 + platform::greenOf(c) * 587 + platform::blueOf(c) * 114;
    };
    for (platform::ColorRef page : pages) {
        const platform::ColorRef marks[] = {HitMarks::hitColorFor(page), HitMarks::currentColorFor(page)};
        for (platform::ColorRef mark : marks) {
            // Light pages (dark text) get a light mark, dark pages a dark
            // one, and the mark stands out from the page.
            EXPECT_EQ(luma(mark) >= 128000, luma(page) >= 128000) << std::hex << page << " " << mark;
            EXPECT_GE(distance(mark, page), 120) << std::hex << page << " " << mark;
        }
        EXPECT_GE(distance(marks[0], marks[1]), 60) << "hit and current hit on " << std::hex << page;
        EXPECT_NE(marks[1], SpokenMark::colorFor(page)) << std::hex << page;
    }
}

TEST_F(RenderPaint, ProgressFigureFormat)
{
    setBook(testutil::repeat(u'字', 199) + u"\n"); // L = 200
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 600});
    struct Case {
        int start;
        const char* figure;
    } cases[] = {{15, "7.50%"}, {50, "25.00%"}, {0, "0.00%"}, {198, "99.00%"}, {1, "0.50%"}};
    for (const Case& c : cases) {
        FakeDeviceContext fake;
        r.pageStart = c.start;
        r.layoutPage(false);
        r.paint(&fake);
        EXPECT_EQ(fake.callsOf("text").back().text, c.figure);
    }
}

TEST_F(RenderPaint, NoDeviceContextDrawsNothing)
{
    theReader().renderer().paint(nullptr);
    SUCCEED();
}

TEST_F(RenderPaint, StatusNamesTheChapterInWhichThePageEnds)
{
    const std::u16string text = kChapters;
    setBook(text, "西游记.txt");
    ASSERT_EQ(theReader().chapters().chapterList().count(), 3u);
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 600});
    r.linesPerPage = 2;
    FakeWindow window;

    struct Case {
        int firstLine;
        const char* chapter;
    } cases[] = {
        {0, nullptr},       // the first heading is the first line of the next page: no field
        {1, "第一章 开端"}, // a heading on this page is named already
        {2, "第一章 开端"}, {4, "第二章 发展"}, {6, nullptr}, // inside the last chapter
    };
    for (const Case& c : cases) {
        window.calls.clear();
        r.pageStart = lineOffset(text, c.firstLine);
        r.layoutPage(false);
        EXPECT_EQ(r.pageEnd, lineOffset(text, c.firstLine + 2));
        char progress[32];
        std::snprintf(progress, sizeof progress, "%4.2f%%", double(r.progress));
        EXPECT_EQ(window.status, std::string("进度:") + progress + ",  书名:西游记" +
                                     (c.chapter ? std::string(",  章节名:") + c.chapter : std::string()));
        EXPECT_EQ(window.calls, (std::vector<std::string>{"positionChanged"}));
    }
}

TEST_F(RenderPaint, StatusLineFormat)
{
    setBook(testutil::repeat(u'字', 199) + u"\n", "书.txt");
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 600});
    FakeWindow window;
    r.pageStart = 15;
    r.layoutPage(false);
    EXPECT_EQ(window.status, "进度:7.50%,  书名:书");
}

// A heading indented with full-width spaces (or spaces and tabs, or ending in
// blanks) is named without them.
TEST_F(RenderPaint, StatusNamesTheChapterWithoutItsIndent)
{
    const std::u16string indented =
        u"前言\n\u3000\u3000第一回 灵根育孕源流出\u3000\n正文甲\n \t第二回 心性修持大道生 \r\n"
        u"正文乙\n\u3000第三回 四海千山皆拱伏\n正文丙\n";
    setBook(indented, "西游记.txt");
    ASSERT_EQ(theReader().chapters().chapterList().count(), 3u);
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 800, 600});
    r.linesPerPage = 1;
    FakeWindow window;
    for (const auto& c : {std::pair<int, const char*>{2, "第一回 灵根育孕源流出"}, {4, "第二回 心性修持大道生"}}) {
        r.pageStart = lineOffset(indented, c.first);
        r.layoutPage(false);
        EXPECT_EQ(window.status.substr(window.status.find("章节名:")), std::string("章节名:") + c.second);
    }
}

TEST_F(RenderPaint, TextBeingReadAloudOnItsHighlight)
{
    // 甲0 乙1 NUL2 丙3 丁4 LF5 戊6 己7 庚8 辛9 LF10; spoken: 丙丁 and 戊己. The
    // NUL takes no place on the line.
    using namespace std::string_literals;
    setBook(u"甲乙\0丙丁\n戊己庚辛\n"s);
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc); // Han 16 px wide
    r.updateMetrics({0, 0, 800, 600});
    r.layoutPage(false);
    theReader().spoken().set(3, 8);
    dc.calls.clear();
    r.paint(&dc);
    const platform::ColorRef highlight = SpokenMark::colorFor(r.backColor);
    EXPECT_NE(highlight, r.backColor);
    const auto texts = dc.callsOf("text");
    ASSERT_EQ(texts.size(), 5u); // two runs on each line, and the figure
    const struct {
        const char* text;
        int x;
        int y;
    } runs[] = {{"甲乙", 8, 8}, {"丙丁", 40, 8}, {"戊己", 8, 38}, {"庚辛", 40, 38}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i].text, runs[i].text);
        EXPECT_EQ(texts[i].x, runs[i].x);
        EXPECT_EQ(texts[i].y, runs[i].y);
    }
    // Each run on its colour, the page colour back after each line.
    const platform::ColorRef hit = HitMarks::hitColorFor(r.backColor);
    auto order = [&] {
        std::vector<std::string> out;
        for (const auto& c : dc.calls)
            if (c.op == "text")
                out.push_back(c.text);
            else if (c.op == "backColor")
                out.push_back(c.color == highlight ? "spoken" : c.color == hit ? "hit" : "page");
        return out;
    };
    EXPECT_EQ(order(), (std::vector<std::string>{"page", "page", "甲乙", "spoken", "丙丁", "page", "spoken", "戊己",
                                                 "page", "庚辛", "page", "0.00%"}));

    // A search hit inside the spoken range stays a hit (丁, offset 4).
    bs::array<SearchHit> hits;
    hits.append(SearchHit{4, 1});
    HitMarks hitMarks3(&hits);
    r.addDecoration(&hitMarks3);
    dc.calls.clear();
    r.paint(&dc);
    r.removeDecoration(&hitMarks3);
    EXPECT_EQ(order(), (std::vector<std::string>{"page", "page", "甲乙", "spoken", "丙", "hit", "丁", "page", "spoken",
                                                 "戊己", "page", "庚辛", "page", "0.00%"}));
    EXPECT_NE(SpokenMark::colorFor(r.backColor), HitMarks::hitColorFor(r.backColor));
    EXPECT_EQ(SpokenMark::colorFor(0x00000000), platform::makeColorRef(32, 56, 112)) << "night pages";
}

// Vertical text: the first column at the right edge, the next to its left;
// units down the column from the top margin, Han upright and centred across
// the column; punctuation in its vertical form, or without one in the font
// the small marks moved into the middle of their place and the brackets
// turned; a Latin word turned, two digits upright side by side; a search hit
// a cell across the column behind its unit.
TEST_F(RenderPaint, VerticalColumnsRunRightToLeftWithVerticalFormsAndTurnedLatin)
{
    setBook(u"甲，乙ab12丙。\n「丁」\n");
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc); // narrow 8, wide 16, fontHeight 20, lineHeight 30
    ReadingMode vertical;
    vertical.mode = ReadingMode::Vertical;
    r.setReadingMode(vertical);
    r.updateMetrics({0, 0, 400, 300});
    ASSERT_TRUE(r.vertical);
    EXPECT_EQ(r.lineWidth, 300 - 16 - 30);
    EXPECT_EQ(r.linesPerPage, (400 - 16) / 30);
    r.pageStart = 0;
    r.layoutPage(false);
    ASSERT_EQ(r.lines.count(), 2u);
    bs::array<SearchHit> hits;
    hits.append(SearchHit{2, 1}); // 乙
    HitMarks marks(&hits, nullptr);
    r.addDecoration(&marks);
    dc.calls.clear();
    r.paint(&dc);
    r.removeDecoration(&marks);
    // Column 0 spans x 362..392 (400 - 8 - 30), its glyphs at 362 + 7.
    std::vector<std::string> drawn;
    for (const auto& c : dc.calls)
        if (c.op == "text" || c.op == "turned")
            drawn.push_back(c.op + " " + c.text + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    const std::vector<std::string> expected = {
        "text 甲 369,6",   "text ︐ 369,22", "text 乙 369,38", "turned ab 367,56", "text 12 369,70",   "text 丙 369,86",
        "text ︒ 369,102", "text ﹁ 339,6",  "text 丁 339,22", "text ﹂ 339,38",   "text 0.00% 8,272",
    };
    EXPECT_EQ(drawn, expected);
    const auto fills = dc.callsOf("fill");
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[1].rect, (platform::Rect{367, 40, 387, 56})) << "乙's cell across the column";

    // A font without the vertical forms.
    dc.lacking = {0xFE10, 0xFE12, 0xFE41, 0xFE42};
    dc.calls.clear();
    r.paint(&dc);
    drawn.clear();
    for (const auto& c : dc.calls)
        if (c.op == "text" || c.op == "turned")
            drawn.push_back(c.op + " " + c.text + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(drawn[1], "text ， 373,18") << "moved a quarter right and up";
    EXPECT_EQ(drawn[7], "turned 「 337,8");
    r.setReadingMode(ReadingMode());
}
