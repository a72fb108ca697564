// Find in the book through the real window: Ctrl+F and the find bar, the
// first hit from the page and its place in the counter after the typing
// pause, keys that type and never turn pages, Enter/F3 and their Shift forms
// through the hits (the page moving only for a hit it does not show), the
// results pane, the marks on the page and the current hit's own colour in day
// and night, messages in the bar that never change the window's layout, Esc,
// another book, and the dock layout saved before the results pane existed.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "ui/Commands.h"
#include "ui/FindBar.h"
#include "ui/SearchResultsView.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

using testutil::TempDir;
using uitest::ReaderWindow;

namespace {

constexpr int kWaitMs = 10000;

// Types text as an input method commits it (how Chinese is typed).
void typeText(QLineEdit* edit, const QString& text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// Non-overlapping occurrences of what in the book's text buffer.
int plainCount(const QString& what)
{
    const bs::wstring& text = theReader().book().text;
    const std::u16string haystack(text.data(), text.length());
    const std::u16string needle(reinterpret_cast<const char16_t*>(what.utf16()), size_t(what.size()));
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::u16string::npos; at = haystack.find(needle, at + needle.size()))
        ++n;
    return n;
}

QString counterOf(const CMainFrame* frame) { return frame->findBar()->counter()->text(); }

bool waitForCounter(const CMainFrame* frame, const QString& text)
{
    return QTest::qWaitFor([&] { return counterOf(frame) == text; }, kWaitMs);
}

// The page on screen holds hit index, and the counter names it.
void expectAtHit(const CMainFrame* frame, int index, int count)
{
    const PageRenderer& page = theReader().renderer();
    const bs::array<SearchHit>& hits = theReader().search().hits();
    ASSERT_LT(uint32_t(index), hits.count());
    const int at = int(hits[uint32_t(index)].offset);
    EXPECT_EQ(theReader().search().current(), index);
    EXPECT_LE(page.pageStart, at);
    EXPECT_LT(at, page.pageEnd);
    EXPECT_EQ(counterOf(frame), QString("%1/%2").arg(index + 1).arg(count));
}

QRgb rgbOf(platform::ColorRef c) { return qRgb(platform::redOf(c), platform::greenOf(c), platform::blueOf(c)); }

int highlightPixels(CPaivoView* view)
{
    const QImage page = uitest::grabView(view);
    return uitest::countPixels(page, page.rect(), rgbOf(HitMarks::hitColorFor(theReader().renderer().backColor)));
}

int currentHitPixels(CPaivoView* view)
{
    const QImage page = uitest::grabView(view);
    return uitest::countPixels(page, page.rect(), rgbOf(HitMarks::currentColorFor(theReader().renderer().backColor)));
}

QAction* actionWithId(QWidget* menuOrBar, int id)
{
    for (QAction* a : menuOrBar->findChildren<QAction*>())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

} // namespace

TEST(Find, TheBarSearchesStepsMarksAndLists)
{
    TempDir books;
    const std::string first = testutil::copyBook(books, "xiyouji_gb18030.txt");
    const std::string second = books.file("xiyouji_again.txt");
    testutil::writeFile(second, testutil::readFile(first));
    ReaderWindow r({QString::fromStdString(first)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030", kWaitMs));
    CMainFrame* frame = r.frame();
    CPaivoView* view = r.view();
    FindBar* bar = frame->findBar();
    QLineEdit* edit = bar->edit();
    PageRenderer& page = theReader().renderer();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_FALSE(bar->isVisible());

    // Ctrl+F opens the bar with the keys in its line edit.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    const SearchOptions shown = bar->options();
    EXPECT_FALSE(shown.matchCase);
    EXPECT_TRUE(shown.foldWidth);
    EXPECT_TRUE(shown.foldChinese);
    EXPECT_FALSE(shown.regex);

    // Typing searches after the pause, not before, and takes the reader to
    // the first hit from the page (off the first page: the page moves to
    // it), its place in the counter.
    const QString query = QString::fromUtf8("孙悟空");
    const int count = plainCount(query);
    ASSERT_GT(count, 100);
    const int opened = page.pageStart;
    typeText(edit, query);
    EXPECT_TRUE(bar->typingTimer().isActive());
    EXPECT_TRUE(counterOf(frame).isEmpty());
    const QString all = QString("1/%1").arg(count);
    ASSERT_TRUE(waitForCounter(frame, all)) << counterOf(frame).toStdString();
    expectAtHit(frame, 0, count);
    EXPECT_GT(int(theReader().search().hits()[0].offset), opened);
    EXPECT_EQ(page.pageStart, page.lineStartAt(int(theReader().search().hits()[0].offset)));
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // Keys in the bar type and never turn the page: Space, arrows, Page Down.
    const int start = page.pageStart;
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Left})
        QTest::keyClick(edit, key);
    EXPECT_EQ(page.pageStart, start);
    EXPECT_EQ(edit->text(), query + " ");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), query);
    // Those keys edited the query: the pause after them searches it again
    // (left pending, it would search the next book opened below).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->typingTimer().isActive(); }, kWaitMs));
    ASSERT_TRUE(waitForCounter(frame, all)) << counterOf(frame).toStdString();

    // The results pane shows every hit, its chapter and the hit in context.
    QListView* list = frame->searchResults()->list();
    EXPECT_FALSE(list->visibleRegion().isEmpty());
    // A tab behind the results (the window moves a hidden tab out of sight).
    EXPECT_TRUE(frame->chapterDock()->visibleRegion().isEmpty());
    ASSERT_EQ(list->model()->rowCount(), count);
    for (int row : {0, count / 2, count - 1}) {
        const QModelIndex index = list->model()->index(row, 0);
        const int offset = index.data(SearchResultsModel::OffsetRole).toInt();
        EXPECT_EQ(index.data(SearchResultsModel::ChapterRole).toString(),
                  toQString(trimmedTitle(theReader().chapters().chapterTitleAt(offset))));
        const QString context = index.data(SearchResultsModel::ContextRole).toString();
        EXPECT_EQ(context.mid(index.data(SearchResultsModel::HitStartRole).toInt(),
                              index.data(SearchResultsModel::HitLengthRole).toInt()),
                  query);
        EXPECT_GT(context.size(), query.size() + 10);
    }

    // Enter goes on to the next hit, F3 too; from the page as well.
    QTest::keyClick(edit, Qt::Key_Return);
    expectAtHit(frame, 1, count);
    QTest::keyClick(edit, Qt::Key_F3);
    expectAtHit(frame, 2, count);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F3);
    expectAtHit(frame, 3, count);
    QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
    expectAtHit(frame, 2, count);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    expectAtHit(frame, 1, count);
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    expectAtHit(frame, 0, count);
    // Before the first hit: around to the last.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::ShiftModifier);
    expectAtHit(frame, count - 1, count);
    // A step to a hit off the page is a jump: Alt+Left goes back from it.
    const int atLast = page.pageStart;
    QTest::keyClick(edit, Qt::Key_Return);
    expectAtHit(frame, 0, count);
    EXPECT_NE(page.pageStart, atLast);
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(page.pageStart, atLast);
    // Away from the current hit, a step starts from the page: the last hit
    // is on it, and the page stays.
    QTest::keyClick(edit, Qt::Key_Return);
    expectAtHit(frame, count - 1, count);
    EXPECT_EQ(page.pageStart, atLast);

    // A hit the page shows whole leaves the page where it is; only a hit off
    // the page moves it, to the line that holds the hit.
    QTest::keyClick(edit, Qt::Key_Return); // around to the first hit
    expectAtHit(frame, 0, count);
    int stayed = 0;
    int moved = 0;
    for (int i = 1; i < std::min(count, 40); ++i) {
        const SearchHit hit = theReader().search().hits()[uint32_t(i)];
        const int start = page.pageStart;
        const bool shown = int(hit.offset) >= start && int(hit.offset + hit.length) <= page.pageEnd;
        QTest::keyClick(edit, Qt::Key_Return);
        expectAtHit(frame, i, count);
        EXPECT_EQ(page.pageStart, shown ? start : page.lineStartAt(int(hit.offset))) << "hit " << i;
        ++(shown ? stayed : moved);
    }
    EXPECT_GT(stayed, 0);
    EXPECT_GT(moved, 0);
    // The results pane follows the steps.
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(list->currentIndex().row(), theReader().search().current());

    // The hits on the page are marked in a colour that reads on the page,
    // the current one in a colour of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentHitPixels(view) > 50; }, kWaitMs));
    EXPECT_NE(HitMarks::currentColorFor(page.backColor), HitMarks::hitColorFor(page.backColor));
    // On to a hit with the next one on its page too.
    for (int i = theReader().search().current() + 1; i < count; ++i) {
        const SearchHit next = theReader().search().hits()[uint32_t(i)];
        if (int(next.offset + next.length) <= page.pageEnd)
            break;
        QTest::keyClick(edit, Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlightPixels(view) > 50 && currentHitPixels(view) > 50; }, kWaitMs));

    // Choosing a row goes there.
    const int chosen = count / 2;
    const QModelIndex row = list->model()->index(chosen, 0);
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    expectAtHit(frame, chosen, count);
    // Again after paging away: the click brings the hit back.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(row).center());
    expectAtHit(frame, chosen, count);

    // Night mode: the marks change colour with the page and still show.
    view->toggleMode();
    EXPECT_NE(HitMarks::currentColorFor(page.backColor), HitMarks::hitColorFor(page.backColor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentHitPixels(view) > 50; }, kWaitMs));
    view->toggleMode();

    // Esc closes the bar and gives the keys back: Space turns pages again.
    // The hits stay, and F3 still steps from the page.
    bar->open();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view);
    const int end = page.pageEnd;
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(page.pageStart, end);
    QTest::keyClick(view, Qt::Key_F3);
    EXPECT_LE(page.pageStart, int(theReader().search().hits()[uint32_t(theReader().search().current())].offset));
    EXPECT_GT(currentHitPixels(view), 0);

    // Another book: the hits are gone, the chapters show again.
    ASSERT_TRUE(theReader().book().openBook(io::utf8ToWideString(second.c_str())));
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_again", kWaitMs));
    EXPECT_TRUE(theReader().search().hits().empty());
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(counterOf(frame).isEmpty());
    EXPECT_FALSE(frame->chapterDock()->visibleRegion().isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(highlightPixels(view), 0);
    EXPECT_EQ(currentHitPixels(view), 0);
    // The query left in the bar is searched in the new book at the next step.
    bar->open();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theReader().search().current() >= 0; }, kWaitMs));
    ASSERT_TRUE(waitForCounter(frame, QString("1/%1").arg(count)));
    EXPECT_EQ(list->model()->rowCount(), count);
}

