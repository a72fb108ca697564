#pragma once
// CViewWeb: the HTML view of the web pane, the engine's own view. Links, new
// windows, scripts and load errors keep the engine's behaviour; the only
// thing it changes is that status texts of a page never travel up to the
// frame's status bar, which carries the reading status line.

#include "foundation/bs/String.h"

#include <QWebEngineView>

class CViewWeb : public QWebEngineView {
    Q_OBJECT
public:
    explicit CViewWeb(QWidget* parent = nullptr);

    // Loads an address of the book service (see web/ServiceAddress.h).
    void navigate(const bs::wstring& address);

protected:
    bool event(QEvent* event) override;
};
