// The typeset layout: indents, paragraph spacing, joined hard-wrapped lines
// and line-start punctuation change only how pages look. Offsets, paging
// forward and back, and lineStartAt stay consistent under every combination.

#include "RenderFixture.h"

#include "book/ReplaceRules.h"
#include "book/Search.h"
#include "platform/CellDeviceContext.h"
#include "render/ShownParagraph.h"

#include <climits>
#include <functional>
#include <map>
#include <random>
#include <set>

using testutil::RenderFixture;
using testutil::U;
using testutil::W;

namespace {

class RenderTypeset : public RenderFixture {
protected:
    // A renderer on the fake context (narrow 8, wide 16), lines 30 high.
    PageRenderer& page(int lineWidth, int linesPerPage, const TypesetOptions& options)
    {
        PageRenderer& r = measured(dc, lineWidth, linesPerPage);
        r.lineHeight = 30;
        r.margin = 8;
        r.setTypeset(options);
        return r;
    }
    static TypesetOptions options(int indent, int spacing, int join, bool punctuation)
    {
        TypesetOptions o;
        o.indent = indent;
        o.paragraphSpacing = spacing;
        o.join = join;
        o.lineStartPunctuation = punctuation;
        return o;
    }
    // Every combination of the options (indent as file or 2 em; no, half a
    // line or two lines of spacing; joining off, automatic or on; marks off
    // or on) but all off.
    static std::vector<TypesetOptions> everyCombination()
    {
        std::vector<TypesetOptions> all;
        for (int indent : {0, 1})
            for (int spacing : {0, 5, 20})
                for (int join : {0, 1, 2})
                    for (bool punctuation : {false, true})
                        if (indent || spacing || join || punctuation) // all off is the plain layout
                            all.push_back(options(indent, spacing, join, punctuation));
        return all;
    }
    static std::string describe(const TypesetOptions& o)
    {
        return "indent " + std::to_string(o.indent) + " spacing " + std::to_string(o.paragraphSpacing) + " join " +
               std::to_string(o.join) + " marks " + std::to_string(o.lineStartPunctuation);
    }
};

// Pages forward from 0 to the end page, checking each page against the text,
// then back to 0 one page at a time: every page is the one paged over. A
// failure names what it found; the page starts are returned.
std::vector<int> pageThrough(PageRenderer& r, int64_t height, const std::string& what)
{
    const int L = int(r.book()->text.length());
    const bs::wstring& text = r.book()->text;
    std::vector<int> starts;
    r.pageStart = 0;
    r.layoutPage(false);
    while (r.pageStart < L) {
        EXPECT_GT(r.pageEnd, r.pageStart) << what;
        if (r.pageEnd <= r.pageStart)
            return starts;
        int previousEnd = r.pageStart;
        for (uint32_t i = 0; i < r.lines.count(); ++i) {
            const CLine& line = r.lines[i];
            // Lines follow each other; only a paragraph showing nothing
            // (blanks, U+0000) may lie between two of them.
            EXPECT_GE(line.start, previousEnd) << what;
            for (int o = previousEnd; o < line.start; ++o) {
                const char16_t u = text[uint32_t(o)];
                EXPECT_TRUE(u == u'\n' || u == u' ' || u == u'　' || u == u'\0') << what << " offset " << o;
            }
            EXPECT_LE(int64_t(line.y) + r.lineHeight, height) << what;
            EXPECT_EQ(line.offsets.count(), line.text.length()) << what;
            for (uint32_t k = 0; k < line.offsets.count(); ++k) {
                const int o = line.offsets[k];
                EXPECT_TRUE(o >= line.start && o < line.end) << what;
                // Without conversion a shown unit is its text unit (a
                // joined line feed between Latin words shows as a space).
                const char16_t shown = line.text[k];
                if (r.script() == Script::Original)
                    EXPECT_TRUE(shown == text[uint32_t(o)] || (shown == u' ' && text[uint32_t(o)] == u'\n')) << what;
                else
                    EXPECT_TRUE(k == 0 || o >= line.offsets[k - 1]) << what;
            }
            previousEnd = line.end;
            if (::testing::Test::HasFailure())
                return starts;
        }
        starts.push_back(r.pageStart);
        const int end = r.pageEnd;
        r.layoutPage(true);
        EXPECT_EQ(r.pageStart, end) << what;
    }
    EXPECT_EQ(r.pageStart, L) << what;
    for (size_t i = starts.size(); i-- > 0;) {
        r.previousPage();
        EXPECT_EQ(r.pageStart, starts[i]) << what << " back to page " << i;
        if (r.pageStart != starts[i])
            break;
    }
    return starts;
}

// Random paragraphs of Han, Latin, blanks, closing marks, sentence ends,
// surrogate pairs and headings.
std::u16string randomBook(std::mt19937& rng)
{
    const char16_t marks[] = u"，。、；：？！）」』”…";
    std::u16string text;
    const int paragraphs = 1 + int(rng() % 40);
    for (int p = 0; p < paragraphs; ++p) {
        const unsigned kind = rng() % 10;
        if (kind == 0) {
            text += u"第" + std::u16string(1, char16_t(u'一' + p % 9)) + u"章 开端\n";
            continue;
        }
        if (kind == 1)
            text += u"　　";
        else if (kind == 2)
            text += u"  ";
        const int n = 1 + int(rng() % 90);
        for (int i = 0; i < n; ++i) {
            const unsigned k = rng() % 20;
            if (k < 10)
                text += char16_t(u'一' + rng() % 50);
            else if (k < 13)
                text += char16_t(u'a' + rng() % 26);
            else if (k < 17)
                text += marks[rng() % 12];
            else if (k < 18)
                text += u"\U00020000";
            else if (k < 19)
                text += u'\0';
            else
                text += u' ';
        }
        text += u'\n';
    }
    return text;
}

} // namespace

TEST_F(RenderTypeset, RandomTextsPageForwardAndBackUnderEveryCombination)
{
    std::mt19937 rng(20261216);
    const std::vector<TypesetOptions> all = everyCombination();
    for (int round = 0; round < 40; ++round) {
        setBook(randomBook(rng));
        for (const TypesetOptions& o : all) {
            const int lineWidth = 40 + int(rng() % 300);
            const int linesPerPage = 1 + int(rng() % 8);
            PageRenderer& r = page(lineWidth, linesPerPage, o);
            const std::string what = "round " + std::to_string(round) + " " + describe(o);
            const std::vector<int> starts = pageThrough(r, int64_t(linesPerPage) * 30, what);
            ASSERT_FALSE(HasFailure()) << what;

            // Without the pages paged over, back from every page start shows
            // a page that ends exactly there.
            for (size_t i = 1; i < starts.size(); ++i) {
                r.forgetText();
                r.pageStart = starts[i];
                r.previousPage();
                ASSERT_LT(r.pageStart, starts[i]) << what;
                ASSERT_EQ(r.pageEnd, starts[i]) << what;
            }
            // The line holding an offset is the line forward layout starts
            // there.
            r.pageStart = 0;
            r.layoutPage(false);
            while (r.pageStart < int(r.book()->text.length())) {
                for (const CLine& line : r.lines)
                    for (int offset = line.start; offset < line.end; ++offset)
                        ASSERT_EQ(r.lineStartAt(offset), line.start) << what << " offset " << offset;
                r.layoutPage(true);
            }
        }
    }
}

