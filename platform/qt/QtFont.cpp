#include "platform/qt/QtFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Faces of Windows and of Chinese font vendors that draw with serifs (Song,
// Ming, Kai and Fangsong styles); the rest count as sans serif.
const char16_t* const kSerifCjkFaces[] = {
    u"宋体",     u"新宋体", u"仿宋",     u"楷体",     u"仿宋_GB2312", u"楷体_GB2312", u"华文宋体", u"华文楷体",
    u"华文仿宋", u"细明体", u"新细明体", u"標楷體",   u"細明體",      u"新細明體",    u"SimSun",   u"NSimSun",
    u"FangSong", u"KaiTi",  u"MingLiU",  u"PMingLiU", u"DFKai-SB",    u"STSong",      u"STKaiti",  u"STFangsong",
};

// Installed families, tried in this order after the face itself. Latin text
// comes from a fully hinted TrueType face first: its advances are whole
// pixels, so a line draws exactly as wide as its units measured one at a
// time. The OpenType CJK faces (Noto, Source Han) have fractional Latin
// advances, but their Han characters and full-width marks are one em wide,
// whole pixels at every pixel size. 宋体 and the other Song/Ming faces get a
// Song face (Noto Serif CJK) when one is installed, else the sans ones.
const char* const kSerifFallbacks[] = {
    "DejaVu Serif", "Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN", "AR PL UKai CN",
};
const char* const kSansFallbacks[] = {
    "DejaVu Sans",         "Noto Sans CJK SC",  "Source Han Sans SC",
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback",
};

bool isSerifCjkFace(const QString& face)
{
    for (const char16_t* f : kSerifCjkFaces)
        if (face.compare(QString::fromUtf16(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QFont::StyleHint styleHintFor(uint8_t pitchAndFamily)
{
    switch (pitchAndFamily & LogFont::FamilyMask) {
    case LogFont::FamilyRoman:
        return QFont::Serif;
    case LogFont::FamilySwiss:
        return QFont::SansSerif;
    case LogFont::FamilyModern:
        return QFont::Monospace;
    case LogFont::FamilyScript:
        return QFont::Cursive;
    case LogFont::FamilyDecorative:
        return QFont::Fantasy;
    default:
        return QFont::AnyStyle;
    }
}

uint8_t familyNibbleFor(QFont::StyleHint hint)
{
    switch (hint) {
    case QFont::Serif:
        return LogFont::FamilyRoman;
    case QFont::SansSerif:
        return LogFont::FamilySwiss;
    case QFont::Monospace:
    case QFont::TypeWriter:
        return LogFont::FamilyModern;
    case QFont::Cursive:
        return LogFont::FamilyScript;
    case QFont::Fantasy:
        return LogFont::FamilyDecorative;
    default:
        return 0;
    }
}

// The largest pixel size whose cell (ascent + descent) is at most cell.
int pixelSizeForCellHeight(QFont font, int cell)
{
    font.setPixelSize(cell);
    const int atCell = QFontMetrics(font).height();
    if (atCell <= cell)
        return cell;
    int size = std::max(1, int(std::lround(double(cell) * cell / atCell)));
    // Font heights do not scale exactly: settle on the neighbouring sizes.
    for (int step = 0; step < 4 && size > 1; ++step) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cell)
            break;
        --size;
    }
    for (int step = 0; step < 4; ++step) {
        font.setPixelSize(size + 1);
        if (QFontMetrics(font).height() > cell)
            break;
        ++size;
    }
    return size;
}

// Qt's pixel sizes are bounded; absurd heights from a file are pulled in.
constexpr int kMaxPixelSize = 2048;

} // namespace

QString drawingFamily(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

QString faceNameOf(const LogFont& font) { return QString::fromUtf16(font.faceName, qsizetype(font.faceLength())); }

QStringList fontFamiliesFor(const QString& face, uint8_t pitchAndFamily)
{
    QStringList families;
    if (!face.isEmpty())
        families << face;
    const bool serif = isSerifCjkFace(face) || (pitchAndFamily & LogFont::FamilyMask) == LogFont::FamilyRoman;
    if (serif)
        for (const char* f : kSerifFallbacks)
            families << QString::fromLatin1(f);
    for (const char* f : kSansFallbacks)
        families << QString::fromLatin1(f);
    return families;
}

QFont toQFont(const LogFont& lf)
{
    QFont font;
    const QString face = faceNameOf(lf);
    font.setFamilies(fontFamiliesFor(face, lf.pitchAndFamily));
    font.setStyleHint(styleHintFor(lf.pitchAndFamily));
    if (lf.pitchAndFamily & LogFont::FixedPitch)
        font.setFixedPitch(true);
    if (lf.weight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(lf.weight), 1, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    font.setKerning(false);
    // Full hinting rounds every advance to whole pixels, as GDI does: a line
    // then draws exactly as wide as the widths measured one unit at a time.
    font.setHintingPreference(QFont::PreferFullHinting);
    if (lf.quality == LogFont::NonAntialiasedQuality)
        font.setStyleStrategy(QFont::NoAntialias);

    if (lf.height < 0)
        font.setPixelSize(int(std::min<int64_t>(-int64_t(lf.height), kMaxPixelSize)));
    else if (lf.height > 0)
        font.setPixelSize(pixelSizeForCellHeight(font, std::min(int(lf.height), kMaxPixelSize)));

    if (lf.width > 0) {
        // A requested average width becomes a horizontal stretch of the face.
        const int average = QFontMetrics(font).averageCharWidth();
        if (average > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * lf.width / average)), 1, 4000));
    }
    return font;
}

LogFont logFontFromQFont(const QFont& font, const LogFont& base)
{
    LogFont lf = base;
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = QFontInfo(font).pixelSize();
    lf.height = -pixels;
    lf.width = 0;
    lf.weight = int32_t(font.weight());
    lf.italic = font.italic() ? 1 : 0;
    lf.underline = font.underline() ? 1 : 0;
    lf.strikeOut = font.strikeOut() ? 1 : 0;
    const uint8_t family = familyNibbleFor(font.styleHint());
    if (family)
        lf.pitchAndFamily = uint8_t((lf.pitchAndFamily & ~LogFont::FamilyMask) | family);
    const QString face = font.families().isEmpty() ? font.family() : font.families().first();
    lf.setFaceName(reinterpret_cast<const char16_t*>(face.utf16()), uint32_t(face.size()));
    return lf;
}

} // namespace platform
