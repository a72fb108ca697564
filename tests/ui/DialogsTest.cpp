// The three dialogs driven through their real widgets: file information for
// the book on screen and for a bookshelf entry, the progress dialog's slider,
// field and "跳转", and the settings dialog's steps, font and colour choices,
// apply and discard, and its start-up choice. Modal dialogs are answered from
// the test.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "platform/qt/QtFont.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "store/DisplayPrefs.h"
#include "store/SettingsStore.h"
#include "ui/Dialogs.h"
#include "ui/DlgFileInfo.h"
#include "ui/DlgProcCtrl.h"
#include "ui/DlgSysSeting.h"
#include "web/BookCard.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <unistd.h>

using testutil::TempDir;
using testutil::U;
using testutil::W;
using uitest::ReaderWindow;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A book whose text buffer holds exactly units UTF-16 units (units >= 2):
// lines of 'a' of at most 100 units each, line feed included.
std::string writeBook(const TempDir& dir, const std::string& name, int units)
{
    int full = units / 100;
    int rest = units % 100;
    if (rest == 1) { // a line needs a unit besides its line feed
        --full;
        rest += 100;
    }
    std::string text;
    for (int i = 0; i < full; ++i)
        text += std::string(99, 'a') + "\n";
    if (rest)
        text += std::string(size_t(rest - 1), 'a') + "\n";
    testutil::writeFile(dir.file(name), text);
    return dir.file(name);
}

// The texts the file information box shows when open() brings it up; the
// box is closed with its button.
FileInfoTexts shownFileInfo(const std::function<void()>& open)
{
    FileInfoTexts shown;
    bool answered = false;
    uitest::answerNextModal<CDlgFileInfo>([&](CDlgFileInfo* d) {
        answered = d->windowTitle() == q("文件信息");
        shown = {d->nameField()->text(), d->pathField()->text(), d->sizeField()->text(), d->timeField()->text(),
                 d->readingField()->text()};
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == q("关闭"))
                b->click();
    });
    open();
    EXPECT_TRUE(answered);
    return shown;
}

// Replaces the field's text as a reader would: select all, delete, then the
// new text committed by the input method (the way Chinese text arrives).
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

// A left click at pos in dialog coordinates, delivered to whatever is there.
void clickAt(QWidget* dialog, const QPoint& pos)
{
    QWidget* target = dialog->childAt(pos);
    if (!target)
        target = dialog;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(dialog, pos));
}

CDlgSysSeting* openSettings(ReaderWindow& r)
{
    r.view()->settingsCommand();
    CDlgSysSeting* dialog = CDlgSysSeting::instance();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        ADD_FAILURE() << "the settings dialog did not show";
    return dialog;
}

// Clicks "确定" and waits until the dialog is gone.
void applySettingsDialog(CDlgSysSeting* dialog)
{
    QPointer<CDlgSysSeting> guard(dialog);
    QTest::mouseClick(dialog->button("applyButton"), Qt::LeftButton);
    EXPECT_EQ(CDlgSysSeting::instance(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
}

bool sameRecord(const platform::LogFont& a, const platform::LogFont& b)
{
    uint8_t x[platform::LogFont::RecordSize];
    uint8_t y[platform::LogFont::RecordSize];
    a.toBytes(x);
    b.toBytes(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

} // namespace

// ---- File information ------------------------------------------------------------

TEST(DialogFileInfo, SizeAndTimeTexts)
{
    // One wording for the file information and the book card.
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 字节"},
        {1023, "1023 字节"},
        {1024, "1.0 KB"},
        {12800, "12.5 KB"},
        {1048524, "1023.9 KB"},
        {1048525, "1.0 MB"},          // would round to 1024.0 KB
        {104927478, "100.1 MB"},      // the card's old wording of this size
        {int64_t(3) << 30, "3.0 GB"}, // beyond 32 bits: the real size
        {int64_t(5) << 40, "5.0 TB"},
        {int64_t(5) << 50, "5120.0 TB"}, // the largest unit goes on counting
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(fileSizeText(bytes), q(text)) << bytes;
    // Every field but the year in two digits.
    EXPECT_EQ(fileTimeText(QDateTime(QDate(2016, 3, 5), QTime(9, 7, 2))), q("2016-03-05 09:07:02"));
    EXPECT_EQ(fileTimeText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))), q("2024-12-31 23:59:58"));
    EXPECT_EQ(fileTimeText(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))), q("2024-01-01 00:00:00"));
}

