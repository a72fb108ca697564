// The 章节规则 dialog on real books: its preview follows the rule in the form,
// "确定" rebuilds the chapter pane under it without leaving the page, the
// choice is kept for the book (and for new books when asked) across restarts,
// a refused rule is never applied (its reason in Chinese, "确定" disabled),
// "确定" while the list is still being built applies it when it ends unless
// "取消" comes first, and under the smart rules the book's heading families
// are listed, each kept or dropped by hand with the preview following at
// once and the choice kept for the book.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookFile.h"
#include "store/FamilyChoiceFile.h"
#include "ui/ChapterPreview.h"
#include "ui/ChapterView.h"
#include "ui/Commands.h"
#include "ui/DlgChapterRules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using testutil::TempDir;
using testutil::U;
using testutil::W;
using uitest::ReaderOn;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

bool openBook(const std::string& path) { return theReader().book().openBook(W(path.c_str())); }

// Opens the dialog from the Options menu and runs answer on it while it is
// shown; a dialog the answer leaves open is cancelled.
void withRulesDialog(CMainFrame* frame, const std::function<void(CDlgChapterRules*)>& answer)
{
    QAction* entry = uitest::actionWithId(frame->menuBar(), cmd::ChapterRules);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->statusTip().isEmpty());
    bool answered = false;
    uitest::answerNextModal<CDlgChapterRules>([&](CDlgChapterRules* dialog) {
        answered = true;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    entry->trigger(); // returns when the dialog has closed
    EXPECT_TRUE(answered);
}

// The count the preview shows once it is of the rule in the form: "共 N 章"
// gives N, "没有找到章节" 0; -1 when it shows no count within the wait.
int previewCount(CDlgChapterRules* dialog)
{
    const bool shown = QTest::qWaitFor(
        [&] {
            const ChapterRules* previewed = dialog->preview().rules();
            return dialog->preview().finished() && previewed && *previewed == dialog->rules();
        },
        10000);
    if (!shown)
        return -1;
    const QString text = dialog->previewLabel()->text();
    if (text == q("没有找到章节"))
        return 0;
    if (!text.startsWith(q("共 ")) || !text.endsWith(q(" 章")))
        return -1;
    return text.mid(2, text.size() - 4).toInt();
}

// A click on a radio button or check box where its label begins (their
// centre may lie beyond the label in a wide dialog, where a click misses).
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->height() / 2, button->height() / 2));
}

// Types pattern into the custom rule's field as a reader would: ASCII on the
// keyboard, Chinese characters committed by the input method.
void typePattern(CDlgChapterRules* dialog, const char* pattern)
{
    click(dialog->customButton());
    QLineEdit* edit = dialog->patternEdit();
    edit->clear();
    for (const QChar c : q(pattern)) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
    if (edit->text() != q(pattern))
        ADD_FAILURE() << "typed " << edit->text().toStdString();
}

QPushButton* okButton(CDlgChapterRules* dialog) { return dialog->buttons()->button(QDialogButtonBox::Ok); }
QPushButton* cancelButton(CDlgChapterRules* dialog) { return dialog->buttons()->button(QDialogButtonBox::Cancel); }

int paneCount(CMainFrame* frame) { return int(frame->chapterView()->model().chapterCount()); }

// The pane lists count chapters.
bool paneShows(CMainFrame* frame, int count)
{
    return QTest::qWaitFor([&] { return paneCount(frame) == count; }, 5000);
}

uint32_t bookChapters() { return theReader().chapters().chapterList().count(); }

// The row of the family list whose kind starts with kind; null when none.
QTreeWidgetItem* familyRow(CDlgChapterRules* dialog, const char* kind)
{
    QTreeWidget* list = dialog->familyList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(q(kind)))
            return list->topLevelItem(i);
    return nullptr;
}

