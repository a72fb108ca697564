// The reader window driven through its real widgets: start-up, opening books
// by command line, drop and dialog, paging, the context menu, the day/night
// switch, what the page shows, and what quitting writes.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookList.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"
#include "ui/Commands.h"
#include "ui/DlgFileInfo.h"
#include "web/BookCard.h"
#include "web/RightWebView.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

using testutil::fileExists;
using testutil::readFile;
using testutil::TempDir;
using uitest::ReaderWindow;

namespace {

const QString kSlogan = QString::fromUtf8("墨舟TXT阅读器  -  开心墨舟每一天");

std::string stateFileOf(const ReaderWindow& r, const std::string& bookPath)
{
    // Builds the path of a book's saved reading state: the book path is widened, turned into its
    // cache file name, and placed under "bkcache/" in the window's data root with a ".bst" suffix.
    // The tests below read this file both while reading and after quitting.
    return r.dataFile("bkcache/" + testutil::U(cacheFileName(io::utf8ToWideString(bookPath.c_str()))) + ".bst");
}

int32_t int32At(const testutil::Bytes& b, size_t at)
{
    // Reads four bytes as a little-endian signed 32-bit value. For example, bytes 0x34 0x12 0x00
    // 0x00 give 0x1234, which is 4660, and 0xFF in all four gives -1. The caller must ensure at +
    // 3 is inside b; every caller here first checks that the file is 16 bytes before reading at
    // offset 8.
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

QAction* actionWithId(QWidget* menuOrBar, int id)
{
    // findChildren searches recursively, so actions inside submenus are found too, and the first
    // action whose data matches is returned; nullptr means no match. An id of 0 would also match
    // any action without data, since an empty QVariant converts to 0.
    for (QAction* a : menuOrBar->findChildren<QAction*>())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

} // namespace

TEST(ReaderWindow, FirstStartShowsThePromptAndQuittingWritesOnlyTheBookList)
{
    ReaderWindow r;
    CMainFrame* frame = r.frame();
    // The first start, with no saved layout, opens maximised.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->windowTitle(), QString::fromUtf8("墨舟TXT阅读器 - 开心墨舟每一天"));
    // Bookshelf and chapters stacked on the left, the web pane on the right;
    // none can be closed, floated or moved, none shows a title bar.
    EXPECT_EQ(frame->dockWidgetArea(frame->bookshelfDock()), Qt::LeftDockWidgetArea);
    // The chapter dock shares the left area with the bookshelf; the geometry check below proves it
    // sits under the bookshelf rather than in a tab beside it.
    EXPECT_EQ(frame->dockWidgetArea(frame->chapterDock()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->webDock()), Qt::RightDockWidgetArea);
    EXPECT_GT(frame->chapterDock()->geometry().top(), frame->bookshelfDock()->geometry().top());
    for (QDockWidget* d : {frame->bookshelfDock(), frame->chapterDock(), frame->webDock()}) {
        EXPECT_EQ(d->features(), QDockWidget::NoDockWidgetFeatures);
        // A non-null title bar widget replaces Qt's own title bar, which is how the docks come to
        // show none.
        EXPECT_NE(d->titleBarWidget(), nullptr);
    }
    // With no book open, the chapter tree holds exactly one placeholder row and no chapters.
    ASSERT_EQ(frame->chapterTree()->model()->rowCount(), 1);
    EXPECT_EQ(frame->chapterTree()->model()->index(0, 0).data().toString(), QString::fromUtf8("还没有打开书籍"));

    // The prompt "<点击打开TXT>" is painted in the text colour on white.
    const QImage page = uitest::grabView(r.view());
    // The mask drops the alpha byte, so only the RGB of the top-left corner is compared with
    // white.
    EXPECT_EQ(page.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    // A 300×80 box centred on the page, where the prompt is drawn. On an 800×600 view it spans x
    // 250–549 and y 260–339. More than 50 black pixels there means the text was painted.
    const QRect middle(page.width() / 2 - 150, page.height() / 2 - 40, 300, 80);
    EXPECT_GT(uitest::countPixels(page, middle, qRgb(0, 0, 0)), 50);

    // The About box comes up modal, wide enough for its whole title beside
    // a title bar's icon and buttons, and 确定 closes it.
    bool answered = false;
    // The answer has to be registered before the action fires, because the About box runs modally
    // and trigger() returns only after the box has closed.
    uitest::answerNextModal<QDialog>([&](QDialog* d) {
        answered = d->windowTitle() == QString::fromUtf8("关于 墨舟TXT阅读器");
        // The title bold and a quarter larger, and room for an icon and three buttons.
        QFont caption = d->font();
        caption.setBold(true);
        caption.setPointSizeF(caption.pointSizeF() * 1.25);
        const QFontMetrics metrics(caption);
        // The width must hold the enlarged caption plus five line heights, which leaves room for
        // the icon and three title-bar buttons.
        EXPECT_GE(d->width(), metrics.horizontalAdvance(d->windowTitle()) + 5 * metrics.height());
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8("确定"))
                b->click();
    });
    actionWithId(frame->menuBar(), cmd::AppAbout)->trigger();
    EXPECT_TRUE(answered);

    r.quit();
    // A first run with no book still writes the book list, and it has exactly this size. No
    // per-book state and no system settings are written.
    EXPECT_EQ(readFile(r.dataFile("booklist.cfg")).size(), 24u);
    EXPECT_FALSE(fileExists(r.dataFile("bkcache/sys.cfg")));
    // The shell command exits with 0 only when ls lists nothing, which happens when bkcache is
    // empty or missing. Any error from a missing directory goes to /dev/null.
    EXPECT_EQ(std::system(("test -z \"$(ls " + r.dataFile("bkcache") + " 2>/dev/null)\"").c_str()), 0);
}

TEST(ReaderWindow, OpenFromTheCommandLinePageAndQuit)
{
    TempDir books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderWindow r({QString::fromStdString(path)});
    // Opening from the command line happens after the window is built, so the test waits for the
    // book name to reach the title.
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    CPaivoView* view = r.view();
    // The renderer's fields are read directly to follow the page as the keys turn it.
    PageRenderer& renderer = theReader().renderer();
    EXPECT_EQ(r.frame()->windowTitle(), "xiyouji_gb18030 - " + kSlogan);
    EXPECT_TRUE(
        r.frame()->statusLabel()->text().startsWith(QString::fromUtf8("进度:0.00%,  书名:xiyouji_gb18030,  章节名:")));
    ASSERT_FALSE(renderer.lines.empty());

    // Forward with Space, Right, Down; back with Left and Up; Page Down does nothing.
    std::vector<int> starts = {renderer.pageStart};
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Down}) {
        const int end = renderer.pageEnd;
        QTest::keyClick(view, key);
        // A forward turn starts the new page exactly where the previous one ended.
        EXPECT_EQ(renderer.pageStart, end);
        starts.push_back(renderer.pageStart);
    }
    QTest::keyClick(view, Qt::Key_PageDown);
    // starts[3] is the page after three forward turns, so an unchanged start proves Page Down is
    // not bound.
    EXPECT_EQ(renderer.pageStart, starts[3]);
    QTest::keyClick(view, Qt::Key_Left);
    // Turning back lays the page out backwards from the current start. The new start therefore
    // need not equal starts[2], but it must fall after starts[1] and no later than starts[2].
    EXPECT_LE(renderer.pageStart, starts[2]);
    EXPECT_GT(renderer.pageStart, starts[1]);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_LT(renderer.pageStart, starts[2]);

