// The smart chapter rules on small books: what the whole book tells (contents
// blocks, repeats, number sequences, levels, section words), evenly spaced
// parts for a book without headings, and the list installed into a
// ChapterMgr.

#include "TestUtil.h"

#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"
#include "book/ChapterSmart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// A paragraph of prose: indented, with commas, ending a sentence.
const char kBody[] = "　　天地玄黄，宇宙洪荒，日月盈昃，辰宿列张，寒来暑往，秋收冬藏，闰余成岁，律吕调阳。";

// The text buffer the loader makes of these lines; "*" stands for kBody,
// "*N" for N lines of it.
bs::wstring bookOf(const std::vector<const char*>& lines)
{
    std::string text;
    for (const char* line : lines) {
        const int times = *line == '*' ? (line[1] ? std::atoi(line + 1) : 1) : 0;
        for (int i = 0; i < times; ++i)
            text += std::string(kBody) + "\n";
        if (times == 0)
            text += std::string(line) + "\n";
    }
    return W(text.c_str());
}

ChapterEntries smart(const bs::wstring& text)
{
    ChapterEntries out;
    bs::wstring message;
    EXPECT_EQ(buildChapters(text.data(), text.length(), ChapterRules(), out, message), ChapterBuild::Built);
    return out;
}

std::vector<std::string> titlesOf(const bs::wstring& text, const ChapterEntries& entries)
{
    std::vector<std::string> titles;
    for (const ChapterEntry& e : entries)
        titles.push_back(U(chapterTitle(text.data(), text.length(), e)));
    return titles;
}

struct BookCase {
    const char* what;
    std::vector<const char*> lines;
    std::vector<std::string> chapters;
};

} // namespace

