// The sentence splitter of reading aloud: where sentences end, how
// hard-wrapped lines join, what is skipped, long sentences cut into pieces,
// and the first sentence to speak for a page, on small texts and real books.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/Sentences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// Every sentence of a text, spoken, read from its start.
std::vector<std::string> spokenSentences(const bs::wstring& text)
{
    const SentenceSplitter splitter(text);
    std::vector<std::string> out;
    Sentence s;
    for (int p = 0; splitter.next(p, s); p = s.end)
        out.push_back(U(splitter.spokenText(s)));
    return out;
}

std::string repeatUtf8(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> sentences;
};

// 甲…癸 cycled, n Han units without any pause.
std::string hanRun(int n)
{
    static const char* const kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    std::string out;
    for (int i = 0; i < n; ++i)
        out += kStems[i % 10];
    return out;
}

const std::string kWrapA = "甲乙丙丁戊己庚辛壬癸"; // ten units, a wrapped line's width

const SplitCase kSplitCases[] = {
    {"EachSentenceEnd",
     "甲说。乙说！丙说？丁说…戊说；己说\n",
     {"甲说。", "乙说！", "丙说？", "丁说…", "戊说；", "己说"}},
    {"SmallAndFullWidthEnds",
     "此開卷第一回也．作者自云﹗何我堂堂﹖實愧﹔\n",
     {"此開卷第一回也．", "作者自云﹗", "何我堂堂﹖", "實愧﹔"}},
    {"RunsOfEndsAndClosingQuotes",
     "他问：“真的吗？！”她说：「是。」好……走吧。\n",
     {"他问：“真的吗？！”", "她说：「是。」", "好……", "走吧。"}},
    {"AsciiEndsButNotInsideNumbers",
     "价格是3.14元. Ok! Fine? Done; end\n",
     {"价格是3.14元.", "Ok!", "Fine?", "Done;", "end"}},
    {"LineEndEndsTheParagraph", "　　第一段没有句号\n　　第二段\n", {"第一段没有句号", "第二段"}},
    {"HardWrappedLinesJoin",
     "　　" + kWrapA + "\n" + kWrapA + "\n结束了。\n　　新的段落\n",
     {kWrapA + kWrapA + "结束了。", "新的段落"}},
    {"HeadingShorterThanTheTextAfterItStaysApart",
     "第一章 开端\n正文第一句话很长很长很长很长很长。\n",
     {"第一章 开端", "正文第一句话很长很长很长很长很长。"}},
    {"ClosingQuoteWrappedToTheNextLine", "　　他说：“走吧。\n”她点点头。\n", {"他说：“走吧。”", "她点点头。"}},
    {"LatinLinesJoinWithASpace",
     "This is a line that\nwraps here. Next one!\n",
     {"This is a line that wraps here.", "Next one!"}},
    {"DecorationLinesSkipped", "～～～\n……\n——\n***\n-----\n甲。\n　　※※※\n乙。\n", {"甲。", "乙。"}},
    {"PunctuationLineAfterWrapIsSkipped",
     "　　此回中凡用夢用幻等字\n．\n　　列位看官。\n",
     {"此回中凡用夢用幻等字", "列位看官。"}},
    {"LongSentenceCutAfterItsLastPause",
     repeatUtf8("甲乙丙丁戊己，", 25) + "。\n",
     {repeatUtf8("甲乙丙丁戊己，", 17), repeatUtf8("甲乙丙丁戊己，", 8) + "。"}},
    {"LongSentenceWithoutPauseCutAtTheLimit", hanRun(300) + "\n", {hanRun(120), hanRun(120), hanRun(60)}},
    {"OneLineWithoutLineFeed", "只有一行。没有换行", {"只有一行。", "没有换行"}},
    {"NothingToSpeak", "～～～\n。。。\n  \n", {}},
    {"Empty", "", {}},
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

} // namespace

class SentenceSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SentenceSplit, SpokenSentences)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(spokenSentences(W(c.text.c_str())), c.sentences);
}

INSTANTIATE_TEST_SUITE_P(Cases, SentenceSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Sentences, RangesCoverTheirUnitsAndSkipLineFeeds)
{
    // The range of a joined sentence spans the line feed; the text spoken
    // leaves it out.
    const bs::wstring text = W(("　　" + kWrapA + "\n" + kWrapA + "。乙。\n").c_str());
    const SentenceSplitter splitter(text);
    Sentence s;
    ASSERT_TRUE(splitter.next(0, s));
    EXPECT_EQ(s, (Sentence{2, 24}));
    ASSERT_TRUE(splitter.next(s.end, s));
    EXPECT_EQ(s, (Sentence{24, 26}));
    EXPECT_FALSE(splitter.next(s.end, s));
    // Starting in the middle of a sentence gives its rest.
    ASSERT_TRUE(splitter.next(5, s));
    EXPECT_EQ(s, (Sentence{5, 24}));
}