TEST_F(RenderTypeset, AllOffIsThePlainLayout)
{
    setBook(u"　　一二三四五六七八九十\n，甲乙丙\n");
    PageRenderer& r = page(100, 10, TypesetOptions());
    EXPECT_FALSE(r.typesetActive());
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"　　一二三四", "五六七八九十", "，甲乙丙"}));
    EXPECT_EQ(r.lines[0].y, -1);
    EXPECT_TRUE(r.lines[0].offsets.empty());
}

TEST_F(RenderTypeset, NormalisedIndentHidesLeadingBlanksAndIndentsBodyParagraphs)
{
    setBook(u"第一章 开端\n　　一二三四五六七八\n  \t甲乙丙\n丁戊\n　　\n");
    ASSERT_EQ(theReader().book().chapters().chapterList().count(), 1u);
    TypesetOptions o;
    o.indent = TypesetOptions::IndentNormalised;
    const struct {
        int ems;
        std::vector<std::string> texts;
        std::vector<int> xs;
    } cases[] = {
        {1, {"第一章 开端", "一二三四五六七八", "甲乙丙", "丁戊"}, {0, 16, 16, 16}},
        {2, {"第一章 开端", "一二三四五六七八", "甲乙丙", "丁戊"}, {0, 32, 32, 32}},
        {3, {"第一章 开端", "一二三四五六七", "八", "甲乙丙", "丁戊"}, {0, 48, 0, 48, 48}},
    };
    for (const auto& c : cases) {
        o.indentEms = c.ems;
        PageRenderer& r = page(160, 10, o); // ten wide characters a line
        r.pageStart = 0;
        r.layoutPage(false);
        EXPECT_EQ(lineTexts(), c.texts) << c.ems;
        std::vector<int> xs, ys;
        for (const CLine& line : r.lines) {
            xs.push_back(line.x);
            ys.push_back(line.y);
        }
        // The heading starts at the margin, every body paragraph ems in; the
        // line of blanks shows nothing and takes no room.
        EXPECT_EQ(xs, c.xs) << c.ems;
        EXPECT_EQ(ys.back(), int(ys.size() - 1) * 30) << c.ems;
        EXPECT_EQ(r.lines[1].start, 7) << "the line begins at its paragraph's first blank";
        EXPECT_EQ(r.pageEnd, int(theReader().book().text.length()));
    }
}

TEST_F(RenderTypeset, ParagraphSpacingPutsSpaceBetweenParagraphsOnly)
{
    setBook(u"一二三四五六七八九十甲乙\n丙丁\n戊\n");
    TypesetOptions o;
    o.paragraphSpacing = 10; // a line
    PageRenderer& r = page(160, 4, o);
    r.layoutPage(false);
    // Lines 0 and 1 are one paragraph; a line's height of space after it.
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"一二三四五六七八九十", "甲乙", "丙丁"}));
    EXPECT_EQ(r.lines[0].y, 0);
    EXPECT_EQ(r.lines[1].y, 30);
    EXPECT_EQ(r.lines[2].y, 90);
    EXPECT_EQ(r.pageEnd, 16) << "戊 would end at 180 > 120";
    r.layoutPage(true);
    EXPECT_EQ(lineTexts(), std::vector<std::string>{"戊"});
    EXPECT_EQ(r.lines[0].y, 0) << "no space at the top of a page";
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
}

TEST_F(RenderTypeset, JoiningHardWrappedLines)
{
    // Joined unless the line above ends a sentence or the line below is
    // blank, indented or a heading (or the line above is one); a line that
    // starts with closing punctuation always continues the one above.
    // So is a line without words (a rule between parts).
    setBook(
        u"第一章 开端\n甲乙丙\n丁戊。\n己庚\n，辛\n  壬癸\n\n子丑\nhello\nworld\n第二章 结束\n寅卯\n------\n辰巳\n");
    TypesetOptions o;
    o.join = TypesetOptions::JoinOn;
    PageRenderer& r = page(400, 20, o);
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一章 开端", "甲乙丙丁戊。", "己庚，辛", "  壬癸",
                                                     "子丑hello world", "第二章 结束", "寅卯", "------", "辰巳"}));
    // The line feed between Latin words shows as a space standing for it.
    const CLine& latin = r.lines[4];
    EXPECT_EQ(latin.offsets[7], 35); // hello's line feed

    o.join = TypesetOptions::JoinAuto; // this short text does not look hard-wrapped
    r.setTypeset(o);
    r.layoutPage(false);
    EXPECT_FALSE(r.looksHardWrapped());
    EXPECT_EQ(r.lines.count(), 14u - 1u) << "every line its own paragraph";
}

TEST_F(RenderTypeset, ClosingPunctuationMovesDownWithACharacterOrHangs)
{
    TypesetOptions o;
    o.lineStartPunctuation = true;
    const struct {
        const char16_t* text;
        int margin;
        std::vector<std::string> lines;
    } cases[] = {
        {u"一二三四五，六七\n", 8, {"一二三四", "五，六七"}},      // no room in the margin
        {u"一二三四五，六七\n", 16, {"一二三四五，", "六七"}},     // hangs
        {u"一二三四五。」六\n", 16, {"一二三四", "五。」六"}},     // two marks never hang
        {u"一二三四五　，六\n", 8, {"一二三四", "五　，六"}},      // a blank is no place to break either
        {u"，，，，，，，\n", 8, {"，，，，，", "，，"}},          // nothing to move: as it comes
        {u"一二三\U00020000，\n", 8, {"一二三", "\U00020000，"}},  // a pair moves whole
        {u"一二三四五　，六\n", 32, {"一二三四五　，", "六"}},     // hangs with the blank before it
        {u"一二三四五　，六\n", 16, {"一二三四", "五　，六"}},     // the two need more than the margin
        {u"一二三四五，　，六\n", 16, {"一二三四", "五，　，六"}}, // another mark past the blank
    };
    for (const auto& c : cases) {
        setBook(c.text);
        PageRenderer& r = page(80, 10, o); // five wide characters a line
        r.margin = c.margin;
        r.layoutPage(false);
        EXPECT_EQ(lineTexts(), c.lines) << U(bs::wstring(c.text, uint32_t(std::u16string(c.text).size())));
    }
}

