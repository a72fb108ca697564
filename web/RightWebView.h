#pragma once
// CRightWebView: the recommended-books pane, pages of the book service for the
// current title in the pane frame's one child.
//
// Without a book service (the built-in placeholder address) no engine is
// started at all: no helper processes, no request, no name lookup; the pane
// shows the book card (web/BookCard.h) with the current book's facts.
//
// With a service, the engine is slow to start (it spawns its own processes),
// so the pane begins with an empty child and starts the engine only after its
// first paint: the window and the first page are on screen before the engine
// loads. The engine's view then takes the child's place and loads the index
// page. What the engine's view needs of the window is prepared before the
// window is first shown, so that the window is not made anew (and blank) when
// the engine arrives. A page that does not load gives way to the card with
// the reason; the next load that succeeds brings the page back. Where the
// engine cannot run (see web/EngineCheck.h) the pane stays empty.

#include "platform/qt/PaneFrame.h"

#include <QString>

#include <functional>

#include "web/BookCard.h"

class Reader;
class WebPage;

class CRightWebView : public PaneFrame {
    Q_OBJECT
public:
    explicit CRightWebView(Reader& reader, QWidget* parent = nullptr);

    // Loads the search page of the current book (title, pane width, colour
    // mode), when a book is open; with no book the page stays as it is.
    // Without a service, brings the card up to date.
    void refreshForCurrentBook();
    // Brings the card's facts up to date after the page moved, when it shows.
    void updateCard();
    // Where the card takes the current book's reading time from (the window
    // keeps the reading statistics and knows how to word them); none: no row.
    void setReadingTimeSource(std::function<QString()> source) { readingTime_ = std::move(source); }
    // The card's colours for night or day (the page's own follow the service).
    void applyColours(bool night);

    // The engine's view (a QWebEngineView), null until the engine started
    // (or when it cannot).
    QWidget* webView() const { return web_; }
    // The card, null until it was first shown.
    CBookCard* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Creates the engine's view and loads the index page, once. False when
    // the engine cannot run here.
    bool startEngine();

    // The card with a note under the current book's facts, in the child's place.
    void showCard(const QString& note);
    BookFacts facts() const;
    // The card's facts and note brought up to date.
    void fillCard();
private slots:
    // The engine's view back in the child's place.
    void showPage();
    // The card with why the page did not load.
    void pageFailed(const QString& reason);

private:
    Reader& reader_;
    QWidget* web_ = nullptr;
    WebPage* page_ = nullptr; // the same view
    CBookCard* card_ = nullptr;
    QString cardNote_; // what showCard was last told
    std::function<QString()> readingTime_;
    bool startScheduled_ = false;
};
