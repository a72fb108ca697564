// The renderer's block of the settings file: the exact bytes
// written, reading them back, and reading damaged or hostile blocks.

#include "RenderFixture.h"

#include "foundation/io/CFileW.h"
#include "platform/DataRoot.h"
#include "platform/FontPicker.h"
#include "store/SettingsStore.h"
#include "TestReader.h"

#include <random>

using testutil::Bytes;
using testutil::TempDir;

namespace {

class RenderSettings : public testutil::RenderFixture {
protected:
    Bytes save(const PageRenderer& r)
    {
        io::CFileW file;
        EXPECT_TRUE(file.open(io::CFileW::ModeWrite, dir.wfile("block")));
        writeDisplayBlock(file, r.displaySettings());
        EXPECT_TRUE(file.close());
        return testutil::readFile(dir.file("block"));
    }

    // Loads bytes into r; returns how many bytes the reader left unread.
    int64_t load(PageRenderer& r, const Bytes& bytes)
    {
        testutil::writeFile(dir.file("in"), bytes);
        io::CFileW file;
        EXPECT_TRUE(file.open(io::CFileW::ModeRead, dir.wfile("in")));
        DisplaySettings settings = r.displaySettings();
        readDisplayBlock(file, settings);
        r.applyDisplaySettings(settings);
        return file.remaining();
    }
};

// Builds expected bytes: little-endian int32s, UTF-16 string records, raw bytes.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& i32(int64_t v)
    {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(u >> (8 * i)));
        return *this;
    }
    ByteWriter& str(const std::u16string& s)
    {
        i32(int64_t(s.size()));
        for (char16_t c : s) {
            bytes.push_back(uint8_t(c));
            bytes.push_back(uint8_t(c >> 8));
        }
        return *this;
    }
    ByteWriter& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& logFont(const platform::LogFont& f)
    {
        uint8_t record[92];
        f.toBytes(record);
        return raw(Bytes(record, record + 92));
    }
};

platform::LogFont customFont()
{
    platform::LogFont f;
    f.height = -24;
    f.weight = 700;
    f.italic = 1;
    f.charSet = 134;
    f.pitchAndFamily = 0x31;
    f.setFaceName(u"微软雅黑");
    return f;
}

} // namespace

TEST_F(RenderSettings, DefaultBlockBytes)
{
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x00, // block version 1
        0x01, 0x00, 0x00, 0x00, // tag 1: font
        // LOGFONTW: height 20, width, escapement, orientation 0, weight 400
        0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x01,
        0x00, 0x00,
        // italic, underline, strike-out, ANSI_CHARSET, precisions, quality, FF_SWISS
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20,
        // face name 宋体 and 30 zero units
        0x8B, 0x5B, 0x53, 0x4F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x00,
        0x00, 0x8B, 0x5B, 0x53, 0x4F, // the face name once more, as a string record
        0x02, 0x00, 0x00, 0x00,       // tag 2: geometry
        0x08, 0x00, 0x00, 0x00,       // margin 8
        0xFF, 0xFF, 0xFF, 0xFF,       // line spacing -1
        0x03, 0x00, 0x00, 0x00,       // tag 3: colours
        0x00, 0x00, 0x00, 0x00,       // text black
        0xFF, 0xFF, 0xFF, 0x00,       // background white
        0x04, 0x00, 0x00, 0x00,       // tag 4: window title
        0x00, 0x00, 0x00, 0x00,       // empty
        0xFF, 0xFF, 0xFF, 0xFF,       // end of the block
    };
    ASSERT_EQ(expected.size(), 144u); // offsets 8 to 151 of the 161-byte default sys.cfg
    EXPECT_EQ(save(theReader().renderer()), expected);
}

TEST_F(RenderSettings, RoundTrip)
{
    PageRenderer& r = theReader().renderer();
    r.bodyFont = customFont();
    r.margin = 12;
    r.lineSpacing = 6;
    r.textColor = 0x00C0FFEE;
    r.backColor = 0x00102030;
    const bs::wstring title(testutil::repeat(u'题', 300).c_str()); // any length round-trips
    r.windowTitle = title;
    const Bytes bytes = save(r);
    EXPECT_EQ(bytes.size(), 144u + 2 * (4 - 2) + 2 * 300);

    endReader();
    PageRenderer& back = theReader().renderer();
    EXPECT_EQ(load(back, bytes), 0);
    EXPECT_EQ(back.bodyFont, customFont());
    EXPECT_EQ(back.margin, 12);
    EXPECT_EQ(back.lineSpacing, 6);
    EXPECT_EQ(back.textColor, 0x00C0FFEEu);
    EXPECT_EQ(back.backColor, 0x00102030u);
    EXPECT_EQ(back.windowTitle.length(), 300u);
    EXPECT_EQ(back.windowTitle, title);
    EXPECT_EQ(save(back), bytes);
}

