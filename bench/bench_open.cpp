// Opening a large book: a synthetic 100 MB GB18030 novel (and the same text as
// UTF-8, UTF-16LE and Big5), loaded with chapter detection through openBook;
// and encoding detection alone on those books, which must not grow with the
// size of the book.
// Peak memory is measured on a separate process (paivo-cli info) so that the
// benchmark's own buffers do not count.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/EncodingDetect.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "TestReader.h"

#include "SyntheticBook.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint64_t kTargetBytes = 100u * 1000 * 1000;

SyntheticBook& books()
{
    static SyntheticBook b(kTargetBytes, true);
    static const bool rooted = [] {
        platform::setDataRoot(io::utf8ToWideString(b.dir.c_str()));
        return true;
    }();
    (void)rooted;
    return b;
}

// Peak resident memory of `paivo-cli info path`, in bytes. GNU time forks the
// tool from its own small process and reports the child's peak alone; a child
// forked straight from this process would count this process's memory too.
long peakRssOfCli(const std::string& path)
{
    const std::string report = books().dir + "/rss";
    pid_t pid;
    const char* argv[] = {"/usr/bin/time", "-f", "%M", "-o", report.c_str(), PAIVO_CLI, "info", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    long kib = -1;
    std::ifstream(report) >> kib;
    return kib * 1024L;
}

void openBook(benchmark::State& state, const std::string& path)
{
    BookText& book = theReader().book();
    for (auto _ : state) {
        if (!book.openBook(io::utf8ToWideString(path.c_str())))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(book.text.data());
    }
    const double textBytes = double(book.text.length()) * 2;
    const long rss = peakRssOfCli(path);
    state.counters["chapters"] = theReader().chapters().chapterList().count();
    state.counters["encoding"] = encodingCode(book.loadedEncoding());
    state.counters["text_MB"] = textBytes / 1e6;
    state.counters["peak_MB"] = double(rss) / 1e6;
    state.counters["over_text_MB"] = (double(rss) - textBytes) / 1e6;
}

void BM_OpenGb18030(benchmark::State& state) { openBook(state, books().gb18030); }
void BM_OpenUtf8(benchmark::State& state) { openBook(state, books().utf8); }
void BM_OpenUtf16LE(benchmark::State& state) { openBook(state, books().utf16le); }
void BM_OpenBig5(benchmark::State& state) { openBook(state, books().big5); }

// Detection as the loader runs it on an open file: the samples read with
// positioned reads, then judged. A GB18030 book goes through every step.
void detect(benchmark::State& state, const std::string& path)
{
    io::CFileW file;
    if (!file.open(io::CFileW::ModeRead, io::utf8ToWideString(path.c_str()))) {
        state.SkipWithError("open failed");
        return;
    }
    Encoding encoding = Encoding::Gb18030;
    for (auto _ : state) {
        encoding = book::detectFileEncoding(file);
        benchmark::DoNotOptimize(encoding);
    }
    state.counters["encoding"] = encodingCode(encoding);
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

void BM_DetectGb18030(benchmark::State& state) { detect(state, books().gb18030); }
void BM_DetectBig5(benchmark::State& state) { detect(state, books().big5); }

} // namespace

BENCHMARK(BM_OpenGb18030)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenUtf8)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenUtf16LE)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenBig5)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DetectGb18030)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectBig5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
