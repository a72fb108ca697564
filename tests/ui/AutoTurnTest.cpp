// Automatic page turning in the reader window, on the injectable clock: the
// page turns after the interval and not before, as the Right key turns it; +
// and − change the interval and display.cfg keeps it; a key, a click (on the
// page or elsewhere in the reader), the wheel or a command's shortcut pause it
// and A resumes; it stops on the end
// page. The screen saver is inhibited and given back on a session bus the test
// starts itself, with a recording ScreenSaver service on it; where there is no
// session bus, none is launched.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/qt/ScreenSaverInhibitor.h"
#include "platform/SessionBus.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/DisplayPrefs.h"
#include "store/ReadingStats.h"
#include "ui/AutoTurnUi.h"
#include "ui/Commands.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using testutil::TempDir;
using uitest::ReaderOn;
using State = AutoTurn::State;

namespace {

// Time as the test sets it.
class InjectedClock {
public:
    InjectedClock()
    {
        platform::setTickSource([this] { return now; });
    }
    ~InjectedClock() { platform::setTickSource({}); }
    uint32_t now = 1000000;
};

QString statusMessage(CMainFrame* frame) { return frame->statusBar()->currentMessage(); }

// The line's pixels in the view's bottom row.
int linePixels(CPaivoView* view, QRgb colour)
{
    const QImage image = uitest::grabView(view);
    return uitest::countPixels(image, QRect(0, image.height() - 1, image.width(), 1), colour);
}

// A reader on a book, with the screen saver asked for on no bus at all.
struct Reading {
    Reading(const TempDir& data, const std::string& book, const char* title)
        : reader(data, {QString::fromStdString(book)})
    {
        EXPECT_TRUE(uitest::waitForTitle(title));
        turn()->useBus(QDBusConnection(QStringLiteral("autoturn-no-bus")));
        view()->setFocus();
    }
    CMainFrame* frame() const { return reader.frame(); }
    CPaivoView* view() const { return frame()->view(); }
    CAutoTurnUi* turn() const { return frame()->autoTurn(); }

    ReaderOn reader;
};

} // namespace

TEST(AutoTurn, TurnsOnTimeAndChangesSpeed)
{
    InjectedClock clock;
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    Reading r(data, path, "xiyouji_gb18030");
    PageRenderer& renderer = theReader().renderer();
    CAutoTurnUi* turn = r.turn();
    QAction* entry = nullptr;
    for (QAction* menu : r.frame()->menuBar()->actions())
        if (menu->text().startsWith(QString::fromUtf8("选项")))
            for (QAction* a : menu->menu()->actions())
                entry = a->data().toInt() == cmd::AutoTurn ? a : entry;
    ASSERT_NE(entry, nullptr) << "in the Options menu";
    EXPECT_FALSE(entry->isChecked());

    QTest::keyClick(r.view(), Qt::Key_A);
    ASSERT_EQ(turn->clock().state(), State::Running);
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(turn->clock().seconds(), AutoTurn::kDefaultSeconds) << "nothing chosen, no reading speed";
    EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("每 30 秒")));

    // Not before the interval; at it, the next page as the Right key shows it.
    const int first = renderer.pageStart, next = renderer.pageEnd;
    clock.now += 29999;
    turn->check();
    EXPECT_EQ(renderer.pageStart, first);
    clock.now += 1;
    turn->check();
    EXPECT_EQ(renderer.pageStart, next);
    EXPECT_FALSE(theReader().session().canGoBack()) << "paging, not a jump";
    // The line: as wide as the text column after the turn, half of it half an
    // interval later.
    const QRgb grey = qRgb(102, 102, 102); // 3/5 of black text over 2/5 of the white page
    const int width = r.view()->width() - 2 * renderer.margin;
    EXPECT_EQ(linePixels(r.view(), grey), width);
    clock.now += 15000;
    turn->check();
    EXPECT_NEAR(linePixels(r.view(), grey), width / 2, 2);

    // + is faster, − slower, each at once and kept; = and the keypad's work too.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int seconds;
    } steps[] = {
        {Qt::Key_Plus, Qt::ShiftModifier, 27},   {Qt::Key_Equal, Qt::NoModifier, 24},
        {Qt::Key_Plus, Qt::KeypadModifier, 22},  {Qt::Key_Minus, Qt::NoModifier, 24},
        {Qt::Key_Minus, Qt::KeypadModifier, 26},
    };
    // Through the window, as a keyboard's keys come: the window sees them
    // before the page does.
    QWindow* window = r.frame()->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.frame()));
    ASSERT_EQ(QApplication::focusWidget(), r.view());
    for (const auto& s : steps) {
        QTest::keyClick(window, s.key, s.modifiers);
        EXPECT_EQ(turn->clock().seconds(), s.seconds) << s.key;
        EXPECT_EQ(turn->clock().state(), State::Running);
        EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("每 %1 秒").arg(s.seconds)));
        DisplayPrefs saved;
        loadDisplayPrefs(saved);
        EXPECT_EQ(saved.turnSeconds, s.seconds);
    }
    EXPECT_EQ(renderer.pageStart, next) << "15 s of 26 waited";
    // Faster down to 15 s: the 15 s already waited make the turn due at once.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(r.view(), Qt::Key_Plus);
    EXPECT_EQ(turn->clock().seconds(), 15);
    EXPECT_GT(renderer.pageStart, next);

    // A again ends the mode.
    QTest::keyClick(r.view(), Qt::Key_A);
    EXPECT_EQ(turn->clock().state(), State::Off);
    EXPECT_FALSE(entry->isChecked());
    EXPECT_FALSE(turn->countdownLine()->isVisible());
}