TEST_F(RenderSettings, ReadingStopsAfterTheBlockEnd)
{
    PageRenderer& r = theReader().renderer();
    ByteWriter w;
    w.raw(save(r)).i32(2).raw({1}).i32(-1); // the rest of sys.cfg
    EXPECT_EQ(load(r, w.bytes), 9);
}

TEST_F(RenderSettings, LoadingNeitherMeasuresNorLaysOut)
{
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    ByteWriter w;
    w.i32(1).i32(1).logFont(customFont()).str(u"微软雅黑").i32(-1);
    load(r, w.bytes);
    EXPECT_TRUE(r.widthsMeasured);
    EXPECT_EQ(r.bodyFont, customFont());
    EXPECT_EQ(r.messageFont.height, 36) << "the message font is never replaced";
}

TEST_F(RenderSettings, FaceNameRecordWinsAndIsCutTo31Units)
{
    PageRenderer& r = theReader().renderer();
    const std::u16string longFace = testutil::repeat(u'字', 40);
    ByteWriter w;
    w.i32(1).i32(1).logFont(customFont()).str(longFace).i32(-1);
    load(r, w.bytes);
    EXPECT_EQ(r.bodyFont.faceLength(), 31u);
    EXPECT_EQ(std::u16string(r.bodyFont.faceName, 31), longFace.substr(0, 31));
    EXPECT_EQ(r.bodyFont.faceName[31], 0);
    EXPECT_EQ(r.bodyFont.height, -24);

    // The record's name replaces the one inside the 92 bytes.
    ByteWriter other;
    other.i32(1).i32(1).logFont(customFont()).str(u"黑体").i32(-1);
    load(r, other.bytes);
    EXPECT_EQ(std::u16string(r.bodyFont.faceName, r.bodyFont.faceLength()), u"黑体");
}

TEST_F(RenderSettings, FirstTagNegativeChangesNothing)
{
    PageRenderer& r = theReader().renderer();
    const Bytes before = save(r);
    ByteWriter w;
    w.i32(1).i32(-1).i32(2).i32(99).i32(99);
    load(r, w.bytes);
    EXPECT_EQ(save(r), before);
    ByteWriter negative;
    negative.i32(1).i32(-7).i32(2).i32(99).i32(99);
    load(r, negative.bytes);
    EXPECT_EQ(r.margin, 8);
}

TEST_F(RenderSettings, UnknownTagsCarryNoPayload)
{
    PageRenderer& r = theReader().renderer();
    ByteWriter w;
    w.i32(1).i32(2).i32(20).i32(3).i32(7).i32(0).i32(3).i32(0x00AABBCC).i32(0x00010203).i32(-1);
    EXPECT_EQ(load(r, w.bytes), 0);
    EXPECT_EQ(r.margin, 20);
    EXPECT_EQ(r.lineSpacing, 3);
    EXPECT_EQ(r.textColor, 0x00AABBCCu);
    EXPECT_EQ(r.backColor, 0x00010203u);
}

TEST_F(RenderSettings, AValueTheFileEndsInsideOfKeepsItsPreviousValue)
{
    PageRenderer& r = theReader().renderer();
    ByteWriter w;
    w.i32(1).i32(2).i32(30).raw({0x05, 0x00}); // lineSpacing cut short
    load(r, w.bytes);
    EXPECT_EQ(r.margin, 30);
    EXPECT_EQ(r.lineSpacing, -1);

    ByteWriter font;
    font.i32(1).i32(1).logFont(customFont()); // no face-name record
    load(r, font.bytes);
    EXPECT_EQ(r.bodyFont.height, 20) << "a font record without its name is not applied";

    ByteWriter title;
    r.windowTitle = bs::wstring(u"旧");
    title.i32(1).i32(4).i32(5).raw({'a', 0, 'b', 0}); // 5 units announced, 2 there
    load(r, title.bytes);
    EXPECT_EQ(testutil::U(r.windowTitle), "旧");
}

TEST_F(RenderSettings, OversizedCountsAreRefusedWithoutAllocating)
{
    PageRenderer& r = theReader().renderer();
    r.windowTitle = bs::wstring(u"旧");
    for (int64_t count :
         {int64_t(0x7FFFFFFF), int64_t(0x40000000), int64_t(-1), int64_t(7)}) { // 7 units: 14 bytes, 6 remain
        ByteWriter w;
        w.i32(1).i32(4).i32(count).raw({'a', 0}).i32(-1);
        load(r, w.bytes);
        EXPECT_EQ(testutil::U(r.windowTitle), "旧") << count;

        ByteWriter font;
        font.i32(1).i32(1).logFont(customFont()).i32(count).raw({'a', 0}).i32(-1);
        load(r, font.bytes);
        EXPECT_EQ(r.bodyFont.height, 20) << count;
    }
}

