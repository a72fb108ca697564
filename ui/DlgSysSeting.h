#pragma once
// CDlgSysSeting: the modeless "设置" dialog. It edits a private copy of the
// reading appearance (font, size, line spacing, colours, margin, window
// title) taken from the renderer when it is made; "确定" applies the copy,
// lays the page out again, saves the settings and closes; the caption's close
// button and Escape discard it. Enter does nothing. At most one exists.
// It also holds the start-up choice of reopening the last book (display.cfg).
//
// The step buttons change the copy and then show all of it again, so a value
// typed into a field and not yet applied is replaced by the copy's value.

#include "foundation/bs/String.h"
#include "platform/DeviceContext.h"
#include "platform/LogFont.h"
#include "render/PageRenderer.h"
#include "render/Typesetting.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <initializer_list>

class Reader;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The dialog's copy of the reading appearance.
struct ReadingSettings {
    platform::LogFont font;
    int fontSize = 0;               // magnitude of font.height
    bool heightWasNegative = false; // font.height was a character height
    int lineSpacing = 0;            // extra pixels between lines; negative: automatic
    int margin = 0;
    platform::ColorRef backColor = 0x00FFFFFF;
    platform::ColorRef textColor = 0;
    bs::wstring windowTitle; // as the field shows it: "默认" for none
};

namespace settings {

constexpr int kMinFontSize = PageRenderer::kMinFontSize;
constexpr int kMaxFontSize = PageRenderer::kMaxFontSize;
constexpr int kAutoSpacing = PageRenderer::kAutoSpacing; // the one value the "-" button leaves for automatic
constexpr int kMaxSpacing = PageRenderer::kMaxSpacing;
constexpr int kMinMargin = PageRenderer::kMinMargin;
constexpr int kMaxMargin = PageRenderer::kMaxMargin;

// The renderer's appearance as the dialog starts it.
ReadingSettings fromRenderer(const PageRenderer& renderer);
// Puts the copy into the renderer: colours, margin, spacing, the font (the
// record is replaced only when one of its 92 bytes differs) and the title
// ("默认" or empty clears the custom title). Lays nothing out.
void applyTo(const ReadingSettings& values, PageRenderer& renderer);
// Takes a chosen font: its record, size and height sign.
void takeFont(ReadingSettings& values, const platform::LogFont& font);

// "face size 粗体|正常".
QString fontDescription(const ReadingSettings& values);
// "自动适配" for a negative spacing, else the pixels.
QString lineSpacingText(int lineSpacing);

// The paragraph spacings offered (tenths of a line) and their names.
inline constexpr int kSpacingChoices[] = {0, 5, 10, 15, 20};
inline constexpr const char* kSpacingNames[] = {"无", "0.5 行", "1 行", "1.5 行", "2 行"};

// One step of the "+" (delta 1) and "-" (delta -1) buttons, clamped.
int stepFontSize(int size, int delta);
int stepLineSpacing(int spacing, int delta);
int stepMargin(int margin, int delta);

} // namespace settings

// A solid rectangle of one colour, without a border; a press anywhere on it,
// its edges included, asks for a new colour.
class ColourSwatch : public QWidget {
    Q_OBJECT
public:
    // The rectangle's size in pixels, edges included.
    static constexpr int kWidth = 116;
    static constexpr int kHeight = 24;

    explicit ColourSwatch(platform::ColorRef colour, QWidget* parent = nullptr);
    void setColour(platform::ColorRef colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::ColorRef colour_;
};

class CDlgSysSeting : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSysSeting(Reader& reader, QWidget* parent = nullptr);
    ~CDlgSysSeting() override;

    // The one dialog while it exists, else null.
    static CDlgSysSeting* instance();

    const ReadingSettings& values() const { return values_; }

    // The dialog's controls, for the window tests.
    QPushButton* button(const char* name) const;
    QLineEdit* field(const char* name) const;
    ColourSwatch* textSwatch() const { return textSwatch_; }
    ColourSwatch* backSwatch() const { return backSwatch_; }
    // The 排版 controls: indent (as the file / normalised), its width in em,
    // paragraph spacing, joining (off / automatic / on), line-start marks.
    QComboBox* indentBox() const { return indent_; }
    QSpinBox* indentEmsBox() const { return indentEms_; }
    QComboBox* paragraphSpacingBox() const { return paragraphSpacing_; }
    QComboBox* joinBox() const { return join_; }
    QCheckBox* punctuationBox() const { return punctuation_; }
    QCheckBox* justifyBox() const { return justify_; }
    // Whether a start without a book reopens the last one (applied by 确定).
    QCheckBox* reopenLastBookBox() const { return reopenLastBook_; }
    QComboBox* twoPagesBox() const { return twoPages_; }
    QSpinBox* twoPagesWidthBox() const { return twoPagesWidth_; }
    QComboBox* readingModeBox() const { return readingMode_; }

public slots:
    void chooseFont();
    // "确定": read the fields, apply, lay out, save and close.
    void applyAndClose();
    // Enter ends nothing; Escape is the close button.
    void accept() override {}
    void reject() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Reader& reader_;
    // The controls, made in the order the focus goes through them.
    struct StepRow;
    void addAppearanceRows(QGridLayout* grid);
    QLineEdit* addStepRow(QGridLayout* grid, int row, const StepRow& spec, int& value);
    ColourSwatch* addSwatchRow(QGridLayout* grid, int row, const char* text, const char* name,
                               platform::ColorRef& colour);
    QGroupBox* makeTypesetGroup();
    QHBoxLayout* makeIndentRow();
    QComboBox* makeTypesetCombo(const char* name, std::initializer_list<const char*> items);
    QCheckBox* makeReopenLastBookBox();
    // 双页: the choice and the width from which the automatic one shows two
    // pages; applied by 确定.
    QHBoxLayout* makeTwoPagesRow();
    // Shows every value of the copy in its control.
    void showValues();
    // Reads the fields into the copy in the order size, margin, spacing text,
    // title; a size or margin that is not an integer is reported and ends the
    // reading there.
    void readFields();
    bool readInteger(QLineEdit* edit, int& value);
    void step(int& value, int delta, int (*stepper)(int, int));
    void pickColour(platform::ColorRef& colour, ColourSwatch* swatch);
    // The 排版 controls show options; a change puts them on the page at once
    // (the dialog's close button takes them back, 确定 saves them).
    void showTypeset(const TypesetOptions& options);
    void typesetChanged();
    void putTypeset(const TypesetOptions& options);

    ReadingSettings values_;
    QLineEdit* description_;
    QLineEdit* size_;
    QLineEdit* spacing_;
    QLineEdit* margin_;
    QLineEdit* title_;
    ColourSwatch* textSwatch_;
    ColourSwatch* backSwatch_;
    QComboBox* indent_;
    QSpinBox* indentEms_;
    QComboBox* paragraphSpacing_;
    QComboBox* join_;
    QCheckBox* punctuation_;
    QCheckBox* justify_;
    QCheckBox* reopenLastBook_;
    QComboBox* twoPages_;
    QComboBox* readingMode_;
    QSpinBox* twoPagesWidth_;
    TypesetOptions typesetBefore_; // the options when the dialog opened
    int pageStartBefore_ = 0;      // and the page's start, which setting a page can move up to its line
    bool showingTypeset_ = true;   // controls being made or set, not changed by the reader
    bool applied_ = false;
};
