#pragma once
// The mapping between the reader's LogFont records and QFont.
//
// LogFont -> QFont: a negative height is the character (em) height in pixels
// and becomes the pixel size; a positive height is the cell height (ascent +
// descent), for which the largest pixel size whose cell fits is chosen; 0
// keeps Qt's default size. Weight (GDI and Qt 6 share the 100..900 scale),
// italic, underline, strike-out, the face name, the family nibble (style
// hint), fixed pitch and non-antialiased quality carry over. Kerning is off
// and hinting full, as with TextOutW, so that advances are whole pixels and a
// drawn line is exactly as wide as the sum of the widths the renderer
// measured one unit at a time.
//
// Chinese faces of Windows (宋体, 黑体, 微软雅黑, ...) rarely exist here, and
// no face has every glyph: behind the face name come a hinted Latin face and
// the CJK families of the system in a fixed order (Noto Serif CJK for the
// Song faces, then the sans ones, WenQuanYi Micro Hei among them), so that
// Chinese text always falls back to a real Chinese font.

#include "platform/LogFont.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

// The QFont that draws what lf describes.
QFont toQFont(const LogFont& lf);

// The LogFont of a QFont (as a font dialog returns it): the fields a QFont
// does not carry (width, escapement, orientation, character set, precisions)
// come from base. The height is negative: the character height in pixels.
LogFont logFontFromQFont(const QFont& font, const LogFont& base = LogFont());

// The family of the installed face that draws text in font (its first
// glyph); empty when nothing draws it.
QString drawingFamily(const QFont& font, const QString& text);

// The face name of a LogFont as a QString.
QString faceNameOf(const LogFont& font);

// The families tried in order for a face name: the face itself, then the
// CJK fallbacks (serif ones first for a Song/Ming/Kai face).
QStringList fontFamiliesFor(const QString& face, uint8_t pitchAndFamily);

} // namespace platform
