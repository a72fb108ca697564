#pragma once
// Searcher: runs a search over a book's text on a worker thread and reports
// the hits in batches, in text order, through a callback.
//
// The text is borrowed, not copied: a search reads the buffer it was started
// on until its worker ends. Whoever owns the text must therefore stop() the
// searcher (or cancel() then wait()) before the buffer changes or goes away:
// opening another book stops the search first, then loads.
//
// start() cancels the running search but does not wait for it, so typing a
// query never waits on the search of the previous one: the old worker ends
// at its next look at its cancel flag, and stop(), wait() and the destructor
// wait for it as well.
//
// Reports come on a worker thread; a window posts them to its own thread.
// Each carries the id that start() returned, so a report of a search that was
// cancelled meanwhile is recognised and dropped. After cancel() (or a new
// start()) the old search makes no new report, though one being made at that
// moment may still arrive; after wait() or stop() none at all. The callback
// must not call start(), wait() or stop() (they join workers, one of them
// the thread running it).

#include "book/GrowingText.h"
#include "book/ReplaceRules.h"
#include "book/Search.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Searcher {
public:
    struct Report {
        uint32_t searchId = 0;
        bs::array<SearchHit> hits; // hits found since the previous report, in text order
        uint32_t searched = 0;     // the text before this offset has been searched
        bool finished = false;     // the last report of this search
        bool failed = false;       // stopped early (regular expression past its match limit)
        bs::wstring error;         // failed: why
    };
    // May move the hits out of the report.
    using ReportFn = std::function<void(Report&)>;

    // A report is made once the first hits are found, then whenever this
    // many hits wait or kReportInterval has passed, and at the end.
    static constexpr uint32_t kBatchHits = 16384;
    static constexpr uint32_t kReportIntervalMs = 15;
    // Units searched between two looks at the cancel flag and the clock:
    // about a tenth of a millisecond of literal scanning. A regular
    // expression gets smaller ranges of whole lines, since one match call
    // cannot be interrupted: at worst a pattern spends its match limit at
    // each start position of a range.
    static constexpr uint32_t kChunkUnits = 256 * 1024;
    static constexpr uint32_t kPatternChunkUnits = 1024;
    // The match limit stops a pattern that backtracks without end at one
    // start position, but not one that backtracks a lot at every position
    // ((a|aa)+c over long runs of a). A regular expression search therefore
    // gives up, failed, once it falls behind this pace: a grace period plus
    // a floor of units a millisecond (a JIT-compiled pattern does a hundred
    // times better).
    static constexpr uint32_t kPatternGraceMs = 2000;
    static constexpr uint32_t kPatternMinUnitsPerMs = 4000;
    // How often a search that has caught up with a text still loading looks
    // for more of it.
    static constexpr uint32_t kGrowthPollMs = 2;

    Searcher();
    ~Searcher(); // stops every search
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Cancels the running search, then starts searching text for query. The
    // query is prepared here, on the calling thread (a fraction of a
    // millisecond): 0 when it cannot be searched for (error() says why, no
    // report follows, and the cancelled search stays cancelled); otherwise
    // the new search's id (never 0). An empty query finishes at once without
    // hits.
    //
    // With shownBy, the text is searched as those replacement rules show it,
    // line by line: a hit may lie in what they put in or brought together,
    // none lies in what they took out, and each hit is taken back to the
    // units of the text it shows (a hit in a replacement covers what was
    // replaced).
    //
    // With growing, the text is still being loaded: the search reads it as
    // far as growing says, waits there for more, and ends once the text is
    // complete. Its reports tell how far it got meanwhile. The text's
    // buffer must stay where it is until the search ends.
    uint32_t start(const bs::wstring& text, const bs::wstring& query, const SearchOptions& options, ReportFn report,
                   std::unique_ptr<const ReplaceRules> shownBy = nullptr,
                   std::shared_ptr<const GrowingText> growing = nullptr);

    // Asks the running search to stop; returns at once.
    void cancel();
    // Waits until every worker has ended.
    void wait();
    // cancel() and wait(): afterwards no search reads the text.
    void stop();

    // True from start() until the current search's worker has made its last
    // report.
    bool running() const;
    // Why the last start() returned 0.
    const bs::wstring& error() const { return error_; }

private:
    struct Job;
    static void run(Job& job);
    // Joins the workers of cancelled searches that have ended.
    void reapEnded();

    std::unique_ptr<Job> current_;
    std::vector<std::unique_ptr<Job>> cancelled_; // cancelled, perhaps still ending
    uint32_t lastId_ = 0;
    bs::wstring error_;
};
