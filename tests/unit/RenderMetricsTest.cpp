// The renderer as a whole: initial values, default fonts, the
// glyph-width cache and the page metrics.

#include "RenderFixture.h"
#include "TestReader.h"

using testutil::FakeDeviceContext;

namespace {

class RenderMetrics : public testutil::RenderFixture {};

std::u16string faceOf(const platform::LogFont& f) { return std::u16string(f.faceName, f.faceLength()); }

} // namespace

TEST_F(RenderMetrics, InitialValuesAndDefaultFonts)
{
    PageRenderer& r = theReader().renderer();
    EXPECT_TRUE(r.fontsCreated);
    EXPECT_EQ(r.margin, 8);
    EXPECT_EQ(r.lineSpacing, -1);
    EXPECT_EQ(r.backColor, 0x00FFFFFFu);
    EXPECT_EQ(r.textColor, 0x00000000u);
    EXPECT_TRUE(r.windowTitle.empty());
    EXPECT_EQ(r.clientRect, platform::Rect());
    EXPECT_EQ(r.linesPerPage, 0);
    EXPECT_EQ(r.lineWidth, 0);
    EXPECT_EQ(r.lineHeight, 0);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_EQ(r.pageEnd, 0);
    EXPECT_EQ(r.progress, 0.0f);
    EXPECT_FALSE(r.widthsMeasured);
    EXPECT_EQ(r.glyphWidths.count(), 0u);
    EXPECT_EQ(r.wideGlyphWidth, 15);
    EXPECT_EQ(r.fontHeight, 0);

    const platform::LogFont& body = r.bodyFont;
    EXPECT_EQ(body.height, 20);
    EXPECT_EQ(body.width, 0);
    EXPECT_EQ(body.escapement, 0);
    EXPECT_EQ(body.orientation, 0);
    EXPECT_EQ(body.weight, 400);
    EXPECT_EQ(body.italic + body.underline + body.strikeOut, 0);
    EXPECT_EQ(body.charSet, 0);           // ANSI_CHARSET
    EXPECT_EQ(body.outPrecision, 0);      // OUT_DEFAULT_PRECIS
    EXPECT_EQ(body.clipPrecision, 0);     // CLIP_DEFAULT_PRECIS
    EXPECT_EQ(body.quality, 0);           // DEFAULT_QUALITY
    EXPECT_EQ(body.pitchAndFamily, 0x20); // FF_SWISS
    EXPECT_EQ(faceOf(body), u"宋体");

    platform::LogFont message = body;
    message.height = 36;
    message.weight = 700;
    EXPECT_EQ(r.messageFont, message);
}

TEST_F(RenderMetrics, CreateDefaultFontsRunsOnce)
{
    PageRenderer& r = theReader().renderer();
    r.bodyFont.height = -33;
    r.createDefaultFonts();
    EXPECT_EQ(r.bodyFont.height, -33);
    r.fontsCreated = false;
    r.createDefaultFonts();
    EXPECT_EQ(r.bodyFont.height, 20);
}

TEST_F(RenderMetrics, LineHeightFollowsTheSpacing)
{
    struct Case {
        int spacing;
        int lineHeight;
    } cases[] = {{-1, 28}, {-7, 28}, {0, 19}, {5, 24}};
    for (const Case& c : cases) {
        endReader();
        FakeDeviceContext fake;
        fake.height = 19;
        PageRenderer& r = theReader().renderer();
        r.lineSpacing = c.spacing;
        r.measureGlyphs(fake);
        EXPECT_EQ(r.fontHeight, 19);
        EXPECT_EQ(r.lineHeight, c.lineHeight) << c.spacing;
    }
}

TEST_F(RenderMetrics, ClientAreaGivesLineWidthAndLinesPerPage)
{
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc); // height 20: lineHeight 30
    r.updateMetrics({0, 0, 800, 600});
    EXPECT_EQ(r.lineHeight, 30);
    EXPECT_EQ(r.lineWidth, 784);
    EXPECT_EQ(r.linesPerPage, 18);

    r.updateMetrics({10, 20, 810, 620}); // only the size counts
    EXPECT_EQ(r.lineWidth, 784);
    EXPECT_EQ(r.linesPerPage, 18);

    r.updateMetrics({0, 0, 800, 16 + 2 * 30 - 1}); // lower than 2 x margin + 2 x lineHeight
    EXPECT_LE(r.linesPerPage, 0);
    r.updateMetrics({0, 0, 800, 10});
    EXPECT_LE(r.linesPerPage, 0); // (10 - 16) / 30 - 1 truncates toward zero: -1
    EXPECT_EQ(r.linesPerPage, -1);
}

