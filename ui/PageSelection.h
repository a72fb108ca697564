#pragma once
// Text selected on the page with the mouse: a stretch of the book's text,
// [start, end) in text offsets, marked on the page in a colour of its own. It
// is found from the shown lines, so it holds what the page shows (converted
// into the script, hidden blanks left out) and what the book holds there.

#include "foundation/bs/String.h"
#include "render/Decorations.h"

#include <QPoint>

class PageRenderer;

class PageSelection : public PageDecoration {
public:
    explicit PageSelection(const PageRenderer& renderer) : renderer_(renderer) {}

    // A press at point (view coordinates) starts a selection there; a drag
    // to point stretches it from there; a click without a drag selects
    // nothing. False when the point is on no line.
    bool begin(const QPoint& point);
    void extend(const QPoint& point);
    void clear();

    bool empty() const { return start_ >= end_; }
    int start() const { return start_; }
    int end() const { return end_; }
    // The selected units as the page shows them, joined across lines.
    bs::wstring shownText() const;
    // The same stretch as the book's text has it.
    bs::wstring bookText(const bs::wstring& text) const;

    void marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const override;
    // Light grey-blue on light pages, slate on dark ones.
    static platform::ColorRef colorFor(platform::ColorRef page);

private:
    // A shown unit of the page: its line and its index in the line.
    struct Unit {
        int line = -1;
        int index = 0;
    };
    Unit unitAt(const QPoint& point) const;
    void select(const Unit& a, const Unit& b);
    // The text offset a shown unit stands for, and where the stretch that
    // ends with it ends.
    int offsetOf(const Unit& u) const;
    int offsetAfter(const Unit& u) const;

    const PageRenderer& renderer_;
    Unit anchor_;
    int start_ = 0;
    int end_ = 0;
};