// Checks or unchecks a family's row from the keyboard, as a reader would.
void toggleFamily(CDlgChapterRules* dialog, QTreeWidgetItem* row)
{
    dialog->familyList()->setFocus();
    dialog->familyList()->setCurrentItem(row);
    QTest::keyClick(dialog->familyList(), Qt::Key_Space);
}

class ChapterRulesDialog : public ::testing::Test {
protected:
    TempDir data;
    TempDir books;
};

} // namespace

TEST_F(ChapterRulesDialog, ARuleRebuildsThePaneOnThePageAndTheBookKeepsIt)
{
    // 巢林笔谈's entries are "卷一 ◎题目": the basic rules find none of them.
    const std::string path = testutil::copyBook(books, "chaolinbitan_utf8bom.txt");
    const char* ownRule = "^卷六";
    const int volumeSix = 82; // entries of 卷六
    {
        ReaderOn r(data);
        ASSERT_TRUE(openBook(path));
        const int smart = int(bookChapters());
        ASSERT_GT(smart, 400);
        ASSERT_TRUE(paneShows(r.frame(), smart));
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(r.frame()->view(), Qt::Key_Space);
        const int page = theReader().renderer().pageStart;
        ASSERT_GT(page, 0);

        withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
            EXPECT_TRUE(d->smartButton()->isChecked()) << "opens on the book's rule";
            EXPECT_FALSE(d->patternEdit()->isEnabled());
            EXPECT_EQ(previewCount(d), smart);
            EXPECT_EQ(d->previewList()->count(), CDlgChapterRules::kPreviewTitles);

            // A choice replaces the preview still running: only the last
            // one is shown.
            click(d->basicButton());
            d->examplesBox()->setCurrentIndex(3); // 卷一、卷十二
            EXPECT_TRUE(d->customButton()->isChecked());
            EXPECT_EQ(previewCount(d), 487);
            EXPECT_EQ(d->previewList()->item(0)->text(), q("卷一 ◎康熙诞辰"));

            click(d->basicButton());
            EXPECT_EQ(previewCount(d), 0);
            EXPECT_EQ(d->previewList()->count(), 0);

            typePattern(d, ownRule);
            EXPECT_EQ(previewCount(d), volumeSix);
            EXPECT_EQ(d->previewList()->item(0)->text(), q("卷六 ◎娄东名贤"));
            QTest::mouseClick(okButton(d), Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
        });
        EXPECT_EQ(int(bookChapters()), volumeSix);
        EXPECT_TRUE(paneShows(r.frame(), volumeSix));
        EXPECT_EQ(r.frame()->chapterView()->model().chapterIndex(0).data().toString(), q("卷六 ◎娄东名贤"));
        EXPECT_EQ(theReader().renderer().pageStart, page) << "the page stays";
        r.quit();
    }

    // Started again, the book comes back with its own rule.
    ReaderOn r(data);
    ASSERT_TRUE(openBook(path));
    EXPECT_EQ(int(bookChapters()), volumeSix);
    EXPECT_TRUE(paneShows(r.frame(), volumeSix));
    withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
        EXPECT_TRUE(d->customButton()->isChecked());
        EXPECT_EQ(d->patternEdit()->text(), q(ownRule));
        EXPECT_EQ(previewCount(d), volumeSix);
        EXPECT_FALSE(d->defaultBox()->isChecked());
    });
}