    // One page per wheel message, whatever its size.
    const int before = renderer.pageStart;
    // An angle delta of -360 is three wheel notches. The check below still expects just one page
    // forward.
    QWheelEvent down(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &down);
    const int afterDown = renderer.pageStart;
    EXPECT_GT(afterDown, before);
    // A single notch upward, 120, turns back one page.
    QWheelEvent up(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &up);
    EXPECT_LT(renderer.pageStart, afterDown);

    // The status line follows the page.
    QTest::keyClick(view, Qt::Key_Space);
    // The status line formats progress as "%4.2f%%", so the same format is used here to build the
    // expected prefix.
    const QString progress = QString::asprintf("%4.2f%%", double(renderer.progress));
    EXPECT_TRUE(r.frame()->statusLabel()->text().startsWith(QString::fromUtf8("进度:") + progress + ","));

    // The page as the reader sees it: black text on white, and the progress
    // figure in the bottom-left corner.
    const QImage page = uitest::grabView(view);
    EXPECT_EQ(page.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    // This area covers three lines of text inside the margins at the top of the page, where a full
    // page must show plenty of black.
    const QRect text(renderer.margin, renderer.margin, page.width() - 2 * renderer.margin, renderer.lineHeight * 3);
    EXPECT_GT(uitest::countPixels(page, text, qRgb(0, 0, 0)), 200);
    // An 80-pixel-wide strip, one font height tall, just above the bottom margin. This is where
    // the progress figure is drawn.
    const QRect figure(renderer.margin, page.height() - renderer.fontHeight - renderer.margin, 80, renderer.fontHeight);
    EXPECT_GT(uitest::countPixels(page, figure, qRgb(0, 0, 0)), 10);

    // A click on a page with text opens nothing.
    int dialogs = 0;
    // answerNextModal returns the timer that watches for the dialog. If no dialog came, the timer
    // is deleted below so it cannot answer a dialog raised by a later step.
    QTimer* watcher = uitest::answerNextModal<QFileDialog>([&](QFileDialog* d) {
        ++dialogs;
        d->reject();
    });
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // This gives a file dialog, if the click raised one, time to appear and be counted.
    QTest::qWait(100);
    EXPECT_EQ(dialogs, 0);
    if (!dialogs)
        delete watcher;

    // The position is saved a little after the last page change, without
    // waiting for the quit.
    const int reading = renderer.pageStart;
    const std::string state = stateFileOf(r, path);
    // The saved state is polled for up to 5 s. The file must already be 16 bytes long, with the
    // current page start at offset 8, before the window quits.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto b = readFile(state);
            return b.size() == 16 && int32At(b, 8) == reading;
        },
        5000));

    // Pages turned faster than that delay (automatic turning, a held key)
    // do not put the save off: it comes while they go on.
    QTimer turner;
    QObject::connect(&turner, &QTimer::timeout, view, [view] { QTest::keyClick(view, Qt::Key_Space); });
    turner.start(300);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto b = readFile(state);
            return b.size() == 16 && int32At(b, 8) > reading;
        },
        8000));
    turner.stop();

    // The last turn may come after the final timed save, so the value written at quit must be this
    // newest start.
    QTest::keyClick(view, Qt::Key_Space);
    const int last = renderer.pageStart;
    r.quit();
    const testutil::Bytes bst = readFile(state);
    ASSERT_EQ(bst.size(), 16u);
    EXPECT_EQ(int32At(bst, 8), last);
    const testutil::Bytes list = readFile(r.dataFile("booklist.cfg"));
    // Once a book is opened, the book list grows past the 24 bytes of the empty one.
    EXPECT_GT(list.size(), 24u);
    EXPECT_FALSE(fileExists(r.dataFile("bkcache/sys.cfg")));
}