// Nor does a continued line end with opening punctuation: it moves down with
// the character it opens, past closing marks that would start the next line.
TEST_F(RenderTypeset, OpeningPunctuationMovesDownWithItsCharacter)
{
    TypesetOptions o;
    o.lineStartPunctuation = true;
    const struct {
        const char16_t* text;
        std::vector<std::string> lines;
    } cases[] = {
        {u"一二三四“五六\n", {"一二三四", "“五六"}},
        {u"一二三《“四五\n", {"一二三", "《“四五"}}, // two opening marks go together
        {u"一二三“四，五\n", {"一二三", "“四，五"}}, // the comma takes 四 down, and 四 its mark
        {u"一二三四　“五\n", {"一二三四　", "“五"}}, // a blank before it is no opening mark
        {u"“““““六七\n", {"“““““", "六七"}},         // nothing to move: as it comes
    };
    for (const auto& c : cases) {
        setBook(c.text);
        PageRenderer& r = page(80, 10, o); // five wide characters a line
        r.margin = 0;
        r.layoutPage(false);
        EXPECT_EQ(lineTexts(), c.lines) << U(bs::wstring(c.text, uint32_t(std::u16string(c.text).size())));
    }
}

// Justified: a continued line ends at the margin, the rest spread over the
// gaps between its characters; where a closing mark would start the next
// line, marks that meet give up their blank half so that it fits, else the
// last mark hangs into the margin; the last line of a paragraph keeps its
// widths.
TEST_F(RenderTypeset, JustifiedLinesEndAtTheMargin)
{
    TypesetOptions o;
    o.lineStartPunctuation = true;
    o.justify = true;
    const struct {
        const char16_t* text;
        int lineWidth;
        int margin;
        std::vector<std::string> lines;
        std::vector<int> firstXs;
        std::vector<int> lastXs;
    } cases[] = {
        // 80 of 88 pixels: 2 more in each of the 4 gaps.
        {u"一二三四五六七\n", 88, 0, {"一二三四五", "六七"}, {0, 18, 36, 54, 72, 88}, {0, 16, 32}},
        // 」 gives up its right half for 。 to fit.
        {u"一二三四」。五\n", 88, 0, {"一二三四」。", "五"}, {0, 16, 32, 48, 64, 72, 88}, {0, 16}},
        // 「 gives up its left half after ，: drawn 8 to the left of its cell.
        {u"一二，「三」四\n", 88, 0, {"一二，「三」", "四"}, {0, 16, 32, 40, 56, 72, 88}, {0, 16}},
        // A Latin word keeps its letters together: 4 gaps, not 5.
        {u"一ab二三四五\n", 88, 0, {"一ab二三四", "五"}, {0, 18, 26, 36, 54, 72, 88}, {0, 16}},
        // ” hangs in the margin; 。 stays in the line, which is full already.
        {u"一二三四。”六\n", 80, 16, {"一二三四。”", "六"}, {0, 16, 32, 48, 64, 80, 96}, {0, 16}},
        // The blank before a hanging mark stays in the line with it.
        {u"一二三四　，六七\n", 80, 16, {"一二三四　，", "六七"}, {0, 16, 32, 48, 64, 80, 96}, {0, 16, 32}},
    };
    for (const auto& c : cases) {
        const std::string what = U(bs::wstring(c.text, uint32_t(std::u16string(c.text).size())));
        setBook(c.text);
        PageRenderer& r = page(c.lineWidth, 10, o);
        r.margin = c.margin;
        r.layoutPage(false);
        ASSERT_EQ(lineTexts(), c.lines) << what;
        const CLine& first = r.lines[0];
        const CLine& last = r.lines[r.lines.count() - 1];
        EXPECT_EQ(std::vector<int>(first.xs.begin(), first.xs.end()), c.firstXs) << what;
        EXPECT_EQ(std::vector<int>(last.xs.begin(), last.xs.end()), c.lastXs) << what;
    }
}

// A page laid out again where it stands (the window resized before the
// reader moved on) starts from the place first asked for: narrowed and
// widened again, the page does not creep back a line at each step.
TEST_F(RenderTypeset, LaidOutAgainThePageKeepsThePlaceAskedFor)
{
    setBook(u"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸\n");
    TypesetOptions o;
    o.lineStartPunctuation = true;
    PageRenderer& r = page(160, 10, o); // ten characters a line
    r.pageStart = 13;
    r.layoutPage(false);
    EXPECT_EQ(r.pageStart, 10);
    r.lineWidth = 48; // three a line: 13 is in the line from 12
    r.layoutPage(false);
    EXPECT_EQ(r.pageStart, 12);
    r.lineWidth = 160;
    r.layoutPage(false);
    EXPECT_EQ(r.pageStart, 10);
}

// Joining reads the text around each line feed: a line of blanks inside a
// sentence (an old page break) joins like a line break; a number alone on
// its line with its title below is one heading line, kept apart from the
// text; a page does not end with a heading.
TEST_F(RenderTypeset, JoiningAcrossBlankLinesAndHeadingsKeptWithTheirText)
{
    TypesetOptions o;
    o.join = TypesetOptions::JoinOn;
    setBook(u"甲乙丙\n　　  \n丁戊。\n己庚\n\n辛壬。\n");
    PageRenderer& r = page(400, 20, o);
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"甲乙丙丁戊。", "己庚", "辛壬。"}))
        << "an empty line still ends a paragraph";

    setBook(u"第一章\n开端\n甲乙丙\n丁戊。\n");
    ChapterMgr& chapters = theReader().chapters();
    ASSERT_EQ(chapters.chapterList().count(), 1u);
    ChapterEntries list = chapters.chapterList();
    list[0].titleLength = 6; // 第一章\n开端, as the smart rules find a title on the line below
    chapters.setChapters(list, false);
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一章　开端", "甲乙丙丁戊。"}));
    EXPECT_EQ(r.lines[0].offsets[3], 3) << "the space stands for the line feed";

    o.lineStartPunctuation = true;
    setBook(u"第一章 开端\n甲。\n乙。\n第二章 结束\n丙。\n");
    r.setTypeset(o);
    r.linesPerPage = 4;
    r.pageStart = 0;
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一章 开端", "甲。", "乙。"}));
    r.layoutPage(true);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第二章 结束", "丙。"}));
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);

    // Two pages side by side: the heading at the foot of the left page goes
    // over with its text, and keeps the spacing below it there.
    setBook(u"第一章 开端\n甲。\n第二章 结束\n丙。\n丁。\n");
    o.paragraphSpacing = 10; // a whole line
    r.setTypeset(o);
    r.linesPerPage = 5;
    r.columns = 2;
    r.columnStep = 500;
    r.pageStart = 0;
    r.layoutPage(false);
    ASSERT_EQ(lineTexts(), (std::vector<std::string>{"第一章 开端", "甲。", "第二章 结束", "丙。", "丁。"}));
    EXPECT_EQ(r.lines[2].x, 500);
    EXPECT_EQ(r.lines[2].y, 0);
    EXPECT_EQ(r.lines[3].y, 60) << "a line and the spacing below the heading";
    EXPECT_EQ(r.lines[4].y, 120);
    r.columns = 1;
    r.columnStep = 0;
}

