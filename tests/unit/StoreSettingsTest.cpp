// The settings file: its exact bytes, the data folder made by the first save,
// round trips, damaged files and failed saves.

#include "StoreFixture.h"

#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "store/SettingsStore.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <string>

using testutil::FileSizeLimit;

namespace {

class StoreSettings : public testutil::StoreTest {
protected:
    std::string settingsFile() const { return root.file("bkcache/sys.cfg"); }

    // Every setting that the file stores changed from its default.
    void changeEverySetting()
    {
        PageRenderer& r = theReader().renderer();
        r.bodyFont.height = -24;
        r.bodyFont.weight = 700;
        r.bodyFont.italic = 1;
        r.bodyFont.charSet = 134;
        r.bodyFont.setFaceName(u"微软雅黑");
        r.margin = 12;
        r.lineSpacing = 4;
        r.textColor = 0x00102030;
        r.backColor = 0x00C0D0E0;
        r.windowTitle = bs::wstring(std::u16string(300, u'题').c_str()); // no length limit
        theReader().config().nightMode = 1;
    }

    void expectRendererDefaults() const
    {
        const PageRenderer defaults;
        const PageRenderer& r = theReader().renderer();
        EXPECT_TRUE(r.bodyFont == defaults.bodyFont);
        EXPECT_EQ(r.margin, defaults.margin);
        EXPECT_EQ(r.lineSpacing, defaults.lineSpacing);
        EXPECT_EQ(r.textColor, defaults.textColor);
        EXPECT_EQ(r.backColor, defaults.backColor);
        EXPECT_TRUE(r.windowTitle.empty());
    }
};

} // namespace

TEST_F(StoreSettings, TheDefaultFileHasTheExactBytesAndTheFirstSaveMakesTheDataFolder)
{
    ASSERT_FALSE(testutil::fileExists(root.file("bkcache")));
    theReader().loadSettingsFile(); // nothing there: the defaults stay
    expectRendererDefaults();
    EXPECT_EQ(theReader().config().nightMode, 0);

    ASSERT_TRUE(theReader().saveSettingsFile());
    const Bytes expected = FileBytes()
                               .i32(1)  // 0: file version
                               .i32(1)  // 4: the renderer block follows
                               .i32(1)  // 8: block version
                               .i32(1)  // 12: font
                               .i32(20) // 16: the 92-byte font record: height
                               .i32(0)
                               .i32(0)
                               .i32(0)   //     width, escapement, orientation
                               .i32(400) //     weight
                               .u8(0)
                               .u8(0)
                               .u8(0) //     italic, underline, strike-out
                               .u8(0) //     ANSI character set
                               .u8(0)
                               .u8(0)
                               .u8(0)                //     precisions, quality
                               .u8(0x20)             //     Swiss family
                               .units(W("宋体"), 32) //     face name in 32 units
                               .str("宋体")          // 108: the face name again
                               .i32(2)
                               .i32(8)
                               .i32(-1) // 116: geometry: margin, automatic spacing
                               .i32(3)
                               .i32(0)
                               .i32(0xFFFFFF) // 128: colours: text black, back white
                               .i32(4)
                               .str("") // 140: window title, empty
                               .i32(-1) // 148: block end
                               .i32(2)
                               .u8(0)   // 152: night mode off
                               .i32(-1) // 157: file end
                               .bytes;
    ASSERT_EQ(expected.size(), 161u);
    EXPECT_EQ(readFile(settingsFile()), expected);
}

TEST_F(StoreSettings, EverySettingRoundTrips)
{
    changeEverySetting();
    const platform::LogFont font = theReader().renderer().bodyFont;
    ASSERT_TRUE(theReader().saveSettingsFile());
    EXPECT_EQ(readFile(settingsFile()).size(), 157u + 2 * 4 + 2 * 300); // 4-unit face, 300-unit title

    endReader();
    theReader().loadSettingsFile();
    const PageRenderer& r = theReader().renderer();
    EXPECT_TRUE(r.bodyFont == font);
    EXPECT_EQ(U(bs::wstring(r.bodyFont.faceName)), "微软雅黑");
    EXPECT_EQ(r.margin, 12);
    EXPECT_EQ(r.lineSpacing, 4);
    EXPECT_EQ(r.textColor, 0x00102030u);
    EXPECT_EQ(r.backColor, 0x00C0D0E0u);
    EXPECT_EQ(r.windowTitle.length(), 300u);
    EXPECT_EQ(theReader().config().nightMode, 1);
}

