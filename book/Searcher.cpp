// The worker of a search: scans the text chunk by chunk, looking at the cancel
// flag between chunks, and hands over the hits gathered so far whenever a
// report is due.

#include "book/Searcher.h"

#include <chrono>

Searcher::~Searcher() { stop(); }

uint32_t Searcher::start(const bs::wstring& text, const bs::wstring& query, const SearchOptions& options,
                         ReportFn report)
{
    stop();
    std::unique_ptr<SearchQuery> prepared(new SearchQuery);
    if (!prepared->prepare(query, options)) {
        error_ = prepared->error();
        return 0;
    }
    error_.clear();
    query_ = std::move(prepared);
    report_ = std::move(report);
    if (++lastId_ == 0)
        ++lastId_;
    cancelled_.store(false, std::memory_order_relaxed);
    running_.store(true, std::memory_order_release);
    worker_ = std::thread(&Searcher::run, this, lastId_, text.data(), text.length());
    return lastId_;
}

void Searcher::cancel() { cancelled_.store(true, std::memory_order_relaxed); }

void Searcher::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void Searcher::stop()
{
    cancel();
    wait();
}

uint32_t Searcher::chunkEnd(const char16_t* text, uint32_t n, uint32_t from) const
{
    const bool lines = query_->needsLineBoundaries();
    const uint32_t size = lines ? kPatternChunkUnits : kChunkUnits;
    if (n - from <= size)
        return n;
    uint32_t to = from + size;
    // A regular expression's ranges end just after a line feed.
    if (lines) {
        while (to < n && text[to - 1] != u'\n')
            ++to;
    }
    return to;
}

void Searcher::run(uint32_t id, const char16_t* text, uint32_t n)
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(kReportIntervalMs);
    Report report;
    report.searchId = id;
    const auto started = Clock::now();
    auto lastReport = started;
    const auto deadline = started + std::chrono::milliseconds(kPatternGraceMs + n / kPatternMinUnitsPerMs);
    bool reported = false;
    uint32_t pos = 0;
    while (pos < n && !query_->findsNothing()) {
        if (cancelled_.load(std::memory_order_relaxed))
            break;
        const uint32_t to = chunkEnd(text, n, pos);
        uint32_t resume = to;
        if (query_->scan(text, n, pos, to, report.hits, resume) == SearchQuery::Failed) {
            report.failed = true;
            report.error = query_->error();
            break;
        }
        pos = resume;
        const auto now = Clock::now();
        if (query_->needsLineBoundaries() && now > deadline && pos < n) {
            report.failed = true;
            report.error = u"the pattern is too slow on this text: it backtracks too much at too many places";
            break;
        }
        if (report.hits.empty())
            continue;
        if (!reported || report.hits.count() >= kBatchHits || now - lastReport >= interval) {
            report.searched = pos;
            report_(report);
            report.hits.clear();
            reported = true;
            lastReport = now;
        }
    }
    if (!cancelled_.load(std::memory_order_relaxed)) {
        report.searched = report.failed ? pos : n;
        report.finished = true;
        report_(report);
    }
    running_.store(false, std::memory_order_release);
}
