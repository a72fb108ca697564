#include "ui/AutoTurnUi.h"

#include "book/BookText.h"
#include "platform/Clock.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/ScreenSaverInhibitor.h"
#include "platform/SessionBus.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/DisplayPrefs.h"
#include "ui/Commands.h"
#include "ui/PaivoView.h"
#include "ui/SpeechUi.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr int kStatusMs = 10000;
// The check runs at least this often, so that the timer's slack never
// delays a turn by much.
constexpr uint32_t kLongestWakeMs = 1000;
// Automatic scrolling: about 60 frames a second; a frame held up longer
// moves on as this long.
constexpr int kScrollFrameMs = 16;
constexpr uint32_t kLongestScrollFrameMs = 100;

// The line: the page's text colour softened toward its background, so it
// reads on day and night pages and on colours of the reader's own, yet stays
// quieter than the text.
QColor lineColorFor(platform::ColorRef back, platform::ColorRef text)
{
    auto mix = [](int t, int b) { return (t * 3 + b * 2) / 5; };
    return QColor(mix(platform::redOf(text), platform::redOf(back)),
                  mix(platform::greenOf(text), platform::greenOf(back)),
                  mix(platform::blueOf(text), platform::blueOf(back)));
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == 0 ||
           key == Qt::Key_unknown;
}

enum class OwnKey { None, Toggle, Faster, Slower };

// A, + (= on the same key, the keypad's +) and − (the keypad's too).
OwnKey ownKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_A && modifiers == Qt::NoModifier)
        return OwnKey::Toggle;
    if (modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return OwnKey::None;
    if (key == Qt::Key_Plus || key == Qt::Key_Equal)
        return OwnKey::Faster;
    if (key == Qt::Key_Minus)
        return OwnKey::Slower;
    return OwnKey::None;
}

bool atEndOfBook(Reader& reader)
{
    const BookText& book = reader.book();
    const uint32_t length = book.text.length();
    return length == 0 || uint32_t(reader.renderer().pageStart) >= length; // unsigned: a negative start is past the end
}

void saveTurnSeconds(int seconds)
{
    // display.cfg holds more than the interval: the rest is kept as stored.
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    prefs.turnSeconds = seconds;
    saveDisplayPrefs(prefs);
}

} // namespace

// The time to the next turn, along the bottom edge of the page: a line under
// the text column that shrinks toward its left end. It paints only itself
// (opaque, on the page's background, the whole width of the page) and lets
// clicks and the wheel through to the page.
class CountdownLine : public QWidget {
public:
    CountdownLine(const PageRenderer& renderer, QWidget* page) : QWidget(page), renderer_(renderer)
    {
        setObjectName("autoTurnLine");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // The line from left, length pixels long; repaints only on a change.
    void setLine(int left, int length)
    {
        if (left == left_ && length == length_)
            return;
        left_ = left;
        length_ = length;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), platform::QtDeviceContext::toQColor(renderer_.backColor));
        painter.fillRect(QRect(left_, 0, length_, height()), lineColorFor(renderer_.backColor, renderer_.textColor));
    }

private:
    const PageRenderer& renderer_;
    int left_ = 0;
    int length_ = -1;
};

CAutoTurnUi::CAutoTurnUi(Reader& reader, QMainWindow* frame, CPaivoView* view, CSpeechUi* speech)
    : QObject(frame), reader_(reader), frame_(frame), view_(view), speech_(speech)
{
    action_ = new QAction(u8("自动翻页(&A)\tA"), this);
    action_->setCheckable(true);
    action_->setStatusTip(u8("每隔几秒自动翻到下一页：+ 加快，− 放慢，按 A 停止"));
    action_->setData(int(cmd::AutoTurn));
    connect(action_, &QAction::triggered, this, [this](bool on) {
        if (!on)
            stop();
        else if (turn_.state() == AutoTurn::State::Paused)
            resume();
        else
            start();
        view_->setFocus(Qt::OtherFocusReason);
    });
    line_ = new CountdownLine(reader_.renderer(), view);
    placeLine();
    // Input anywhere in the reader (the page, the panes, the bars, a dialog)
    // pauses the mode; only while running does the watch do anything.
    QCoreApplication::instance()->installEventFilter(this);
    // A page shown, however it came (this mode's turn, a jump from a pane),
    // gets the whole interval.
    connect(view, &CPaivoView::pageChanged, this, [this] {
        if (turn_.state() == AutoTurn::State::Off || reader_.renderer().scrolling)
            return;
        const uint32_t now = platform::tickCount();
        turn_.restartCountdown(now);
        if (turn_.running())
            moveLine(now);
    });
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, &CAutoTurnUi::check);
}

