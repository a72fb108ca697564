#pragma once
// One line seen alone: does it look like a heading, of which form, with which
// number, and is what follows its marker a title or prose? The chapter rules
// (ChapterSmart.h) then judge the candidate lines on the whole book.
//
// classifyHeadingLine reads the lines that carry a marker (第一章, 卷一,
// 1. 标题, 楔子…). classifyBareLine reads the lines without one that may still
// be headings in a book made so: a short title alone on its line, or a number
// glued to a title. Neither is a heading by itself; only its family is judged.

#include <cstdint>

// The heading forms a single line can take.
enum class HeadingForm : uint8_t {
    None,
    Di,       // 第 number unit: 第一章, 第12回, 第一零零回, 上卷 第一回, 正文 第1章
    UnitNum,  // unit number: 卷一, 卷之一, 卷一 ◎题目, 篇三, and 卷上
    TitleDi,  // title 第 number: 學而第一
    Latin,    // Chapter 1, CHAPTER IV, Part Two, part1
    NumUnit,  // number unit, no 第: 一章, 十回
    NumSep,   // number separator title: 1. 标题, 三、标题, 1：标题, [3]标题, 【01】标题, （一）标题
    Number,   // a number alone, or before a title after a space: 一, 二十四, 001 重生
    StemNum,  // a short name and a number: 鼠疫1, 某某(12), part 3 标题
    Section,  // section word: 楔子, 序章, 番外一, 后记, 完本感言, Prologue
    Glued,    // (bare) a number glued to a title: 1逆转
    Title,    // (bare) a short line that reads as a title: 恶魔城堡, ○易教上, 【致橡树】
};

struct HeadingLine {
    HeadingForm form = HeadingForm::None;
    char16_t unit = 0;     // 章, 回, 卷… (Di, UnitNum, NumUnit); '.', '、' or '(' (NumSep); C, P, B, V, S (Latin)
    int32_t number = -1;   // the number the line carries, -1 when none
    uint32_t shape = 0;    // StemNum: the name's hash; Title: its indent and decoration
    bool volume = false;   // a volume marker (卷, 部, 集, Part, …) rather than a chapter marker
    bool titled = false;   // a title follows the marker
    bool attached = false; // the title follows the marker without a space or separator
    bool prefixed = false; // a volume or other prefix stands before the chapter marker
    bool weak = false;     // the title after the marker reads like prose (第16章你赢了，我也没有输？)
    bool wrapped = false;  // Title: the whole line stands in brackets (【致橡树】)
    bool post = false;     // Section: an author's post (上架感言…), a section wherever it stands
};

// Lines longer than this (leading blanks included) are never headings.
constexpr uint32_t kHeadingLineLimit = 60;
// A bare title is at most this long, its indent left out.
constexpr uint32_t kBareTitleLimit = 24;

// How one line of n units would count as a heading, seen alone.
HeadingLine classifyHeadingLine(const char16_t* line, uint32_t n);
// How a line without a marker (classifyHeadingLine found none) may still
// count: Glued, Title or None.
HeadingLine classifyBareLine(const char16_t* line, uint32_t n);