// The results pane shows its rows in the script the page is shown in: the
// hit, the text either side and the chapter, converted as the page converts
// them, and back in the book's own characters with 原文.
TEST(Find, TheResultsPaneShowsHitsInTheChosenScript)
{
    TempDir books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderWindow r({QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030", kWaitMs));
    CMainFrame* frame = r.frame();
    const QString query = QString::fromUtf8("孙悟空");
    frame->findBar()->open();
    typeText(frame->findBar()->edit(), query);
    const int count = plainCount(query);
    ASSERT_TRUE(waitForCounter(frame, QString("1/%1").arg(count))) << counterOf(frame).toStdString();
    QAbstractItemModel* rows = frame->searchResults()->list()->model();
    ASSERT_EQ(rows->rowCount(), count);
    const int picked[] = {0, count / 2, count - 1};
    QString original[3];
    for (int i = 0; i < 3; ++i)
        original[i] = rows->index(picked[i], 0).data(SearchResultsModel::ContextRole).toString();

    const PageRenderer& page = theReader().renderer();
    auto hitOf = [&](const QModelIndex& index) {
        return index.data(SearchResultsModel::ContextRole)
            .toString()
            .mid(index.data(SearchResultsModel::HitStartRole).toInt(),
                 index.data(SearchResultsModel::HitLengthRole).toInt());
    };
    uitest::actionWithId(frame, cmd::ScriptTaiwan)->trigger();
    ASSERT_EQ(page.script(), Script::TraditionalTaiwan);
    for (int i = 0; i < 3; ++i) {
        const QModelIndex index = rows->index(picked[i], 0);
        EXPECT_EQ(hitOf(index), QString::fromUtf8("孫悟空"));
        const QString context = index.data(SearchResultsModel::ContextRole).toString();
        EXPECT_NE(context, original[i]);
        EXPECT_EQ(context, toQString(page.shownText(toWide(original[i])))) << context.toStdString();
        const int offset = index.data(SearchResultsModel::OffsetRole).toInt();
        EXPECT_EQ(index.data(SearchResultsModel::ChapterRole).toString(),
                  toQString(page.shownText(trimmedTitle(theReader().chapters().chapterTitleAt(offset)))));
        EXPECT_TRUE(index.data(Qt::DisplayRole).toString().contains(context));
    }

    uitest::actionWithId(frame, cmd::ScriptOriginal)->trigger();
    for (int i = 0; i < 3; ++i) {
        const QModelIndex index = rows->index(picked[i], 0);
        EXPECT_EQ(hitOf(index), query);
        EXPECT_EQ(index.data(SearchResultsModel::ContextRole).toString(), original[i]);
    }
    r.quit();
}

TEST(Find, MessagesStayInTheBarAndAnEmptyQueryClearsTheMarks)
{
    TempDir books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderWindow r({QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030", kWaitMs));
    CMainFrame* frame = r.frame();
    FindBar* bar = frame->findBar();

    // 查找 in the Options menu and in the page's context menu.
    QAction* find = actionWithId(frame->menuBar(), cmd::Find);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    std::unique_ptr<QMenu> menu(r.view()->buildContextMenu());
    QAction* viewFind = actionWithId(menu.get(), cmd::Find);
    ASSERT_NE(viewFind, nullptr);
    viewFind->trigger();
    ASSERT_TRUE(bar->isVisible());

    // An invalid regular expression: its reason in the bar, no dialog.
    bar->regexBox()->setChecked(true);
    EXPECT_FALSE(bar->foldChineseBox()->isEnabled());
    typeText(bar->edit(), QString::fromUtf8("孙(悟"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->message()->isVisible(); }, kWaitMs));
    EXPECT_EQ(bar->message()->text(), QString::fromUtf8("正则表达式有误：缺少 )（在末尾）"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(counterOf(frame).isEmpty());
    // Closing the bar takes its message away, opening it brings it back.
    bar->closeBar();
    EXPECT_FALSE(bar->message()->isVisible());
    bar->open();
    EXPECT_TRUE(bar->message()->isVisible());

    // A valid one finds; a query found nowhere says so.
    bar->edit()->setText(QString::fromUtf8("孙悟."));
    bar->typingTimer().start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theReader().search().running() && theReader().search().searchId() != 0; },
                                kWaitMs));
    EXPECT_FALSE(bar->message()->isVisible());
    EXPECT_GE(int(theReader().search().hits().count()), plainCount(QString::fromUtf8("孙悟空")));
    bar->regexBox()->setChecked(false);
    bar->edit()->setText(QString::fromUtf8("不在书里的话"));
    bar->typingTimer().start();
    ASSERT_TRUE(waitForCounter(frame, QString::fromUtf8("未找到")));

    // Emptying the query forgets the hits: no marks, no rows.
    bar->edit()->setText(QString::fromUtf8("悟空"));
    bar->findNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentHitPixels(r.view()) > 0; }, kWaitMs));
    bar->edit()->clear();
    EXPECT_TRUE(theReader().search().hits().empty());
    EXPECT_EQ(frame->searchResults()->list()->model()->rowCount(), 0);
    QTest::qWait(50);
    EXPECT_EQ(highlightPixels(r.view()), 0);
    EXPECT_EQ(currentHitPixels(r.view()), 0);
}

