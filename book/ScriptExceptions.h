#pragma once
// Phrases shown in another script otherwise than OpenCC's phrase dictionaries
// would show them. Those dictionaries know modern usage and no context: in a
// classical text 周末七国 is the end of the Zhou with its seven states, not a
// weekend (週末), and 作者自云 is the author saying, not clouds (雲). The
// converter consults this list before OpenCC: where an entry's phrase starts,
// the phrase is shown as the entry says and OpenCC never sees it.
//
// A few well-known phrases are built in; the reader adds their own (kept in
// the data root by store/ScriptExceptionsFile.h), which win over a built-in
// entry for the same phrase and script.

#include "book/Script.h"
#include "foundation/bs/String.h"

#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct ScriptException {
    Script script = Script::Original; // the script it is shown in
    bs::wstring phrase;               // as the book has it
    bs::wstring shown;                // as it is shown in that script

    bool operator==(const ScriptException& o) const
    {
        return script == o.script && phrase == o.phrase && shown == o.shown;
    }
};

class ScriptExceptions {
public:
    // Longest phrase, and longest shown form, an entry may have.
    static constexpr uint32_t kMaxUnits = 64;

    ScriptExceptions() = default;
    // The entries in order of precedence: of two for the same phrase and
    // script the first counts. Entries that are not usable are left out.
    explicit ScriptExceptions(std::vector<ScriptException> entries);

    // The built-in entries alone, and the reader's own entries before them.
    static const ScriptExceptions& builtIn();
    static ScriptExceptions withOwn(const std::vector<ScriptException>& own);

    // An entry the converter can use: a script other than the original, a
    // phrase and a shown form of 1 to kMaxUnits units, both whole code points
    // without control characters (no phrase spans a line).
    static bool usable(const ScriptException& entry);

    const std::vector<ScriptException>& entries() const { return entries_; }
    bool emptyFor(Script script) const { return !(scripts_ & 1u << uint32_t(script)); }
    // The entry for script with the longest phrase that units[0..n) starts
    // with, or null.
    const ScriptException* match(Script script, const char16_t* units, uint32_t n) const;

private:
    static uint32_t key(Script script, char16_t first) { return uint32_t(script) << 16 | first; }

    std::vector<ScriptException> entries_;
    // By script and first unit: the entries' indexes, longest phrase first.
    std::unordered_map<uint32_t, std::vector<uint32_t>> index_;
    uint32_t scripts_ = 0;            // bit s: an entry for Script(s)
    std::bitset<0x10000> firstUnits_; // the units a phrase starts with: most units are none, looked up at once
};
