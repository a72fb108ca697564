#pragma once
// CDlgReplaceRules: the modal "净化规则" dialog. It lists the reader's
// replacement rules in the order they are applied, each with a check box
// (on or off), its group, what it matches and how many places it matches in
// the book on screen (counted off the UI thread, RuleCounts); rules are
// added, edited (CDlgReplaceRule), deleted and moved up or down, imported
// from and exported to the JSON files readers share (book/RulesJson.h).
// Beside the list, the current page as the rules in the form clean it: what
// a rule puts in is marked, what it takes out is struck through, and it
// follows every change at once.
//
// "确定" keeps the list (replace.cfg), puts it into the layout and lays the
// page out again; "取消" changes nothing.

#include "book/ReplaceRules.h"

#include <QDialog>

#include <vector>

class Reader;
class RuleCounts;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgReplaceRules : public QDialog {
    Q_OBJECT
public:
    explicit CDlgReplaceRules(Reader& reader, QWidget* parent = nullptr);
    ~CDlgReplaceRules() override;

    // The list's columns.
    enum Column { NameColumn, GroupColumn, CountColumn, PatternColumn, ColumnCount };

    // The rules the form shows, in the order they are applied.
    const std::vector<ReplaceRule>& rules() const { return rules_; }

    // Adds the rules of a JSON file after the list's; message tells what was
    // left out and why, or why the file was refused (false).
    bool importFile(const QString& path, QString& message);
    // Writes the list to a JSON file; false when it could not be written.
    bool exportFile(const QString& path);

    QTreeWidget* ruleList() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QTextBrowser* preview() const { return preview_; }
    RuleCounts& counts() const { return *counts_; }
    QDialogButtonBox* buttons() const { return buttons_; }

public slots:
    void accept() override;

private:
    QWidget* makeListBox();
    void fillList();
    void fillRow(QTreeWidgetItem* row, size_t i);
    void showCount(int rule);
    void rowChanged(QTreeWidgetItem* row, int column);
    void selectRow(int row);
    void updateButtons();
    void addRule();
    void editRule();
    void deleteRule();
    void moveRule(int by);
    void importClicked();
    void exportClicked();
    // The list changed: the page and the counts follow.
    void rulesChanged();
    void updatePreview();

    Reader& reader_;
    std::vector<ReplaceRule> rules_;
    RuleCounts* counts_;
    bool filling_ = false; // rows are being filled, not changed by hand
    QTreeWidget* list_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
    QTextBrowser* preview_;
    QDialogButtonBox* buttons_;
};