TEST(DialogFileInfo, ShowsTheBookOnScreenOrABookshelfEntry)
{
    TempDir books;
    ReaderWindow r;
    CPaivoView* view = r.view();

    // Nothing open: only the name field says so.
    FileInfoTexts none = shownFileInfo([&] { view->fileInfoCommand(); });
    EXPECT_EQ(none.name, q("还没有打开文件"));
    EXPECT_TRUE(none.path.isEmpty() && none.size.isEmpty() && none.time.isEmpty());

    // The book on screen, with its local modification time.
    const std::string book = writeBook(books, "书.txt", 12800); // ASCII: bytes = units
    QFile file(QString::fromStdString(book));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2016, 3, 5), QTime(9, 7, 2)), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(theReader().book().openBook(W(book.c_str())));
    const FileInfoTexts current = shownFileInfo([&] { view->fileInfoCommand(); });
    EXPECT_EQ(current.name, q("书.txt"));
    EXPECT_EQ(current.path, QString::fromStdString(book));
    EXPECT_EQ(current.size, q("12.5 KB"));
    EXPECT_EQ(current.time, q("2016-03-05 09:07:02"));

    // Bookshelf entries, whatever the book on screen: a short name without an
    // extension, an empty file, a sparse file beyond 4 GiB, and a missing one.
    testutil::writeFile(books.file("ab"), std::string(1023, 'x'));
    testutil::writeFile(books.file("empty.txt"), std::string());
    QFile huge(QString::fromStdString(books.file("huge.txt")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize((int64_t(5) << 30) + 512));
    huge.close();
    struct Entry {
        const char* file;
        const char* name;
        const char* size;
    } const entries[] = {
        {"ab", "ab", "1023 字节"},
        {"empty.txt", "empty.txt", "0 字节"},
        {"huge.txt", "huge.txt", "5.0 GB"},
        {"gone.txt", "还没有打开文件", ""},
    };
    for (const Entry& e : entries) {
        const std::string path = books.file(e.file);
        const FileInfoTexts shown = shownFileInfo([&] { showFileInfoDialog(theReader(), view, W(path.c_str())); });
        EXPECT_EQ(shown.name, q(e.name)) << e.file;
        EXPECT_EQ(shown.path, QString::fromStdString(path)) << e.file;
        EXPECT_EQ(shown.size, q(e.size)) << e.file;
        EXPECT_EQ(shown.time.isEmpty(), !*e.size) << e.file;
    }
}

// ---- Progress control ------------------------------------------------------------

