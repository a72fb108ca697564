#include "store/SettingsStore.h"

#include "foundation/io/CFileW.h"
#include "render/PageRenderer.h"
#include "store/DataFiles.h"

#include <cstdint>

// Layout of sys.cfg (integers 32-bit little-endian):
//   1 (version, ignored when read)
//   1, then the renderer's block (PageRenderer::saveSettings), ending in -1
//   2, then nightMode as one byte
//   -1
// With the default settings (face 宋体, no window title) it is 161 bytes. A
// reader stops at a negative tag; any other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagRenderer = 1;
constexpr int32_t kTagNightMode = 2;
constexpr int32_t kTagEnd = -1;

FileState readSettings(io::CFileW& file, PageRenderer& renderer, uint8_t& nightMode)
{
    return readRecords(file, [&](int32_t tag) {
        // A block cut short leaves the file's position inside it: reading
        // ends there. A flag the file ends before is not applied.
        if (tag == kTagRenderer)
            return renderer.loadSettings(file);
        if (tag == kTagNightMode)
            return file.readByte(nightMode);
        return true;
    });
}

} // namespace

void loadSettingsFile(PageRenderer& renderer, uint8_t& nightMode)
{
    readDataFile(dataFilePath(kSettingsFileName),
                 [&](io::CFileW& file) { return readSettings(file, renderer, nightMode); });
}

bool saveSettingsFile(const PageRenderer& renderer, uint8_t nightMode)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        PageRenderer scratch;
        uint8_t night = 0;
        return readSettings(stored, scratch, night);
    };
    if (!openToReplace(file, dataFilePath(kSettingsFileName), check))
        return false;
    file.writeInt32(kVersion);
    file.writeInt32(kTagRenderer);
    renderer.saveSettings(file);
    file.writeInt32(kTagNightMode);
    file.writeByte(nightMode);
    file.writeInt32(kTagEnd);
    return file.close();
}
