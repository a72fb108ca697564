/*
 * Edits a working copy of the reader's replacement rules, rules_, taken from the layout and sorted
 * by order when the dialog opens. Every add, edit, delete, move or import rewrites rules_,
 * rebuilds the whole list with fillList, selects a row and calls rulesChanged. rulesChanged
 * restarts RuleCounts over the book text and redraws the preview of the page on screen. Counts
 * come back one rule at a time through the counted signal into showCount. filling_ keeps
 * rowChanged from treating rows written by code as check boxes the reader clicked. Only accept
 * touches the reader: it numbers the rules, puts them in the layout, saves them and lays the page
 * out again.
 */
#include "ui/DlgReplaceRules.h"

#include "book/BookText.h"
#include "book/RulesJson.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "ui/DlgReplaceRule.h"
#include "ui/RuleCounts.h"
#include "ui/RulesPreview.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Chinese literals in this file are UTF-8 bytes, so every label goes through fromUtf8.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Room for a list of rules and for a page beside it.
constexpr int kListWidthChars = 64;
// These are counts of characters and lines; each is multiplied by the widget's average character
// width or line height.
constexpr int kPreviewWidthChars = 40;
constexpr int kRows = 18;
// The dialog's first size: the list, its buttons and a page beside them.
constexpr int kDialogWidthChars = 170;
constexpr int kDialogHeightLines = 34;
// Rule files are small; anything larger is not one.
constexpr qint64 kLargestRulesFile = qint64(64) << 20;
// ";;" separates the file dialog's filters, and the first one is offered by default.
const char* const kJsonFilter = "规则文件 (*.json);;所有文件 (*)";

// The object name lets a caller find the button with findChild.
QPushButton* button(const char* text, const char* objectName)
{
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(objectName);
    return b;
}

// The rules in the order they are applied.
std::vector<ReplaceRule> inOrder(std::vector<ReplaceRule> rules)
{
    // A stable sort keeps rules with equal order values in the order they came. For example, two
    // imported rules that both have order 0 stay in file order.
    std::stable_sort(rules.begin(), rules.end(),
                     [](const ReplaceRule& a, const ReplaceRule& b) { return a.order < b.order; });
    return rules;
}

} // namespace

// counts_ has the dialog as its Qt parent, so it is deleted with the dialog.
CDlgReplaceRules::CDlgReplaceRules(Reader& reader, QWidget* parent)
    : QDialog(parent), reader_(reader), rules_(inOrder(reader.renderer().layout().rules())),
      counts_(new RuleCounts(this))
{
    setObjectName("replaceRulesDialog");
    setWindowTitle(u8("净化规则"));
    preview_ = new QTextBrowser;
    preview_->setObjectName("rulesPreview");
    preview_->setMinimumWidth(preview_->fontMetrics().averageCharWidth() * kPreviewWidthChars);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(u8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(u8("取消"));

    auto* splitter = new QSplitter;
    splitter->addWidget(makeListBox());
    splitter->addWidget(preview_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons_);
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * kDialogWidthChars, metrics.height() * kDialogHeightLines);

    connect(buttons_, &QDialogButtonBox::accepted, this, &CDlgReplaceRules::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This is connected before rulesChanged starts the first count, so no result of that count is
    // missed.
    connect(counts_, &RuleCounts::counted, this, &CDlgReplaceRules::showCount);
    fillList();
    // With no rules, no row is current, and updateButtons disables edit, delete and both moves.
    selectRow(0);
    rulesChanged();
}

CDlgReplaceRules::~CDlgReplaceRules() = default;

QWidget* CDlgReplaceRules::makeListBox()
{
    list_ = new QTreeWidget;
    list_->setObjectName("replaceRuleList");
    // ColumnCount is the enum's last member, so it equals the four columns. The header labels
    // follow the enum's order: name, group, count, pattern.
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({u8("名称"), u8("分组"), u8("全书匹配"), u8("匹配")});
    list_->setRootIsDecorated(false);
    list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * kListWidthChars);
    list_->setMinimumHeight(list_->fontMetrics().height() * kRows);
    // The "&" before a letter makes it the button's Alt shortcut.
    add_ = button("添加(&A)...", "addRule");
    edit_ = button("编辑(&E)...", "editRule");
    delete_ = button("删除(&D)", "deleteRule");
    up_ = button("上移(&U)", "moveRuleUp");
    down_ = button("下移(&N)", "moveRuleDown");
    QPushButton* import = button("导入(&I)...", "importRules");
    QPushButton* exportTo = button("导出(&X)...", "exportRules");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add_, edit_, delete_, up_, down_, import, exportTo})
        side->addWidget(b);
    side->addStretch(1);

    // itemChanged also fires for text and check states written by fillRow and showCount;
    // rowChanged drops those calls through filling_.
    connect(list_, &QTreeWidget::itemChanged, this, &CDlgReplaceRules::rowChanged);
    connect(list_, &QTreeWidget::currentItemChanged, this, &CDlgReplaceRules::updateButtons);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &CDlgReplaceRules::editRule);
    connect(add_, &QPushButton::clicked, this, &CDlgReplaceRules::addRule);
    connect(edit_, &QPushButton::clicked, this, &CDlgReplaceRules::editRule);
    connect(delete_, &QPushButton::clicked, this, &CDlgReplaceRules::deleteRule);
    connect(up_, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveRule(1); });
    connect(import, &QPushButton::clicked, this, &CDlgReplaceRules::importClicked);
    connect(exportTo, &QPushButton::clicked, this, &CDlgReplaceRules::exportClicked);

    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list_, 1);
    row->addLayout(side);
    return box;
}

