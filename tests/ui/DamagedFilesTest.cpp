// The reader started on damaged data files: a truncated sys.cfg, a
// booklist.cfg whose counts exceed its records, and reading-state files whose
// position lies beyond the text or is negative. It starts, keeps what it could
// read whole, shows the page or the end-of-book message, and writes nothing
// it did not mean to.

#include "UiTestSupport.h"

#include "StoreFixture.h"

#include "book/BookText.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "store/BookList.h"
#include "store/ReadingState.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using testutil::TempDir;

namespace {

using uitest::ReaderOn;

std::string dataFolder(const TempDir& data)
{
    ::mkdir(data.file("bkcache").c_str(), 0777);
    return data.file("bkcache");
}

// The pixels of the page's middle and bottom-left corner in a colour.
int messagePixels(CPaivoView* view, QRgb colour)
{
    const QImage page = uitest::grabView(view);
    return uitest::countPixels(page, QRect(page.width() / 2 - 150, page.height() / 2 - 40, 300, 80), colour);
}

int progressFigurePixels(CPaivoView* view, QRgb colour)
{
    const PageRenderer& r = theReader().renderer();
    const QImage page = uitest::grabView(view);
    return uitest::countPixels(page, QRect(r.margin, page.height() - r.fontHeight - r.margin, 80, r.fontHeight),
                               colour);
}

bool waitForBook(const std::string& title)
{
    return QTest::qWaitFor([&] { return U(theReader().book().title) == title; }, 5000);
}

} // namespace

TEST(DamagedFiles, ATruncatedSettingsFileAppliesTheRecordsItHoldsWholeAndStaysAsItIs)
{
    TempDir data;
    platform::LogFont font = PageRenderer().bodyFont;
    font.height = 26;
    uint8_t fontRecord[platform::LogFont::RecordSize];
    font.toBytes(fontRecord);
    FileBytes file;
    file.i32(1).i32(1); // version, tag 1: the renderer's block
    file.i32(1).i32(1); // block version, tag 1: font
    file.bytes.insert(file.bytes.end(), fontRecord, fontRecord + sizeof fontRecord);
    file.str("宋体");
    file.i32(2).i32(24).i32(6);  // geometry: margin 24, line spacing 6
    file.i32(3).i32(0x000000C0); // colours: the text colour whole...
    file.bytes.push_back(0x40);  // ...and the file ends inside the background colour
    const std::string settings = dataFolder(data) + "/sys.cfg";
    testutil::writeFile(settings, file.bytes);

    {
        ReaderOn reader(data);
        const PageRenderer& r = theReader().renderer();
        const PageRenderer defaults;
        EXPECT_EQ(r.bodyFont.height, 26);
        EXPECT_EQ(r.margin, 24);
        EXPECT_EQ(r.lineSpacing, 6);
        EXPECT_EQ(r.textColor, 0x000000C0u);
        EXPECT_EQ(r.backColor, defaults.backColor) << "a value cut by the file's end is not applied";
        EXPECT_TRUE(r.windowTitle.empty());
        EXPECT_EQ(theReader().config().nightMode, 0);
        EXPECT_EQ(reader.frame()->windowTitle(), QString::fromUtf8("墨舟TXT阅读器 - 开心墨舟每一天"));
        // The prompt is painted in the stored text colour (COLORREF 0x0000C0 is red).
        EXPECT_GT(messagePixels(reader.frame()->view(), qRgb(0xC0, 0, 0)), 50);
        reader.quit();
    }
    EXPECT_EQ(readFile(settings), file.bytes) << "settings are written only when the user changes one";
}

