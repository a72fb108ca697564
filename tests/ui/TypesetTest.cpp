// 排版 in the settings dialog and the 简繁 menu on a real book: shown at once,
// taken back by the dialog's close button, kept across a restart in
// display.cfg; positions stay the book's own. A script exception added from
// text selected on the page.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "store/DisplayPrefs.h"
#include "ui/Commands.h"
#include "ui/DlgScriptException.h"
#include "ui/DlgSysSeting.h"
#include "ui/PageSelection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using testutil::TempDir;
using testutil::U;
using testutil::W;
using uitest::ReaderOn;

namespace {

CDlgSysSeting* openSettings(CMainFrame* frame)
{
    uitest::actionWithId(frame, cmd::Settings)->trigger();
    return CDlgSysSeting::instance();
}

bool anyLineIndented()
{
    for (const CLine& line : theReader().renderer().lines)
        if (line.x > 0)
            return true;
    return false;
}

} // namespace

TEST(Typeset, DialogShowsAtOnceClosingTakesBackAndOkKeeps)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
        // A window of known size (an earlier test may have left another),
        // so that the page holds the paragraphs looked for.
        r.frame()->showNormal();
        r.frame()->resize(1200, 900);
        QApplication::processEvents();
        CPaivoView* view = r.frame()->view();
        PageRenderer& renderer = theReader().renderer();
        // A reader who chose nothing reads with 推荐排版; from here on the
        // plain layout, as if chosen.
        EXPECT_EQ(renderer.typesetOptions(), TypesetOptions::recommended());
        renderer.setTypeset(TypesetOptions());
        renderer.layoutPage(false);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        const int start = renderer.pageStart;
        const int firstLines = int(renderer.lines.count());
        const QImage plain = uitest::grabView(view);
        EXPECT_FALSE(renderer.typesetActive());

        // 推荐排版: the hard-wrapped lines join, paragraphs are indented.
        CDlgSysSeting* dialog = openSettings(r.frame());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->button("recommendedTypesetButton"), Qt::LeftButton);
        EXPECT_EQ(renderer.typesetOptions(), TypesetOptions::recommended());
        EXPECT_TRUE(renderer.looksHardWrapped());
        EXPECT_TRUE(anyLineIndented());
        EXPECT_LE(renderer.pageStart, start) << "the page keeps its first line";
        EXPECT_NE(uitest::grabView(view), plain);
        EXPECT_EQ(dialog->joinBox()->currentIndex(), int(TypesetOptions::JoinAuto));
        EXPECT_TRUE(dialog->punctuationBox()->isChecked());

        // The close button takes it back.
        dialog->close();
        QApplication::processEvents();
        EXPECT_FALSE(renderer.typesetActive());
        EXPECT_EQ(renderer.pageStart, start);
        EXPECT_EQ(int(renderer.lines.count()), firstLines);

        // One control at a time, then 确定.
        dialog = openSettings(r.frame());
        dialog->indentBox()->setCurrentIndex(1);
        EXPECT_EQ(renderer.typesetOptions().indent, TypesetOptions::IndentNormalised);
        EXPECT_TRUE(anyLineIndented());
        dialog->paragraphSpacingBox()->setCurrentIndex(2);
        EXPECT_EQ(renderer.typesetOptions().paragraphSpacing, 10);
        QTest::mouseClick(dialog->button("applyButton"), Qt::LeftButton);
        QApplication::processEvents();
        DisplayPrefs saved;
        loadDisplayPrefs(saved);
        EXPECT_EQ(saved.typeset, renderer.typesetOptions());
        r.quit();
    }
    ReaderOn again(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    EXPECT_EQ(theReader().renderer().typesetOptions().indent, TypesetOptions::IndentNormalised);
    EXPECT_EQ(theReader().renderer().typesetOptions().paragraphSpacing, 10);
    EXPECT_TRUE(anyLineIndented());
}

