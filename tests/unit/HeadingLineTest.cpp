// The heading parser on single lines: every form the smart rules know, the
// numbers they read, and the prose and measure words that must not pass.

#include "TestUtil.h"

#include "book/HeadingLine.h"
#include "book/HeadingNumber.h"

#include <gtest/gtest.h>

using testutil::W;

namespace {

HeadingLine classify(const char* utf8)
{
    const bs::wstring line = W(utf8);
    return classifyHeadingLine(line.data(), line.length());
}

const char* formName(HeadingForm f)
{
    switch (f) {
    case HeadingForm::None:
        return "None";
    case HeadingForm::Di:
        return "Di";
    case HeadingForm::UnitNum:
        return "UnitNum";
    case HeadingForm::TitleDi:
        return "TitleDi";
    case HeadingForm::Latin:
        return "Latin";
    case HeadingForm::NumUnit:
        return "NumUnit";
    case HeadingForm::NumSep:
        return "NumSep";
    case HeadingForm::Number:
        return "Number";
    case HeadingForm::Section:
        return "Section";
    case HeadingForm::StemNum:
        return "StemNum";
    case HeadingForm::Glued:
        return "Glued";
    case HeadingForm::Title:
        return "Title";
    }
    return "?";
}

} // namespace

TEST(HeadingLine, FormsAndNumbers)
{
    struct Case {
        const char* line;
        HeadingForm form;
        int number;
    } cases[] = {
        // What the basic rules see.
        {"第一章 开端", HeadingForm::Di, 1},
        {"第 一 章", HeadingForm::Di, 1},
        {"　　第九章　大　團　圓", HeadingForm::Di, 9},
        {"第五回", HeadingForm::Di, 5},
        {"第八集", HeadingForm::Di, 8},
        {"第一卷\u00A0\u00A0\u00A0\u00A0俞伯牙摔琴謝知音", HeadingForm::Di, 1},
        {"一章", HeadingForm::NumUnit, 1},
        {"十回 终", HeadingForm::NumUnit, 10},
        {"12.开端", HeadingForm::NumSep, 12},
        {"三、标题", HeadingForm::NumSep, 3},
        {"三丶标题", HeadingForm::NumSep, 3},
        // Numbers after 卷/回/章/篇.
        {"卷一", HeadingForm::UnitNum, 1},
        {"卷之三", HeadingForm::UnitNum, 3},
        {"卷一 ◎康熙诞辰", HeadingForm::UnitNum, 1},
        {"卷六◎赵子自经", HeadingForm::UnitNum, 6},
        {"篇十二", HeadingForm::UnitNum, 12},
        {"卷下", HeadingForm::UnitNum, 3},
        // Titles that end in 第N.
        {"學而第一", HeadingForm::TitleDi, 1},
        {"衛靈公第十五", HeadingForm::TitleDi, 15},
        // Numerals: 两, 零/〇, positional, formal, full-width, large.
        {"第两千零一章", HeadingForm::Di, 2001},
        {"第一零零回", HeadingForm::Di, 100},
        {"第一二零回　　甄士隱詳說太虛情", HeadingForm::Di, 120},
        {"第〇〇七章 特工", HeadingForm::Di, 7},
        {"第一百零八回", HeadingForm::Di, 108},
        {"第廿一回", HeadingForm::Di, 21},
        {"第壹佰贰拾叁章", HeadingForm::Di, 123},
        {"第１２章 全角", HeadingForm::Di, 12},
        {"第1024章", HeadingForm::Di, 1024},
        {"第一万零一章", HeadingForm::Di, 10001},
        // Chapter N.
        {"Chapter 12", HeadingForm::Latin, 12},
        {"CHAPTER IV. The Storm", HeadingForm::Latin, 4},
        {"Part Two", HeadingForm::Latin, 2},
        // Section words at the start of a short line.
        {"楔子", HeadingForm::Section, -1},
        {"序", HeadingForm::Section, -1},
        {" 自序", HeadingForm::Section, -1},
        {"序章 少年", HeadingForm::Section, -1},
        {"序言", HeadingForm::Section, -1},
        {"引子", HeadingForm::Section, -1},
        {"前言：写在前面", HeadingForm::Section, -1},
        {"跋", HeadingForm::Section, -1},
        {"后记", HeadingForm::Section, -1},
        {"後記", HeadingForm::Section, -1},
        {"尾声", HeadingForm::Section, -1},
        {"尾聲", HeadingForm::Section, -1},
        {"番外一 重逢", HeadingForm::Section, 1},
        {"番外篇", HeadingForm::Section, -1},
        {"附录", HeadingForm::Section, -1},
        {"附錄", HeadingForm::Section, -1},
        {"终章", HeadingForm::Section, -1},
        {"Epilogue", HeadingForm::Section, -1},
        // A volume with the chapter under it, and other prefixes.
        {"　　上卷 第一回　灵根育孕源流出　心性修持大道生", HeadingForm::Di, 1},
        {"　　上卷 附录　陈光蕊赴任逢灾　江流僧复仇报本", HeadingForm::Section, -1},
        {"上卷", HeadingForm::UnitNum, 1},
        {"第一部", HeadingForm::Di, 1},
        {"第一卷 风起云涌 第三章 开端", HeadingForm::Di, 3},
        {"正文 第1章 开端", HeadingForm::Di, 1},
        {"【第五章】风起", HeadingForm::Di, 5},
        {"第十二章：大结局", HeadingForm::Di, 12},
        {"第一章开端", HeadingForm::Di, 1},
        {"第一部分 总论", HeadingForm::Di, 1},
        {"（三）余论", HeadingForm::NumSep, 3},
        // A number alone on its line.
        {"二十四", HeadingForm::Number, 24},
        {"　　一", HeadingForm::Number, 1},
        {"- 12 -", HeadingForm::Number, 12},
        {"【七】", HeadingForm::Number, 7},
        {"001 重生", HeadingForm::Number, 1},
        // Prose that merely holds 第…回, measure words, words that start with
        // a unit, prose after a section word or a number.
        {"此開卷第一回也．作者自云：因曾歷過一番夢幻之后，故將真事隱去，", HeadingForm::None, -1},
        {"第四回中既將薛家母子在榮府內寄居等事略已表明，此回則暫不能寫矣．如", HeadingForm::None, -1},
        {"第二回了．你怎么嘗不出來？隔年蠲的雨水那有這樣輕浮，", HeadingForm::None, -1},
        {"到第六回合时，他已经没了力气", HeadingForm::None, -1},
        {"第六回合", HeadingForm::None, -1},
        {"第一封信", HeadingForm::None, -1},
        {"第四本书", HeadingForm::None, -1},
        {"第一节课", HeadingForm::None, -1},
        {"第二天", HeadingForm::None, -1},
        {"第一章，", HeadingForm::None, -1},
        {"前言少述，且說當下芳官回至怡紅院中", HeadingForm::None, -1},
        {"回三个", HeadingForm::None, -1},
        {"斗他頑耍一回，又帶", HeadingForm::None, -1},
        {"一回事", HeadingForm::None, -1},
        {"五六．又值人來回，有雨村處遣人回話．", HeadingForm::None, -1},
        {"1. 子曰：學而時習之，不亦說乎？", HeadingForm::None, -1},
        {"1.5倍的速度", HeadingForm::None, -1},
        {"一个人", HeadingForm::None, -1},
        {"12月3日", HeadingForm::None, -1},
        {"3 个人，走了", HeadingForm::None, -1},
        {"Chapter and verse", HeadingForm::None, -1},
        {"", HeadingForm::None, -1},
        {"　　", HeadingForm::None, -1},
    };
    for (const Case& c : cases) {
        const HeadingLine h = classify(c.line);
        EXPECT_STREQ(formName(h.form), formName(c.form)) << c.line;
        if (c.form != HeadingForm::None) {
            EXPECT_EQ(h.number, c.number) << c.line;
        }
    }
}

