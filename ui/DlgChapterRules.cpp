#include "ui/DlgChapterRules.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "ui/ChapterPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Ready rules to start from: what they find, and the pattern.
struct Example {
    const char* label;
    const char* pattern;
};
const Example kExamples[] = {
    {"第十二章、第3回、第一节、第二卷", R"(^\s*第[0-9一二三四五六七八九十百千零〇两]+[章回节卷])"},
    {"Chapter 12", R"(^\s*Chapter\s+\d+)"},
    {"卷一、卷十二", R"(^\s*卷[一二三四五六七八九十]+)"},
    {"1、 2. 3．", R"(^\s*\d+[、.．])"},
};

// A message in the preview stands out from the count.
const char* const kMessageStyle = "color: #c00000;";
// Room for a pattern and a title in the form.
constexpr int kFieldWidthChars = 44;
// The family list's columns: kind, lines, verdict, examples; room for a
// book's families and for their verdicts.
constexpr int kFamilyColumns = 4;
constexpr int kVerdictColumn = 2;
constexpr int kExamplesColumn = 3;
constexpr int kFamilyListRows = 9;
constexpr int kFamilyListWidthChars = 110;
constexpr int kFamilyKey = Qt::UserRole;
// Between the examples of a family.
const char* const kExampleSeparator = "　／　";

bool sameChoices(const FamilyChoices& a, const FamilyChoices& b)
{
    if (a.count() != b.count())
        return false;
    for (uint32_t i = 0; i < a.count(); ++i)
        if (a[i].key != b[i].key || a[i].keep != b[i].keep)
            return false;
    return true;
}

// Text the previews read when no book is open: a custom pattern is still
// checked.
const char16_t kNoText[1] = {0};

} // namespace

