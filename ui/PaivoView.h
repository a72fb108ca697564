#pragma once
// CPaivoView: the reading view, the client area of the main frame. It paints
// the page through the renderer, turns pages with keys, the wheel and
// commands, accepts dropped TXT files, offers the context menu "主视图", and
// carries the book commands of the menus and the toolbar.

#include "platform/WindowInterfaces.h"
#include "session/ReaderEvents.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class CMainFrame;
class Reader;
class QMenu;

class CPaivoView : public QWidget, public platform::ReadingViewInterface, private ReaderListener {
    Q_OBJECT
public:
    explicit CPaivoView(Reader& reader, QWidget* parent = nullptr);
    ~CPaivoView() override;

    // Reading view interface of the core.
    void requestRepaint() override;
    void takeFocus() override;
    void startWebRefreshTimer(int milliseconds) override;

    // The context menu as it would be shown now (greying applied); the
    // caller owns it.
    QMenu* buildContextMenu();

    // How long after the last page change the position is saved.
    static constexpr int kPositionSaveDelayMs = 2000;

    // The reader whose book this view shows.
    Reader& reader() const { return reader_; }

    QTimer& titleTimer() { return titleTimer_; }
    QTimer& webRefreshTimer() { return webRefreshTimer_; }
    QTimer& positionSaveTimer() { return positionSaveTimer_; }

public slots:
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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The settings were changed (the settings dialog's OK): applySettings.
    void settingsChanged() override { applySettings(); }

    CMainFrame* frame() const;
    void onTitleTimer();
    void onWebRefreshTimer();
    void savePositionIfChanged();
    void remeasureAndLayout();
    // Tells assistive technology that the page's text changed, when it did.
    void announcePage();

    Reader& reader_;
    QTimer titleTimer_;
    QTimer webRefreshTimer_;
    QTimer positionSaveTimer_;
    QString announcedPage_; // the page's text as last announced
};

// The one reading view while it exists.
extern CPaivoView* readingView;
