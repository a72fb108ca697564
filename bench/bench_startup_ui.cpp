// The reader started as a real process (offscreen platform, or the one
// QT_QPA_PLATFORM names) on a book given on the command line:
// - from process start to the first painted page of a 10 MB book made of the
//   test books and of 100 MB and 1 GB synthetic ones, with
//   --report-first-page, which prints the monotonic clock once the page is
//   painted (a big book is still loading then);
// - the peak memory of all the reader's processes together on the 10 MB book
//   and on the 1 GB one,
//   sampled for a few seconds after start (past the first page, the web pane's
//   refresh and the title timer). The build's book service is the placeholder,
//   so the web pane starts no engine.

#include "SyntheticBook.h"
#include "TestUtil.h"

#include <dirent.h>
#include <signal.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint64_t kMB = 1000 * 1000;

SyntheticBook& book()
{
    static SyntheticBook b(100 * kMB);
    return b;
}

// The book of the 1 GB targets, made when first asked for.
GigabyteBook& gigabyteBook()
{
    static GigabyteBook b;
    return b;
}

// The test books one after another, as GB18030, until there are 10 MB.
const std::string& tenMegabyteBook()
{
    static const std::string path = [] {
        testutil::TempDir books;
        std::string utf8;
        for (const char* name : {"hongloumeng_pg24264.txt", "jingshitongyan_pg24141.txt", "aqzhengzhuan_pg25332.txt",
                                 "chaolinbitan_utf8bom.txt"}) {
            const testutil::Bytes bytes = testutil::readFile(testutil::copyBook(books, name));
            std::string text(bytes.begin(), bytes.end());
            if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
                text.erase(0, 3);
            utf8 += text;
        }
        const testutil::Bytes xiyouji = testutil::readFile(testutil::copyBook(books, "xiyouji_gb18030.txt"));
        const std::string gb = testutil::toGb18030(utf8) + std::string(xiyouji.begin(), xiyouji.end());
        std::string book;
        while (book.size() < 10 * kMB)
            book += gb;
        book.resize(10 * kMB);
        const std::string out = ::book().dir + "/ten-megabytes.txt";
        testutil::writeFile(out, book);
        return out;
    }();
    return path;
}

// Starts the reader with args; its standard output goes to *outFd. Returns
// the process id, or -1.
pid_t spawnReader(const std::vector<std::string>& args, int* outFd)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    // Offscreen unless the caller names a platform: QT_QPA_PLATFORM=xcb with a
    // DISPLAY measures on X, where the costs of a real window system show.
    if (!std::getenv("QT_QPA_PLATFORM"))
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("XDG_CONFIG_HOME=" + book().dir);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(PAIVO_APP)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid;
    const int spawned = posix_spawn(&pid, PAIVO_APP, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    *outFd = out[0];
    return pid;
}

// Starts the reader on path; returns the nanoseconds from just before the
// start to the first painted page, or -1.
long long startToFirstPage(const std::string& path)
{
    const auto started = std::chrono::steady_clock::now();
    int fd = -1;
    const pid_t pid = spawnReader({"--report-first-page", path}, &fd);
    if (pid < 0)
        return -1;
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fd);
    int status;
    waitpid(pid, &status, 0);
    long long painted = 0;
    if (std::sscanf(text.c_str(), "first-page %lld", &painted) != 1)
        return -1;
    return painted - std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or 0.
long long statusKb(pid_t pid, const char* field)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f)
        return 0;
    char line[256];
    long long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atoll(line + n + 1);
    std::fclose(f);
    return kb;
}

pid_t parentOf(pid_t pid)
{
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    const char* close = std::strrchr(buf, ')'); // the name may hold spaces
    int ppid = 0;
    if (n == 0 || !close || std::sscanf(close + 2, "%*c %d", &ppid) != 1)
        return 0;
    return ppid;
}

// The reader and every process below it.
std::vector<pid_t> processTree(pid_t root)
{
    std::vector<pid_t> tree = {root};
    DIR* proc = opendir("/proc");
    if (!proc)
        return tree;
    while (dirent* e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0 || pid == root)
            continue;
        for (pid_t p = parentOf(pid); p > 1; p = parentOf(p))
            if (p == root) {
                tree.push_back(pid);
                break;
            }
    }
    closedir(proc);
    return tree;
}

// The argument is the book's size in MB: 10 (the test books) or 1000. The
// 1 GB book is sampled until well after it has loaded; its reference is its
// text (two bytes a unit) plus 60 MB.
void BM_PeakMemoryWithoutService(benchmark::State& state)
{
    const bool gigabyte = state.range(0) == 1000;
    const int kSampleMs = gigabyte ? 12000 : 4000;
    constexpr int kEveryMs = 10;
    const std::string& path = gigabyte ? gigabyteBook().path : tenMegabyteBook();
    // Two bytes of the synthetic novel's GB18030 make one unit of two bytes:
    // its text takes about the file's size.
    state.counters["reference_MB"] = gigabyte ? double(GigabyteBook::kBytes) / (1024.0 * 1024.0) + 60.0 : 80.0;
    for (auto _ : state) {
        int fd = -1;
        const pid_t pid = spawnReader({path}, &fd);
        if (pid < 0) {
            state.SkipWithError("the reader did not start");
            break;
        }
        long long peakKb = 0;
        long long lastKb = 0;
        size_t processes = 0;
        for (int ms = 0; ms < kSampleMs; ms += kEveryMs) {
            const std::vector<pid_t> tree = processTree(pid);
            long long sum = 0;
            for (pid_t p : tree)
                sum += p == pid ? 0 : statusKb(p, "VmRSS");
            // The reader's own peak as the kernel kept it, the others as sampled.
            peakKb = std::max(peakKb, statusKb(pid, "VmHWM") + sum);
            lastKb = statusKb(pid, "VmRSS") + sum;
            processes = std::max(processes, tree.size());
            usleep(kEveryMs * 1000);
        }
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
        close(fd);
        state.counters["peak_MB"] = double(peakKb) / 1024.0;
        // What the processes hold once the book has loaded and settled.
        state.counters["settled_MB"] = double(lastKb) / 1024.0;
        state.counters["processes"] = double(processes);
    }
}

void BM_StartToFirstPage(benchmark::State& state)
{
    const std::string path = state.range(0) == 10     ? tenMegabyteBook()
                             : state.range(0) == 1000 ? gigabyteBook().path
                                                      : book().gb18030;
    // The targets: 0.15 s, 0.25 s and 0.5 s.
    state.counters["reference_ms"] = state.range(0) == 10 ? 150.0 : state.range(0) == 1000 ? 500.0 : 250.0;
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

// The argument is the book's size in MB.
BENCHMARK(BM_StartToFirstPage)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(BM_PeakMemoryWithoutService)
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