TEST(ChapterSmart, WholeBookRules)
{
    const BookCase cases[] = {
        {"a contents block at the top whose entries recur below",
         {"某某传", "目录", "第一章 开端", "第二章 风起", "第三章 云涌", "正文", "第一章 开端", "*", "*", "第二章 风起",
          "*", "第三章 云涌", "*"},
         {"第一章 开端", "第二章 风起", "第三章 云涌"}},
        {"contents with page numbers, the first chapter right after them",
         {"目录", "第一章 开端……1", "第二章 风起……9", "第三章 云涌……17", "第一章 开端", "*", "第二章 风起", "*",
          "第三章 云涌", "*"},
         {"第一章 开端", "第二章 风起", "第三章 云涌"}},
        {"a heading repeated on the next line, or under a rule of dashes",
         {"第一章 开端", "第一章 开端", "*", "第二章 风起", "------------", "第二章 风起", "*", "第三章", "第三章 云涌",
          "*"},
         {"第一章 开端", "第二章 风起", "第三章"}},
        {"running numbers inside a chapter lose to its titles",
         {"論語", "學而第一", "1. 子曰學而時習之", "2. 有子曰其為人也孝弟", "3. 子曰巧言令色", "為政第二",
          "1. 子曰為政以德", "2. 子曰詩三百", "3. 子曰道之以政", "八佾第三", "1. 孔子謂季氏", "2. 三家者以雍徹"},
         {"學而第一", "為政第二", "八佾第三"}},
        {"prose that holds 第…回 among the chapters",
         {"第一回　甄士隱夢幻識通靈", "此開卷第一回也．作者自云：因曾歷過一番夢幻之后，", "*",
          "第二回　賈夫人仙逝揚州城", "*", "第四回中既將薛家母子在榮府內寄居等事略已表明，", "*", "第三回", "*",
          "我只吃過一回，這是", "第二回了．你怎么嘗不出來？", "*"},
         {"第一回　甄士隱夢幻識通靈", "第二回　賈夫人仙逝揚州城", "第三回"}},
        {"wrapped prose that starts like a heading",
         {"第一章 开端", "*", "第二章 风起", "他翻开那本旧书，从头读到尾，又从尾读到头，最后停在",
          "第三章裡面說的那個地方", "*", "第三章 云涌", "*"},
         {"第一章 开端", "第二章 风起", "第三章 云涌"}},
        {"volume lines with the chapters under them",
         {"第一部", "第一章", "*", "第二章", "*", "第二部", "第一章", "*", "第二章", "*"},
         {"第一部", "第一章", "第二章", "第二部", "第一章", "第二章"}},
        {"a volume named on each chapter line",
         {"上卷 第一回　灵根育孕", "*", "上卷 附录　陈光蕊赴任", "*", "上卷 第二回　悟彻菩提", "*",
          "下卷 第三回　四海千山", "*"},
         {"上卷 第一回　灵根育孕", "上卷 附录　陈光蕊赴任", "上卷 第二回　悟彻菩提", "下卷 第三回　四海千山"}},
        {"section words at the front and back; a bare one between chapters is a note",
         {"序", "*", "第一章 开端", "*", "附录", "山疑实沧", "*", "番外一 重逢", "*", "第二章 风起", "*", "后记", "*"},
         {"序", "第一章 开端", "番外一 重逢", "第二章 风起", "后记"}},
        {"numbers after 卷, with many entries in one volume",
         {" 自序", "*", "卷一 ◎康熙诞辰", "*", "卷一 ◎施世纶貌丑", "*", "卷二 ◎俗僧", "*", "卷二 ◎求嗣", "*"},
         {" 自序", "卷一 ◎康熙诞辰", "卷一 ◎施世纶貌丑", "卷二 ◎俗僧", "卷二 ◎求嗣"}},
        {"numbered sections over numbered points",
         {"一、总则", "*", "1.目的", "*", "2.范围", "*", "二、细则", "*", "1.人员", "*", "2.经费", "*", "3.时间", "*",
          "三、附则", "*", "1.解释", "*"},
         {"一、总则", "二、细则", "三、附则"}},
        {"chapters in English after their contents",
         {"CONTENTS", "Chapter 1", "Chapter 2", "Chapter 3", "CHAPTER I", "It was a dark and stormy night.",
          "CHAPTER II", "The rain fell.", "CHAPTER III", "The end."},
         {"CHAPTER I", "CHAPTER II", "CHAPTER III"}},
        {"a lone title that ends in 第N is no chapter", {"他说：", "全班他考了第一", "*", "*"}, {}},
        {"numbers alone on their lines", {"骆驼祥子", "一", "*", "*", "二", "*", "三", "*"}, {"一", "二", "三"}},
        {"page numbers lose to the chapters",
         {"第一章 开端", "*", "1", "*", "2", "*", "3", "*", "4", "*", "第二章 风起", "*", "5", "*", "6", "*"},
         {"第一章 开端", "第二章 风起"}},
    };
    for (const BookCase& c : cases) {
        const bs::wstring text = bookOf(c.lines);
        const ChapterEntries entries = smart(text);
        EXPECT_EQ(titlesOf(text, entries), c.chapters) << c.what;
        for (const ChapterEntry& e : entries)
            EXPECT_FALSE(e.isPart) << c.what;
    }
}

