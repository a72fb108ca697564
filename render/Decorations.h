#pragma once
// Decorations: what a feature draws on the page besides its text. The
// renderer paints the page's text, marking stretches of it on cell colours
// the decorations give (search hits, the hit taken to, the sentence read
// aloud), then lets each decoration draw over the page (a bookmark's
// corner). Decorations are asked in the order they were added; where the
// marks of two overlap, the one added later shows. A feature adds its own
// decoration instead of a field of the renderer.

#include "book/Search.h"
#include "foundation/bs/Array.h"
#include "platform/DeviceContext.h"

#include <cstdint>
#include <functional>
#include <vector>

// A stretch of the text, [start, end) in text offsets, drawn on a cell colour.
struct TextMark {
    int64_t start = 0;
    int64_t end = 0;
    platform::ColorRef cell = 0;
};

class PageDecoration {
public:
    virtual ~PageDecoration() = default;
    // Appends the marks that meet the text offsets [from, to), in text order
    // and apart from each other, with their cell colours on a page of colour
    // `page`.
    virtual void marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const
    {
        (void)from, (void)to, (void)page, (void)out;
    }
    // Draws over the painted page, whose client area is `area`.
    virtual void drawOver(platform::DeviceContext& dc, const platform::Rect& area) const { (void)dc, (void)area; }
};

// A mark's cell colour on a page of colour back: the light or the dark pair
// by the page's brightness, so that the text colour of either mode reads on
// it; the pair's first colour, or its other one where the page itself is
// close to the first.
struct MarkColours {
    platform::ColorRef lightFirst, lightOther, darkFirst, darkOther;
    platform::ColorRef on(platform::ColorRef back) const;
};

// The hits of a search (borrowed: the array may grow between paints but must
// outlive the decoration), in text order, and the one the reader was taken
// to (borrowed too; -1 or none: no such hit) in a colour of its own.
class HitMarks : public PageDecoration {
public:
    explicit HitMarks(const bs::array<SearchHit>* hits, const int* current = nullptr) : hits_(hits), current_(current)
    {
    }
    void marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const override;

    // A strong yellow on light pages, a dark amber on dark ones; another hue
    // where the page itself is close to that one.
    static platform::ColorRef hitColorFor(platform::ColorRef page);
    // Orange on light pages, a deep red-orange on dark ones, apart from the
    // other hits' colour.
    static platform::ColorRef currentColorFor(platform::ColorRef page);

private:
    const bs::array<SearchHit>* hits_;
    const int* current_;
};

// One stretch of the text, such as the sentence being read aloud; none while
// it is empty.
class SpokenMark : public PageDecoration {
public:
    void set(int start, int end)
    {
        start_ = start;
        end_ = end;
    }
    void clear() { start_ = end_ = 0; }
    int start() const { return start_; }
    int end() const { return end_; }
    void marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const override;

    // Pale blue on light pages, dark blue on dark ones (green on a page of
    // about that blue), apart from the search hits' colour.
    static platform::ColorRef colorFor(platform::ColorRef page);

private:
    int start_ = 0;
    int end_ = 0;
};

// A small red triangle in the page's top right corner while `shows` says so
// (a page that holds a bookmark).
class CornerMark : public PageDecoration {
public:
    static constexpr int kSize = 14;
    explicit CornerMark(std::function<bool()> shows) : shows_(std::move(shows)) {}
    void drawOver(platform::DeviceContext& dc, const platform::Rect& area) const override;

private:
    std::function<bool()> shows_;
};