TEST(HeadingLine, FormsOfWebNovelsAndCollections)
{
    struct Case {
        const char* line;
        HeadingForm form;
        int number;
        bool weak;
    } cases[] = {
        // 正文 before the marker, with or without a space, the title glued on.
        {"正文 第一章标题", HeadingForm::Di, 1, false},
        {"正文第一章标题", HeadingForm::Di, 1, false},
        {"第一季 第一卷 七星鲁王", HeadingForm::Di, 1, false},
        {"【药老传奇】【第一辑 初露锋芒】", HeadingForm::Di, 1, false},
        {"第二部青云路第九章我不是上帝", HeadingForm::Di, 9, false},
        {"卷 第 一", HeadingForm::UnitNum, 1, false},
        {"悟空传中集", HeadingForm::UnitNum, 2, false},
        // A glued title that reads like prose: a heading only in sequence.
        {"第016章神魂融合技，幽冥白虎", HeadingForm::Di, 16, true},
        {"3.你赢了？", HeadingForm::NumSep, 3, true},
        // Numbers in brackets, after a running number, with any separator.
        {"【01】", HeadingForm::Number, 1, false},
        {"【01】风起", HeadingForm::NumSep, 1, false},
        {"12|【01】风起", HeadingForm::NumSep, 1, false},
        {"[3]白王之血", HeadingForm::NumSep, 3, false},
        {"1：乡土本色", HeadingForm::NumSep, 1, false},
        {"3.标题(2345字)", HeadingForm::NumSep, 3, false},
        // Names with a number, and Part N without a space.
        {"鼠疫12", HeadingForm::StemNum, 12, false},
        {"艾米:梦里飘向你(12)(儿童不宜)", HeadingForm::StemNum, 12, false},
        {"part1 被抛弃了", HeadingForm::Latin, 1, false},
        {"part 6 跟班微微", HeadingForm::Latin, 6, false},
        // Section words: spaced, glued to a short title, after a name, the
        // posts an author puts between chapters.
        {"楔子·风起", HeadingForm::Section, -1, false},
        {"番外3：重逢", HeadingForm::Section, 3, false},
        {"序 言", HeadingForm::Section, -1, false},
        {"题  记", HeadingForm::Section, -1, false},
        {"附录附上一个真实的事件", HeadingForm::Section, -1, false},
        {"台版番外", HeadingForm::Section, -1, false},
        {"仙侠奇缘之花千骨   后记", HeadingForm::Section, -1, false},
        {"小说结局TXT 黄颜的ABC心(代后记)", HeadingForm::Section, -1, false},
        {"上架感言", HeadingForm::Section, -1, false},
        {"新书已发布", HeadingForm::Section, -1, false},
        {"完本感言：我曾年轻美丽过——", HeadingForm::Section, -1, false},
        // Not headings: a verse title in brackets with its verse, an ordinal
        // without its unit, a date, words that end in a section word.
        {"〔引子〕開辟鴻蒙，誰為情種？", HeadingForm::None, -1, false},
        {"⑦ 第一卷《表面道歉法》第十款。", HeadingForm::None, -1, false},
        {"第一零四回　　醉金剛小鰍生大浪　痴公子余痛触前情 話說賈雨村剛欲過渡，", HeadingForm::Di, 104, false},
        {"第1", HeadingForm::None, -1, false},
        {"198312", HeadingForm::None, -1, false},
        {"附记：下次在教室见面不要打招呼。", HeadingForm::None, -1, false},
        {"第七幕完", HeadingForm::None, -1, false},
        {"第一卷终", HeadingForm::None, -1, false},
        {"12月3日", HeadingForm::None, -1, false},
        {"程序", HeadingForm::None, -1, false},
        {"跋涉千里", HeadingForm::None, -1, false},
    };
    for (const Case& c : cases) {
        const HeadingLine h = classify(c.line);
        EXPECT_STREQ(formName(h.form), formName(c.form)) << c.line;
        if (c.form != HeadingForm::None) {
            EXPECT_EQ(h.number, c.number) << c.line;
            EXPECT_EQ(h.weak, c.weak) << c.line;
        }
    }
}