// Joining is judged by chapter: a hard-wrapped chapter is joined, and a
// chapter of short lines of many lengths in the same book is not.
TEST_F(RenderTypeset, JoiningIsJudgedChapterByChapter)
{
    std::u16string text = u"第一章 甲\n";
    for (int i = 0; i < 40; ++i)
        text += u"一二三四五六七八九十一二三四五六七八九十\n"; // wrapped at 20, no sentence ends
    const int second = int(text.size());
    text += u"第二章 乙\n";
    for (int i = 0; i < 40; ++i)
        text += std::u16string(size_t(3 + i % 7) * 3, u'二') + u"\n";
    setBook(text);
    TypesetOptions o;
    o.join = TypesetOptions::JoinAuto;
    PageRenderer& r = page(2000, 50, o);
    EXPECT_TRUE(r.looksHardWrapped()) << "judged over the whole book it looks wrapped";
    EXPECT_TRUE(r.looksHardWrappedAt(100));
    EXPECT_FALSE(r.looksHardWrappedAt(second + 100));
    r.pageStart = second;
    r.layoutPage(false);
    EXPECT_EQ(r.lines.count(), 41u) << "the heading and its 40 lines, each its own paragraph";
    r.pageStart = 0;
    r.layoutPage(false);
    // The heading and one paragraph of 800 characters in 7 lines, then the
    // second chapter as before.
    ASSERT_EQ(r.lines.count(), 8u + 41u);
    EXPECT_EQ(lineTexts()[8], "第二章 乙");
}

// A paragraph longer than a piece (ShownParagraph.h) is broken a piece at a
// time; closing marks where a piece would begin stay with the piece before,
// so that its line does not start with them.
TEST_F(RenderTypeset, PiecesOfALongParagraphStartLikeAnyLine)
{
    const int piece = ShownParagraph::kPieceUnits;
    setBook(testutil::repeat(u'一', size_t(piece)) + u"，，二二二\n");
    TypesetOptions o;
    o.lineStartPunctuation = true;
    PageRenderer& r = page(160, 10, o); // ten wide characters a line
    r.pageStart = r.lineStartAt(piece);
    r.layoutPage(false);
    EXPECT_EQ(r.pageStart, piece - 6);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"一一一一一一，，", "二二二"}));
    EXPECT_EQ(r.lineStartAt(piece + 2), piece + 2);
}

// Whether joining is on under the automatic choice: lines of one length that
// end no sentence are hard-wrapped; lines too long to measure whole (or a
// text without line breaks, walked once however long) are not.
TEST_F(RenderTypeset, HardWrapJudgement)
{
    std::u16string wrapped, longLines;
    for (int i = 0; i < 30; ++i) {
        wrapped += testutil::repeat(u'字', 36) + u'\n';
        longLines += testutil::repeat(u'字', 5000) + u'\n';
    }
    const struct {
        std::u16string text;
        bool wrapped;
    } cases[] = {
        {wrapped, true},
        {longLines, false},
        {testutil::repeat(u'字', 200000), false},
    };
    for (const auto& c : cases) {
        setBook(c.text);
        PageRenderer& r = page(160, 10, TypesetOptions());
        r.forgetText();
        EXPECT_EQ(r.looksHardWrapped(), c.wrapped) << c.text.size();
    }
}

// Metrics leaving no room for a line (a damaged margin gives any line width)
// lay out nothing, and the line of an offset is its paragraph's start.
TEST_F(RenderTypeset, NoRoomForALine)
{
    setBook(u"　　一二三\n　　四五\n");
    TypesetOptions o;
    o.indent = TypesetOptions::IndentNormalised;
    for (int lineWidth : {INT_MIN, -1, 0, PageRenderer::MinLineWidth - 1, 160}) {
        for (int linesPerPage : {0, 1}) {
            if (lineWidth == 160 && linesPerPage == 1)
                continue; // room
            PageRenderer& r = page(lineWidth, linesPerPage, o);
            EXPECT_EQ(r.lineStartAt(9), 6) << lineWidth;
            r.pageStart = 6;
            r.layoutPage(false);
            EXPECT_TRUE(r.lines.empty()) << lineWidth;
            r.previousPage();
            EXPECT_EQ(r.pageStart, 6) << lineWidth;
        }
    }
}

// Lines so high that the page would reach past INT_MAX (a damaged margin
// makes linesPerPage large): only lines whose top and bottom an int holds
// are placed, and paging still returns to where it was.
TEST_F(RenderTypeset, LinesTooHighForAnInt)
{
    setBook(u"一\n二\n三\n四\n");
    TypesetOptions o;
    o.paragraphSpacing = 5;
    PageRenderer& r = page(160, 5, o); // a fourth line would start past INT_MAX
    r.lineHeight = 1 << 29;
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(r.lines[1].y, (1 << 29) + (1 << 28));
    r.layoutPage(true);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"三", "四"}));
    r.forgetText();
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
}

// The page and the status line in another script: offsets stay the book's,
// and a phrase shown with another length is never broken.
TEST_F(RenderTypeset, ScriptsConvertWhatIsShownOnly)
{
    const std::u16string text = u"第一回 開端\n那個人說：用户的头发很干燥。\n";
    setBook(text, "紅樓夢.txt");
    PageRenderer& r = page(160, 10, TypesetOptions());
    r.setScript(Script::Simplified);
    EXPECT_TRUE(r.typesetActive());
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一回 开端", "那个人说：用户的头发", "很干燥。"}));
    EXPECT_NE(U(r.statusText()).find("书名:红楼梦"), std::string::npos) << U(r.statusText());
    EXPECT_EQ(r.lines[1].offsets[1], 8); // 个 stands for 個

    // Taiwan's 使用者 (for 用户) is three units for two: all three stand for
    // 用, and a line that would end inside it ends before it.
    r.setScript(Script::TraditionalTaiwan);
    r.lineWidth = 16 * 6;
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一回 開端", "那個人說：", "使用者的頭髮", "很乾燥。"}));
    const CLine& phrase = r.lines[2];
    EXPECT_EQ(phrase.start, 12);
    EXPECT_EQ(std::vector<int>(phrase.offsets.begin(), phrase.offsets.begin() + 4), (std::vector<int>{12, 12, 12, 14}));
    for (const CLine& line : r.lines)
        for (int offset = line.start; offset < line.end; ++offset)
            EXPECT_EQ(r.lineStartAt(offset), line.start) << offset;

    r.setScript(Script::Original);
    EXPECT_FALSE(r.typesetActive());
    EXPECT_EQ(U(r.shownText(W("那個人"))), "那個人");
}

namespace {

ReplaceRule rule(const char* pattern, const char* replacement, bool regex)
{
    ReplaceRule r;
    r.pattern = W(pattern);
    r.replacement = W(replacement);
    r.isRegex = regex;
    return r;
}

} // namespace

