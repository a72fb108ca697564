// From process start to the first painted page of a 100 MB GB18030 book given
// on the command line: the reader is started as a real process (offscreen
// platform) with --report-first-page, which prints the monotonic clock once the
// page is painted.

#include "SyntheticBook.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

SyntheticBook& book()
{
    static SyntheticBook b(100u * 1000 * 1000);
    return b;
}

// Starts the reader on path; returns the nanoseconds from just before the
// start to the first painted page, or -1.
long long startToFirstPage(const std::string& path)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("XDG_CONFIG_HOME=" + book().dir);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {PAIVO_APP, "--report-first-page", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, PAIVO_APP, &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status;
    waitpid(pid, &status, 0);
    long long painted = 0;
    if (std::sscanf(text.c_str(), "first-page %lld", &painted) != 1)
        return -1;
    return painted - std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
}

void BM_StartToFirstPage(benchmark::State& state)
{
    const std::string path = book().gb18030;
    for (auto _ : state) {
        const long long ns = startToFirstPage(path);
        if (ns < 0) {
            state.SkipWithError("the reader did not report its first page");
            break;
        }
        state.SetIterationTime(double(ns) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_StartToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

BENCHMARK_MAIN();