TEST_F(RenderMetrics, ResizeBeforeTheFirstPaintDividesByNothing)
{
    PageRenderer& r = theReader().renderer();
    r.updateMetrics({0, 0, 800, 600});
    EXPECT_EQ(r.lineHeight, 0);
    EXPECT_EQ(r.linesPerPage, 0);
    EXPECT_EQ(r.lineWidth, 784);
    EXPECT_EQ(r.clientRect, (platform::Rect{0, 0, 800, 600}));
}

TEST_F(RenderMetrics, MeasuringFillsAll256EntriesOnceAndSelectsTheBodyFont)
{
    PageRenderer& r = theReader().renderer();
    dc.widthOf[0xE9] = 11;
    r.measureGlyphs(dc);
    EXPECT_TRUE(r.widthsMeasured);
    EXPECT_EQ(dc.extentCalls, 257);
    ASSERT_FALSE(dc.callsOf("font").empty());
    EXPECT_EQ(dc.selected, r.bodyFont);
    EXPECT_EQ(r.glyphWidths.count(), 256u);
    EXPECT_EQ(r.glyphWidths.valueOf(u'a'), 8);
    EXPECT_EQ(r.glyphWidths.valueOf(0xE9), 11);
    EXPECT_EQ(r.glyphWidth(0xE9), 11);
    EXPECT_EQ(r.glyphWidth(0xFF), 8);
    EXPECT_EQ(r.glyphWidth(0x100), 16);
    EXPECT_EQ(r.glyphWidth(u'国'), 16);
    EXPECT_EQ(r.glyphWidth(u'字'), 16);

    // A second call measures nothing.
    dc.narrowWidth = 5;
    r.measureGlyphs(dc);
    EXPECT_EQ(dc.extentCalls, 257);
    EXPECT_EQ(r.glyphWidth(u'a'), 8);

    // Cleared, it measures again and updates the entries in place.
    r.widthsMeasured = false;
    dc.wideWidth = 30;
    r.measureGlyphs(dc);
    EXPECT_EQ(r.glyphWidths.count(), 256u);
    EXPECT_EQ(r.glyphWidth(u'a'), 5);
    EXPECT_EQ(r.glyphWidths.valueOf(u'a'), 5);
    EXPECT_EQ(r.wideGlyphWidth, 30);
}

TEST_F(RenderMetrics, ANewFontTakesEffectOnlyAtTheNextMeasurement)
{
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.bodyFont.height = -40;
    dc.wideWidth = 40;
    r.measureGlyphs(dc);
    EXPECT_EQ(r.wideGlyphWidth, 16);
    r.widthsMeasured = false;
    r.measureGlyphs(dc);
    EXPECT_EQ(r.wideGlyphWidth, 40);
    EXPECT_EQ(dc.selected.height, -40);
}

TEST_F(RenderMetrics, WidthsBeforeTheFirstMeasurementAreZero)
{
    PageRenderer& r = theReader().renderer();
    EXPECT_EQ(r.glyphWidth(u'a'), 0);
    EXPECT_EQ(r.glyphWidth(0), 0);
    EXPECT_EQ(r.glyphWidth(u'国'), 15);
}

TEST_F(RenderMetrics, ResizeKeepsTheWidthsAndTheMarginAppliesAtTheNextComputation)
{
    PageRenderer& r = theReader().renderer();
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 400, 300});
    dc.narrowWidth = 99;
    r.margin = 20;
    r.lineSpacing = 10;
    EXPECT_EQ(r.lineWidth, 384); // not yet
    r.updateMetrics({0, 0, 400, 300});
    EXPECT_EQ(r.glyphWidth(u'a'), 8);
    EXPECT_EQ(r.lineWidth, 360);
    EXPECT_EQ(r.lineHeight, 30);
    EXPECT_EQ(r.linesPerPage, (300 - 40) / 30 - 1);
}

TEST_F(RenderMetrics, ExtremeSettingsDoNotOverflow)
{
    // Values loaded from a file are taken without range checks; asked for
    // two pages, such metrics keep one.
    PageRenderer& r = theReader().renderer();
    TwoPages two;
    two.mode = TwoPages::Always;
    r.setTwoPages(two);
    r.margin = INT32_MIN;
    r.lineSpacing = INT32_MAX;
    dc.height = INT32_MAX;
    r.measureGlyphs(dc);
    r.updateMetrics({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(r.lineHeight, INT32_MAX);
    EXPECT_EQ(r.lineWidth, INT32_MAX);
    EXPECT_EQ(r.columns, 1);
    r.margin = INT32_MAX;
    r.lineSpacing = -1;
    r.updateMetrics({0, 0, 100, 100});
    EXPECT_EQ(r.lineWidth, INT32_MIN);
    EXPECT_LE(r.linesPerPage, 0);
    r.setTwoPages(TwoPages());
}