CAutoTurnUi::~CAutoTurnUi() = default; // the inhibitor gives back what it holds

QWidget* CAutoTurnUi::countdownLine() const { return line_; }

void CAutoTurnUi::useBus(const QDBusConnection& bus)
{
    inhibitor_ = std::make_unique<platform::ScreenSaverInhibitor>(bus, QCoreApplication::applicationName());
    stateChanged();
}

// ---- Mode ----------------------------------------------------------------------

void CAutoTurnUi::toggle()
{
    switch (turn_.state()) {
    case AutoTurn::State::Off:
        start();
        break;
    case AutoTurn::State::Paused:
        resume();
        break;
    case AutoTurn::State::Running:
        stop();
        showStatus(u8("自动翻页已停止"));
        break;
    }
}

void CAutoTurnUi::start()
{
    const char* refusal = nullptr;
    if (speech_ && speech_->active())
        refusal = "朗读时不能自动翻页";
    else if (reader_.book().text.length() == 0)
        refusal = "请先打开一本书";
    else if (atEndOfBook(reader_))
        refusal = "已在全书末尾，无法自动翻页";
    if (refusal) {
        stateChanged();
        showStatus(u8(refusal));
        return;
    }
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    const PageRenderer& renderer = reader_.renderer();
    const int64_t speed = reader_.session().readingStats().speed();
    turn_.start(AutoTurn::startSeconds(prefs.turnSeconds, speed, renderer.pageEnd - renderer.pageStart),
                platform::tickCount());
    stateChanged();
    showStatus(intervalText() + u8("（+ 加快，− 放慢，A 停止）"));
}

void CAutoTurnUi::stop()
{
    turn_.stop();
    stateChanged();
}

void CAutoTurnUi::pause()
{
    if (!turn_.running())
        return;
    turn_.pause();
    stateChanged();
    showStatus(u8("自动翻页已暂停，按 A 继续"));
}

void CAutoTurnUi::resume()
{
    if (turn_.state() != AutoTurn::State::Paused)
        return;
    if ((speech_ && speech_->active()) || atEndOfBook(reader_)) {
        // What would refuse a start ends the mode.
        stop();
        start();
        return;
    }
    turn_.resume(platform::tickCount());
    stateChanged();
    showStatus(intervalText());
}

void CAutoTurnUi::faster() { changeSeconds(AutoTurn::faster(turn_.seconds())); }

void CAutoTurnUi::slower() { changeSeconds(AutoTurn::slower(turn_.seconds())); }

void CAutoTurnUi::changeSeconds(int seconds)
{
    turn_.setSeconds(seconds);
    saveTurnSeconds(turn_.seconds());
    showStatus(turn_.running() ? intervalText() : intervalText() + u8("（已暂停，按 A 继续）"));
    check(); // a shorter interval can be due at once
}

void CAutoTurnUi::check()
{
    if (!turn_.running())
        return;
    // Reading aloud turns the pages itself.
    if (speech_ && speech_->active()) {
        pause();
        return;
    }
    uint32_t now = platform::tickCount();
    if (reader_.renderer().scrolling) {
        scrollOn(now);
        return;
    }
    if (turn_.due(now)) {
        view_->nextPage(); // as the Right key turns it
        now = platform::tickCount();
        turn_.restartCountdown(now);
        if (atEndOfBook(reader_)) {
            stop();
            showStatus(u8("已到全书末尾，自动翻页停止"));
            return;
        }
    }
    moveLine(now);
}

// ---- Signs of the state ----------------------------------------------------------