TEST_F(ChapterRulesDialog, ARefusedRuleShowsWhyInTheDialogAndIsNotApplied)
{
    const struct {
        const char* pattern;
        const char* says;
    } cases[] = {
        {"第(.+章", "规则不是有效的正则表达式：缺少 )（在末尾）"},
        {"第[一二章", "规则不是有效的正则表达式：缺少 ]（在末尾）"},
        // backtracks past the match limit on the first long line
        {"^(.+)+\\d{20}", "规则太复杂，已停止：第 "},
        {"", "请输入正则表达式"},
    };
    // An English word in the reason: the pattern library's own message.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    ReaderOn r(data);
    ASSERT_TRUE(openBook(testutil::copyBook(books, "aqzhengzhuan_pg25332.txt")));
    ASSERT_EQ(bookChapters(), 9u);
    for (const auto& c : cases) {
        withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
            typePattern(d, c.pattern);
            QLabel* status = d->previewLabel();
            EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().contains(q(c.says)); }, 10000))
                << c.pattern << ": " << status->text().toStdString();
            EXPECT_FALSE(status->text().contains(english)) << status->text().toStdString();
            EXPECT_EQ(d->previewList()->count(), 0);
            EXPECT_FALSE(okButton(d)->isEnabled()) << c.pattern;
            QTest::mouseClick(okButton(d), Qt::LeftButton);
            QTest::keyClick(d->patternEdit(), Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << c.pattern << ": 确定 applies nothing";
            EXPECT_TRUE(status->text().contains(q(c.says)));
            // A pattern that is taken enables it again.
            typePattern(d, "^第");
            EXPECT_GT(previewCount(d), 0);
            EXPECT_TRUE(okButton(d)->isEnabled()) << c.pattern;
        });
        EXPECT_EQ(bookChapters(), 9u) << c.pattern;
        EXPECT_EQ(theReader().session().bookFile().chapterRule, BookFileData::kNone) << c.pattern;
    }
}

TEST_F(ChapterRulesDialog, TheDefaultForNewBooksIsUsedByTheNextBooksAfterARestartToo)
{
    const char* rule = "^\\s*第[一二三]";
    {
        ReaderOn r(data);
        ASSERT_TRUE(openBook(testutil::copyBook(books, "aqzhengzhuan_pg25332.txt")));
        withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
            EXPECT_FALSE(d->defaultBox()->isChecked());
            typePattern(d, rule);
            EXPECT_EQ(previewCount(d), 6);
            click(d->defaultBox());
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        });
        EXPECT_EQ(bookChapters(), 6u);

        // A book opened for the first time uses it (its smart list has 40).
        ASSERT_TRUE(openBook(testutil::copyBook(books, "jingshitongyan_pg24141.txt")));
        EXPECT_EQ(bookChapters(), 25u);
        EXPECT_TRUE(paneShows(r.frame(), 25));
        r.quit();
    }

    ReaderOn r(data);
    ASSERT_TRUE(openBook(testutil::copyBook(books, "hongloumeng_pg24264.txt")));
    EXPECT_EQ(bookChapters(), 55u) << "its smart list has 120";
    withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
        EXPECT_TRUE(d->customButton()->isChecked());
        EXPECT_EQ(d->patternEdit()->text(), q(rule));
    });
}

TEST_F(ChapterRulesDialog, OkBeforeTheListIsBuiltAppliesItWhenItEndsUnlessCancelled)
{
    ReaderOn r(data);
    ASSERT_TRUE(openBook(testutil::copyBook(books, "hongloumeng_pg24264.txt")));
    ASSERT_EQ(bookChapters(), 120u);

    withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
        ASSERT_EQ(previewCount(d), 120);
        // Chosen and confirmed at once: the build of the basic list runs.
        d->basicButton()->click();
        okButton(d)->click();
        EXPECT_TRUE(d->previewLabel()->text().startsWith(q("正在生成章节目录")))
            << d->previewLabel()->text().toStdString();
        EXPECT_FALSE(okButton(d)->isEnabled());
        EXPECT_FALSE(d->customButton()->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 10000));
    });
    EXPECT_EQ(bookChapters(), 124u);
    EXPECT_TRUE(paneShows(r.frame(), 124));

    // Typed and confirmed before the pause that starts a preview, then
    // cancelled before the list arrives: nothing changes.
    withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
        EXPECT_TRUE(d->basicButton()->isChecked());
        typePattern(d, "^\\s*第[一二三]");
        okButton(d)->click();
        EXPECT_TRUE(d->preview().running());
        cancelButton(d)->click();
        EXPECT_FALSE(d->isVisible());
    });
    QTest::qWait(200); // a list that arrived now would be applied wrongly
    EXPECT_EQ(bookChapters(), 124u);
    EXPECT_EQ(theReader().session().chapterRules().kind, ChapterRules::Basic);
}