// The families of web novels, translations and collections: how headings
// look and sit in a book (their shape, their spacing, what follows them),
// not what they say.
TEST(ChapterSmart, FamiliesOfHeadings)
{
    const BookCase cases[] = {
        {"bare titles set apart by their indent, numbered parts inside the pieces",
         {" 咬文嚼字", "　　一", "*3", "　　二", "*3", " 忽然想到", "　　一", "*3", "　　二", "*3", " 夏三虫", "*6"},
         {" 咬文嚼字", " 忽然想到", " 夏三虫"}},
        {"a name with a number, its bare number under a site's line a repeat",
         {"鼠疫1", "www.xiabook.com", "1", "*", "鼠疫2", "2", "*", "鼠疫3", "小/说.t/xt", "3", "*", "鼠疫4", "4", "*"},
         {"鼠疫1", "鼠疫2", "鼠疫3", "鼠疫4"}},
        {"a heading printed again a few lines below under the site's title",
         {"第一章 开端", "一秒记住本站", "第一章开端", "*", "第二章 【风起】", "　", "第二章风起", "*", "第三章 云涌",
          "*"},
         {"第一章 开端", "第二章 【风起】", "第三章 云涌"}},
        {"a chapter's later pages under the same number",
         {"第一章(1)", "*", "第一章(2)", "*", "第二章(1)", "*", "第二章(2)", "*", "第二章(3)", "*"},
         {"第一章(1)", "第二章(1)"}},
        {"contents at the end of the book",
         {"第一章", "*", "第二章", "*", "第三章", "*", "后记", "*", "目录", "第一章", "第二章", "第三章", "后记"},
         {"第一章", "第二章", "第三章", "后记"}},
        {"titles that read like prose count only in sequence",
         {"第1章开端", "*", "第2章你赢了，我也没有输？", "*", "第3章战！", "*", "第9章他说，走吧？", "*", "第4章 云涌",
          "*"},
         {"第1章开端", "第2章你赢了，我也没有输？", "第3章战！", "第4章 云涌"}},
        {"numbers alone fill the gaps of the chapters' numbers",
         {"part1 开端", "*", "part2 风起", "*", "3", "*", "4", "*", "part5 云涌", "*"},
         {"part1 开端", "part2 风起", "3", "4", "part5 云涌"}},
        {"part titles in brackets over the chapters",
         {"【风起】", "第一章 开端", "*", "第二章 相逢", "*", "【云涌】", "第三章 离别", "*", "第四章 重逢", "*"},
         {"【风起】", "第一章 开端", "第二章 相逢", "【云涌】", "第三章 离别", "第四章 重逢"}},
        {"a site's page labels over the poems' titles",
         {"诗选一", "【致橡树】", "我如果爱你", "绝不像攀援的凌霄花", "诗选二", "【也许】", "也许我们的心事",
          "总是没有读者", "诗选三", "【思念】", "一幅色彩缤纷但缺乏线条的挂图", "诗选四", "【春夜】",
          "我喜欢你是寂静的"},
         {"【致橡树】", "【也许】", "【思念】", "【春夜】"}},
        {"an author's post between chapters, a song's title in brackets no section",
         {"第一章 开端", "*", "上架感言", "*", "〔引子〕開辟鴻蒙，誰為情種？", "*", "第二章 风起", "*"},
         {"第一章 开端", "上架感言", "第二章 风起"}},
        {"a translation's 一 二 over a site's page numbers that count again",
         {"一", "*", "01", "*", "02", "*", "03", "*", "二", "*", "01", "*", "02", "*", "03", "*"},
         {"一", "二"}},
        {"the title of an untitled heading on the next line",
         {"第一回", "甄士隱夢幻識通靈", "*", "第二回", "賈夫人仙逝揚州城", "*"},
         {"第一回 甄士隱夢幻識通靈", "第二回 賈夫人仙逝揚州城"}},
        {"a rule of dashes between an untitled heading and its title is not shown",
         {"第一回", "----------", "甄士隱夢幻識通靈", "*", "第二回", "----------", "賈夫人仙逝揚州城", "*"},
         {"第一回 甄士隱夢幻識通靈", "第二回 賈夫人仙逝揚州城"}},
        {"a number in brackets with its title on the next line",
         {"【01】", "重生", "*30", "【02】", "相遇", "*30", "【03】", "离别", "*30"},
         {"【01】 重生", "【02】 相遇", "【03】 离别"}},
    };
    for (const BookCase& c : cases) {
        const bs::wstring text = bookOf(c.lines);
        EXPECT_EQ(titlesOf(text, smart(text)), c.chapters) << c.what;
    }
}

