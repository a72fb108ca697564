#pragma once
// Search in a book's text buffer: a query prepared once (SearchQuery) and
// scanned over ranges of the text, the compact hit record, and the context
// of a hit cut from the text when it is shown. Searcher.h runs a search on a
// worker thread.
//
// Rules every search keeps, literal or regular expression:
//   - every hit, in text order, none overlapping another: after a hit the
//     search goes on at its end (哈哈 in 哈哈哈 is one hit);
//   - no hit spans a line feed: the buffer separates lines with U+000A, and a
//     phrase broken over two lines is not a hit;
//   - no hit starts or ends inside a surrogate pair;
//   - an empty query finds nothing.

#include "book/Regex.h"
#include "book/SearchFold.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>
#include <memory>

struct SearchOptions {
    bool matchCase = false;  // Latin letters match only in the same case
    bool foldWidth = true;   // full-width forms match their half-width counterparts
    bool foldChinese = true; // simplified and traditional characters match each other
    bool regex = false;      // the query is a regular expression; the folds above do not apply to it
};

// One hit: where it starts in the text buffer and how many units it covers.
struct SearchHit {
    uint32_t offset = 0;
    uint32_t length = 0;
};
static_assert(sizeof(SearchHit) == 8, "a hit is two 32-bit numbers");

class SearchQuery {
public:
    enum Status { Done, Failed };

    SearchQuery();
    ~SearchQuery();
    SearchQuery(const SearchQuery&) = delete;
    SearchQuery& operator=(const SearchQuery&) = delete;

    // Prepares the n units of query. False when it cannot be searched for (a
    // regular expression that does not compile): error() says why. An empty
    // query, or a literal one holding a line feed, prepares fine and finds
    // nothing.
    bool prepare(const char16_t* query, uint32_t n, const SearchOptions& options);
    bool prepare(const bs::wstring& query, const SearchOptions& options)
    {
        return prepare(query.data(), query.length(), options);
    }
    const bs::wstring& error() const { return regex_.error(); }
    // True when the query can find nothing in any text.
    bool findsNothing() const { return kind_ == Nothing; }
    // Whether scan needs `to` at a line boundary (see scan).
    bool needsLineBoundaries() const { return kind_ == Pattern; }

    // Appends to hits, in text order, every hit of text (n units) that starts
    // in [from, to); a literal hit may run past `to`. `resume` is where the
    // scan of the next range must begin (at or after `to`) so that hits never
    // overlap. For a regular expression, `to` must be n or just after a line
    // feed. Failed: the regular expression hit its match limit; error() says
    // why, and the hits found before stay appended.
    Status scan(const char16_t* text, uint32_t n, uint32_t from, uint32_t to, bs::array<SearchHit>& hits,
                uint32_t& resume) const;

private:
    enum Kind { Nothing, Literal, Pattern };

    // Most units that fold to one unit that the vector filter handles; a
    // class beyond it (none with the shipped tables) takes the plain loop.
    static constexpr uint32_t kMaxClass = 8;

    void scanLiteral(const char16_t* text, uint32_t n, uint32_t from, uint32_t to, bs::array<SearchHit>& hits,
                     uint32_t& resume) const;
    bool literalAt(const char16_t* text, uint32_t n, uint32_t at) const;
    Status scanPattern(const char16_t* text, uint32_t from, uint32_t to, bs::array<SearchHit>& hits) const;

    Kind kind_ = Nothing;
    // Literal: the folded query, its fold, and the raw units of the first
    // and last folded unit's classes.
    bs::wstring folded_;
    std::unique_ptr<SearchFold> fold_;
    char16_t first_[kMaxClass] = {};
    char16_t last_[kMaxClass] = {};
    uint32_t firstCount_ = 0;
    uint32_t lastCount_ = 0;
    bool wideClasses_ = false;
    Regex regex_;
};

// The index of the first of hits (in text order) that starts at or after
// offset, or hits.count() when none does: going to the next hit from a
// position takes this one, going to the previous hit the one before it, and
// the hits on a page are those from firstHitAtOrAfter(pageStart) to
// firstHitAtOrAfter(pageEnd).
uint32_t firstHitAtOrAfter(const bs::array<SearchHit>& hits, uint32_t offset);

// A hit with about kContextChars characters either side, cut from its line
// for a list of hits; hitStart and hitLength place the hit in `text`.
struct HitContext {
    bs::wstring text;
    uint32_t hitStart = 0;
    uint32_t hitLength = 0;
};

constexpr uint32_t kContextChars = 20;

// The context of hit in text (n units). Characters are counted as code
// points; the context stops at line feeds and never splits a surrogate pair.
// A hit outside the text gives an empty context.
HitContext hitContext(const char16_t* text, uint32_t n, const SearchHit& hit, uint32_t around = kContextChars);