TEST_F(RenderSettings, EveryTruncationLoadsAPrefix)
{
    PageRenderer& saved = theReader().renderer();
    saved.bodyFont = customFont();
    saved.margin = 3;
    saved.lineSpacing = 4;
    saved.textColor = 5;
    saved.backColor = 6;
    saved.windowTitle = bs::wstring(u"标题");
    const Bytes full = save(saved);
    for (size_t n = 0; n <= full.size(); ++n) {
        endReader();
        PageRenderer& r = theReader().renderer();
        load(r, Bytes(full.begin(), full.begin() + long(n)));
        // Each field is either its default or the saved value.
        EXPECT_TRUE(r.bodyFont.height == 20 || r.bodyFont == customFont()) << n;
        EXPECT_TRUE(r.margin == 8 || r.margin == 3) << n;
        EXPECT_TRUE(r.lineSpacing == -1 || r.lineSpacing == 4) << n;
        EXPECT_TRUE(r.textColor == 0 || r.textColor == 5) << n;
        EXPECT_TRUE(r.backColor == 0xFFFFFF || r.backColor == 6) << n;
        EXPECT_TRUE(r.windowTitle.empty() || testutil::U(r.windowTitle) == "标题") << n;
        if (n == full.size()) {
            EXPECT_EQ(save(r), full);
        }
    }
}

TEST_F(RenderSettings, GarbageNeverCrashes)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 1500; ++round) {
        Bytes bytes(rng() % 200);
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        // Plausible tags now and then, so that records get read.
        if (bytes.size() >= 8 && round % 2) {
            bytes[4] = uint8_t(1 + rng() % 4);
            bytes[5] = bytes[6] = bytes[7] = 0;
        }
        endReader();
        PageRenderer& r = theReader().renderer();
        load(r, bytes);
        EXPECT_LE(r.bodyFont.faceLength(), 31u);
        // Whatever was loaded, measuring and laying out stay sane.
        r.measureGlyphs(dc);
        r.updateMetrics({0, 0, 800, 600});
    }
}

namespace {

class ScriptedPicker : public platform::FontPicker {
public:
    bool accept = true;
    platform::LogFont answer;
    platform::LogFont offered;
    int shown = 0;
    bool pick(platform::LogFont& inOut) override
    {
        ++shown;
        offered = inOut;
        if (accept)
            inOut = answer;
        return accept;
    }
};

} // namespace

TEST_F(RenderSettings, ChooseFontCancelledChangesNothing)
{
    PageRenderer& r = theReader().renderer();
    const platform::LogFont before = r.bodyFont;
    ScriptedPicker picker;
    picker.accept = false;
    picker.answer = customFont();
    EXPECT_FALSE(r.chooseFont(picker));
    EXPECT_EQ(picker.shown, 1);
    EXPECT_EQ(picker.offered, before) << "the picker starts from the body font";
    EXPECT_EQ(r.bodyFont, before);
    EXPECT_FALSE(testutil::fileExists(dir.file("root/bkcache/sys.cfg"))) << "nothing saved";
}

TEST_F(RenderSettings, ChooseFontTakesThePickedFontWithItsEffects)
{
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    ScriptedPicker picker;
    picker.answer = customFont();
    picker.answer.underline = 1;
    picker.answer.strikeOut = 1;
    for (char16_t& u : picker.answer.faceName) // a name filling all 32 units
        u = u'x';
    const platform::ColorRef textColor = r.textColor;
    EXPECT_TRUE(r.chooseFont(picker));
    EXPECT_EQ(r.bodyFont.underline, 1);
    EXPECT_EQ(r.bodyFont.strikeOut, 1);
    EXPECT_EQ(r.bodyFont.height, -24);
    EXPECT_EQ(r.bodyFont.faceLength(), 31u);
    EXPECT_EQ(r.textColor, textColor);
    EXPECT_TRUE(r.widthsMeasured) << "the caller clears the flag and measures";

    // The settings file was saved with the new font in its renderer block.
    const Bytes file = testutil::readFile(dir.file("root/bkcache/sys.cfg"));
    ASSERT_GE(file.size(), 16u + 92u);
    uint8_t record[92];
    r.bodyFont.toBytes(record);
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 108), Bytes(record, record + 92));
}
