#pragma once
// Replacement rules in the JSON form readers share them in: an array of
// objects with the fields name, group, pattern, replacement, isRegex,
// isEnabled, scope and order (the form mobile readers export their rules
// in). Fields this reader does not know are kept with the rule, as they
// stand, and written back on export, so a collection goes back to the reader
// it came from whole.
//
// The reader is strict about JSON (RFC 8259: no comments, no trailing
// commas) and tells what is wrong in Chinese with the line; it is lenient
// about what a rule leaves out (a missing or null string is empty, a missing
// isEnabled is on, a missing isRegex is plain text, a missing order is 0).
// A rule that cannot be used (ruleError: an expression Java reads otherwise
// than PCRE2, a bad expression, an empty pattern) is refused with its reason
// and the import goes on with the next.

#include "book/ReplaceRules.h"
#include "foundation/bs/String.h"

#include <cstddef>
#include <string>
#include <vector>

// A rule an import left out, and why.
struct RefusedRule {
    uint32_t index; // its place in the array, from 0
    bs::wstring name;
    bs::wstring reason; // Chinese
};

// Reads the UTF-8 JSON text [json, json + n) (a byte-order mark is passed
// over) into rules (replaced), in the array's order; refused gets the rules
// left out. False, with error set (Chinese, with the line) and rules empty,
// when the text is not such an array.
bool rulesFromJson(const char* json, size_t n, std::vector<ReplaceRule>& rules, std::vector<RefusedRule>& refused,
                   bs::wstring& error);

// The rules as a JSON array in UTF-8, one object a line, the known fields
// first and then the fields kept from an import (those that do not read as
// JSON members are left out).
std::string rulesToJson(const std::vector<ReplaceRule>& rules);