TEST(DialogProgress, PositionsPercentagesAndTypedNumbers)
{
    // The reader's place in ten-thousandths, and as the field shows it.
    const struct {
        int pageStart;
        uint64_t total;
        int64_t position;
        const char* text;
    } places[] = {
        {200, 800, 2500, "25.00"},
        {0, 800, 0, "0.00"},
        {1, 3, 3333, "33.33"},
        {801, 801, 10000, "100.00"},
    };
    for (const auto& p : places) {
        EXPECT_EQ(progress::trackPositionFor(p.pageStart, p.total), p.position) << p.pageStart << "/" << p.total;
        EXPECT_EQ(progress::percentText(p.position), q(p.text)) << p.position;
    }

    // Typed text read the way the C run time reads a number.
    const std::pair<const char*, double> numbers[] = {
        {"50", 50.0}, {"12.345abc", 12.345}, {" \t-1.5e1x", -15.0}, {"+.5", 0.5}, {"7.", 7.0}, {"2e", 2.0},
        {"3e+", 3.0}, {"1E2%", 100.0},       {"abc", 0.0},          {"", 0.0},    {".", 0.0},  {"-", 0.0},
        {"1,5", 1.0}, {"1 2", 1.0},          {"0x10", 0.0},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_DOUBLE_EQ(progress::leadingNumber(q(text)), value) << text;
    EXPECT_TRUE(std::isinf(progress::leadingNumber(q("1e999"))));

    // Huge and negative percentages stay within the slider and the int range.
    EXPECT_EQ(progress::trackFromPercent(1e300), progress::kSteps);
    EXPECT_EQ(progress::trackFromPercent(-5), 0);
    EXPECT_EQ(progress::startFromPercent(1e300, 800), INT_MAX);
    EXPECT_EQ(progress::startFromPercent(HUGE_VAL, 800), INT_MAX);
    EXPECT_EQ(progress::startFromPercent(-5, 800), -40);
}

TEST(DialogProgress, SliderJumpButtonAndEnterMoveTheReaderAndTheDialogOutlivesEscape)
{
    TempDir books;
    ReaderWindow r;
    ASSERT_TRUE(theReader().book().openBook(W(writeBook(books, "a.txt", 800).c_str())));
    ASSERT_EQ(theReader().book().text.length(), 800u);
    PageRenderer& renderer = theReader().renderer();
    renderer.setTypeset(TypesetOptions()); // pages start at the very unit asked for
    renderer.pageStart = 200;
    renderer.layoutPage(false);

    r.view()->progressCommand();
    CDlgProcCtrl* dialog = CDlgProcCtrl::instance();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QSlider* slider = dialog->slider();
    QLineEdit* field = dialog->percentField();
    EXPECT_EQ(dialog->windowTitle(), q("进度控制"));
    EXPECT_EQ(slider->maximum(), 10000);
    EXPECT_EQ(slider->tickInterval(), 1000);
    EXPECT_EQ(slider->value(), 2500);
    EXPECT_EQ(field->text(), q("25.00"));

    // A drag moves the page at every step.
    slider->setSliderDown(true);
    slider->setSliderPosition(7500);
    EXPECT_EQ(field->text(), q("75.00"));
    EXPECT_EQ(renderer.pageStart, 600);
    EXPECT_FALSE(renderer.lines.empty());
    slider->setSliderPosition(7600);
    EXPECT_EQ(renderer.pageStart, 608);
    slider->setSliderDown(false);
    // So does a key on the slider: End is the end of the book.
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(field->text(), q("100.00"));
    EXPECT_EQ(renderer.pageStart, 800);
    EXPECT_TRUE(renderer.lines.empty());

    // "跳转", or Enter in the field, places the thumb and the reader; another
    // book opened meanwhile is the one it moves through.
    EXPECT_EQ(dialog->goButton()->text(), q("跳转"));
    ASSERT_TRUE(theReader().book().openBook(W(writeBook(books, "b.txt", 801).c_str())));
    ASSERT_EQ(theReader().book().text.length(), 801u);
    const struct {
        const char* typed;
        int thumb;
        int pageStart;
        bool endPage;
    } jumps[] = {
        {"50", 5000, 400, false},       // 400.5 truncated
        {"12.345abc", 1234, 98, false}, // 801 x 12.345 x 0.01 = 98.88
        {"150", 10000, 1201, true},     // beyond the text: the end page
        {"abc", 0, 0, false},           // no number: the start
        {" -5", 0, -40, true},          // before the text: the end page too
    };
    for (const char* way : {"button", "Return", "Enter"}) {
        for (const auto& j : jumps) {
            typeInto(field, q(j.typed));
            if (way == std::string("button"))
                QTest::mouseClick(dialog->goButton(), Qt::LeftButton);
            else
                QTest::keyClick(field, way == std::string("Return") ? Qt::Key_Return : Qt::Key_Enter);
            EXPECT_TRUE(dialog->isVisible()) << way << " " << j.typed;
            EXPECT_EQ(slider->value(), j.thumb) << way << " " << j.typed;
            EXPECT_EQ(renderer.pageStart, j.pageStart) << way << " " << j.typed;
            EXPECT_EQ(renderer.lines.empty(), j.endPage) << way << " " << j.typed;
            EXPECT_EQ(field->text(), q(j.typed)) << way << " " << j.typed;
        }
    }

    // Escape hides it; the command shows the same dialog as it was, not
    // following page turns made elsewhere.
    typeInto(field, q("50"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QTest::keyClick(r.view(), Qt::Key_Space);
    r.view()->progressCommand();
    EXPECT_EQ(CDlgProcCtrl::instance(), dialog);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(field->text(), q("50"));
    EXPECT_EQ(slider->value(), 5000);

    // The close button ends it; the next command makes a new one at the
    // reader's place.
    QPointer<CDlgProcCtrl> guard(dialog);
    dialog->close();
    EXPECT_EQ(CDlgProcCtrl::instance(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    renderer.pageStart = 200;
    renderer.layoutPage(false);
    r.view()->progressCommand();
    ASSERT_NE(CDlgProcCtrl::instance(), nullptr);
    EXPECT_EQ(CDlgProcCtrl::instance()->slider()->value(), 2496); // 200 x 10000 / 801
    EXPECT_EQ(CDlgProcCtrl::instance()->percentField()->text(), q("24.96"));
}

// ---- Settings --------------------------------------------------------------------

TEST(DialogSettings, StepButtonsClamp)
{
    using namespace settings;
    const struct {
        int (*stepper)(int, int);
        int from;
        int delta;
        int to;
    } steps[] = {
        {stepFontSize, 144, 1, 144},    {stepFontSize, 8, -1, 8},        {stepFontSize, 16, 1, 17},
        {stepFontSize, 5, 1, 6},        {stepFontSize, 200, -1, 199}, // a clamp only in the step's direction
        {stepMargin, 0, -1, 0},         {stepMargin, 100, 1, 100},       {stepMargin, 150, -1, 149},
        {stepLineSpacing, -1, 1, 0},    {stepLineSpacing, 0, -1, -1},    {stepLineSpacing, -1, -1, -1},
        {stepLineSpacing, 100, 1, 100}, {stepFontSize, INT_MAX, 1, 144}, {stepMargin, INT_MIN, -1, 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(s.stepper(s.from, s.delta), s.to) << s.from << " " << s.delta;
    EXPECT_EQ(lineSpacingText(-1), q("自动适配"));
    EXPECT_EQ(lineSpacingText(0), q("0"));
}

TEST(DialogSettings, StepsAndKeysChangeOnlyTheCopyAndApplyWithoutChangeKeepsTheFont)
{
    ReaderWindow r;
    PageRenderer& renderer = theReader().renderer();
    renderer.bodyFont.height = -16;
    renderer.bodyFont.weight = platform::LogFont::WeightNormal;
    renderer.bodyFont.setFaceName(u"宋体");
    const platform::LogFont before = renderer.bodyFont;
    ASSERT_EQ(renderer.lineSpacing, -1);
    const int margin = renderer.margin;

    CDlgSysSeting* dialog = openSettings(r);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), q("设置"));
    QLineEdit* size = dialog->field("fontSize");
    QLineEdit* spacing = dialog->field("lineSpacing");
    EXPECT_EQ(dialog->field("fontDescription")->text(), q("宋体 16 正常"));
    EXPECT_EQ(size->text(), q("16"));
    EXPECT_EQ(spacing->text(), q("自动适配"));
    EXPECT_EQ(dialog->field("margin")->text(), QString::number(margin));
    EXPECT_EQ(dialog->field("windowTitle")->text(), q("默认"));

    // Automatic spacing is one step below 0 pixels, and the lowest.
    const std::pair<const char*, const char*> spacingSteps[] = {
        {"spacingUp", "0"}, {"spacingDown", "自动适配"}, {"spacingDown", "自动适配"}};
    for (const auto& [button, text] : spacingSteps) {
        QTest::mouseClick(dialog->button(button), Qt::LeftButton);
        EXPECT_EQ(spacing->text(), q(text)) << button;
    }

    // A step shows the copy: the typed 20 is replaced by 16 + 1.
    typeInto(size, q("20"));
    QTest::mouseClick(dialog->button("sizeUp"), Qt::LeftButton);
    EXPECT_EQ(size->text(), q("17"));

    // Enter ends nothing; the command shows the same dialog with its edits.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(size, key);
        EXPECT_TRUE(dialog->isVisible()) << key;
    }
    r.view()->settingsCommand();
    EXPECT_EQ(CDlgSysSeting::instance(), dialog);
    EXPECT_EQ(size->text(), q("17"));
    EXPECT_EQ(renderer.bodyFont.height, -16); // nothing applied yet

    // Back to 16 and applied: the font record stays as it was.
    QTest::mouseClick(dialog->button("sizeDown"), Qt::LeftButton);
    applySettingsDialog(dialog);
    EXPECT_TRUE(sameRecord(renderer.bodyFont, before));
    EXPECT_EQ(renderer.bodyFont.height, -16);
    EXPECT_EQ(renderer.lineSpacing, -1);
    EXPECT_EQ(renderer.margin, margin);
    EXPECT_TRUE(renderer.windowTitle.empty());
    EXPECT_TRUE(testutil::fileExists(r.dataFile("bkcache/sys.cfg")));
}

TEST(DialogSettings, FontColoursMarginAndTitleAreAppliedAndSaved)
{
    ReaderWindow r;
    PageRenderer& renderer = theReader().renderer();
    const int margin = renderer.margin;
    CDlgSysSeting* dialog = openSettings(r);
    ASSERT_NE(dialog, nullptr);

    // A bold font from the font dialog.
    bool fontAsked = false;
    uitest::answerNextModal<QFontDialog>([&](QFontDialog* d) {
        fontAsked = true;
        // It opens on the face that draws the page (宋体 is Noto Serif CJK
        // here) at the same size in (whole) points.
        EXPECT_EQ(d->currentFont().family(), QStringLiteral("Noto Serif CJK SC"));
        const int pixels = platform::toQFont(theReader().renderer().bodyFont).pixelSize();
        EXPECT_NEAR(d->currentFont().pointSizeF(), pixels * 72.0 / d->logicalDpiY(), 0.5);
        d->setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
        // With Qt's Chinese texts the dialog names the style it was given in
        // Chinese and no longer finds it in its list: the style is picked in
        // the list, as the reader picks it.
        for (QListView* list : d->findChildren<QListView*>()) {
            const QModelIndexList bold = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                              QStringLiteral("Bold"), 1, Qt::MatchExactly);
            if (!bold.isEmpty())
                list->setCurrentIndex(bold.first());
        }
        d->accept();
    });
    QTest::mouseClick(dialog->button("fontButton"), Qt::LeftButton);
    ASSERT_TRUE(fontAsked);
    EXPECT_TRUE(dialog->field("fontDescription")->text().endsWith(q(" 粗体")));
    EXPECT_GE(dialog->values().font.weight, platform::LogFont::WeightBold);
    const int chosenSize = dialog->values().fontSize;
    EXPECT_EQ(dialog->field("fontSize")->text(), QString::number(chosenSize));

    // The text swatch's bottom-right corner takes a click; one pixel further
    // is outside. Cancelling the background's dialog changes nothing.
    const QRect text = dialog->textSwatch()->geometry();
    const QRect back = dialog->backSwatch()->geometry();
    EXPECT_EQ(text.size(), QSize(ColourSwatch::kWidth, ColourSwatch::kHeight));
    int asked = 0;
    uitest::answerNextModal<QColorDialog>([&](QColorDialog* d) {
        ++asked;
        EXPECT_EQ(d->currentColor(), QColor(Qt::black));
        d->setCurrentColor(QColor(200, 10, 20));
        d->accept();
    });
    clickAt(dialog, text.bottomRight());
    EXPECT_EQ(asked, 1);
    QTimer* stray = uitest::answerNextModal<QColorDialog>([&](QColorDialog* d) {
        ++asked;
        d->reject();
    });
    clickAt(dialog, text.bottomRight() + QPoint(1, 0));
    QTest::qWait(100);
    EXPECT_EQ(asked, 1);
    clickAt(dialog, back.topLeft()); // answered by the waiting watcher
    EXPECT_EQ(asked, 2);
    if (asked < 2)
        delete stray;
    EXPECT_EQ(dialog->values().textColor, platform::makeColorRef(200, 10, 20));
    EXPECT_EQ(dialog->values().backColor, 0xFFFFFFu);
    EXPECT_EQ(uitest::countPixels(dialog->grab().toImage(), text, qRgb(200, 10, 20)), text.width() * text.height());

    // An emptied size field is reported and ends the reading: the typed
    // margin and title are not taken, the stepped margin and the rest are.
    QTest::mouseClick(dialog->button("marginUp"), Qt::LeftButton);
    typeInto(dialog->field("margin"), q("50"));
    typeInto(dialog->field("windowTitle"), q("不会读到"));
    typeInto(dialog->field("fontSize"), QString());
    QString message;
    uitest::answerNextModal<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });
    applySettingsDialog(dialog);
    EXPECT_EQ(message, q("请输入一个整数。"));
    EXPECT_GE(renderer.bodyFont.weight, platform::LogFont::WeightBold);
    EXPECT_EQ(-renderer.bodyFont.height, chosenSize);
    EXPECT_EQ(renderer.textColor, platform::makeColorRef(200, 10, 20));
    EXPECT_EQ(renderer.margin, margin + 1);
    EXPECT_TRUE(renderer.windowTitle.empty());

    // A typed title and margin are applied; "默认" or an empty title brings the
    // default caption back.
    dialog = openSettings(r);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field("margin")->text(), QString::number(margin + 1));
    typeInto(dialog->field("windowTitle"), q("我的书"));
    typeInto(dialog->field("margin"), q("20"));
    applySettingsDialog(dialog);
    EXPECT_EQ(U(renderer.windowTitle), "我的书");
    EXPECT_EQ(renderer.margin, 20);
    EXPECT_EQ(r.frame()->windowTitle(), q("我的书"));
    for (const char* title : {"默认", ""}) {
        renderer.windowTitle = W("我的书");
        dialog = openSettings(r);
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->field("windowTitle"), q(title));
        applySettingsDialog(dialog);
        EXPECT_TRUE(renderer.windowTitle.empty()) << title;
        EXPECT_EQ(r.frame()->windowTitle(), q("墨舟TXT阅读器  -  开心墨舟每一天")) << title;
    }

    // What was applied comes back from the settings file after a restart.
    renderer.windowTitle = W("我的书");
    dialog = openSettings(r);
    ASSERT_NE(dialog, nullptr);
    applySettingsDialog(dialog);
    r.quit();
    ::Reader restarted;
    restarted.loadSettingsFile();
    const PageRenderer& loaded = restarted.renderer();
    EXPECT_EQ(loaded.margin, 20);
    EXPECT_EQ(loaded.textColor, platform::makeColorRef(200, 10, 20));
    EXPECT_EQ(-loaded.bodyFont.height, chosenSize);
    EXPECT_GE(loaded.bodyFont.weight, platform::LogFont::WeightBold);
    EXPECT_EQ(U(loaded.windowTitle), "我的书");
}

