// The workers of searches: each scans the text chunk by chunk, looking at its
// cancel flag between chunks, and hands over the hits gathered so far
// whenever a report is due. A search's state lives in its own Job, so a
// cancelled worker can finish its chunk while the next search runs.

#include "book/Searcher.h"

#include "platform/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

struct Searcher::Job {
    uint32_t id = 0;
    const char16_t* text = nullptr;
    uint32_t n = 0;
    std::unique_ptr<SearchQuery> query;
    std::unique_ptr<const ReplaceRules> rules;  // search the text as they show it
    std::shared_ptr<const GrowingText> growing; // the text is still loading: n grows
    ReportFn report;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    std::thread worker;

    // Where the range after `from` ends.
    uint32_t chunkEnd(uint32_t from) const
    {
        const bool lines = query->needsLineBoundaries() || rules;
        const uint32_t size = query->needsLineBoundaries() ? kPatternChunkUnits : kChunkUnits;
        if (n - from <= size)
            return n;
        uint32_t to = from + size;
        // A regular expression's ranges, and ranges shown through the
        // rules, end just after a line feed.
        if (lines) {
            while (to < n && text[to - 1] != u'\n')
                ++to;
        }
        return to;
    }

    // Scans text[from, to), line by line as the rules show it when there
    // are rules (`to` then ends a line).
    SearchQuery::Status scan(uint32_t from, uint32_t to, bs::array<SearchHit>& hits, uint32_t& resume) const
    {
        if (!rules)
            return query->scan(text, n, from, to, hits, resume);
        // The lines the rules leave as they are are scanned in place, in
        // runs; those they may change one by one as shown.
        touched_.clear();
        rules->linesTouched(text, from, to, touched_);
        resume = to;
        uint32_t pos = from;
        for (uint32_t line : touched_) {
            uint32_t ignored = line;
            if (pos < line && query->scan(text, n, pos, line, hits, ignored) == SearchQuery::Failed)
                return SearchQuery::Failed;
            uint32_t end = line;
            while (end < to && text[end] != u'\n')
                ++end;
            pos = end < to ? end + 1 : to;
            if (scanShownLine(line, end, pos, hits) == SearchQuery::Failed)
                return SearchQuery::Failed;
        }
        uint32_t ignored = to;
        if (pos < to && query->scan(text, n, pos, to, hits, ignored) == SearchQuery::Failed)
            return SearchQuery::Failed;
        return SearchQuery::Done;
    }

    // The line text[line, end) (next: where the one after it starts) as
    // the rules show it: scanned in place when they leave it as it is,
    // otherwise scanned as shown, each hit taken back to the units it
    // shows.
    SearchQuery::Status scanShownLine(uint32_t line, uint32_t end, uint32_t next, bs::array<SearchHit>& hits) const
    {
        uint32_t resume = next;
        if (!rules->apply(text + line, end - line, shown_, &replaced_))
            return query->scan(text, n, line, next, hits, resume);
        const uint32_t m = shown_.text.length();
        found_.clear();
        const SearchQuery::Status status = query->scan(shown_.text.data(), m, 0, m, found_, resume);
        for (const SearchHit& hit : found_) {
            const uint32_t last = hit.offset + hit.length - 1;
            // A hit ending in a replacement covers the whole of what it
            // replaced, up to the next unit shown that is not of it.
            uint32_t after = last + 1;
            while (replaced_[last] && after < m && replaced_[after] && shown_.source[after] == shown_.source[last])
                ++after;
            const uint32_t stop = replaced_[last] ? shown_.source[after] : shown_.source[last] + 1;
            const uint32_t start = shown_.source[hit.offset];
            hits.append(SearchHit{line + start, std::max(stop, start + 1) - start});
        }
        return status;
    }
    // Scratch of scanShownLine (one worker uses a job).
    mutable std::vector<uint32_t> touched_;
    mutable ConvertedText shown_;
    mutable std::vector<bool> replaced_;
    mutable bs::array<SearchHit> found_;
};

Searcher::Searcher() = default;

Searcher::~Searcher() { stop(); }

uint32_t Searcher::start(const bs::wstring& text, const bs::wstring& query, const SearchOptions& options,
                         ReportFn report, std::unique_ptr<const ReplaceRules> shownBy,
                         std::shared_ptr<const GrowingText> growing)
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
    if (growing && !growing->complete.load(std::memory_order_acquire))
        job.growing = std::move(growing);
    job.query = std::move(prepared);
    if (shownBy && !shownBy->empty())
        job.rules = std::move(shownBy);
    job.report = std::move(report);
    job.worker = std::thread([&job] {
        // The window's thread goes first: it takes the reports meanwhile.
        platform::lowerThreadPriority();
        run(job);
    });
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

namespace {

// Whether the text of a search grows: more units are final (the search's n
// grows with them), or the text is complete. False once it is complete and
// all of it is known.
bool awaitGrowth(const GrowingText& growing, uint32_t& n)
{
    const bool complete = growing.complete.load(std::memory_order_acquire);
    n = growing.units.load(std::memory_order_acquire);
    return !complete;
}

} // namespace

void Searcher::run(Job& job)
{
    using Clock = std::chrono::steady_clock;
    const SearchQuery& query = *job.query;
    const auto interval = std::chrono::milliseconds(kReportIntervalMs);
    Report report;
    report.searchId = job.id;
    const auto started = Clock::now();
    auto lastReport = started;
    // A pattern's pace is judged on the time it searched, not the time it
    // waited for the text.
    Clock::duration waited{};
    bool growing = job.growing != nullptr;
    if (growing)
        growing = awaitGrowth(*job.growing, job.n);
    bool reported = false;
    uint32_t pos = 0;
    // Hands over the hits gathered so far, found before pos.
    auto send = [&](Clock::time_point now) {
        report.searched = pos;
        job.report(report);
        report.hits.clear();
        reported = true;
        lastReport = now;
    };
    while (!query.findsNothing()) {
        if (job.cancelled.load(std::memory_order_relaxed))
            break;
        if (pos >= job.n) {
            if (!growing)
                break;
            // Caught up with the load: what was found goes out, then the
            // search waits for more text.
            if (!report.hits.empty())
                send(Clock::now());
            const auto before = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(kGrowthPollMs));
            growing = awaitGrowth(*job.growing, job.n);
            waited += Clock::now() - before;
            continue;
        }
        const uint32_t to = job.chunkEnd(pos);
        uint32_t resume = to;
        if (job.scan(pos, to, report.hits, resume) == SearchQuery::Failed) {
            report.failed = true;
            report.error = query.error();
            break;
        }
        pos = resume;
        const auto now = Clock::now();
        const auto deadline = started + waited +
                              std::chrono::milliseconds(kPatternGraceMs + job.n / kPatternMinUnitsPerMs);
        if (query.needsLineBoundaries() && now > deadline && (pos < job.n || growing)) {
            report.failed = true;
            report.error = u"表达式太慢：在太多位置回溯过多";
            break;
        }
        if (growing)
            growing = awaitGrowth(*job.growing, job.n);
        if (report.hits.empty())
            continue;
        if (!reported || report.hits.count() >= kBatchHits || now - lastReport >= interval)
            send(now);
    }
    if (!job.cancelled.load(std::memory_order_relaxed)) {
        report.searched = report.failed ? pos : job.n;
        report.finished = true;
        job.report(report);
    }
    job.ended.store(true, std::memory_order_release);
}
