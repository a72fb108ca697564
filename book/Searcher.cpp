// The workers of searches: each scans the text chunk by chunk, looking at its
// cancel flag between chunks, and hands over the hits gathered so far
// whenever a report is due. A search's state lives in its own Job, so a
// cancelled worker can finish its chunk while the next search runs.

#include "book/Searcher.h"

#include <atomic>
#include <chrono>
#include <thread>

struct Searcher::Job {
    uint32_t id = 0;
    const char16_t* text = nullptr;
    uint32_t n = 0;
    std::unique_ptr<SearchQuery> query;
    ReportFn report;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    std::thread worker;

    // Where the range after `from` ends.
    uint32_t chunkEnd(uint32_t from) const
    {
        const bool lines = query->needsLineBoundaries();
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
};

Searcher::Searcher() = default;

Searcher::~Searcher() { stop(); }

uint32_t Searcher::start(const bs::wstring& text, const bs::wstring& query, const SearchOptions& options,
                         ReportFn report)
{
    cancel();
    reapEnded();
    std::unique_ptr<SearchQuery> prepared(new SearchQuery);
    if (!prepared->prepare(query, options)) {
        error_ = prepared->error();
        return 0;
    }
    error_.clear();
    if (++lastId_ == 0)
        ++lastId_;
    if (current_)
        cancelled_.push_back(std::move(current_));
    current_ = std::make_unique<Job>();
    Job& job = *current_;
    job.id = lastId_;
    job.text = text.data();
    job.n = text.length();
    job.query = std::move(prepared);
    job.report = std::move(report);
    job.worker = std::thread(&Searcher::run, std::ref(job));
    return job.id;
}

void Searcher::cancel()
{
    if (current_)
        current_->cancelled.store(true, std::memory_order_relaxed);
}

void Searcher::wait()
{
    for (auto& job : cancelled_)
        if (job->worker.joinable())
            job->worker.join();
    cancelled_.clear();
    if (current_ && current_->worker.joinable())
        current_->worker.join();
}

void Searcher::stop()
{
    cancel();
    wait();
}

bool Searcher::running() const { return current_ && !current_->ended.load(std::memory_order_acquire); }

void Searcher::reapEnded()
{
    for (size_t i = 0; i < cancelled_.size();) {
        if (cancelled_[i]->ended.load(std::memory_order_acquire)) {
            if (cancelled_[i]->worker.joinable())
                cancelled_[i]->worker.join(); // at once: the worker has returned or is returning
            cancelled_.erase(cancelled_.begin() + long(i));
        } else {
            ++i;
        }
    }
}

void Searcher::run(Job& job)
{
    using Clock = std::chrono::steady_clock;
    const SearchQuery& query = *job.query;
    const uint32_t n = job.n;
    const auto interval = std::chrono::milliseconds(kReportIntervalMs);
    Report report;
    report.searchId = job.id;
    const auto started = Clock::now();
    auto lastReport = started;
    const auto deadline = started + std::chrono::milliseconds(kPatternGraceMs + n / kPatternMinUnitsPerMs);
    bool reported = false;
    uint32_t pos = 0;
    while (pos < n && !query.findsNothing()) {
        if (job.cancelled.load(std::memory_order_relaxed))
            break;
        const uint32_t to = job.chunkEnd(pos);
        uint32_t resume = to;
        if (query.scan(job.text, n, pos, to, report.hits, resume) == SearchQuery::Failed) {
            report.failed = true;
            report.error = query.error();
            break;
        }
        pos = resume;
        const auto now = Clock::now();
        if (query.needsLineBoundaries() && now > deadline && pos < n) {
            report.failed = true;
            report.error = u"表达式太慢：在太多位置回溯过多";
            break;
        }
        if (report.hits.empty())
            continue;
        if (!reported || report.hits.count() >= kBatchHits || now - lastReport >= interval) {
            report.searched = pos;
            job.report(report);
            report.hits.clear();
            reported = true;
            lastReport = now;
        }
    }
    if (!job.cancelled.load(std::memory_order_relaxed)) {
        report.searched = report.failed ? pos : n;
        report.finished = true;
        job.report(report);
    }
    job.ended.store(true, std::memory_order_release);
}
