#include "ui/PageText.h"

#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"

QString shownPageText(const PageRenderer& renderer)
{
    if (renderer.lines.empty())
        return QString::fromUtf16(renderer.pageMessage());
    QString text;
    for (uint32_t i = 0; i < renderer.lines.count(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += toQString(renderer.lines[i].text);
    }
    return text;
}
