#pragma once
// platform::QtDeviceContext: the renderer's device context on QPainter and
// QFontMetrics. Made on a painter it measures and draws; made without one it
// only measures (the renderer measures glyphs outside painting, after a font
// change). Text is drawn as TextOutW draws it: the cell's top-left corner at
// (x, y), the glyphs on the baseline y + ascent, the cell filled opaque with
// the background colour first.

#include "platform/DeviceContext.h"
#include "platform/LogFont.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include <unordered_map>

class QPainter;
class QPaintDevice;

namespace platform {

class QtDeviceContext : public DeviceContext {
public:
    // Measures only; drawing calls do nothing.
    QtDeviceContext();
    // Measures and draws with painter (not owned; must outlive this object).
    explicit QtDeviceContext(QPainter* painter);

    void selectFont(const LogFont& font) override;
    Size textExtent(const char16_t* text, uint32_t n) override;
    void textOut(int x, int y, const char16_t* text, uint32_t n) override;
    void textOutPlaced(int x, int y, const char16_t* text, uint32_t n, const int* xs) override;
    void textOutTurned(int x, int y, const char16_t* text, uint32_t n) override;
    bool hasGlyph(char16_t unit) override;
    void setOpaque(bool opaque) override { opaque_ = opaque; }
    void fillRect(const Rect& rect, ColorRef color) override;
    void setTextColor(ColorRef color) override;
    void setBackgroundColor(ColorRef color) override;

    // The QFont made of the selected LogFont.
    const QFont& font() const { return font_; }
    const QFontMetrics& metrics() const { return metrics_; }

    static QColor toQColor(ColorRef color) { return QColor(redOf(color), greenOf(color), blueOf(color)); }

private:
    QPainter* painter_ = nullptr;
    LogFont selected_;
    bool hasSelection_ = false;
    QFont font_;
    QFontMetrics metrics_;
    QColor textColor_ = Qt::black;
    QColor backColor_ = Qt::white;
    bool opaque_ = true;
    std::unordered_map<char16_t, bool> hasGlyph_; // units the selected font lacks: whether a fallback has them
};

} // namespace platform