TEST(AutoTurn, KeysClicksAndTheWheelPauseItAndAResumes)
{
    InjectedClock clock;
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    Reading r(data, path, "xiyouji_gb18030");
    PageRenderer& renderer = theReader().renderer();
    CAutoTurnUi* turn = r.turn();
    CPaivoView* view = r.view();
    const QPoint middle = view->rect().center();
    const struct {
        const char* what;
        std::function<void()> input;
    } inputs[] = {
        {"Down", [&] { QTest::keyClick(view, Qt::Key_Down); }},
        {"Home", [&] { QTest::keyClick(view, Qt::Key_Home); }},
        {"a shortcut (Ctrl+D)", [&] { QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier); }},
        {"a click", [&] { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle); }},
        {"a click in the chapter pane",
         [&] {
             QListView* chapters = r.frame()->chapterTree();
             QTest::mouseClick(chapters->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
         }},
        {"the wheel",
         [&] {
             QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(view, &wheel);
         }},
    };
    QTest::keyClick(view, Qt::Key_A);
    for (const auto& in : inputs) {
        ASSERT_EQ(turn->clock().state(), State::Running) << in.what;
        in.input();
        EXPECT_EQ(turn->clock().state(), State::Paused) << in.what;
        EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("按 A 继续"))) << in.what;
        EXPECT_FALSE(turn->countdownLine()->isVisible()) << in.what;
        EXPECT_TRUE(r.frame()->autoTurn()->action()->isChecked()) << "still on, ready to resume";
        const int page = renderer.pageStart;
        clock.now += 600000;
        turn->check();
        EXPECT_EQ(renderer.pageStart, page) << in.what << ": paused, no turn";
        // Resumed, the page on screen gets the whole interval.
        QTest::keyClick(view, Qt::Key_A);
        EXPECT_EQ(turn->clock().state(), State::Running) << in.what;
        clock.now += 29999;
        turn->check();
        EXPECT_EQ(renderer.pageStart, page) << in.what;
    }
    // Modifier keys alone are part of a chord, not a reader's input.
    QTest::keyPress(view, Qt::Key_Shift);
    QTest::keyRelease(view, Qt::Key_Shift);
    EXPECT_EQ(turn->clock().state(), State::Running);
}

TEST(AutoTurn, StopsOnTheEndPageOfAShortBook)
{
    InjectedClock clock;
    TempDir data, books;
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "　　第" + std::to_string(i) + "段，一句不长的话，放在这本很短的书里。\n";
    const std::string path = books.file("short.txt");
    testutil::writeFile(path, text);
    Reading r(data, path, "short");
    PageRenderer& renderer = theReader().renderer();
    CAutoTurnUi* turn = r.turn();
    QTest::keyClick(r.view(), Qt::Key_A);
    int turns = 0;
    while (turn->clock().state() == State::Running && turns < 100) {
        clock.now += 30000;
        turn->check();
        ++turns;
    }
    EXPECT_GT(turns, 1);
    EXPECT_EQ(turn->clock().state(), State::Off);
    EXPECT_GE(uint32_t(renderer.pageStart), theReader().book().text.length()) << "the end page";
    EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("全书末尾")));
    EXPECT_FALSE(turn->action()->isChecked());
    // From the end page it does not start again.
    QTest::keyClick(r.view(), Qt::Key_A);
    EXPECT_EQ(turn->clock().state(), State::Off);
}

