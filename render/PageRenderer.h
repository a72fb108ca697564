#pragma once
// PageRenderer: shows the book it is attached to one page at a time. It owns
// the two fonts (as LogFont records, made real by the device context), the
// page colours, margin and line spacing, the custom window title, the view's
// client rectangle, and from them the metrics (PageMetrics, measured and
// computed here); the page on screen with the reading position (ShownPage);
// the layout that fills that page (PageLayout); and the decorations painted
// with it. Every page laid out ends by telling the observer.
//
// PageRenderer.cpp holds fonts, measuring, metrics and the settings records;
// Paint.cpp painting and the status line; the layout is PageLayout's.

#include "book/Script.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/Map.h"
#include "foundation/bs/String.h"
#include "platform/DeviceContext.h"
#include "platform/LogFont.h"
#include "render/DisplaySettings.h"
#include "render/PageLayout.h"
#include "render/PageMetrics.h"
#include "render/ShownPage.h"
#include "render/Typesetting.h"

#include <cstdint>
#include <memory>
#include <vector>

class BookText;
class PageDecoration;
class PageObserver;
class ScriptConverter;
class ScriptExceptions;
struct ShownParagraph;
struct TextMark;

namespace platform {
class FontPicker;
}

// The metrics and the page are bases, so that their fields read as the
// renderer's own (renderer.pageStart, renderer.lineHeight).
class PageRenderer : public PageMetrics, public ShownPage {
public:
    // Layout limits.
    static constexpr int MaxLineUnits = PageLayout::MaxLineUnits;
    static constexpr int MinLineWidth = PageLayout::MinLineWidth;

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
    void attach(const BookText* book)
    {
        book_ = book;
        layout_.attach(book);
    }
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

    // ---- Layout and position: the layout's, on the page on screen ---------

    PageLayout& layout() { return layout_; }
    const PageLayout& layout() const { return layout_; }
    void layoutPage(bool advance) { layout_.layoutPage(advance); }
    void previousPage() { layout_.previousPage(); }
    int turnPages(int64_t count) { return layout_.turnPages(count); }
    void resetPosition() { layout_.resetPosition(); }
    bool layoutLine(int& p) { return layout_.layoutLine(p); }
    bs::array<int> paragraphLineStarts(const char16_t* paragraph, uint32_t n, int s) const
    {
        return layout_.paragraphLineStarts(paragraph, n, s);
    }
    int lineStartAt(int offset) const { return layout_.lineStartAt(offset); }
    void setTypeset(const TypesetOptions& options) { layout_.setTypeset(options); }
    const TypesetOptions& typesetOptions() const { return layout_.typesetOptions(); }
    void setScript(Script script) { layout_.setScript(script); }
    // Two pages side by side (Typesetting.h); the metrics follow at once.
    // The caller lays the page out again after a change.
    void setTwoPages(const TwoPages& choice)
    {
        twoPages_ = choice;
        computeMetrics();
    }
    const TwoPages& twoPages() const { return twoPages_; }
    // Paging or scrolling (Typesetting.h); scrolling shows one page whatever
    // the two-page choice. The caller lays the page out again after a change.
    void setReadingMode(const ReadingMode& mode)
    {
        readingMode_ = mode;
        readingMode_.clamp();
        computeMetrics();
    }
    const ReadingMode& readingMode() const { return readingMode_; }
    // Scrolling: moves the view by pixels (PageLayout::scrollBy).
    int64_t scrollBy(int64_t pixels) { return layout_.scrollBy(pixels); }
    Script script() const { return layout_.script(); }
    void setScriptExceptions(const ScriptExceptions& exceptions) { layout_.setScriptExceptions(exceptions); }
    void forEachShownParagraph(const std::function<void(const ShownParagraph&)>& each) const
    {
        layout_.forEachShownParagraph(each);
    }
    bs::wstring shownText(const bs::wstring& text) const { return layout_.shownText(text); }
    bool typesetActive() const { return layout_.typesetActive(); }
    bool looksHardWrapped() const { return layout_.looksHardWrapped(); }
    bool looksHardWrappedAt(int offset) const { return layout_.looksHardWrappedAt(offset); }
    void forgetText() { layout_.forgetText(); }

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
    // The text of that message: "<点击打开TXT>" without a book, "正在载入…"
    // while its page waits for the load, else "这个TXT结束了".
    const char16_t* pageMessage() const;
    // Where a line of the page is drawn: its left edge and top in client
    // coordinates (index: its place on the page).
    int lineX(const CLine& line) const;
    int lineY(const CLine& line, uint32_t index) const;
    // Which page of a two-page spread a line of the page is on, and which
    // one client x is over (the nearer one in the gutter); 0 on one page.
    int columnOf(const CLine& line) const;
    int columnAtX(int x) const;
    // Where unit k of a line of the page is drawn (k == its length: where
    // the line ends), in client coordinates.
    int unitX(const CLine& line, uint32_t k) const;
    // A line's placing (CLine::xs), or null when its units stand one after
    // the other at their widths.
    static const int* placed(const CLine& line);
    // The unit of a line of the page drawn at client x: -1 left of the
    // line, its length right of it.
    int unitAtX(const CLine& line, int x) const;
    // Vertical text: a point of the view in the coordinates the page's lines
    // are laid out in (x down a column, y across the columns from the right
    // edge), so that the line and the unit under it are found as on a page
    // of horizontal lines; and a rectangle of those coordinates in the
    // view's. Both leave horizontal pages as they are.
    void toLineSpace(int& x, int& y) const;
    platform::Rect toViewSpace(const platform::Rect& rect) const;
    // The vertical presentation form of a unit of punctuation (U+FE10 to
    // U+FE4F), or 0 for a unit without one.
    static char16_t verticalForm(char16_t unit);
    // Tells the observer that a page was laid out.
    void publishStatus();
    // "进度:…,  书名:…,  章节名:…" for the page laid out, the chapter taken at
    // pageEnd and trimmed; without the chapter field where there is no title.
    bs::wstring statusText() const;

