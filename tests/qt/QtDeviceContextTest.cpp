// The device context on QPainter: measuring with and without a painter, and
// the pixels that textOut and fillRect really put into an image.

#include "platform/qt/QtDeviceContext.h"
#include "session/Reader.h"

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/qt/QtFont.h"
#include "render/PageRenderer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

using platform::ColorRef;
using platform::LogFont;
using platform::QtDeviceContext;

namespace {

constexpr ColorRef kRed = 0x000000FF; // COLORREF: red in the low byte
constexpr ColorRef kBlue = 0x00FF0000;
constexpr QRgb kGreen = 0xFF00FF00; // the image before drawing

LogFont font(int32_t height, const char16_t* face = u"宋体")
{
    LogFont f;
    f.height = height;
    f.weight = LogFont::WeightNormal;
    f.pitchAndFamily = LogFont::FamilySwiss;
    f.setFaceName(face);
    return f;
}

std::u16string u16(const char* utf8)
{
    const bs::wstring w = io::utf8ToWideString(utf8);
    return std::u16string(w.data(), w.length());
}

platform::Size extent(QtDeviceContext& dc, const std::u16string& s)
{
    return dc.textExtent(s.data(), uint32_t(s.size()));
}

QImage greenImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kGreen);
    return image;
}

} // namespace

TEST(QtDeviceContext, MeasuresWithoutAPainter)
{
    QtDeviceContext dc;
    dc.selectFont(font(-20));
    const platform::Size guo = extent(dc, u"国");
    EXPECT_EQ(guo.cx, 20); // a CJK glyph is one em wide
    EXPECT_EQ(guo.cy, QFontMetrics(platform::toQFont(font(-20))).height());
    EXPECT_EQ(extent(dc, u"").cx, 0);
    // The cell height does not depend on the text.
    EXPECT_EQ(extent(dc, u"a").cy, guo.cy);
    // Another font, other widths.
    dc.selectFont(font(-40));
    EXPECT_EQ(extent(dc, u"国").cx, 40);
}

TEST(QtDeviceContext, LineWidthIsTheSumOfUnitWidths)
{
    // The renderer measures one unit at a time and adds; a drawn line must be
    // exactly that wide, at every size.
    const std::u16string line = u16(
        "第一回 Hello, World! 甄士隱夢幻識通靈 abcdefghijklmnopqrstuvwxyz ÄÖÜ é © 0123456789");
    for (int h : {-13, -16, -17, -20, 20, -23, -31}) {
        for (const char16_t* face : {u"宋体", u"DejaVu Serif"}) {
            QtDeviceContext dc;
            dc.selectFont(font(h, face));
            int sum = 0;
            for (char16_t u : line)
                sum += dc.textExtent(&u, 1).cx;
            EXPECT_EQ(extent(dc, line).cx, sum) << h;
        }
    }
}

TEST(QtDeviceContext, TabsAndControlUnitsAreSpaces)
{
    QtDeviceContext dc;
    dc.selectFont(font(-20));
    EXPECT_EQ(extent(dc, u"\t").cx, extent(dc, u" ").cx);
    EXPECT_EQ(extent(dc, u"a\tb").cx, extent(dc, u"a b").cx);
}