// Scrolling, the mode moves the view on smoothly, a screen each interval,
// and stops where the book ends.
TEST(AutoTurn, ScrollsOnAScreenEachIntervalToTheEnd)
{
    InjectedClock clock;
    TempDir data, books;
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "　　第" + std::to_string(i) + "段，一句不长的话，放在这本很短的书里。\n";
    const std::string path = books.file("short.txt");
    testutil::writeFile(path, text);
    Reading r(data, path, "short");
    PageRenderer& renderer = theReader().renderer();
    uitest::actionWithId(r.frame(), cmd::ReadingScroll)->trigger();
    ASSERT_TRUE(renderer.scrolling);
    CAutoTurnUi* turn = r.turn();
    QTest::keyClick(r.view(), Qt::Key_A);
    ASSERT_EQ(turn->clock().state(), State::Running);
    EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("自动滚动")));
    // Frames of 16 ms for half an interval: half a screen down (the line at
    // the top and the pixels above it, by the lines shown at the start).
    std::map<int, int> tops;
    for (const CLine& line : renderer.lines)
        tops[line.start] = line.y;
    const int frames = turn->clock().seconds() * 1000 / 2 / 16;
    for (int t = 0; t < frames; ++t) {
        clock.now += 16;
        turn->check();
    }
    ASSERT_EQ(tops.count(renderer.pageStart), 1u);
    EXPECT_NEAR(tops[renderer.pageStart] + renderer.scrollY, renderer.viewHeight / 2, 2);
    for (int t = 0; turn->clock().state() == State::Running && t < 200000; ++t) {
        clock.now += 16;
        turn->check();
    }
    EXPECT_EQ(turn->clock().state(), State::Off);
    EXPECT_EQ(renderer.pageEnd, int(theReader().book().text.length()));
    EXPECT_TRUE(statusMessage(r.frame()).contains(QString::fromUtf8("全书末尾")));
}

TEST(AutoTurn, IntervalFromTheReadingSpeedThenTheChosenOneKeptInDisplayCfg)
{
    InjectedClock clock;
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    platform::setDataRoot(testutil::W(data.path().c_str()));
    {
        // 600 characters a minute; another setting of display.cfg that must survive.
        ReadingStats stats;
        stats.add(testutil::W("another-book"), 120000, 1200, 20000);
        ASSERT_TRUE(saveReadingStats(stats));
        DisplayPrefs prefs;
        prefs.script = Script::TraditionalTaiwan;
        ASSERT_TRUE(saveDisplayPrefs(prefs));
    }
    {
        Reading r(data, path, "xiyouji_gb18030");
        const int units = theReader().renderer().pageEnd - theReader().renderer().pageStart;
        QTest::keyClick(r.view(), Qt::Key_A);
        EXPECT_EQ(r.turn()->clock().seconds(), int(std::lround(units / 10.0))) << units << " characters";
        QTest::keyClick(r.view(), Qt::Key_Minus);
    }
    platform::setDataRoot(testutil::W(data.path().c_str()));
    DisplayPrefs saved;
    loadDisplayPrefs(saved);
    EXPECT_GT(saved.turnSeconds, 0);
    EXPECT_EQ(saved.script, Script::TraditionalTaiwan) << "the rest of display.cfg is kept";
    // A new start takes the chosen interval, whatever the speed.
    Reading again(data, path, "xiyouji_gb18030");
    QTest::keyClick(again.view(), Qt::Key_A);
    EXPECT_EQ(again.turn()->clock().seconds(), saved.turnSeconds);
}

// ---- The screen saver ----------------------------------------------------------

namespace {

// A ScreenSaver service that hands out cookies and writes down every call.
class RecordingScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    struct Call {
        QString method;
        uint cookie;
    };
    std::vector<Call> calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        lastApplication = application;
        lastReason = reason;
        calls.push_back({QStringLiteral("Inhibit"), ++cookies_ * 7});
        return calls.back().cookie;
    }
    void UnInhibit(uint cookie) { calls.push_back({QStringLiteral("UnInhibit"), cookie}); }

public:
    QString lastApplication, lastReason;

private:
    uint cookies_ = 0;
};

// A session bus of the test's own: dbus-daemon on a socket in a temporary
// folder, ended with the test.
class PrivateBus {
public:
    // socket: the path of the bus's socket; empty: one in the folder.
    explicit PrivateBus(const std::string& socket = std::string())
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        const std::string config = dir_.file("bus.conf");
        testutil::writeFile(config,
                            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                            "<busconfig><type>session</type><listen>" +
                                (socket.empty() ? "unix:tmpdir=" + dir_.path() : "unix:path=" + socket) +
                                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n");
        process_.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(config),
                                QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!process_.waitForStarted(5000))
            return;
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
    }
    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    QDBusConnection connect(const QString& name)
    {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    TempDir dir_;
    QProcess process_;
    QString address_;
    QStringList names_;
};