// Replacement rules clean what is shown: a line they empty takes no room, the
// units left keep their book offsets, and paging over them loses nothing.
TEST_F(RenderTypeset, RulesCleanWhatIsShownOnly)
{
    const std::u16string text = u"第一章\n本书由某网首发\n甲乙丙求月票丁戊\n　　（本章完）\n己\n";
    setBook(text);
    PageRenderer& r = page(160, 10, TypesetOptions());
    EXPECT_FALSE(r.typesetActive());
    r.layout().setRules({rule("本书由某网首发", "", false), rule("求月票", "", false),
                         rule("^\\s*（本章完）\\s*$", "", true), rule("(丁)(戊)", "$2$1", true)});
    EXPECT_TRUE(r.typesetActive());
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一章", "甲乙丙戊丁", "己"}));
    std::vector<int> ys;
    for (const CLine& line : r.lines)
        ys.push_back(line.y);
    EXPECT_EQ(ys, (std::vector<int>{0, 30, 60})); // the emptied lines take no room
    const CLine& kept = r.lines[1];
    EXPECT_EQ(std::vector<int>(kept.offsets.begin(), kept.offsets.end()), (std::vector<int>{12, 13, 14, 19, 19}));
    EXPECT_EQ(r.pageEnd, int(text.size()));
    for (const CLine& line : r.lines)
        for (int offset = line.start; offset < line.end; ++offset)
            EXPECT_EQ(r.lineStartAt(offset), line.start) << offset;

    // Two lines a page: the emptied lines show on no page, and back is the
    // way forward.
    r.linesPerPage = 2;
    r.pageStart = 0;
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"第一章", "甲乙丙戊丁"}));
    EXPECT_EQ(r.pageEnd, 29);
    r.layoutPage(true);
    EXPECT_EQ(lineTexts(), (std::vector<std::string>{"己"}));
    EXPECT_EQ(r.pageStart, 29);
    r.forgetText();
    r.previousPage();
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_EQ(r.pageEnd, 29);

    // A rule whose scope leaves this book out is not in force; it is for
    // the book it names, once that book is there.
    ReplaceRule other = rule("甲", "", false);
    other.scope = W("别的书");
    r.layout().setRules({other});
    EXPECT_FALSE(r.typesetActive());
    setBook(text, "别的书.txt");
    EXPECT_TRUE(r.typesetActive());
    r.linesPerPage = 10;
    r.pageStart = 0;
    r.layoutPage(false);
    EXPECT_EQ(lineTexts(),
              (std::vector<std::string>{"第一章", "本书由某网首发", "乙丙求月票丁戊", "　　（本章完）", "己"}));
}

// Search hits and the sentence read aloud are marked on the units that stand
// for their offsets, wherever the line is set.
TEST_F(RenderTypeset, HitsAreMarkedOnTheUnitsThatShowThem)
{
    setBook(u"第一章\n　　甲乙丙\n丁戊。\n");
    TypesetOptions o;
    o.indent = TypesetOptions::IndentNormalised;
    o.join = TypesetOptions::JoinOn;
    o.paragraphSpacing = 10;
    PageRenderer& r = page(400, 10, o);
    r.clientRect = {0, 0, 416, 400};
    r.layoutPage(false);
    ASSERT_EQ(lineTexts(), (std::vector<std::string>{"第一章", "甲乙丙丁戊。"}));
    const bs::array<SearchHit> hits = [] {
        bs::array<SearchHit> h;
        h.append(SearchHit{8, 3}); // 丙, the joined line feed, 丁
        return h;
    }();
    HitMarks hitMarks(&hits);
    r.addDecoration(&hitMarks);
    dc.calls.clear();
    r.paint(&dc);
    r.removeDecoration(&hitMarks);
    // The runs of the second line, with the cell colour each is drawn on.
    std::vector<std::string> runs;
    std::vector<int> xs;
    platform::ColorRef back = 0;
    for (const auto& c : dc.calls) {
        if (c.op == "backColor")
            back = c.color;
        if (c.op == "text" && c.y == 8 + 30 + 30) { // below the heading and a line of spacing
            runs.push_back(c.text + (back == HitMarks::hitColorFor(r.backColor) ? "*" : ""));
            xs.push_back(c.x);
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"甲乙", "丙丁*", "戊。"}));
    EXPECT_EQ(xs, (std::vector<int>{8 + 32, 8 + 32 + 32, 8 + 32 + 64}));
}

namespace {

const char* const kRealBooks[] = {
    "aqzhengzhuan_pg25332.txt",   "chaolinbitan_utf8bom.txt", "hongloumeng_pg24264.txt",
    "jingshitongyan_pg24141.txt", "xiyouji_gb18030.txt",
};

bool isListedMark(char16_t u) { return std::u16string(u"，。、；：？！）」』”…").find(u) != std::u16string::npos; }

bool isBlankUnit(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000 || u == 0x00A0; }

bool hasHan(const bs::wstring& text)
{
    for (uint32_t k = 0; k < text.length(); ++k)
        if (text[k] >= 0x3400 && text[k] <= 0x9FFF)
            return true;
    return false;
}

bool isOpeningMark(char16_t u) { return std::u16string(u"“‘《〈「『（【〔").find(u) != std::u16string::npos; }

bool isSentenceEnd(char16_t u) { return std::u16string(u"。！？…」』”．.!?").find(u) != std::u16string::npos; }

class RenderTypesetBooks : public RenderTypeset, public ::testing::WithParamInterface<const char*> {
protected:
    void open()
    {
        ASSERT_TRUE(theReader().book().openBook(io::utf8ToWideString(testutil::copyBook(dir, GetParam()).c_str())));
    }
    // A heading's line, or a line its title runs on to.
    bool isHeading(int offset) const
    {
        const ChapterMgr& chapters = theReader().book().chapters();
        const uint32_t i = chapters.firstChapterAtOrAfter(offset + 1);
        if (i == 0)
            return false;
        const ChapterEntry& heading = chapters.chapterList()[i - 1];
        return heading.offset == offset || int64_t(heading.titleStart) + heading.titleLength > offset;
    }
};

} // namespace

// Only 紅樓夢 is hard-wrapped (at about 36 characters); 警世通言 has
// paragraphs of hundreds of characters on a line, the others a paragraph a
// line.
TEST_P(RenderTypesetBooks, OnlyTheHardWrappedBookLooksHardWrapped)
{
    open();
    EXPECT_EQ(theReader().renderer().looksHardWrapped(), std::string(GetParam()) == "hongloumeng_pg24264.txt");
}

