#pragma once
// What the window benchmarks share: the one application, on the offscreen
// platform unless QT_QPA_PLATFORM names another, and the measure of the
// event loop's passes (the window is held for as long as one pass takes).

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <ctime>

namespace bench {

// Makes the application once; it lives as long as the process.
inline void startApplication(const char* name)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    new QApplication(argc, argv);
}

// CPU time of the calling thread: a pass of the event loop can take longer
// on the clock when other processes share the cores.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The longest pass of the event loop so far, on the clock and in CPU time.
struct LongestPass {
    double ms = 0;
    double cpuMs = 0;

    // Runs one pass and keeps its time when it is the longest.
    void run(int maxTimeMs = 0)
    {
        QElapsedTimer pass;
        pass.start();
        const double cpu = threadCpuMs();
        if (maxTimeMs > 0)
            QApplication::processEvents(QEventLoop::AllEvents, maxTimeMs);
        else
            QApplication::processEvents();
        ms = std::max(ms, double(pass.nsecsElapsed()) / 1e6);
        cpuMs = std::max(cpuMs, threadCpuMs() - cpu);
    }
};

} // namespace bench