TEST(Typeset, ScriptMenuConvertsPageStatusAndChaptersAndIsKept)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
        CPaivoView* view = r.frame()->view();
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        PageRenderer& renderer = theReader().renderer();
        const int start = renderer.pageStart;
        auto pageText = [&] {
            std::string all;
            for (const CLine& line : renderer.lines)
                all += U(line.text);
            return all;
        };
        EXPECT_NE(pageText().find("說"), std::string::npos) << pageText();

        QAction* simplified = uitest::actionWithId(r.frame(), cmd::ScriptSimplified);
        ASSERT_NE(simplified, nullptr);
        simplified->trigger();
        EXPECT_TRUE(simplified->isChecked());
        EXPECT_EQ(pageText().find("說"), std::string::npos);
        EXPECT_NE(pageText().find("说"), std::string::npos);
        EXPECT_EQ(renderer.pageStart, start) << "positions stay the book's";
        EXPECT_NE(U(renderer.statusText()).find("第"), std::string::npos);
        // The chapter pane shows the titles converted.
        auto* list = r.frame()->findChild<QListView*>("chapterTree");
        ASSERT_NE(list, nullptr);
        const QString first = list->model()->index(1, 0).data().toString(); // under the title
        ASSERT_FALSE(first.isEmpty());
        const bs::wstring original = theReader().chapters().title(0);
        EXPECT_EQ(first.toStdString(), U(renderer.shownText(original)));
        EXPECT_NE(first.toStdString(), U(original)) << "第一回　甄士隱夢幻識通靈 becomes simplified";
        // So does the book card's chapter line.
        const QLabel* chapters = r.frame()->findChild<QLabel*>("chapters");
        ASSERT_NE(chapters, nullptr);
        if (chapters->isVisible()) {
            const bs::wstring current = theReader().chapters().currentChapterTitle(renderer.pageEnd);
            EXPECT_NE(chapters->text().toStdString().find(U(renderer.shownText(current))), std::string::npos)
                << chapters->text().toStdString();
        }
        r.quit();
    }
    DisplayPrefs saved;
    platform::setDataRoot(io::utf8ToWideString(data.path().c_str()));
    loadDisplayPrefs(saved);
    EXPECT_EQ(saved.script, Script::Simplified);
    ReaderOn again(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    EXPECT_EQ(theReader().renderer().script(), Script::Simplified);
    EXPECT_TRUE(uitest::actionWithId(again.frame(), cmd::ScriptSimplified)->isChecked());
    uitest::actionWithId(again.frame(), cmd::ScriptOriginal)->trigger();
    EXPECT_EQ(theReader().renderer().script(), Script::Original);
}

namespace {

// The middle of shown unit index of page line `line`, in view coordinates.
QPoint unitCentre(int line, int index)
{
    const PageRenderer& r = theReader().renderer();
    const CLine& l = r.lines[uint32_t(line)];
    int x = r.lineX(l);
    for (int i = 0; i < index; ++i)
        x += r.glyphWidth(l.text[uint32_t(i)]);
    return QPoint(x + r.glyphWidth(l.text[uint32_t(index)]) / 2, r.lineY(l, uint32_t(line)) + r.lineHeight / 2);
}

QRgb rgbOf(platform::ColorRef c) { return qRgb(platform::redOf(c), platform::greenOf(c), platform::blueOf(c)); }

} // namespace

