// Opening a 1 GiB book: a synthetic GB18030 novel of exactly 1 GiB (a 1 MB
// SyntheticBook, headings every 3000 characters, written again and again),
// opened through openBook. Besides the
// time, the counters give the text buffer's size and the peak resident memory
// the open added over what the process held before it (targets: 1.5 s, and the
// UTF-16 text plus 32 MB).
// Beside it, the reference: iconv's decode of the same file from GB18030 to
// UTF-16 (read in blocks of 1 MiB, into one buffer), which the full open
// (text and chapters) is to take at most half the time of.
// Needs 3 GiB of free disk in $TMPDIR (or /tmp); it reports an error without.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "platform/Memory.h"
#include "TestReader.h"

#include "SyntheticBook.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kBookBytes = GigabyteBook::kBytes;

GigabyteBook& theBook()
{
    static GigabyteBook book;
    if (book.error.empty())
        platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
    // As the reader sets it at its start.
    static const bool allocator = [] {
        platform::returnLargeBlocksWhenFreed();
        return true;
    }();
    (void)allocator;
    return book;
}

void BM_IconvDecodeOneGiBBook(benchmark::State& state)
{
    const GigabyteBook& book = theBook();
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    constexpr size_t kBlock = size_t(1) << 20;
    std::vector<char> block(kBlock + 8);
    std::vector<char16_t> text;
    size_t units = 0;
    for (auto _ : state) {
        const int fd = ::open(book.path.c_str(), O_RDONLY);
        iconv_t cd = iconv_open("UTF-16LE", "GB18030");
        text.assign(kBookBytes + 16, u'\0');
        char* out = reinterpret_cast<char*>(text.data());
        size_t outLeft = text.size() * sizeof(char16_t);
        size_t carry = 0;
        ssize_t got;
        while ((got = ::read(fd, block.data() + carry, kBlock)) > 0) {
            char* in = block.data();
            size_t inLeft = carry + size_t(got);
            // A sequence cut by the block's end waits for the next block.
            while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno == EILSEQ) {
                ++in;
                --inLeft;
            }
            std::memmove(block.data(), in, inLeft);
            carry = inLeft;
        }
        iconv_close(cd);
        ::close(fd);
        units = (text.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
    }
    state.counters["text_MB"] = double(units) * 2 / 1e6;
}

void BM_OpenOneGiBBook(benchmark::State& state)
{
    GigabyteBook& book = theBook();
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
BENCHMARK(BM_IconvDecodeOneGiBBook)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
