#pragma once
// CDlgReplaceRule: the modal editor of one replacement rule (净化规则): its
// name, group, what it matches (plain text or a regular expression), what it
// is replaced by ($1 for a group), the books it is for, and whether it is on.
// A rule that cannot be used says why in Chinese under the form, and "确定"
// stays disabled until it can. A rule that matches more than kWarnShare of
// the book on screen asks before it is kept: such a rule is almost always
// catching the story itself.

#include "book/ReplaceRules.h"

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

class CDlgReplaceRule : public QDialog {
    Q_OBJECT
public:
    // text[0, n): the book on screen, for the share a rule matches.
    CDlgReplaceRule(const ReplaceRule& rule, const char16_t* text, uint32_t n, QWidget* parent = nullptr);

    // A rule matching more of the book's units than this asks first.
    static constexpr double kWarnShare = 0.05;

    // The rule the form shows (with the fields it does not show as given).
    ReplaceRule rule() const;

    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* groupEdit() const { return group_; }
    QLineEdit* patternEdit() const { return pattern_; }
    QLineEdit* replacementEdit() const { return replacement_; }
    QLineEdit* scopeEdit() const { return scope_; }
    QCheckBox* regexBox() const { return regex_; }
    QCheckBox* enabledBox() const { return enabled_; }
    // Why the rule cannot be used; empty when it can.
    QLabel* errorLabel() const { return error_; }
    QDialogButtonBox* buttons() const { return buttons_; }

public slots:
    void accept() override;

private:
    void checkRule();
    // Whether the reader keeps a rule that matches much of the book.
    bool confirmShare();

    ReplaceRule given_;
    const char16_t* text_;
    uint32_t length_;
    QLineEdit* name_;
    QLineEdit* group_;
    QLineEdit* pattern_;
    QLineEdit* replacement_;
    QLineEdit* scope_;
    QCheckBox* regex_;
    QCheckBox* enabled_;
    QLabel* error_;
    QDialogButtonBox* buttons_;
};
