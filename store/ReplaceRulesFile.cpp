#include "store/ReplaceRulesFile.h"

#include "foundation/io/CFileW.h"

#include <array>

// Layout of replace.cfg (integers 32-bit little-endian, strings as string
// records: a count of UTF-16 units, then the units):
//   1 (version)
//   1, name, group, pattern, replacement, scope, extra, isRegex (0/1),
//      enabled (0/1), order                        -- one per rule, in order
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; any other unknown tag has no payload, so later versions can add
// records that this one passes over.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagRule = 1;
constexpr int32_t kTagEnd = -1;

// A rule's strings in the order of the file.
std::array<bs::wstring*, 6> stringsOf(ReplaceRule& r)
{
    return {&r.name, &r.group, &r.pattern, &r.replacement, &r.scope, &r.extra};
}

bool readRule(io::CFileW& file, ReplaceRule& rule)
{
    for (bs::wstring* s : stringsOf(rule))
        if (!file.readString(*s))
            return false;
    int32_t isRegex = 0, enabled = 0;
    if (!file.readInt32(isRegex) || !file.readInt32(enabled) || !file.readInt32(rule.order))
        return false;
    rule.isRegex = isRegex != 0;
    rule.enabled = enabled != 0;
    return true;
}

FileState readRulesFile(io::CFileW& file, std::vector<ReplaceRule>& rules)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag != kTagRule)
            return true;
        ReplaceRule rule;
        if (!readRule(file, rule))
            return false;
        if (rules.size() < kReplaceRulesLimit)
            rules.push_back(rule);
        return true;
    });
}

} // namespace

FileState loadReplaceRules(std::vector<ReplaceRule>& rules)
{
    rules.clear();
    const FileState state = readDataFile(rootFilePath(kReplaceRulesFileName),
                                         [&rules](io::CFileW& file) { return readRulesFile(file, rules); });
    if (state == FileState::Missing)
        rules = suggestedRules();
    return state;
}

bool saveReplaceRules(const std::vector<ReplaceRule>& rules)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        std::vector<ReplaceRule> scratch;
        return readRulesFile(stored, scratch);
    };
    if (!openToReplace(file, rootFilePath(kReplaceRulesFileName), check))
        return false;
    file.writeInt32(kVersion);
    for (size_t i = 0; i < rules.size() && i < kReplaceRulesLimit; ++i) {
        ReplaceRule rule = rules[i];
        file.writeInt32(kTagRule);
        for (const bs::wstring* s : stringsOf(rule))
            file.writeString(*s);
        file.writeInt32(rule.isRegex ? 1 : 0);
        file.writeInt32(rule.enabled ? 1 : 0);
        file.writeInt32(rule.order);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
