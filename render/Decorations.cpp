#include "render/Decorations.h"

#include <cstdlib>

platform::ColorRef MarkColours::on(platform::ColorRef back) const
{
    const int r = platform::redOf(back);
    const int g = platform::greenOf(back);
    const int b = platform::blueOf(back);
    const bool light = r * 299 + g * 587 + b * 114 >= 128 * 1000;
    const platform::ColorRef first = light ? lightFirst : darkFirst;
    const int distance = std::abs(r - platform::redOf(first)) + std::abs(g - platform::greenOf(first)) +
                         std::abs(b - platform::blueOf(first));
    return distance < 120 ? (light ? lightOther : darkOther) : first;
}

platform::ColorRef HitMarks::hitColorFor(platform::ColorRef page)
{
    return MarkColours{platform::makeColorRef(255, 214, 0), platform::makeColorRef(140, 200, 255),
                       platform::makeColorRef(140, 92, 0), platform::makeColorRef(0, 84, 140)}
        .on(page);
}

platform::ColorRef HitMarks::currentColorFor(platform::ColorRef page)
{
    // Orange (a deep red-orange on dark pages) beside the other hits' gold;
    // blue on a page of about that orange.
    return MarkColours{platform::makeColorRef(255, 140, 0), platform::makeColorRef(96, 160, 255),
                       platform::makeColorRef(196, 64, 0), platform::makeColorRef(0, 64, 196)}
        .on(page);
}

void HitMarks::marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const
{
    if (!hits_ || hits_->empty() || from >= to)
        return;
    const bs::array<SearchHit>& hits = *hits_;
    // The first hit that ends after from: a hit can begin before it (on the
    // line above, wrapped) and go on at the top of the page.
    uint32_t h = firstHitAtOrAfter(hits, from < 0 ? 0 : uint32_t(from));
    if (h > 0 && int64_t(hits[h - 1].offset) + hits[h - 1].length > from)
        --h;
    const int64_t current = current_ ? *current_ : -1;
    const platform::ColorRef hit = hitColorFor(page);
    const platform::ColorRef taken = currentColorFor(page);
    for (; h < hits.count() && int64_t(hits[h].offset) < to; ++h) {
        const int64_t start = hits[h].offset;
        out.push_back({start, start + hits[h].length, int64_t(h) == current ? taken : hit});
    }
}

platform::ColorRef SpokenMark::colorFor(platform::ColorRef page)
{
    // Pale blue (dark blue on dark pages), apart from the search hits' gold;
    // green on a page of that blue.
    return MarkColours{platform::makeColorRef(204, 228, 255), platform::makeColorRef(204, 240, 204),
                       platform::makeColorRef(32, 56, 112), platform::makeColorRef(24, 88, 40)}
        .on(page);
}

void SpokenMark::marks(int64_t from, int64_t to, platform::ColorRef page, std::vector<TextMark>& out) const
{
    if (start_ < end_ && start_ < to && end_ > from)
        out.push_back({start_, end_, colorFor(page)});
}

void CornerMark::drawOver(platform::DeviceContext& dc, const platform::Rect& area) const
{
    if (!shows_ || !shows_())
        return;
    // A right triangle on the corner: each row one pixel shorter than the one
    // above it.
    const platform::ColorRef red = platform::makeColorRef(200, 40, 40);
    for (int row = 0; row < kSize; ++row)
        dc.fillRect({area.right - (kSize - row), area.top + row, area.right, area.top + row + 1}, red);
}
