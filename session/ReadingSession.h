#pragma once
// ReadingSession: the one reading session of the reader window. It carries
// out what follows from the core's news (a book left, a book loaded, a page
// laid out, a font chosen) on the process-wide objects and the window
// interfaces published in AppConfig, and it is the one place for a jump.

#include "book/BookObserver.h"
#include "render/PageObserver.h"

#include <cstddef>
#include <vector>

class ReadingSession : public BookObserver, public PageObserver {
public:
    // Saves the place in the book being left.
    void leavingBook(const BookText& book) override;
    // Restores the new book's place and shows it: the page, the history, the
    // panes, the caption, the web-refresh timer, the focus, the chapter
    // selection, in this order.
    void bookLoaded(BookText& book) override;
    // The status line and the chapter selection follow the page.
    void pageLaidOut(const PageRenderer& renderer) override;
    // The settings file is written with the new font.
    void fontChosen(const PageRenderer& renderer) override;

    // Lays out the page that starts at a text offset and repaints; the status
    // line and the chapter pane follow. Every jump goes through here, and
    // remembers the place it leaves for the way back.
    void goTo(int offset);
    // The same without remembering: the later steps of one continuous move
    // (dragging the progress slider) after a goTo began it.
    void moveTo(int offset);

    // The way back and forth through the jumps of the book on screen, as in
    // a browser. Paging never adds to it; opening a book starts it afresh.
    // False when there is nowhere to go.
    bool goBack();
    bool goForward();
    bool canGoBack() const { return !back_.empty(); }
    bool canGoForward() const { return !forward_.empty(); }

    // Places kept on either side; older ones are forgotten.
    static constexpr std::size_t kHistoryLimit = 100;

private:
    std::vector<int> back_;
    std::vector<int> forward_;
};