// Families that take long stretches of text to show: sections under a few
// long parts, subheadings in nearly every chapter, headings of a stretch the
// chapters leave out, bare titles far apart in a book without numbers.
TEST(ChapterSmart, FamiliesOverLongStretches)
{
    const BookCase cases[] = {
        {"numbered sections under a few long parts",
         {"第一幕 开端", "1.路明非", "*30", "2.梦想",      "*30", "3.见面",    "*30", "4.选择", "*30", "5.命运", "*30",
          "第二幕 学院", "1.表白",   "*30", "2、天使降临", "*30", "[3]芝加哥", "*30", "4对话",  "*30", "5.标本", "*30"},
         {"第一幕 开端", "1.路明非", "2.梦想", "3.见面", "4.选择", "5.命运", "第二幕 学院", "1.表白", "2、天使降临",
          "[3]芝加哥", "4对话", "5.标本"}},
        {"subheadings in nearly every chapter; a chapter's teaser is prose",
         {"第1章 海选", "他说的话我记到今天。", "　　恶魔城堡", "*30", "　　空姐海选", "*30", "第2章 半身自由",
          "　　初识同伴", "*30", "　　牛哥", "*30", "第3章 第一次飞行", "　　初见师傅", "*30", "　　被偷拍", "*30"},
         {"第1章 海选", "　　恶魔城堡", "　　空姐海选", "第2章 半身自由", "　　初识同伴", "　　牛哥",
          "第3章 第一次飞行", "　　初见师傅", "　　被偷拍"}},
        {"the parts of a side story after the last chapter",
         {"第一章 开端", "*30", "第二章 风起", "*30", "第三章 云涌", "*30", "番外：赌局", "　　一、浮生若梦", "*30",
          "　　二、放手一搏", "*30", "　　三、长留书院", "*30"},
         {"第一章 开端", "第二章 风起", "第三章 云涌", "番外：赌局", "　　一、浮生若梦", "　　二、放手一搏",
          "　　三、长留书院"}},
        {"a few bare titles far apart in a book without numbers",
         {"困知記序", "*80", "困知記卷上", "*80", "困知記卷下", "*80", "困知記附錄", "*80"},
         {"困知記序", "困知記卷上", "困知記卷下", "困知記附錄"}},
        {"scene labels no more than a few chapters have are no headings",
         {"第一章", "*30", "第二章", "地府", "*30", "第三章", "*30", "第四章", "*15", "天宫", "*15", "第五章", "*30"},
         {"第一章", "第二章 地府", "第三章", "第四章", "第五章"}},
    };
    for (const BookCase& c : cases) {
        const bs::wstring text = bookOf(c.lines);
        EXPECT_EQ(titlesOf(text, smart(text)), c.chapters) << c.what;
    }
}

// The families as the judge reports them, and the reader's choices: a family
// kept or dropped by hand is so whatever the rules say, and says why.
TEST(ChapterSmart, FamiliesReportedAndChosenByHand)
{
    const bs::wstring text = bookOf(
        {"part1 开端", "*", "part2 风起", "*", "3", "*", "4", "*", "part5 云涌", "*", "后记", "*"});
    auto build = [&](const FamilyChoices* choices, HeadingFamilyReports& report) {
        ChapterEntries out;
        bs::wstring message;
        EXPECT_EQ(
            buildChapters(text.data(), text.length(), ChapterRules(), out, message, ChapterJob(), choices, &report),
            ChapterBuild::Built);
        return titlesOf(text, out);
    };
    HeadingFamilyReports report;
    EXPECT_EQ(build(nullptr, report),
              (std::vector<std::string>{"part1 开端", "part2 风起", "3", "4", "part5 云涌", "后记"}));
    ASSERT_EQ(report.count(), 3u);
    const HeadingFamilyReport& parts = report[0];
    EXPECT_EQ(U(familyKindText(parts, text.data(), text.length())), "Part N");
    EXPECT_EQ(parts.count, 3u);
    EXPECT_EQ(parts.verdict, FamilyVerdict::Chapters);
    ASSERT_EQ(parts.exampleCount, 3u);
    EXPECT_EQ(U(bs::wstring(text.data() + parts.exampleStart[1], parts.exampleLength[1])), "part2 风起");
    const HeadingFamilyReport* numbers = nullptr;
    for (const HeadingFamilyReport& f : report)
        if (f.form == HeadingForm::Number)
            numbers = &f;
    ASSERT_NE(numbers, nullptr);
    EXPECT_TRUE(numbers->kept);
    EXPECT_EQ(numbers->verdict, FamilyVerdict::FillsGaps);

    // The numbers dropped by hand fill no gap; the parts kept as they were.
    FamilyChoices choices;
    FamilyChoice drop;
    drop.key = numbers->key;
    drop.keep = false;
    choices.append(drop);
    EXPECT_EQ(build(&choices, report), (std::vector<std::string>{"part1 开端", "part2 风起", "part5 云涌", "后记"}));
    for (const HeadingFamilyReport& f : report)
        if (f.key == drop.key) {
            EXPECT_FALSE(f.kept);
            EXPECT_EQ(f.verdict, FamilyVerdict::DroppedByReader);
        }
    // The chapters dropped by hand: what is left is the 后记 alone.
    choices[0].key = report[0].key;
    EXPECT_EQ(build(&choices, report), (std::vector<std::string>{"后记"}));
}