TEST(DialogSettings, CloseButtonAndEscapeDiscard)
{
    ReaderWindow r;
    PageRenderer& renderer = theReader().renderer();
    const int margin = renderer.margin;
    const platform::LogFont font = renderer.bodyFont;
    const TypesetOptions typeset = renderer.typesetOptions();
    for (const char* way : {"close button", "Escape"}) {
        SCOPED_TRACE(way);
        CDlgSysSeting* dialog = openSettings(r);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->button("marginUp"), Qt::LeftButton);
        QTest::mouseClick(dialog->button("sizeUp"), Qt::LeftButton);
        typeInto(dialog->field("windowTitle"), q("标题"));
        dialog->punctuationBox()->click(); // shown on the page at once
        ASSERT_NE(renderer.typesetOptions(), typeset);
        dialog->reopenLastBookBox()->click();

        QPointer<CDlgSysSeting> guard(dialog);
        if (way == std::string("Escape"))
            QTest::keyClick(dialog->field("windowTitle"), Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_EQ(CDlgSysSeting::instance(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
        EXPECT_EQ(renderer.margin, margin);
        EXPECT_TRUE(sameRecord(renderer.bodyFont, font));
        EXPECT_TRUE(renderer.windowTitle.empty());
        EXPECT_EQ(renderer.typesetOptions(), typeset);
        EXPECT_FALSE(testutil::fileExists(r.dataFile("bkcache/sys.cfg")));
        EXPECT_FALSE(testutil::fileExists(r.dataFile("display.cfg")));

        // The next command starts from the renderer again.
        dialog = openSettings(r);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->field("margin")->text(), QString::number(margin));
        EXPECT_FALSE(dialog->reopenLastBookBox()->isChecked());
        dialog->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return CDlgSysSeting::instance() == nullptr; }, 5000));
    }
}

