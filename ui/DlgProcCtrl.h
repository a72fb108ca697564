#pragma once
// CDlgProcCtrl: the modeless "进度控制" dialog. A slider spans the whole text
// in ten-thousandths, a field shows or takes the position in percent with two
// decimals, and "跳转" (or Enter) jumps to the typed percentage. Every move of
// the slider, also each step of a drag, lays the page out at once.
//
// At most one exists (instance()). Escape hides it and the next open shows it
// again as it was; the caption's close button destroys it. The
// slider and the field show where the dialog was made or last moved the
// reader, not page turns made elsewhere.

#include <QDialog>

#include <cstdint>

class Reader;
class QLineEdit;
class QPushButton;
class QSlider;

namespace progress {

constexpr int kSteps = 10000;       // slider positions across the text
constexpr int kTickInterval = 1000; // a tick every tenth of the text
constexpr int kPageStep = kSteps / 5;

// The reader's place in ten-thousandths of a text of total units (total >= 1).
int64_t trackPositionFor(int pageStart, uint64_t total);
// "%4.2f" of the position in percent.
QString percentText(int64_t trackPosition);
// The text position of a slider position.
int startFromTrack(int trackPosition, uint64_t total);
// The slider position of a typed percentage: truncated, within the slider.
int trackFromPercent(double percent);
// The text position of a typed percentage, not clamped to the text: below 0
// or from 100 on it lies outside (the end page). Saturates at the int range.
int startFromPercent(double percent, uint64_t total);
// The number at the start of text, read as the C run time's wide-string
// conversion reads it: leading blanks, a sign, digits, a decimal point, an
// exponent; it stops at the first other character, and no number gives 0.
double leadingNumber(const QString& text);

} // namespace progress

class CDlgProcCtrl : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProcCtrl(Reader& reader, QWidget* parent = nullptr);
    ~CDlgProcCtrl() override;

    // The one dialog while it exists, else null.
    static CDlgProcCtrl* instance();

    QSlider* slider() const { return slider_; }
    QLineEdit* percentField() const { return percent_; }
    QPushButton* goButton() const { return go_; }

public slots:
    void go();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Reader& reader_;
    void onSliderMoved(int position);
    void moveReaderTo(int position);
    bool jumped_ = false; // the dialog has moved the reader once

    QSlider* slider_;
    QLineEdit* percent_;
    QPushButton* go_;
};
