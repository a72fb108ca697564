// PageRenderer: the object as a whole, its fonts, the glyph-width cache, the
// page metrics and the renderer's records in the settings file.

#include "render/PageRenderer.h"

#include "book/BookText.h"
#include "book/ScriptConverter.h"
#include "foundation/io/CFileW.h"
#include "foundation/io/TaggedRecords.h"
#include "platform/FontPicker.h"
#include "render/PageObserver.h"

#include <climits>

namespace {

constexpr char16_t kDefaultFace[] = u"宋体";
constexpr int32_t kBodyFontHeight = 20;
constexpr int32_t kMessageFontHeight = 36;
constexpr int32_t kBlockVersion = 1;
constexpr char16_t kWideSample = u'国'; // measures wideGlyphWidth and fontHeight

// Metrics are computed from values read from a file without range checks:
// the arithmetic runs in 64 bits and lands in the int range.
int saturate(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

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

PageRenderer::PageRenderer() { createDefaultFonts(); }

const bs::wstring& PageRenderer::text() const
{
    static const bs::wstring kNoText;
    return book_ ? book_->text : kNoText;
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
        narrowWidths_[c] = width;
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
    // Before the first measurement fontHeight is 0: no division by it.
    if (lineHeight < 1)
        linesPerPage = 0;
    else
        linesPerPage = saturate((int64_t(clientRect.bottom) - 2 * int64_t(margin) - clientRect.top) / lineHeight - 1);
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

void PageRenderer::saveSettings(io::CFileW& file) const
{
    file.writeInt32(kBlockVersion);

    file.writeInt32(TagFont);
    uint8_t record[platform::LogFont::RecordSize];
    bodyFont.toBytes(record);
    file.write(record, sizeof record);
    file.writeString(bs::wstring(bodyFont.faceName, bodyFont.faceLength()));

    file.writeInt32(TagGeometry);
    file.writeInt32(margin);
    file.writeInt32(lineSpacing);

    file.writeInt32(TagColors);
    file.writeInt32(int32_t(textColor));
    file.writeInt32(int32_t(backColor));

    file.writeInt32(TagTitle);
    file.writeString(windowTitle);

    file.writeInt32(TagEnd);
}

void PageRenderer::clampSettings()
{
    auto clampInt = [](int v, int low, int high) { return v < low ? low : v > high ? high : v; };
    margin = clampInt(margin, kMinMargin, kMaxMargin);
    lineSpacing = lineSpacing < 0 ? kAutoSpacing : clampInt(lineSpacing, 0, kMaxSpacing);
    if (bodyFont.height != 0) {
        const int64_t size = bodyFont.height < 0 ? -int64_t(bodyFont.height) : bodyFont.height;
        const int held = size < kMinFontSize ? kMinFontSize : size > kMaxFontSize ? kMaxFontSize : int(size);
        bodyFont.height = bodyFont.height < 0 ? -held : held;
    }
}

bool PageRenderer::loadSettings(io::CFileW& file)
{
    const io::RecordsRead read = io::readTaggedRecords(
        file,
        [&](int32_t tag) {
            switch (tag) {
            case TagFont: {
                // Applied only when the record and its face name arrive whole.
                uint8_t record[platform::LogFont::RecordSize];
                if (file.read(record, sizeof record) != sizeof record)
                    return false;
                bs::wstring face;
                if (!file.readString(face))
                    return false;
                platform::LogFont font = platform::LogFont::fromBytes(record);
                font.setFaceName(face.data(), face.length()); // cut to 31 units
                bodyFont = font;
                fontsCreated = true;
                return true;
            }
            case TagGeometry:
                // Each value is applied when it arrives whole (readInt32
                // leaves the field alone otherwise); a short value ends the
                // block.
                return file.readInt32(margin) && file.readInt32(lineSpacing);
            case TagColors: {
                int32_t color;
                if (!file.readInt32(color))
                    return false;
                textColor = platform::ColorRef(color);
                if (!file.readInt32(color))
                    return false;
                backColor = platform::ColorRef(color);
                return true;
            }
            case TagTitle: {
                bs::wstring title;
                if (!file.readString(title))
                    return false;
                windowTitle.swap(title);
                return true;
            }
            default:
                return true; // tag 0 and unknown tags carry no payload
            }
        },
        io::RecordsEnd::Block);
    clampSettings();
    return read == io::RecordsRead::Whole;
}
