// The mapping between LogFont records and QFont: heights, weight, styles,
// face names, and the fallback of Chinese faces to a real Chinese font.

#include "platform/qt/QtFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using platform::LogFont;

namespace {

LogFont font(int32_t height, const char16_t* face = u"WenQuanYi Micro Hei")
{
    LogFont f;
    f.height = height;
    f.weight = LogFont::WeightNormal;
    f.setFaceName(face);
    return f;
}

// A glyph drawn black on white; the image says whether it has ink.
QImage drawn(const QFont& f, const QString& text)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(f);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(4, 4 + QFontMetrics(f).ascent()), text);
    return image;
}

int inkOf(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

TEST(QtFont, NegativeHeightIsTheCharacterHeightInPixels)
{
    for (int h : {12, 20, 36})
        EXPECT_EQ(platform::toQFont(font(-h)).pixelSize(), h) << h;
}

TEST(QtFont, PositiveHeightIsTheCellHeight)
{
    for (int h : {14, 20, 28, 40}) {
        QFont f = platform::toQFont(font(h));
        // The largest size whose cell fits the height.
        EXPECT_LE(QFontMetrics(f).height(), h) << h;
        f.setPixelSize(f.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(f).height(), h) << h;
    }
}

TEST(QtFont, WeightStylesAndFace)
{
    LogFont lf = font(-20, u"DejaVu Serif");
    lf.weight = LogFont::WeightBold;
    lf.italic = 1;
    lf.underline = 1;
    lf.strikeOut = 1;
    const QFont f = platform::toQFont(lf);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_FALSE(f.kerning());
    EXPECT_EQ(f.families().value(0), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("DejaVu Serif"));

    lf.weight = 0; // "don't care" is normal
    lf.italic = lf.underline = lf.strikeOut = 0;
    const QFont plain = platform::toQFont(lf);
    EXPECT_EQ(plain.weight(), QFont::Normal);
    EXPECT_FALSE(plain.italic() || plain.underline() || plain.strikeOut());
}

TEST(QtFont, ChineseFacesFallBackToARealChineseFont)
{
    for (const char16_t* face : {u"宋体", u"黑体", u"微软雅黑", u"楷体", u"SimSun", u"Arial"}) {
        const QFont f = platform::toQFont(font(-24, face));
        EXPECT_EQ(f.families().value(0), QString::fromUtf16(face));
        EXPECT_TRUE(f.families().contains(QStringLiteral("Noto Sans CJK SC")));
        // Real glyphs: both have ink and they differ (a missing-glyph box
        // would look the same for both).
        const QImage guo = drawn(f, QStringLiteral("国"));
        const QImage zhong = drawn(f, QStringLiteral("中"));
        EXPECT_GT(inkOf(guo), 20) << QString::fromUtf16(face).toStdString();
        EXPECT_GT(inkOf(zhong), 20);
        EXPECT_NE(guo, zhong);
    }
    // The default face of the renderer draws Han characters with a Song face
    // (the set-up installs Noto Serif CJK), Latin with a hinted serif face.
    const QFont song = platform::toQFont(font(20, u"宋体"));
    EXPECT_EQ(platform::drawingFamily(song, QStringLiteral("国")), QStringLiteral("Noto Serif CJK SC"));
    EXPECT_EQ(platform::drawingFamily(song, QStringLiteral("A")), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(platform::drawingFamily(platform::toQFont(font(20, u"黑体")), QStringLiteral("国")),
              QStringLiteral("Noto Sans CJK SC"));
}

TEST(QtFont, FamilyNibbleAndPitch)
{
    LogFont lf = font(-16, u"Nowhere Sans");
    lf.pitchAndFamily = LogFont::FamilyModern | LogFont::FixedPitch;
    const QFont f = platform::toQFont(lf);
    EXPECT_EQ(f.styleHint(), QFont::Monospace);
    EXPECT_TRUE(f.fixedPitch());
    lf.pitchAndFamily = LogFont::FamilyRoman;
    EXPECT_EQ(platform::toQFont(lf).styleHint(), QFont::Serif);
}

TEST(QtFont, FromQFontKeepsWhatQtDoesNotCarry)
{
    QFont q(QStringLiteral("WenQuanYi Micro Hei"));
    q.setPixelSize(24);
    q.setWeight(QFont::Bold);
    q.setItalic(true);
    q.setUnderline(true);
    LogFont base = font(20);
    base.charSet = LogFont::Gb2312Charset;
    base.escapement = 900;
    base.pitchAndFamily = LogFont::FamilySwiss;
    const LogFont lf = platform::logFontFromQFont(q, base);
    EXPECT_EQ(lf.height, -24);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_EQ(lf.italic, 1);
    EXPECT_EQ(lf.underline, 1);
    EXPECT_EQ(lf.strikeOut, 0);
    EXPECT_EQ(lf.charSet, LogFont::Gb2312Charset);
    EXPECT_EQ(lf.escapement, 900);
    EXPECT_EQ(platform::faceNameOf(lf), QStringLiteral("WenQuanYi Micro Hei"));

    // A point-sized font gets its pixel height.
    QFont points(QStringLiteral("DejaVu Sans"), 12);
    EXPECT_EQ(platform::logFontFromQFont(points).height, -QFontInfo(points).pixelSize());
}

TEST(QtFont, RoundTripThroughQFont)
{
    LogFont lf = font(-22, u"宋体");
    lf.weight = 600;
    lf.strikeOut = 1;
    const LogFont back = platform::logFontFromQFont(platform::toQFont(lf), lf);
    EXPECT_EQ(back, lf);
}

TEST(QtFont, LongFaceNamesAreCutTo31Units)
{
    const QString longFace(40, QChar(u'字'));
    QFont q;
    q.setFamily(longFace);
    q.setPixelSize(10);
    const LogFont lf = platform::logFontFromQFont(q);
    EXPECT_EQ(lf.faceLength(), 31u);
    EXPECT_EQ(lf.faceName[31], 0);
}
