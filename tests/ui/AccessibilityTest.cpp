// The reader as assistive technology sees it, through Qt's accessibility
// layer in this process: the page's text and lines, where each character
// lies, the announcement of a page turn, and a name for every toolbar button,
// menu entry and control of the reading-aloud panel and the find bar.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "ui/FindBar.h"
#include "ui/SpeechUi.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// The platform's side of accessibility, which a screen reader's bridge
// switches on: private to Qt, and the only way to do so in a test.
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QtGui/private/qguiapplication_p.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testutil::TempDir;
using uitest::ReaderWindow;

namespace {

// The events the accessibility layer sends while a test listens.
struct Announced {
    QAccessible::Event type;
    QObject* object;
    QString inserted; // text updates only
};
std::vector<Announced> announced;

void recordEvent(QAccessibleEvent* event)
{
    QString inserted;
    if (event->type() == QAccessible::TextUpdated)
        inserted = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    announced.push_back({event->type(), event->object(), inserted});
}

// Listens to the accessibility layer, as a screen reader's bridge would.
class Listening {
public:
    Listening()
    {
        announced.clear();
        previous_ = QAccessible::installUpdateHandler(recordEvent);
        if (platform_)
            platform_->setActive(true);
    }
    ~Listening()
    {
        QAccessible::installUpdateHandler(previous_);
        if (platform_)
            platform_->setActive(false);
    }

private:
    QAccessible::UpdateHandler previous_;
    QPlatformAccessibility* platform_ = QGuiApplicationPrivate::platformIntegration()->accessibility();
};

// The page's display lines joined by line feeds.
QString laidOutPage()
{
    QStringList lines;
    for (const CLine& line : theReader().renderer().lines)
        lines << toQString(line.text);
    return lines.join(QLatin1Char('\n'));
}

QString allText(QAccessibleTextInterface* text) { return text->text(0, text->characterCount()); }

} // namespace

TEST(Accessibility, ThePageReadsAsItsLaidOutLinesAndATurnIsAnnounced)
{
    TempDir books;
    Listening listening;
    ASSERT_TRUE(QAccessible::isActive());
    ReaderWindow r;
    CPaivoView* view = r.view();
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    EXPECT_EQ(page->text(QAccessible::Name), QString::fromUtf8("正文"));
    EXPECT_TRUE(page->state().readOnly);
    QAccessibleTextInterface* text = page->textInterface();
    ASSERT_NE(text, nullptr);
    // No book: the page reads as the prompt it shows.
    EXPECT_EQ(allText(text), QString::fromUtf8("<点击打开TXT>"));

    ASSERT_TRUE(theReader().book().openBook(
        io::utf8ToWideString(testutil::copyBook(books, "hongloumeng_pg24264.txt").c_str())));
    QTest::keyClick(view, Qt::Key_Space);
    const PageRenderer& renderer = theReader().renderer();
    ASSERT_GE(renderer.lines.count(), 3u);
    const QString expected = laidOutPage();
    EXPECT_EQ(allText(text), expected);
    EXPECT_EQ(text->characterCount(), expected.size());
    EXPECT_EQ(text->cursorPosition(), 0);
    EXPECT_TRUE(page->text(QAccessible::Description).startsWith(QString::fromUtf8("进度:")));

    // The turn was announced: the new page's text, then the caret at its top.
    bool updated = false;
    bool caretAtTop = false;
    for (const Announced& e : announced) {
        if (e.object != view)
            continue;
        if (e.type == QAccessible::TextUpdated && e.inserted == expected)
            updated = true;
        caretAtTop |= updated && e.type == QAccessible::TextCaretMoved;
    }
    EXPECT_TRUE(updated);
    EXPECT_TRUE(caretAtTop);

    // Line by line, each with its line feed but the last; before and after.
    int start = 0;
    for (uint32_t i = 0; i < renderer.lines.count(); ++i) {
        const QString line = toQString(renderer.lines[i].text);
        const bool last = i + 1 == renderer.lines.count();
        int s = -1;
        int e = -1;
        EXPECT_EQ(text->textAtOffset(start + 1, QAccessible::LineBoundary, &s, &e), line + (last ? "" : "\n")) << i;
        EXPECT_EQ(s, start);
        if (i > 0) {
            EXPECT_EQ(text->textBeforeOffset(start, QAccessible::LineBoundary, &s, &e),
                      toQString(renderer.lines[i - 1].text) + "\n")
                << i;
        }
        if (!last) {
            EXPECT_EQ(text->textAfterOffset(start, QAccessible::LineBoundary, &s, &e),
                      toQString(renderer.lines[i + 1].text).append(i + 2 == renderer.lines.count() ? "" : "\n"))
                << i;
        }
        start += line.size() + 1;
    }

    // Each character's box lies where the line is drawn, and leads back to it.
    const QRect viewOnScreen(view->mapToGlobal(QPoint(0, 0)), view->size());
    const int secondLine = int(renderer.lines[0].text.length()) + 1;
    for (int offset : {0, 3, secondLine, secondLine + 2}) {
        const QRect box = text->characterRect(offset);
        EXPECT_TRUE(viewOnScreen.contains(box)) << offset;
        EXPECT_GT(box.width(), 0) << offset;
        EXPECT_EQ(text->offsetAtPoint(box.center()), offset) << offset;
    }
    EXPECT_EQ(text->characterRect(secondLine).top() - text->characterRect(0).top(), renderer.lineHeight);
    EXPECT_EQ(text->offsetAtPoint(viewOnScreen.bottomRight()), -1);

    // The end of the book reads as its message.
    theReader().session().goTo(int(theReader().book().text.length()));
    EXPECT_EQ(allText(text), QString::fromUtf8("这个TXT结束了"));
}