TEST(HeadingLine, BareLines)
{
    struct Case {
        const char* line;
        HeadingForm form;
        bool wrapped;
    } cases[] = {
        {"　　恶魔城堡", HeadingForm::Title, false},
        {" 沉默的大多数", HeadingForm::Title, false},
        {"　　○易教上", HeadingForm::Title, false},
        {"【致橡树】", HeadingForm::Title, true},
        {"“碰壁”之后", HeadingForm::Title, false},
        {"有关“伟大一族”", HeadingForm::Title, false},
        {"咸其股，执其随，往吝", HeadingForm::Title, false},
        {"1逆转", HeadingForm::Glued, false},
        // Prose, dialogue, asides, a site's watermark, an ordinal.
        {"他走了。", HeadingForm::None, false},
        {"　　“好！”", HeadingForm::None, false},
        {"那么记了也没用……”", HeadingForm::None, false},
        {"头疼欲裂！", HeadingForm::None, false},
        {"小/说.t/xt.天+", HeadingForm::None, false},
        {"www.xiabook.com", HeadingForm::None, false},
        {"第 1", HeadingForm::None, false},
        {"一句太长太长太长太长太长太长太长太长太长太长太长太长的话", HeadingForm::None, false},
    };
    for (const Case& c : cases) {
        const bs::wstring line = W(c.line);
        const HeadingLine h = classifyBareLine(line.data(), line.length());
        EXPECT_STREQ(formName(h.form), formName(c.form)) << c.line;
        EXPECT_EQ(h.wrapped, c.wrapped) << c.line;
    }
    // One family: the same indent and mark; another indent, another family.
    auto shape = [](const char* s) {
        const bs::wstring line = W(s);
        return classifyBareLine(line.data(), line.length()).shape;
    };
    EXPECT_EQ(shape(" 沉默的大多数"), shape(" 思维的乐趣"));
    EXPECT_NE(shape(" 沉默的大多数"), shape("    思维的乐趣"));
    EXPECT_NE(shape("　　○易教上"), shape("　　易教上"));
}

