// Finding every hit in a large book with the searcher, folding on (case,
// width, simplified/traditional), from start() until the last report:
//   - the 100 MB synthetic GB18030 novel, loaded as the reader loads it, with
//     a 4-character phrase planted every 20,000 units (about 2,600 hits) and a
//     2-character word every 1,000 units (about 50,000 hits), each planted half
//     in simplified and half in traditional characters (targets: 40 ms and
//     60 ms);
//   - a 1 GiB text buffer (the same text, repeated), the same queries (target
//     0.5 s, with the first hit reported within 50 ms);
//   - real prose: 紅樓夢 repeated to 100 MB, where 宝玉 finds 寶玉;
//   - a regular expression over the 100 MB novel, for comparison.
// Counters: hits; first_ms, the time from start() to the first report with
// hits; start_ms, the time start() itself takes on the caller's thread.

#include "BenchSupport.h"
#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/Searcher.h"
#include "foundation/io/TextCodec.h"

#include "SyntheticBook.h"
#include "TestUtil.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>

namespace {

using bench::loadText;

using Clock = std::chrono::steady_clock;

constexpr uint64_t kBookBytes = 100u * 1000 * 1000;
constexpr uint32_t kGiBUnits = (1u << 30) / 2;
constexpr uint32_t kPhraseStride = 20000;
constexpr uint32_t kWordStride = 1000;

const char* const kPhrase = "孙悟空来";
const char* const kPhraseTraditional = "孫悟空來";
const char* const kWord = "师父";
const char* const kWordTraditional = "師父";

// The text repeated up to `units` units.
bs::wstring repeated(const bs::wstring& text, uint32_t units)
{
    bs::wstring out;
    if (text.empty())
        return out;
    out.setCapacity(units + 1);
    while (out.length() < units) {
        const uint32_t take = units - out.length() < text.length() ? units - out.length() : text.length();
        out.append(text.data(), take);
    }
    return out;
}

const bs::wstring& novel()
{
    static const bs::wstring text = [] {
        const SyntheticBook book(kBookBytes);
        bs::wstring t = loadText(book.gb18030);
        plantPhrase(t, kPhrase, kPhraseTraditional, kPhraseStride, 7001);
        plantPhrase(t, kWord, kWordTraditional, kWordStride, 503);
        return t;
    }();
    return text;
}

const bs::wstring& novelGiB()
{
    static const bs::wstring text = repeated(novel(), kGiBUnits);
    return text;
}

const bs::wstring& realProse()
{
    static const bs::wstring text = [] {
        testutil::TempDir dir;
        return repeated(loadText(testutil::copyBook(dir, "hongloumeng_pg24264.txt")), kBookBytes / 2);
    }();
    return text;
}

void search(benchmark::State& state, const bs::wstring& text, const char* query, const SearchOptions& options)
{
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    const bs::wstring q = testutil::W(query);
    Searcher searcher;
    uint64_t hits = 0;
    double firstMs = 0;
    double startMs = 0;
    for (auto _ : state) {
        bs::array<SearchHit> all;
        std::atomic<int64_t> firstNs{-1};
        bool failed = false;
        const auto t0 = Clock::now();
        searcher.start(text, q, options, [&](Searcher::Report& r) {
            if (firstNs.load() < 0 && !r.hits.empty())
                firstNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
            for (const SearchHit& h : r.hits)
                all.append(h);
            failed = failed || r.failed;
        });
        const auto t1 = Clock::now();
        searcher.wait();
        if (failed)
            state.SkipWithError("the search failed");
        hits = all.count();
        firstMs = double(firstNs.load()) / 1e6;
        startMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    state.counters["hits"] = double(hits);
    state.counters["first_ms"] = firstMs;
    state.counters["start_ms"] = startMs;
    state.counters["text_MB"] = double(text.length()) * 2 / 1e6;
}

void BM_Search100MB_Phrase4(benchmark::State& state) { search(state, novel(), kPhrase, SearchOptions()); }
void BM_Search100MB_Word2(benchmark::State& state) { search(state, novel(), kWord, SearchOptions()); }
void BM_Search100MB_Regex(benchmark::State& state)
{
    SearchOptions regex;
    regex.regex = true;
    search(state, novel(), "第\\d+章", regex);
}
void BM_SearchRealProse100MB_Word2(benchmark::State& state) { search(state, realProse(), "宝玉", SearchOptions()); }
void BM_Search1GiB_Phrase4(benchmark::State& state) { search(state, novelGiB(), kPhrase, SearchOptions()); }
void BM_Search1GiB_Word2(benchmark::State& state) { search(state, novelGiB(), kWord, SearchOptions()); }

} // namespace

BENCHMARK(BM_Search100MB_Phrase4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search100MB_Word2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search100MB_Regex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchRealProse100MB_Word2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search1GiB_Phrase4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search1GiB_Word2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