// Every body paragraph starts with exactly the set indent and no blank,
// headings with none, and every other line at the margin.
TEST_P(RenderTypesetBooks, NormalisedIndentOnEveryPage)
{
    open();
    const bs::wstring& text = theReader().book().text;
    TypesetOptions o;
    o.indent = TypesetOptions::IndentNormalised;
    PageRenderer& r = page(600, 30, o);
    r.pageStart = 0;
    r.layoutPage(false);
    int paragraphs = 0, headings = 0;
    while (r.pageStart < int(text.length())) {
        for (const CLine& line : r.lines) {
            ASSERT_FALSE(line.text.empty());
            ASSERT_FALSE(isBlankUnit(line.text[0])) << line.start;
            const bool startsParagraph = line.start == 0 || text[uint32_t(line.start - 1)] == u'\n';
            // (A line without words, such as a rule of dashes between parts,
            // is no body paragraph.)
            bool rule = true;
            for (uint32_t k = 0; k < line.text.length(); ++k) {
                const char16_t u = line.text[k];
                if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'z') || (u >= 0x3400 && u <= 0x9FFF) ||
                    (u >= 0xD800 && u <= 0xDFFF))
                    rule = false;
            }
            const int expected = !startsParagraph || isHeading(line.start) || rule ? 0 : 2 * 16;
            ASSERT_EQ(line.x, expected) << line.start << " " << U(line.text);
            paragraphs += startsParagraph ? 1 : 0;
            headings += startsParagraph && isHeading(line.start) ? 1 : 0;
        }
        r.layoutPage(true);
    }
    EXPECT_GT(paragraphs, 100);
    EXPECT_GE(headings, 9);
}

// With 推荐排版 at three font sizes: no continued line starts with closing
// or ends with opening punctuation, every continued line ends within a pixel
// of the margin, no page ends with a heading, and the book pages back to its
// start through the same pages. In the hard-wrapped book a paragraph ends
// only where a sentence does, or before a line that the file starts a
// paragraph with (a heading, an indented or a blank line) or a rule.
TEST_P(RenderTypesetBooks, RecommendedPagesKeepEveryRule)
{
    open();
    const bs::wstring& text = theReader().book().text;
    const int L = int(text.length());
    const bool wrapped = std::string(GetParam()) == "hongloumeng_pg24264.txt";
    // The file starts a paragraph at line start p: blank or indented there,
    // a heading, or a blank line before it.
    auto fileStartsParagraph = [&](int p) {
        int s = p;
        while (s > 0 && text[uint32_t(s - 1)] != u'\n')
            --s;
        const bool blankBefore = s >= 2 && (text[uint32_t(s - 2)] == u'\n' || text[uint32_t(s - 2)] == u'\r');
        return isHeading(s) || blankBefore || isBlankUnit(text[uint32_t(s)]) || text[uint32_t(s)] == u'\r';
    };
    for (int wide : {16, 22, 30}) {
        dc.wideWidth = wide;
        dc.narrowWidth = wide / 2;
        theReader().renderer().widthsMeasured = false;
        PageRenderer& r = page(600, 30, TypesetOptions::recommended());
        r.lineHeight = wide * 3 / 2;
        r.margin = 0; // no room to hang a mark: the character before it moves down
        std::vector<int> starts;
        r.pageStart = 0;
        r.layoutPage(false);
        int64_t lines = 0, flush = 0;
        while (r.pageStart < L) {
            starts.push_back(r.pageStart);
            const std::string page = std::to_string(wide) + " page at " + std::to_string(r.pageStart);
            for (uint32_t i = 0; i < r.lines.count(); ++i) {
                const CLine& line = r.lines[i];
                const std::string what = page + ": " + U(line.text);
                // A paragraph's first line is indented (or a heading); it may
                // start with anything.
                const bool startsIndented = line.x != 0 || isHeading(line.start);
                ASSERT_FALSE(!startsIndented && isListedMark(line.text[0])) << what;
                ++lines;
                if (i + 1 == r.lines.count())
                    break; // where the last line's paragraph goes on is on the next page
                const bool continued = r.lines[i + 1].y == line.y + r.lineHeight;
                uint32_t body = line.text.length();
                while (body > 0 && isBlankUnit(line.text[body - 1]))
                    --body;
                if (continued) {
                    ASSERT_FALSE(isOpeningMark(line.text[body - 1])) << what;
                    ASSERT_EQ(line.xs.count(), line.text.length() + 1) << what;
                    ASSERT_NEAR(line.xs[body], r.lineWidth - line.x, 1) << what;
                    ++flush;
                } else if (wrapped && !isHeading(line.start) && hasHan(line.text)) {
                    const int next = r.lines[i + 1].start;
                    ASSERT_TRUE(isSentenceEnd(line.text[body - 1]) || fileStartsParagraph(next) ||
                                !hasHan(r.lines[i + 1].text))
                        << what << " / " << U(r.lines[i + 1].text);
                }
            }
            if (r.pageEnd < L) {
                ASSERT_FALSE(isHeading(r.lines[r.lines.count() - 1].start)) << page << " ends with a heading";
            }
            r.layoutPage(true);
        }
        EXPECT_GT(lines, 200);
        EXPECT_GT(flush, lines / 3);
        for (size_t i = starts.size(); i-- > 0;) {
            r.previousPage();
            ASSERT_EQ(r.pageStart, starts[i]) << wide;
        }
    }
}

// Every combination of the options on real text: a stretch of pages from the
// start, the middle and the end pages forward and back through the same pages,
// and back from each page without the pages paged over ends right there.
namespace {

// From the line holding `from`, up to 12 pages forward (each looked at by
// eachPage), back over the same pages, then back from each page start with
// nothing remembered: that page ends where the next one starts
// (backEndsExactly), or between the page before and there.
void pageForwardAndBack(PageRenderer& r, int from, const std::string& what, bool backEndsExactly,
                        const std::function<void()>& eachPage = {})
{
    const int L = int(r.book()->text.length());
    std::vector<int> starts;
    r.pageStart = r.lineStartAt(from);
    r.layoutPage(false);
    for (int n = 0; n < 12 && r.pageStart < L; ++n) {
        starts.push_back(r.pageStart);
        if (eachPage)
            eachPage();
        const int end = r.pageEnd;
        ASSERT_GT(end, r.pageStart) << what;
        r.layoutPage(true);
        ASSERT_EQ(r.pageStart, end) << what;
    }
    for (size_t i = starts.size(); i-- > 0;) {
        r.previousPage();
        ASSERT_EQ(r.pageStart, starts[i]) << what;
    }
    for (size_t i = 1; i < starts.size(); ++i) {
        r.forgetText();
        r.pageStart = starts[i];
        r.previousPage();
        if (backEndsExactly) {
            ASSERT_EQ(r.pageEnd, starts[i]) << what;
        } else {
            ASSERT_LE(r.pageEnd, starts[i]) << what;
            ASSERT_GE(r.pageEnd, starts[i - 1]) << what;
        }
    }
}

} // namespace