TEST(Accessibility, EveryToolbarButtonAndMenuEntryHasAName)
{
    ReaderWindow r;
    auto* bar = r.frame()->findChild<QToolBar*>("toolBar");
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->text(QAccessible::Name).isEmpty()) << "toolbar command " << a->data().toInt();
        ++buttons;
    }
    EXPECT_GE(buttons, 8);

    std::unique_ptr<QMenu> context(r.view()->buildContextMenu());
    std::vector<QWidget*> menus = {r.frame()->menuBar(), context.get()};
    for (QAction* top : r.frame()->menuBar()->actions())
        if (top->menu())
            menus.push_back(top->menu());
    for (QWidget* menu : menus) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->childCount(), 0) << menu->objectName().toStdString();
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* entry = list->child(i);
            if (entry->role() == QAccessible::Separator)
                continue;
            EXPECT_FALSE(entry->text(QAccessible::Name).isEmpty()) << menu->metaObject()->className() << " entry " << i;
        }
    }
}

TEST(Accessibility, EveryControlOfTheReadingAloudPanelHasAName)
{
    ReaderWindow r;
    QToolBar* panel = r.frame()->speechUi()->panel();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), QString::fromUtf8("朗读"));
    // Every control has a name, the toolbar's button for what does not fit
    // included.
    int controls = 0;
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QAbstractSlider*>(control) &&
            !qobject_cast<QComboBox*>(control))
            continue;
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
        ++controls;
    }
    EXPECT_EQ(controls, 6);
    // Named as the words beside or on them: by its name, or (a list box on
    // Linux, whose name is its value) by the label it is labelled by.
    auto nameOf = [](QAccessibleInterface* control) {
        const auto labels = control->relations(QAccessible::Label);
        return labels.isEmpty() ? control->text(QAccessible::Name)
                                : labels.first().first->text(QAccessible::Name).trimmed();
    };
    const struct {
        const char* objectName;
        const char* name;
    } named[] = {
        {"speechPause", "暂停 (空格)"}, {"speechStop", "停止 (Esc)"}, {"speechRate", "语速"},
        {"speechVoice", "声音"},        {"speechSleep", "定时"},
    };
    for (const auto& n : named) {
        QWidget* control = panel->findChild<QWidget*>(n.objectName);
        ASSERT_NE(control, nullptr) << n.objectName;
        EXPECT_EQ(nameOf(QAccessible::queryAccessibleInterface(control)), QString::fromUtf8(n.name)) << n.objectName;
    }
}

// The find bar's buttons show icons only: each has a Chinese name, and so do
// its query field and check boxes.
TEST(Accessibility, TheFindBarsControlsHaveNames)
{
    ReaderWindow r;
    FindBar* bar = r.frame()->findBar();
    bar->open();
    const struct {
        const char* objectName;
        const char* name;
    } buttons[] = {{"findPrevious", "上一个"}, {"findNext", "下一个"}, {"findClose", "关闭查找栏"}};
    for (const auto& b : buttons) {
        auto* button = bar->findChild<QToolButton*>(b.objectName);
        ASSERT_NE(button, nullptr) << b.objectName;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(b.name)) << b.objectName;
    }
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(bar->edit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(QAccessible::Name), QString::fromUtf8("查找内容"));
    for (QCheckBox* box : {bar->matchCaseBox(), bar->foldWidthBox(), bar->foldChineseBox(), bar->regexBox()})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name).isEmpty());
}
