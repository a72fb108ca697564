#pragma once
// The preview of the 净化规则 dialog: a stretch of the book as the rules
// clean it, in HTML, a line at a time: what a rule puts in is marked
// (kPutInStyle), what it takes out is struck through (kTakenOutStyle), so a
// line the rules empty shows struck through whole.

#include "book/ReplaceRules.h"

#include <QString>

#include <cstdint>

inline constexpr const char* kPutInStyle = "background-color: #ffd966;";
inline constexpr const char* kTakenOutStyle = "color: #a0a0a0; text-decoration: line-through;";

// text[0, n) cleaned by rules, as HTML.
QString cleanedHtml(const ReplaceRules& rules, const char16_t* text, uint32_t n);
