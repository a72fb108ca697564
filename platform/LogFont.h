#pragma once
// platform::LogFont: the reader's font description, laid out byte for byte as
// the Windows LOGFONTW record (five 32-bit integers, eight bytes, 32 UTF-16
// units of face name: 92 bytes), so that the settings file written here and
// the one the Windows program writes hold the same bytes. The renderer keeps
// its fonts as LogFonts and hands them to a DeviceContext, which makes a real
// font of them.

#include <cstddef>
#include <cstdint>

namespace platform {

struct LogFont {
    // Constants of the fields, with their Windows values.
    static constexpr int32_t WeightDontCare = 0;
    static constexpr int32_t WeightNormal = 400;  // FW_NORMAL
    static constexpr int32_t WeightBold = 700;    // FW_BOLD
    static constexpr uint8_t AnsiCharset = 0;     // ANSI_CHARSET
    static constexpr uint8_t DefaultCharset = 1;  // DEFAULT_CHARSET
    static constexpr uint8_t Gb2312Charset = 134; // GB2312_CHARSET
    static constexpr uint8_t OutDefaultPrecis = 0;
    static constexpr uint8_t ClipDefaultPrecis = 0;
    static constexpr uint8_t DefaultQuality = 0;
    static constexpr uint8_t NonAntialiasedQuality = 3;
    static constexpr uint8_t AntialiasedQuality = 4;
    static constexpr uint8_t FixedPitch = 0x01;   // low nibble of pitchAndFamily
    static constexpr uint8_t FamilyMask = 0xF0;   // high nibble of pitchAndFamily
    static constexpr uint8_t FamilyRoman = 0x10;  // FF_ROMAN: serif
    static constexpr uint8_t FamilySwiss = 0x20;  // FF_SWISS: sans serif
    static constexpr uint8_t FamilyModern = 0x30; // FF_MODERN: fixed pitch
    static constexpr uint8_t FamilyScript = 0x40; // FF_SCRIPT
    static constexpr uint8_t FamilyDecorative = 0x50;

    static constexpr uint32_t FaceSize = 32;      // units of faceName, terminator included
    static constexpr uint32_t MaxFaceLength = 31; // units of a face name without terminator
    static constexpr uint32_t RecordSize = 92;    // bytes of the file record

    // Height in pixels: negative is the character height (em), positive the
    // cell height (ascent + descent), 0 a default size.
    int32_t height = 0;
    int32_t width = 0;       // average character width; 0 lets the aspect ratio decide
    int32_t escapement = 0;  // tenths of a degree; kept, not drawn
    int32_t orientation = 0; // tenths of a degree; kept, not drawn
    int32_t weight = 0;      // 0 default, 100 thin .. 400 normal .. 700 bold .. 900
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char16_t faceName[FaceSize] = {}; // zero-terminated within the 32 units

    // Sets the face name, cut to 31 units; the rest of the array is zeroed.
    void setFaceName(const char16_t* name, uint32_t n);
    void setFaceName(const char16_t* name);
    // Units of the face name before its terminator (at most 32 in a record
    // read from a file that has none).
    uint32_t faceLength() const;

    // The 92 bytes of the file record, little-endian whatever the machine.
    void toBytes(uint8_t out[RecordSize]) const;
    // Reads a record back; the face name is then terminated within 32 units
    // only if the bytes say so (see faceLength).
    static LogFont fromBytes(const uint8_t in[RecordSize]);

    bool operator==(const LogFont& other) const;
    bool operator!=(const LogFont& other) const { return !(*this == other); }
};

// The record is the Windows LOGFONTW; the settings file depends on it.
static_assert(sizeof(LogFont) == LogFont::RecordSize, "LogFont must be the 92-byte LOGFONTW record");
static_assert(offsetof(LogFont, height) == 0, "LOGFONTW lfHeight");
static_assert(offsetof(LogFont, width) == 4, "LOGFONTW lfWidth");
static_assert(offsetof(LogFont, escapement) == 8, "LOGFONTW lfEscapement");
static_assert(offsetof(LogFont, orientation) == 12, "LOGFONTW lfOrientation");
static_assert(offsetof(LogFont, weight) == 16, "LOGFONTW lfWeight");
static_assert(offsetof(LogFont, italic) == 20, "LOGFONTW lfItalic");
static_assert(offsetof(LogFont, underline) == 21, "LOGFONTW lfUnderline");
static_assert(offsetof(LogFont, strikeOut) == 22, "LOGFONTW lfStrikeOut");
static_assert(offsetof(LogFont, charSet) == 23, "LOGFONTW lfCharSet");
static_assert(offsetof(LogFont, outPrecision) == 24, "LOGFONTW lfOutPrecision");
static_assert(offsetof(LogFont, clipPrecision) == 25, "LOGFONTW lfClipPrecision");
static_assert(offsetof(LogFont, quality) == 26, "LOGFONTW lfQuality");
static_assert(offsetof(LogFont, pitchAndFamily) == 27, "LOGFONTW lfPitchAndFamily");
static_assert(offsetof(LogFont, faceName) == 28, "LOGFONTW lfFaceName");

} // namespace platform
