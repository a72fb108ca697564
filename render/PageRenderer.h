#pragma once
// PageRenderer: turns the text of the book it is attached to into the page on
// screen. It owns
// the two fonts (as LogFont records, made real by the device context), the
// page colours, margin and line spacing, the custom window title, the view's
// client rectangle with the metrics derived from it, the glyph-width cache,
// the lines of the page and the reading position.
//
// Only the page on screen is ever laid out: moving forward continues where the
// page ended, moving back walks backward paragraph by paragraph. Every page
// laid out ends by publishing the status line through AppConfig::mainFrame.
//
// PageRenderer.cpp holds fonts, measuring, metrics and the settings records;
// Layout.cpp line breaking and paging; Paint.cpp painting and the status line.

#include "foundation/bs/Array.h"
#include "foundation/bs/Map.h"
#include "foundation/bs/String.h"
#include "platform/DeviceContext.h"
#include "platform/LogFont.h"
#include "book/Script.h"
#include "render/DisplaySettings.h"
#include "render/Typesetting.h"

#include <cstdint>
#include <memory>
#include <vector>

class BookText;
class PageDecoration;
class PageObserver;
class ScriptConverter;
struct ShownParagraph;
struct TextMark;

namespace platform {
class FontPicker;
}

// One display line of the page on screen.
struct CLine {
    CLine() = default;
    CLine(const char16_t* units, uint32_t n, int startPos, int endPos) : text(units, n), start(startPos), end(endPos) {}

    bs::wstring text; // the units of the line, without any line feed
    int start = 0;    // position of the line's first unit
    int end = 0;      // just past the line: after its line feed, or the first unit not placed
    // Set by the typeset layout only (see Typesetting.h): the line's indent
    // and top in pixels from the page's text origin, and the text offset of
    // each shown unit (text may hide, join or convert units). Otherwise the
    // line sits at x 0, y its index times lineHeight, and its units are those
    // of [start, end) without line feeds and U+0000.
    int x = 0;
    int y = -1;
    bs::array<int> offsets;
};

class PageRenderer {
public:
    // Layout limits.
    static constexpr int MaxLineUnits = 1024;    // units one display line consumes at most
    static constexpr int MinLineWidth = 20;      // narrower pages lay out nothing
    static constexpr char16_t FirstWideUnit = 0x100; // from here on every unit has wideGlyphWidth
    static constexpr uint32_t NarrowUnits = 0x100;   // units with a width of their own

    // The ranges of the reader's settings (DisplaySettings.h).
    static constexpr int kMinMargin = DisplaySettings::kMinMargin;
    static constexpr int kMaxMargin = DisplaySettings::kMaxMargin;
    static constexpr int kAutoSpacing = DisplaySettings::kAutoSpacing;
    static constexpr int kMaxSpacing = DisplaySettings::kMaxSpacing;
    static constexpr int kMinFontSize = DisplaySettings::kMinFontSize;
    static constexpr int kMaxFontSize = DisplaySettings::kMaxFontSize;

    PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;
    ~PageRenderer();

    // The book whose text is laid out (none: an empty text); it must outlive
    // the attachment.
    void attach(const BookText* book) { book_ = book; }
    const BookText* book() const { return book_; }
    // Told after each page and font choice; none by default.
    void setObserver(PageObserver* observer) { observer_ = observer; }

    // ---- Fonts, glyph widths, metrics ----------------------------

    // Describes both default fonts once: body 宋体 20 px, message 宋体 36 px bold.
    void createDefaultFonts();
    // Fills the width cache and the metrics for bodyFont unless widthsMeasured.
    void measureGlyphs(platform::DeviceContext& dc);
    // Stores the view's client rectangle and recomputes the metrics from the
    // stored fontHeight, without measuring.
    void updateMetrics(const platform::Rect& client);
    // Lets the user pick a new bodyFont; on acceptance tells the observer
    // (which saves the settings) and returns true. The caller clears widthsMeasured, measures, lays the
    // page out again and repaints.
    bool chooseFont(platform::FontPicker& picker);
    // The settings the file keeps, as a value; and taking them (the metrics
    // follow at the next measuring: the caller clears widthsMeasured when
    // the font changed).
    DisplaySettings displaySettings() const;
    void applyDisplaySettings(const DisplaySettings& settings);
    // Holds margin, lineSpacing and the body font's size to their ranges
    // (DisplaySettings::clamp).
    void clampSettings();