void CAutoTurnUi::stateChanged()
{
    const bool running = turn_.running();
    action_->setChecked(turn_.state() != AutoTurn::State::Off);
    line_->setVisible(running);
    if (running) {
        // The session bus is reached the first time it is needed: a reader
        // who never turns pages by themselves never waits for it. Where the
        // desktop has none, the inhibitor gets no bus rather than one that
        // D-Bus would launch for it.
        if (!inhibitor_)
            inhibitor_ = std::make_unique<platform::ScreenSaverInhibitor>(
                platform::sessionBusExists() ? QDBusConnection::sessionBus()
                                             : QDBusConnection(QStringLiteral("paivo-no-session-bus")),
                QCoreApplication::applicationName());
        inhibitor_->inhibit(u8("自动翻页"));
        moveLine(platform::tickCount());
    } else {
        wake_.stop();
        if (inhibitor_)
            inhibitor_->release();
    }
}

void CAutoTurnUi::placeLine() { line_->setGeometry(0, view_->height() - kLineHeight, view_->width(), kLineHeight); }

void CAutoTurnUi::scrollOn(uint32_t now)
{
    // A frame held up (a dialog, a busy moment) moves on as one frame, not
    // by all the time it was held.
    const uint32_t elapsed = std::min(now - scrolledAt_, kLongestScrollFrameMs);
    scrolledAt_ = now;
    const PageRenderer& renderer = reader_.renderer();
    scrollCarry_ += double(elapsed) * std::max(1, renderer.viewHeight) / (double(turn_.seconds()) * 1000.0);
    const int64_t step = int64_t(scrollCarry_);
    scrollCarry_ -= double(step);
    if (step > 0 && !view_->scrollView(step)) {
        stop();
        showStatus(u8("已到全书末尾，自动滚动停止"));
        return;
    }
    wake_.start(kScrollFrameMs);
}

void CAutoTurnUi::moveLine(uint32_t now)
{
    if (reader_.renderer().scrolling) {
        // No countdown: the view moves on from now.
        line_->setVisible(false);
        scrolledAt_ = now;
        scrollCarry_ = 0;
        wake_.start(kScrollFrameMs);
        return;
    }
    const uint32_t interval = uint32_t(turn_.seconds()) * 1000u;
    const uint32_t left = turn_.msLeft(now);
    // As wide as the text column, where the margins leave room for one.
    int margin = reader_.renderer().margin;
    if (view_->width() - 2 * margin < kLineHeight)
        margin = 0;
    const int width = std::max(view_->width() - 2 * margin, 1);
    line_->setLine(margin, int(int64_t(width) * left / interval));
    // The next look: when the line has lost about a pixel, not more often
    // than the frame rate allows, not later than the turn.
    uint32_t delay = std::clamp(interval / uint32_t(width), uint32_t(1000 / kMaxFramesPerSecond), kLongestWakeMs);
    delay = std::max(std::min(delay, left), uint32_t(1));
    wake_.start(int(delay));
}

void CAutoTurnUi::showStatus(const QString& text) { frame_->statusBar()->showMessage(text, kStatusMs); }

QString CAutoTurnUi::intervalText() const
{
    const PageRenderer& renderer = reader_.renderer();
    if (renderer.scrolling)
        return u8("自动滚动：每分钟 %1 行").arg(std::max(1, renderer.linesPerPage) * 60 / turn_.seconds());
    return u8("自动翻页：每 %1 秒").arg(turn_.seconds());
}

// ---- The page's input --------------------------------------------------------------

bool CAutoTurnUi::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const OwnKey own = ownKey(key, modifiers);
    if (own == OwnKey::Toggle) {
        toggle();
        return true;
    }
    if (own != OwnKey::None && turn_.state() != AutoTurn::State::Off) {
        if (own == OwnKey::Faster)
            faster();
        else
            slower();
        return true;
    }
    return false;
}

bool CAutoTurnUi::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches the window first, then its widgets: the widget it is for
    // tells whether it is the page's.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The page keeps A, + and − for this mode; any other key anywhere in
        // the reader hands the page back to the reader.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == view_ && handleKey(key->key(), key->modifiers()))
            return true;
        if (!isModifierKey(key->key()))
            pause();
        break;
    }
    case QEvent::ShortcutOverride: {
        // A command's shortcut (Ctrl+D, F5, ...) arrives only as this: it
        // pauses like any other key, and the command still runs. The mode's
        // own keys are judged by their key press, which follows.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ownKey(key->key(), key->modifiers()) == OwnKey::None && !isModifierKey(key->key()))
            pause();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        pause();
        break;
    case QEvent::Resize:
        if (watched == view_)
            placeLine();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