TEST_P(RenderTypesetBooks, EveryCombinationPagesForwardAndBack)
{
    open();
    const int L = int(theReader().book().text.length());
    // Each combination in one of the scripts, in turn; and each script with
    // every option off.
    // (Grouped by script: a change of script loads OpenCC's dictionaries.)
    std::vector<std::pair<TypesetOptions, Script>> cases;
    const std::vector<TypesetOptions> all = everyCombination();
    for (int s = 0; s < kScriptCount; ++s) {
        if (s > 0)
            cases.emplace_back(TypesetOptions(), Script(s));
        for (size_t i = s; i < all.size(); i += kScriptCount)
            cases.emplace_back(all[i], Script(s));
    }
    for (const auto& [o, script] : cases) {
        PageRenderer& r = page(480, 20, o);
        r.setScript(script);
        const std::string what = describe(o) + " script " + std::to_string(int(script));
        for (int from : {0, L / 2, L - L / 50})
            pageForwardAndBack(r, from, what + " from " + std::to_string(from), true);
    }
}

INSTANTIATE_TEST_SUITE_P(Books, RenderTypesetBooks, ::testing::ValuesIn(kRealBooks));

// Rules on real books: every combination pages forward and back through the
// same pages, and every shown unit stands for a unit of the book that shows
// it (rules that remove, fold doubled characters through a group, change a
// comma, and empty the lines of chapter headings).
TEST_P(RenderTypesetBooks, RulesPageForwardAndBackOverTheBooksOwnText)
{
    open();
    const bs::wstring& text = theReader().book().text;
    const int L = int(text.length());
    std::vector<TypesetOptions> all = everyCombination();
    all.insert(all.begin(), TypesetOptions());
    for (size_t c = 0; c < all.size(); c += 5) {
        const TypesetOptions& o = all[c];
        PageRenderer& r = page(480, 20, o);
        r.layout().setRules({rule("的", "", false), rule("(.)\\1", "$1", true), rule("，", ",", false),
                             rule("^\\s*第.{1,8}[回章].*$", "", true)});
        const std::string what = describe(o);
        for (int from : {0, L / 2, L - L / 50})
            pageForwardAndBack(r, from, what + " from " + std::to_string(from), true, [&] {
                for (const CLine& line : r.lines)
                    for (uint32_t k = 0; k < line.offsets.count(); ++k) {
                        const int at = line.offsets[k];
                        ASSERT_TRUE(at >= line.start && at < line.end) << what;
                        const char16_t book = text[uint32_t(at)], shown = line.text[k];
                        ASSERT_TRUE(shown == book || (shown == u',' && book == u'，') ||
                                    (shown == u' ' && book == u'\n'))
                            << what << " offset " << at;
                        ASSERT_NE(shown, u'的') << what;
                    }
            });
    }
}

// Two pages side by side on the real books: a spread pages forward and back
// over the same spreads without losing or repeating a character, each line
// on its page of the spread in reading order, and a place is kept when the
// reader switches between one page and two.
TEST_P(RenderTypesetBooks, TwoPagesPageForwardAndBackAndKeepThePlace)
{
    open();
    const int L = int(theReader().book().text.length());
    for (const TypesetOptions& o : {TypesetOptions(), TypesetOptions::recommended()}) {
        PageRenderer& r = page(480, 20, o);
        r.updateMetrics(platform::Rect{0, 0, 1000, 700});
        TwoPages two;
        two.mode = TwoPages::Always;
        r.setTwoPages(two);
        ASSERT_EQ(r.columns, 2);
        const std::string what = describe(o);
        const int64_t height = int64_t(r.linesPerPage) * r.lineHeight;
        for (int from : {0, L / 3, L - L / 50}) {
            pageForwardAndBack(r, from, what + " from " + std::to_string(from), false, [&] {
                int right = 0; // lines on the right-hand page so far
                int previousEnd = r.pageStart;
                for (const CLine& line : r.lines) {
                    const int column = line.x >= r.columnStep ? 1 : 0;
                    ASSERT_GE(line.start, previousEnd) << what; // reading order: left page, then right
                    ASSERT_LE(int64_t(line.y) + r.lineHeight, height) << what;
                    ASSERT_LT(line.x - column * r.columnStep, r.lineWidth) << what;
                    ASSERT_TRUE(column == 1 || right == 0) << what << ": back to the left page";
                    right += column;
                    previousEnd = line.end;
                }
                if (r.pageEnd < L) {
                    EXPECT_GT(right, 0) << what << ": a full spread fills the right-hand page";
                }
            });
        }
        // One page, two pages, one again: the page starts with the same
        // line of text (the line breaks of a narrower page may differ: the
        // line holding the place).
        r.pageStart = r.lineStartAt(L / 2);
        r.layoutPage(false);
        const int place = r.pageStart;
        two.mode = TwoPages::Never;
        r.setTwoPages(two);
        r.layoutPage(false);
        EXPECT_EQ(r.columns, 1);
        EXPECT_LE(r.pageStart, place) << what;
        EXPECT_GT(r.pageEnd, place) << what;
        two.mode = TwoPages::Always;
        r.setTwoPages(two);
        r.layoutPage(false);
        EXPECT_EQ(r.pageStart, place) << what;
        r.setTwoPages(TwoPages());
    }
}