// ---- The list -------------------------------------------------------------

void CDlgReplaceRules::fillList()
{
    // clear and the new rows raise itemChanged; filling_ keeps those calls out of rowChanged until
    // every row is written.
    filling_ = true;
    list_->clear();
    for (size_t i = 0; i < rules_.size(); ++i) {
        auto* row = new QTreeWidgetItem(list_);
        // The check box in the name column turns a rule on or off; rowChanged reads it back.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        fillRow(row, i);
    }
    list_->header()->resizeSections(QHeaderView::ResizeToContents);
    filling_ = false;
}

void CDlgReplaceRules::fillRow(QTreeWidgetItem* row, size_t i)
{
    const ReplaceRule& r = rules_[i];
    // fillRow restores the flag it found rather than clearing it, so when fillList calls it,
    // filling_ stays true for the rows that follow.
    const bool wasFilling = filling_;
    filling_ = true;
    row->setCheckState(NameColumn, r.enabled ? Qt::Checked : Qt::Unchecked);
    // A rule with no name is listed by its pattern.
    row->setText(NameColumn, r.name.empty() ? toQString(r.pattern) : toQString(r.name));
    row->setText(GroupColumn, toQString(r.group));
    row->setText(PatternColumn, (r.isRegex ? u8("正则：") : QString()) + toQString(r.pattern));
    const QString reason = toQString(ruleError(r));
    // A usable rule shows "计数中…" until showCount writes its count. A rule that cannot be used
    // shows why and gets no count.
    row->setText(CountColumn, reason.isEmpty() ? u8("计数中…") : u8("无效：") + reason);
    filling_ = wasFilling;
}

void CDlgReplaceRules::showCount(int rule)
{
    QTreeWidgetItem* row = list_->topLevelItem(rule);
    // The index comes from RuleCounts. The row must exist, counts must reach that index, and the
    // rule must be usable, so an unusable rule keeps its reason.
    if (!row || size_t(rule) >= counts_->counts().size() || !ruleError(rules_[size_t(rule)]).empty())
        return;
    const RuleCounts::Count& c = counts_->counts()[size_t(rule)];
    filling_ = true;
    // A count that stopped early shows the places found so far. For example, 12 places with failed
    // set shows "12 处（表达式太复杂，未数完）".
    row->setText(CountColumn, c.failed ? u8("%1 处（表达式太复杂，未数完）").arg(c.places) : u8("%1 处").arg(c.places));
    filling_ = false;
}