// A drag over the page selects and marks what it passes; on the selection,
// the page's menu offers 简繁例外 (in a script other than the original): the
// dialog starts with the phrase as the book has it and as the page shows it,
// and the form chosen there shows on the page at once, is kept in
// phrases.cfg, and is read again at the next start.
TEST(Typeset, AScriptExceptionFromTheSelectionShowsAtOnceAndIsKept)
{
    TempDir data, books;
    const std::string path = books.file("weekend.txt");
    testutil::writeFile(path, std::string("周末去公园玩。\n周末去公园看花。\n"));
    const std::string shownFirst = "週末去公園玩。";
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("weekend"));
        CPaivoView* view = r.frame()->view();
        PageRenderer& page = theReader().renderer();
        auto scriptEntry = [&] {
            std::unique_ptr<QMenu> menu(view->buildContextMenu());
            QAction* entry = uitest::actionWithId(menu.get(), cmd::ScriptException);
            return std::make_pair(entry != nullptr, entry && entry->isEnabled());
        };
        uitest::actionWithId(r.frame(), cmd::ScriptTaiwan)->trigger();
        ASSERT_GE(page.lines.count(), 2u);
        ASSERT_EQ(U(page.lines[0].text), shownFirst);
        EXPECT_EQ(scriptEntry(), std::make_pair(true, false)) << "nothing selected";

        // From the third shown unit back to the first: 週末去.
        QTest::mousePress(view, Qt::LeftButton, {}, unitCentre(0, 2));
        QTest::mouseMove(view, unitCentre(0, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, unitCentre(0, 0));
        EXPECT_EQ(U(view->selection().shownText()), "週末去");
        EXPECT_EQ(U(view->selection().bookText(theReader().book().text)), "周末去");
        const QImage marked = uitest::grabView(view);
        EXPECT_GT(uitest::countPixels(marked, marked.rect(), rgbOf(PageSelection::colorFor(page.backColor))), 0);
        EXPECT_EQ(scriptEntry(), std::make_pair(true, true));

        uitest::answerNextModal<DlgScriptException>([](DlgScriptException* dialog) {
            EXPECT_EQ(dialog->phraseEdit()->text(), QString::fromUtf8("周末去"));
            EXPECT_EQ(dialog->shownEdit()->text(), QString::fromUtf8("週末去"));
            dialog->shownEdit()->setText(QString::fromUtf8("周末去"));
            dialog->accept();
        });
        view->addScriptExceptionCommand();
        EXPECT_EQ(U(page.lines[0].text), "周末去公園玩。");
        EXPECT_EQ(U(page.lines[1].text), "周末去公園看花。");
        EXPECT_TRUE(view->selection().empty());
        r.quit();
    }
    EXPECT_TRUE(testutil::fileExists(data.file("phrases.cfg")));
    ReaderOn again(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("weekend"));
    ASSERT_EQ(theReader().renderer().script(), Script::TraditionalTaiwan);
    ASSERT_GE(theReader().renderer().lines.count(), 1u);
    EXPECT_EQ(U(theReader().renderer().lines[0].text), "周末去公園玩。");
    // In the book's own script nothing converts: the entry is not offered.
    uitest::actionWithId(again.frame(), cmd::ScriptOriginal)->trigger();
    CPaivoView* view = again.frame()->view();
    QTest::mousePress(view, Qt::LeftButton, {}, unitCentre(0, 0));
    QTest::mouseMove(view, unitCentre(0, 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, unitCentre(0, 2));
    EXPECT_EQ(U(view->selection().shownText()), "周末去");
    {
        std::unique_ptr<QMenu> menu(view->buildContextMenu()); // a child of the view: gone before it
        EXPECT_FALSE(uitest::actionWithId(menu.get(), cmd::ScriptException)->isEnabled());
    }
    again.quit();
}

