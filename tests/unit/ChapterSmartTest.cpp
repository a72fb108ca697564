// The smart chapter rules on small books: what the whole book tells (contents
// blocks, repeats, number sequences, levels, section words), evenly spaced
// parts for a book without headings, and the list installed into a
// ChapterMgr.

#include "TestUtil.h"

#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"
#include "book/ChapterSmart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// A paragraph of prose: indented, with commas, ending a sentence.
const char kBody[] = "　　天地玄黄，宇宙洪荒，日月盈昃，辰宿列张，寒来暑往，秋收冬藏，闰余成岁，律吕调阳。";

// The text buffer the loader makes of these lines; "*" stands for kBody.
bs::wstring bookOf(const std::vector<const char*>& lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(*line == '*' && !line[1] ? kBody : line) + "\n";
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
         {"某某传", "目录", "第一章 开端", "第二章 风起", "第三章 云涌", "正文", "第一章 开端", "*", "*",
          "第二章 风起", "*", "第三章 云涌", "*"},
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
         {"第一回　甄士隱夢幻識通靈", "此開卷第一回也．作者自云：因曾歷過一番夢幻之后，", "*", "第二回　賈夫人仙逝揚州城",
          "*", "第四回中既將薛家母子在榮府內寄居等事略已表明，", "*", "第三回", "*", "我只吃過一回，這是",
          "第二回了．你怎么嘗不出來？", "*"},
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
        EXPECT_EQ(U(chapterTitle(text.data(), text.length(), p)), "风风风风风风风风风，风风…") << "titled by its first words";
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
    const bs::wstring text = bookOf({"目录", "第一章 开端", "第二章 风起", "第三章 云涌", "第一章 开端", "*", "第二章 风起",
                                     "*", "第三章 云涌", "*", "一个超过三十六个字的标题行也会给第二阶段看到：第四章",
                                     "第四章 很长很长很长很长很长很长很长很长很长很长很长很长很长的标题", "*"});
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
    EXPECT_EQ(mgr.chapterList().count(), 7u) << "the basic rules take the contents and the prose too";
    mgr.buildSmartList(text.data(), text.length());

    const ChapterEntries rebuilt = smart(text);
    ASSERT_EQ(mgr.chapterList().count(), rebuilt.count());
    ASSERT_EQ(rebuilt.count(), 4u) << "a heading longer than the basic rules read is found";
    for (uint32_t i = 0; i < rebuilt.count(); ++i) {
        EXPECT_EQ(mgr.chapterList()[i].offset, rebuilt[i].offset);
        EXPECT_EQ(mgr.title(i), chapterTitle(text.data(), text.length(), rebuilt[i]));
    }
}
