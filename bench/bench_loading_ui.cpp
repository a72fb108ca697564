// The window while a 1 GiB book (GigabyteBook) loads in the background, as
// the reader opens it: the reading view and the chapter pane shown, the load
// polled by the view's own timer. The target: no pass of the event loop
// longer than 50 ms from the open until the book has loaded and its chapter
// pane is filled.
// Counters: first_page_ms, from the open until the page is laid out;
// loaded_ms, until the whole text and the chapter list are in; max_block_ms,
// the longest pass on the clock, and max_block_cpu_ms, its CPU time (the
// clock also counts waits for a core while the loader runs on the other).
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "TestReader.h"
#include "ui/ChapterView.h"
#include "ui/PaivoView.h"

#include "SyntheticBook.h"
#include "UiBenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

struct Window {
    CPaivoView view{theReader()};
    CChapterView chapters{theReader()};
};

Window& window()
{
    static Window* w = [] {
        bench::startApplication("bench_loading_ui");
        auto* made = new Window;
        made->view.resize(1000, 800);
        made->view.show();
        made->chapters.resize(300, 800);
        made->chapters.show();
        QApplication::processEvents();
        return made;
    }();
    return *w;
}

void LoadOneGiBBookInTheWindow(benchmark::State& state)
{
    static GigabyteBook book;
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
    window();
    BookText& text = theReader().book();
    const bs::wstring path = io::utf8ToWideString(book.path.c_str());
    bench::LongestPass longest;
    double firstPageMs = 0;
    double loadedMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!text.startOpening(path)) {
            state.SkipWithError("open failed");
            break;
        }
        firstPageMs = -1;
        // Until loaded, then as long again for the chapter pane to fill.
        double until = -1;
        while (until < 0 || clock.nsecsElapsed() / 1e6 < until) {
            longest.run(5);
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (firstPageMs < 0 && !theReader().renderer().lines.empty())
                firstPageMs = now;
            if (until < 0 && !text.loading()) {
                loadedMs = now;
                until = now + 500;
            }
        }
    }
    if (theReader().chapters().chapterList().count() < 1000)
        state.SkipWithError("the chapters were not found");
    state.counters["first_page_ms"] = firstPageMs;
    state.counters["loaded_ms"] = loadedMs;
    state.counters["max_block_ms"] = longest.ms;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
    state.counters["reference_ms"] = 50;
}
BENCHMARK(LoadOneGiBBookInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
