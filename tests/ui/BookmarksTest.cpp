// Bookmarks and the encoding chosen by hand: added, listed, kept across a
// restart in the book's own file, and each going to its page; the encoding
// submenu reopening a book and remembering the choice.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookFile.h"
#include "ui/BookmarkView.h"
#include "ui/Commands.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testutil::TempDir;
using uitest::ReaderOn;

namespace {

QAction* actionWithId(QWidget* widget, int id)
{
    for (QAction* a : widget->findChildren<QAction*>())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

} // namespace

TEST(Bookmarks, AddedListedKeptAndEachGoesToItsPage)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    std::vector<int> marked;
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        CPaivoView* view = r.frame()->view();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier); // the toolbar's shortcut
        marked.push_back(theReader().renderer().pageStart);
        const QImage withMark = uitest::grabView(view);
        EXPECT_GT(uitest::countPixels(withMark, QRect(withMark.width() - 8, 0, 8, 4), qRgb(200, 40, 40)), 0)
            << "the page's corner mark";
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        const QImage without = uitest::grabView(view);
        EXPECT_EQ(uitest::countPixels(without, QRect(without.width() - 8, 0, 8, 4), qRgb(200, 40, 40)), 0);
        actionWithId(r.frame(), cmd::AddBookmark)->trigger();
        marked.push_back(theReader().renderer().pageStart);
        ASSERT_EQ(theReader().session().bookmarks().size(), 2u);
        EXPECT_EQ(theReader().session().bookmarks()[0].excerpt.length(), 30u);
    }
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    QTreeWidget* list = r.frame()->bookmarkView()->tree();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // In text order, each going to its page.
    for (int i : {1, 0}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->topLevelItem(i)).center());
        EXPECT_EQ(theReader().renderer().pageStart, marked[size_t(i)]) << i;
    }
    // Renamed and deleted, the list follows.
    EXPECT_TRUE(theReader().session().renameBookmark(0, testutil::W("开头")));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QString::fromUtf8("开头"));
    EXPECT_TRUE(theReader().session().removeBookmark(1));
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST(Bookmarks, TwoReadersOfOneBookKeepEachOthersMarks)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    const bs::wstring book = testutil::W(path.c_str());
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    CPaivoView* view = r.frame()->view();

    // The other reader (another process on the same data root) read the
    // book's file before this one's changes and writes through the store.
    BookFileData other;
    loadBookFile(book, other);
    auto otherAdds = [&](int32_t offset, const char* name) {
        Bookmark mark;
        mark.offset = offset;
        mark.time = offset;
        mark.name = testutil::W(name);
        updateBookFile(book, other, [&](BookFileData& d) {
            d.addBookmark(mark);
            return true;
        });
    };

    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    otherAdds(5, "别人的");
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    BookFileData stored;
    loadBookFile(book, stored);
    ASSERT_EQ(stored.bookmarks.size(), 3u);
    EXPECT_EQ(stored.bookmarks[1].name, testutil::W("别人的"));
    EXPECT_EQ(r.frame()->bookmarkView()->tree()->topLevelItemCount(), 3) << "the pane shows the other's mark";

    // The other reader deletes this one's first mark: this one's rename of
    // its last does not bring it back, and its delete leaves the other's.
    updateBookFile(book, other, [](BookFileData& d) {
        d.bookmarks.erase(d.bookmarks.begin());
        return true;
    });
    EXPECT_TRUE(theReader().session().renameBookmark(2, testutil::W("改名")));
    loadBookFile(book, stored);
    ASSERT_EQ(stored.bookmarks.size(), 2u);
    EXPECT_EQ(stored.bookmarks[1].name, testutil::W("改名"));
    ASSERT_EQ(theReader().session().bookmarks().size(), 2u);
    EXPECT_TRUE(theReader().session().removeBookmark(1));
    loadBookFile(book, stored);
    ASSERT_EQ(stored.bookmarks.size(), 1u);
    EXPECT_EQ(stored.bookmarks[0].offset, 5);
}

TEST(Bookmarks, AMarkPastTheLimitIsRefusedAndNothingIsLost)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    const bs::wstring book = testutil::W(path.c_str());
    platform::setDataRoot(testutil::W(data.path().c_str()));
    BookFileData full;
    for (int32_t i = 0; i < int32_t(BookFileData::kBookmarkLimit); ++i) {
        Bookmark mark;
        mark.offset = 1000 + i;
        full.bookmarks.push_back(mark);
    }
    ASSERT_TRUE(saveBookFile(book, full));
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    QTest::keyClick(r.frame()->view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(r.frame()->statusBar()->currentMessage().contains(QString::fromUtf8("书签已满")));
    BookFileData stored;
    loadBookFile(book, stored);
    ASSERT_EQ(stored.bookmarks.size(), BookFileData::kBookmarkLimit);
    EXPECT_EQ(stored.bookmarks.back().offset, 1000 + int32_t(BookFileData::kBookmarkLimit) - 1);
    EXPECT_EQ(theReader().session().bookmarks().size(), BookFileData::kBookmarkLimit);
}

TEST(Bookmarks, TheEncodingChosenByHandIsKeptForTheBook)
{
    TempDir data, books;
    // Traditional text stored as Big5 reads as GB18030 garbage unless chosen.
    const std::string text = "第一回　甄士隱夢幻識通靈\n" + std::string(200, 'a') +
                             "\n第二回　賈夫人仙逝揚州城\n正文\n";
    const std::string path = books.file("big5.txt");
    testutil::writeFile(path, testutil::convertText("BIG5-HKSCS", "UTF-8", text));
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("big5"));
        theReader().session().chooseEncoding(Encoding::Big5);
        EXPECT_EQ(theReader().book().loadedEncoding(), Encoding::Big5);
        EXPECT_TRUE(testutil::U(theReader().book().text).find("甄士隱") != std::string::npos);
        // The view's menu shows the choice.
        QMenu* menu = r.frame()->view()->buildContextMenu();
        QMenu* encodings = menu->findChild<QMenu*>("encodingMenu");
        ASSERT_NE(encodings, nullptr);
        for (QAction* a : encodings->actions())
            EXPECT_EQ(a->isChecked(), a->text() == QString::fromUtf8("Big5")) << a->text().toStdString();
        delete menu;
    }
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("big5"));
    EXPECT_EQ(theReader().book().loadedEncoding(), Encoding::Big5);
    // 自动检测 forgets the choice.
    theReader().session().chooseEncoding(std::nullopt);
    EXPECT_FALSE(theReader().session().bookFile().encoding);
}

TEST(Bookmarks, TheUtf8CommandIsAnEncodingChoiceThatKeepsThePlace)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    theReader().session().goTo(int(theReader().book().text.length() / 2));
    const double share = double(theReader().renderer().pageStart) / double(theReader().book().text.length());
    QMenu* menu = r.frame()->view()->buildContextMenu();
    actionWithId(menu, cmd::ReopenUtf8)->trigger();
    delete menu;
    EXPECT_EQ(theReader().book().loadedEncoding(), Encoding::Utf8);
    EXPECT_EQ(theReader().session().bookFile().encoding, Encoding::Utf8) << "remembered for the book";
    EXPECT_NEAR(double(theReader().renderer().pageStart) / double(theReader().book().text.length()), share, 0.01);
}
