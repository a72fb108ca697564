#pragma once
// PageLayout: lays the text of a book out into display lines, one page at a
// time, from the metrics it is given, into the page it is given. It holds
// how pages are set (Typesetting.h) and in which script they are shown, and
// what it worked out for the text: the pages it went forward over, whether
// the book is hard-wrapped, the paragraphs it converted.
//
// Only the page asked for is ever laid out: moving forward continues where
// the page ended, moving back walks backward paragraph by paragraph.
// PageLayout.cpp holds the plain layout (line breaking and paging),
// Typeset.cpp the typeset one, taking over while typesetActive().

#include "book/Script.h"
#include "book/Search.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"
#include "render/PageMetrics.h"
#include "render/PieceCache.h"
#include "render/ShownPage.h"
#include "render/Typesetting.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class BookText;
class ReplaceRules;
class ScriptConverter;
struct ChapterEntry;
class ScriptExceptions;
struct ReplaceRule;

struct ShownParagraph;
namespace lineset {
struct LineRoom;
}

class PageLayout {
public:
    static constexpr int MaxLineUnits = 1024; // units one display line consumes at most
    static constexpr int MinLineWidth = 20;   // narrower pages lay out nothing

    // Lays out with metrics into page; both must outlive the layout.
    PageLayout(const PageMetrics& metrics, ShownPage& page);
    PageLayout(const PageLayout&) = delete;
    PageLayout& operator=(const PageLayout&) = delete;
    ~PageLayout();

    // The book whose text is laid out (none: an empty text); it must outlive
    // the attachment.
    void attach(const BookText* book)
    {
        book_ = book;
        snappedFrom_ = snappedTo_ = -1; // a place asked for in another text
    }
    const BookText* book() const { return book_; }
    // Called after each page laid out that moved into the text (not for the
    // end page, nor without room for a line).
    void onPageLaidOut(std::function<void()> laidOut) { laidOut_ = std::move(laidOut); }

    // Lays out the page at pageStart, after moving to pageEnd when advance.
    void layoutPage(bool advance);
    // Moves pageStart back by one page and lays that page out.
    void previousPage();
    // Moves |count| pages forward (count > 0, as layoutPage(true) does) or
    // back (count < 0, as previousPage does), one at a time, and stops early
    // once the page no longer moves. Returns the pages actually moved.
    int turnPages(int64_t count);
    // Scrolling (metrics.scrolling): moves the view `pixels` down the text
    // (negative: up) across pages and chapters. The page then starts at the
    // line at the view's top, scrollY pixels of it above the view, and ends
    // after the last line the view shows whole. Stops at the start of the
    // text and where the text's last line stands at the view's foot.
    // Returns the pixels moved (0 when paging).
    int64_t scrollBy(int64_t pixels);
    // Position 0, progress 0, no lines; forgets what was worked out.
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

    // The options in force; all off (the default) is the plain layout. The
    // caller lays the page out again after a change.
    void setTypeset(const TypesetOptions& options);
    const TypesetOptions& typesetOptions() const { return typeset_; }
    // The script pages, the status line and the panes are shown in
    // (Script.h). The caller lays the page out again after a change.
    void setScript(Script script);
    Script script() const { return script_; }
    // The phrases shown otherwise than OpenCC shows them (at first the
    // built-in ones). The caller lays the page out again after a change.
    void setScriptExceptions(const ScriptExceptions& exceptions);
    // A text (a title) as it is shown in that script.
    bs::wstring shownText(const bs::wstring& text) const;
    // The replacement rules that clean the shown text (book/ReplaceRules.h):
    // the enabled ones whose scope takes the attached book (by its title and
    // file name, judged again when another book is attached). The caller
    // lays the page out again after a change.
    void setRules(const std::vector<ReplaceRule>& rules);
    const std::vector<ReplaceRule>& rules() const;
    // Whether any rule is in force for the attached book.
    bool rulesActive() const;
    // The context of a hit (book/Search.h: hitContext) as the rules in force
    // show its line: the hit is the shown units that stand for its units.
    HitContext shownContext(const SearchHit& hit) const;
    // True when pages are set by the typeset layout: any option on, a
    // script other than the book's own, replacement rules in force, pages
    // side by side, scrolling or vertical text.
    bool typesetActive() const
    {
        return typeset_.anyOn() || script_ != Script::Original || rulesActive() || metrics_.columns > 1 ||
               metrics_.scrolling || metrics_.vertical;
    }
    // Whether lines joined under the automatic choice are joined in the
    // attached text: most lines nearly the same length, few of them ending a
    // sentence. Judged once per text.
    bool looksHardWrapped() const;
    // The same judged over the region of the text holding offset (its
    // chapter), so that a book wrapped in one part and not in another is
    // joined where it is wrapped. Judged once per region.
    bool looksHardWrappedAt(int offset) const;
    // How the lines on either side of a line feed are shown.
    enum class Join {
        No,     // the line feed ends a paragraph
        Joined, // one paragraph: the line feed is dropped
        Spaced, // one paragraph with a space between (a heading's title on the next line)
    };
    Join joinedAt(int lineFeed) const;
    // Walks the attached text from its start as the typeset layout shows it:
    // calls each with every shown paragraph in order (hidden blanks and joined
    // line feeds left out, converted into the script, broken into lines), a
    // long one piece by piece, its last piece with endsParagraph set.
    void forEachShownParagraph(const std::function<void(const ShownParagraph&)>& each) const;
    // Forgets what was worked out for the attached text (the typeset
    // layout's page history and judgements); resetPosition does it too.
    void forgetText();

private:
    // The attached book's text, or an empty one.
    const bs::wstring& text() const;
    // The progress figure of a page starting at offset, in percent.
    float progressAt(int offset) const;
    void pageLaidOut() const;

