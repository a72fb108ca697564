#pragma once
// ChapterPreview: builds a chapter list under a rule off the UI thread, for
// the chapter-rules dialog's preview and for its apply.
//
// Each start() runs buildChapters on a worker of the object's own thread pool
// and cancels the build started before it (through the ChapterJob cancel
// flag), so that typing a pattern never queues up whole-book scans. Progress
// and the end of the latest build come back to the object's thread as queued
// calls; those of a superseded build are dropped. The destructor cancels and
// waits, so no worker outlives the text it reads.
//
// The text must stay as it is while a build runs: the caller hands in the
// buffer of the book on screen and keeps the book open meanwhile (the dialog
// that uses it is modal).

#include "book/ChapterRules.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

class ChapterPreview : public QObject {
    Q_OBJECT
public:
    explicit ChapterPreview(QObject* parent = nullptr);
    ~ChapterPreview() override;

    // Starts building the list of text[0, n) under rules (the smart rules
    // with the heading families chosen by hand in families); a build still
    // running is cancelled and its end never reported.
    void start(const char16_t* text, uint32_t n, const ChapterRules& rules,
               const FamilyChoices& families = FamilyChoices());
    // Cancels the running build; nothing more is reported for it.
    void cancel();

    // Whether a build was started and has not ended or been cancelled.
    bool running() const { return job_ && !finished_; }
    // Whether the latest build ended (finished() was emitted for it).
    bool finished() const { return job_ && finished_; }
    // The rules of the latest start (nothing started: none), and its
    // families chosen by hand.
    const ChapterRules* rules() const;
    const FamilyChoices& choices() const;

    // What the latest build gave, once finished.
    ChapterBuild result() const;
    const ChapterEntries& entries() const;
    const bs::wstring& message() const;
    // The heading families the smart rules found, and what became of each.
    const HeadingFamilyReports& families() const;
    // How long the build took on its worker, in milliseconds.
    double buildMs() const;
    // Hands over the entries of the finished build (for installing them).
    ChapterEntries takeEntries();

signals:
    // The latest build has looked at percent of the text.
    void progress(int percent);
    // The latest build ended: Built, or Refused with a message.
    void done();

private:
    struct Job;
    void run(const std::shared_ptr<Job>& job, const char16_t* text, uint32_t n);

    QThreadPool pool_;
    std::shared_ptr<Job> job_;
    bool finished_ = false;
};
