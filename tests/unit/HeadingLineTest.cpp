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
    case HeadingForm::None: return "None";
    case HeadingForm::Di: return "Di";
    case HeadingForm::UnitNum: return "UnitNum";
    case HeadingForm::TitleDi: return "TitleDi";
    case HeadingForm::Latin: return "Latin";
    case HeadingForm::NumUnit: return "NumUnit";
    case HeadingForm::NumSep: return "NumSep";
    case HeadingForm::Number: return "Number";
    case HeadingForm::Section: return "Section";
    case HeadingForm::StemNum: return "StemNum";
    case HeadingForm::Glued: return "Glued";
    case HeadingForm::Title: return "Title";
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
        {"十", 1, 10},          {"十一回", 2, 11},        {"二十", 2, 20},     {"一百零一", 4, 101},
        {"一零一", 3, 101},      {"两百", 2, 200},         {"卅", 1, 30},       {"九九九九", 4, 9999},
        {"1234567", 7, 1234567}, {"12345678", 0, -1},      {"０７", 2, 7},      {"章", 0, -1},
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
