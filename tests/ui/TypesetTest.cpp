// 排版 in the settings dialog and the 简繁 menu on a real book: shown at once,
// taken back by the dialog's close button, kept across a restart in
// display.cfg; positions stay the book's own.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "store/DisplayPrefs.h"
#include "ui/Commands.h"
#include "ui/DlgSysSeting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using testutil::TempDir;
using testutil::U;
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
        auto* tree = r.frame()->findChild<QTreeWidget*>("chapterTree");
        ASSERT_NE(tree, nullptr);
        const QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
        ASSERT_NE(first, nullptr);
        const bs::wstring original = theReader().chapters().title(0);
        EXPECT_EQ(first->text(0).toStdString(), U(renderer.shownText(original)));
        EXPECT_NE(first->text(0).toStdString(), U(original)) << "第一回　甄士隱夢幻識通靈 becomes simplified";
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