// The service on its own connection, its object at path.
struct Service {
    Service(PrivateBus& bus, const char* path) : connection(bus.connect(QStringLiteral("autoturn-service")))
    {
        EXPECT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        EXPECT_TRUE(connection.registerObject(QLatin1String(path), &saver, QDBusConnection::ExportAllSlots));
    }
    bool waitForCalls(size_t n)
    {
        return QTest::qWaitFor([&] { return saver.calls.size() >= n; }, 5000);
    }
    RecordingScreenSaver saver;
    QDBusConnection connection;
};

} // namespace

TEST(AutoTurn, InhibitsTheScreenSaverWhileRunning)
{
    PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    Service service(bus, "/org/freedesktop/ScreenSaver");
    QDBusConnection client = bus.connect(QStringLiteral("autoturn-client"));
    ASSERT_TRUE(client.isConnected());

    InjectedClock clock;
    TempDir data, books;
    const std::string path = testutil::copyBook(books, "xiyouji_gb18030.txt");
    std::vector<RecordingScreenSaver::Call>& calls = service.saver.calls;
    {
        Reading r(data, path, "xiyouji_gb18030");
        r.turn()->useBus(client);
        CPaivoView* view = r.view();
        QTest::keyClick(view, Qt::Key_A); // on
        ASSERT_TRUE(service.waitForCalls(1));
        EXPECT_EQ(calls[0].method, "Inhibit");
        EXPECT_FALSE(service.saver.lastReason.isEmpty());
        QTest::mouseClick(view, Qt::LeftButton); // paused
        ASSERT_TRUE(service.waitForCalls(2));
        EXPECT_EQ(calls[1].method, "UnInhibit");
        EXPECT_EQ(calls[1].cookie, calls[0].cookie);
        QTest::keyClick(view, Qt::Key_A);    // resumed
        QTest::keyClick(view, Qt::Key_Plus); // a change of speed asks nothing more
        ASSERT_TRUE(service.waitForCalls(3));
        QTest::keyClick(view, Qt::Key_A); // off
        ASSERT_TRUE(service.waitForCalls(4));
        EXPECT_EQ(calls[3].method, "UnInhibit");
        EXPECT_EQ(calls[3].cookie, calls[2].cookie);
        QTest::keyClick(view, Qt::Key_A); // on, then the window closes
        ASSERT_TRUE(service.waitForCalls(5));
    }
    ASSERT_TRUE(service.waitForCalls(6)) << "given back when the window closed";
    EXPECT_EQ(calls[5].method, "UnInhibit");
    EXPECT_EQ(calls[5].cookie, calls[4].cookie);
    QTest::qWait(100);
    EXPECT_EQ(calls.size(), 6u);
}

TEST(AutoTurn, InhibitorFindsTheOlderPathAndGivesBackAnAnswerThatCameLate)
{
    PrivateBus bus;
    if (!bus.running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    QDBusConnection client = bus.connect(QStringLiteral("autoturn-client"));
    {
        // No service yet: nothing happens, nothing is held.
        platform::ScreenSaverInhibitor inhibitor(client, QStringLiteral("test"));
        inhibitor.inhibit(QStringLiteral("reading"));
        QTest::qWait(200);
        EXPECT_FALSE(inhibitor.inhibited());
    }
    Service service(bus, "/ScreenSaver"); // only the older path
    std::vector<RecordingScreenSaver::Call>& calls = service.saver.calls;
    platform::ScreenSaverInhibitor inhibitor(client, QStringLiteral("test"));
    inhibitor.inhibit(QStringLiteral("reading"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.inhibited(); }, 5000));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(service.saver.lastApplication, "test");
    inhibitor.release();
    ASSERT_TRUE(service.waitForCalls(2));
    EXPECT_EQ(calls[1].method, "UnInhibit");
    EXPECT_EQ(calls[1].cookie, calls[0].cookie);
    // Released before the answer came: the cookie it brings goes back at once.
    inhibitor.inhibit(QStringLiteral("reading"));
    inhibitor.release();
    ASSERT_TRUE(service.waitForCalls(4));
    EXPECT_EQ(calls[2].method, "Inhibit");
    EXPECT_EQ(calls[3].method, "UnInhibit");
    EXPECT_EQ(calls[3].cookie, calls[2].cookie);
    EXPECT_FALSE(inhibitor.inhibited());
}

// ---- Without a session bus ------------------------------------------------------