// A message (a pattern refused, in Chinese) floats just above the bar, as
// wide as the bar: it never widens the bar, so the query field keeps its
// width and the side panes theirs, also after a restart (the window keeps
// the dock layout it closes with).
TEST(Find, AMessageLeavesTheLayoutAsItWas)
{
    TempDir books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    TempDir data;
    int left = 0;
    int right = 0;
    {
        uitest::ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264", kWaitMs));
        CMainFrame* frame = r.frame();
        FindBar* bar = frame->findBar();
        // Searched as it stands first: not found, no message.
        bar->open();
        typeText(bar->edit(), QString::fromUtf8("賈[寶"));
        ASSERT_TRUE(waitForCounter(frame, QString::fromUtf8("未找到")));
        QApplication::processEvents();
        left = frame->bookshelfDock()->width();
        right = frame->webDock()->width();
        const int field = bar->edit()->width();
        const int narrowest = bar->minimumSizeHint().width();
        const QRect place = bar->geometry();

        // As a regular expression: refused.
        bar->regexBox()->setChecked(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->message()->isVisible(); }, kWaitMs));
        EXPECT_EQ(bar->message()->text(), QString::fromUtf8("正则表达式有误：缺少 ]（在末尾）"));
        QApplication::processEvents(); // the layout requests the message made, if any
        EXPECT_EQ(bar->minimumSizeHint().width(), narrowest);
        EXPECT_EQ(bar->geometry(), place);
        EXPECT_EQ(bar->edit()->width(), field);
        EXPECT_EQ(frame->bookshelfDock()->width(), left);
        EXPECT_EQ(frame->webDock()->width(), right);
        // Just above the bar, from its left edge and never wider than it: a
        // longer text is cut short.
        const QRect message = bar->message()->geometry();
        EXPECT_EQ(bar->message()->parentWidget(), bar->parentWidget());
        EXPECT_EQ(message.left(), place.left());
        EXPECT_GT(message.width(), bar->message()->fontMetrics().horizontalAdvance(bar->message()->text()));
        EXPECT_EQ(message.bottom() + 1, place.top());
        bar->resize(message.width() / 2, bar->height());
        EXPECT_EQ(bar->message()->width(), bar->width());
        EXPECT_EQ(bar->message()->x(), bar->x());
        bar->parentWidget()->layout()->invalidate(); // the bar as the window lays it out
        bar->parentWidget()->layout()->activate();
        EXPECT_EQ(bar->geometry(), place);
        r.quit(); // with the message shown
    }
    uitest::ReaderOn r(data);
    EXPECT_EQ(r.frame()->bookshelfDock()->width(), left);
    EXPECT_EQ(r.frame()->webDock()->width(), right);
    r.quit();
    QSettings("Paivo", "Paivo").remove("frame/state");
}

// A dock layout saved by a reader without the results pane still restores,
// with the results beside the chapters.
TEST(Find, ALayoutSavedWithoutTheResultsPaneRestores)
{
    {
        ReaderWindow r;
        CMainFrame* frame = r.frame();
        frame->removeDockWidget(frame->searchDock());
        r.quit(); // saves the layout
    }
    ReaderWindow r;
    CMainFrame* frame = r.frame();
    EXPECT_EQ(frame->dockWidgetArea(frame->searchDock()), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(frame->tabifiedDockWidgets(frame->chapterDock()).contains(frame->searchDock()));
    EXPECT_EQ(frame->dockWidgetArea(frame->bookshelfDock()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->webDock()), Qt::RightDockWidgetArea);
    r.quit();
    QSettings("Paivo", "Paivo").remove("frame/state");
}
