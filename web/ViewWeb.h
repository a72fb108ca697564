#pragma once
// CViewWeb: the HTML view of the web pane, the engine's own view, shaped for a
// pane inside a book reader. It is the web engine module's one part (see
// web/WebEngineModule.h):
// - links the reader follows, and pages that would open a window, open in the
//   system's browser; only the pane's own loads (navigate) stay in the pane;
// - the engine's error page is never shown: a failed load is reported with
//   its reason (loadFailed), and the pane shows its card instead;
// - status texts of a page never travel up to the frame's status bar, which
//   carries the reading status line.

#include "web/WebEngineModule.h"

#include <QWebEngineView>

class CViewWeb : public QWebEngineView, public WebPage {
    Q_OBJECT
public:
    explicit CViewWeb(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void navigate(const QString& address) override;

signals:
    // A load of the pane's own ended: with the page, or without it and why.
    void loadSucceeded();
    void loadFailed(const QString& reason);

protected:
    bool event(QEvent* event) override;
};
