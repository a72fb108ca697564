#include "store/ScriptExceptionsFile.h"

#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

#include <algorithm>

// Layout of phrases.cfg (integers 32-bit little-endian):
//   1 (version)
//   1, script, phrase (string record), shown (string record)   -- an entry
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; any other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagEntry = 1;
constexpr int32_t kTagEnd = -1;

FileState readEntries(io::CFileW& file, std::vector<ScriptException>& own)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag == kTagEntry) {
            int32_t script;
            ScriptException entry;
            if (!file.readInt32(script) || !file.readString(entry.phrase) || !file.readString(entry.shown))
                return false;
            entry.script = scriptFromInt(script);
            if (own.size() < kMaxScriptExceptions && ScriptExceptions::usable(entry))
                own.push_back(std::move(entry));
        }
        return true;
    });
}

} // namespace

bool loadScriptExceptions(std::vector<ScriptException>& own)
{
    own.clear();
    const FileState state = readDataFile(rootFilePath(kPhrasesFileName),
                                         [&own](io::CFileW& file) { return readEntries(file, own); });
    return state != FileState::Unreadable;
}

bool saveScriptExceptions(const std::vector<ScriptException>& own)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        std::vector<ScriptException> scratch;
        return readEntries(stored, scratch);
    };
    if (!openToReplace(file, rootFilePath(kPhrasesFileName), check))
        return false;
    file.writeInt32(kVersion);
    for (size_t i = 0; i < own.size() && i < kMaxScriptExceptions; ++i) {
        file.writeInt32(kTagEntry);
        file.writeInt32(int32_t(own[i].script));
        file.writeString(own[i].phrase);
        file.writeString(own[i].shown);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}

bool addScriptException(const ScriptException& entry, std::vector<ScriptException>& own)
{
    if (!ScriptExceptions::usable(entry))
        return false;
    std::vector<ScriptException> stored;
    if (!loadScriptExceptions(stored))
        return false;
    const auto same = std::find_if(stored.begin(), stored.end(), [&](const ScriptException& e) {
        return e.script == entry.script && e.phrase == entry.phrase;
    });
    if (same != stored.end())
        *same = entry;
    else if (stored.size() < kMaxScriptExceptions)
        stored.push_back(entry);
    else
        return false;
    if (!saveScriptExceptions(stored))
        return false;
    own = std::move(stored);
    return true;
}
