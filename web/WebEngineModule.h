#pragma once
// The web engine's view lives in a module of its own (libpaivo-web-engine.so,
// see web/ViewWeb.h), loaded when a book service first needs a page: a
// reader without a service never maps the engine's libraries, tens of
// megabytes of a process that shows only text.

#include <QString>

class QWidget;

// What the pane asks of the engine's view. Its widget emits loadSucceeded()
// and loadFailed(QString) when a load of the pane's own ends; it belongs to
// the widget tree it is put into.
class WebPage {
public:
    virtual QWidget* widget() = 0;
    // Loads an address of the book service (see web/ServiceAddress.h).
    virtual void navigate(const QString& address) = 0;

protected:
    ~WebPage() = default;
};

// The module's one entry point: makes a view.
using MakeWebPageFn = WebPage* (*)();
inline constexpr const char* kMakeWebPageSymbol = "paivoMakeWebPage";

// Makes the engine's view, loading the module at the first call (installed
// beside the program, or where setWebEngineModule said); null when the
// module cannot be loaded.
WebPage* makeWebPage();
// For programs that do not stand where the module is installed for them (the
// tests): the module's file. Before the first makeWebPage.
void setWebEngineModule(const QString& path);
// Whether the module has been loaded into this process.
bool webEngineModuleLoaded();