TEST(ReaderWindow, ARelativePathFromTheCommandLineIsMadeAbsolute)
{
    TempDir books;
    testutil::copyBook(books, "aqzhengzhuan_pg25332.txt");
    // Called with a null buffer and size 0, getcwd allocates the buffer itself, so it is released
    // with free after returning to this directory.
    char* here = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(books.path().c_str()), 0);
    {
        ReaderWindow r({QStringLiteral("./aqzhengzhuan_pg25332.txt")});
        EXPECT_TRUE(uitest::waitForTitle("aqzhengzhuan_pg25332"));
        EXPECT_EQ(testutil::U(theReader().book().path), books.file("aqzhengzhuan_pg25332.txt"));
        // The history entry must keep the absolute path as well, not the relative one that was
        // given.
        EXPECT_EQ(testutil::U(theReader().shelf().history.head()->value.path), books.file("aqzhengzhuan_pg25332.txt"));
        EXPECT_EQ(r.frame()->windowTitle(), "aqzhengzhuan_pg25332 - " + kSlogan);
    }
    ASSERT_EQ(::chdir(here), 0);
    std::free(here);
}

TEST(ReaderWindow, TextFromABookIsShownAsPlainText)
{
    TempDir books;
    // The file name is made to look like HTML markup. It must appear literally in the status line
    // and the title, and must never be rendered as markup.
    const std::string name = "<h1><font color=red>X";
    testutil::writeFile(books.file(name + ".txt"), std::string("\xEF\xBB\xBF<b>第一章</b>\n正文\n"));
    ReaderWindow r({QString::fromStdString(books.file(name + ".txt"))});
    ASSERT_TRUE(uitest::waitForTitle(name.c_str()));
    QLabel* status = r.frame()->statusLabel();
    EXPECT_TRUE(status->text().contains(QString::fromStdString(name)));
    // Plain text format keeps the label from treating the name or the chapter heading as rich
    // text.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    // A heading rendered as rich text would make the label taller than one line of its font.
    EXPECT_LE(status->sizeHint().height(), status->fontMetrics().height() + 4) << "no heading spills out";
    EXPECT_EQ(r.frame()->windowTitle(), QString::fromStdString(name) + " - " + kSlogan);
}

