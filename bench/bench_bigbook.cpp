// Opening a 1 GiB book: a synthetic GB18030 novel of exactly 1 GiB (a 1 MB
// SyntheticBook, headings every 3000 characters, written again and again),
// opened through openBook. Besides the
// time, the counters give the text buffer's size and the peak resident memory
// the open added over what the process held before it (targets: 1.5 s, and the
// UTF-16 text plus 32 MB).
// Needs 3 GiB of free disk in $TMPDIR (or /tmp); it reports an error without.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "TestReader.h"

#include "SyntheticBook.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr uint64_t kBookBytes = uint64_t(1) << 30;
constexpr uint64_t kFreeDiskNeeded = uint64_t(3) << 30;
constexpr uint64_t kSampleBytes = 1000 * 1000;

struct Book {
    std::string dir, path, error;

    Book()
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/paivo-bigbook-XXXXXX";
        dir = ::mkdtemp(&tmpl[0]) ? tmpl : "";
        struct statvfs vfs;
        if (dir.empty() || ::statvfs(dir.c_str(), &vfs) != 0 ||
            uint64_t(vfs.f_bavail) * vfs.f_frsize < kFreeDiskNeeded) {
            error = "needs 3 GiB of free disk in " + (dir.empty() ? std::string("/tmp") : dir);
            return;
        }
        platform::setDataRoot(io::utf8ToWideString(dir.c_str()));
        path = dir + "/big-gb18030.txt";
        const SyntheticBook sample(kSampleBytes);
        std::ifstream in(sample.gb18030, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) {
            error = "could not make the sample book";
            return;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (uint64_t size = 0; size < kBookBytes && error.empty(); size += bytes.size()) {
            const size_t n = size + bytes.size() > kBookBytes ? size_t(kBookBytes - size) : bytes.size();
            if (::write(fd, bytes.data(), n) != ssize_t(n))
                error = "could not write the book";
        }
        ::close(fd);
    }

    ~Book()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
};

void BM_OpenOneGiBBook(benchmark::State& state)
{
    static Book book;
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    const bs::wstring path = io::utf8ToWideString(book.path.c_str());
    long addedKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        endReader();                                   // the previous open's text goes back to the system
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = statusKiB("VmRSS:");
        state.ResumeTiming();
        if (!theReader().book().openBook(path))
            state.SkipWithError("open failed");
        state.PauseTiming();
        addedKiB = statusKiB("VmHWM:") - before;
        state.ResumeTiming();
    }
    const double textBytes = double(theReader().book().text.length()) * 2;
    state.counters["chapters"] = theReader().chapters().chapterList().count();
    state.counters["text_MB"] = textBytes / 1e6;
    state.counters["peak_added_MB"] = double(addedKiB) * 1024 / 1e6;
    state.counters["over_text_MB"] = (double(addedKiB) * 1024 - textBytes) / 1e6;
}

} // namespace

BENCHMARK(BM_OpenOneGiBBook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