TEST(DamagedFiles, ABookListWhoseCountsExceedItsRecordsKeepsTheWholeRecords)
{
    TempDir data;
    FileBytes file;
    file.i32(1);
    file.i32(1).i32(1).str("一").str("一.txt").str("/books/一.txt"); // one favourite
    file.i32(2).i32(9);                                              // nine history entries claimed...
    for (const char* name : {"a", "b", "c"})
        file.str(name).str((std::string(name) + ".txt").c_str()).str(("/books/" + std::string(name) + ".txt").c_str());
    file.i32(40).units(W("/books/d")); // ...three whole, then one cut short
    testutil::writeFile(data.file("booklist.cfg"), file.bytes);

    ReaderOn reader(data);
    // The bookshelf shows the whole records: 我的收藏 and 打开记录 with their titles.
    const QTreeWidget* shelf = reader.frame()->bookshelfTree();
    ASSERT_EQ(shelf->topLevelItemCount(), 2);
    auto titles = [](const QTreeWidgetItem* branch) {
        QStringList out{branch->text(0)};
        for (int i = 0; i < branch->childCount(); ++i)
            out << branch->child(i)->text(0);
        return out.join(' ').toStdString();
    };
    EXPECT_EQ(titles(shelf->topLevelItem(0)), "我的收藏 一");
    EXPECT_EQ(titles(shelf->topLevelItem(1)), "打开记录 a b c");
    EXPECT_EQ(U(theReader().shelf().history.head()->value.path), "/books/a.txt");
    EXPECT_EQ(readFile(data.file("booklist.cfg")), file.bytes) << "nothing is written before the lists change";

    // Quitting writes the lists (as it always does): the whole records, with
    // the counts they really have.
    reader.quit();
    FileBytes saved;
    saved.i32(1).i32(1).i32(1).str("一").str("一.txt").str("/books/一.txt").i32(2).i32(3);
    for (const char* name : {"a", "b", "c"})
        saved.str(name).str((std::string(name) + ".txt").c_str()).str(("/books/" + std::string(name) + ".txt").c_str());
    saved.i32(-1);
    EXPECT_EQ(readFile(data.file("booklist.cfg")), saved.bytes);
}

TEST(DamagedFiles, APositionBeyondTheTextOrNegativeShowsTheEndMessageAndIsNotRewritten)
{
    struct Case {
        const char* what;
        int64_t position; // relative to the text's length when at least 0
        bool fromLength;
    };
    const Case cases[] = {{"beyond the text", 1000, true}, {"at the text's end", 0, true}, {"negative", -5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir books;
        const std::string path = testutil::copyBook(books, "aqzhengzhuan_pg25332.txt");
        const std::string title = "aqzhengzhuan_pg25332";
        // The text's length, as the reader will load it.
        int64_t length = 0;
        {
            ::Reader loading;
            loading.book().file.open(io::CFileW::ModeRead, W(path.c_str()));
            loading.book().load();
            length = loading.book().text.length();
        }

        TempDir data;
        const int32_t position = int32_t(c.fromLength ? length + c.position : c.position);
        const std::string state = dataFolder(data) + "/" + U(cacheFileName(W(path.c_str()))) + ".bst";
        FileBytes bst;
        bst.i32(1).i32(1).i32(position).i32(-1);
        testutil::writeFile(state, bst.bytes);

        {
            ReaderOn reader(data, {QString::fromStdString(path)});
            ASSERT_TRUE(waitForBook(title));
            CPaivoView* view = reader.frame()->view();
            const PageRenderer& r = theReader().renderer();
            EXPECT_EQ(r.pageStart, position);
            EXPECT_TRUE(r.lines.empty());
            EXPECT_EQ(r.pageEnd, 0);
            // "这个TXT结束了" in the middle, no progress figure.
            EXPECT_GT(messagePixels(view, qRgb(0, 0, 0)), 50);
            EXPECT_EQ(progressFigurePixels(view, qRgb(0, 0, 0)), 0);
            reader.quit();
        }
        EXPECT_EQ(readFile(state), bst.bytes) << "a position no page was laid out at is not saved";

        // Started again, the reader finds its way back into the book: back
        // from beyond the end to the last page; forward from a negative
        // position (where no page lies behind) to the first page.
        {
            ReaderOn reader(data, {QString::fromStdString(path)});
            ASSERT_TRUE(waitForBook(title));
            CPaivoView* view = reader.frame()->view();
            const PageRenderer& r = theReader().renderer();
            ASSERT_TRUE(r.lines.empty());
            QTest::keyClick(view, Qt::Key_Left);
            if (position < 0) {
                EXPECT_TRUE(r.lines.empty());
                QTest::keyClick(view, Qt::Key_Space);
                EXPECT_EQ(r.pageStart, 0);
            } else {
                EXPECT_GT(r.pageStart, 0);
                EXPECT_LT(r.pageStart, length);
                EXPECT_GE(r.lines[r.lines.count() - 1].end, length - 1);
            }
            ASSERT_FALSE(r.lines.empty());
            EXPECT_GT(progressFigurePixels(view, qRgb(0, 0, 0)), 10);
            const int reading = r.pageStart;
            reader.quit();
            const testutil::Bytes saved = readFile(state);
            ASSERT_EQ(saved.size(), 16u);
            EXPECT_EQ(int32_t(saved[8] | saved[9] << 8 | saved[10] << 16 | saved[11] << 24), reading);
        }
    }
}