TEST(ReaderWindow, MenuEntriesPromptInTheStatusBarAndQtSpeaksChinese)
{
    ReaderWindow r;
    QStatusBar* bar = r.frame()->statusBar();
    EXPECT_EQ(r.frame()->statusLabel()->text(), QString::fromUtf8("就绪"));
    QMenuBar* menus = r.frame()->menuBar();
    // The first entry on the menu bar is the file menu. Clicking its title opens the menu the way
    // a user would.
    QMenu* file = menus->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(menus, Qt::LeftButton, Qt::NoModifier, menus->actionGeometry(menus->actions().value(0)).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QAction* open = file->actions().value(0);
    // Making the action active raises its hover, and Qt then shows the action's status tip in the
    // status bar.
    file->setActiveAction(open); // the pointer comes to rest on it
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->currentMessage() == QString::fromUtf8("打开现有文档"); }, 2000))
        << bar->currentMessage().toStdString();
    file->close();
    // When the menu closes, the tip is cleared. The permanent label then shows its own text again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->currentMessage().isEmpty(); }, 2000));
    EXPECT_EQ(r.frame()->statusLabel()->text(), QString::fromUtf8("就绪"));

    // With a book, the reading status comes back when the prompt ends, and
    // stays until the page writes it again.
    TempDir books;
    ASSERT_TRUE(
        theReader().book().openBook(io::utf8ToWideString(testutil::copyBook(books, "xiyouji_gb18030.txt").c_str())));
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
    QLabel* status = r.frame()->statusLabel();
    const QString reading = status->text();
    ASSERT_TRUE(reading.startsWith(QString::fromUtf8("进度:"))) << reading.toStdString();
    // The first event imitates the pointer reaching a button; the empty tip imitates it leaving.
    for (const QString& tip : {QString::fromUtf8("打开现有文档"), QString()}) {
        QStatusTipEvent event(tip); // the pointer comes to a button, then leaves it
        QApplication::sendEvent(r.frame(), &event);
        EXPECT_EQ(bar->currentMessage(), tip);
        // The reading-status label is hidden while a tip is shown and reappears when the tip is
        // empty, without its text being rewritten.
        EXPECT_EQ(status->isVisible(), tip.isEmpty());
    }
    EXPECT_EQ(status->text(), reading);

    // Qt's standard buttons are translated.
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
    // The Ok button of a standard message box shows Chinese text, which proves a Qt translation is
    // installed.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8("确定"));
}

TEST(ReaderWindow, EveryMenuEntryHasAnAccessKeyOfItsOwn)
{
    ReaderWindow r;
    // The letter after a single '&' in each entry of one menu (or of the bar).
    const auto checkKeys = [](const QList<QAction*>& actions, const QString& where) {
        std::map<QChar, QString> taken;
        for (QAction* a : actions) {
            const QString text = a->text();
            // Each '&' is examined. "&&" is an escaped literal ampersand and is skipped, and the
            // search resumes two characters on. In "Save && &Quit", the pair at index 5 is skipped
            // and the '&' at index 8 gives the key 'Q'.
            for (qsizetype i = text.indexOf('&'); i >= 0 && i + 1 < text.size(); i = text.indexOf('&', i + 2)) {
                if (text[i + 1] == '&')
                    continue;
                // Keys are compared in upper case, so "&open" and "&Other" collide. When emplace
                // finds the key already taken, it returns false with an iterator to the entry that
                // holds it.
                const auto [at, added] = taken.emplace(text[i + 1].toUpper(), text);
                EXPECT_TRUE(added) << where.toStdString() << ": " << text.toStdString() << " and "
                                   << at->second.toStdString();
            }
        }
    };
    QMenuBar* bar = r.frame()->menuBar();
    checkKeys(bar->actions(), QStringLiteral("menu bar"));
    // Each top-level menu is checked on its own, because access keys only need to be unique among
    // siblings. Submenus are not searched.
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu())
            checkKeys(menu->actions(), top->text());
}

