#include "ui/DlgChapterRules.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "session/ReadingSession.h"
#include "session/Reader.h"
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
#include <QSignalBlocker>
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

// Text the previews read when no book is open: a custom pattern is still
// checked.
const char16_t kNoText[1] = {0};

} // namespace

CDlgChapterRules::CDlgChapterRules(Reader& reader, QWidget* parent) : QDialog(parent), reader_(reader), preview_(new ChapterPreview(this))
{
    setObjectName("chapterRulesDialog");
    setWindowTitle(u8("章节规则"));
    const BookText& book = reader_.book();
    text_ = book.text.empty() ? kNoText : book.text.data();
    length_ = book.text.length();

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
    auto* group = new QButtonGroup(this);
    group->addButton(smart_);
    group->addButton(basic_);
    group->addButton(custom_);
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(new QLabel(u8("示例：")));
    exampleRow->addWidget(examples_, 1);
    auto* kindLayout = new QVBoxLayout(kinds);
    kindLayout->addWidget(smart_);
    kindLayout->addWidget(basic_);
    kindLayout->addWidget(custom_);
    kindLayout->addWidget(pattern_);
    kindLayout->addLayout(exampleRow);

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

    default_ = new QCheckBox(u8("用作新书的默认规则"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(u8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(u8("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addWidget(previewBox, 1);
    layout->addWidget(default_);
    layout->addWidget(buttons_);

    // The rule of the book on screen.
    const ChapterRules current = reader_.session().chapterRules();
    pattern_->setText(toQString(current.pattern));
    (current.kind == ChapterRules::Custom ? custom_ : current.kind == ChapterRules::Basic ? basic_ : smart_)
        ->setChecked(true);
    pattern_->setEnabled(current.kind == ChapterRules::Custom);
    examples_->setEnabled(current.kind == ChapterRules::Custom);

    typing_.setSingleShot(true);
    typing_.setInterval(kPreviewDelayMs);
    connect(&typing_, &QTimer::timeout, this, &CDlgChapterRules::startPreview);
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            kindChosen();
    });
    connect(pattern_, &QLineEdit::textChanged, this, &CDlgChapterRules::patternEdited);
    connect(examples_, &QComboBox::currentIndexChanged, this, &CDlgChapterRules::exampleChosen);
    connect(preview_, &ChapterPreview::progress, this, &CDlgChapterRules::showProgress);
    connect(preview_, &ChapterPreview::done, this, &CDlgChapterRules::previewDone);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CDlgChapterRules::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CDlgChapterRules::reject);
    startPreview();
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
    if (preview_->rules() && *preview_->rules() == wanted)
        return; // running or shown already
    preview_->start(text_, length_, wanted);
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
        reader_.session().applyChapterList(applied, asDefault(), preview_->takeEntries());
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
                       static_cast<QWidget*>(default_)})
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

void CDlgChapterRules::updateOkButton()
{
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!applying_ && !refused_);
}
