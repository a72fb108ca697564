#include "web/EngineCheck.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool isHeadlessPlatform()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

bool sandboxTurnedOff()
{
    const QString noSandbox = QStringLiteral("--no-sandbox");
    if (qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1"))
        return true;
    if (qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(' ', Qt::SkipEmptyParts).contains(noSandbox))
        return true;
    return QCoreApplication::arguments().contains(noSandbox);
}

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

bool webEngineCanRun() { return !isHeadlessPlatform() && (!runningAsRoot() || sandboxTurnedOff()); }
