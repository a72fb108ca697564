// The chapter pane on a book of 20,000 chapters: filling it (target: 150 ms at
// most, the first layout and paint of the visible list included) and
// following the reader on every page turn (target: 50 µs at most, a binary
// search plus one selection).
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "TestReader.h"
#include "ui/ChapterView.h"

#include <QApplication>

#include "UiBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kChapters = 20000;
constexpr int kChapterUnits = 3000; // text units from one heading to the next
constexpr int kPageUnits = 900;     // about one page of the reading view

// The text, chapter list and title of a book of kChapters chapters, as a
// load leaves them: each chapter a heading line and blank lines.
void setUpBook()
{
    BookText& book = theReader().book();
    book.title = io::utf8ToWideString("二万章");
    bs::wstring& text = book.text;
    text.clear();
    text.setCapacity(uint32_t(kChapters) * kChapterUnits + 1);
    ChapterMgr& chapters = theReader().chapters();
    chapters.resetKindCounts();
    for (int i = 0; i < kChapters; ++i) {
        const std::string heading = "第" + std::to_string(i + 1) + "章 风起云涌";
        const bs::wstring line = io::utf8ToWideString(heading.c_str());
        chapters.examineLine(line, int(text.length()));
        text.append(line);
        while (text.length() < uint32_t(i + 1) * kChapterUnits)
            text.append(u'\n');
    }
    chapters.buildChapterList();
}

// A pane as the frame shows it, in a visible window of the one application.
CChapterView& shownPane()
{
    static CChapterView* pane = [] {
        bench::startApplication("bench_chapters_ui");
        auto* p = new CChapterView(theReader());
        p->resize(300, 700);
        p->show();
        QApplication::processEvents();
        return p;
    }();
    return *pane;
}

void FillChapters(benchmark::State& state)
{
    setUpBook();
    CChapterView& pane = shownPane();
    for (auto _ : state) {
        pane.FillChapters();
        QApplication::processEvents(); // the list's layout and paint
    }
    if (pane.model().chapterCount() != kChapters)
        state.SkipWithError("the pane does not list every chapter");
}
BENCHMARK(FillChapters)->Unit(benchmark::kMillisecond);

// One follow step per page turn, reading on through the whole book; most
// turns select a new chapter.
void SelectChapterAtPerPageTurn(benchmark::State& state)
{
    setUpBook();
    CChapterView& pane = shownPane();
    pane.FillChapters();
    QApplication::processEvents();
    const int length = kChapters * kChapterUnits;
    int pageEnd = 0;
    for (auto _ : state) {
        pageEnd += kPageUnits;
        if (pageEnd >= length)
            pageEnd = kPageUnits;
        pane.SelectChapterAt(pageEnd);
    }
}
BENCHMARK(SelectChapterAtPerPageTurn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
