// PageRenderer: the object as a whole, its fonts, the glyph-width cache, the
// page metrics, and its display settings as a value.

#include "render/PageRenderer.h"

#include "book/BookText.h"
#include "platform/FontPicker.h"
#include "render/PageObserver.h"

#include <climits>

namespace {

constexpr char16_t kDefaultFace[] = u"宋体";
constexpr int32_t kBodyFontHeight = 20;
constexpr int32_t kMessageFontHeight = 36;
constexpr char16_t kWideSample = u'国'; // measures wideGlyphWidth and fontHeight

// Metrics are computed from values read from a file without range checks:
// the arithmetic runs in 64 bits and lands in the int range.
int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

platform::LogFont defaultFont(int32_t height, int32_t weight)
{
    platform::LogFont f;
    f.height = height;
    f.weight = weight;
    f.charSet = platform::LogFont::AnsiCharset;
    f.outPrecision = platform::LogFont::OutDefaultPrecis;
    f.clipPrecision = platform::LogFont::ClipDefaultPrecis;
    f.quality = platform::LogFont::DefaultQuality;
    f.pitchAndFamily = platform::LogFont::FamilySwiss;
    f.setFaceName(kDefaultFace);
    return f;
}

} // namespace

PageRenderer::PageRenderer()
{
    createDefaultFonts();
    layout_.onPageLaidOut([this] { publishStatus(); });
}

PageRenderer::~PageRenderer()
{
    resetPosition();
    glyphWidths.clear();
}

void PageRenderer::createDefaultFonts()
{
    if (fontsCreated)
        return;
    bodyFont = defaultFont(kBodyFontHeight, platform::LogFont::WeightNormal);
    messageFont = defaultFont(kMessageFontHeight, platform::LogFont::WeightBold);
    fontsCreated = true;
}

void PageRenderer::measureGlyphs(platform::DeviceContext& dc)
{
    if (widthsMeasured)
        return;
    dc.selectFont(bodyFont);
    for (uint32_t c = 0; c < NarrowUnits; ++c) {
        const char16_t unit = char16_t(c);
        const int width = dc.textExtent(&unit, 1).cx;
        glyphWidths.set(unit, width); // replaces in place: one entry per unit
        narrowWidths[c] = width;
    }
    const platform::Size wide = dc.textExtent(&kWideSample, 1);
    wideGlyphWidth = wide.cx;
    fontHeight = wide.cy;
    widthsMeasured = true;
    computeMetrics();
}

void PageRenderer::updateMetrics(const platform::Rect& client)
{
    clientRect = client;
    computeMetrics();
}

void PageRenderer::computeMetrics()
{
    if (lineSpacing < 0)
        lineHeight = saturate(int64_t(double(fontHeight) * 1.5)); // truncated toward zero
    else
        lineHeight = saturate(int64_t(lineSpacing) + fontHeight);
    lineWidth = saturate(int64_t(clientRect.right) - 2 * int64_t(margin) - clientRect.left);
    // Two pages: each half of what is left after a gutter of both margins
    // and a character (room for the marks hanging out of the left page).
    columns = 1;
    columnStep = 0;
    const int64_t gutter = 2 * int64_t(margin) + wideGlyphWidth;
    const int64_t half = (int64_t(lineWidth) - gutter) / 2;
    // (Metrics out of any range, a negative margin from a damaged file,
    // keep one page: a line's x must hold the page's offset in an int.)
    const bool sane = gutter > 0 && half + gutter <= INT_MAX / 4;
    scrolling = readingMode_.scrolling();
    vertical = readingMode_.vertical();
    if (!scrolling && !vertical && twoPages_.at(int64_t(clientRect.right) - clientRect.left) && sane &&
        half >= int64_t(MinLineWidth) + wideGlyphWidth) {
        columns = 2;
        lineWidth = saturate(half);
        columnStep = saturate(half + gutter);
    }
    // Before the first measurement fontHeight is 0: no division by it.
    if (lineHeight < 1)
        linesPerPage = 0;
    else
        linesPerPage = saturate((int64_t(clientRect.bottom) - 2 * int64_t(margin) - clientRect.top) / lineHeight - 1);
    // Scrolling shows the text down to the progress figure's line.
    const int64_t shown = int64_t(clientRect.bottom) - 2 * int64_t(margin) - clientRect.top - lineHeight;
    viewHeight = shown > 0 ? saturate(shown) : 0;
    if (vertical) {
        // Columns as long as the text runs down to the progress figure's
        // line, as many side by side as the width holds.
        lineWidth = viewHeight;
        linesPerPage = lineHeight < 1
                           ? 0
                           : saturate((int64_t(clientRect.right) - 2 * int64_t(margin) - clientRect.left) / lineHeight);
    }
}

bool PageRenderer::chooseFont(platform::FontPicker& picker)
{
    platform::LogFont chosen = bodyFont;
    if (!picker.pick(chosen))
        return false;
    // A picker may hand back a face name without a terminator in the record.
    chosen.setFaceName(chosen.faceName, chosen.faceLength());
    bodyFont = chosen;
    if (observer_)
        observer_->fontChosen(*this);
    return true;
}

DisplaySettings PageRenderer::displaySettings() const
{
    DisplaySettings settings;
    settings.bodyFont = bodyFont;
    settings.fontsCreated = fontsCreated;
    settings.margin = margin;
    settings.lineSpacing = lineSpacing;
    settings.backColor = backColor;
    settings.textColor = textColor;
    settings.windowTitle = windowTitle;
    return settings;
}

void PageRenderer::applyDisplaySettings(const DisplaySettings& settings)
{
    bodyFont = settings.bodyFont;
    fontsCreated = settings.fontsCreated;
    margin = settings.margin;
    lineSpacing = settings.lineSpacing;
    backColor = settings.backColor;
    textColor = settings.textColor;
    windowTitle = settings.windowTitle;
}

void PageRenderer::clampSettings()
{
    DisplaySettings settings = displaySettings();
    settings.clamp();
    applyDisplaySettings(settings);
}