CDlgChapterRules::CDlgChapterRules(Reader& reader, QWidget* parent)
    : QDialog(parent), reader_(reader), preview_(new ChapterPreview(this))
{
    setObjectName("chapterRulesDialog");
    setWindowTitle(u8("章节规则"));
    const BookText& book = reader_.book();
    text_ = book.text.empty() ? kNoText : book.text.data();
    length_ = book.text.length();
    choices_ = reader_.session().familyChoices();

    QGroupBox* kinds = makeKindsBox();
    familyBox_ = makeFamiliesBox();
    QGroupBox* previewBox = makePreviewBox();
    default_ = new QCheckBox(u8("用作新书的默认规则"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(u8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(u8("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addWidget(familyBox_, 1);
    layout->addWidget(previewBox, 1);
    layout->addWidget(default_);
    layout->addWidget(buttons_);

    // The rule of the book on screen.
    const ChapterRules current = reader_.session().chapterRules();
    pattern_->setText(toQString(current.pattern));
    (current.kind == ChapterRules::Custom  ? custom_
     : current.kind == ChapterRules::Basic ? basic_
                                           : smart_)
        ->setChecked(true);
    pattern_->setEnabled(current.kind == ChapterRules::Custom);
    examples_->setEnabled(current.kind == ChapterRules::Custom);
    familyBox_->setVisible(current.kind == ChapterRules::Smart);

    connectForm();
    startPreview();
}

QGroupBox* CDlgChapterRules::makeKindsBox()
{
    auto* kinds = new QGroupBox(u8("识别方式"));
    smart_ = new QRadioButton(u8("智能识别（推荐）"));
    basic_ = new QRadioButton(u8("基本规则"));
    custom_ = new QRadioButton(u8("自定义：正则表达式，与每一行匹配"));
    pattern_ = new QLineEdit;
    pattern_->setObjectName("chapterPattern");
    pattern_->setPlaceholderText(u8("例如 ^\\s*第\\d+章"));
    pattern_->setMinimumWidth(pattern_->fontMetrics().averageCharWidth() * kFieldWidthChars);
    examples_ = new QComboBox;
    examples_->setObjectName("chapterExamples");
    examples_->addItem(u8("选择示例…"));
    for (const Example& e : kExamples)
        examples_->addItem(u8(e.label) + "    " + u8(e.pattern), u8(e.pattern));
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(new QLabel(u8("示例：")));
    exampleRow->addWidget(examples_, 1);
    auto* kindLayout = new QVBoxLayout(kinds);
    kindLayout->addWidget(smart_);
    kindLayout->addWidget(basic_);
    kindLayout->addWidget(custom_);
    kindLayout->addWidget(pattern_);
    kindLayout->addLayout(exampleRow);
    return kinds;
}

QGroupBox* CDlgChapterRules::makeFamiliesBox()
{
    auto* box = new QGroupBox(u8("标题的类型：勾选的列入目录"));
    families_ = new QTreeWidget;
    families_->setObjectName("chapterFamilies");
    families_->setColumnCount(kFamilyColumns);
    families_->setHeaderLabels({u8("类型"), u8("行数"), u8("判断"), u8("例子")});
    families_->setRootIsDecorated(false);
    families_->setSelectionMode(QAbstractItemView::NoSelection);
    families_->setAccessibleName(u8("标题的类型"));
    families_->setMinimumWidth(families_->fontMetrics().averageCharWidth() * kFamilyListWidthChars);
    families_->setMinimumHeight(families_->fontMetrics().height() * kFamilyListRows);
    resetFamilies_ = new QPushButton(u8("恢复自动"));
    resetFamilies_->setObjectName("chapterFamiliesReset");
    resetFamilies_->setToolTip(u8("不再按手动的勾选，由智能识别决定每一类"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(resetFamilies_);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(families_);
    layout->addLayout(row);
    return box;
}

QGroupBox* CDlgChapterRules::makePreviewBox()
{
    auto* previewBox = new QGroupBox(u8("预览"));
    status_ = new QLabel;
    status_->setObjectName("chapterPreviewStatus");
    status_->setTextFormat(Qt::PlainText); // a pattern's error quotes the pattern
    status_->setWordWrap(true);
    titles_ = new QListWidget;
    titles_->setObjectName("chapterPreviewTitles");
    titles_->setSelectionMode(QAbstractItemView::NoSelection);
    titles_->setFocusPolicy(Qt::NoFocus);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(status_);
    previewLayout->addWidget(titles_);
    return previewBox;
}

void CDlgChapterRules::connectForm()
{
    auto* group = new QButtonGroup(this);
    group->addButton(smart_);
    group->addButton(basic_);
    group->addButton(custom_);
    typing_.setSingleShot(true);
    typing_.setInterval(kPreviewDelayMs);
    connect(&typing_, &QTimer::timeout, this, &CDlgChapterRules::startPreview);
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            kindChosen();
    });
    connect(pattern_, &QLineEdit::textChanged, this, &CDlgChapterRules::patternEdited);
    connect(examples_, &QComboBox::currentIndexChanged, this, &CDlgChapterRules::exampleChosen);
    connect(families_, &QTreeWidget::itemChanged, this, &CDlgChapterRules::familyToggled);
    connect(resetFamilies_, &QPushButton::clicked, this, &CDlgChapterRules::resetFamilies);
    connect(preview_, &ChapterPreview::progress, this, &CDlgChapterRules::showProgress);
    connect(preview_, &ChapterPreview::done, this, &CDlgChapterRules::previewDone);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CDlgChapterRules::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CDlgChapterRules::reject);
}

CDlgChapterRules::~CDlgChapterRules() = default;

ChapterRules CDlgChapterRules::rules() const
{
    ChapterRules rules;
    if (basic_->isChecked())
        rules.kind = ChapterRules::Basic;
    if (custom_->isChecked()) {
        rules.kind = ChapterRules::Custom;
        rules.pattern = toWide(pattern_->text());
    }
    return rules;
}

bool CDlgChapterRules::asDefault() const { return default_->isChecked(); }

// ---- Preview -------------------------------------------------------------------

void CDlgChapterRules::kindChosen()
{
    const bool custom = custom_->isChecked();
    pattern_->setEnabled(custom);
    examples_->setEnabled(custom);
    familyBox_->setVisible(smart_->isChecked());
    typing_.stop();
    startPreview();
}

void CDlgChapterRules::patternEdited()
{
    // An edited example is no longer the example: the list shows none, and
    // picking it again fills it in again.
    if (examples_->currentIndex() > 0 && examples_->currentData().toString() != pattern_->text()) {
        const QSignalBlocker quiet(examples_);
        examples_->setCurrentIndex(0);
    }
    if (custom_->isChecked()) {
        // The refusal was of the pattern before: "确定" takes this one (its
        // preview starts then, if the pause has not started it yet).
        setRefused(false);
        typing_.start(); // restarted by every edit
    }
}

void CDlgChapterRules::exampleChosen(int index)
{
    const QString pattern = examples_->itemData(index).toString();
    if (pattern.isEmpty())
        return;
    pattern_->setText(pattern);
    custom_->setChecked(true);
    typing_.stop();
    startPreview();
}

void CDlgChapterRules::startPreview()
{
    const ChapterRules wanted = rules();
    if (wanted.kind == ChapterRules::Custom && wanted.pattern.empty()) {
        preview_->cancel();
        titles_->clear();
        showMessage(u8("请输入正则表达式：与它相符的每一行都是一章的标题"));
        setRefused(true);
        return;
    }
    const FamilyChoices& choices = wanted.kind == ChapterRules::Smart ? choices_ : FamilyChoices();
    if (preview_->rules() && *preview_->rules() == wanted && sameChoices(preview_->choices(), choices))
        return; // running or shown already
    preview_->start(text_, length_, wanted, choices);
    setRefused(false);
    titles_->setEnabled(false); // the titles shown are of the rule before
    status_->setStyleSheet(QString());
    showProgress(0);
}

void CDlgChapterRules::showProgress(int percent)
{
    const QString doing = applying_ ? u8("正在生成章节目录…") : u8("正在预览…");
    status_->setText(percent > 0 ? doing + QStringLiteral(" %1%").arg(percent) : doing);
}

void CDlgChapterRules::previewDone()
{
    titles_->clear();
    titles_->setEnabled(true);
    setRefused(preview_->result() == ChapterBuild::Refused);
    if (preview_->result() == ChapterBuild::Refused) {
        showMessage(toQString(preview_->message()));
    } else {
        const ChapterEntries& entries = preview_->entries();
        const int count = int(entries.count());
        status_->setStyleSheet(QString());
        if (length_ == 0)
            status_->setText(u8("还没有打开书籍"));
        else if (count == 0)
            status_->setText(u8("没有找到章节"));
        else if (entries[0].isPart)
            status_->setText(u8("没有找到章节标题：按段落分为 %1 个部分").arg(count));
        else
            status_->setText(u8("共 %1 章").arg(count));
        for (int i = 0; i < std::min(count, kPreviewTitles); ++i)
            titles_->addItem(toQString(trimmedTitle(chapterTitle(text_, length_, entries[uint32_t(i)]))));
        if (preview_->rules()->kind == ChapterRules::Smart)
            showFamilies(preview_->families());
    }
    if (applying_) {
        applying_ = false;
        setBusy(false);
        if (preview_->result() == ChapterBuild::Built)
            applyPreview();
    }
}

void CDlgChapterRules::showMessage(const QString& text)
{
    status_->setStyleSheet(u8(kMessageStyle));
    status_->setText(text);
}

// ---- Heading families ------------------------------------------------------------

void CDlgChapterRules::showFamilies(const HeadingFamilyReports& families)
{
    fillingFamilies_ = true;
    // The same families as the rows, in any order (the rules list the kept
    // ones first, and a choice moves a family from one side to the other).
    QSet<qulonglong> rows;
    for (int i = 0; i < families_->topLevelItemCount(); ++i)
        rows.insert(families_->topLevelItem(i)->data(0, kFamilyKey).toULongLong());
    bool same = int(families.count()) == families_->topLevelItemCount();
    for (uint32_t i = 0; same && i < families.count(); ++i)
        same = rows.contains(families[i].key);
    if (!same) {
        // A row per family, in the order of the first list, so that a row
        // stays where it is while the reader checks its neighbours.
        families_->clear();
        for (const HeadingFamilyReport& family : families) {
            auto* row = new QTreeWidgetItem(families_);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setData(0, kFamilyKey, QVariant::fromValue<qulonglong>(family.key));
        }
    }
    for (const HeadingFamilyReport& family : families)
        for (int i = 0; i < families_->topLevelItemCount(); ++i)
            if (families_->topLevelItem(i)->data(0, kFamilyKey).toULongLong() == family.key)
                fillFamilyRow(families_->topLevelItem(i), family);
    if (!same)
        for (int column = 0; column < kExamplesColumn; ++column)
            families_->resizeColumnToContents(column);
    fillingFamilies_ = false;
}

void CDlgChapterRules::fillFamilyRow(QTreeWidgetItem* row, const HeadingFamilyReport& family)
{
    row->setCheckState(0, family.kept ? Qt::Checked : Qt::Unchecked);
    row->setText(0, toQString(familyKindText(family, text_, length_)));
    QString lines = QString::number(family.count);
    if (family.chosen > 0 && family.chosen < family.count)
        lines += u8("（列入 %1）").arg(family.chosen);
    row->setText(1, lines);
    QStringList examples;
    for (uint32_t i = 0; i < family.exampleCount; ++i) {
        const uint32_t start = std::min(family.exampleStart[i], length_);
        const uint32_t n = std::min(family.exampleLength[i], length_ - start);
        examples << toQString(trimmedTitle(bs::wstring(text_ + start, n)));
    }
    row->setText(kExamplesColumn, examples.join(u8(kExampleSeparator)));
    row->setToolTip(kExamplesColumn, examples.join(QLatin1Char('\n')));
    row->setText(kVerdictColumn, toQString(familyVerdictText(family.verdict)));
}

void CDlgChapterRules::familyToggled(QTreeWidgetItem* row, int column)
{
    if (fillingFamilies_ || column != 0)
        return;
    FamilyChoice choice;
    choice.key = row->data(0, kFamilyKey).toULongLong();
    choice.keep = row->checkState(0) == Qt::Checked;
    bool found = false;
    for (FamilyChoice& c : choices_)
        if (c.key == choice.key) {
            c.keep = choice.keep;
            found = true;
        }
    if (!found)
        choices_.append(choice);
    startPreview(); // at once: a family's lines are judged in a few milliseconds
}

void CDlgChapterRules::resetFamilies()
{
    choices_.clear();
    startPreview();
}

// ---- Apply ---------------------------------------------------------------------

void CDlgChapterRules::accept()
{
    if (applying_)
        return;
    typing_.stop();
    startPreview(); // nothing new when the preview is of this rule
    if (!preview_->rules())
        return; // no rule to apply: the preview says why
    if (!preview_->finished()) {
        // Applied when the build ends; "取消" stops it.
        applying_ = true;
        setBusy(true);
        showProgress(0);
        return;
    }
    if (preview_->result() == ChapterBuild::Built)
        applyPreview();
    // A refused rule is never applied: its message stays in the preview.
}

void CDlgChapterRules::applyPreview()
{
    const ChapterRules applied = *preview_->rules();
    const BookText& book = reader_.book();
    const bool sameText = (book.text.empty() ? kNoText : book.text.data()) == text_ && book.text.length() == length_;
    if (sameText) {
        const FamilyChoices* families = applied.kind == ChapterRules::Smart ? &preview_->choices() : nullptr;
        reader_.session().applyChapterList(applied, asDefault(), preview_->takeEntries(), families);
    } else {
        // Another book came on screen meanwhile: its own list is built here.
        bs::wstring message;
        if (!reader_.session().applyChapterRules(applied, asDefault(), message)) {
            showMessage(toQString(message));
            setRefused(true);
            return;
        }
    }
    QDialog::accept();
}

void CDlgChapterRules::reject()
{
    applying_ = false;
    typing_.stop();
    preview_->cancel();
    QDialog::reject();
}

void CDlgChapterRules::setBusy(bool busy)
{
    for (QWidget* w : {static_cast<QWidget*>(smart_), static_cast<QWidget*>(basic_), static_cast<QWidget*>(custom_),
                       static_cast<QWidget*>(default_), static_cast<QWidget*>(familyBox_)})
        w->setEnabled(!busy);
    const bool custom = custom_->isChecked();
    pattern_->setEnabled(!busy && custom);
    examples_->setEnabled(!busy && custom);
    updateOkButton();
}

void CDlgChapterRules::setRefused(bool refused)
{
    refused_ = refused;
    updateOkButton();
}

void CDlgChapterRules::updateOkButton() { buttons_->button(QDialogButtonBox::Ok)->setEnabled(!applying_ && !refused_); }
