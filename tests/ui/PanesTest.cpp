// The bookshelf and chapter panes and the keys of their trees, driven through
// the real widgets: clicks, right-clicks with their menus, keys, and the
// chapter pane following the reader on a clock the test holds still.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/Clock.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookList.h"
#include "ui/ChapterView.h"
#include "ui/Commands.h"
#include "ui/DlgProcCtrl.h"
#include "ui/FileView.h"
#include "ui/ViewTree.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testutil::TempDir;
using uitest::ReaderWindow;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

std::vector<QString> childTexts(const QTreeWidgetItem* parent)
{
    std::vector<QString> texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts.push_back(parent->child(i)->text(0));
    return texts;
}

int dataOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toInt(); }
int dataOf(const QModelIndex& index) { return index.data(Qt::UserRole).toInt(); }

bool openBook(const std::string& path) { return theReader().book().openBook(io::utf8ToWideString(path.c_str())); }

void click(QTreeWidget* tree, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, tree->visualItemRect(item).center());
}

void click(QAbstractItemView* tree, const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, tree->visualRect(index).center());
}

// Answers the next popup menu from the test while it is open. The watcher
// lives in the test's scope, so it never answers a later test's menu; a menu
// the answer leaves open is closed.
class MenuWatcher {
public:
    explicit MenuWatcher(std::function<void(QMenu*)> answer)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll_.stop();
            answered_ = true;
            answer(menu);
            if (menu->isVisible())
                menu->close();
        });
        poll_.start(20);
    }
    bool answered() const { return answered_; }

private:
    QTimer poll_;
    bool answered_ = false;
};

// A right-click at pos of the tree's viewport as the desktop delivers it: the
// button goes down, the menu is asked for, and the events queued meanwhile
// run while it is open; answer sees the menu.
bool rightClick(QAbstractItemView* tree, QPoint pos, std::function<void(QMenu*)> answer)
{
    MenuWatcher watcher(std::move(answer));
    QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree->viewport(), &event);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, pos);
    return watcher.answered();
}

// A double click as the desktop delivers it: press and release, the events
// queued by the first click run, then the second press as a double click.
void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QPoint pos = tree->visualItemRect(item).center();
    QWidget* viewport = tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, pos);
    QCoreApplication::processEvents();
}

bool rightClick(QTreeWidget* tree, QTreeWidgetItem* item, std::function<void(QMenu*)> answer)
{
    return rightClick(tree, tree->visualItemRect(item).center(), std::move(answer));
}

bool rightClick(QAbstractItemView* tree, const QModelIndex& index, std::function<void(QMenu*)> answer)
{
    return rightClick(tree, tree->visualRect(index).center(), std::move(answer));
}

