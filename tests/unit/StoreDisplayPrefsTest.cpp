// display.cfg: its bytes, the defaults of a missing or damaged file, values
// out of range, and records of a newer version skipped.

#include "StoreFixture.h"

#include "store/BookDisplayFile.h"
#include "store/DisplayPrefs.h"
#include "store/ReadingState.h"

using DisplayPrefsFile = testutil::StoreTest;

TEST_F(DisplayPrefsFile, BytesAndRoundTrip)
{
    DisplayPrefs prefs;
    prefs.typeset = TypesetOptions::recommended();
    prefs.typeset.indentEms = 3;
    prefs.script = Script::TraditionalTaiwan;
    prefs.turnSeconds = 45;
    prefs.reopenLastBook = true;
    prefs.twoPages.mode = TwoPages::Always;
    prefs.twoPages.minWidth = 1500;
    prefs.readingMode.mode = ReadingMode::Scroll;
    ASSERT_TRUE(saveDisplayPrefs(prefs));

    FileBytes expected;
    expected.i32(1).i32(1).i32(1).i32(2).i32(3).i32(3).i32(5).i32(4).i32(1).i32(5).i32(1).i32(6).i32(2).i32(7).i32(45);
    expected.i32(8).i32(1).i32(9).i32(1).i32(10).i32(1).i32(11).i32(1500).i32(12).i32(1).i32(-1);
    EXPECT_EQ(readFile(root.file("display.cfg")), expected.bytes);

    DisplayPrefs loaded;
    loadDisplayPrefs(loaded);
    EXPECT_EQ(loaded.typeset, prefs.typeset);
    EXPECT_EQ(loaded.script, Script::TraditionalTaiwan);
    EXPECT_EQ(loaded.turnSeconds, 45);
    EXPECT_TRUE(loaded.reopenLastBook);
    EXPECT_EQ(loaded.twoPages, prefs.twoPages);
    EXPECT_EQ(loaded.readingMode, prefs.readingMode);

    // Two pages and the reading mode out of range: by the view's width,
    // from the least width, paging.
    writeNew(root.file("display.cfg"), FileBytes().i32(1).i32(10).i32(7).i32(11).i32(3).i32(12).i32(9).i32(-1).bytes);
    loadDisplayPrefs(loaded);
    EXPECT_EQ(loaded.readingMode.mode, ReadingMode::Pages);
    EXPECT_EQ(loaded.twoPages.mode, TwoPages::Auto);
    EXPECT_EQ(loaded.twoPages.minWidth, TwoPages::kMinMinWidth);
}

TEST_F(DisplayPrefsFile, MissingDamagedOutOfRangeAndNewerFiles)
{
    DisplayPrefs loaded;
    loaded.turnSeconds = 9;
    loadDisplayPrefs(loaded); // missing: the defaults, 推荐排版
    EXPECT_EQ(loaded.typeset, TypesetOptions::recommended());
    EXPECT_EQ(loaded.script, Script::Original);
    EXPECT_EQ(loaded.turnSeconds, 0);
    EXPECT_FALSE(loaded.reopenLastBook);

    struct Case {
        const char* what;
        FileBytes bytes;
        TypesetOptions typeset;
        Script script;
        int32_t seconds;
    };
    TypesetOptions joined;
    joined.join = TypesetOptions::JoinOn;
    TypesetOptions clamped;
    clamped.indent = TypesetOptions::IndentAsFile;
    clamped.indentEms = TypesetOptions::kMaxIndentEms;
    clamped.paragraphSpacing = TypesetOptions::kMaxParagraphSpacing;
    const Case cases[] = {
        // Cut inside a record: what came before it holds.
        {"cut", FileBytes().i32(1).i32(4).i32(2).i32(6), joined, Script::Original, 0},
        // A newer tag is skipped with its value; the records after it count.
        {"newer", FileBytes().i32(2).i32(99).i32(7).i32(4).i32(2).i32(-1), joined, Script::Original, 0},
        {"out of range",
         FileBytes()
             .i32(1)
             .i32(1)
             .i32(7)
             .i32(2)
             .i32(99)
             .i32(3)
             .i32(500)
             .i32(4)
             .i32(-3)
             .i32(6)
             .i32(17)
             .i32(7)
             .i32(9999)
             .i32(-1),
         clamped, Script::Original, 600},
        {"empty", FileBytes(), TypesetOptions::recommended(), Script::Original, 0},
        // Before lines were justified: 推荐排版 chosen then gets them, any other choice stays as it was.
        {"recommended before justifying",
         FileBytes().i32(1).i32(1).i32(1).i32(2).i32(2).i32(3).i32(5).i32(4).i32(1).i32(5).i32(1).i32(-1),
         TypesetOptions::recommended(), Script::Original, 0},
        {"justified off", FileBytes().i32(1).i32(4).i32(2).i32(9).i32(0).i32(-1), joined, Script::Original, 0},
    };
    for (const Case& c : cases) {
        writeNew(root.file("display.cfg"), c.bytes.bytes);
        DisplayPrefs prefs;
        loadDisplayPrefs(prefs);
        EXPECT_EQ(prefs.typeset, c.typeset) << c.what;
        EXPECT_EQ(prefs.script, c.script) << c.what;
        EXPECT_EQ(prefs.turnSeconds, c.seconds) << c.what;
        EXPECT_FALSE(prefs.reopenLastBook) << c.what; // files of earlier versions have no such record
    }
}

// A book's own reading mode: its bytes beside the book's other files, read
// back; taken away, an empty file; a mode out of range is paging, a newer
// record is passed over, and a file cut short gives what it holds whole.
TEST_F(DisplayPrefsFile, ABooksOwnReadingMode)
{
    const bs::wstring path = W("/books/甲.txt");
    BookDisplay display;
    EXPECT_EQ(loadBookDisplay(path, display), FileState::Missing);
    EXPECT_FALSE(display.ownMode);

    display.ownMode = true;
    display.mode.mode = ReadingMode::Vertical;
    ASSERT_TRUE(saveBookDisplay(path, display));
    const std::string file = dataFile(U(cacheFileName(path) + u".bdp"));
    EXPECT_EQ(readFile(file), FileBytes().i32(1).i32(1).i32(2).i32(-1).bytes);
    BookDisplay loaded;
    EXPECT_EQ(loadBookDisplay(path, loaded), FileState::Whole);
    EXPECT_TRUE(loaded.ownMode);
    EXPECT_EQ(loaded.mode.mode, ReadingMode::Vertical);
    BookDisplay other;
    loadBookDisplay(W("/books/乙.txt"), other);
    EXPECT_FALSE(other.ownMode) << "another book has none";

    display.ownMode = false;
    ASSERT_TRUE(saveBookDisplay(path, display));
    EXPECT_EQ(readFile(file), FileBytes().i32(1).i32(-1).bytes);
    loadBookDisplay(path, loaded);
    EXPECT_FALSE(loaded.ownMode);

    writeNew(file, FileBytes().i32(2).i32(9).i32(5).i32(1).i32(7).i32(-1).bytes);
    EXPECT_EQ(loadBookDisplay(path, loaded), FileState::Whole);
    EXPECT_TRUE(loaded.ownMode);
    EXPECT_EQ(loaded.mode.mode, ReadingMode::Pages);
    writeNew(file, FileBytes().i32(1).i32(1).i32(1).i32(1).bytes);
    EXPECT_EQ(loadBookDisplay(path, loaded), FileState::Damaged);
    EXPECT_TRUE(loaded.ownMode);
    EXPECT_EQ(loaded.mode.mode, ReadingMode::Scroll);
}
