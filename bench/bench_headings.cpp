// Opening a book of 2,000,000 headings: a GB18030 file of nothing but heading
// lines (第1章 … 第2000000章, about 23 MB), loaded and given its smart chapter
// list as the reader does (paivo-cli's loadBook). Besides the time, the
// counters give the chapter list's own storage (list_MB, bytes_per_chapter:
// its entries, no string per chapter) and the peak resident memory the open
// added over what the process held before it (peak_added_MB), beside the
// UTF-16 text it must hold (text_MB).

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"

#include "SyntheticBook.h"
#include "TestUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kHeadings = 2000000;

// The book, written once into a temporary folder.
struct Book {
    testutil::TempDir dir;
    std::string path = dir.file("headings.txt");
    Book()
    {
        std::string utf8 = "书名\n";
        for (int i = 1; i <= kHeadings; ++i)
            utf8 += "第" + std::to_string(i) + "章\n";
        testutil::writeFile(path, testutil::convertText("GB18030", "UTF-8", utf8));
    }
};

void BM_OpenTwoMillionHeadings(benchmark::State& state)
{
    static Book book;
    const bs::wstring path = io::utf8ToWideString(book.path.c_str());
    long addedKiB = 0;
    uint32_t chapters = 0, capacity = 0, units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<ChapterMgr>();
        auto text = std::make_unique<BookText>(*list);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long before = statusKiB("VmRSS:");
        state.ResumeTiming();
        if (!text->openFile(path) || !text->load()) {
            state.SkipWithError("open failed");
            return;
        }
        text->file.close();
        list->buildSmartList(text->text.data(), text->text.length());
        state.PauseTiming();
        addedKiB = statusKiB("VmHWM:") - before;
        chapters = list->chapterList().count();
        capacity = list->chapterList().capacity();
        units = text->text.length();
        text.reset(); // the text goes back before the next open
        list.reset();
        state.ResumeTiming();
    }
    const double listBytes = double(capacity) * sizeof(ChapterMgr::Chapter);
    state.counters["chapters"] = chapters;
    state.counters["list_MB"] = listBytes / 1e6;
    state.counters["bytes_per_chapter"] = chapters ? listBytes / chapters : 0;
    state.counters["text_MB"] = double(units) * 2 / 1e6;
    state.counters["peak_added_MB"] = double(addedKiB) * 1024 / 1e6;
}

} // namespace

BENCHMARK(BM_OpenTwoMillionHeadings)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