TEST(ChapterSmart, OffsetsAreTheLinesOfTheHeadings)
{
    const bs::wstring text = bookOf({"目录", "第一章 开端", "第二章 风起", "第三章 云涌", "第一章 开端", "*",
                                     "第二章 风起", "*", "第三章 云涌", "*"});
    const ChapterEntries entries = smart(text);
    ASSERT_EQ(entries.count(), 3u);
    for (const ChapterEntry& e : entries) {
        ASSERT_GT(e.offset, 0);
        EXPECT_EQ(text[uint32_t(e.offset) - 1], u'\n');
        const bs::wstring title = chapterTitle(text.data(), text.length(), e);
        EXPECT_EQ(bs::wstring(text.data() + e.offset, title.length()), title);
    }
    // The real chapters, not the contents entries.
    EXPECT_GT(entries[0].offset, int(W("目录\n第一章 开端\n第二章 风起\n第三章 云涌\n").length()) - 1);
}

TEST(ChapterSmart, NoHeadingsGiveEvenlySpacedParts)
{
    // Indented paragraphs of 300 units; a few lines of a wrapped book.
    std::string paragraph = "\xE3\x80\x80\xE3\x80\x80";
    for (int i = 0; i < 149; ++i)
        paragraph += i % 10 == 9 ? "，" : "风";
    paragraph += "。";
    std::string book;
    for (int i = 0; i < 600; ++i)
        book += paragraph + "\n";
    const bs::wstring text = W(book.c_str());
    ASSERT_GT(text.length(), 4 * kPartSpacing);

    const ChapterEntries parts = smart(text);
    ASSERT_GE(parts.count(), 4u);
    EXPECT_EQ(parts[0].offset, 0);
    for (uint32_t i = 0; i < parts.count(); ++i) {
        const ChapterEntry& p = parts[i];
        EXPECT_TRUE(p.isPart);
        EXPECT_TRUE(p.offset == 0 || text[uint32_t(p.offset) - 1] == u'\n') << "at a line start";
        EXPECT_EQ(text[uint32_t(p.offset)], u'\u3000') << "at a paragraph start";
        // Evenly spaced: each within one paragraph after its mark.
        EXPECT_GE(p.offset, int(i * kPartSpacing));
        EXPECT_LT(p.offset, int(i * kPartSpacing + 153));
        EXPECT_EQ(U(chapterTitle(text.data(), text.length(), p)), "风风风风风风风风风，风风…")
            << "titled by its first words";
    }

    // A wrapped book without indents: parts start after a sentence ends.
    std::string wrapped;
    for (int i = 0; i < 3000; ++i)
        wrapped += i % 4 == 3 ? "风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风。\n"
                              : "风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风风\n";
    const bs::wstring wrappedText = W(wrapped.c_str());
    const ChapterEntries wrappedParts = smart(wrappedText);
    ASSERT_GE(wrappedParts.count(), 2u);
    for (uint32_t i = 1; i < wrappedParts.count(); ++i)
        EXPECT_EQ(wrappedText[uint32_t(wrappedParts[i].offset) - 2], u'。');

    // A short book is read through without parts.
    const bs::wstring shortBook = bookOf({"*", "*", "*"});
    EXPECT_EQ(smart(shortBook).count(), 0u);
}

