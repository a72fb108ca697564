#include "platform/LogFont.h"

#include <cstring>

namespace platform {
namespace {

void putInt32(uint8_t* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int32_t getInt32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Byte offsets of the record (see the static_asserts in the header).
constexpr int kBytesAt = 20;
constexpr int kFaceAt = 28;

} // namespace

void LogFont::setFaceName(const char16_t* name, uint32_t n)
{
    if (!name)
        n = 0;
    if (n > MaxFaceLength)
        n = MaxFaceLength;
    uint32_t i = 0;
    for (; i < n && name[i]; ++i)
        faceName[i] = name[i];
    for (; i < FaceSize; ++i)
        faceName[i] = 0;
}

void LogFont::setFaceName(const char16_t* name)
{
    uint32_t n = 0;
    while (name && n < MaxFaceLength && name[n])
        ++n;
    setFaceName(name, n);
}

uint32_t LogFont::faceLength() const
{
    uint32_t n = 0;
    while (n < FaceSize && faceName[n])
        ++n;
    return n;
}

void LogFont::toBytes(uint8_t out[RecordSize]) const
{
    putInt32(out + 0, height);
    putInt32(out + 4, width);
    putInt32(out + 8, escapement);
    putInt32(out + 12, orientation);
    putInt32(out + 16, weight);
    const uint8_t bytes[8] = {italic,       underline,     strikeOut, charSet,
                              outPrecision, clipPrecision, quality,   pitchAndFamily};
    std::memcpy(out + kBytesAt, bytes, sizeof bytes);
    for (uint32_t i = 0; i < FaceSize; ++i) {
        out[kFaceAt + 2 * i] = uint8_t(uint16_t(faceName[i]));
        out[kFaceAt + 2 * i + 1] = uint8_t(uint16_t(faceName[i]) >> 8);
    }
}

LogFont LogFont::fromBytes(const uint8_t in[RecordSize])
{
    LogFont f;
    f.height = getInt32(in + 0);
    f.width = getInt32(in + 4);
    f.escapement = getInt32(in + 8);
    f.orientation = getInt32(in + 12);
    f.weight = getInt32(in + 16);
    const uint8_t* b = in + kBytesAt;
    f.italic = b[0];
    f.underline = b[1];
    f.strikeOut = b[2];
    f.charSet = b[3];
    f.outPrecision = b[4];
    f.clipPrecision = b[5];
    f.quality = b[6];
    f.pitchAndFamily = b[7];
    for (uint32_t i = 0; i < FaceSize; ++i)
        f.faceName[i] = char16_t(in[kFaceAt + 2 * i] | in[kFaceAt + 2 * i + 1] << 8);
    return f;
}

bool LogFont::operator==(const LogFont& other) const
{
    uint8_t a[RecordSize];
    uint8_t b[RecordSize];
    toBytes(a);
    other.toBytes(b);
    return std::memcmp(a, b, RecordSize) == 0;
}

} // namespace platform
