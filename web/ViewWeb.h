#pragma once
// CViewWeb: the HTML view of the web pane, the engine's own view, shaped for a
// pane inside a book reader:
// - links the reader follows, and pages that would open a window, open in the
//   system's browser; only the pane's own loads (navigate) stay in the pane;
// - the engine's error page is never shown: a failed load is reported with
//   its reason (loadFailed), and the pane shows its card instead;
// - status texts of a page never travel up to the frame's status bar, which
//   carries the reading status line.

#include "foundation/bs/String.h"

#include <QWebEngineView>

class CViewWeb : public QWebEngineView {
    Q_OBJECT
public:
    explicit CViewWeb(QWidget* parent = nullptr);

    // Loads an address of the book service (see web/ServiceAddress.h).
    void navigate(const bs::wstring& address);

signals:
    // A load of the pane's own ended: with the page, or without it and why.
    void loadSucceeded();
    void loadFailed(const QString& reason);

protected:
    bool event(QEvent* event) override;
};