QAction* actionWithId(QMenu* menu, int id)
{
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

// Clicks the menu entry with that command id, as the reader would.
void choose(QMenu* menu, int id)
{
    QAction* a = actionWithId(menu, id);
    ASSERT_NE(a, nullptr) << id;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
}

// A UTF-8 book whose chapters "第一章", "第二章", ... start at
// the given text offsets and whose text is total units long. Between the
// headings: lines of up to 50 units.
std::string bookWithChapters(const std::vector<int>& starts, int total)
{
    static const char* const numbers[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    std::string text; // UTF-8 without a mark, found by its bytes
    for (size_t i = 0; i < starts.size(); ++i) {
        text += std::string("第") + numbers[i] + "章\n"; // 4 units
        int gap = (i + 1 < starts.size() ? starts[i + 1] : total) - starts[i] - 4;
        while (gap > 0) {
            int n = std::min(50, gap - 1);
            if (gap - (n + 1) == 1)
                --n; // an empty line would be dropped
            for (int k = 0; k < n; ++k)
                text += "文";
            text += "\n";
            gap -= n + 1;
        }
    }
    return text;
}

std::vector<int> chapterOffsets()
{
    std::vector<int> offsets;
    const auto& chapters = theReader().chapters().chapterList();
    for (uint32_t i = 0; i < chapters.count(); ++i)
        offsets.push_back(chapters[i].offset);
    return offsets;
}

// A started reader with a bookshelf of small books.
class PanesBookshelf : public ::testing::Test {
protected:
    // Opens b1 ... bN in turn (bN is the newest history entry).
    void openBooks(int n)
    {
        for (int i = 1; i <= n; ++i) {
            const std::string path = books.file("b" + std::to_string(i) + ".txt");
            testutil::writeFile(path, std::string("\xEF\xBB\xBF正文\n"));
            ASSERT_TRUE(openBook(path));
        }
    }
    void favour(int i) { theReader().shelf().addToFavourites(books.wfile("b" + std::to_string(i) + ".txt")); }

    QTreeWidget* tree() const { return r.frame()->bookshelfTree(); }
    QTreeWidgetItem* favourites() const { return tree()->topLevelItem(0); }
    QTreeWidgetItem* history() const { return tree()->topLevelItem(1); }

    TempDir books;
    ReaderWindow r;
};

TEST_F(PanesBookshelf, ShowsFavouritesAboveHistoryNewestFirst)
{
    openBooks(5);
    for (int i : {1, 2, 3})
        favour(i);
    r.frame()->refreshBookshelf();

    ASSERT_EQ(tree()->topLevelItemCount(), 2);
    for (QTreeWidgetItem* branch : {favourites(), history()}) {
        EXPECT_TRUE(branch->font(0).bold());
        EXPECT_TRUE(branch->isExpanded());
        EXPECT_EQ(dataOf(branch), 0);
    }
    EXPECT_EQ(favourites()->text(0), q("我的收藏"));
    EXPECT_EQ(history()->text(0), q("打开记录"));
    EXPECT_EQ(childTexts(favourites()), (std::vector<QString>{"b3", "b2", "b1"}));
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b5", "b4", "b3", "b2", "b1"}));
    // The item data tells the lists apart by range.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(dataOf(favourites()->child(i)), BookList::kFirstHistoryId);
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(dataOf(history()->child(i)), BookList::kFirstHistoryId);
    EXPECT_EQ(tree()->currentItem(), nullptr);
}

TEST_F(PanesBookshelf, ClickingAnEntryOpensItAndLeavesNothingSelected)
{
    openBooks(3);
    ASSERT_EQ(childTexts(history()), (std::vector<QString>{"b3", "b2", "b1"}));

    // A branch opens nothing.
    click(tree(), history());
    QCoreApplication::processEvents();
    EXPECT_EQ(testutil::U(theReader().book().title), "b3");

    click(tree(), history()->child(2));
    ASSERT_TRUE(uitest::waitForTitle("b1"));
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b1", "b3", "b2"}));
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_TRUE(tree()->selectedItems().isEmpty());

    // The same entry again opens it again (a new history entry): the rebuild
    // forgot the selection.
    const int id = dataOf(history()->child(0));
    click(tree(), history()->child(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dataOf(history()->child(0)) != id; }, 5000));
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b1", "b3", "b2"}));
    EXPECT_EQ(tree()->currentItem(), nullptr);
}

TEST_F(PanesBookshelf, DoubleClickOpensTheEntryClickedOnce)
{
    openBooks(3);
    ASSERT_EQ(childTexts(history()), (std::vector<QString>{"b3", "b2", "b1"}));
    const int entries = int(theReader().shelf().history.count());
    doubleClick(tree(), history()->child(1)); // b2: moves to the top under the pointer
    ASSERT_TRUE(uitest::waitForTitle("b2"));
    QTest::qWait(50);
    EXPECT_EQ(testutil::U(theReader().book().title), "b2");
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b2", "b3", "b1"}));
    EXPECT_EQ(int(theReader().shelf().history.count()), entries);
}

TEST_F(PanesBookshelf, AClickAlwaysOpensTheEntryUnderIt)
{
    openBooks(3);
    // After a delete the neighbouring row becomes current without opening:
    // clicking it opens it all the same.
    rightClick(tree(), history()->child(0), [](QMenu* m) { choose(m, CFileView::Remove); });
    ASSERT_EQ(childTexts(history()), (std::vector<QString>{"b2", "b1"}));
    QTreeWidgetItem* next = tree()->currentItem() ? tree()->currentItem() : history()->child(0);
    const QString title = next->text(0);
    click(tree(), next);
    EXPECT_TRUE(uitest::waitForTitle(title.toUtf8().constData()));

    // An entry whose open failed stays selected; once the file is back, a
    // click on it opens it.
    const std::string b1 = books.file("b1.txt");
    ASSERT_EQ(::rename(b1.c_str(), (b1 + ".away").c_str()), 0);
    QTreeWidgetItem* entry = history()->child(1);
    ASSERT_EQ(entry->text(0), "b1");
    click(tree(), entry);
    QTest::qWait(50);
    EXPECT_NE(testutil::U(theReader().book().title), "b1");
    ASSERT_EQ(::rename((b1 + ".away").c_str(), b1.c_str()), 0);
    click(tree(), history()->child(1));
    EXPECT_TRUE(uitest::waitForTitle("b1"));
}

TEST_F(PanesBookshelf, MenuGreysItemCommandsAwayFromTheItems)
{
    openBooks(2);
    const QPoint below(10, tree()->viewport()->height() - 5);
    ASSERT_EQ(tree()->itemAt(below), nullptr);
    const bool shown = rightClick(tree(), below, [](QMenu* menu) {
        EXPECT_EQ(menu->title(), q("左键菜单"));
        const std::pair<int, bool> expected[] = {
            {CFileView::AddBook, true},   {CFileView::MakeFavourite, false}, {CFileView::Remove, false},
            {CFileView::FileInfo, false}, {CFileView::ClearHistory, true},   {CFileView::ClearFavourites, true},
        };
        for (const auto& [id, enabled] : expected) {
            QAction* a = actionWithId(menu, id);
            ASSERT_NE(a, nullptr) << id;
            EXPECT_EQ(a->isEnabled(), enabled) << id;
        }
    });
    EXPECT_TRUE(shown);
    // A right-click selects nothing.
    rightClick(tree(), history()->child(0),
               [](QMenu* menu) { EXPECT_TRUE(actionWithId(menu, CFileView::Remove)->isEnabled()); });
    EXPECT_EQ(tree()->currentItem(), nullptr);
}

TEST_F(PanesBookshelf, FavouriteAndDeleteFromTheMenu)
{
    openBooks(4);
    favour(1);
    r.frame()->refreshBookshelf();

    // "收藏" on a favourite changes nothing.
    rightClick(tree(), favourites()->child(0), [](QMenu* m) { choose(m, CFileView::MakeFavourite); });
    EXPECT_EQ(childTexts(favourites()), (std::vector<QString>{"b1"}));

    // On a history entry it adds the book at the head of the favourites.
    rightClick(tree(), history()->child(1), [](QMenu* m) { choose(m, CFileView::MakeFavourite); });
    EXPECT_EQ(childTexts(favourites()), (std::vector<QString>{"b3", "b1"}));
    EXPECT_EQ(testutil::U(theReader().shelf().favourites.head()->value.title), "b3");

    // "删除" on the history entry of b1 removes only that entry; b1 stays a favourite.
    QTreeWidgetItem* b1 = history()->child(3);
    ASSERT_EQ(b1->text(0), "b1");
    rightClick(tree(), b1, [](QMenu* m) { choose(m, CFileView::Remove); });
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b4", "b3", "b2"}));
    EXPECT_EQ(theReader().shelf().history.count(), 3u);
    EXPECT_EQ(childTexts(favourites()), (std::vector<QString>{"b3", "b1"}));
    EXPECT_EQ(theReader().shelf().favourites.count(), 2u);

    // The deleted row is gone for the commands too: one reaching it now says
    // there is no item instead of touching it.
    QString caption, text;
    uitest::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
    });
    r.frame()->fileView()->removeCommand();
    EXPECT_EQ(caption, q("提示"));
    EXPECT_EQ(text, q("没有选中项"));
    EXPECT_EQ(theReader().shelf().history.count(), 3u);
}