void CDlgReplaceRules::rowChanged(QTreeWidgetItem* row, int column)
{
    const int i = list_->indexOfTopLevelItem(row);
    // Only a change in the name column, where the check box is, that does not come from code is
    // taken.
    if (filling_ || column != NameColumn || i < 0 || size_t(i) >= rules_.size())
        return;
    const bool enabled = row->checkState(NameColumn) == Qt::Checked;
    // itemChanged fires for any change in the column, including its text, so nothing happens
    // unless the check state really differs from the rule.
    if (rules_[size_t(i)].enabled == enabled)
        return;
    // The list is not rebuilt, so the row the reader clicked stays as it is.
    rules_[size_t(i)].enabled = enabled;
    updatePreview(); // the counts are of each rule alone, on or off
}

void CDlgReplaceRules::selectRow(int row)
{
    // A row out of range, such as -1 when the list is empty, leaves the selection alone, but the
    // buttons are still updated.
    if (row >= 0 && row < list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(row));
    updateButtons();
}

void CDlgReplaceRules::updateButtons()
{
    const int i = list_->indexOfTopLevelItem(list_->currentItem());
    const int n = int(rules_.size());
    edit_->setEnabled(i >= 0);
    delete_->setEnabled(i >= 0);
    // For example, with 3 rules and row 2 current, up is enabled and down is disabled.
    up_->setEnabled(i > 0);
    down_->setEnabled(i >= 0 && i + 1 < n);
}

// ---- Changing the list ----------------------------------------------------