TEST_F(StoreSettings, DamagedFilesApplyTheRecordsTheyHoldWhole)
{
    const uint8_t kUntouched = 7; // night-mode value before the load
    struct Case {
        const char* name;
        Bytes bytes;
        uint8_t night;
    } cases[] = {
        {"night mode alone", FileBytes().i32(1).i32(2).u8(1).i32(-1).bytes, 1},
        {"unknown tag 7 carries nothing", FileBytes().i32(1).i32(7).i32(2).u8(1).i32(-1).bytes, 1},
        {"cut after the first 8 bytes", FileBytes().i32(1).i32(1).bytes, kUntouched},
        {"night-mode byte missing", FileBytes().i32(1).i32(2).bytes, kUntouched},
        {"negative tag ends the file", FileBytes().i32(1).i32(-1).i32(2).u8(1).bytes, kUntouched},
        {"empty file", {}, kUntouched},
        {"tag cut short", FileBytes().i32(1).u8(2).u8(0).bytes, kUntouched},
        {"huge face-name count",
         FileBytes()
             .i32(1)
             .i32(1)
             .i32(1)
             .i32(1)
             .i32(-30)
             .i32(0)
             .i32(0)
             .i32(0)
             .i32(700)
             .units(W(""), 36)
             .i32(0x7FFFFFFF)
             .bytes,
         kUntouched},
        // The block ends inside a title whose count runs past the file: the
        // bytes after it are title text, not a night-mode record.
        {"title cut short, night-mode look-alike after it",
         FileBytes().i32(1).i32(1).i32(1).i32(4).i32(1000).i32(2).u8(1).i32(-1).bytes, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endReader();
        writeNew(dataFile("sys.cfg"), c.bytes);
        theReader().config().nightMode = kUntouched;
        theReader().loadSettingsFile();
        EXPECT_EQ(theReader().config().nightMode, c.night);
        expectRendererDefaults();
    }
}

TEST_F(StoreSettings, ValuesOutOfRangeAreHeldToWhatTheDialogOffers)
{
    struct Case {
        const char* name;
        int32_t height, margin, spacing;
        int32_t heldHeight, heldMargin, heldSpacing;
    } cases[] = {
        {"far below", -100000, -100000, INT32_MIN, -144, 0, -1},
        {"far above", INT32_MAX, 100000, INT32_MAX, 144, 100, 100},
        {"the lowest font height", INT32_MIN, 0, -7, -144, 0, -1},
        {"too small a font", 3, 101, 101, 8, 100, 100},
        {"in range", -20, 8, 4, -20, 8, 4},
        {"default size, automatic spacing", 0, 100, -1, 0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endReader();
        FileBytes file;
        file.i32(1).i32(1).i32(1).i32(1).i32(c.height).i32(0).i32(0).i32(0).i32(400).units(W(""), 36).str("宋体");
        file.i32(2).i32(c.margin).i32(c.spacing).i32(-1).i32(-1);
        writeNew(dataFile("sys.cfg"), file.bytes);
        theReader().loadSettingsFile();
        const PageRenderer& r = theReader().renderer();
        EXPECT_EQ(r.bodyFont.height, c.heldHeight);
        EXPECT_EQ(r.margin, c.heldMargin);
        EXPECT_EQ(r.lineSpacing, c.heldSpacing);
    }
}

TEST_F(StoreSettings, ATruncatedFileAppliesExactlyTheValuesItHoldsWhole)
{
    changeEverySetting();
    ASSERT_TRUE(theReader().saveSettingsFile());
    const Bytes full = readFile(settingsFile());
    // Where the values end: margin and spacing after the font record and the
    // 4-unit face name, the title's last unit 5 bytes before the end, the
    // night-mode byte 4 bytes before it.
    const size_t faceEnd = 16 + 92 + 4 + 8;
    const size_t marginEnd = faceEnd + 8, spacingEnd = faceEnd + 12;
    const size_t titleEnd = full.size() - 13, nightEnd = full.size() - 4;

    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        endReader();
        writeNew(settingsFile(), Bytes(full.begin(), full.begin() + cut));
        theReader().loadSettingsFile();
        const PageRenderer& r = theReader().renderer();
        EXPECT_EQ(U(bs::wstring(r.bodyFont.faceName)), cut >= faceEnd ? "微软雅黑" : "宋体");
        EXPECT_EQ(r.margin, cut >= marginEnd ? 12 : 8);
        EXPECT_EQ(r.lineSpacing, cut >= spacingEnd ? 4 : -1);
        EXPECT_EQ(r.windowTitle.length(), cut >= titleEnd ? 300u : 0u);
        EXPECT_EQ(theReader().config().nightMode, cut >= nightEnd ? 1 : 0);
    }
}

TEST_F(StoreSettings, AFailedSaveKeepsTheOldFileAndTheSettings)
{
    ASSERT_TRUE(theReader().saveSettingsFile());
    const Bytes before = readFile(settingsFile());
    changeEverySetting();
    {
        FileSizeLimit limit(200); // the new file needs 761 bytes
        EXPECT_FALSE(theReader().saveSettingsFile());
    }
    EXPECT_EQ(readFile(settingsFile()), before);
    EXPECT_EQ(theReader().renderer().margin, 12);
    EXPECT_EQ(theReader().config().nightMode, 1);

    // A data folder that cannot be made: the save fails and makes nothing.
    testutil::TempDir other;
    writeFile(other.file("bkcache"), std::string("a file, not a folder"));
    platform::setDataRoot(W(other.path().c_str()));
    EXPECT_FALSE(theReader().saveSettingsFile());
    EXPECT_EQ(readFile(other.file("bkcache")).size(), 20u);
}