TEST_F(PanesBookshelf, ClearingTheListsAndTheIdentifiersThatFollow)
{
    openBooks(3);
    favour(2);
    r.frame()->refreshBookshelf();
    int highest = 0;
    for (int i = 0; i < history()->childCount(); ++i)
        highest = std::max(highest, dataOf(history()->child(i)));

    rightClick(tree(), QPoint(10, 5), [](QMenu* m) { choose(m, CFileView::ClearHistory); });
    EXPECT_EQ(history()->childCount(), 0);
    EXPECT_EQ(childTexts(favourites()), (std::vector<QString>{"b2"}));

    // The next history entry continues the run's numbering.
    ASSERT_TRUE(openBook(books.file("b1.txt")));
    ASSERT_EQ(history()->childCount(), 1);
    EXPECT_EQ(dataOf(history()->child(0)), highest + 1);

    rightClick(tree(), QPoint(10, 5), [](QMenu* m) { choose(m, CFileView::ClearFavourites); });
    EXPECT_EQ(favourites()->childCount(), 0);
    EXPECT_EQ(childTexts(history()), (std::vector<QString>{"b1"}));
}

TEST_F(PanesBookshelf, AddBookOpensTheChosenFileAndFileInfoShowsTheEntry)
{
    openBooks(1);
    testutil::writeFile(books.file("new.txt"), std::string("\xEF\xBB\xBF新书\n"));
    QString filter;
    uitest::answerNextModal<QFileDialog>([&](QFileDialog* d) {
        filter = d->nameFilters().join(";");
        uitest::chooseFile(d, books.file("new.txt"));
    });
    rightClick(tree(), QPoint(10, 5), [](QMenu* m) { choose(m, CFileView::AddBook); });
    EXPECT_TRUE(filter.contains("*.txt") && filter.contains("*.btx")) << filter.toStdString();
    EXPECT_EQ(testutil::U(theReader().book().title), "new");
    EXPECT_EQ(history()->child(0)->text(0), "new");

    // "文件信息" on the older entry shows that file, not the book on screen.
    QStringList fields;
    uitest::answerNextModal<QDialog>([&](QDialog* d) {
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            fields << e->text();
        d->accept();
    });
    rightClick(tree(), history()->child(1), [](QMenu* m) { choose(m, CFileView::FileInfo); });
    EXPECT_TRUE(fields.contains("b1.txt")) << fields.join("|").toStdString();
    EXPECT_TRUE(fields.contains(QString::fromStdString(books.file("b1.txt"))));
}