    // ---- Fields, in the order of the design; the margin is with the
    // metrics, the reading position with the page (the bases) ------------

    platform::LogFont bodyFont;    // page text and progress figure
    platform::LogFont messageFont; // centred page messages
    bool fontsCreated = false;
    int lineSpacing = -1; // added to fontHeight; negative: automatic (x 1.5)
    platform::ColorRef backColor = 0x00FFFFFF;
    platform::ColorRef textColor = 0x00000000;
    bs::wstring windowTitle;   // custom main-window title; empty: the default
    platform::Rect clientRect; // the reading view's client area

private:
    void computeMetrics();
    // The marks of each decoration that meet the page, one list a
    // decoration, in the order they were added.
    std::vector<std::vector<TextMark>> pageMarks() const;
    // Draws line (at y) in runs of one cell colour each: a unit inside a
    // mark is on the colour of the last decoration that marks it.
    // cursors[d] is the first mark of layers[d] that may meet the line.
    void paintMarkedLine(platform::DeviceContext& dc, const CLine& line, int y,
                         const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors);
    // Draws line (the index-th of the page) as a column of vertical text
    // (Vertical.cpp), each unit on the colour of the marks over it.
    void paintVerticalLine(platform::DeviceContext& dc, const CLine& line, uint32_t index,
                           const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors);
    // The cell colour of text offset p under the marks (offsets asked for
    // in increasing order).
    platform::ColorRef markCell(const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors,
                                int64_t p) const;
    // Draws a line in one run, placed or not.
    void drawLine(platform::DeviceContext& dc, const CLine& line, int y) const;
    const BookText* book_ = nullptr;
    TwoPages twoPages_;
    ReadingMode readingMode_;
    PageObserver* observer_ = nullptr;
    std::vector<const PageDecoration*> decorations_;
    PageLayout layout_{*this, *this};
};