TEST(ChapterSmart, InstalledListServesTheReader)
{
    // Three parts of 100 units, each titled by its first words.
    std::string book;
    for (int i = 0; i < 3; ++i)
        book += "part " + std::to_string(i) + " " + std::string(92, 'x') + "\n";
    const bs::wstring text = W(book.c_str());
    ChapterEntries entries;
    for (int i = 0; i < 3; ++i) {
        ChapterEntry e;
        e.offset = i * 100;
        e.titleStart = uint32_t(e.offset);
        e.titleLength = 6;
        e.isPart = true;
        e.cut = true;
        entries.append(e);
    }
    ChapterMgr mgr;
    mgr.attachText(&text);
    installChapters(mgr, entries);
    ASSERT_EQ(mgr.chapterList().count(), 3u);
    EXPECT_TRUE(mgr.partsOnly());
    EXPECT_EQ(U(mgr.currentChapterTitle(150)), "part 1…");
    EXPECT_EQ(U(mgr.chapterTitleAt(250)), "part 2…");
    EXPECT_EQ(mgr.firstChapterAtOrAfter(101), 2u);
    EXPECT_EQ(entries.count(), 3u) << "the copy leaves the entries as they were";

    // A load under the basic rules brings chapters back.
    mgr.resetKindCounts();
    mgr.examineLine(W("第一章"), 0);
    mgr.buildChapterList();
    EXPECT_FALSE(mgr.partsOnly());
    EXPECT_EQ(mgr.chapterList().count(), 1u);
}

TEST(ChapterSmart, LoaderFedAndRebuiltListsAgree)
{
    // The lines a load shows ChapterMgr, against a rebuild on the whole text.
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        uint32_t basicCount;
        uint32_t smartCount;
    };
    const Case cases[] = {
        {"a heading longer than the basic rules read is found; the contents and the prose are not taken",
         {"目录", "第一章 开端", "第二章 风起", "第三章 云涌", "第一章 开端", "*", "第二章 风起", "*", "第三章 云涌",
          "*", "一个超过三十六个字的标题行也会给第二阶段看到：第四章",
          "第四章 很长很长很长很长很长很长很长很长很长很长很长很长很长的标题", "*"},
         7,
         4},
        {"both stages find the same headings, the smart one with their titles below them",
         {"第一回", "甄士隱夢幻識通靈", "*", "第二回", "賈夫人仙逝揚州城", "*"},
         2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bs::wstring text = bookOf(c.lines);
        ChapterMgr mgr;
        mgr.attachText(&text);
        mgr.resetKindCounts();
        uint32_t start = 0;
        for (uint32_t i = 0; i < text.length(); ++i)
            if (text[i] == u'\n') {
                if (i - start <= ChapterMgr::kLineLimit)
                    mgr.showLine(text.data() + start, i - start, int(start));
                start = i + 1;
            }
        mgr.buildChapterList();
        EXPECT_EQ(mgr.chapterList().count(), c.basicCount);
        mgr.buildSmartList(text.data(), text.length());

        const ChapterEntries rebuilt = smart(text);
        ASSERT_EQ(mgr.chapterList().count(), rebuilt.count());
        ASSERT_EQ(rebuilt.count(), c.smartCount);
        for (uint32_t i = 0; i < rebuilt.count(); ++i) {
            EXPECT_EQ(mgr.chapterList()[i].offset, rebuilt[i].offset);
            EXPECT_EQ(U(mgr.title(i)), U(chapterTitle(text.data(), text.length(), rebuilt[i])));
        }
    }
}
