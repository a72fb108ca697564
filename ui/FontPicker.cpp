#include "ui/FontPicker.h"

#include "platform/qt/QtFont.h"

#include <QFontDialog>

bool QtFontPicker::pick(platform::LogFont& inOut)
{
    QFontDialog dialog(platform::toQFont(inOut), parent_);
    dialog.setObjectName("fontDialog");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    inOut = platform::logFontFromQFont(dialog.selectedFont(), inOut);
    return true;
}