TEST(HeadingLine, WhatFollowsTheMarker)
{
    HeadingLine h = classify("第三回");
    EXPECT_FALSE(h.titled);
    h = classify("第三回　賈雨村");
    EXPECT_TRUE(h.titled);
    EXPECT_FALSE(h.attached);
    h = classify("第三章开端");
    EXPECT_TRUE(h.attached);
    EXPECT_TRUE(classify("第一卷 第三章").prefixed);
    EXPECT_TRUE(classify("第一部").volume);
    EXPECT_FALSE(classify("第一回").volume);
}

TEST(HeadingLine, LongAndDamagedLinesAreRefusedWithoutHarm)
{
    // Longer than a heading can be.
    const std::string longLine = "第一章 " + std::string(kHeadingLineLimit, 'a');
    EXPECT_EQ(classify(longLine.c_str()).form, HeadingForm::None);
    // Numerals that would overflow, lone surrogates, nothing but decoration.
    const bs::wstring tooLong = W("第一万万万万万万万万万万万万章"); // 13 numerals: no number
    EXPECT_EQ(classifyHeadingLine(tooLong.data(), tooLong.length()).form, HeadingForm::None);
    const bs::wstring big = W("第一万万万万万万万万万万万章");
    const HeadingLine h = classifyHeadingLine(big.data(), big.length());
    EXPECT_EQ(h.form, HeadingForm::Di);
    EXPECT_GT(h.number, 0);
    const char16_t damaged[] = {u'第', 0xD800, u'章', 0xDC00, u'【', u'【'};
    for (uint32_t n = 0; n <= 6; ++n)
        classifyHeadingLine(damaged, n);
    const char16_t decoration[] = {u'【', u'=', u'=', u'*', u'#', u'~', u'~', u'-'};
    EXPECT_EQ(classifyHeadingLine(decoration, 8).form, HeadingForm::None);
}

TEST(HeadingNumber, ReadsItsLengthAndValue)
{
    struct Case {
        const char* text;
        uint32_t length;
        int value;
    } cases[] = {
        {"十", 1, 10},           {"十一回", 2, 11},   {"二十", 2, 20}, {"一百零一", 4, 101},
        {"一零一", 3, 101},      {"两百", 2, 200},    {"卅", 1, 30},   {"九九九九", 4, 9999},
        {"1234567", 7, 1234567}, {"12345678", 0, -1}, {"０７", 2, 7},  {"章", 0, -1},
    };
    for (const Case& c : cases) {
        const bs::wstring s = W(c.text);
        const heading::Number n = heading::readNumber(s.data(), 0, s.length());
        EXPECT_EQ(n.length, c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
    }
    const bs::wstring roman = W("XIV");
    EXPECT_EQ(heading::readLatinNumber(roman.data(), 0, roman.length()).value, 14);
    const bs::wstring word = W("Twelve");
    EXPECT_EQ(heading::readLatinNumber(word.data(), 0, word.length()).value, 12);
}
