#pragma once
// CRightWebView: the recommended-books pane, pages of the book service for the
// current title in the pane frame's one child.
//
// The engine is slow to start (it spawns its own processes), so the pane
// begins with an empty child and starts the engine only after its first
// paint: the window and the first page are on screen before the engine
// loads. The engine's view then takes the child's place and loads the index
// page. Where the engine cannot run (see web/EngineCheck.h) the pane stays
// empty. Without a book service (the built-in placeholder address) no engine
// is started at all: no helper processes, no request, no name lookup; the
// pane shows a card with the book's title and how to name a service.

#include "platform/qt/PaneFrame.h"

class CViewWeb;

class CRightWebView : public PaneFrame {
    Q_OBJECT
public:
    explicit CRightWebView(QWidget* parent = nullptr);

    // Loads the search page of the current book (title, pane width, colour
    // mode), when a book is open; with no book the page stays as it is.
    void refreshForCurrentBook();

    // The engine's view, null until the engine started (or when it cannot).
    CViewWeb* webView() const { return web_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Creates the engine's view and loads the index page, once. False when
    // the engine cannot run here.
    bool startEngine();

    // The card shown without a book service, for the current book.
    void showCard();

    CViewWeb* web_ = nullptr;
    bool startScheduled_ = false;
};
