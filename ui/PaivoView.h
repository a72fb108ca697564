#pragma once
// CPaivoView: the reading view, the client area of the main frame. It paints
// the page through the renderer, turns pages with keys, the wheel and
// commands, selects text with a drag of the mouse, accepts dropped TXT files,
// offers the context menu "主视图", and carries the book commands of the menus
// and the toolbar.

#include "session/ReaderEvents.h"
#include "ui/PageSelection.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class CSpeechUi;
class FindBar;
class Reader;
class QMenu;

// What the view asks of the window around it: set by the main frame once it
// has made them; until then the commands that need them do nothing.
struct ViewPeers {
    CSpeechUi* speech = nullptr;
    FindBar* findBar = nullptr;
    std::function<void()> toggleNightMode;
    std::function<void()> refreshBookshelf;
    std::function<void()> refreshWebPane;
};

class CPaivoView : public QWidget, private ReaderListener {
    Q_OBJECT
public:
    explicit CPaivoView(Reader& reader, QWidget* parent = nullptr);
    ~CPaivoView() override;

    // Repaints the page, and saves the reading position a little later.
    void requestRepaint();
    void takeFocus();
    // (Re)starts the web-refresh timer with the given delay.
    void startWebRefreshTimer(int milliseconds);

    // The context menu as it would be shown now (greying applied); the
    // caller owns it.
    QMenu* buildContextMenu();

    // How long after the last page change the position is saved.
    static constexpr int kPositionSaveDelayMs = 2000;

    // The reader whose book this view shows.
    Reader& reader() const { return reader_; }
    void setPeers(ViewPeers peers) { peers_ = std::move(peers); }

    QTimer& titleTimer() { return titleTimer_; }
    QTimer& webRefreshTimer() { return webRefreshTimer_; }
    QTimer& positionSaveTimer() { return positionSaveTimer_; }
    // The text selected on the page (none after a page change).
    const PageSelection& selection() const { return selection_; }

public slots:
    // A page key pressed in a pane's tree: +1 the next page, -1 the one
    // before, 0 none; the page takes the focus back.
    void pageKeyFromPane(int step);
    void openCommand();
    // Reads the book on screen again (in the encoding chosen for it); without
    // a book, asks for one.
    void reopen();
    void favourite();
    void chooseFontCommand();
    void settingsCommand();
    void fileInfoCommand();
    void progressCommand();
    void toggleMode();
    // 双页: shows two pages side by side by the view's width, always or
    // never (TwoPages::Mode), and keeps the choice.
    void showTwoPages(int mode);
    // The three choices of 双页, checkable, into menu.
    void addTwoPagesChoices(QMenu* menu);
    // 阅读方式: paging or scrolling (ReadingMode::Mode), kept; the line at
    // the top stays the first shown.
    void showReadingMode(int mode);
    // 仅用于本书: the book on screen keeps a reading mode of its own, or
    // goes back to the one for every book.
    void setReadingModeForBook(bool own);
    // The three modes, checkable, and 仅用于本书, into menu.
    void addReadingModeChoices(QMenu* menu);
    // Scrolling: moves the view by pixels at once; false when it could not
    // move (the text's start or end).
    bool scrollView(int64_t pixels);
    // The same over a few frames (a wheel's notch).
    void scrollSmoothly(int64_t pixels);
    bool smoothScrollRunning() const { return scrollTimer_.isActive(); }
    void homePage();
    void previousPage();
    void nextPage();
    // The way back and forth through the jumps (Alt+Left, Alt+Right).
    void goBack();
    void goForward();
    // A bookmark for the page on screen (Ctrl+D).
    void addBookmark();
    // Opens the find bar below the page (Ctrl+F).
    void findCommand();
    // 朗读 from the page on screen, or stop it (F5).
    void readAloud();
    // After the settings dialog's OK: measure, lay out, title, repaint, save.
    void applySettings();
    // 简繁例外: the selected text shown otherwise in the script the page is
    // shown in, from now on and at once (a small dialog asks how).
    void addScriptExceptionCommand();

signals:
    // A page was turned or the view was asked to repaint (for tests, tools
    // and assistive technology).
    void pageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The page is drawn again as it changes; a book opened takes the focus
    // and refreshes the web pane a second later; the settings dialog's OK
    // applies the settings.
    void pageUpdated() override
    {
        selection_.clear();
        requestRepaint();
    }
    void bookmarksChanged() override { requestRepaint(); }
    void hitsChanged() override { update(); }
    void bookOpened() override;
    void settingsChanged() override { applySettings(); }
    // A book loading in the background: the load is polled, and a thin line
    // along the top shows how far it has come.
    void loadProgressed() override;
    void onLoadTimer();

    void onTitleTimer();
    void onScrollFrame();
    // Scrolling: a screen less a line, in pixels.
    int64_t screenStep() const;
    void onWebRefreshTimer();
    void savePositionIfChanged();
    void remeasureAndLayout();
    // Tells assistive technology that the page's text changed, when it did.
    void announcePage();

    Reader& reader_;
    ViewPeers peers_;
    QTimer titleTimer_;
    QTimer webRefreshTimer_;
    QTimer positionSaveTimer_;
    QTimer scrollTimer_;        // the frames of a smooth scroll
    QTimer loadTimer_;          // takes what a background load decoded
    int loadPercent_ = -1;      // as the line last showed it
    int64_t scrollPending_ = 0; // pixels it still has to go
    QString announcedPage_;     // the page's text as last announced
    PageSelection selection_;
};
