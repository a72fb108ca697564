#include "session/BookSearch.h"

#include "book/BookText.h"
#include "render/PageRenderer.h"

BookSearch::BookSearch(const BookText& book, const PageRenderer& renderer) : book_(book), renderer_(renderer) {}

BookSearch::~BookSearch() { searcher_.stop(); }

bool BookSearch::start(const bs::wstring& query, const SearchOptions& options, Searcher::ReportFn report)
{
    clear();
    query_ = query;
    // What the page shows is searched: the text as the replacement rules in
    // force for this book show it.
    std::unique_ptr<ReplaceRules> shown;
    if (renderer_.layout().rulesActive()) {
        shown = std::make_unique<ReplaceRules>();
        shown->set(renderer_.layout().rules(), book_.title, book_.fileName);
    }
    // A book still loading is searched as far as it has loaded, then on as
    // the rest comes.
    searchId_ = searcher_.start(book_.text, query, options, std::move(report), std::move(shown), book_.growingText());
    if (searchId_ == 0) {
        error_ = searcher_.error();
        return false;
    }
    running_ = true;
    return true;
}

bool BookSearch::take(Searcher::Report& report)
{
    if (searchId_ == 0 || report.searchId != searchId_)
        return false;
    bs::array<SearchHit>& found = report.hits;
    if (hits_.empty()) {
        hits_ = std::move(found);
    } else {
        for (const SearchHit& hit : found)
            hits_.append(hit); // doubling: a hit takes 16 bytes at most
    }
    if (report.searched > searched_)
        searched_ = report.searched;
    if (report.failed)
        error_ = report.error;
    if (report.finished)
        running_ = false;
    tellChanged();
    return true;
}

void BookSearch::stop()
{
    searcher_.stop();
    searchId_ = 0; // what was posted meanwhile is not taken any more
    running_ = false;
}

void BookSearch::clear()
{
    stop();
    hits_.clear();
    query_.clear();
    error_.clear();
    searched_ = 0;
    current_ = -1;
    tellChanged();
}

BookSearch::Step BookSearch::stepTarget(bool forward, uint32_t& index) const
{
    const PageRenderer& page = renderer_;
    const uint32_t count = hits_.count();
    const bool done = !running_;
    // From the current hit while the page shows it.
    if (current_ >= 0 && uint32_t(current_) < count && !page.lines.empty()) {
        const int64_t at = hits_[uint32_t(current_)].offset;
        if (at >= page.pageStart && at < page.pageEnd) {
            if (forward && uint32_t(current_) + 1 < count) {
                index = uint32_t(current_) + 1;
                return Step::Found;
            }
            if (!forward && current_ > 0) {
                index = uint32_t(current_) - 1;
                return Step::Found;
            }
            if (!done)
                return Step::Wait;
            index = forward ? 0 : count - 1; // around
            return Step::Found;
        }
    }
    // Else from the page's start.
    const uint32_t from = page.pageStart < 0 ? 0 : uint32_t(page.pageStart);
    const uint32_t next = firstHitAtOrAfter(hits_, from);
    if (forward) {
        if (next < count) {
            index = next;
            return Step::Found;
        }
    } else {
        // Hits come in text order: every hit before the page is known once
        // one after it was found or the text before it was searched.
        const bool known = next < count || done || searched_ >= from;
        if (!known)
            return Step::Wait;
        if (next > 0) {
            index = next - 1;
            return Step::Found;
        }
    }
    if (!done)
        return Step::Wait;
    if (count == 0)
        return Step::None;
    index = forward ? 0 : count - 1; // around
    return Step::Found;
}

BookSearch::Step BookSearch::step(bool forward)
{
    uint32_t index = 0;
    const Step s = stepTarget(forward, index);
    if (s == Step::Found)
        goToHit(index);
    return s;
}

bool BookSearch::goToHit(uint32_t index)
{
    if (index >= hits_.count())
        return false;
    current_ = int(index);
    tellChanged();
    const PageRenderer& page = renderer_;
    const SearchHit& hit = hits_[index];
    const bool onScreen = !page.lines.empty() && int64_t(hit.offset) >= page.pageStart &&
                          int64_t(hit.offset) + hit.length <= page.pageEnd;
    if (!onScreen && jump_)
        jump_(page.lineStartAt(int(hit.offset)));
    return true;
}
