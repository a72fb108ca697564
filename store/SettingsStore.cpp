#include "store/SettingsStore.h"

#include "foundation/io/CFileW.h"
#include "foundation/io/TaggedRecords.h"
#include "store/DataFiles.h"

#include <cstdint>

// Layout of sys.cfg (integers 32-bit little-endian):
//   1 (version, ignored when read)
//   1, then the display block (writeDisplayBlock), ending in -1
//   2, then nightMode as one byte
//   -1
// With the default settings (face 宋体, no window title) it is 161 bytes. A
// reader stops at a negative tag; any other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagRenderer = 1;
constexpr int32_t kTagNightMode = 2;
constexpr int32_t kTagEnd = -1;

// The display block's records.
constexpr int32_t kBlockVersion = 1;
enum DisplayTag : int32_t {
    TagFont = 1,     // 92-byte LogFont, then the face name as a string record
    TagGeometry = 2, // margin, lineSpacing
    TagColors = 3,   // textColor, backColor
    TagTitle = 4,    // windowTitle as a string record
};

// The font record: applied only when the record and its face name arrive whole.
bool readFont(io::CFileW& file, DisplaySettings& settings)
{
    uint8_t record[platform::LogFont::RecordSize];
    if (file.read(record, sizeof record) != sizeof record)
        return false;
    bs::wstring face;
    if (!file.readString(face))
        return false;
    platform::LogFont font = platform::LogFont::fromBytes(record);
    font.setFaceName(face.data(), face.length()); // cut to 31 units
    settings.bodyFont = font;
    settings.fontsCreated = true;
    return true;
}

bool readColours(io::CFileW& file, DisplaySettings& settings)
{
    int32_t color;
    if (!file.readInt32(color))
        return false;
    settings.textColor = platform::ColorRef(color);
    if (!file.readInt32(color))
        return false;
    settings.backColor = platform::ColorRef(color);
    return true;
}

bool readDisplayRecord(io::CFileW& file, int32_t tag, DisplaySettings& settings)
{
    switch (tag) {
    case TagFont:
        return readFont(file, settings);
    case TagGeometry:
        // Each value is applied when it arrives whole (readInt32 leaves the
        // field alone otherwise); a short value ends the block.
        return file.readInt32(settings.margin) && file.readInt32(settings.lineSpacing);
    case TagColors:
        return readColours(file, settings);
    case TagTitle: {
        bs::wstring title;
        if (!file.readString(title))
            return false;
        settings.windowTitle.swap(title);
        return true;
    }
    default:
        return true; // tag 0 and unknown tags carry no payload
    }
}

FileState readSettings(io::CFileW& file, DisplaySettings& settings, uint8_t& nightMode)
{
    return readRecords(file, [&](int32_t tag) {
        // A block cut short leaves the file's position inside it: reading
        // ends there. A flag the file ends before is not applied.
        if (tag == kTagRenderer)
            return readDisplayBlock(file, settings);
        if (tag == kTagNightMode)
            return file.readByte(nightMode);
        return true;
    });
}

} // namespace

void writeDisplayBlock(io::CFileW& file, const DisplaySettings& settings)
{
    file.writeInt32(kBlockVersion);

    file.writeInt32(TagFont);
    uint8_t record[platform::LogFont::RecordSize];
    settings.bodyFont.toBytes(record);
    file.write(record, sizeof record);
    file.writeString(bs::wstring(settings.bodyFont.faceName, settings.bodyFont.faceLength()));

    file.writeInt32(TagGeometry);
    file.writeInt32(settings.margin);
    file.writeInt32(settings.lineSpacing);

    file.writeInt32(TagColors);
    file.writeInt32(int32_t(settings.textColor));
    file.writeInt32(int32_t(settings.backColor));

    file.writeInt32(TagTitle);
    file.writeString(settings.windowTitle);

    file.writeInt32(kTagEnd);
}

bool readDisplayBlock(io::CFileW& file, DisplaySettings& settings)
{
    const io::RecordsRead read = io::readTaggedRecords(
        file, [&](int32_t tag) { return readDisplayRecord(file, tag, settings); }, io::RecordsEnd::Block);
    settings.clamp();
    return read == io::RecordsRead::Whole;
}

void loadSettingsFile(DisplaySettings& settings, uint8_t& nightMode)
{
    readDataFile(dataFilePath(kSettingsFileName),
                 [&](io::CFileW& file) { return readSettings(file, settings, nightMode); });
}

bool saveSettingsFile(const DisplaySettings& settings, uint8_t nightMode)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        DisplaySettings scratch;
        uint8_t night = 0;
        return readSettings(stored, scratch, night);
    };
    if (!openToReplace(file, dataFilePath(kSettingsFileName), check))
        return false;
    file.writeInt32(kVersion);
    file.writeInt32(kTagRenderer);
    writeDisplayBlock(file, settings);
    file.writeInt32(kTagNightMode);
    file.writeByte(nightMode);
    file.writeInt32(kTagEnd);
    return file.close();
}