// Scrolling on the real books: the view moves down by steps of every size and
// back up by the same steps through the same places, every line of the text
// passing through the view in order (none lost, none shown twice), each line
// at one height of the column however it was reached; it stops at the text's
// start and with the last line at the view's foot; and the place (the line
// at the view's top) is kept through a switch to pages and back.
TEST_P(RenderTypesetBooks, ScrollDownAndUpOverEveryLineAndKeepThePlace)
{
    open();
    const int L = int(theReader().book().text.length());
    for (const TypesetOptions& o : {TypesetOptions(), TypesetOptions::recommended()}) {
        PageRenderer& r = page(480, 20, o);
        r.updateMetrics(platform::Rect{0, 0, 500, 700});
        ReadingMode scroll;
        scroll.mode = ReadingMode::Scroll;
        r.setReadingMode(scroll);
        ASSERT_TRUE(r.scrolling);
        ASSERT_GT(r.viewHeight, 10 * r.lineHeight);
        const std::string what = describe(o);
        // The lines paged over from the same place give every line start.
        for (int from : {L / 3, L - L / 40}) {
            r.pageStart = r.lineStartAt(from);
            r.layoutPage(false);
            const int first = r.pageStart;
            std::vector<int> expected;
            while (r.pageStart < L && expected.size() < 400) {
                for (const CLine& line : r.lines)
                    if (expected.empty() || line.start > expected.back())
                        expected.push_back(line.start);
                r.pageStart = r.lines[r.lines.count() - 1].start;
                r.layoutPage(false);
                if (r.lines.count() < 2)
                    break;
            }
            r.pageStart = first;
            r.layoutPage(false);
            // Down by steps of a pixel, part of a line, a few lines, a screen.
            const int64_t steps[] = {1, 7, r.lineHeight, 45, r.viewHeight - r.lineHeight, 3};
            std::vector<std::pair<int, int>> places{{r.pageStart, r.scrollY}};
            std::vector<int64_t> moves;
            std::map<int, int64_t> lineTop; // each line's top in the column, from the first
            int64_t at = 0;                 // the view's top in the column
            std::set<int> seen;
            for (int k = 0; k < 400 && (expected.empty() || seen.size() < expected.size()); ++k) {
                const int64_t moved = r.scrollBy(steps[k % 6]);
                ASSERT_GE(moved, 0) << what;
                ASSERT_LE(moved, steps[k % 6]) << what;
                if (moved == 0)
                    break;
                at += moved;
                moves.push_back(moved);
                places.emplace_back(r.pageStart, r.scrollY);
                ASSERT_FALSE(r.lines.empty()) << what;
                ASSERT_EQ(r.pageStart, r.lines[0].start) << what;
                ASSERT_GE(r.scrollY, 0) << what;
                ASSERT_LT(r.scrollY, r.lines.count() > 1 ? r.lines[1].y - r.lines[0].y : r.lineHeight) << what;
                ASSERT_GT(r.pageEnd, r.pageStart) << what;
                for (const CLine& line : r.lines) {
                    const int64_t top = at - r.scrollY + line.y - r.lines[0].y;
                    const auto known = lineTop.emplace(line.start, top);
                    ASSERT_EQ(known.first->second, top) << what << ": the line at " << line.start << " moved";
                    if (line.y - r.scrollY < r.viewHeight)
                        seen.insert(line.start);
                }
            }
            std::vector<int> shown(seen.begin(), seen.end());
            const size_t common = std::min(shown.size(), expected.size());
            ASSERT_GT(common, 20u) << what;
            shown.resize(common);
            expected.resize(common);
            EXPECT_EQ(shown, expected) << what << " from " << from;
            // Back up by the same moves through the same places.
            for (size_t k = moves.size(); k-- > 0;) {
                ASSERT_EQ(r.scrollBy(-moves[k]), -moves[k]) << what;
                ASSERT_EQ(std::make_pair(r.pageStart, r.scrollY), places[k]) << what << " back at " << k;
            }
        }
        // The end: the text's last line stands at the view's foot, and the
        // view goes no further.
        r.pageStart = r.lineStartAt(L - L / 100);
        r.layoutPage(false);
        r.scrollBy(-3 * r.viewHeight);
        while (r.scrollBy(r.viewHeight) > 0) {
        }
        EXPECT_EQ(r.pageEnd, L) << what;
        const CLine& last = r.lines[r.lines.count() - 1];
        EXPECT_EQ(int64_t(last.y) - r.lines[0].y + r.lineHeight - r.scrollY, r.viewHeight) << what;
        EXPECT_EQ(r.scrollBy(1), 0) << what;
        // The start: up to the first line, nothing above.
        r.pageStart = r.lineStartAt(L / 200);
        r.layoutPage(false);
        while (r.scrollBy(-r.viewHeight) < 0) {
        }
        EXPECT_EQ(r.scrollY, 0) << what;
        EXPECT_EQ(r.pageStart, r.lineStartAt(0)) << what;
        // Pages and back: the line at the view's top starts the page, then
        // the view again.
        r.pageStart = r.lineStartAt(L / 2);
        r.layoutPage(false);
        r.scrollBy(r.lineHeight * 5 / 2);
        const int place = r.pageStart;
        r.setReadingMode(ReadingMode());
        r.layoutPage(false);
        EXPECT_EQ(r.pageStart, place) << what;
        EXPECT_EQ(r.scrollY, 0) << what;
        r.setReadingMode(scroll);
        r.layoutPage(false);
        EXPECT_EQ(r.pageStart, place) << what;
        r.setReadingMode(ReadingMode());
    }
}

// Vertical text on the real books: columns page forward and back over the
// same pages without losing or repeating a character, each column no longer
// than the page is high and the columns no wider together than the page;
// and a place is kept through a switch to horizontal pages and back.
TEST_P(RenderTypesetBooks, VerticalPagesForwardAndBackAndKeepThePlace)
{
    open();
    const int L = int(theReader().book().text.length());
    for (const TypesetOptions& o : {TypesetOptions(), TypesetOptions::recommended()}) {
        PageRenderer& r = page(480, 20, o);
        ReadingMode vertical;
        vertical.mode = ReadingMode::Vertical;
        r.setReadingMode(vertical);
        r.updateMetrics(platform::Rect{0, 0, 700, 500});
        ASSERT_TRUE(r.vertical);
        ASSERT_EQ(r.columns, 1);
        const std::string what = describe(o);
        for (int from : {0, L / 3, L - L / 50})
            pageForwardAndBack(r, from, what + " from " + std::to_string(from), true, [&] {
                for (const CLine& line : r.lines) {
                    ASSERT_LE(int64_t(line.y) + r.lineHeight, int64_t(r.linesPerPage) * r.lineHeight) << what;
                    // (A closing mark may hang below the column.)
                    ASSERT_LE(r.unitX(line, line.text.length()) - r.margin, r.lineWidth + r.wideGlyphWidth) << what;
                }
            });
        r.pageStart = r.lineStartAt(L / 2);
        r.layoutPage(false);
        const int place = r.pageStart;
        r.setReadingMode(ReadingMode());
        r.layoutPage(false);
        EXPECT_LE(r.pageStart, place) << what;
        EXPECT_GT(r.pageEnd, place) << what;
        r.setReadingMode(vertical);
        r.layoutPage(false);
        EXPECT_EQ(r.pageStart, place) << what;
        r.setReadingMode(ReadingMode());
    }
}

// A place survives a switch between any two reading modes (one page, two
// pages, scrolling, vertical text): the page in the other mode holds it, and
// switched back the page starts where it did.
TEST_P(RenderTypesetBooks, APlaceSurvivesASwitchBetweenAnyTwoModes)
{
    open();
    const int L = int(theReader().book().text.length());
    PageRenderer& r = page(480, 20, TypesetOptions::recommended());
    r.updateMetrics(platform::Rect{0, 0, 1000, 700});
    const auto setMode = [&](int m) {
        TwoPages two;
        two.mode = m == 1 ? TwoPages::Always : TwoPages::Never;
        r.setTwoPages(two);
        ReadingMode mode;
        mode.mode = m == 2 ? ReadingMode::Scroll : m == 3 ? ReadingMode::Vertical : ReadingMode::Pages;
        r.setReadingMode(mode);
        r.layoutPage(false);
    };
    const char* const names[] = {"one page", "two pages", "scrolling", "vertical"};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
            if (a == b)
                continue;
            const std::string what = std::string(names[a]) + " to " + names[b];
            // The place asked for: the page starts with the line that
            // holds it, in either mode.
            setMode(a);
            const int asked = L / 2;
            r.pageStart = asked;
            r.layoutPage(false);
            const int place = r.pageStart;
            setMode(b);
            EXPECT_LE(r.pageStart, asked) << what;
            EXPECT_GT(r.pageEnd, asked) << what;
            setMode(a);
            EXPECT_EQ(r.pageStart, place) << what << " and back";
        }
    setMode(0);
    r.setTwoPages(TwoPages());
}
