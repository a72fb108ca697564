/*
 * Asks for one script exception: the phrase as the book has it and the form to show it in for
 * script_, each capped at ScriptExceptions::kMaxUnits. Every edit in either field rebuilds the
 * entry and enables 确定 only while ScriptExceptions::usable accepts it. The caller reads entry()
 * after exec.
 */
#include "ui/DlgScriptException.h"

#include "platform/qt/QtText.h"
#include "ui/Commands.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DlgScriptException::DlgScriptException(Script script, const QString& phrase, const QString& shown, QWidget* parent)
    : QDialog(parent), script_(script)
{
    setWindowTitle(QString::fromUtf8("简繁例外"));
    setObjectName("scriptExceptionDialog");
    auto* form = new QFormLayout(this);
    auto* note = new QLabel(QString::fromUtf8("书中的这个词句今后按下面的写法显示。"));
    note->setWordWrap(true);
    form->addRow(note);
    phrase_ = new QLineEdit(phrase);
    phrase_->setObjectName("phrase");
    phrase_->setMaxLength(int(ScriptExceptions::kMaxUnits));
    phrase_->setMinimumWidth(fontMetrics().horizontalAdvance(QChar(0x56FD)) * 16); // room for 16 characters
    form->addRow(QString::fromUtf8("原文:"), phrase_);
    shown_ = new QLineEdit(shown);
    shown_->setObjectName("shown");
    shown_->setMaxLength(int(ScriptExceptions::kMaxUnits));
    shown_->setMinimumWidth(phrase_->minimumWidth());
    // The label names the target script by indexing texts::kScriptNames with the Script's value.
    form->addRow(QString::fromUtf8("显示为(%1):").arg(QString::fromUtf8(texts::kScriptNames[int(script)])), shown_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons_->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    form->addRow(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(phrase_, &QLineEdit::textChanged, this, &DlgScriptException::updateOk);
    connect(shown_, &QLineEdit::textChanged, this, &DlgScriptException::updateOk);
    // The shown form gets focus with its text selected, so typing replaces the selection that was
    // passed in.
    shown_->setFocus();
    shown_->selectAll();
    // This sets 确定 for the starting text, before any textChanged fires.
    updateOk();
}

ScriptException DlgScriptException::entry() const
{
    // Field by field: the static analyzer loses the strings of an aggregate
    // made of temporaries and reports them as leaked.
    ScriptException entry;
    entry.script = script_;
    // Both strings are trimmed, so usable judges them and the caller stores them without spaces at
    // either end.
    entry.phrase = toWide(phrase_->text().trimmed());
    entry.shown = toWide(shown_->text().trimmed());
    return entry;
}

void DlgScriptException::updateOk()
{
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ScriptExceptions::usable(entry()));
}
