#pragma once
// paivo-cli --rules-file FILE: replacement rules from a JSON file in the form
// readers share them in (book/RulesJson.h), for text and page to clean what
// they print as the reader cleans what it shows.

#include "book/ReplaceRules.h"

#include <string>
#include <vector>

// Reads the rules of the JSON file at path. Rules it leaves out are named on
// standard error with the reason; a file that cannot be read or is not such
// a collection prints an error and returns false.
bool readRulesFile(const std::string& path, std::vector<ReplaceRule>& rules);

// Writes text (UTF-16, lines ended by line feeds) to standard output as
// UTF-8 with the rules applied line by line: a line the rules leave nothing
// but blanks of is left out with its line feed. False when writing failed.
bool printCleanedText(const char16_t* text, uint32_t n, const ReplaceRules& rules);