TEST(QtDeviceContext, TextIsDrawnOpaqueInItsCellOnTheBaseline)
{
    QImage image = greenImage(200, 60);
    const int x = 10;
    const int y = 8;
    const std::u16string text = u"国A";
    platform::Size size;
    int ascent = 0;
    {
        QPainter painter(&image);
        QtDeviceContext dc(&painter);
        dc.selectFont(font(-24));
        dc.setTextColor(kRed);
        dc.setBackgroundColor(kBlue);
        size = extent(dc, text);
        ascent = dc.metrics().ascent();
        dc.textOut(x, y, text.data(), uint32_t(text.size()));
    }
    ASSERT_GT(size.cx, 24);
    int textPixels = 0;
    int lowestInk = -1;
    for (int py = 0; py < image.height(); ++py) {
        for (int px = 0; px < image.width(); ++px) {
            const QRgb p = image.pixel(px, py);
            const bool inCell = px >= x && px < x + size.cx && py >= y && py < y + size.cy;
            if (!inCell) {
                // A glyph's ink may overhang its advance by a pixel or two
                // on the right (the serif of A), as in any text engine.
                const bool overhang = px >= x + size.cx && px < x + size.cx + 2 && py >= y && py < y + size.cy;
                if (!overhang) {
                    ASSERT_EQ(p, kGreen) << "outside the cell at " << px << "," << py;
                }
                continue;
            }
            // Inside: the background colour, the text colour, or a blend of
            // the two; never the green behind the cell.
            ASSERT_EQ(qGreen(p), 0) << px << "," << py;
            // (A blend, not a sum of 255: glyph edges are blended with gamma
            // correction for some faces.)
            if (p == 0xFFFF0000) {
                ++textPixels;
                lowestInk = py;
            }
        }
    }
    EXPECT_EQ(image.pixel(x, y), 0xFF0000FFu);                             // top-left corner: background
    EXPECT_EQ(image.pixel(x + size.cx - 1, y + size.cy - 1), 0xFF0000FFu); // bottom-right: background
    EXPECT_GT(textPixels, 30);
    // 国 and A stand on the baseline y + ascent: their ink ends just above it.
    EXPECT_GE(lowestInk, y + ascent - 3);
    EXPECT_LE(lowestInk, y + ascent + 1);
}

TEST(QtDeviceContext, FillRectLeavesRightAndBottomOutside)
{
    QImage image = greenImage(40, 40);
    {
        QPainter painter(&image);
        QtDeviceContext dc(&painter);
        dc.fillRect({5, 6, 15, 10}, kBlue);
        dc.fillRect({30, 30, 30, 35}, kRed); // empty: nothing
    }
    for (int py = 0; py < 40; ++py)
        for (int px = 0; px < 40; ++px) {
            const bool inside = px >= 5 && px < 15 && py >= 6 && py < 10;
            ASSERT_EQ(image.pixel(px, py), inside ? 0xFF0000FFu : kGreen) << px << "," << py;
        }
}

TEST(QtDeviceContext, WithoutAPainterDrawingDoesNothing)
{
    QtDeviceContext dc;
    dc.selectFont(font(-20));
    const char16_t text[] = u"国";
    dc.textOut(0, 0, text, 1);
    dc.fillRect({0, 0, 10, 10}, kRed);
    SUCCEED();
}

TEST(QtDeviceContext, RendererPaintsAPageThatFitsItsLines)
{
    Reader reader;
    BookText& book = reader.book();
    book.text = io::utf8ToWideString(
        "第一回　甄士隱夢幻識通靈　賈雨村風塵怀閨秀\n此開卷第一回也。作者自云：因曾歷過一番夢幻之後，故將真事隱去，"
        "而借「通靈」之說，撰此《石頭記》一書也。Mixed Latin text, too.\n");
    book.fileName = io::utf8ToWideString("book.txt");
    PageRenderer& renderer = reader.renderer();
    renderer.bodyFont = font(-20);
    renderer.textColor = kRed;
    renderer.backColor = 0x00FFFFFF;
    renderer.updateMetrics({0, 0, 300, 240});

    QImage image = greenImage(300, 240);
    {
        QPainter painter(&image);
        QtDeviceContext dc(&painter);
        renderer.measureGlyphs(dc);
        renderer.layoutPage(false);
        renderer.paint(&dc);
    }
    ASSERT_GE(renderer.lines.count(), 4u);
    EXPECT_EQ(renderer.wideGlyphWidth, 20);
    // Everything painted (the background is opaque everywhere), and no ink
    // right of margin + lineWidth: the lines fit as they were laid out.
    const int right = renderer.margin + renderer.lineWidth;
    int ink = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const QRgb p = image.pixel(px, py);
            ASSERT_NE(p, kGreen);
            if (qRed(p) == 255 && qGreen(p) < 255) {
                ++ink;
                ASSERT_LT(px, right) << "ink beyond the line width at " << px << "," << py;
            }
        }
    EXPECT_GT(ink, 200);
}
