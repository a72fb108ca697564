#pragma once
// CMainFrame: the reader's only top-level window. It holds the reading view
// with the find bar below it, the menu bar, the toolbar, the status bar with
// the reading status line, and the docking panes: the bookshelf and the
// chapter list stacked on the left (the bookmarks and the search results in
// tabs beside the chapters), the recommended-books web page on the right. Its
// creation brings the process-wide objects into being; it is the core's
// window interface.

#include "book/Script.h"
#include "session/ReaderEvents.h"

#include <QMainWindow>

class CAutoTurnUi;
class CBookmarkView;
class CChapterView;
class CFileView;
class CPaivoView;
class CRightWebView;
class FindBar;
class CSpeechUi;
class QDockWidget;
class QToolBar;
class SearchResultsView;
class QLabel;
class QMenu;
class Reader;
class QListView;
class QTreeWidget;

class CMainFrame : public QMainWindow, private ReaderListener {
    Q_OBJECT
public:
    // A window on reader, which must outlive it.
    explicit CMainFrame(Reader& reader, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Shows the reading status line in the status bar's message pane.
    void setStatusText(const bs::wstring& text);
    // Selects in the chapter pane the chapter that holds a text offset.
    void selectChapterAt(int position);
    // Rebuilds the bookshelf tree from the book list.
    void refreshBookshelf();
    // Tells the reader something once in the status bar, without a modal box.
    void showNotice(const bs::wstring& text);

    // The day/night switch: fixed colour pairs for the trees and the page,
    // stored in the settings file.
    void toggleNightMode();
    // Shows pages, the status line and the chapter pane in a script (saved
    // in display.cfg); the page keeps its first line.
    void showInScript(Script script);
    // Loads the search page of the current book into the web pane, when a
    // book is open.
    void refreshWebPane();

    // Initial width of the web pane for a screen width, with a book service
    // or with the book card alone (a narrow pane).
    static int webPaneWidthFor(int screenWidth, bool withService);

    Reader& reader() const { return reader_; }
    CPaivoView* view() const { return view_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QDockWidget* bookshelfDock() const { return bookshelfDock_; }
    QDockWidget* chapterDock() const { return chapterDock_; }
    QDockWidget* webDock() const { return webDock_; }
    QDockWidget* searchDock() const { return searchDock_; }
    FindBar* findBar() const { return findBar_; }
    SearchResultsView* searchResults() const { return searchResults_; }
    CFileView* fileView() const { return fileView_; }
    CChapterView* chapterView() const { return chapterView_; }
    CBookmarkView* bookmarkView() const { return bookmarkView_; }
    QDockWidget* bookmarkDock() const { return bookmarkDock_; }
    CRightWebView* webView() const { return webView_; }
    CSpeechUi* speechUi() const { return speechUi_; }
    CAutoTurnUi* autoTurn() const { return autoTurn_; }
    QTreeWidget* bookshelfTree() const;
    QListView* chapterTree() const;

signals:
    void aboutRequested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Reader& reader_;

    // The caption and the find bar follow the book; the status line follows
    // the page; notices go to the status bar.
    void bookOpened() override;
    void shownTextChanged() override;
    void chaptersChanged() override { searchOrChapters(); }
    void positionChanged() override;
    void loadProgressed() override;
    void notice(const bs::wstring& text) override { showNotice(text); }
    // The search of the last book or list is gone: the find bar starts over
    // and the chapter pane comes to the front unless there are hits.
    void searchOrChapters();

    void createMenus();
    void createFileMenu();
    void addScriptMenu(QMenu* options);
    void addTwoPagesMenu(QMenu* options);
    void addReadingModeMenu(QMenu* options);
    void addFindCommands(QMenu* options);
    void createToolBar();
    // The back and forward buttons of the toolbar.
    void addWayButtons(QToolBar* bar);
    void createStatusBar();
    void createPanes();
    // Hands the view what it asks of the frame, and the panes' page keys to it.
    void connectView();
    // Wires the find bar, the results pane and the page together.
    void connectSearch();

    CPaivoView* view_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    int loadPercent_ = -1;     // in the status line while a book loads
    bool loadWaiting_ = false; // and whether something waits for it
    QDockWidget* bookshelfDock_ = nullptr;
    QDockWidget* chapterDock_ = nullptr;
    QDockWidget* webDock_ = nullptr;
    QDockWidget* searchDock_ = nullptr;
    FindBar* findBar_ = nullptr;
    SearchResultsView* searchResults_ = nullptr;
    CFileView* fileView_ = nullptr;
    CChapterView* chapterView_ = nullptr;
    CBookmarkView* bookmarkView_ = nullptr;
    QDockWidget* bookmarkDock_ = nullptr;
    CRightWebView* webView_ = nullptr;
    CSpeechUi* speechUi_ = nullptr;
    CAutoTurnUi* autoTurn_ = nullptr;
    bool promptShown_ = false; // a menu or button prompt covers the status line
};
