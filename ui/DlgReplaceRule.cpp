#include "ui/DlgReplaceRule.h"

#include "platform/qt/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// The reason stands out from the form.
const char* const kErrorStyle = "color: #c00000;";
// Room for a pattern in the form.
constexpr int kFieldWidthChars = 44;

QLineEdit* field(const bs::wstring& text, const char* objectName, const char* placeholder)
{
    auto* edit = new QLineEdit(toQString(text));
    edit->setObjectName(objectName);
    edit->setPlaceholderText(QString::fromUtf8(placeholder));
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * kFieldWidthChars);
    return edit;
}

} // namespace

CDlgReplaceRule::CDlgReplaceRule(const ReplaceRule& rule, const char16_t* text, uint32_t n, QWidget* parent)
    : QDialog(parent), given_(rule), text_(text), length_(n)
{
    setObjectName("replaceRuleDialog");
    setWindowTitle(u8("编辑净化规则"));
    name_ = field(rule.name, "ruleName", "例如 去掉网址");
    group_ = field(rule.group, "ruleGroup", "可不填");
    pattern_ = field(rule.pattern, "rulePattern", "要替换的文字或正则表达式");
    replacement_ = field(rule.replacement, "ruleReplacement", "留空即删除；正则表达式中 $1 代表第一个分组");
    scope_ = field(rule.scope, "ruleScope", "留空即所有书；否则为书名或文件名中的文字，用逗号分隔");
    regex_ = new QCheckBox(u8("正则表达式"));
    regex_->setChecked(rule.isRegex);
    enabled_ = new QCheckBox(u8("启用"));
    enabled_->setChecked(rule.enabled);
    error_ = new QLabel;
    error_->setObjectName("ruleError");
    error_->setStyleSheet(kErrorStyle);
    error_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(u8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(u8("取消"));

    auto* form = new QFormLayout;
    form->addRow(u8("名称："), name_);
    form->addRow(u8("分组："), group_);
    form->addRow(u8("匹配："), pattern_);
    form->addRow(QString(), regex_);
    form->addRow(u8("替换为："), replacement_);
    form->addRow(u8("适用于："), scope_);
    form->addRow(QString(), enabled_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons_);

    connect(pattern_, &QLineEdit::textChanged, this, &CDlgReplaceRule::checkRule);
    connect(replacement_, &QLineEdit::textChanged, this, &CDlgReplaceRule::checkRule);
    connect(regex_, &QCheckBox::toggled, this, &CDlgReplaceRule::checkRule);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CDlgReplaceRule::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    checkRule();
}

ReplaceRule CDlgReplaceRule::rule() const
{
    ReplaceRule r = given_;
    r.name = toWide(name_->text());
    r.group = toWide(group_->text());
    r.pattern = toWide(pattern_->text());
    r.replacement = toWide(replacement_->text());
    r.scope = toWide(scope_->text());
    r.isRegex = regex_->isChecked();
    r.enabled = enabled_->isChecked();
    return r;
}

void CDlgReplaceRule::checkRule()
{
    const QString reason = toQString(ruleError(rule()));
    error_->setText(reason);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(reason.isEmpty());
}

bool CDlgReplaceRule::confirmShare()
{
    RuleMatcher matcher;
    if (length_ == 0 || !matcher.compile(rule()))
        return true;
    bool failed = false;
    uint64_t units = 0;
    matcher.count(text_, length_, UINT64_MAX, failed, &units);
    const double share = double(units) / double(length_);
    if (share <= kWarnShare)
        return true;
    QMessageBox box(QMessageBox::Warning, u8("净化规则"),
                    u8("这条规则匹配了全书约 %1% 的文字，可能把正文也替换掉了。仍然保存吗？")
                        .arg(share * 100.0, 0, 'f', share < 0.1 ? 1 : 0),
                    QMessageBox::Save | QMessageBox::Cancel, this);
    box.setObjectName("ruleShareWarning");
    box.button(QMessageBox::Save)->setText(u8("保存"));
    box.button(QMessageBox::Cancel)->setText(u8("返回修改"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

void CDlgReplaceRule::accept()
{
    if (!ruleError(rule()).empty() || !confirmShare())
        return;
    QDialog::accept();
}
