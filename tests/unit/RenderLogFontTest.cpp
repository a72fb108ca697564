// The 92-byte font record: field order, sizes and the little-endian bytes.

#include "TestUtil.h"

#include "platform/LogFont.h"

#include <gtest/gtest.h>

using platform::LogFont;

TEST(LogFont, BytesInTheWindowsOrder)
{
    LogFont f;
    f.height = -21;
    f.width = 0x01020304;
    f.escapement = 900;
    f.orientation = -1;
    f.weight = 700;
    f.italic = 1;
    f.underline = 2;
    f.strikeOut = 3;
    f.charSet = 134;
    f.outPrecision = 5;
    f.clipPrecision = 6;
    f.quality = 7;
    f.pitchAndFamily = 0x31;
    f.setFaceName(u"宋体");

    uint8_t bytes[92];
    f.toBytes(bytes);
    const testutil::Bytes expected = {
        0xEB, 0xFF, 0xFF, 0xFF,                                        // height -21
        0x04, 0x03, 0x02, 0x01,                                        // width
        0x84, 0x03, 0x00, 0x00,                                        // escapement 900
        0xFF, 0xFF, 0xFF, 0xFF,                                        // orientation -1
        0xBC, 0x02, 0x00, 0x00,                                        // weight 700
        1,    2,    3,    134,  5, 6, 7, 0x31, 0x8B, 0x5B, 0x53, 0x4F, // 宋 U+5B8B, 体 U+4F53
    };
    EXPECT_EQ(testutil::Bytes(bytes, bytes + expected.size()), expected);
    for (size_t i = expected.size(); i < 92; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    EXPECT_EQ(LogFont::fromBytes(bytes), f);
}

TEST(LogFont, FaceNamesAreCutTo31Units)
{
    LogFont f;
    const std::u16string longName(40, u'字');
    f.setFaceName(longName.data(), uint32_t(longName.size()));
    EXPECT_EQ(f.faceLength(), 31u);
    EXPECT_EQ(f.faceName[31], 0);
    f.setFaceName(u"ab");
    EXPECT_EQ(f.faceLength(), 2u);
    for (uint32_t i = 2; i < 32; ++i)
        EXPECT_EQ(f.faceName[i], 0);
    f.setFaceName(nullptr, 5);
    EXPECT_EQ(f.faceLength(), 0u);
}

TEST(LogFont, ARecordWithoutTerminatorHas32Units)
{
    uint8_t bytes[92] = {};
    for (int i = 28; i < 92; i += 2)
        bytes[i] = 'x';
    const LogFont f = LogFont::fromBytes(bytes);
    EXPECT_EQ(f.faceLength(), 32u);
}
