// Chapter rules on the synthetic 100 MB novel (GB18030):
// - opening it with the smart stage (its candidates collected by the loader,
//   judged after it) against the basic rules alone (target: at most 5 %
//   slower);
// - rebuilding the list on the loaded text under the smart and the basic
//   rules (what a change of rules costs);
// - a custom rule (a regular expression against every line) over the whole
//   text (target: at most 1 s).

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "TestReader.h"

#include "SyntheticBook.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kTargetBytes = 100u * 1000 * 1000;

SyntheticBook& books()
{
    static SyntheticBook b(kTargetBytes);
    static const bool rooted = [] {
        platform::setDataRoot(io::utf8ToWideString(b.dir.c_str()));
        return true;
    }();
    (void)rooted;
    return b;
}

void openBook(benchmark::State& state, bool smart)
{
    BookText& book = theReader().book();
    const bs::wstring path = io::utf8ToWideString(books().gb18030.c_str());
    // Under the basic rules the loader collects nothing for the second stage:
    // that is the open as it was before there were two.
    theReader().chapters().setSecondStage(smart);
    double judging = 0;
    for (auto _ : state) {
        if (!book.openBook(path))
            state.SkipWithError("open failed");
        if (smart) {
            const auto started = std::chrono::steady_clock::now();
            theReader().chapters().buildSmartList(book.text.data(), book.text.length());
            judging += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
        benchmark::DoNotOptimize(book.text.data());
    }
    state.counters["chapters"] = theReader().chapters().chapterList().count();
    state.counters["judge_ms"] = judging / double(state.iterations());
}

void BM_OpenBasic(benchmark::State& state) { openBook(state, false); }
void BM_OpenSmart(benchmark::State& state) { openBook(state, true); }

// The rules alone on the loaded text.
void rulesOnText(benchmark::State& state, const ChapterRules& rules)
{
    BookText& book = theReader().book();
    if (book.text.length() < kTargetBytes / 4 && !book.openBook(io::utf8ToWideString(books().gb18030.c_str())))
        state.SkipWithError("open failed");
    ChapterEntries entries;
    bs::wstring message;
    for (auto _ : state) {
        if (buildChapters(book.text.data(), book.text.length(), rules, entries, message) != ChapterBuild::Built)
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(entries.count());
    }
    if (entries.empty())
        state.SkipWithError("the rules found no heading: does the synthetic book still write 第N章 大道?");
    state.counters["chapters"] = entries.count();
    state.counters["text_MUnits"] = double(book.text.length()) / 1e6;
}

void BM_SmartStage(benchmark::State& state)
{
    ChapterRules rules;
    rulesOnText(state, rules);
}

void BM_BasicOnText(benchmark::State& state)
{
    ChapterRules rules;
    rules.kind = ChapterRules::Basic;
    rulesOnText(state, rules);
}

// An anchored rule, as most are written, and one that must look at every unit
// of every line.
void BM_CustomAnchored(benchmark::State& state)
{
    ChapterRules rules;
    rules.kind = ChapterRules::Custom;
    rules.pattern = io::utf8ToWideString("^\\s*第\\d+章");
    rulesOnText(state, rules);
}

void BM_CustomUnanchored(benchmark::State& state)
{
    ChapterRules rules;
    rules.kind = ChapterRules::Custom;
    rules.pattern = io::utf8ToWideString("章\\s+大道$"); // the book's headings are 第N章 大道
    rulesOnText(state, rules);
}

// The fastest of many repetitions is what the code costs on a machine that
// others share; the mean carries their noise.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Caseless alternatives with a bounded gap: no single unit to look for first.
void BM_CustomAlternatives(benchmark::State& state)
{
    ChapterRules rules;
    rules.kind = ChapterRules::Custom;
    rules.pattern = io::utf8ToWideString("(?i)(chapter|第.{1,9}[章回节])");
    rulesOnText(state, rules);
}

} // namespace

BENCHMARK(BM_OpenBasic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenSmart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(10)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SmartStage)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_BasicOnText)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CustomAnchored)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CustomUnanchored)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CustomAlternatives)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
