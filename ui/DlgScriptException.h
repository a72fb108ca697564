#pragma once
// 简繁例外: the small dialog that adds one of the reader's own script
// exceptions from text selected on the page: the phrase as the book has it,
// and the form to show it in for the script the page is shown in (at first
// the selection as shown). 确定 is offered once both can be used.

#include "book/ScriptExceptions.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

class DlgScriptException : public QDialog {
    Q_OBJECT
public:
    DlgScriptException(Script script, const QString& phrase, const QString& shown, QWidget* parent = nullptr);

    // The entry as the fields have it now.
    ScriptException entry() const;
    QLineEdit* phraseEdit() const { return phrase_; }
    QLineEdit* shownEdit() const { return shown_; }

private:
    void updateOk();

    Script script_;
    QLineEdit* phrase_ = nullptr;
    QLineEdit* shown_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
