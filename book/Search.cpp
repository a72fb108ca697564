// Literal search is a filter and a check. The query is folded once; the filter
// then looks at 32 text units at a time and keeps only the positions whose
// unit is in the class of the query's first unit AND whose unit m - 1 further
// on is in the class of its last unit (each class is the handful of raw units
// that fold to that unit: 孙 and 孫, a A ａ Ａ). Comparing two positions
// removes almost every false candidate, so the whole-query check through the
// fold table runs rarely, and the scan runs at memory speed. Regular
// expressions go to PCRE2 range by range.

#include "book/Search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

#if defined(__SSE2__)
// All ones in each of the 8 units at p that is in set.
inline __m128i classEq(const char16_t* p, const __m128i* set, uint32_t count)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i eq = _mm_cmpeq_epi16(v, set[0]);
    for (uint32_t c = 1; c < count; ++c)
        eq = _mm_or_si128(eq, _mm_cmpeq_epi16(v, set[c]));
    return eq;
}

// One bit per unit of the 32 units at p: set when the unit is in set. The
// 16-bit compare results are packed to bytes (all ones stay all ones), so
// one movemask covers 16 units.
inline uint32_t blockMask(const char16_t* p, const __m128i* set, uint32_t count)
{
    const __m128i low = _mm_packs_epi16(classEq(p, set, count), classEq(p + 8, set, count));
    const __m128i high = _mm_packs_epi16(classEq(p + 16, set, count), classEq(p + 24, set, count));
    return uint32_t(_mm_movemask_epi8(low)) | uint32_t(_mm_movemask_epi8(high)) << 16;
}
#endif

} // namespace

SearchQuery::SearchQuery() = default;
SearchQuery::~SearchQuery() = default;

bool SearchQuery::prepare(const char16_t* query, uint32_t n, const SearchOptions& options)
{
    kind_ = Nothing;
    folded_.clear();
    fold_.reset();
    if (n == 0)
        return true;
    if (options.regex) {
        if (!regex_.compile(query, n, !options.matchCase))
            return false;
        kind_ = Pattern;
        return true;
    }
    for (uint32_t i = 0; i < n; ++i)
        if (query[i] == u'\n')
            return true; // lines never join in the buffer
    fold_ = std::make_unique<SearchFold>(options.matchCase, options.foldWidth, options.foldChinese);
    folded_.setCapacity(n + 1);
    for (uint32_t i = 0; i < n; ++i)
        folded_.append((*fold_)(query[i]));
    firstCount_ = fold_->unitsFoldingTo(folded_[0], first_, kMaxClass);
    lastCount_ = fold_->unitsFoldingTo(folded_[n - 1], last_, kMaxClass);
    wideClasses_ = firstCount_ > kMaxClass || lastCount_ > kMaxClass;
    kind_ = Literal;
    return true;
}

SearchQuery::Status SearchQuery::scan(const char16_t* text, uint32_t n, uint32_t from, uint32_t to,
                                      bs::array<SearchHit>& hits, uint32_t& resume) const
{
    if (to > n)
        to = n;
    resume = to;
    if (from >= to)
        return Done;
    if (kind_ == Literal)
        scanLiteral(text, n, from, to, hits, resume);
    else if (kind_ == Pattern)
        return scanPattern(text, from, to, hits);
    return Done;
}

bool SearchQuery::literalAt(const char16_t* text, uint32_t n, uint32_t at) const
{
    const uint32_t m = folded_.length();
    const SearchFold& fold = *fold_;
    for (uint32_t j = 0; j < m; ++j)
        if (fold(text[at + j]) != folded_[j])
            return false;
    // Never half a surrogate pair at either end.
    if (at > 0 && isLow(text[at]) && isHigh(text[at - 1]))
        return false;
    if (at + m < n && isHigh(text[at + m - 1]) && isLow(text[at + m]))
        return false;
    return true;
}

