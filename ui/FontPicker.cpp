#include "ui/FontPicker.h"

#include "platform/qt/QtFont.h"

#include <QFontDialog>
#include <QWidget>

#include <cmath>

bool QtFontPicker::pick(platform::LogFont& inOut)
{
    // The dialog lists installed families and point sizes: it opens on the
    // family that really draws the page's Han text (宋体 is rarely installed)
    // at the point size of the font's pixels.
    QFont shown = platform::toQFont(inOut);
    const QString family = platform::drawingFamily(shown, QStringLiteral("国"));
    if (!family.isEmpty())
        shown.setFamily(family);
    if (shown.pixelSize() > 0) {
        const int dpi = parent_ ? parent_->logicalDpiY() : 96;
        shown.setPointSizeF(shown.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96));
    }
    QFontDialog dialog(shown, parent_);
    dialog.setObjectName("fontDialog");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QFont chosen = dialog.selectedFont();
    if (chosen.pixelSize() <= 0 && chosen.pointSizeF() > 0) {
        const int dpi = parent_ ? parent_->logicalDpiY() : 96;
        chosen.setPixelSize(int(std::lround(chosen.pointSizeF() * (dpi > 0 ? dpi : 96) / 72.0)));
    }
    platform::LogFont picked = platform::logFontFromQFont(chosen, inOut);
    // The family the dialog opened on stands for the face it was given: kept
    // unchanged, the stored face name stays as it was.
    if (chosen.family() == family)
        picked.setFaceName(inOut.faceName, inOut.faceLength());
    inOut = picked;
    return true;
}
