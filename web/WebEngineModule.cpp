#include "web/WebEngineModule.h"

#include <QCoreApplication>
#include <QLibrary>

#include <utility>

namespace {

struct Module {
    QString path; // set by setWebEngineModule; empty: the installed one
    MakeWebPageFn make = nullptr;
    bool tried = false;
};

Module& module()
{
    static Module m;
    return m;
}

// The module's file where the package installs it, beside the program's
// folder (PAIVO_WEB_MODULE: relative to the program's folder), then in the
// program's own folder (a build tree).
QStringList candidates()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/" PAIVO_WEB_MODULE), dir + QStringLiteral("/libpaivo-web-engine.so")};
}

} // namespace

void setWebEngineModule(const QString& path) { module().path = path; }

WebPage* makeWebPage()
{
    Module& m = module();
    if (!m.tried) {
        m.tried = true;
        const QStringList paths = m.path.isEmpty() ? candidates() : QStringList{m.path};
        for (const QString& path : paths) {
            // Never unloaded: the engine cannot be shut down and started again.
            QLibrary library(path);
            library.setLoadHints(QLibrary::PreventUnloadHint);
            if (!library.load())
                continue;
            m.make = reinterpret_cast<MakeWebPageFn>(library.resolve(kMakeWebPageSymbol));
            if (m.make)
                break;
        }
    }
    return m.make ? m.make() : nullptr;
}

bool webEngineModuleLoaded() { return module().make != nullptr; }