TEST(ReaderWindow, ARestartKeepsTheWindowInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        ReaderWindow r;
        r.frame()->showNormal();
        // The window starts 200 pixels above the bottom of the screen and is half the screen tall.
        // On any screen taller than 400 pixels, it overflows the bottom edge.
        r.frame()->setGeometry(area.left() + 40, area.bottom() - 200, area.width() / 2, area.height() / 2);
        r.quit(); // keeps the window's geometry for the next start
    }
    ReaderWindow r;
    const QRect g = r.frame()->geometry();
    // On the next start, the window must be moved or resized back inside the available area.
    EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
}

TEST(ReaderWindow, WithoutABookServiceTheWebPaneShowsTheBooksCardThatFollowsThePage)
{
    uint32_t now = 1000;
    // The tests control the reading clock through this tick source. The local struct resets it
    // when the scope ends, even if an ASSERT returns early.
    platform::setTickSource([&] { return now; });
    struct ClockBack {
        ~ClockBack() { platform::setTickSource(nullptr); }
    } clockBack;
    TempDir books;
    ReaderWindow r;
    CRightWebView* pane = r.frame()->webView();
    CBookCard* card = pane->card();
    ASSERT_NE(card, nullptr);
    // With no book service, the pane's only child is the card.
    EXPECT_EQ(pane->child(), card);
    // No book: the note alone, and nothing of how the program was built.
    for (const char* field : {"title", "file", "size", "encoding", "chapters", "progress", "readingTime"})
        EXPECT_TRUE(card->value(field).isEmpty()) << field;
    EXPECT_EQ(card->note(), QString::fromUtf8("还没有打开书籍"));
    for (QLabel* label : card->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("PAIVO_SERVICE_BASE") || label->text().contains(QString::fromUtf8("构建")))
            << label->text().toStdString();

    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ASSERT_TRUE(theReader().book().openBook(io::utf8ToWideString(path.c_str())));
    QTest::qWait(100); // the pane has painted: an engine would start now
    EXPECT_EQ(pane->webView(), nullptr);
    EXPECT_EQ(pane->child(), card);
    // The pane is refreshed explicitly so the card shows the book just opened before its fields
    // are read.
    r.frame()->refreshWebPane();
    const uint32_t chapters = theReader().chapters().chapterList().count();
    ASSERT_GT(chapters, 1u);
    EXPECT_EQ(card->value("title"), "xiyouji_gb18030");
    EXPECT_EQ(card->value("file"), "xiyouji_gb18030.txt");
    // Sized as the file information sizes it.
    EXPECT_EQ(card->value("size"), fileSizeText(QFileInfo(QString::fromStdString(path)).size()));
    // The fixed figure matches this test book's size as formatted by fileSizeText.
    EXPECT_EQ(card->value("size"), "1.4 MB");
    // The book's facts only.
    EXPECT_TRUE(card->note().isEmpty()) << card->note().toStdString();
    EXPECT_EQ(card->value("encoding"), "GB18030");
    EXPECT_TRUE(card->value("chapters").startsWith(QString::fromUtf8("共 %1 章").arg(chapters)))
        << card->value("chapters").toStdString();
    EXPECT_EQ(card->value("progress"), "0.00%");
    EXPECT_TRUE(card->value("readingTime").isEmpty());

    // The card follows the page: a jump into the last chapter but one.
    const ChapterMgr::Chapter& chapter = theReader().chapters().chapterList()[chapters - 2];
    // Jumping to the offset of the chapter before the last one moves progress past half the book.
    // The card's progress and current chapter must follow without a refresh.
    theReader().session().goTo(chapter.offset);
    ASSERT_GT(theReader().renderer().progress, 50.0f);
    EXPECT_EQ(card->value("progress"), QString::asprintf("%.2f%%", double(theReader().renderer().progress)));
    const QString title = toQString(trimmedTitle(theReader().chapters().title(chapters - 2)));
    EXPECT_TRUE(card->value("chapters").endsWith(QString::fromUtf8("，当前：") + title))
        << card->value("chapters").toStdString();

    // Pages read for a while give a reading time, worded as the file information words it.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(r.view(), Qt::Key_Space);
        now += 20000;
    }
    QTest::keyClick(r.view(), Qt::Key_Space);
    const BookReading* read = theReader().session().readingStats().find(
        cacheFileName(io::utf8ToWideString(path.c_str())));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(card->value("readingTime"), readingText(*read));
    EXPECT_FALSE(card->value("readingTime").isEmpty());
}

