#pragma once
// CDlgChapterRules: the modal "章节规则" dialog. The reader picks how the book
// on screen finds its chapters: 智能识别, 基本规则, or a rule of one's own (a
// regular expression matched against each line, with ready examples), and
// whether new books use it too. A preview under the rule in the form shows
// the count and the first titles; it is built off the UI thread
// (ChapterPreview), at once for a choice and kPreviewDelayMs after typing
// stops. A refused pattern shows why in the dialog.
//
// "确定" applies the list the preview built for exactly the rule in the form
// (ReadingSession::applyChapterList); while that build still runs, the dialog
// shows its progress and applies when it ends, and "取消" stops it with
// nothing applied. A refused rule is never applied: "确定" is disabled while
// the preview refuses the rule in the form (or the pattern is empty), until
// the pattern is edited. It opens on the rule of the book on screen.
//
// Under 智能识别 the dialog lists the heading families the smart rules found
// in the book (kind, lines, three examples, kept or dropped and why), each
// with a check box: a family checked or unchecked by hand is kept or dropped
// whatever the rules say, and the preview follows at once. "确定" keeps the
// choice for the book (ReadingSession::applyChapterList), which follows it
// whenever the book opens again; "恢复自动" gives the rules back their say.

#include "book/ChapterRules.h"

#include <QDialog>
#include <QTimer>

class Reader;
class ChapterPreview;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgChapterRules : public QDialog {
    Q_OBJECT
public:
    explicit CDlgChapterRules(Reader& reader, QWidget* parent = nullptr);
    ~CDlgChapterRules() override;

    // Typing pauses this long before the preview starts: long enough that a
    // pattern typed at an ordinary pace is not built at every key, short
    // enough that a whole-book build (about 60 ms on a 100 MB book) still
    // shows within 300 ms of the last key.
    static constexpr int kPreviewDelayMs = 200;
    // Titles the preview lists.
    static constexpr int kPreviewTitles = 10;

    // The rule the form shows.
    ChapterRules rules() const;
    bool asDefault() const;

    QRadioButton* smartButton() const { return smart_; }
    QRadioButton* basicButton() const { return basic_; }
    QRadioButton* customButton() const { return custom_; }
    QLineEdit* patternEdit() const { return pattern_; }
    QComboBox* examplesBox() const { return examples_; }
    QCheckBox* defaultBox() const { return default_; }
    // "共 N 章", "正在预览… N%", or why the rule is refused.
    QLabel* previewLabel() const { return status_; }
    QListWidget* previewList() const { return titles_; }
    // The heading families of the book (under 智能识别): one row each, its
    // check box kept or dropped; the columns kind, lines, verdict, examples.
    QTreeWidget* familyList() const { return families_; }
    QPushButton* resetFamiliesButton() const { return resetFamilies_; }
    // The families chosen by hand so far.
    const FamilyChoices& familyChoices() const { return choices_; }
    QDialogButtonBox* buttons() const { return buttons_; }
    ChapterPreview& preview() const { return *preview_; }

public slots:
    void accept() override;
    void reject() override;

private:
    Reader& reader_;
    QGroupBox* makeKindsBox();
    QGroupBox* makeFamiliesBox();
    QGroupBox* makePreviewBox();
    void connectForm();
    void kindChosen();
    void patternEdited();
    void exampleChosen(int index);
    // Starts the preview of the rule in the form unless the latest one is of
    // that rule already.
    void startPreview();
    void showProgress(int percent);
    void previewDone();
    // Installs the finished preview's list for the book and closes.
    void applyPreview();
    void setBusy(bool busy);
    // Whether the rule in the form is refused; "确定" follows.
    void setRefused(bool refused);
    void updateOkButton();
    void showMessage(const QString& text);
    // The families of the latest smart preview: rows made the first time,
    // their check boxes and verdicts brought up to date after that.
    void showFamilies(const HeadingFamilyReports& families);
    void fillFamilyRow(QTreeWidgetItem* row, const HeadingFamilyReport& family);
    // A family checked or unchecked by hand.
    void familyToggled(QTreeWidgetItem* row, int column);
    void resetFamilies();

    ChapterPreview* preview_;
    QTimer typing_;
    bool applying_ = false; // "确定" waits for the build of the rule in the form
    bool refused_ = false;  // the rule in the form cannot be applied
    // The text the previews read: the book on screen when the dialog opened.
    const char16_t* text_ = nullptr;
    uint32_t length_ = 0;

    QRadioButton* smart_;
    QRadioButton* basic_;
    QRadioButton* custom_;
    QLineEdit* pattern_;
    QComboBox* examples_;
    QCheckBox* default_;
    QLabel* status_;
    QListWidget* titles_;
    QGroupBox* familyBox_;
    QTreeWidget* families_;
    QPushButton* resetFamilies_;
    QDialogButtonBox* buttons_;
    FamilyChoices choices_;        // the families chosen by hand, for the smart rules
    bool fillingFamilies_ = false; // rows are being filled, not toggled by hand
};
