#pragma once
// One line seen alone: does it look like a heading, of which form, with which
// number, and is what follows its marker a title or prose? The chapter rules
// (ChapterSmart.h) then judge the candidate lines on the whole book.

#include <cstdint>

// The heading forms a single line can take.
enum class HeadingForm : uint8_t {
    None,
    Di,       // 第 number unit: 第一章, 第12回, 第一零零回, 上卷 第一回, 正文 第1章
    UnitNum,  // unit number: 卷一, 卷之一, 卷一 ◎题目, 篇三, and 卷上
    TitleDi,  // title 第 number: 學而第一
    Latin,    // Chapter 1, CHAPTER IV, Part Two
    NumUnit,  // number unit, no 第: 一章, 十回
    NumSep,   // number separator title: 1. 标题, 三、标题, （一）标题
    Number,   // a number alone, or before a title after a space: 一, 二十四, 001 重生
    Section,  // section word: 楔子, 序章, 番外一, 后记, Prologue
};

struct HeadingLine {
    HeadingForm form = HeadingForm::None;
    char16_t unit = 0;     // 章, 回, 卷… (Di, UnitNum, NumUnit); the separator (NumSep); C, P, B, V, S (Latin)
    int32_t number = -1;   // the number the line carries, -1 when none
    bool volume = false;   // a volume marker (卷, 部, 集, Part, …) rather than a chapter marker
    bool titled = false;   // a title follows the marker
    bool attached = false; // the title follows the marker without a space or separator
    bool prefixed = false; // a volume or other prefix stands before the chapter marker
};

// Lines longer than this (leading blanks included) are never headings.
constexpr uint32_t kHeadingLineLimit = 60;

// How one line of n units would count as a heading, seen alone.
HeadingLine classifyHeadingLine(const char16_t* line, uint32_t n);
