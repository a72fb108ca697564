#include "store/BookDisplayFile.h"

#include "foundation/io/CFileW.h"
#include "store/ReadingState.h"

// Layout (integers little-endian):
//   1 (version)
//   1, mode        -- the book's reading mode (ReadingMode::Mode), when it has one
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; an unknown tag is passed over with its value.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagReadingMode = 1;
constexpr int32_t kTagEnd = -1;

bs::wstring displayFilePath(const bs::wstring& bookPath)
{
    return dataFilePath(cacheFileName(bookPath) + kBookDisplayExtension);
}

FileState readDisplayFile(io::CFileW& file, BookDisplay& display)
{
    return readRecords(file, [&](int32_t tag) {
        int32_t value;
        if (!file.readInt32(value))
            return false;
        if (tag == kTagReadingMode) {
            display.ownMode = true;
            display.mode.mode = value;
            display.mode.clamp();
        }
        return true;
    });
}

} // namespace

FileState loadBookDisplay(const bs::wstring& bookPath, BookDisplay& display)
{
    display = BookDisplay();
    if (bookPath.empty())
        return FileState::Missing;
    return readDataFile(displayFilePath(bookPath),
                        [&display](io::CFileW& file) { return readDisplayFile(file, display); });
}

bool saveBookDisplay(const bs::wstring& bookPath, const BookDisplay& display)
{
    if (bookPath.empty())
        return false;
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        BookDisplay scratch;
        return readDisplayFile(stored, scratch);
    };
    if (!openToReplace(file, displayFilePath(bookPath), check))
        return false;
    file.writeInt32(kVersion);
    if (display.ownMode) {
        file.writeInt32(kTagReadingMode);
        file.writeInt32(display.mode.mode);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