    // The typeset layout (Typeset.cpp), taking over layoutPage (once it has
    // moved to the page, inside the text, with room for a line), previousPage
    // and lineStartAt while typesetActive(). pagedFrom: the page start a
    // move forward came from, else -1.
    void typesetPage(int pagedFrom);
    // Sets pageStart to the start of the line that the page shows first and
    // returns that line of par, the shown paragraph holding it.
    uint32_t firstLineOfPage(int pagedFrom, ShownParagraph& par);
    // Moves the page's lines from `from` on to the top of the next page of
    // the spread; returns where the line after them goes (0: none moved).
    int64_t shiftToNextColumn(uint32_t from);
    // Puts line i of par on the page at top (xs: scratch).
    void appendShownLine(const ShownParagraph& par, uint32_t i, int top, std::vector<int>& xs);
    void typesetPreviousPage();
    // Scrolling (Scroll.cpp): the page laid out again from the line at
    // pageStart, keeping scrollY; and pageEnd set to the end of the last
    // line the view shows whole.
    void relayoutScrolled();
    void setVisibleEnd();
    // The pixels of text shown above the line starting at `from` reaching
    // `want` or the text's start, walking up line by line: sets top to the
    // line found.
    int64_t walkUp(int from, int64_t want, int& top) const;
    // Moves the page's start down to the line at the view's top.
    void settleScrolled();
    // Moves the view up by want pixels, or to the text's start; returns the
    // (negative) pixels moved.
    int64_t scrollUp(int64_t want);
    int typesetLineStartAt(int offset) const;
    // The shown paragraph (or the piece of a long one) holding text offset
    // x, set into lines.
    void shownParagraphAt(int x, ShownParagraph& out) const;
    void setShownParagraph(int start, int paragraph, ShownParagraph& out) const;
    int logicalParagraphStart(int x) const;
    // Whether the text line [a, lineFeed) goes on into the one at next.
    Join joinsAround(int a, int lineFeed, int next) const;
    bool headingAt(int lineStart) const;
    // The chapter entry at or before offset (none: no chapter there, or
    // the list holds parts only).
    const ChapterEntry* headingBefore(int offset) const;
    void rememberPage(int end, int start);
    lineset::LineRoom lineRoom() const;
    // Puts a shown paragraph's units into the script (cached per piece).
    void convertShown(ShownParagraph& paragraph) const;
    // Applies the replacement rules to a shown paragraph's units (cached per
    // piece; ShownRules.cpp). A paragraph the rules leave nothing but blanks
    // of shows nothing.
    void applyRules(ShownParagraph& paragraph) const;

    const PageMetrics& metrics_;
    ShownPage& page_;
    const BookText* book_ = nullptr;
    std::function<void()> laidOut_;
    bs::wstring lineBuffer_; // scratch of layoutLine
    TypesetOptions typeset_;
    // Pages the typeset layout went forward over, as (end, start): going
    // back from a page start shows the page that was before it.
    static constexpr uint32_t kPageHistory = 4096;
    int historyEnd_[kPageHistory] = {};
    int historyStart_[kPageHistory] = {};
    uint32_t historyCount_ = 0;
    // The place the typeset page was last asked to show and the line start
    // it was laid out from (-1: none).
    int snappedFrom_ = -1;
    int snappedTo_ = -1;
    // Scrolling: the line start scrollY belongs to (a page laid out from
    // elsewhere starts at its top) and where the lines laid out end.
    int scrolledFrom_ = -1;
    int laidEnd_ = 0;
    uint32_t historyNext_ = 0;
    mutable int hardWrapped_ = -1;                            // looksHardWrapped: -1 not judged yet
    mutable std::unordered_map<int64_t, bool> regionWrapped_; // looksHardWrappedAt, by region start and end
    Script script_ = Script::Original;
    std::unique_ptr<ScriptConverter> converter_; // made when first needed
    mutable PieceCache converted_;               // pieces put into the script
    // The rules as set, and those made ready for the book named
    // rulesTitle_ / rulesFile_ (made again when the names differ).
    std::unique_ptr<std::vector<ReplaceRule>> ruleList_;
    mutable std::unique_ptr<ReplaceRules> rules_;
    mutable bs::wstring rulesTitle_, rulesFile_;
    mutable bool rulesReady_ = false;
    const ReplaceRules* readyRules() const; // null without rules
    mutable PieceCache ruled_;              // pieces the rules were applied to
};
