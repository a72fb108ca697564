// The 净化规则 dialog through its widgets: it opens on the suggested rules
// (off), a rule checked on or added shows on the page preview at once (what
// it puts in marked, what it takes out struck through) with its count in the
// book, a bad expression says why and cannot be kept, a rule that matches
// much of the book asks first, rules move and go, "确定" cleans the page and
// keeps the list across a restart, and rule files go out and come in again
// with what PCRE2 would read otherwise left out with the reason.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "render/PageRenderer.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "ui/Commands.h"
#include "ui/DlgReplaceRule.h"
#include "ui/DlgReplaceRules.h"
#include "ui/FindBar.h"
#include "ui/MainFrame.h"
#include "ui/RuleCounts.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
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

// A book with the junk of a downloaded one on its first page, and enough
// story after it that the junk is a small share of it.
std::string writeBook(const TempDir& dir)
{
    std::string text = "第一章 开端\n本书由某某文学网首发\n　　甲乙丙丁，，戊己。\n　　（本章完）\n";
    for (int i = 0; i < 300; ++i)
        text += "　　天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。\n";
    const std::string path = dir.file("净化测试.txt");
    testutil::writeFile(path, text);
    return path;
}

void withDialog(CMainFrame* frame, const std::function<void(CDlgReplaceRules*)>& answer)
{
    QAction* entry = uitest::actionWithId(frame->menuBar(), cmd::CleanRules);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->statusTip().isEmpty());
    bool answered = false;
    uitest::answerNextModal<CDlgReplaceRules>([&](CDlgReplaceRules* dialog) {
        answered = true;
        answer(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    entry->trigger(); // returns when the dialog has closed
    EXPECT_TRUE(answered);
}

// Runs answer on the rule editor that clicking `opener` shows.
void withEditor(QPushButton* opener, const std::function<void(CDlgReplaceRule*)>& answer)
{
    bool answered = false;
    uitest::answerNextModal<CDlgReplaceRule>([&](CDlgReplaceRule* editor) {
        answered = true;
        answer(editor);
        if (editor->isVisible())
            editor->reject();
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    EXPECT_TRUE(answered);
}

// Types text as a reader would: ASCII on the keyboard, the rest committed by
// the input method.
void typeInto(QLineEdit* edit, const char* text)
{
    edit->clear();
    for (const QChar c : q(text)) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(edit, &commit);
        }
    }
}

QTreeWidgetItem* rowNamed(CDlgReplaceRules* d, const char* name)
{
    for (int i = 0; i < d->ruleList()->topLevelItemCount(); ++i)
        if (d->ruleList()->topLevelItem(i)->text(CDlgReplaceRules::NameColumn) == q(name))
            return d->ruleList()->topLevelItem(i);
    return nullptr;
}

QString countOf(CDlgReplaceRules* d, QTreeWidgetItem* row)
{
    if (!QTest::qWaitFor([&] { return d->counts().finished(); }, 10000))
        return QString();
    return row ? row->text(CDlgReplaceRules::CountColumn) : QString();
}

// The preview's text with what the rules take out in [] and what they put
// in in {}.
std::string marked(CDlgReplaceRules* d)
{
    std::string out;
    for (QTextBlock block = d->preview()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const std::string text = f.text().toStdString();
            if (f.charFormat().fontStrikeOut())
                out += "[" + text + "]";
            else if (f.charFormat().hasProperty(QTextFormat::BackgroundBrush))
                out += "{" + text + "}";
            else
                out += text;
        }
        out += "\n";
    }
    return out;
}

std::string pageText()
{
    std::string text;
    for (const CLine& line : theReader().renderer().lines)
        text += U(line.text) + "\n";
    return text;
}

} // namespace