namespace {

// A machine without a session bus, under X11: no bus named, an empty per-user
// runtime folder, a DISPLAY (D-Bus autolaunches under X11 only) and a stand-in
// for dbus-launch first on PATH (libdbus runs the one on PATH when its own is
// not installed) that writes down that it ran. Every process started
// meanwhile carries a mark in its environment, so that an installed
// dbus-launch and the bus it leaves behind are found too (and ended).
class NoSessionBus {
public:
    NoSessionBus()
    {
        const std::string launcher = dir_.file("dbus-launch");
        testutil::writeFile(launcher, "#!/bin/sh\necho \"$*\" >> '" + dir_.file("launched") + "'\nexit 1\n");
        ::chmod(launcher.c_str(), 0755);
        ::mkdir(runtime().c_str(), 0700);
        set("PATH", QByteArray::fromStdString(dir_.path()) + ":" + qgetenv("PATH"));
        set("DISPLAY", ":99");
        set("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime()));
        set("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        set("PAIVO_TEST_MARK", QByteArray::fromStdString(dir_.path()));
    }
    ~NoSessionBus()
    {
        for (pid_t pid : markedProcesses())
            ::kill(pid, SIGTERM);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.c_str(), *it->second);
            else
                qunsetenv(it->first.c_str());
        }
    }
    std::string runtime() const { return dir_.file("runtime"); }
    // Whether anything tried to launch a bus since the object was made.
    bool launched() const { return testutil::fileExists(dir_.file("launched")) || !markedProcesses().empty(); }

private:
    // Sets (or with an empty value unsets) a variable, to be restored.
    void set(const char* name, const QByteArray& value)
    {
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The dbus-launch and dbus-daemon processes whose environment holds the
    // mark: started meanwhile and still running.
    std::vector<pid_t> markedProcesses() const
    {
        const std::string mark = "PAIVO_TEST_MARK=" + dir_.path();
        std::vector<pid_t> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            if (!number)
                continue;
            QFile command(QStringLiteral("/proc/%1/comm").arg(pid));
            if (!command.open(QIODevice::ReadOnly) || !command.readAll().startsWith("dbus-"))
                continue;
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly) &&
                environ.readAll().split('\0').contains(QByteArray::fromStdString(mark)))
                found.push_back(pid);
        }
        return found;
    }

    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

// Whether a D-Bus client started now reaches a session bus.
bool clientReachesBus()
{
    QProcess client;
    client.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                               QStringLiteral("org.freedesktop.DBus.Peer.Ping")});
    return client.waitForFinished(10000) && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

} // namespace

TEST(AutoTurn, NoSessionBusIsLaunchedWhereThereIsNone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
        GTEST_SKIP() << "dbus-send is not installed (scripts/setup installs it)";
    NoSessionBus none;
    // The start-up leaves D-Bus clients, Qt's and those of the programs the
    // reader starts, no bus to launch.
    platform::preventSessionBusLaunch();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), platform::kNoSessionBus);
    EXPECT_FALSE(clientReachesBus());
    EXPECT_FALSE(none.launched());

    // The window, also when the start-up did not run, asks for no bus when
    // the page starts turning.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    InjectedClock clock;
    TempDir data, books;
    {
        ReaderOn reader(data, {QString::fromStdString(testutil::copyBook(books, "xiyouji_gb18030.txt"))});
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        reader.frame()->view()->setFocus();
        QTest::keyClick(reader.frame()->view(), Qt::Key_A);
        ASSERT_EQ(reader.frame()->autoTurn()->clock().state(), State::Running);
        EXPECT_FALSE(none.launched());
    }
    EXPECT_FALSE(none.launched());

    // A bus that is there, named or at the per-user socket, is left to be used:
    // the window's inhibitor reaches the one at the socket. (These buses
    // carry the mark too.)
    PrivateBus named;
    if (!named.running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup installs it)";
    qputenv("DBUS_SESSION_BUS_ADDRESS", named.address().toUtf8());
    platform::preventSessionBusLaunch();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), named.address().toUtf8());
    EXPECT_TRUE(clientReachesBus());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    PrivateBus perUser(none.runtime() + "/bus");
    ASSERT_TRUE(perUser.running());
    platform::preventSessionBusLaunch();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    EXPECT_TRUE(clientReachesBus());
    Service service(perUser, "/org/freedesktop/ScreenSaver");
    {
        ReaderOn reader(data, {QString::fromStdString(books.file("xiyouji_gb18030.txt"))});
        ASSERT_TRUE(uitest::waitForTitle("xiyouji_gb18030"));
        reader.frame()->view()->setFocus();
        QTest::keyClick(reader.frame()->view(), Qt::Key_A);
        EXPECT_TRUE(service.waitForCalls(1));
    }
}

#include "AutoTurnTest.moc"