TEST(DialogSettings, TheLastBookReopensAtStartOnlyWhenChosen)
{
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    int place = 0;
    {
        uitest::ReaderOn r(data, {QString::fromStdString(path)});
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(r.frame()->view(), Qt::Key_Space);
        place = theReader().renderer().pageStart;
        ASSERT_GT(place, 0);
    }
    // Off by default: the window starts empty.
    {
        uitest::ReaderOn r(data);
        QTest::qWait(200);
        EXPECT_TRUE(theReader().book().title.empty());
        EXPECT_TRUE(theReader().renderer().lines.empty());
        r.frame()->view()->settingsCommand();
        CDlgSysSeting* dialog = CDlgSysSeting::instance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->reopenLastBookBox()->text(), q("启动时打开上次阅读的书"));
        EXPECT_FALSE(dialog->reopenLastBookBox()->isChecked());
        dialog->reopenLastBookBox()->click();
        applySettingsDialog(dialog);
    }
    // Chosen: the last book comes back at its place; a book named on the
    // command line is still the one opened.
    {
        uitest::ReaderOn r(data);
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        EXPECT_EQ(theReader().renderer().pageStart, place);
        EXPECT_FALSE(theReader().renderer().lines.empty());
    }
    const std::string other = testutil::copyBook(books, "aqzhengzhuan_pg25332.txt");
    {
        uitest::ReaderOn r(data, {QString::fromStdString(other)});
        ASSERT_TRUE(uitest::waitForTitle("aqzhengzhuan_pg25332"));
        QTest::qWait(200);
        EXPECT_EQ(testutil::U(theReader().book().title), "aqzhengzhuan_pg25332");
    }
    // The last book gone: the status bar says so and the window stays empty.
    ASSERT_EQ(::unlink(other.c_str()), 0);
    {
        uitest::ReaderOn r(data);
        QStatusBar* bar = r.frame()->statusBar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->currentMessage().isEmpty(); }, 5000));
        EXPECT_TRUE(bar->currentMessage().startsWith(q("上次阅读的书"))) << bar->currentMessage().toStdString();
        EXPECT_TRUE(bar->currentMessage().contains(q("文件不存在"))) << bar->currentMessage().toStdString();
        EXPECT_TRUE(theReader().book().title.empty());
        // The choice stays, and 确定 with it unchanged keeps it.
        r.frame()->view()->settingsCommand();
        CDlgSysSeting* dialog = CDlgSysSeting::instance();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->reopenLastBookBox()->isChecked());
        applySettingsDialog(dialog);
        DisplayPrefs prefs;
        loadDisplayPrefs(prefs);
        EXPECT_TRUE(prefs.reopenLastBook);
    }
}