namespace {

struct PageCase {
    const char* name;
    std::string text;
    int pageStart;
    int pageEnd;
    bool found;
    Sentence expected;
};

// Offsets: 甲乙丙。 0..3, 丁戊己庚。 4..8, 辛壬。 9..11, LF 12.
const std::string kThree = "甲乙丙。丁戊己庚。辛壬。\n";

const PageCase kPageCases[] = {
    {"PageStartsAtASentence", kThree, 4, 13, true, {4, 9}},
    {"SentenceAcrossThePageStartIsLeftToThePageBefore", kThree, 6, 13, true, {9, 12}},
    {"PageEndingInsideASentenceStartsAtItsFirstSentence", kThree, 0, 6, true, {0, 4}},
    // One sentence of 300 units longer than a page: pieces at 0, 120, 240.
    {"PageInsideOneLongSentenceSpeaksItsRest", hanRun(300) + "\n", 130, 200, true, {130, 240}},
    {"PageHoldingTheNextPieceStartsThere", hanRun(300) + "\n", 130, 260, true, {240, 300}},
    {"BookOfOneLine", "只有一行。没有换行", 0, 9, true, {0, 5}},
    {"DecorationPageGoesOnToTheNextWords", "～～～\n——\n甲。\n", 0, 3, true, {7, 9}},
    {"PageBeyondTheText", kThree, 13, 20, false, {}},
    {"NoWordsAfterThePage", "甲。\n～～～\n", 3, 7, false, {}},
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

} // namespace

class FirstOnPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(FirstOnPage, Sentence)
{
    const PageCase& c = GetParam();
    const bs::wstring text = W(c.text.c_str());
    const SentenceSplitter splitter(text);
    Sentence s;
    ASSERT_EQ(splitter.firstOnPage(c.pageStart, c.pageEnd, s), c.found);
    if (c.found) {
        EXPECT_EQ(s, c.expected) << "got " << s.start << ".." << s.end;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstOnPage, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Real books -------------------------------------------------------------

class SentencesInBooks : public ::testing::TestWithParam<const char*> {};

// Read from the start, every sentence is short, holds words and never a
// paragraph's line feed; and the first sentence for a page starting at any
// line is the one reading from the start reaches there (the same boundaries,
// wherever speaking starts).
TEST_P(SentencesInBooks, PagesAgreeWithReadingFromTheStart)
{
    testutil::TempDir dir;
    ChapterMgr chapters;
    BookText book(chapters);
    ASSERT_TRUE(book.openFile(io::utf8ToWideString(testutil::copyBook(dir, GetParam()).c_str())));
    ASSERT_TRUE(book.load());
    const bs::wstring& text = book.text;
    const SentenceSplitter splitter(text);

    std::vector<Sentence> all;
    Sentence s;
    for (int p = 0; splitter.next(p, s); p = s.end) {
        ASSERT_GT(s.end, s.start);
        all.push_back(s);
    }
    ASSERT_GT(all.size(), 1000u);
    for (const Sentence& sentence : all) {
        const bs::wstring spoken = splitter.spokenText(sentence);
        ASSERT_LE(int(spoken.length()), SentenceSplitter::kMaxSentenceUnits + 1);
        for (uint32_t i = 0; i < spoken.length(); ++i)
            ASSERT_NE(spoken[i], u'\n') << "at " << sentence.start;
    }

    // Page starts at every 7th line start, a page of 600 units.
    size_t k = 0;
    int line = 0;
    for (uint32_t p = 0; p < text.length(); ++p) {
        if (p != 0 && text[p - 1] != u'\n')
            continue;
        if (line++ % 7 != 0)
            continue;
        const int pageStart = int(p);
        while (k < all.size() && all[k].end <= pageStart)
            ++k;
        if (k + 1 >= all.size())
            break;
        ASSERT_TRUE(splitter.firstOnPage(pageStart, pageStart + 600, s)) << "page at " << pageStart;
        const Sentence& expected = all[k].start >= pageStart ? all[k] : all[k + 1];
        ASSERT_EQ(s, expected) << "page at " << pageStart;
    }
}

INSTANTIATE_TEST_SUITE_P(Books, SentencesInBooks,
                         ::testing::Values("hongloumeng_pg24264.txt", "xiyouji_gb18030.txt",
                                           "aqzhengzhuan_pg25332.txt"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

TEST(Sentences, HardWrappedBookJoinsItsLines)
{
    // 紅樓夢 is wrapped at about 36 characters: its second sentence runs
    // over a line break, and its full stops are full-width ．.
    testutil::TempDir dir;
    ChapterMgr chapters;
    BookText book(chapters);
    ASSERT_TRUE(book.openFile(io::utf8ToWideString(testutil::copyBook(dir, "hongloumeng_pg24264.txt").c_str())));
    ASSERT_TRUE(book.load());
    const SentenceSplitter splitter(book.text);
    std::vector<std::string> spoken;
    Sentence s;
    for (int p = 0; spoken.size() < 4 && splitter.next(p, s); p = s.end)
        spoken.push_back(U(splitter.spokenText(s)));
    EXPECT_EQ(spoken, (std::vector<std::string>{
                          "第一回　甄士隱夢幻識通靈　賈雨村風塵怀閨秀",
                          "此開卷第一回也．",
                          "作者自云：因曾歷過一番夢幻之后，故將真事隱去，而借\"通靈\"之說，撰此《石頭記》一書也．",
                          "故曰\"甄士隱\"云云．",
                      }));
}
