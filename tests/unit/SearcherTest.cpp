// The searcher's worker: reports in text order that add up to every hit,
// cancellation, a new search over a running one, and searches that end at
// once or fail.

#include "TestUtil.h"

#include "book/Searcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

struct Received {
    uint32_t id = 0;
    std::vector<uint32_t> offsets;
    uint32_t searched = 0;
    bool finished = false;
    bool failed = false;
    std::string error;
};

// Records every report; read it after the searcher's wait().
struct Recorder {
    std::vector<Received> reports;

    Searcher::ReportFn fn()
    {
        return [this](Searcher::Report& r) {
            Received got;
            got.id = r.searchId;
            for (const SearchHit& h : r.hits)
                got.offsets.push_back(h.offset);
            got.searched = r.searched;
            got.finished = r.finished;
            got.failed = r.failed;
            got.error = U(r.error);
            reports.push_back(got);
        };
    }
    std::vector<uint32_t> allOffsets() const
    {
        std::vector<uint32_t> all;
        for (const Received& r : reports)
            all.insert(all.end(), r.offsets.begin(), r.offsets.end());
        return all;
    }
};

bs::wstring repeatLine(const char* line, uint32_t times)
{
    const bs::wstring one = W(line);
    bs::wstring text;
    text.setCapacity(one.length() * times + 1);
    for (uint32_t i = 0; i < times; ++i)
        text.append(one);
    return text;
}

// 1.9 M units, two hits of 孙悟空 a line: many chunks and many batches.
const bs::wstring& bigText()
{
    static const bs::wstring text = repeatLine("　　孙悟空说：哈哈哈，孫悟空来了。\n", 100000);
    return text;
}

std::vector<uint32_t> scanAll(const bs::wstring& text, const char* query, const SearchOptions& options)
{
    SearchQuery q;
    EXPECT_TRUE(q.prepare(W(query), options));
    bs::array<SearchHit> hits;
    uint32_t resume = 0;
    q.scan(text.data(), text.length(), 0, text.length(), hits, resume);
    std::vector<uint32_t> out;
    for (const SearchHit& h : hits)
        out.push_back(h.offset);
    return out;
}

} // namespace

TEST(Searcher, ReportsAddUpToEveryHitInTextOrder)
{
    const bs::wstring& text = bigText();
    Searcher searcher;
    Recorder recorder;
    const uint32_t id = searcher.start(text, W("孙悟空"), SearchOptions(), recorder.fn());
    ASSERT_NE(id, 0u);
    searcher.wait();
    EXPECT_FALSE(searcher.running());

    const std::vector<uint32_t> expected = scanAll(text, "孙悟空", SearchOptions());
    ASSERT_EQ(expected.size(), 200000u);
    EXPECT_EQ(recorder.allOffsets(), expected);
    // In batches: the first hits come long before the end, and no batch is
    // much over its size.
    ASSERT_GT(recorder.reports.size(), 2u);
    EXPECT_LT(recorder.reports.front().searched, text.length() / 4);
    uint32_t searched = 0;
    for (size_t i = 0; i < recorder.reports.size(); ++i) {
        const Received& r = recorder.reports[i];
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.finished, i + 1 == recorder.reports.size()) << i;
        EXPECT_FALSE(r.failed);
        EXPECT_GE(r.searched, searched);
        EXPECT_LT(r.offsets.size(), Searcher::kBatchHits + Searcher::kChunkUnits / 8);
        searched = r.searched;
    }
    EXPECT_EQ(searched, text.length());
}

// A text still loading is searched as far as its lines are final, waits
// there, goes on as more comes and ends once the text is complete: the hits
// of the whole text, in order, each report within the part loaded then.
TEST(Searcher, ATextStillLoadingIsSearchedAsItGrows)
{
    const bs::wstring& text = bigText();
    SearchOptions regex;
    regex.regex = true;
    for (const auto& [query, options] : {std::pair{"孙悟空", SearchOptions()}, std::pair{"孙.空", regex}}) {
        SCOPED_TRACE(query);
        auto growing = std::make_shared<GrowingText>();
        uint32_t third = text.length() / 3;
        while (text[third - 1] != u'\n')
            ++third;
        growing->units = third;
        std::mutex mutex;
        std::vector<uint32_t> offsets;
        uint32_t searched = 0;
        bool finished = false;
        bool withinLoaded = true;
        Searcher searcher;
        ASSERT_NE(searcher.start(
                      text, W(query), options,
                      [&](Searcher::Report& r) {
                          const std::lock_guard<std::mutex> lock(mutex);
                          const uint32_t loaded = growing->units.load();
                          for (const SearchHit& h : r.hits) {
                              offsets.push_back(h.offset);
                              withinLoaded = withinLoaded && h.offset + h.length <= loaded;
                          }
                          withinLoaded = withinLoaded && r.searched <= loaded;
                          searched = r.searched;
                          finished = r.finished;
                      },
                      nullptr, growing),
                  0u);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto caughtUp = [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            return searched == third;
        };
        while (!caughtUp() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            const std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(searched, third);
            EXPECT_FALSE(finished);
            EXPECT_TRUE(searcher.running());
        }
        // A while later it still waits there.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(searcher.running());
        {
            const std::lock_guard<std::mutex> lock(mutex);
            growing->units = text.length();
        }
        growing->complete = true;
        searcher.wait();
        EXPECT_TRUE(finished);
        EXPECT_TRUE(withinLoaded);
        EXPECT_EQ(searched, text.length());
        EXPECT_EQ(offsets, scanAll(text, query, options));
    }
}