    // Width of one unit as layout uses it: wideGlyphWidth from U+0100 on,
    // else the measured width (0 before the first measurement).
    int glyphWidth(char16_t unit) const { return unit >= FirstWideUnit ? wideGlyphWidth : narrowWidths_[unit]; }

    // ---- Layout and position -------------------------------------

    // Lays out the page at pageStart, after moving to pageEnd when advance.
    void layoutPage(bool advance);
    // Moves pageStart back by one page and lays that page out.
    void previousPage();
    // Moves |count| pages forward (count > 0, as layoutPage(true) does) or
    // back (count < 0, as previousPage does), one at a time, and stops early
    // once the page no longer moves. Returns the pages actually moved.
    int turnPages(int64_t count);
    // Position 0, progress 0, no lines.
    void resetPosition();
    // Lays out one display line from position p, which it advances; false
    // once the text is used up.
    bool layoutLine(int& p);
    // Positions at which the display lines of one paragraph (n units starting
    // at text position s) begin; empty for an empty paragraph.
    bs::array<int> paragraphLineStarts(const char16_t* paragraph, uint32_t n, int s) const;
    // The position at which the display line holding text offset `offset`
    // begins, as the lines of its paragraph break from the paragraph's start
    // (just after the line feed before it): a page laid out from there pages
    // back and forth like any other. A line feed belongs to the line it
    // ends; an offset outside the text is clamped to it; without room for a
    // line, the paragraph's start.
    int lineStartAt(int offset) const;

    // ---- Typesetting ---------------------------------------------

    // The options in force; all off (the default) is the plain layout above.
    // The caller lays the page out again after a change.
    void setTypeset(const TypesetOptions& options);
    const TypesetOptions& typesetOptions() const { return typeset_; }
    // The script pages, the status line and the panes are shown in
    // (Script.h). The caller lays the page out again after a change.
    void setScript(Script script);
    Script script() const { return script_; }
    // A text (a title) as it is shown in that script.
    bs::wstring shownText(const bs::wstring& text) const;
    // True when pages are set by the typeset layout: any option on, or a
    // script other than the book's own.
    bool typesetActive() const { return typeset_.anyOn() || script_ != Script::Original; }
    // Whether lines joined under the automatic choice are joined in the
    // attached text: most lines nearly the same length, few of them ending a
    // sentence. Judged once per text.
    bool looksHardWrapped() const;
    // Forgets what was worked out for the attached text (the typeset
    // layout's page history and judgements); resetPosition does it too.
    void forgetText();

    // ---- Painting and status -------------------------------------

    // Draws the whole client area: the page with the marks of its
    // decorations and its progress figure, or the centred message; then what
    // the decorations draw over it. A null device context draws nothing.
    void paint(platform::DeviceContext* dc);
    // Decorations (Decorations.h), borrowed: each must outlive the renderer
    // or be removed first. Painted in the order added; adding one twice adds
    // it once.
    void addDecoration(const PageDecoration* decoration);
    void removeDecoration(const PageDecoration* decoration);
    const std::vector<const PageDecoration*>& decorations() const { return decorations_; }
    // The centred "end of book" or "open a book" message.
    void paintMessage(platform::DeviceContext& dc);
    // The text of that message: "<点击打开TXT>" without a book, else "这个TXT结束了".
    const char16_t* pageMessage() const;
    // Where a line of the page is drawn: its left edge and top in client
    // coordinates (index: its place on the page).
    int lineX(const CLine& line) const;
    int lineY(const CLine& line, uint32_t index) const;
    // Tells the observer that a page was laid out.
    void publishStatus();
    // "进度:…,  书名:…,  章节名:…" for the page laid out, the chapter taken at
    // pageEnd and trimmed; without the chapter field where there is no title.
    bs::wstring statusText() const;

    // ---- Fields, in the order of the design ---------------------------------