TEST_F(ChapterRulesDialog, TheFamiliesFoundAreListedAndAChoiceIsKeptForTheBook)
{
    // 巢林笔谈: its 487 entries "卷一 ◎题目" and the 自序 are kept, the 22
    // numbered notes "（一）" inside entries are dropped.
    const std::string path = testutil::copyBook(books, "chaolinbitan_utf8bom.txt");
    {
        ReaderOn r(data);
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(bookChapters(), 488u);
        withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
            EXPECT_EQ(previewCount(d), 488);
            ASSERT_TRUE(d->familyList()->isVisible()) << "listed under the smart rules";
            QTreeWidgetItem* entries = familyRow(d, "卷N");
            QTreeWidgetItem* preface = familyRow(d, "序、楔子");
            QTreeWidgetItem* notes = familyRow(d, "（一）标题");
            ASSERT_TRUE(entries && preface && notes);
            EXPECT_EQ(entries->checkState(0), Qt::Checked);
            EXPECT_EQ(entries->text(1), q("487"));
            EXPECT_TRUE(entries->text(2).startsWith(q("保留："))) << "kept, and why";
            EXPECT_TRUE(entries->text(3).startsWith(q("卷一 ◎康熙诞辰　／　卷一 ◎施世纶貌丑")))
                << entries->text(3).toStdString();
            EXPECT_EQ(notes->checkState(0), Qt::Unchecked);
            EXPECT_TRUE(notes->text(2).startsWith(q("舍弃："))) << "dropped, and why";

            // Each choice shows in the preview at once.
            toggleFamily(d, preface);
            EXPECT_EQ(preface->checkState(0), Qt::Unchecked);
            EXPECT_EQ(previewCount(d), 487);
            EXPECT_EQ(d->previewList()->item(0)->text(), q("卷一 ◎康熙诞辰"));
            toggleFamily(d, notes);
            EXPECT_EQ(previewCount(d), 487 + 22);
            EXPECT_EQ(notes->checkState(0), Qt::Checked);
            EXPECT_TRUE(notes->text(2).startsWith(q("保留："))) << notes->text(2).toStdString();

            // The other rules have no families.
            click(d->basicButton());
            EXPECT_FALSE(d->familyList()->isVisible());
            click(d->smartButton());
            EXPECT_EQ(previewCount(d), 487 + 22) << "the choice stays while the dialog is open";
            QTest::mouseClick(okButton(d), Qt::LeftButton);
        });
        EXPECT_EQ(bookChapters(), 509u);
        EXPECT_TRUE(paneShows(r.frame(), 509));
        FamilyChoices kept;
        EXPECT_EQ(loadFamilyChoices(W(path.c_str()), kept), FileState::Whole);
        EXPECT_EQ(kept.count(), 2u);
        r.quit();
    }

    // Opened again, the book follows the choice; 恢复自动 gives the rules
    // their say back, and 取消 keeps the choice.
    ReaderOn r(data);
    ASSERT_TRUE(openBook(path));
    EXPECT_EQ(bookChapters(), 509u);
    withRulesDialog(r.frame(), [&](CDlgChapterRules* d) {
        EXPECT_EQ(previewCount(d), 509);
        EXPECT_EQ(familyRow(d, "序、楔子")->checkState(0), Qt::Unchecked);
        QTest::mouseClick(d->resetFamiliesButton(), Qt::LeftButton);
        EXPECT_EQ(previewCount(d), 488);
        EXPECT_EQ(familyRow(d, "（一）标题")->checkState(0), Qt::Unchecked);
        cancelButton(d)->click();
    });
    EXPECT_EQ(bookChapters(), 509u);
}