TEST(Searcher, CancelledSearchMakesNoFurtherReport)
{
    Searcher searcher;
    std::promise<void> firstReport;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int reports = 0;
    bool finished = false;
    searcher.start(bigText(), W("孙悟空"), SearchOptions(), [&](Searcher::Report& r) {
        finished = finished || r.finished;
        if (reports++ == 0) {
            firstReport.set_value();
            released.wait();
        }
    });
    firstReport.get_future().wait();
    EXPECT_TRUE(searcher.running());
    searcher.cancel();
    release.set_value();
    searcher.wait();
    EXPECT_FALSE(searcher.running());
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(finished);
}

// A new search cancels the running one without waiting for it: here the old
// worker is stuck in its first report while the new search runs to its end.
TEST(Searcher, NewSearchDoesNotWaitForTheCancelledOne)
{
    Searcher searcher;
    std::promise<void> firstReport;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int oldReports = 0;
    const uint32_t first = searcher.start(bigText(), W("孙悟空"), SearchOptions(), [&](Searcher::Report&) {
        if (oldReports++ == 0) {
            firstReport.set_value();
            released.wait();
        }
    });
    firstReport.get_future().wait();

    Recorder recorder;
    std::promise<void> finished;
    Searcher::ReportFn record = recorder.fn();
    const uint32_t second = searcher.start(bigText(), W("哈哈"), SearchOptions(), [&](Searcher::Report& r) {
        const bool last = r.finished;
        record(r);
        if (last)
            finished.set_value();
    });
    EXPECT_NE(first, second);
    EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    release.set_value();
    searcher.wait();
    EXPECT_EQ(oldReports, 1);
    EXPECT_EQ(recorder.allOffsets().size(), 100000u); // 哈哈哈 is one hit
    for (const Received& r : recorder.reports)
        EXPECT_EQ(r.id, second);
}

TEST(Searcher, EmptyQueryFinishesAtOnceWithoutHits)
{
    Searcher searcher;
    Recorder recorder;
    ASSERT_NE(searcher.start(bigText(), W(""), SearchOptions(), recorder.fn()), 0u);
    searcher.wait();
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(recorder.reports[0].finished);
    EXPECT_TRUE(recorder.reports[0].offsets.empty());
}

TEST(Searcher, InvalidPatternStartsNothing)
{
    Searcher searcher;
    Recorder recorder;
    SearchOptions regex;
    regex.regex = true;
    EXPECT_EQ(searcher.start(bigText(), W("孙(悟"), regex, recorder.fn()), 0u);
    EXPECT_FALSE(searcher.error().empty());
    EXPECT_FALSE(searcher.running());
    searcher.wait();
    EXPECT_TRUE(recorder.reports.empty());
}

// Patterns that backtrack too much end as failed searches with a reason:
// at once past the match limit, or after a grace period when they stay
// under the limit at each place but crawl through the text.
TEST(Searcher, RunawayPatternsFailWithAReason)
{
    SearchOptions regex;
    regex.regex = true;
    struct Case {
        const char* pattern;
        bs::wstring text;
        const char* reason;
    } cases[] = {
        {"(a|a)+b", repeatLine("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b\n", 10), "回溯次数超出上限"},
        {"(a|aa)+b", repeatLine("aaaaaaaaaaaaaaaaaaaaaaaa b\n", 2000), "表达式太慢"},
    };
    for (const Case& c : cases) {
        Searcher searcher;
        Recorder recorder;
        ASSERT_NE(searcher.start(c.text, W(c.pattern), regex, recorder.fn()), 0u);
        searcher.wait();
        ASSERT_FALSE(recorder.reports.empty());
        const Received& last = recorder.reports.back();
        EXPECT_TRUE(last.finished && last.failed) << c.pattern;
        EXPECT_NE(last.error.find(c.reason), std::string::npos) << last.error;
        EXPECT_LT(last.searched, c.text.length());
    }
}
