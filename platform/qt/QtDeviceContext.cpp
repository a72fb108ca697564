#include "platform/qt/QtDeviceContext.h"

#include "platform/qt/QtFont.h"

#include <QGlyphRun>
#include <QPainter>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

constexpr char16_t kFirstPrintable = 0x20;

// Control units (tab among them) are measured and drawn as spaces: Qt would
// expand a tab to the next tab stop while drawing, which the renderer, that
// measures one unit at a time, cannot know. TextOutW does not expand tabs.
QChar displayUnit(char16_t u) { return QChar(u < kFirstPrintable ? u' ' : u); }

// The text as Qt should see it; a copy only when it holds control units.
QString displayText(const char16_t* text, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        if (text[i] < kFirstPrintable) {
            QString copy(qsizetype(n), Qt::Uninitialized);
            QChar* out = copy.data();
            for (uint32_t j = 0; j < n; ++j)
                out[j] = displayUnit(text[j]);
            return copy;
        }
    }
    return QString::fromRawData(reinterpret_cast<const QChar*>(text), qsizetype(n));
}

// Lays the layout's text out as one line, never wrapped; the line is
// invalid when there is nothing to lay out.
QTextLine singleLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

} // namespace

QtDeviceContext::QtDeviceContext() : metrics_(font_) {}

QtDeviceContext::QtDeviceContext(QPainter* painter) : painter_(painter), metrics_(font_)
{
    if (painter_)
        font_ = painter_->font();
    metrics_ = painter_ ? QFontMetrics(font_, painter_->device()) : QFontMetrics(font_);
}

void QtDeviceContext::selectFont(const LogFont& font)
{
    if (hasSelection_ && font == selected_)
        return;
    selected_ = font;
    hasSelection_ = true;
    font_ = toQFont(font);
    metrics_ = painter_ ? QFontMetrics(font_, painter_->device()) : QFontMetrics(font_);
    hasGlyph_.clear();
    if (painter_)
        painter_->setFont(font_);
}

Size QtDeviceContext::textExtent(const char16_t* text, uint32_t n)
{
    Size size;
    if (n == 1)
        size.cx = metrics_.horizontalAdvance(displayUnit(text[0])); // the glyph cache's case: no shaping
    else if (n > 1)
        size.cx = metrics_.horizontalAdvance(displayText(text, n));
    size.cy = metrics_.height();
    return size;
}

void QtDeviceContext::textOut(int x, int y, const char16_t* text, uint32_t n)
{
    if (!painter_ || n == 0)
        return;
    // One layout gives both the advance of the cell to fill behind the
    // glyphs (by ascent + descent of the selected font, as TextOutW fills
    // it) and the glyphs drawn on the baseline. Qt's own opaque mode fills
    // each font's cell apart, which leaves gaps when Latin and Han come from
    // different faces.
    QTextLayout layout(displayText(text, n), font_, painter_->device());
    const QTextLine line = singleLine(layout);
    if (!line.isValid())
        return;
    if (opaque_)
        painter_->fillRect(QRectF(x, y, line.horizontalAdvance(), metrics_.height()), backColor_);
    painter_->setPen(textColor_);
    layout.draw(painter_, QPointF(x, y + metrics_.ascent() - line.ascent()));
}

void QtDeviceContext::textOutTurned(int x, int y, const char16_t* text, uint32_t n)
{
    if (!painter_ || n == 0)
        return;
    painter_->save();
    painter_->translate(x + metrics_.height(), y);
    painter_->rotate(90);
    textOut(0, 0, text, n);
    painter_->restore();
}

bool QtDeviceContext::hasGlyph(char16_t unit)
{
    // The selected font or one Qt falls back to: a unit no font has is
    // shaped to glyph 0.
    if (metrics_.inFontUcs4(unit))
        return true;
    const auto known = hasGlyph_.find(unit);
    if (known != hasGlyph_.end())
        return known->second;
    QTextLayout layout(QString(QChar(unit)), font_);
    const QTextLine line = singleLine(layout);
    bool has = false;
    if (line.isValid())
        for (const QGlyphRun& run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes())
                has = has || glyph != 0;
    hasGlyph_.emplace(unit, has);
    return has;
}

namespace {

// Opening punctuation: a glyph narrower than its place is drawn against the
// text after it.
bool keepsRight(QChar c)
{
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote;
}

// Moves each glyph of a shaped line from where shaping put it (its unit's
// cursor x in shaped) to the place given for its unit.
class GlyphPlacer {
public:
    GlyphPlacer(const QString& text, const QTextLine& line, const int* xs) : text_(text), xs_(xs)
    {
        shaped_.reserve(size_t(text.size()) + 1);
        for (qsizetype k = 0; k <= text.size(); ++k)
            shaped_.push_back(line.cursorToX(int(k)));
    }

    QPointF moved(QPointF glyph) const
    {
        // The unit whose cursor x is the last at or before the glyph's (the
        // runs of a line come font by font, not left to right); a unit with
        // no advance of its own (a low surrogate) takes no glyph.
        const qsizetype n = text_.size();
        auto after = std::upper_bound(shaped_.begin(), shaped_.begin() + n, glyph.x() + 0.01);
        qsizetype k = after == shaped_.begin() ? 0 : qsizetype(after - shaped_.begin()) - 1;
        while (k > 0 && (text_[k].isLowSurrogate() || advance(k) <= 0))
            --k;
        qreal dx = xs_[k] - shaped_[size_t(k)];
        const qreal room = xs_[k + 1] - xs_[k];
        if (keepsRight(text_[k]) && advance(k) < room)
            dx += room - advance(k);
        return QPointF(glyph.x() + dx, glyph.y());
    }

private:
    qreal advance(qsizetype k) const
    {
        qsizetype next = k + 1;
        while (next < text_.size() && shaped_[size_t(next)] == shaped_[size_t(k)] && text_[next].isLowSurrogate())
            ++next;
        return shaped_[size_t(next)] - shaped_[size_t(k)];
    }

    const QString& text_;
    const int* xs_;
    std::vector<qreal> shaped_;
};

} // namespace

void QtDeviceContext::textOutPlaced(int x, int y, const char16_t* text, uint32_t n, const int* xs)
{
    if (!painter_ || n == 0)
        return;
    const QString shown = displayText(text, n);
    QTextLayout layout(shown, font_, painter_->device());
    const QTextLine line = singleLine(layout);
    if (!line.isValid())
        return;
    if (opaque_)
        painter_->fillRect(QRectF(x + xs[0], y, xs[n] - xs[0], metrics_.height()), backColor_);
    painter_->setPen(textColor_);
    GlyphPlacer placer(shown, line, xs);
    const QPointF origin(x, y + metrics_.ascent() - line.ascent());
    for (QGlyphRun run : layout.glyphRuns()) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p = placer.moved(p);
        run.setPositions(positions);
        painter_->drawGlyphRun(origin, run);
    }
}

void QtDeviceContext::fillRect(const Rect& rect, ColorRef color)
{
    if (!painter_)
        return;
    painter_->fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), toQColor(color));
}

void QtDeviceContext::setTextColor(ColorRef color) { textColor_ = toQColor(color); }

void QtDeviceContext::setBackgroundColor(ColorRef color) { backColor_ = toQColor(color); }

} // namespace platform
