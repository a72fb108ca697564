#include "store/ReaderPrefs.h"

#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

// Layout of prefs.cfg (integers little-endian):
//   1 (version)
//   1, rule, pattern (string record)  -- the chapter rule for new books
//   -1
// A reader stops at a negative tag or a record it cannot read whole; any
// other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagChapterRule = 1;
constexpr int32_t kTagEnd = -1;

FileState readPrefs(io::CFileW& file, ReaderPrefs& prefs)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag == kTagChapterRule) {
            int32_t rule;
            bs::wstring pattern;
            if (!file.readInt32(rule) || !file.readString(pattern))
                return false;
            prefs.chapterRule = rule;
            prefs.chapterPattern.swap(pattern);
        }
        return true;
    });
}

} // namespace

void loadReaderPrefs(ReaderPrefs& prefs)
{
    prefs = ReaderPrefs();
    readDataFile(dataFilePath(kReaderPrefsFileName), [&prefs](io::CFileW& file) { return readPrefs(file, prefs); });
}

bool saveReaderPrefs(const ReaderPrefs& prefs)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        ReaderPrefs scratch;
        return readPrefs(stored, scratch);
    };
    if (!openToReplace(file, dataFilePath(kReaderPrefsFileName), check))
        return false;
    file.writeInt32(kVersion);
    file.writeInt32(kTagChapterRule);
    file.writeInt32(prefs.chapterRule);
    file.writeString(prefs.chapterPattern);
    file.writeInt32(kTagEnd);
    return file.close();
}