    platform::LogFont bodyFont;    // page text and progress figure
    platform::LogFont messageFont; // centred page messages
    bool fontsCreated = false;
    int margin = 8;                  // pixels free on each side
    int lineSpacing = -1;            // added to fontHeight; negative: automatic (x 1.5)
    platform::ColorRef backColor = 0x00FFFFFF;
    platform::ColorRef textColor = 0x00000000;
    bs::wstring windowTitle;         // custom main-window title; empty: the default
    platform::Rect clientRect;       // the reading view's client area
    int linesPerPage = 0;
    int lineWidth = 0;
    int lineHeight = 0;
    bs::array<CLine> lines;          // the page on screen, top to bottom
    int pageStart = 0;               // reading position: the page's first unit
    int pageEnd = 0;                 // where the next page starts
    float progress = 0.0f;           // pageStart in percent of the text length
    bs::wstring lineBuffer;          // scratch of layoutLine
    bool widthsMeasured = false;     // widths and metrics belong to bodyFont
    bs::map<char16_t, int> glyphWidths; // widths of U+0000..U+00FF, written by measureGlyphs only
    int wideGlyphWidth = 15;         // width of 国, used for U+0100 and above
    int fontHeight = 0;              // height of 国

private:
    void computeMetrics();
    // The typeset layout (Typeset.cpp), taking over layoutPage (once it has
    // moved to the page, inside the text, with room for a line), previousPage
    // and lineStartAt while typesetActive(). pagedFrom: the page start a
    // move forward came from, else -1.
    void typesetPage(int pagedFrom);
    void typesetPreviousPage();
    int typesetLineStartAt(int offset) const;
    // The shown paragraph (or the piece of a long one) holding text offset
    // x, set into lines.
    void shownParagraphAt(int x, ShownParagraph& out) const;
    void setShownParagraph(int start, int logicalStart, ShownParagraph& out) const;
    int logicalParagraphStart(int x) const;
    bool joinedAt(int lineFeed) const;
    bool headingAt(int lineStart) const;
    void rememberPage(int end, int start);
    // Puts a shown paragraph's units into the script (cached per piece).
    void convertShown(ShownParagraph& paragraph) const;

    // The marks of each decoration that meet the page, one list a
    // decoration, in the order they were added.
    std::vector<std::vector<TextMark>> pageMarks() const;
    // Draws line (at y) in runs of one cell colour each: a unit inside a
    // mark is on the colour of the last decoration that marks it.
    // cursors[d] is the first mark of layers[d] that may meet the line.
    void paintMarkedLine(platform::DeviceContext& dc, const CLine& line, int y,
                         const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors);
    // The attached book's text, or an empty one.
    const bs::wstring& text() const;

    const BookText* book_ = nullptr;
    PageObserver* observer_ = nullptr;
    TypesetOptions typeset_;
    // Pages the typeset layout went forward over, as (end, start): going
    // back from a page start shows the page that was before it.
    static constexpr uint32_t kPageHistory = 4096;
    int historyEnd_[kPageHistory] = {};
    int historyStart_[kPageHistory] = {};
    uint32_t historyCount_ = 0;
    uint32_t historyNext_ = 0;
    mutable int hardWrapped_ = -1; // looksHardWrapped: -1 not judged yet
    Script script_ = Script::Original;
    std::unique_ptr<ScriptConverter> converter_; // made when first needed
    // Converted pieces, so that paging over the same paragraphs again (the
    // way back, the page before) converts nothing twice. An entry holds what
    // went in, so it is only ever used for the same units.
    struct ConvertedPiece {
        int start = -1;
        std::vector<char16_t> input;
        std::vector<char16_t> units;
        std::vector<uint32_t> source;
    };
    static constexpr uint32_t kConvertedPieces = 48;
    mutable std::vector<ConvertedPiece> converted_;
    mutable uint32_t convertedNext_ = 0;
    std::vector<const PageDecoration*> decorations_;

    // glyphWidths as a flat table, so that the layout loops index instead of
    // searching the tree; measureGlyphs writes both.
    int narrowWidths_[NarrowUnits] = {};
};
