#include "store/FamilyChoiceFile.h"

#include "foundation/io/CFileW.h"
#include "store/ReadingState.h"

// Layout of a family-choice file (integers little-endian; the 64-bit family
// key as its low, then its high 32 bits):
//   1 (version)
//   1, key (64), keep (1: kept, 0: dropped)   -- one per family chosen
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; any other unknown tag has no payload, so later versions can add
// records that this one passes over.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagChoice = 1;
constexpr int32_t kTagEnd = -1;

bs::wstring choiceFilePath(const bs::wstring& bookPath)
{
    return dataFilePath(cacheFileName(bookPath) + kFamilyChoiceExtension);
}

FileState readChoiceFile(io::CFileW& file, FamilyChoices& choices)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag != kTagChoice)
            return true;
        int64_t key;
        int32_t keep;
        if (!file.readInt64(key) || !file.readInt32(keep))
            return false;
        if (choices.count() < kFamilyChoiceLimit) {
            FamilyChoice choice;
            choice.key = uint64_t(key);
            choice.keep = keep != 0;
            choices.append(choice);
        }
        return true;
    });
}

} // namespace

FileState loadFamilyChoices(const bs::wstring& bookPath, FamilyChoices& choices)
{
    choices.clear();
    if (bookPath.empty())
        return FileState::Missing;
    return readDataFile(choiceFilePath(bookPath),
                        [&choices](io::CFileW& file) { return readChoiceFile(file, choices); });
}

bool saveFamilyChoices(const bs::wstring& bookPath, const FamilyChoices& choices)
{
    if (bookPath.empty())
        return false;
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        FamilyChoices scratch;
        return readChoiceFile(stored, scratch);
    };
    if (!openToReplace(file, choiceFilePath(bookPath), check))
        return false;
    file.writeInt32(kVersion);
    for (uint32_t i = 0; i < choices.count() && i < kFamilyChoiceLimit; ++i) {
        file.writeInt32(kTagChoice);
        file.writeInt64(int64_t(choices[i].key));
        file.writeInt32(choices[i].keep ? 1 : 0);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
