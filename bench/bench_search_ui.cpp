// Find in the window on the 100 MB synthetic novel: a query with about
// 100,000 hits typed into the find bar, searched on the worker while the
// window's thread takes the reports, grows the results list (shown, so its
// layout and paint count) and goes to the first hit. The target: the
// window's thread is never busy for more than 16 ms at a stretch
// (the longest single pass of the event loop), and the list holds every hit
// at the end.
// Counters: hits; first_hit_ms, from the step until the reader is at the
// first hit; max_block_ms, the longest pass on the clock, and
// max_block_cpu_ms, its CPU time (the clock also counts the time the thread
// waited for a core on a busy machine).
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "session/BookSearch.h"
#include "TestReader.h"
#include "ui/FindBar.h"
#include "ui/SearchResultsView.h"

#include "SyntheticBook.h"
#include "UiBenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr uint64_t kBookBytes = 100u * 1000 * 1000;
constexpr uint32_t kWordStride = 500; // about 100,000 hits

struct Window {
    QWidget page;
    FindBar bar{theReader(), &page};
    SearchResultsView results{theReader()};
};

// The application, the book and a bar wired to a shown results pane as the
// frame wires them, made once.
Window& window()
{
    static Window* w = [] {
        bench::startApplication("bench_search_ui");
        {
            // Loaded as the reader loads it, without the session's steps
            // (which would save a reading place).
            const SyntheticBook book(kBookBytes);
            BookText& text = theReader().book();
            if (text.openFile(io::utf8ToWideString(book.gb18030.c_str())))
                text.load();
            text.file.close();
        }
        plantPhrase(theReader().book().text, "师父", "師父", kWordStride, 251);
        auto* made = new Window;
        made->results.listSearchesOf(made->bar);
        made->results.resize(300, 700);
        made->results.show();
        made->bar.show();
        QApplication::processEvents();
        return made;
    }();
    return *w;
}

void FindInTheWindow(benchmark::State& state)
{
    Window& w = window();
    BookSearch& search = theReader().search();
    bench::LongestPass longest;
    double firstHitMs = 0;
    int turn = 0;
    for (auto _ : state) {
        // Either form: the query changes every time, and finds the same.
        w.bar.edit()->setText(QString::fromUtf8(turn++ % 2 ? "师父" : "師父"));
        QElapsedTimer clock;
        clock.start();
        w.bar.findNext(); // searches the query first, then steps
        bool atFirst = false;
        while (search.running() || !atFirst) {
            longest.run();
            if (!atFirst && search.current() >= 0) {
                atFirst = true;
                firstHitMs = double(clock.nsecsElapsed()) / 1e6;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        QApplication::processEvents(); // the list's last layout and paint
    }
    const int rows = w.results.list()->model()->rowCount();
    if (rows != int(search.hits().count()) || rows < 90000)
        state.SkipWithError("the results pane does not list every hit");
    state.counters["hits"] = double(rows);
    state.counters["first_hit_ms"] = firstHitMs;
    state.counters["max_block_ms"] = longest.ms;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
}
BENCHMARK(FindInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// Searches query in the window until the list is filled, and gives the
// longest pass and the number of hits; then lets go of the hits.
void searchAMass(benchmark::State& state, const char* query)
{
    Window& w = window();
    BookSearch& search = theReader().search();
    bench::LongestPass longest;
    double hits = 0;
    double addedMB = 0;
    for (auto _ : state) {
        const long before = statusKiB("VmRSS:");
        w.bar.edit()->setText(QString::fromUtf8(query));
        w.bar.findNext();
        while (search.running()) {
            longest.run();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        for (int i = 0; i < 10; ++i)
            longest.run(); // the list's last layout and paint
        hits = double(search.hits().count());
        addedMB = double(statusKiB("VmRSS:") - before) / 1024.0;
        // Another query lets go of the hits.
        w.bar.edit()->setText(QString());
        w.bar.findNext();
        QApplication::processEvents();
    }
    state.counters["hits"] = hits;
    state.counters["added_MB"] = addedMB;
    state.counters["max_block_ms"] = longest.ms;
    state.counters["max_block_cpu_ms"] = longest.cpuMs;
    state.counters["reference_ms"] = 50;
}

// A character found every ten units, as 之 is in a long classical novel:
// about four million hits in the 100 MB novel, every one a row of the
// results list (laid out in batches). The target: no pass of the event loop
// over 50 ms.
void FindAMassOfHitsInTheWindow(benchmark::State& state)
{
    window();
    static const bool planted = [] {
        plantPhrase(theReader().book().text, "之", "之", 10, 3);
        return true;
    }();
    (void)planted;
    searchAMass(state, "之");
}
BENCHMARK(FindAMassOfHitsInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The same in the 1 GiB book (GigabyteBook, loaded in the 100 MB novel's
// place, so this runs last), with 乎 planted every 200 units: about 2.7
// million hits over half a billion units. The target: no pass of the event
// loop over 50 ms. added_MB: what the hits and their rows add.
void FindInTheGigabyteBook(benchmark::State& state)
{
    window();
    static GigabyteBook book;
    static const std::string error = [] {
        if (!book.error.empty())
            return book.error;
        BookText& text = theReader().book();
        if (!text.openFile(io::utf8ToWideString(book.path.c_str())) || !text.load())
            return std::string("the 1 GiB book did not load");
        text.file.close();
        plantPhrase(text.text, "乎", "乎", 200, 7);
        return std::string();
    }();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    searchAMass(state, "乎");
}
BENCHMARK(FindInTheGigabyteBook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