TEST(ReaderWindow, WithoutABookServiceTheRightPaneStartsNarrowUnlessALayoutWasSaved)
{
    const auto forgetLayout = [] {
        // Removing the "frame" group deletes any saved layout, so the next window starts with the
        // default dock sizes.
        QSettings settings("Paivo", "Paivo");
        settings.remove("frame");
    };
    forgetLayout();
    {
        ReaderWindow r;
        QDockWidget* web = r.frame()->webDock();
        EXPECT_GE(web->width(), 220);
        EXPECT_LE(web->width(), 260);
        // The page has the rest.
        EXPECT_GT(r.view()->width(), r.frame()->width() - r.frame()->bookshelfDock()->width() - web->width() - 20);
        r.frame()->resizeDocks({web}, {360}, Qt::Horizontal);
        // resizeDocks takes effect through layout, so the test waits until the new width is
        // applied before the window closes and saves it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return web->width() == 360; }, 2000)) << web->width();
    }
    {
        ReaderWindow r;
        // The second window restores the saved width instead of starting narrow.
        EXPECT_NEAR(r.frame()->webDock()->width(), 360, 10);
    }
    // The saved layout is cleared again so that other tests start from the default.
    forgetLayout();
}

TEST(ReaderWindow, ABookReadInTheWrongEncodingIsToldAlsoWhenTheEncodingIsForced)
{
    TempDir books;
    const testutil::Bytes utf8 = readFile(std::string(PAIVO_TESTDATA_DIR) + "/hongloumeng_pg24264.txt");
    const std::string path = books.file("big5.txt");
    // The UTF-8 test book is converted to BIG5-HKSCS, so the file is opened from genuine Big5
    // bytes.
    testutil::writeFile(path,
                        testutil::convertText("BIG5-HKSCS", "UTF-8", std::string(utf8.begin(), utf8.end()), true));
    ReaderWindow r({QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("big5"));
    QStatusBar* bar = r.frame()->statusBar();
    EXPECT_EQ(theReader().book().loadedEncoding(), Encoding::Big5);
    // A correctly detected encoding raises no warning in the status bar.
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();

    // GB18030 decodes these bytes without a single U+FFFD, into the wrong characters.
    ASSERT_TRUE(theReader().session().chooseEncoding(Encoding::Gb18030));
    EXPECT_EQ(theReader().book().replacementCount(), 0u);
    EXPECT_TRUE(bar->currentMessage().contains(QString::fromUtf8("不少字无法识别")))
        << bar->currentMessage().toStdString();

    // The message is cleared so the next check sees only what choosing Big5 again writes.
    bar->clearMessage();
    ASSERT_TRUE(theReader().session().chooseEncoding(Encoding::Big5));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}

TEST(ReaderWindow, ReadingTimeGivesTheTimeLeftAndIsKept)
{
    uint32_t now = 1000;
    platform::setTickSource([&] { return now; });
    TempDir books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    {
        ReaderWindow r({QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        QLabel* status = r.frame()->statusLabel();
        EXPECT_FALSE(status->text().contains(QString::fromUtf8("全书约"))) << "no speed known yet";
        // Another reader on the same data root saves its time meanwhile: it
        // stays, this one's is added to it.
        {
            // A second ReadingStats reads and writes the same data root while the window is open.
            // This imitates another reader saving in the meantime.
            ReadingStats other;
            ASSERT_TRUE(loadReadingStats(other));
            other.add(testutil::W("OTHER"), 60000, 900, 20000);
            ASSERT_TRUE(saveReadingStats(other));
        }
        // A page glanced at for a second counts nothing; three pages read for
        // 20 s and one left for ten minutes (counted as two) give the speed.
        QTest::keyClick(r.view(), Qt::Key_Space);
        now += 1000;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(r.view(), Qt::Key_Space);
            now += 20000;
        }
        now += 600000;
        QTest::keyClick(r.view(), Qt::Key_Space);
        EXPECT_TRUE(status->text().contains(QString::fromUtf8(",  本章约"))) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QString::fromUtf8(",  全书约"))) << status->text().toStdString();
        EXPECT_TRUE(status->text().contains(QString::fromUtf8("小时")));
        const BookReading* read = theReader().session().readingStats().find(
            cacheFileName(io::utf8ToWideString(path.c_str())));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ms, 3 * 20000 + 120000);
        // All the reading falls within one day of the fake clock.
        EXPECT_EQ(read->days, 1);
        EXPECT_GT(read->units, 0);
        EXPECT_TRUE(readingText(*read).startsWith(QString::fromUtf8("3分钟，共1天，每分钟约")))
            << readingText(*read).toStdString();
        r.quit();
        // Kept in the data root for the next start.
        ReadingStats kept;
        // The data root is pointed at the window's data directory only for this load, then
        // cleared.
        platform::setDataRoot(io::utf8ToWideString(r.data().path().c_str()));
        ASSERT_TRUE(loadReadingStats(kept));
        platform::setDataRoot(bs::wstring());
        // The saved file keeps both books: this one first, and the other reader's entry unchanged.
        ASSERT_EQ(kept.books.size(), 2u);
        EXPECT_EQ(kept.books[0].ms, 3 * 20000 + 120000);
        ASSERT_NE(kept.find(testutil::W("OTHER")), nullptr);
        EXPECT_EQ(kept.find(testutil::W("OTHER"))->ms, 60000);
    }
    platform::setTickSource(nullptr);
}

