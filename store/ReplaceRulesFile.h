#pragma once
// The reader's replacement rules (book/ReplaceRules.h), kept in the data root
// as replace.cfg: the whole list in its order, every rule with its fields and
// what an import brought that this reader does not know. Written whole and
// atomically like every data file; read defensively: a damaged file gives
// the rules it holds whole (and is kept as .damaged before a save replaces
// it), a file that exists but cannot be read is never replaced. Without a
// file the list is the suggested rules, all off.

#include "book/ReplaceRules.h"
#include "store/DataFiles.h"

#include <cstdint>
#include <vector>

// Rules kept at most; more are not read.
constexpr uint32_t kReplaceRulesLimit = 10000;

// Reads the rules into rules (replaced). Missing gives suggestedRules();
// Damaged the rules read whole.
FileState loadReplaceRules(std::vector<ReplaceRule>& rules);
// Writes them; false when they could not be written whole (the old file
// stays).
bool saveReplaceRules(const std::vector<ReplaceRule>& rules);