void CDlgReplaceRules::addRule()
{
    const BookText& book = reader_.book();
    // The editor gets the whole book text so that it can measure how much of the book the rule
    // matches.
    CDlgReplaceRule editor(ReplaceRule(), book.text.data(), book.text.length(), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    rules_.push_back(editor.rule());
    fillList();
    selectRow(int(rules_.size()) - 1);
    rulesChanged();
}

void CDlgReplaceRules::editRule()
{
    const int i = list_->indexOfTopLevelItem(list_->currentItem());
    if (i < 0)
        return;
    const BookText& book = reader_.book();
    CDlgReplaceRule editor(rules_[size_t(i)], book.text.data(), book.text.length(), this);
    // Accepting an unchanged rule rebuilds nothing and does not restart the counts.
    if (editor.exec() != QDialog::Accepted || editor.rule() == rules_[size_t(i)])
        return;
    rules_[size_t(i)] = editor.rule();
    fillList();
    selectRow(i);
    rulesChanged();
}

void CDlgReplaceRules::deleteRule()
{
    const int i = list_->indexOfTopLevelItem(list_->currentItem());
    if (i < 0)
        return;
    rules_.erase(rules_.begin() + i);
    fillList();
    // The same index is selected again, or the new last row. For example, deleting row 2 of 3
    // selects row 1; deleting the only rule gives -1, which selects nothing.
    selectRow(std::min(i, int(rules_.size()) - 1));
    rulesChanged();
}

void CDlgReplaceRules::moveRule(int by)
{
    const int i = list_->indexOfTopLevelItem(list_->currentItem());
    const int j = i + by;
    // A move past either end does nothing; updateButtons already disables those buttons.
    if (i < 0 || j < 0 || j >= int(rules_.size()))
        return;
    // Swapping changes the order the rules are applied in; accept renumbers order from the list.
    std::swap(rules_[size_t(i)], rules_[size_t(j)]);
    fillList();
    selectRow(j);
    rulesChanged();
}

void CDlgReplaceRules::rulesChanged()
{
    const BookText& book = reader_.book();
    // Each rule of the list is counted over the whole book, not only the page on screen.
    counts_->start(rules_, book.text.data(), book.text.length());
    updatePreview();
}

void CDlgReplaceRules::updatePreview()
{
    const BookText& book = reader_.book();
    const PageRenderer& r = reader_.renderer();
    const int n = int(book.text.length());
    // pageStart is held to [0, n] and pageEnd to [start, n]. For example, with no book, n = 0
    // gives start = end = 0 and the message below.
    const int start = std::clamp(r.pageStart, 0, n);
    const int end = std::clamp(r.pageEnd, start, n);
    if (end <= start) {
        preview_->setPlainText(u8("没有打开的书，无法预览。"));
        return;
    }
    // The preview is built from the form's rules, not the layout's, so it shows edits that have
    // not been kept. The book's title and file name go to set with them.
    ReplaceRules ready;
    ready.set(rules_, book.title, book.fileName);
    preview_->setHtml(cleanedHtml(ready, book.text.data() + start, uint32_t(end - start)));
}

// ---- Files and keeping ----------------------------------------------------

bool CDlgReplaceRules::importFile(const QString& path, QString& message)
{
    QFile file(path);
    // kLargestRulesFile is 64 << 20 = 67,108,864 bytes. A larger file is refused with the same
    // message as one that cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestRulesFile) {
        message = u8("无法读取文件：%1").arg(path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::vector<ReplaceRule> imported;
    std::vector<RefusedRule> refused;
    bs::wstring error;
    // When false, the whole file is refused with error. When true, imported holds the rules taken
    // and refused holds the ones left out, each with why.
    if (!rulesFromJson(bytes.constData(), size_t(bytes.size()), imported, refused, error)) {
        message = u8("这不是净化规则文件：%1").arg(toQString(error));
        return false;
    }
    // Imported rules are sorted by their own order and go after the existing ones; accept
    // renumbers them all.
    imported = inOrder(imported);
    rules_.insert(rules_.end(), imported.begin(), imported.end());
    message = u8("导入了 %1 条规则。").arg(imported.size());
    for (const RefusedRule& r : refused)
        message += u8("\n第 %1 条“%2”未导入：%3").arg(r.index + 1).arg(toQString(r.name), toQString(r.reason));
    fillList();
    // This selects the first imported rule. With nothing imported, the index is one past the end
    // and selectRow leaves the selection.
    selectRow(int(rules_.size() - imported.size()));
    rulesChanged();
    return true;
}

bool CDlgReplaceRules::exportFile(const QString& path)
{
    const std::string json = rulesToJson(rules_);
    QFile file(path);
    // This succeeds only if the file opens, every byte is written and the flush works. Truncate
    // removes whatever was in the file before.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(json.data(), qint64(json.size())) == qint64(json.size()) && file.flush();
}

void CDlgReplaceRules::importClicked()
{
    const QString path = QFileDialog::getOpenFileName(this, u8("导入净化规则"), QString(), u8(kJsonFilter));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    QString message;
    if (importFile(path, message))
        QMessageBox::information(this, u8("导入净化规则"), message);
    else
        QMessageBox::warning(this, u8("导入净化规则"), message);
}

void CDlgReplaceRules::exportClicked()
{
    const QString path = QFileDialog::getSaveFileName(this, u8("导出净化规则"), u8("净化规则.json"), u8(kJsonFilter));
    if (!path.isEmpty() && !exportFile(path))
        QMessageBox::warning(this, u8("导出净化规则"), u8("无法写入文件：%1").arg(path));
}

void CDlgReplaceRules::accept()
{
    // The renumbering comes before the comparison below, so changed is judged on the numbers the
    // layout will hold.
    for (size_t i = 0; i < rules_.size(); ++i)
        rules_[i].order = int32_t(i + 1); // the order of the list is the order they are applied in
    PageRenderer& renderer = reader_.renderer();
    // This has to be worked out before setRules, after which the two lists are equal.
    const bool changed = renderer.layout().rules() != rules_;
    renderer.layout().setRules(rules_);
    // When the file cannot be saved, the rules still take effect for this session and the reader
    // is warned.
    if (!reader_.saveReplaceRules())
        QMessageBox::warning(this, u8("净化规则"), u8("净化规则无法保存到数据文件夹，本次仍然生效。"));
    renderer.layoutPage(false); // the page keeps its first line
    // pageUpdated is always sent; shownTextChanged only when the rules really differ from the
    // layout's.
    reader_.events().pageUpdated();
    if (changed)
        reader_.events().shownTextChanged();
    QDialog::accept();
}