void SearchQuery::scanLiteral(const char16_t* text, uint32_t n, uint32_t from, uint32_t to, bs::array<SearchHit>& hits,
                              uint32_t& resume) const
{
    const uint32_t m = folded_.length();
    if (n < m)
        return;
    // Hits start in [from, end).
    const uint32_t end = to < n - m + 1 ? to : n - m + 1;
    uint32_t next = from; // a new hit starts here or later: hits never overlap
    uint32_t i = from;
#if defined(__SSE2__)
    if (!wideClasses_) {
        constexpr uint32_t kBlock = 32;
        __m128i first[kMaxClass], last[kMaxClass];
        for (uint32_t c = 0; c < firstCount_; ++c)
            first[c] = _mm_set1_epi16(short(first_[c]));
        for (uint32_t c = 0; c < lastCount_; ++c)
            last[c] = _mm_set1_epi16(short(last_[c]));
        const uint32_t back = m - 1;
        // i + kBlock <= end keeps the last unit's loads inside the text:
        // i + back + kBlock <= n.
        while (i + kBlock <= end) {
            uint32_t mask = blockMask(text + i, first, firstCount_);
            if (mask && back)
                mask &= blockMask(text + i + back, last, lastCount_);
            while (mask) {
                const uint32_t p = i + uint32_t(__builtin_ctz(mask));
                mask &= mask - 1;
                if (p >= next && literalAt(text, n, p)) {
                    hits.append(SearchHit{p, m});
                    next = p + m;
                }
            }
            i += kBlock;
            if (i < next)
                i = next;
        }
    }
#endif
    if (i < next)
        i = next;
    const SearchFold& fold = *fold_;
    const char16_t head = folded_[0];
    while (i < end) {
        if (fold(text[i]) == head && literalAt(text, n, i)) {
            hits.append(SearchHit{i, m});
            i += m;
            next = i;
        } else {
            ++i;
        }
    }
    if (next > resume)
        resume = next;
}

SearchQuery::Status SearchQuery::scanPattern(const char16_t* text, uint32_t from, uint32_t to,
                                             bs::array<SearchHit>& hits) const
{
    uint32_t pos = from;
    while (pos < to) {
        uint32_t matchStart = 0;
        uint32_t matchEnd = 0;
        const Regex::Result r = regex_.find(text, to, pos, matchStart, matchEnd);
        if (r == Regex::NotFound)
            break;
        if (r == Regex::Failed)
            return Failed;
        uint32_t lineFeed = matchStart;
        while (lineFeed < matchEnd && text[lineFeed] != u'\n')
            ++lineFeed;
        if (lineFeed < matchEnd) {
            // The match runs over a line feed: match again within the line
            // it starts in, and go on after that line when nothing is there.
            if (lineFeed > matchStart) {
                const Regex::Result again = regex_.find(text, lineFeed, matchStart, matchStart, matchEnd);
                if (again == Regex::Failed)
                    return Failed;
                if (again == Regex::Found) {
                    hits.append(SearchHit{matchStart, matchEnd - matchStart});
                    pos = matchEnd;
                    continue;
                }
            }
            pos = lineFeed + 1;
            continue;
        }
        hits.append(SearchHit{matchStart, matchEnd - matchStart});
        pos = matchEnd;
    }
    return Done;
}

uint32_t firstHitAtOrAfter(const bs::array<SearchHit>& hits, uint32_t offset)
{
    uint32_t lo = 0;
    uint32_t hi = hits.count();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (hits[mid].offset < offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

HitContext hitContext(const char16_t* text, uint32_t n, const SearchHit& hit, uint32_t around)
{
    HitContext out;
    if (hit.offset > n || hit.length > n - hit.offset)
        return out;
    uint32_t begin = hit.offset;
    for (uint32_t count = 0; begin > 0 && count < around && text[begin - 1] != u'\n'; ++count) {
        --begin;
        if (begin > 0 && isLow(text[begin]) && isHigh(text[begin - 1]))
            --begin;
    }
    uint32_t end = hit.offset + hit.length;
    for (uint32_t count = 0; end < n && count < around && text[end] != u'\n'; ++count) {
        ++end;
        if (end < n && isHigh(text[end - 1]) && isLow(text[end]))
            ++end;
    }
    out.text = bs::wstring(text + begin, end - begin);
    out.hitStart = hit.offset - begin;
    out.hitLength = hit.length;
    return out;
}