// ---- Tree keys ------------------------------------------------------------------------

TEST(PanesTreeKeys, BookshelfKeysTurnPagesAndHandTheFocusBack)
{
    TempDir books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderWindow r;
    ASSERT_TRUE(openBook(path));
    CPaivoView* view = r.view();
    QTreeWidget* tree = r.frame()->bookshelfTree();
    PageRenderer& renderer = theReader().renderer();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Space);

    enum Turn { Forward, Back, None };
    const struct {
        Qt::Key key;
        Turn turn;
        bool focusToView;
    } cases[] = {
        {Qt::Key_Return, Forward, true}, {Qt::Key_Enter, Forward, true}, {Qt::Key_Space, Forward, true},
        {Qt::Key_Right, Forward, true},  {Qt::Key_Down, Forward, true},  {Qt::Key_Escape, None, true},
        {Qt::Key_PageDown, None, false}, {Qt::Key_Left, Back, true},     {Qt::Key_Up, Back, true},
    };
    for (const auto& c : cases) {
        tree->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.frame()->focusWidget() == tree; }, 2000));
        const int start = renderer.pageStart;
        const int end = renderer.pageEnd;
        QTest::keyClick(tree, c.key);
        SCOPED_TRACE(c.key);
        switch (c.turn) {
        case Forward:
            EXPECT_EQ(renderer.pageStart, end);
            // Consumed: the tree's selection does not move.
            EXPECT_EQ(tree->currentItem(), nullptr);
            break;
        case Back:
            EXPECT_LT(renderer.pageStart, start);
            break;
        case None:
            EXPECT_EQ(renderer.pageStart, start);
            break;
        }
        EXPECT_EQ(r.frame()->focusWidget() == view, c.focusToView);
    }
}

TEST(PanesTreeKeys, ACutOffItemShowsItsWholeTextAsATooltip)
{
    CViewTree tree;
    const QString longText = q("第一百二十回　甄士隱詳說太虛情　賈雨村歸結紅樓夢");
    auto* cut = new QTreeWidgetItem(&tree, QStringList(longText));
    auto* whole = new QTreeWidgetItem(&tree, QStringList("ok"));
    tree.resize(120, 100);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    auto hover = [&](QTreeWidgetItem* item) {
        const QPoint pos = tree.visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, pos, tree.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(tree.viewport(), &help);
    };
    hover(cut);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longText);
    hover(whole); // the tooltip goes, after the toolkit's short delay
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// ---- Chapter pane ---------------------------------------------------------------------

