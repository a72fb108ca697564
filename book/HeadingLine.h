#pragma once
// One line seen alone: does it look like a heading, of which form, with which
// number, and is what follows its marker a title or prose? The chapter rules
// (ChapterSmart.h) then judge the candidate lines on the whole book.
//
// classifyHeadingLine reads the lines that carry a marker (第一章, 卷一,
// 1. 标题, 楔子…). classifyBareLine reads the lines without one that may still
// be headings in a book made so: a short title alone on its line, or a number
// glued to a title. Neither is a heading by itself; only its family is judged.

#include "book/HeadingForm.h"

#include <cstdint>

// Lines longer than this (leading blanks included) are never headings.
constexpr uint32_t kHeadingLineLimit = 60;
// A bare title is at most this long, its indent left out.
constexpr uint32_t kBareTitleLimit = 24;

// How the line s of n units would count as a heading, seen alone.
HeadingLine classifyHeadingLine(const char16_t* s, uint32_t n);
// How a line without a marker (classifyHeadingLine found none) may still
// count: Glued, Title or None.
HeadingLine classifyBareLine(const char16_t* s, uint32_t n);
