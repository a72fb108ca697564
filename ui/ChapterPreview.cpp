#include "ui/ChapterPreview.h"

#include "platform/qt/ThreadHandOver.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace {

// Two workers: a new build starts at once while the one it cancelled is
// still winding down (the smart stage's judging of the whole book only looks
// at the flag before it begins).
constexpr int kWorkers = 2;

} // namespace

// One build: what it was asked, its cancel flag, and what it gave. The worker
// writes the results before it posts its end; the object's thread reads them
// only after that post arrives.
struct ChapterPreview::Job {
    ChapterRules rules;
    FamilyChoices choices;
    HeadingFamilyReports families;
    std::atomic<bool> cancel{false};
    ChapterBuild result = ChapterBuild::Cancelled;
    ChapterEntries entries;
    bs::wstring message;
    double ms = 0;
};

ChapterPreview::ChapterPreview(QObject* parent) : QObject(parent) { pool_.setMaxThreadCount(kWorkers); }

ChapterPreview::~ChapterPreview()
{
    cancel();
    pool_.waitForDone();
}

void ChapterPreview::start(const char16_t* text, uint32_t n, const ChapterRules& rules, const FamilyChoices& families)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->rules = rules;
    job->choices = families;
    job_ = job;
    finished_ = false;
    platform::startOnPool(pool_, [this, job, text, n] { run(job, text, n); });
}

void ChapterPreview::cancel()
{
    if (job_)
        job_->cancel.store(true, std::memory_order_relaxed);
    job_.reset();
    finished_ = false;
}

void ChapterPreview::run(const std::shared_ptr<Job>& job, const char16_t* text, uint32_t n)
{
    // Runs on a worker: touches only the job and the text; what the object's
    // thread must know is posted to it and dropped there once superseded.
    ChapterJob work;
    work.cancel = &job->cancel;
    work.progress = [this, job](uint32_t looked, uint32_t total) {
        const int percent = total ? int(uint64_t(looked) * 100 / total) : 100;
        platform::postToThreadOf(this, [this, job, percent] {
            if (job == job_ && !finished_)
                emit progress(percent);
        });
    };
    const auto started = std::chrono::steady_clock::now();
    job->result = buildChapters(text, n, job->rules, job->entries, job->message, work, &job->choices, &job->families);
    job->ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    platform::postToThreadOf(this, [this, job] {
        if (job != job_ || job->result == ChapterBuild::Cancelled)
            return;
        finished_ = true;
        emit done();
    });
}

const ChapterRules* ChapterPreview::rules() const { return job_ ? &job_->rules : nullptr; }

const FamilyChoices& ChapterPreview::choices() const
{
    static const FamilyChoices none;
    return job_ ? job_->choices : none;
}

const HeadingFamilyReports& ChapterPreview::families() const
{
    static const HeadingFamilyReports none;
    return finished() ? job_->families : none;
}

ChapterBuild ChapterPreview::result() const { return finished() ? job_->result : ChapterBuild::Cancelled; }

const ChapterEntries& ChapterPreview::entries() const
{
    static const ChapterEntries none;
    return finished() ? job_->entries : none;
}

const bs::wstring& ChapterPreview::message() const
{
    static const bs::wstring none;
    return finished() ? job_->message : none;
}

double ChapterPreview::buildMs() const { return finished() ? job_->ms : 0.0; }

ChapterEntries ChapterPreview::takeEntries()
{
    ChapterEntries out;
    if (finished())
        out = std::move(job_->entries);
    return out;
}