TEST(ReplaceRulesDialog, RulesShowOnThePreviewAndThePageAndAreKept)
{
    TempDir data, books;
    const std::string path = writeBook(books);
    {
        ReaderOn r(data);
        ASSERT_TRUE(theReader().book().openBook(W(path.c_str())));
        EXPECT_NE(pageText().find("本书由"), std::string::npos);
        // Searched for before the rules: the commas are two in the book.
        FindBar* bar = r.frame()->findBar();
        bar->open();
        bar->edit()->setText(q("丁，戊"));
        bar->findNext();
        ASSERT_TRUE(QTest::qWaitFor([] { return !theReader().search().running(); }));
        EXPECT_EQ(theReader().search().hits().count(), 0u);
        withDialog(r.frame(), [&](CDlgReplaceRules* d) {
            // The suggestions, all off; counted in the book all the same.
            ASSERT_GE(d->rules().size(), 5u);
            for (const ReplaceRule& rule : d->rules())
                EXPECT_FALSE(rule.enabled);
            QTreeWidgetItem* notice = rowNamed(d, "站点首发声明");
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(countOf(d, notice), q("1 处"));
            EXPECT_EQ(marked(d).find("["), std::string::npos) << marked(d);

            // Checked on from the keyboard: the preview strikes it through.
            d->ruleList()->setFocus();
            d->ruleList()->setCurrentItem(notice);
            QTest::keyClick(d->ruleList(), Qt::Key_Space);
            EXPECT_EQ(notice->checkState(0), Qt::Checked);
            EXPECT_NE(marked(d).find("\n[本书由某某文学网首发]\n"), std::string::npos) << marked(d);

            // A rule of one's own: a bad expression first, then a good one.
            withEditor(d->addButton(), [&](CDlgReplaceRule* e) {
                QTest::mouseClick(e->regexBox(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(e->regexBox()->height() / 2, e->regexBox()->height() / 2));
                typeInto(e->patternEdit(), "(，+");
                EXPECT_TRUE(e->errorLabel()->text().contains(q("缺少 )"))) << e->errorLabel()->text().toStdString();
                EXPECT_FALSE(e->buttons()->button(QDialogButtonBox::Ok)->isEnabled());
                typeInto(e->patternEdit(), "(，)\\1+");
                typeInto(e->replacementEdit(), "$1");
                typeInto(e->nameEdit(), "双逗号");
                EXPECT_EQ(e->errorLabel()->text(), QString());
                QTest::mouseClick(e->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                EXPECT_FALSE(e->isVisible());
            });
            QTreeWidgetItem* commas = rowNamed(d, "双逗号");
            ASSERT_NE(commas, nullptr);
            EXPECT_EQ(d->ruleList()->currentItem(), commas);
            EXPECT_EQ(countOf(d, commas), q("1 处"));
            EXPECT_NE(marked(d).find("　　甲乙丙丁，[，]戊己。\n"), std::string::npos) << marked(d);

            // Matching every character of the book asks first; 返回修改
            // keeps the editor open, and the rule stays as it was.
            withEditor(d->editButton(), [&](CDlgReplaceRule* e) {
                typeInto(e->patternEdit(), "(.)");
                bool warned = false;
                uitest::answerNextModal<QMessageBox>([&](QMessageBox* box) {
                    warned = true;
                    EXPECT_EQ(box->objectName(), QString("ruleShareWarning"));
                    EXPECT_TRUE(box->text().contains(q("全书约 97%"))) << box->text().toStdString();
                    box->button(QMessageBox::Cancel)->click();
                });
                QTest::mouseClick(e->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                EXPECT_TRUE(warned);
                EXPECT_TRUE(e->isVisible());
            });
            EXPECT_EQ(U(d->rules()[d->ruleList()->indexOfTopLevelItem(commas)].pattern), "(，)\\1+");

            // Up one place, then the last suggestion goes.
            const int at = d->ruleList()->indexOfTopLevelItem(commas);
            QTest::mouseClick(d->upButton(), Qt::LeftButton);
            EXPECT_EQ(d->ruleList()->indexOfTopLevelItem(d->ruleList()->currentItem()), at - 1);
            EXPECT_EQ(U(d->rules()[size_t(at - 1)].name), "双逗号");
            const size_t before = d->rules().size();
            QTest::mouseClick(d->downButton(), Qt::LeftButton);
            QTest::mouseClick(d->upButton(), Qt::LeftButton);
            d->ruleList()->setCurrentItem(d->ruleList()->topLevelItem(int(before) - 1));
            QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
            EXPECT_EQ(d->rules().size(), before - 1);

            QTest::mouseClick(d->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        EXPECT_EQ(pageText().find("本书由"), std::string::npos) << pageText();
        EXPECT_NE(pageText().find("甲乙丙丁，戊己。"), std::string::npos) << pageText();
        // The search runs again over what the page shows now.
        ASSERT_TRUE(QTest::qWaitFor([] { return theReader().search().hits().count() == 1; }));
        EXPECT_EQ(U(theReader().search().query()), "丁，戊");
        EXPECT_TRUE(testutil::fileExists(data.file("replace.cfg")));
        r.quit();
    }

    // Started again: the list as it was kept, the page clean at once.
    ReaderOn r(data);
    ASSERT_TRUE(theReader().book().openBook(W(path.c_str())));
    EXPECT_EQ(pageText().find("本书由"), std::string::npos) << pageText();
    withDialog(r.frame(), [&](CDlgReplaceRules* d) {
        QTreeWidgetItem* commas = rowNamed(d, "双逗号");
        ASSERT_NE(commas, nullptr);
        EXPECT_EQ(commas->checkState(0), Qt::Checked);
        EXPECT_EQ(rowNamed(d, "站点首发声明")->checkState(0), Qt::Checked);
    });
}

TEST(ReplaceRulesDialog, RuleFilesGoOutAndComeIn)
{
    TempDir data, books;
    const std::string path = writeBook(books);
    ReaderOn r(data);
    ASSERT_TRUE(theReader().book().openBook(W(path.c_str())));
    withDialog(r.frame(), [&](CDlgReplaceRules* d) {
        const size_t suggested = d->rules().size();
        const QString file = QString::fromStdString(books.file("rules.json"));
        ASSERT_TRUE(d->exportFile(file));
        QString message;
        ASSERT_TRUE(d->importFile(file, message)) << message.toStdString();
        EXPECT_EQ(d->rules().size(), 2 * suggested);
        EXPECT_EQ(message, q("导入了 %1 条规则。").arg(suggested));

        testutil::writeFile(books.file("java.json"), R"([
            {"name": "交集", "pattern": "[甲-丁&&[^乙]]", "isRegex": true, "isEnabled": true},
            {"name": "甲换子", "pattern": "甲", "replacement": "子", "isRegex": false, "isEnabled": true}
        ])");
        ASSERT_TRUE(d->importFile(QString::fromStdString(books.file("java.json")), message));
        EXPECT_EQ(d->rules().size(), 2 * suggested + 1);
        EXPECT_TRUE(message.contains(q("第 1 条“交集”未导入：Java 的字符类交集"))) << message.toStdString();
        EXPECT_NE(marked(d).find("　　{子}[甲]乙丙丁"), std::string::npos) << marked(d);

        testutil::writeFile(books.file("bad.json"), "[{\"pattern\": \"a\",}]");
        EXPECT_FALSE(d->importFile(QString::fromStdString(books.file("bad.json")), message));
        EXPECT_EQ(message, q("这不是净化规则文件：第 1 行：这里应是一个带引号的字符串"));
        EXPECT_EQ(d->rules().size(), 2 * suggested + 1);
    });
}
