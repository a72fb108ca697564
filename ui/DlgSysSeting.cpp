/*
 * Holds the settings dialog, whose single open instance instance() returns. values_ is a
 * ReadingSettings copy taken from the renderer. The step buttons, the font picker and the swatches
 * change values_, and showValues writes it back into the fields; typed text is read only by 确定.
 * The typeset controls work differently: each change goes straight to the renderer through
 * putTypeset and lays the page out again. closeEvent puts the typeset and the page start back when
 * 确定 was not used. applyAndClose applies two pages, reading mode and values_, saves display
 * choices and preferences, then closes, and the dialog deletes itself.
 */
#include "ui/DlgSysSeting.h"

#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "store/DisplayPrefs.h"
#include "ui/Commands.h"
#include "ui/FontPicker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

#include <climits>
#include <cstring>
#include <iterator>

namespace {

// The open dialog: set by the constructor, cleared by closeEvent or the destructor, read by
// instance().
CDlgSysSeting* single = nullptr;

// The renderer keeps an empty title for this; fromRenderer shows it as 默认 and applyTo turns 默认
// back into empty.
constexpr char16_t kDefaultTitle[] = u"默认";
constexpr const char* kNotAnInteger = "请输入一个整数。";
// Widths of the fields in characters of the dialog's font.
constexpr int kNumberFieldChars = 8;
constexpr int kWideFieldChars = 26;

QString u8(const char* s) { return QString::fromUtf8(s); }

// "+" is clamped only at the top and "-" only at the bottom: a value taken
// from the renderer beyond the other end moves by one step.
int clampStep(int value, int delta, int low, int high)
{
    // The sum is taken in 64 bits, so value INT_MAX with +1 cannot overflow. For example, with low
    // 1 and high 10, a value of 15 goes to 10 on "+" and to 14 on "-".
    const int64_t v = int64_t(value) + delta;
    if (delta > 0)
        return v > high ? high : int(v);
    return v < low ? low : int(v);
}

// The field width for n characters of the widget's font.
int widthForChars(const QWidget* w, int n) { return w->fontMetrics().averageCharWidth() * n; }

// A button that Enter never presses: only a click or Space on it when focused.
QPushButton* makeButton(const char* text, const QString& name)
{
    auto* b = new QPushButton(u8(text));
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeField(const char* name, int chars, bool readOnly)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    // The width counts characters of the field's own font.
    e->setMinimumWidth(widthForChars(e, chars));
    return e;
}

// A row's label, right-aligned in the first column.
void addLabel(QGridLayout* grid, const char* text, int row)
{
    grid->addWidget(new QLabel(u8(text)), row, 0, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

// ---- Values ---------------------------------------------------------------------

namespace settings {

ReadingSettings fromRenderer(const PageRenderer& renderer)
{
    // takeFont fills the font, its size and whether its height was stored negative.
    ReadingSettings v;
    takeFont(v, renderer.bodyFont);
    v.margin = renderer.margin;
    v.lineSpacing = renderer.lineSpacing;
    v.backColor = renderer.backColor;
    v.textColor = renderer.textColor;
    v.windowTitle = renderer.windowTitle.empty() ? bs::wstring(kDefaultTitle) : renderer.windowTitle;
    return v;
}

void takeFont(ReadingSettings& values, const platform::LogFont& font)
{
    values.font = font;
    // The sign is kept apart from the size the form shows. For example, height -16 gives fontSize
    // 16 with heightWasNegative set, and applyTo writes -16 back.
    values.heightWasNegative = font.height < 0;
    // A height read from a file may be INT_MIN, whose magnitude has no int.
    values.fontSize = font.height == INT_MIN ? INT_MAX : font.height < 0 ? -font.height : font.height;
}

void applyTo(const ReadingSettings& values, PageRenderer& renderer)
{
    renderer.backColor = values.backColor;
    renderer.textColor = values.textColor;
    renderer.margin = values.margin;
    renderer.lineSpacing = values.lineSpacing;

    platform::LogFont font = values.font;
    // The stored sign is put back on the size, which may have been typed or stepped.
    font.height = values.heightWasNegative ? -values.fontSize : values.fontSize;
    uint8_t wanted[platform::LogFont::RecordSize];
    uint8_t current[platform::LogFont::RecordSize];
    font.toBytes(wanted);
    renderer.bodyFont.toBytes(current);
    // bodyFont is assigned only when its byte record differs from the wanted one, so an unchanged
    // font is left exactly as the renderer holds it.
    if (std::memcmp(wanted, current, sizeof wanted) != 0)
        renderer.bodyFont = font;
    renderer.clampSettings(); // typed values are held to what a restart would read back

    // An empty title and one equal to 默认 both clear the renderer's title.
    if (!values.windowTitle.empty() && values.windowTitle != bs::wstring(kDefaultTitle))
        renderer.windowTitle = values.windowTitle;
    else
        renderer.windowTitle.clear();
}

QString fontDescription(const ReadingSettings& values)
{
    // faceName is read as faceLength() UTF-16 units.
    const QString face = QString(reinterpret_cast<const QChar*>(values.font.faceName), values.font.faceLength());
    const char* weight = values.font.weight >= platform::LogFont::WeightBold ? "粗体" : "正常";
    // For example, a bold face at size 16 reads as the face name, then " 16 粗体".
    return face + QStringLiteral(" %1 ").arg(values.fontSize) + u8(weight);
}

// A negative spacing is shown as automatic instead of a number.
QString lineSpacingText(int lineSpacing) { return lineSpacing < 0 ? u8("自动适配") : QString::number(lineSpacing); }

int stepFontSize(int size, int delta) { return clampStep(size, delta, kMinFontSize, kMaxFontSize); }

int stepLineSpacing(int spacing, int delta) { return clampStep(spacing, delta, kAutoSpacing, kMaxSpacing); }

int stepMargin(int margin, int delta) { return clampStep(margin, delta, kMinMargin, kMaxMargin); }

} // namespace settings

// ---- Swatch ---------------------------------------------------------------------

ColourSwatch::ColourSwatch(platform::ColorRef colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    // WA_OpaquePaintEvent fits because paintEvent fills the whole rect, so Qt need not clear it
    // first.
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourSwatch::setColour(platform::ColorRef colour)
{
    colour_ = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), platform::QtDeviceContext::toQColor(colour_));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event)
{
    // Only a left press inside the swatch emits clicked; other presses go to QWidget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    else
        QWidget::mousePressEvent(event);
}

// ---- Dialog ---------------------------------------------------------------------

CDlgSysSeting::CDlgSysSeting(Reader& reader, QWidget* parent)
    : QDialog(parent), reader_(reader), values_(settings::fromRenderer(reader_.renderer()))
{
    // A second dialog replaces the first here; each one clears the pointer only when it still
    // points to itself.
    single = this;
    setObjectName("settingsDialog");
    setWindowTitle(u8("设置"));

    auto* grid = new QGridLayout(this);
    addAppearanceRows(grid);
    // Rows 7 to 9 follow the seven appearance rows and span all five columns: label, "-", field,
    // "+" and unit.
    grid->addWidget(makeTypesetGroup(), 7, 0, 1, 5);
    grid->addWidget(makeReopenLastBookBox(), 8, 0, 1, 5);
    QPushButton* apply = makeButton("确定", QStringLiteral("applyButton"));
    grid->addWidget(apply, 9, 0, 1, 5, Qt::AlignHCenter);
    connect(apply, &QPushButton::clicked, this, &CDlgSysSeting::applyAndClose);

    // The typeset and page start are captured before any control can change them, so closeEvent
    // can restore them.
    typesetBefore_ = reader_.renderer().typesetOptions();
    pageStartBefore_ = reader_.renderer().pageStart;
    // showTypeset raises showingTypeset_, so the combos' and boxes' change signals it causes are
    // not sent back to the renderer.
    showTypeset(typesetBefore_);
    showValues();
}

// A value with its step buttons.
struct CDlgSysSeting::StepRow {
    const char* text; // the label
    const char* name; // the buttons' names: name + "Down", name + "Up"
    const char* fieldName;
    // One of settings::stepFontSize, stepLineSpacing or stepMargin, called by step with the delta.
    int (*stepper)(int, int);
    bool digitsOnly; // typed, else shown only
    bool pixels;     // the unit follows the field
};

// Rows 0 to 6: the font, its size, the line spacing, the colours, the margin
// and the window title.
void CDlgSysSeting::addAppearanceRows(QGridLayout* grid)
{
    QPushButton* font = makeButton("字体", QStringLiteral("fontButton"));
    grid->addWidget(font, 0, 0);
    connect(font, &QPushButton::clicked, this, &CDlgSysSeting::chooseFont);
    description_ = makeField("fontDescription", kWideFieldChars, true);
    grid->addWidget(description_, 0, 1, 1, 4);

    // Size and margin are typed and read back by readFields. Spacing can only be stepped, because
    // its automatic value is shown as text.
    size_ = addStepRow(grid, 1, {"文字大小:", "size", "fontSize", settings::stepFontSize, true, false},
                       values_.fontSize);
    spacing_ = addStepRow(grid, 2, {"行间距:", "spacing", "lineSpacing", settings::stepLineSpacing, false, true},
                          values_.lineSpacing);
    textSwatch_ = addSwatchRow(grid, 3, "文字颜色:", "textSwatch", values_.textColor);
    backSwatch_ = addSwatchRow(grid, 4, "背景颜色:", "backSwatch", values_.backColor);
    margin_ = addStepRow(grid, 5, {"边距:", "margin", "margin", settings::stepMargin, true, true}, values_.margin);

    addLabel(grid, "软件标题", 6);
    title_ = makeField("windowTitle", kWideFieldChars, false);
    grid->addWidget(title_, 6, 1, 1, 4);
}

// The label, "-", the field, "+" and, for pixels, the unit. Returns the field.
QLineEdit* CDlgSysSeting::addStepRow(QGridLayout* grid, int row, const StepRow& spec, int& value)
{
    addLabel(grid, spec.text, row);
    // The pointer is copied out because spec may be a temporary made at the call, and the lambda
    // must not refer to it.
    int (*stepper)(int, int) = spec.stepper;
    for (int delta : {-1, 1}) {
        QPushButton* b = makeButton(delta < 0 ? "-" : "+", QLatin1String(spec.name) + (delta < 0 ? "Down" : "Up"));
        // The width is twice the font's line height.
        b->setFixedWidth(b->fontMetrics().height() * 2);
        grid->addWidget(b, row, delta < 0 ? 1 : 3);
        // value refers to a member of values_, which lives as long as the dialog and its buttons.
        connect(b, &QPushButton::clicked, this, [this, &value, delta, stepper] { step(value, delta, stepper); });
    }
    QLineEdit* e = makeField(spec.fieldName, kNumberFieldChars, !spec.digitsOnly);
    // The validator accepts only digits, so a minus sign cannot be typed. An empty field passes
    // the validator and is refused later by readInteger.
    if (spec.digitsOnly)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    grid->addWidget(e, row, 2);
    if (spec.pixels)
        grid->addWidget(new QLabel(u8("像素")), row, 4);
    return e;
}

// A colour painted in its swatch, which asks for a new one.
ColourSwatch* CDlgSysSeting::addSwatchRow(QGridLayout* grid, int row, const char* text, const char* name,
                                          platform::ColorRef& colour)
{
    addLabel(grid, text, row);
    auto* swatch = new ColourSwatch(colour);
    swatch->setObjectName(name);
    grid->addWidget(swatch, row, 1, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    // colour refers to values_.textColor or values_.backColor.
    connect(swatch, &ColourSwatch::clicked, this, [this, &colour, swatch] { pickColour(colour, swatch); });
    return swatch;
}

// 排版: how paragraphs are set; each change shows on the page at once.
QGroupBox* CDlgSysSeting::makeTypesetGroup()
{
    auto* typeset = new QGroupBox(u8("排版"));
    typeset->setObjectName("typesetGroup");
    auto* grid = new QGridLayout(typeset);
    addLabel(grid, "段首缩进:", 0);
    grid->addLayout(makeIndentRow(), 0, 1);
    addLabel(grid, "段间距:", 1);
    paragraphSpacing_ = makeTypesetCombo("paragraphSpacingBox", {});
    for (const char* name : settings::kSpacingNames)
        paragraphSpacing_->addItem(u8(name));
    grid->addWidget(paragraphSpacing_, 1, 1, Qt::AlignLeft);
    addLabel(grid, "合并断行:", 2);
    join_ = makeTypesetCombo("joinBox", {"关闭", "自动", "开启"});
    join_->setToolTip(u8("把硬换行的段落接回一段；自动：看起来是硬换行的书才合并"));
    grid->addWidget(join_, 2, 1, Qt::AlignLeft);
    punctuation_ = new QCheckBox(u8("标点避头尾"));
    punctuation_->setObjectName("punctuationBox");
    punctuation_->setToolTip(u8("逗号、句号、后引号等不出现在行首，前引号、书名号等不出现在行尾"));
    connect(punctuation_, &QCheckBox::toggled, this, &CDlgSysSeting::typesetChanged);
    justify_ = new QCheckBox(u8("两端对齐"));
    justify_->setObjectName("justifyBox");
    justify_->setToolTip(u8("段落中的每一行都排满到右边距，段末行除外"));
    connect(justify_, &QCheckBox::toggled, this, &CDlgSysSeting::typesetChanged);
    auto* marks = new QHBoxLayout;
    marks->addWidget(punctuation_);
    marks->addWidget(justify_);
    marks->addStretch();
    grid->addLayout(marks, 3, 1);
    QPushButton* recommended = makeButton("推荐排版", QStringLiteral("recommendedTypesetButton"));
    recommended->setToolTip(u8("统一缩进两字、段间距半行、自动合并断行、标点避头尾、两端对齐"));
    // showTypeset silences typesetChanged, so the recommended options are put to the renderer
    // explicitly.
    connect(recommended, &QPushButton::clicked, this, [this] {
        showTypeset(TypesetOptions::recommended());
        putTypeset(TypesetOptions::recommended());
    });
    grid->addWidget(recommended, 4, 1, Qt::AlignLeft);
    addLabel(grid, "双页:", 5);
    grid->addLayout(makeTwoPagesRow(), 5, 1);
    addLabel(grid, "阅读方式:", 6);
    readingMode_ = new QComboBox;
    readingMode_->setObjectName("readingModeBox");
    for (const char* name : texts::kReadingModeNames)
        readingMode_->addItem(u8(name));
    // The reading mode is only shown here; it is applied by applyAndClose.
    readingMode_->setCurrentIndex(reader_.renderer().readingMode().mode);
    readingMode_->setToolTip(u8("翻页：一次一页；滚动：文字连成一列，跨章节连续滚动"));
    grid->addWidget(readingMode_, 6, 1, Qt::AlignLeft);
    return typeset;
}

QHBoxLayout* CDlgSysSeting::makeTwoPagesRow()
{
    const TwoPages& now = reader_.renderer().twoPages();
    twoPages_ = new QComboBox;
    twoPages_->setObjectName("twoPagesBox");
    for (const char* name : texts::kTwoPagesNames)
        twoPages_->addItem(u8(name));
    twoPages_->setCurrentIndex(now.mode);
    twoPages_->setToolTip(u8("并排显示两页，一次翻两页"));
    twoPagesWidth_ = new QSpinBox;
    twoPagesWidth_->setObjectName("twoPagesWidthBox");
    twoPagesWidth_->setRange(TwoPages::kMinMinWidth, TwoPages::kMaxMinWidth);
    // Each step is 100 pixels.
    twoPagesWidth_->setSingleStep(100);
    twoPagesWidth_->setPrefix(u8("阅读区宽于 "));
    twoPagesWidth_->setSuffix(u8(" 像素时"));
    twoPagesWidth_->setValue(now.minWidth);
    // The minimum width matters only in Auto mode; the lambda keeps the spin box in step with the
    // combo. Two pages, like the reading mode, waits for 确定.
    twoPagesWidth_->setEnabled(now.mode == TwoPages::Auto);
    connect(twoPages_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int mode) { twoPagesWidth_->setEnabled(mode == TwoPages::Auto); });
    auto* row = new QHBoxLayout;
    row->addWidget(twoPages_);
    row->addWidget(twoPagesWidth_);
    row->addStretch();
    return row;
}

// The indent (as the file / normalised) and its width in em.
QHBoxLayout* CDlgSysSeting::makeIndentRow()
{
    indent_ = makeTypesetCombo("indentBox", {"保持原样", "统一缩进"});
    indentEms_ = new QSpinBox;
    indentEms_->setObjectName("indentEmsBox");
    indentEms_->setRange(TypesetOptions::kMinIndentEms, TypesetOptions::kMaxIndentEms);
    indentEms_->setSuffix(u8(" 字"));
    // The indent width takes effect on the page at once, as every typeset control does.
    connect(indentEms_, qOverload<int>(&QSpinBox::valueChanged), this, &CDlgSysSeting::typesetChanged);
    auto* row = new QHBoxLayout;
    row->addWidget(indent_);
    row->addWidget(indentEms_);
    row->addStretch();
    return row;
}

QComboBox* CDlgSysSeting::makeTypesetCombo(const char* name, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    for (const char* item : items)
        box->addItem(u8(item));
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDlgSysSeting::typesetChanged);
    return box;
}

// Kept in display.cfg with the other choices beyond sys.cfg; applied by 确定.
QCheckBox* CDlgSysSeting::makeReopenLastBookBox()
{
    reopenLastBook_ = new QCheckBox(u8("启动时打开上次阅读的书"));
    reopenLastBook_->setObjectName("reopenLastBookBox");
    reopenLastBook_->setToolTip(u8("没有在命令行指定书时，打开书架历史中的最后一本书，回到上次读到的地方"));
    // The stored preference is loaded only to show it; applyAndClose writes it back only when it
    // changed.
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    reopenLastBook_->setChecked(prefs.reopenLastBook);
    return reopenLastBook_;
}

CDlgSysSeting::~CDlgSysSeting()
{
    // The pointer may already belong to a newer dialog, or may have been cleared by closeEvent.
    if (single == this)
        single = nullptr;
}

CDlgSysSeting* CDlgSysSeting::instance() { return single; }

// The lookup is by object name, such as "sizeUp" or "marginDown" built by addStepRow.
QPushButton* CDlgSysSeting::button(const char* name) const { return findChild<QPushButton*>(name); }

QLineEdit* CDlgSysSeting::field(const char* name) const { return findChild<QLineEdit*>(name); }

void CDlgSysSeting::showValues()
{
    description_->setText(settings::fontDescription(values_));
    size_->setText(QString::number(values_.fontSize));
    spacing_->setText(settings::lineSpacingText(values_.lineSpacing));
    margin_->setText(QString::number(values_.margin));
    title_->setText(toQString(values_.windowTitle));
    textSwatch_->setColour(values_.textColor);
    backSwatch_->setColour(values_.backColor);
}

// showValues also rewrites the typed fields from values_, so a number typed but not yet read by 确定
// is replaced.
void CDlgSysSeting::step(int& value, int delta, int (*stepper)(int, int))
{
    value = stepper(value, delta);
    showValues();
}

void CDlgSysSeting::chooseFont()
{
    platform::LogFont font = values_.font;
    QtFontPicker picker(this);
    // A cancelled picker leaves values_ as it was.
    if (!picker.pick(font))
        return;
    settings::takeFont(values_, font);
    showValues();
}

void CDlgSysSeting::pickColour(platform::ColorRef& colour, ColourSwatch* swatch)
{
    QColorDialog dialog(platform::QtDeviceContext::toQColor(colour), this);
    dialog.setObjectName("colourDialog");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.currentColor();
    // Only red, green and blue are kept; any alpha chosen is dropped.
    colour = platform::makeColorRef(chosen.red(), chosen.green(), chosen.blue());
    swatch->setColour(colour);
}

bool CDlgSysSeting::readInteger(QLineEdit* edit, int& value)
{
    bool ok = false;
    // Base 10 after trimming; an empty field, other characters, or a number beyond int all fail.
    const int typed = edit->text().trimmed().toInt(&ok, 10);
    if (!ok) {
        // After the warning, focus returns to the field with its text selected so it can be typed
        // again.
        QMessageBox::warning(this, u8(texts::kFrameTitle), u8(kNotAnInteger), QMessageBox::Ok);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return false;
    }
    value = typed;
    return true;
}

void CDlgSysSeting::readFields()
{
    // Size is read before margin. If size fails, neither margin nor the title is read; if margin
    // fails, the size that was read is kept.
    if (!readInteger(size_, values_.fontSize) || !readInteger(margin_, values_.margin))
        return;
    values_.windowTitle = toWide(title_->text());
}

void CDlgSysSeting::applyAndClose()
{
    // A field that is not an integer has been reported; what was read before
    // it is applied with the rest of the copy as it stands.
    readFields();
    // Fields whose text was refused show values_ again.
    showValues();
    TwoPages two;
    two.mode = twoPages_->currentIndex();
    two.minWidth = twoPagesWidth_->value();
    // clamp keeps the mode and width to what TwoPages allows.
    two.clamp();
    ReadingMode mode;
    mode.mode = readingMode_->currentIndex();
    mode.clamp();
    // This is compared before setTwoPages, after which the two would be equal.
    const bool twoChanged = two != reader_.renderer().twoPages();
    reader_.renderer().setTwoPages(two);
    if (mode != reader_.renderer().readingMode())
        reader_.chooseReadingMode(mode); // for the book alone when it has a mode of its own
    settings::applyTo(values_, reader_.renderer());
    reader_.events().settingsChanged(); // laid out again with the metrics
    // applied_ must be set before close(), so closeEvent does not undo the typeset.
    applied_ = true;
    // The typeset was already put to the renderer while the dialog was open, so it is compared
    // with the snapshot taken when the dialog opened.
    if (reader_.renderer().typesetOptions() != typesetBefore_ || twoChanged)
        reader_.saveDisplayChoices();
    // display.cfg holds more than this choice: the rest is kept as stored.
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    // The file is written only when the choice differs from what is stored.
    if (prefs.reopenLastBook != reopenLastBook_->isChecked()) {
        prefs.reopenLastBook = reopenLastBook_->isChecked();
        saveDisplayPrefs(prefs);
    }
    // close() runs closeEvent, which schedules the dialog's deletion.
    close();
}

void CDlgSysSeting::showTypeset(const TypesetOptions& options)
{
    showingTypeset_ = true;
    // Index 1 of the indent combo is the normalised indent and index 0 is as the file has it;
    // typesetChanged maps them back the same way.
    indent_->setCurrentIndex(options.indent == TypesetOptions::IndentNormalised ? 1 : 0);
    indentEms_->setValue(options.indentEms);
    indentEms_->setEnabled(options.indent == TypesetOptions::IndentNormalised);
    int spacing = 0;
    for (int i = 0; i < int(std::size(settings::kSpacingChoices)); ++i)
        if (settings::kSpacingChoices[i] <= options.paragraphSpacing)
            spacing = i; // a value between two choices shows the one below
    paragraphSpacing_->setCurrentIndex(spacing);
    // The join combo's index is taken as the option's value; typesetChanged reads it back the same
    // way.
    join_->setCurrentIndex(options.join);
    punctuation_->setChecked(options.lineStartPunctuation);
    justify_->setChecked(options.justify);
    showingTypeset_ = false;
}

void CDlgSysSeting::typesetChanged()
{
    if (showingTypeset_)
        return;
    // Starting from the renderer's options keeps any option this dialog does not show.
    TypesetOptions options = reader_.renderer().typesetOptions();
    options.indent = indent_->currentIndex() == 1 ? TypesetOptions::IndentNormalised : TypesetOptions::IndentAsFile;
    options.indentEms = indentEms_->value();
    const int spacing = paragraphSpacing_->currentIndex();
    // An index out of range, such as -1 from an empty combo, leaves the spacing as it was.
    if (spacing >= 0 && spacing < int(std::size(settings::kSpacingChoices)))
        options.paragraphSpacing = settings::kSpacingChoices[spacing];
    // A combo with nothing selected gives -1, which counts as off.
    options.join = join_->currentIndex() < 0 ? TypesetOptions::JoinOff : join_->currentIndex();
    options.lineStartPunctuation = punctuation_->isChecked();
    options.justify = justify_->isChecked();
    indentEms_->setEnabled(options.indent == TypesetOptions::IndentNormalised);
    putTypeset(options);
}

void CDlgSysSeting::putTypeset(const TypesetOptions& options)
{
    PageRenderer& renderer = reader_.renderer();
    // An unchanged set of options does not lay the page out again.
    if (renderer.typesetOptions() == options)
        return;
    renderer.setTypeset(options);
    renderer.layoutPage(false); // the page keeps its first line
    reader_.events().pageUpdated();
}

void CDlgSysSeting::closeEvent(QCloseEvent* event)
{
    // Applied or not, the dialog ends here; closed without 确定, the page is
    // set as it was.
    if (!applied_ && reader_.renderer().typesetOptions() != typesetBefore_) {
        // The old first line is put back before putTypeset, so its layout starts the page where it
        // was when the dialog opened.
        reader_.renderer().pageStart = pageStartBefore_;
        putTypeset(typesetBefore_);
    }
    event->accept();
    if (single == this)
        single = nullptr;
    // The dialog deletes itself once closed, so no pointer to it should be kept past this point;
    // instance() is already cleared.
    deleteLater();
}
