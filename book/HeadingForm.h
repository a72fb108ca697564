#pragma once
// What the heading parser (HeadingLine.h) makes of one line: its form, its
// unit, its number and what follows its marker.

#include <cstdint>

// The heading forms a single line can take.
enum class HeadingForm : uint8_t {
    None,
    Di,      // 第 number unit: 第一章, 第12回, 第一零零回, 上卷 第一回, 正文 第1章
    UnitNum, // unit number: 卷一, 卷之一, 卷一 ◎题目, 篇三, and 卷上
    TitleDi, // title 第 number: 學而第一
    Latin,   // Chapter 1, CHAPTER IV, Part Two, part1
    NumUnit, // number unit, no 第: 一章, 十回
    NumSep,  // number separator title: 1. 标题, 三、标题, 1：标题, [3]标题, 【01】标题, （一）标题
    Number,  // a number alone, or before a title after a space: 一, 二十四, 001 重生
    StemNum, // a short name and a number: 鼠疫1, 某某(12), part 3 标题
    Section, // section word: 楔子, 序章, 番外一, 后记, 完本感言, Prologue
    Glued,   // (bare) a number glued to a title: 1逆转
    Title,   // (bare) a short line that reads as a title: 恶魔城堡, ○易教上, 【致橡树】
};

// The fields stand largest first, so that a book of millions of headings
// keeps small candidates.
struct HeadingLine {
    int32_t number = -1; // the number the line carries, -1 when none
    uint32_t shape = 0;  // StemNum: the name's hash; Title: its indent and decoration
    char16_t unit = 0;   // 章, 回, 卷… (Di, UnitNum, NumUnit); '.', '、' or '(' (NumSep); C, P, B, V, S (Latin)
    HeadingForm form = HeadingForm::None;
    // Flags in bits: a book of a hundred thousand headings holds one of these
    // per candidate.
    bool volume : 1;   // a volume marker (卷, 部, 集, Part, …) rather than a chapter marker
    bool titled : 1;   // a title follows the marker
    bool attached : 1; // the title follows the marker without a space or separator
    bool prefixed : 1; // a volume or other prefix stands before the chapter marker
    bool weak : 1;     // the title after the marker reads like prose (第16章你赢了，我也没有输？)
    bool wrapped : 1;  // Title: the whole line stands in brackets (【致橡树】)
    bool post : 1;     // Section: an author's post (上架感言…), a section wherever it stands

    HeadingLine()
        : volume(false), titled(false), attached(false), prefixed(false), weak(false), wrapped(false), post(false)
    {
    }
};
static_assert(sizeof(HeadingLine) <= 12, "a candidate of a book of millions of headings stays small");
