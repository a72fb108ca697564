// Waiting between automatic page turns: the CPU time of the whole process
// (every thread) while the reader window (offscreen platform unless
// QT_QPA_PLATFORM names one, a 1920 x 1080 window on a 1 MB book) runs its event loop for a few seconds, with automatic
// turning on (the countdown line moving, the page not yet due) and, for
// comparison, off. The figure is cpu_percent: CPU time per wall time, in
// percent of one core; the target for waiting is under 5.

#include "SyntheticBook.h"

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "TestReader.h"
#include "ui/AutoTurnUi.h"
#include "ui/MainFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

// Long enough to see the line move many times, short of the 30 s turn.
constexpr int kWaitMs = 5000;
// Start-up's own timers (title, web pane, position save) run out first.
constexpr int kSettleMs = 2500;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_AutoTurnWaiting(benchmark::State& state)
{
    const bool on = state.range(0) != 0;
    static SyntheticBook book(1000u * 1000);
    platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
    auto frame = std::make_unique<CMainFrame>(theReader());
    frame->resize(1920, 1080);
    frame->show();
    QApplication::processEvents();
    if (!theReader().book().openBook(io::utf8ToWideString(book.gb18030.c_str()))) {
        state.SkipWithError("open failed");
        return;
    }
    // No screen saver to talk to: the bus is not what is measured.
    frame->autoTurn()->useBus(QDBusConnection(QStringLiteral("bench-no-bus")));
    runEventLoopFor(kSettleMs);
    if (on)
        frame->autoTurn()->start();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        runEventLoopFor(kWaitMs);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += processCpuSeconds() - cpu0;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    if (on && frame->autoTurn()->clock().state() != AutoTurn::State::Running)
        state.SkipWithError("automatic turning did not stay on");
    state.counters["cpu_percent"] = wall > 0 ? cpu / wall * 100 : 0;
    state.counters["interval_s"] = on ? frame->autoTurn()->clock().seconds() : 0;
    frame->autoTurn()->stop();
    frame.reset();
    platform::setDataRoot(bs::wstring());
}

} // namespace

BENCHMARK(BM_AutoTurnWaiting)
    ->ArgName("on")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Offscreen unless a platform is named (QT_QPA_PLATFORM=xcb under Xvfb
    // measures the way to an X server too).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