// 双页 from the 选项 menu: two pages side by side at once where the page
// stood, turned as one, text selected on the right-hand page as on the left,
// and the choice kept for the next start; 总是单页 goes back to one page. The
// settings dialog chooses too, with the width the automatic choice goes by.
TEST(Typeset, TwoPagesFromTheMenuTurnAsOneSelectOnEitherPageAndAreKept)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
        r.frame()->resize(1200, 900);
        CPaivoView* view = r.frame()->view();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        PageRenderer& renderer = theReader().renderer();
        ASSERT_EQ(renderer.columns, 1) << "a view narrower than the width chosen shows one page";
        const int start = renderer.pageStart;

        QAction* always = uitest::actionWithId(r.frame(), cmd::TwoPagesAlways);
        ASSERT_NE(always, nullptr);
        always->trigger();
        ASSERT_EQ(renderer.columns, 2);
        // The place is kept: the spread starts with the (narrower) line
        // that holds it.
        EXPECT_LE(renderer.pageStart, start);
        EXPECT_EQ(renderer.pageStart, renderer.lineStartAt(start));
        const int spread = renderer.pageStart;
        int firstRight = -1;
        for (uint32_t i = 0; i < renderer.lines.count() && firstRight < 0; ++i)
            if (renderer.columnOf(renderer.lines[i]) == 1 && renderer.lines[i].text.length() >= 3)
                firstRight = int(i);
        ASSERT_GT(firstRight, 0);

        // A drag over the right-hand page selects what it passes there.
        QTest::mousePress(view, Qt::LeftButton, {}, unitCentre(firstRight, 0));
        QTest::mouseMove(view, unitCentre(firstRight, 2));
        QTest::mouseRelease(view, Qt::LeftButton, {}, unitCentre(firstRight, 2));
        EXPECT_EQ(U(view->selection().shownText()), U(renderer.lines[uint32_t(firstRight)].text.substr(0, 3)));

        // Turned as one: the next spread starts where this one ends.
        const int end = renderer.pageEnd;
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(renderer.pageStart, end);
        QTest::keyClick(view, Qt::Key_Left);
        EXPECT_EQ(renderer.pageStart, spread);
        r.quit();
    }
    ReaderOn again(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    EXPECT_EQ(theReader().renderer().columns, 2);
    EXPECT_TRUE(uitest::actionWithId(again.frame(), cmd::TwoPagesAlways)->isChecked());
    uitest::actionWithId(again.frame(), cmd::TwoPagesNever)->trigger();
    EXPECT_EQ(theReader().renderer().columns, 1);

    again.frame()->resize(1200, 900);
    QApplication::processEvents();
    CDlgSysSeting* dialog = openSettings(again.frame());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->twoPagesBox()->currentIndex(), int(TwoPages::Never));
    EXPECT_FALSE(dialog->twoPagesWidthBox()->isEnabled());
    dialog->twoPagesBox()->setCurrentIndex(TwoPages::Auto);
    EXPECT_TRUE(dialog->twoPagesWidthBox()->isEnabled());
    dialog->twoPagesWidthBox()->setValue(TwoPages::kMinMinWidth); // narrower than the view
    QTest::mouseClick(dialog->button("applyButton"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(theReader().renderer().columns, 2);
    DisplayPrefs saved;
    loadDisplayPrefs(saved);
    EXPECT_EQ(saved.twoPages.mode, TwoPages::Auto);
    EXPECT_EQ(saved.twoPages.minWidth, TwoPages::kMinMinWidth);
}

// 滚动 from the 选项 menu: the line at the top stays first; Down and Up move
// a line, the page keys a screen less a line (the next screen starts with the
// line the last one ended on), a wheel's notch three lines smoothly, each
// back to exactly where it was; the mode and the line at the top are kept
// for the next start, and 翻页 starts the page with that line.
TEST(Typeset, ScrollFromTheMenuMovesByLinesScreensAndTheWheelAndIsKept)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    int top = -1;
    {
        ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
        r.frame()->resize(900, 700);
        QApplication::processEvents();
        CPaivoView* view = r.frame()->view();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(view, Qt::Key_Space);
        PageRenderer& renderer = theReader().renderer();
        const int start = renderer.pageStart;

        QAction* scroll = uitest::actionWithId(r.frame(), cmd::ReadingScroll);
        ASSERT_NE(scroll, nullptr);
        scroll->trigger();
        ASSERT_TRUE(renderer.scrolling);
        EXPECT_EQ(renderer.pageStart, start);
        EXPECT_EQ(renderer.scrollY, 0);
        const auto place = [&] { return std::make_pair(renderer.pageStart, renderer.scrollY); };
        const auto here = place();

        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_NE(place(), here);
        EXPECT_LE(renderer.pageStart, renderer.lineStartAt(start + 40)) << "a line, not more";
        QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(place(), here);

        const int end = renderer.pageEnd; // after the last line shown whole
        QTest::keyClick(view, Qt::Key_PageDown);
        EXPECT_LT(renderer.pageStart, end);
        EXPECT_GT(renderer.pageEnd, end);
        QTest::keyClick(view, Qt::Key_PageUp);
        EXPECT_EQ(place(), here);

        QWheelEvent notch(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &notch);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->smoothScrollRunning(); }));
        EXPECT_NE(place(), here);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(place(), here);

        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        top = renderer.pageStart;
        r.quit();
    }
    ReaderOn again(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    PageRenderer& renderer = theReader().renderer();
    EXPECT_TRUE(renderer.scrolling);
    EXPECT_TRUE(uitest::actionWithId(again.frame(), cmd::ReadingScroll)->isChecked());
    // The line holding the place left is at the top. The window may start
    // with other pane widths than it ended with, and the lines wrap anew.
    top = renderer.lineStartAt(top);
    EXPECT_EQ(renderer.pageStart, top);
    uitest::actionWithId(again.frame(), cmd::ReadingPages)->trigger();
    EXPECT_FALSE(renderer.scrolling);
    EXPECT_EQ(renderer.pageStart, top);

    // The settings dialog chooses too.
    CDlgSysSeting* dialog = openSettings(again.frame());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->readingModeBox()->currentIndex(), int(ReadingMode::Pages));
    dialog->readingModeBox()->setCurrentIndex(ReadingMode::Scroll);
    QTest::mouseClick(dialog->button("applyButton"), Qt::LeftButton);
    EXPECT_TRUE(renderer.scrolling);
    EXPECT_EQ(renderer.pageStart, top);
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    EXPECT_EQ(prefs.readingMode.mode, ReadingMode::Scroll);
}

