#pragma once
// CAutoTurnUi: automatic page turning in the reader window. It owns the
// checkable 自动翻页 entry of the Options menu, watches the reader's input (on
// the page A switches the mode, + and − turn faster and slower; any other key,
// a click or the wheel anywhere in the reader hands the page back to the
// reader and pauses the mode),
// turns the page through the view's own next-page path when its time has
// come, draws the time to the next turn as a thin line along the bottom of the
// page, and keeps the desktop's screen saver away while the page turns.
//
// Time is platform::tickCount (tests drive it with the injectable clock); a
// timer only wakes the check, as often as the line moves by a pixel and at
// most kMaxFramesPerSecond times a second, and never later than the turn. The
// interval the reader sets with + and − is kept in display.cfg.

#include "session/AutoTurn.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <memory>

class Reader;
class CountdownLine;
class CPaivoView;
class CSpeechUi;
class QAction;
class QMainWindow;
class QWidget;

namespace platform {
class ScreenSaverInhibitor;
}

class CAutoTurnUi : public QObject {
    Q_OBJECT
public:
    // The action, the line over the view's bottom edge and the watch on the
    // view's input; the screen saver is inhibited on the session bus.
    CAutoTurnUi(Reader& reader, QMainWindow* frame, CPaivoView* view, CSpeechUi* speech);
    ~CAutoTurnUi() override;

    QAction* action() const { return action_; }
    const AutoTurn& clock() const { return turn_; }
    // The line showing the time to the next turn; hidden unless running.
    QWidget* countdownLine() const;

    // The bus the screen saver is inhibited on from now on; an inhibition
    // held on the former one is given back.
    void useBus(const QDBusConnection& bus);

    // The key A: on when off, on again when paused, off when running.
    void toggle();
    // Starts at the page on screen (refused, with a word in the status bar,
    // without a book, at its end or while reading aloud).
    void start();
    void stop();
    // The reader took over the page: waits for A.
    void pause();
    void resume();
    // + and −: a shorter or a longer interval, at once, kept in display.cfg.
    void faster();
    void slower();

    // What the timer wakes: turns the page when its time has come (stopping
    // at the end of the book) and moves the line; while scrolling, moves the
    // view on a frame's pixels. Tests call it after moving
    // the injected clock.
    void check();

    // The line's thickness in pixels and the most times a second it moves.
    static constexpr int kLineHeight = 3;
    static constexpr int kMaxFramesPerSecond = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Reader& reader_;
    // A key of the page the mode keeps for itself (A; + and − while on).
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void changeSeconds(int seconds);
    // The state's outward signs: the menu's check, the line, the screen saver.
    void stateChanged();
    void placeLine();
    void moveLine(uint32_t now);
    // Scrolling: moves the view on by the time since the last frame, a
    // screen each interval, and wakes for the next frame.
    void scrollOn(uint32_t now);
    void showStatus(const QString& text);
    QString intervalText() const;

    QMainWindow* frame_;
    CPaivoView* view_;
    CSpeechUi* speech_;
    QAction* action_ = nullptr;
    CountdownLine* line_ = nullptr;
    std::unique_ptr<platform::ScreenSaverInhibitor> inhibitor_;
    AutoTurn turn_;
    QTimer wake_;
    uint32_t scrolledAt_ = 0; // scrolling: the last frame's time
    double scrollCarry_ = 0;  // and the part of a pixel it left
};
