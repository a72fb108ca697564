// Vertical text (竖排): the layout's lines are columns, set top to bottom and
// placed from the right edge leftwards, one line's height apart. Han and the
// other wide units stand upright, each centred on its place; punctuation
// takes its vertical presentation form (U+FE10..U+FE4F) where the font has
// one, else the small marks are drawn in the middle of their place and the
// brackets turned; runs of Latin are turned a quarter clockwise, and one or
// two digits stand upright side by side (縦中横).

#include "render/PageRenderer.h"

#include "render/Decorations.h"

#include <algorithm>
#include <climits>

namespace {

int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

bool isAsciiDigit(char16_t u) { return u >= u'0' && u <= u'9'; }

// Marks that sit low in the left of a horizontal cell: without a vertical
// form they are moved to the middle of their place.
bool sitsLow(char16_t u) { return u == 0xFF0C || u == 0x3001 || u == 0x3002 || u == 0xFF0E; }

// Marks with no vertical form that are drawn turned in a column.
bool turnsInColumn(char16_t u)
{
    return u == 0xFF5E || u == 0x301C || u == 0x30FC || u == 0x2500 || u == 0xFF0D || u == 0x2015;
}

} // namespace

char16_t PageRenderer::verticalForm(char16_t unit)
{
    static const struct {
        char16_t from, to;
    } kForms[] = {
        {0x2013, 0xFE32}, {0x2014, 0xFE31}, {0x2018, 0xFE43}, {0x2019, 0xFE44}, {0x201C, 0xFE41}, {0x201D, 0xFE42},
        {0x2025, 0xFE30}, {0x2026, 0xFE19}, {0x3001, 0xFE11}, {0x3002, 0xFE12}, {0x3008, 0xFE3F}, {0x3009, 0xFE40},
        {0x300A, 0xFE3D}, {0x300B, 0xFE3E}, {0x300C, 0xFE41}, {0x300D, 0xFE42}, {0x300E, 0xFE43}, {0x300F, 0xFE44},
        {0x3010, 0xFE3B}, {0x3011, 0xFE3C}, {0x3014, 0xFE39}, {0x3015, 0xFE3A}, {0x3016, 0xFE17}, {0x3017, 0xFE18},
        {0xFF01, 0xFE15}, {0xFF08, 0xFE35}, {0xFF09, 0xFE36}, {0xFF0C, 0xFE10}, {0xFF1A, 0xFE13}, {0xFF1B, 0xFE14},
        {0xFF1F, 0xFE16}, {0xFF3B, 0xFE47}, {0xFF3D, 0xFE48}, {0xFF3F, 0xFE33}, {0xFF5B, 0xFE37}, {0xFF5D, 0xFE38},
    };
    const auto* end = kForms + sizeof kForms / sizeof kForms[0];
    const auto* at = std::lower_bound(kForms, end, unit, [](const auto& f, char16_t u) { return f.from < u; });
    return at != end && at->from == unit ? at->to : 0;
}

void PageRenderer::toLineSpace(int& x, int& y) const
{
    if (!vertical)
        return;
    const int across = saturate(int64_t(clientRect.right) - x);
    x = y;
    y = across;
}

platform::Rect PageRenderer::toViewSpace(const platform::Rect& rect) const
{
    if (!vertical)
        return rect;
    const int64_t right = clientRect.right;
    return platform::Rect{saturate(right - rect.bottom), rect.left, saturate(right - rect.top), rect.right};
}

void PageRenderer::paintVerticalLine(platform::DeviceContext& dc, const CLine& line, uint32_t index,
                                     const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors)
{
    const bs::wstring& text = line.text;
    const uint32_t n = text.length();
    // The top of each unit's place down the column, then where it ends.
    std::vector<int64_t> tops(size_t(n) + 1);
    const int* xs = placed(line);
    int64_t y = lineX(line);
    for (uint32_t k = 0; k <= n; ++k) {
        tops[k] = xs ? int64_t(lineX(line)) + xs[k] : y;
        if (k < n)
            y += glyphWidth(text[k]);
    }
    const int64_t column = int64_t(clientRect.right) - lineY(line, index) - lineHeight; // the column's left edge
    const int glyphX = saturate(column + (int64_t(lineHeight) - wideGlyphWidth) / 2);
    const int cellX = saturate(column + (int64_t(lineHeight) - fontHeight) / 2);

    // The marks first, as cells across the column, then the glyphs over
    // them without cells of their own: an upright glyph's cell is taller
    // than its place and would cover its neighbours.
    if (!layers.empty() && line.offsets.count() == n)
        for (uint32_t k = 0; k < n; ++k) {
            const platform::ColorRef cell = markCell(layers, cursors, line.offsets[k]);
            if (cell != backColor)
                dc.fillRect(platform::Rect{cellX, saturate(tops[k]), saturate(int64_t(cellX) + fontHeight),
                                           saturate(tops[k + 1])},
                            cell);
        }
    dc.setOpaque(false);
    for (uint32_t k = 0; k < n;) {
        const char16_t u = text[k];
        if (u < FirstWideUnit) {
            // A run of digits, or of the other narrow units.
            const bool digits = isAsciiDigit(u);
            uint32_t e = k;
            while (e < n && text[e] < FirstWideUnit && isAsciiDigit(text[e]) == digits)
                ++e;
            const int64_t run = tops[e] - tops[k];
            if (digits && e - k <= 2)
                dc.textOut(saturate(column + (lineHeight - run) / 2), saturate(tops[k] + (run - fontHeight) / 2),
                           text.data() + k, e - k);
            else
                dc.textOutTurned(cellX, saturate(tops[k]), text.data() + k, e - k);
            k = e;
            continue;
        }
        const uint32_t units = k + 1 < n && u >= 0xD800 && u <= 0xDBFF ? 2 : 1;
        // The font's cell centred on the unit's place.
        const int top = saturate(tops[k] + (tops[k + units] - tops[k] - fontHeight) / 2);
        const char16_t form = verticalForm(u);
        if (form && dc.hasGlyph(form))
            dc.textOut(glyphX, top, &form, 1);
        else if (form && sitsLow(u))
            dc.textOut(glyphX + wideGlyphWidth / 4, top - wideGlyphWidth / 4, &u, 1);
        else if (form || turnsInColumn(u))
            dc.textOutTurned(cellX, saturate(tops[k]), &u, 1);
        else
            dc.textOut(glyphX, top, text.data() + k, units);
        k += units;
    }
    dc.setOpaque(true);
}