// 竖排 from the page's menu: columns from the right, Left turns to the next
// page and Right back, a drag down a column selects what it passes, and the
// place is kept when the reader goes back to horizontal pages.
TEST(Typeset, VerticalFromTheMenuTurnsLeftAndSelectsDownAColumn)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    ReaderOn r(data, {QString::fromStdString(path)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    r.frame()->resize(900, 700);
    QApplication::processEvents();
    CPaivoView* view = r.frame()->view();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(view, Qt::Key_Space);
    PageRenderer& renderer = theReader().renderer();
    const int start = renderer.pageStart;
    uitest::actionWithId(r.frame(), cmd::ReadingVertical)->trigger();
    ASSERT_TRUE(renderer.vertical);
    EXPECT_EQ(renderer.pageStart, renderer.lineStartAt(start));
    const int first = renderer.pageStart;

    const int end = renderer.pageEnd;
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(renderer.pageStart, end);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(renderer.pageStart, first);

    // Down the first column with text, from its first unit to its third.
    int column = 0;
    while (renderer.lines[uint32_t(column)].text.length() < 3)
        ++column;
    const CLine& line = renderer.lines[uint32_t(column)];
    const auto centre = [&](uint32_t k) {
        const int top = renderer.unitX(line, k), bottom = renderer.unitX(line, k + 1);
        const platform::Rect cell = renderer.toViewSpace(
            platform::Rect{top, renderer.lineY(line, uint32_t(column)), bottom,
                           renderer.lineY(line, uint32_t(column)) + renderer.lineHeight});
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    };
    EXPECT_GT(centre(0).x(), view->width() / 2) << "the first column on the right";
    QTest::mousePress(view, Qt::LeftButton, {}, centre(0));
    QTest::mouseMove(view, centre(2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(U(view->selection().shownText()), U(line.text.substr(0, 3)));

    uitest::actionWithId(r.frame(), cmd::ReadingPages)->trigger();
    EXPECT_FALSE(renderer.vertical);
    EXPECT_LE(renderer.pageStart, first);
    EXPECT_GT(renderer.pageEnd, first);
}

// 仅用于本书: a mode chosen for one book is kept with it, the other books keep
// the mode for every book, and taking the choice away brings that back.
TEST(Typeset, AReadingModeForOneBookAloneIsKeptWithIt)
{
    TempDir data, books;
    const std::string mine = testutil::copyBook(books, "hongloumeng_pg24264.txt");
    const std::string other = testutil::copyBook(books, "xiyouji_gb18030.txt");
    ReaderOn r(data, {QString::fromStdString(mine)});
    ASSERT_TRUE(uitest::waitForTitle("hongloumeng_pg24264"));
    PageRenderer& renderer = theReader().renderer();
    QAction* own = uitest::actionWithId(r.frame(), cmd::ReadingModeThisBook);
    ASSERT_NE(own, nullptr);
    auto* menu = qobject_cast<QMenu*>(own->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow(); // as the menu opens: a book is open, the choice can be made
    ASSERT_TRUE(own->isEnabled());
    own->trigger();
    uitest::actionWithId(r.frame(), cmd::ReadingVertical)->trigger();
    ASSERT_TRUE(renderer.vertical);

    ASSERT_TRUE(theReader().book().openBook(W(other.c_str())));
    EXPECT_FALSE(renderer.vertical) << "every other book pages";
    EXPECT_FALSE(theReader().bookHasOwnMode());
    uitest::actionWithId(r.frame(), cmd::ReadingScroll)->trigger();
    EXPECT_TRUE(renderer.scrolling);

    ASSERT_TRUE(theReader().book().openBook(W(mine.c_str())));
    EXPECT_TRUE(renderer.vertical) << "its own mode";
    EXPECT_TRUE(theReader().bookHasOwnMode());
    // Choosing two pages keeps the book's mode for this book only.
    uitest::actionWithId(r.frame(), cmd::TwoPagesNever)->trigger();
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    EXPECT_EQ(prefs.readingMode.mode, ReadingMode::Scroll);

    own->trigger(); // taken away: the mode for every book
    EXPECT_FALSE(theReader().bookHasOwnMode());
    EXPECT_TRUE(renderer.scrolling);
}
