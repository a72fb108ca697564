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
// The last case searches while the book loads: the find bar and its results
// pane are shown as well.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "TestReader.h"
#include "ui/ChapterView.h"
#include "ui/FindBar.h"
#include "ui/PaivoView.h"
#include "ui/SearchResultsView.h"

#include "SyntheticBook.h"
#include "UiBenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <functional>

#include <benchmark/benchmark.h>

namespace {

struct Window {
    CPaivoView view{theReader()};
    CChapterView chapters{theReader()};
    FindBar bar{theReader(), &view};
    SearchResultsView results{theReader()};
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
        made->results.listSearchesOf(made->bar);
        made->results.resize(300, 700);
        made->results.show();
        made->bar.show();
        QApplication::processEvents();
        return made;
    }();
    return *w;
}

GigabyteBook& gigabyteBook()
{
    static GigabyteBook book;
    return book;
}

// Runs start (an open, from the window's thread as a click would) and the
// event loop until the book has loaded and then as long again for the chapter
// pane to fill; the call itself counts as a pass (it lets go of the book
// before, a gigabyte of text on the second round). Fewer chapters than
// leastChapters found make an error. onFirstPage, when given, runs once the
// first page shows (a search typed meanwhile), and the loop then also runs
// until the search has ended.
void measureLoad(benchmark::State& state, const std::function<bool()>& start, uint32_t leastChapters,
                 const std::function<void()>& onFirstPage = nullptr)
{
    BookText& text = theReader().book();
    bench::LongestPass longest;
    double firstPageMs = 0;
    double loadedMs = 0;
    double startMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!start()) {
            state.SkipWithError("open failed");
            break;
        }
        startMs = double(clock.nsecsElapsed()) / 1e6;
        longest.ms = std::max(longest.ms, startMs);
        firstPageMs = -1;
        double until = -1;
        while (until < 0 || clock.nsecsElapsed() / 1e6 < until || theReader().search().running()) {
            longest.run(5);
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (firstPageMs < 0 && !theReader().renderer().lines.empty()) {
                firstPageMs = now;
                if (onFirstPage)
                    onFirstPage();
            }
            if (until < 0 && !text.loading()) {
                loadedMs = now;
                until = now + 500;
            }
        }
    }
    if (theReader().chapters().chapterList().count() < leastChapters)
        state.SkipWithError("the chapters were not found");
    state.counters["first_page_ms"] = firstPageMs;
    state.counters["loaded_ms"] = loadedMs;
    state.counters["start_ms"] = startMs;
    state.counters["max_block_ms"] = longest.ms;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
    state.counters["reference_ms"] = 50;
}

void LoadOneGiBBookInTheWindow(benchmark::State& state)
{
    GigabyteBook& book = gigabyteBook();
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
    window();
    const bs::wstring path = io::utf8ToWideString(book.path.c_str());
    measureLoad(
        state, [&] { return theReader().book().startOpening(path); }, 1000);
}
BENCHMARK(LoadOneGiBBookInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

// The 1 GiB book on screen read again in another encoding, and back: the
// page waits for the whole text, at the same share of the book.
void SwitchTheEncodingOfTheGigabyteBook(benchmark::State& state)
{
    GigabyteBook& book = gigabyteBook();
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    window();
    BookText& text = theReader().book();
    if (text.path.empty() || text.loading()) {
        state.SkipWithError("runs after LoadOneGiBBookInTheWindow");
        return;
    }
    theReader().session().goTo(int(text.text.length() / 2));
    static int turn = 0; // Big5, then back to GB18030 on the next repetition
    // Big5 reads the GB18030 bytes as other characters, with few headings.
    measureLoad(
        state, [&] { return theReader().session().chooseEncoding(turn++ % 2 ? Encoding::Gb18030 : Encoding::Big5); },
        0);
}
BENCHMARK(SwitchTheEncodingOfTheGigabyteBook)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(2);

// The 1 GiB book opened again, and searched from its first page on for 一,
// a character of every three thousand (about 180,000 hits and their rows in
// the results pane): the search reads what has loaded and follows the load.
// The target: no pass over 50 ms until the book has loaded and the search
// has ended.
void LoadAndSearchTheGigabyteBook(benchmark::State& state)
{
    GigabyteBook& book = gigabyteBook();
    if (!book.error.empty()) {
        state.SkipWithError(book.error.c_str());
        return;
    }
    Window& w = window();
    const bs::wstring path = io::utf8ToWideString(book.path.c_str());
    measureLoad(
        state, [&] { return theReader().book().startOpening(path); }, 1000,
        [&] {
            w.bar.edit()->setText(QString::fromUtf8("一"));
            w.bar.findNext();
        });
    state.counters["hits"] = double(theReader().search().hits().count());
    if (theReader().search().hits().count() < 100000)
        state.SkipWithError("the search did not find its hits");
    w.bar.edit()->setText(QString());
    w.bar.findNext();
}
BENCHMARK(LoadAndSearchTheGigabyteBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(2);

} // namespace

BENCHMARK_MAIN();