TEST(ReaderWindow, ABookWhoseNameIsNotUtf8OpensFromTheCommandLineAndADrop)
{
    TempDir books;
    // 小说.txt with its name in GBK, as archives made on Windows leave it.
    const std::string gbkName = "\xD0\xA1\xCB\xB5.txt";
    const std::string path = books.path() + "/" + gbkName;
    testutil::writeFile(path, std::string("\xE6\xAD\xA3\xE6\x96\x87\n"));
    const bs::wstring wide = io::pathToWide(path);
    {
        // As the reader's main hands its arguments over.
        ReaderWindow r({QString::fromUtf16(wide.data(), qsizetype(wide.length()))});
        EXPECT_TRUE(QTest::qWaitFor([] { return !theReader().book().text.empty(); }, 5000));
        EXPECT_EQ(io::wideToPath(theReader().book().path), path);
    }
    ReaderWindow r;
    // The events do not own the mime data, so it is deleted only after both events have been sent.
    auto* mime = new QMimeData;
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // The raw path bytes are percent-encoded with '/' kept, so the URL carries the GBK bytes
    // rather than a UTF-8 name. The drop must map it back to the same file.
    url.setPath(QString::fromLatin1(QByteArray(path.c_str()).toPercentEncoding("/")), QUrl::TolerantMode);
    mime->setUrls({url});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(r.view(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(r.view(), &drop);
    EXPECT_EQ(io::wideToPath(theReader().book().path), path);
    EXPECT_EQ(testutil::U(theReader().book().text), "正文\n");
    delete mime;
}

TEST(ReaderWindow, DropTakesTheFirstTxtAndTheOpenCommandAsksForABook)
{
    TempDir books;
    for (const char* name : {"a.doc", "B.TXT", "c.txt"})
        testutil::writeFile(books.file(name), std::string("\xE6\xAD\xA3\xE6\x96\x87\n"));
    ReaderWindow r;
    CPaivoView* view = r.view();

    auto* mime = new QMimeData;
    // The URLs are taken in order. a.doc is skipped, B.TXT is the first with a txt extension in
    // any case, and c.txt is left unopened.
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(books.file("a.doc"))),
                   QUrl::fromLocalFile(QString::fromStdString(books.file("B.TXT"))),
                   QUrl::fromLocalFile(QString::fromStdString(books.file("c.txt")))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_EQ(testutil::U(theReader().book().fileName), "B.TXT");
    delete mime;

    // Open through the file dialog, answered here.
    uitest::answerNextModal<QFileDialog>([&](QFileDialog* d) { uitest::chooseFile(d, books.file("c.txt")); });
    // The dialog's answer is registered before the call, because openCommand shows the file dialog
    // modally.
    view->openCommand();
    EXPECT_EQ(testutil::U(theReader().book().fileName), "c.txt");
    EXPECT_EQ(r.frame()->windowTitle(), "c - " + kSlogan);
    // After opening, keyboard focus returns to the page so the keys turn pages at once.
    EXPECT_EQ(r.frame()->focusWidget(), view);

    // The end page: a click there asks for a book; a cancelled dialog changes nothing.
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(theReader().renderer().lines.empty());
    bool asked = false;
    uitest::answerNextModal<QFileDialog>([&](QFileDialog* d) {
        asked = true;
        d->reject();
    });
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(asked);
    EXPECT_EQ(testutil::U(theReader().book().fileName), "c.txt");
}

TEST(ReaderWindow, ContextMenuGreysBookCommandsWithoutABook)
{
    ReaderWindow r;
    // The caller owns the built menu, so unique_ptr deletes it at the end of the test.
    std::unique_ptr<QMenu> menu(r.view()->buildContextMenu());
    EXPECT_EQ(menu->title(), QString::fromUtf8("主视图"));
    // The file and mode commands stay enabled without a book. Commands that need a book or a page
    // are greyed.
    const std::pair<int, bool> expected[] = {
        {cmd::FileOpen, true},   {cmd::FileReopen, true},    {cmd::ReopenUtf8, true},
        {cmd::ToggleMode, true}, {cmd::Progress, false},     {cmd::FileInfo, false},
        {cmd::Favourite, false}, {cmd::PreviousPage, false}, {cmd::NextPage, false},
    };
    for (const auto& [id, enabled] : expected) {
        QAction* a = actionWithId(menu.get(), id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->isEnabled(), enabled) << id;
    }
}

TEST(ReaderWindow, NightModeSwitchesColoursAndIsSaved)
{
    ReaderWindow r;
    // Switching modes rewrites the system settings at once, so the file can be checked before any
    // quit.
    r.view()->toggleMode();
    EXPECT_EQ(theReader().renderer().textColor, 0xFFFFFFu);
    EXPECT_EQ(theReader().renderer().backColor, 0u);
    EXPECT_EQ(r.frame()->chapterTree()->palette().color(QPalette::Base), QColor(Qt::black));
    const testutil::Bytes night = readFile(r.dataFile("bkcache/sys.cfg"));
    ASSERT_EQ(night.size(), 161u);
    // Byte 156 of the 161-byte file follows the mode: 1 here, and 0 after switching back.
    EXPECT_EQ(night[156], 1);
    const QImage page = uitest::grabView(r.view());
    EXPECT_EQ(page.pixel(1, 1) & 0xFFFFFF, 0u);
    // The book card in the right pane too, also one made by night.
    CBookCard* card = r.frame()->webView()->card();
    ASSERT_NE(card, nullptr);
    // The card is sampled 3 pixels in from its bottom-right corner, with alpha masked off, to read
    // its background.
    const auto cardPixel = [](QWidget* w) {
        return w->grab().toImage().pixel(w->width() - 3, w->height() - 3) & 0xFFFFFF;
    };
    EXPECT_EQ(cardPixel(card), 0u);
    EXPECT_EQ(card->palette().color(QPalette::WindowText), QColor(Qt::white));
    {
        // A pane created while night mode is already on must also paint its card black from the
        // start.
        CRightWebView another(theReader());
        ASSERT_NE(another.card(), nullptr);
        another.resize(200, 200);
        EXPECT_EQ(cardPixel(another.card()), 0u);
    }
    // The expand arrows of the bookshelf's branches show on the black base.
    TempDir books;
    ASSERT_TRUE(theReader().book().openBook(
        io::utf8ToWideString(testutil::copyBook(books, "aqzhengzhuan_pg25332.txt").c_str())));
    QTreeWidget* shelf = r.frame()->bookshelfTree();
    // Collapsing the branch checks the closed-arrow glyph, which must also stand out from the
    // black base.
    shelf->topLevelItem(1)->setExpanded(false); // a closed branch shows its arrow too
    const QRect row = shelf->visualItemRect(shelf->topLevelItem(1));
    // The grab is converted to RGB32 so pixel() returns plain colour values for qGray.
    const QImage tree = shelf->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int light = 0;
    // Only the indentation column of that row is scanned, where the branch arrow is drawn. More
    // than 3 light pixels there means the arrow is visible.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < shelf->indentation() && x < tree.width(); ++x)
            light += qGray(tree.pixel(x, y)) > 128;
    EXPECT_GT(light, 3) << "no arrow to be seen";

    r.view()->toggleMode();
    EXPECT_EQ(theReader().renderer().textColor, 0u);
    EXPECT_EQ(theReader().renderer().backColor, 0xFFFFFFu);
    // Back in day mode, the existing card repaints light, and its text colour returns to the
    // application palette.
    EXPECT_GT(qGray(cardPixel(card)), 128);
    EXPECT_EQ(card->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(readFile(r.dataFile("bkcache/sys.cfg"))[156], 0);
}
