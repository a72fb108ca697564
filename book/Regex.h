#pragma once
// Regex: a regular expression over UTF-16 text, on the PCRE2 16-bit library.
//
// Patterns are Perl-compatible, read as UTF-16 with Unicode properties (\w
// and \d know CJK and full-width digits), and ^ and $ match at the start and
// end of every line. A text may hold lone surrogates: they match nothing but
// themselves and never make a match fail.
//
// Every failure is told in the reader's language: error() is a short Chinese
// reason (reasonFor), with the place in the pattern for a compile error, so
// the find bar, the chapter rules and the command line all say the same.
//
// Matching is bounded: a match limit stops patterns that backtrack without
// end (nested repeats such as (a+)+b), and find then gives Failed with a
// reason in error() instead of running for minutes. A match is never empty.
// find writes error() when it fails, so one object serves one thread at a time.

#include "foundation/bs/String.h"

#include <cstdint>
#include <functional>
#include <vector>

struct pcre2_real_code_16;
struct pcre2_real_match_context_16;

class Regex {
public:
    Regex() = default;
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Compiles the n units of pattern; caseless folds case by Unicode's
    // rules. False when the pattern is invalid: error() says why and where.
    bool compile(const char16_t* pattern, uint32_t n, bool caseless);
    // Why the last compile or find failed; empty when nothing failed.
    const bs::wstring& error() const { return error_; }
    // The short Chinese reason for a PCRE2 error code: a compile error
    // (101-199) or a match error (negative); a code without a reason of its
    // own gets a general one.
    static bs::wstring reasonFor(int code);

    enum Result { Found, NotFound, Failed }; // Failed: match limit hit or other matching error

    // Finds the first match in text[start, n) (the units before start are
    // seen by lookbehinds and \b). On Found, [matchStart, matchEnd) is the
    // match, never empty.
    Result find(const char16_t* text, uint32_t n, uint32_t start, uint32_t& matchStart, uint32_t& matchEnd) const;
    // As find, with the ranges of the pattern's groups too: on Found,
    // groups[2i] and groups[2i + 1] bound group i (0: the whole match), both
    // kUnset for a group that took no part; groupCount() + 1 pairs.
    Result find(const char16_t* text, uint32_t n, uint32_t start, std::vector<uint32_t>& groups) const;
    // The number of capturing groups of the compiled pattern.
    uint32_t groupCount() const;
    // A code unit that every match of the compiled pattern holds, as PCRE2
    // works it out (its first or its rightmost fixed unit); false when there
    // is none. PCRE2 does not say whether a unit is matched caselessly, so
    // a unit that has case counts as none.
    bool requiredUnit(char16_t& unit) const;
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;

    // The most backtracking steps one find may take before it gives up.
    static constexpr uint32_t kMatchLimit = 1000000;

private:
    void release();
    // The first non-empty match at or after start into data (PCRE2's match
    // data, as void to keep its header out of this one).
    Result match(const char16_t* text, uint32_t n, uint32_t start, void* data) const;
    // match into fresh match data (room for every group when allGroups, else
    // for the whole match); took(data) reads a match found.
    Result findInto(const char16_t* text, uint32_t n, uint32_t start, bool allGroups,
                    const std::function<void(void*)>& took) const;

    pcre2_real_code_16* code_ = nullptr;
    pcre2_real_match_context_16* context_ = nullptr;
    bool jit_ = false;
    mutable bs::wstring error_; // find reports its failures here too
};
