#pragma once
// BookSearch: the search of the book on screen. It owns the searcher that
// scans the book's text on a worker thread, keeps the hits found so far (the
// renderer marks them on the page), the hit the reader was last taken to,
// and carries out the steps from hit to hit, each one a jump of the reading
// session (so the way back returns from it).
//
// The jump is the reader's (set once when the reader is wired), so that the
// way back returns from a step.
//
// Everything here runs on the window's thread except the report callback:
// the window posts each report back to its own thread and hands it to
// take(), which drops the reports of any search but the current one. The
// session stops the search before a book is left (the searcher borrows the
// text) and forgets it once the next book is loaded.

#include "book/Search.h"
#include "book/Searcher.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"
#include "render/Decorations.h"

#include <cstdint>
#include <functional>

class BookText;
class PageRenderer;

class BookSearch {
public:
    // Searches book's text and steps from the page that renderer shows.
    BookSearch(const BookText& book, const PageRenderer& renderer);
    ~BookSearch();
    BookSearch(const BookSearch&) = delete;
    BookSearch& operator=(const BookSearch&) = delete;

    // How a step moves to a text offset that the page does not show; none:
    // the hit becomes the current one and the page stays.
    void setJump(std::function<void(int)> jump) { jump_ = std::move(jump); }
    // Told when the hits or the current hit changed; none by default.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Forgets the hits, then searches the current book's text for query;
    // report is called on the worker thread. False when the query cannot be
    // searched for (an invalid regular expression): error() says why.
    bool start(const bs::wstring& query, const SearchOptions& options, Searcher::ReportFn report);
    // A report posted back to the window's thread: its hits are added when
    // it belongs to the current search. False when it was dropped.
    bool take(Searcher::Report& report);
    // Stops the search where it is; the hits found so far stay.
    void stop();
    // Stops the search and forgets it: no hits, no query.
    void clear();
    // Waits for the search's worker (tests).
    void wait() { searcher_.wait(); }

    const bs::array<SearchHit>& hits() const { return hits_; }
    const bs::wstring& query() const { return query_; }
    // Whether a search was started and has not made its last report.
    bool running() const { return running_; }
    // The text before this offset has been searched.
    uint32_t searched() const { return searched_; }
    // Why the search failed (an invalid pattern, or one that crawls); empty
    // when it did not.
    const bs::wstring& error() const { return error_; }
    // The id of the search whose reports are taken; 0: none.
    uint32_t searchId() const { return searchId_; }

    // ---- Steps from hit to hit -------------------------------------------

    // The hit the reader was last taken to; -1: none. A reference, so that
    // the renderer can borrow it to mark that hit as it borrows the hits.
    const int& current() const { return current_; }
    // The hits as the page marks them, the current one in its own colour.
    const PageDecoration& decoration() const { return marks_; }

    enum class Step {
        Found, // index is the hit to go to
        Wait,  // not known before more of the text is searched
        None,  // no hit at all
    };
    // Where a step (forward: the next hit, else the previous) goes from the
    // page on screen: from the current hit while it is on that page, else
    // from the page's start (forward: the first hit at or after it;
    // backward: the last hit before it). Past the last hit it wraps to the
    // first, before the first to the last, once the search is done.
    Step stepTarget(bool forward, uint32_t& index) const;
    // Takes the step when its hit is known.
    Step step(bool forward);
    // Makes hit index the current one. A hit the page on screen shows whole
    // leaves the page where it is; otherwise the page is laid out from the
    // start of the line that holds the hit (a jump). False for an index out
    // of range.
    bool goToHit(uint32_t index);

private:
    const BookText& book_;
    const PageRenderer& renderer_;
    std::function<void(int)> jump_;
    std::function<void()> changed_;
    void tellChanged() const
    {
        if (changed_)
            changed_();
    }
    Searcher searcher_;
    bs::array<SearchHit> hits_;
    bs::wstring query_;
    bs::wstring error_;
    uint32_t searchId_ = 0;
    uint32_t searched_ = 0;
    bool running_ = false;
    int current_ = -1;
    HitMarks marks_{&hits_, &current_};
};