// A started reader; the chapter pane's guards run on a clock the test holds.
class PanesChapters : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setTickSource([this] { return now; });
    }
    void TearDown() override { platform::setTickSource(nullptr); }

    std::string writeBook(const std::string& name, const std::string& content)
    {
        const std::string path = books.file(name);
        testutil::writeFile(path, content);
        return path;
    }
    CChapterView* pane() const { return r.frame()->chapterView(); }
    QListView* tree() const { return r.frame()->chapterTree(); }
    const ChapterListModel& model() const { return pane()->model(); }
    QModelIndex root() const { return model().rootIndex(); }
    QModelIndex chapter(int i) const { return model().chapterIndex(uint32_t(i)); }
    int listed() const { return int(model().chapterCount()); }
    std::vector<QString> titles() const
    {
        std::vector<QString> shown;
        for (int i = 0; i < listed(); ++i)
            shown.push_back(chapter(i).data().toString());
        return shown;
    }

    uint32_t now = 0xFFFFFF00u; // close to the wrap
    TempDir books;
    ReaderWindow r;
};

TEST_F(PanesChapters, RootWithoutABookAndForABookWithoutChapters)
{
    ASSERT_EQ(tree()->model()->rowCount(), 1);
    EXPECT_EQ(root().data().toString(), q("还没有打开书籍"));
    EXPECT_TRUE(root().data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(dataOf(root()), -1);
    click(tree(), root());
    EXPECT_EQ(theReader().renderer().pageStart, 0);

    std::string prose = "\xEF\xBB\xBF";
    for (int i = 0; i < 400; ++i)
        prose += "这是一本没有章节的书，只有正文而已，一行接着一行地写下去。\n";
    ASSERT_TRUE(openBook(writeBook("plain.txt", prose)));
    ASSERT_EQ(tree()->model()->rowCount(), 1);
    EXPECT_EQ(root().data().toString(), "plain");
    EXPECT_TRUE(root().data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(listed(), 0);

    // The book's root jumps to the start; following never selects anything.
    QTest::keyClick(r.view(), Qt::Key_Space);
    QTest::keyClick(r.view(), Qt::Key_Space);
    const int reading = theReader().renderer().pageStart;
    ASSERT_GT(reading, 0);
    EXPECT_EQ(tree()->currentIndex(), QModelIndex());
    // Giving the list the focus selects nothing, so the reader stays.
    tree()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tree()->currentIndex(), QModelIndex());
    EXPECT_EQ(theReader().renderer().pageStart, reading);
    click(tree(), root());
    EXPECT_EQ(theReader().renderer().pageStart, 0);
    now += 1000;
    QTest::keyClick(r.view(), Qt::Key_Space);
    EXPECT_EQ(tree()->currentIndex(), root());
}

TEST_F(PanesChapters, FollowsThePageEnd)
{
    ASSERT_TRUE(openBook(writeBook("three.txt", bookWithChapters({0, 500, 1200}, 3000))));
    ASSERT_EQ(chapterOffsets(), (std::vector<int>{0, 500, 1200}));
    ASSERT_EQ(root().data().toString(), "three");
    ASSERT_EQ(listed(), 3);
    EXPECT_EQ(titles(), (std::vector<QString>{q("第一章"), q("第二章"), q("第三章")}));
    for (int i : {0, 1, 2})
        EXPECT_EQ(dataOf(chapter(i)), chapterOffsets()[size_t(i)]);

    const int reading = theReader().renderer().pageStart;
    const struct {
        int pageEnd;
        int selected; // chapter index
    } cases[] = {{0, 0}, {300, 0}, {500, 0}, {800, 1}, {1500, 1 /* unchanged */}, {300, 0}, {1500, 0 /* unchanged */}};
    for (const auto& c : cases) {
        r.frame()->selectChapterAt(c.pageEnd);
        EXPECT_EQ(tree()->currentIndex(), chapter(c.selected)) << c.pageEnd;
    }
    // Following selects without moving the reader.
    EXPECT_EQ(theReader().renderer().pageStart, reading);
}

// Headings indented with full-width spaces (or spaces and tabs, or followed
// by blanks) are listed without them.
TEST_F(PanesChapters, TitlesShowWithoutTheirIndent)
{
    std::string text = "\xEF\xBB\xBF";
    for (const char* heading :
         {"\u3000\u3000第一回 灵根育孕\u3000", " \t第二回 心性修持 \r", "\u3000第三回 四海千山"}) {
        text += std::string(heading) + "\n";
        for (int i = 0; i < 20; ++i)
            text += "这一回的正文，一行接着一行地写下去。\n";
    }
    ASSERT_TRUE(openBook(writeBook("indented.txt", text)));
    ASSERT_EQ(listed(), 3);
    EXPECT_EQ(titles(), (std::vector<QString>{q("第一回 灵根育孕"), q("第二回 心性修持"), q("第三回 四海千山")}));
}

TEST_F(PanesChapters, AGreatManyHeadingsAreListedAtOnceAndFollowed)
{
    constexpr int count = 30000;
    std::string text = "\xEF\xBB\xBF";
    for (int i = 1; i <= count; ++i)
        text += "第" + std::to_string(i) + "章\n正文\n";
    ASSERT_TRUE(openBook(writeBook("many.txt", text)));
    ASSERT_EQ(theReader().chapters().chapterList().count(), uint32_t(count));
    // The open returns with every chapter listed: rows are made as they show.
    EXPECT_EQ(listed(), count);
    EXPECT_TRUE(chapter(count - 1).data().toString().startsWith(q("第30000章")));
    EXPECT_EQ(dataOf(chapter(count - 1)), chapterOffsets().back());
    EXPECT_FALSE(chapter(count).isValid());
    r.frame()->selectChapterAt(chapterOffsets().back()); // the page ends where the last chapter starts
    EXPECT_EQ(tree()->currentIndex(), chapter(count - 2));
    // The selected row is scrolled into the pane.
    EXPECT_TRUE(tree()->viewport()->rect().intersects(tree()->visualRect(chapter(count - 2))));
    // Another book replaces the list whole.
    ASSERT_TRUE(openBook(writeBook("three.txt", bookWithChapters({0, 500, 1200}, 3000))));
    EXPECT_EQ(tree()->model()->rowCount(), 4) << "the root and three chapters";
    EXPECT_EQ(chapter(2).data().toString(), q("第三章"));
}

TEST_F(PanesChapters, TheWayBackAndForthThroughJumps)
{
    ASSERT_TRUE(openBook(writeBook("three.txt", bookWithChapters({0, 500, 1200}, 3000))));
    const PageRenderer& renderer = theReader().renderer();
    QTest::keyClick(r.view(), Qt::Key_Space);
    const int before = renderer.pageStart;
    ASSERT_GT(before, 0);
    EXPECT_FALSE(theReader().session().canGoBack()) << "paging is no jump";

    click(tree(), chapter(2));
    ASSERT_EQ(renderer.pageStart, 1200);
    QTest::keyClick(r.view(), Qt::Key_Space); // paging after the jump adds nothing
    QTest::keyClick(r.view(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(renderer.pageStart, before);
    QTest::keyClick(r.view(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_GT(renderer.pageStart, 1200);
    EXPECT_FALSE(theReader().session().canGoForward());

    // A drag of the progress slider is one jump, however many steps it takes.
    now += 1000;
    const int dragFrom = renderer.pageStart;
    r.view()->progressCommand();
    CDlgProcCtrl* dialog = CDlgProcCtrl::instance();
    ASSERT_NE(dialog, nullptr);
    for (int v : {1000, 2000, 3000})
        dialog->slider()->setValue(v);
    ASSERT_NE(renderer.pageStart, dragFrom);
    dialog->close();
    QTest::keyClick(r.view(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(renderer.pageStart, dragFrom);
    // The toolbar's buttons do the same.
    QAction* forward = nullptr;
    for (QAction* a : r.frame()->findChildren<QAction*>())
        if (a->data().toInt() == cmd::GoForward)
            forward = a;
    ASSERT_NE(forward, nullptr);
    forward->trigger();
    EXPECT_NE(renderer.pageStart, dragFrom);

    // Another book starts afresh.
    ASSERT_TRUE(openBook(writeBook("other.txt", bookWithChapters({0, 500}, 1000))));
    EXPECT_FALSE(theReader().session().canGoBack());
}

TEST_F(PanesChapters, AChosenChapterStaysSelectedUntilTheNextPage)
{
    // The second chapter is a few units long: its first page runs into the third.
    ASSERT_TRUE(openBook(writeBook("short.txt", bookWithChapters({0, 2000, 2010, 6000}, 9000))));
    ASSERT_EQ(chapterOffsets(), (std::vector<int>{0, 2000, 2010, 6000}));
    PageRenderer& renderer = theReader().renderer();

    click(tree(), chapter(1));
    EXPECT_EQ(renderer.pageStart, 2000);
    ASSERT_GT(renderer.pageEnd, 2010);
    EXPECT_EQ(tree()->currentIndex(), chapter(1));

    // The next page turn follows the reader again: the chapter holding its end.
    now += 5;
    QTest::keyClick(r.view(), Qt::Key_Space);
    ASSERT_LT(renderer.pageEnd, 6000);
    EXPECT_EQ(tree()->currentIndex(), chapter(2));
}

TEST_F(PanesChapters, UpInTheListTurnsBackThenJumpsToTheChapterAbove)
{
    ASSERT_TRUE(openBook(writeBook("long.txt", bookWithChapters({0, 3000, 30000}, 33000))));
    ASSERT_EQ(chapterOffsets(), (std::vector<int>{0, 3000, 30000}));
    PageRenderer& renderer = theReader().renderer();
    click(tree(), chapter(1));
    ASSERT_EQ(renderer.pageStart, 3000);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(r.view(), Qt::Key_Space);
    ASSERT_GT(renderer.pageStart, 3000);
    ASSERT_EQ(tree()->currentIndex(), chapter(1));

    QTest::keyClick(tree(), Qt::Key_Up);
    EXPECT_EQ(tree()->currentIndex(), chapter(0));
    EXPECT_EQ(renderer.pageStart, 0);
    EXPECT_EQ(r.frame()->focusWidget(), r.view());
}

TEST_F(PanesChapters, RightClickJumpsAndItsMenuDoesNothing)
{
    ASSERT_TRUE(openBook(writeBook("three.txt", bookWithChapters({0, 500, 1200}, 3000))));
    PageRenderer& renderer = theReader().renderer();
    int items = 0;
    const bool shown = rightClick(tree(), chapter(2), [&](QMenu* menu) {
        items = int(menu->actions().size());
        choose(menu, CChapterView::Open);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(items, 7);
    EXPECT_EQ(renderer.pageStart, 1200);
    EXPECT_EQ(tree()->currentIndex(), chapter(2));
    EXPECT_EQ(testutil::U(theReader().book().title), "three");

    // A click on the pane's border stops there.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), pane()->mapToGlobal(QPointF(0, 0)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.ignore();
    QApplication::sendEvent(pane(), &press);
    EXPECT_TRUE(press.isAccepted());
}

TEST_F(PanesChapters, FollowsTheReaderThroughARealBook)
{
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    ASSERT_TRUE(openBook(path));
    theReader().session().chooseEncoding(Encoding::Utf8);
    const uint32_t count = theReader().chapters().chapterList().count();
    ASSERT_GE(count, 100u);
    ASSERT_EQ(uint32_t(listed()), count);
    EXPECT_TRUE(chapter(0).data().toString().startsWith(q("第一回")));
    EXPECT_TRUE(chapter(99).data().toString().contains(q("回")));

    click(tree(), chapter(4));
    EXPECT_EQ(theReader().renderer().pageStart, dataOf(chapter(4)));
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(r.view(), Qt::Key_Space);
        const uint32_t next = theReader().chapters().firstChapterAtOrAfter(theReader().renderer().pageEnd);
        ASSERT_LT(next, count);
        EXPECT_EQ(tree()->currentIndex(), chapter(int(std::max(next, 1u)) - 1)) << i;
    }
}

TEST(PanesNight, TreesAreWhiteOnBlackWhenCreatedAtNight)
{
    ReaderWindow r;
    theReader().config().nightMode = 1;
    CFileView shelf(theReader());
    CChapterView chapters(theReader());
    theReader().config().nightMode = 0;
    for (QAbstractItemView* tree : std::initializer_list<QAbstractItemView*>{shelf.tree(), chapters.tree()}) {
        EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(Qt::white));
        EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(Qt::black));
    }
}

} // namespace
