#include "platform/qt/QtDeviceContext.h"

#include "platform/qt/QtFont.h"

#include <QPainter>
#include <QString>
#include <QTextLayout>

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
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    painter_->fillRect(QRectF(x, y, line.horizontalAdvance(), metrics_.height()), backColor_);
    painter_->setPen(textColor_);
    layout.draw(painter_, QPointF(x, y + metrics_.ascent() - line.ascent()));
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
