#pragma once
// How the core reaches the window. The main frame and the reading view
// implement these interfaces and publish themselves in AppConfig; while a
// pointer is unset, the core's calls to the window do nothing.

#include "foundation/bs/String.h"

namespace platform {

class MainFrameInterface {
public:
    virtual ~MainFrameInterface() = default;
    // Shows the reading status line in the status bar's message pane.
    virtual void setStatusText(const bs::wstring& text) = 0;
    // Rebuilds the chapter pane from the current book's chapter list.
    virtual void fillChapters() = 0;
    // Selects in the chapter pane the chapter that holds a text offset.
    virtual void selectChapterAt(int position) = 0;
    // Rebuilds the bookshelf tree from the book list.
    virtual void refreshBookshelf() = 0;
    // Sets the main window's caption.
    virtual void setCaption(const bs::wstring& text) = 0;
    // Tells the reader something about the book once, without a modal box.
    virtual void showNotice(const bs::wstring& text) { (void)text; }
    // Rebuilds the bookmarks pane from the book's bookmarks.
    virtual void refreshBookmarks() {}
};

class ReadingViewInterface {
public:
    virtual ~ReadingViewInterface() = default;
    // Invalidates the whole view so that it repaints.
    virtual void requestRepaint() = 0;
    // Gives the view the keyboard focus.
    virtual void takeFocus() = 0;
    // (Re)starts the web-refresh timer with the given delay.
    virtual void startWebRefreshTimer(int milliseconds) = 0;
};

} // namespace platform
