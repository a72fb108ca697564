// The PCRE2 16-bit wrapper. Patterns are compiled once, with the JIT when the
// platform has it (several times faster on a whole book); a match that runs
// out of JIT stack is tried again by the interpreter, which keeps its own
// heap. Both honour the match limit, so no pattern runs unbounded.

#include "book/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdio>

namespace {

// Compile options: UTF-16 with Unicode properties, ^ and $ at line ends, and
// texts with lone surrogates searched instead of refused.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF;

bs::wstring pcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n < 0)
        return bs::wstring(u"unknown error");
    return bs::wstring(reinterpret_cast<const char16_t*>(buffer), uint32_t(n));
}

bs::wstring asciiText(const char* s)
{
    bs::wstring out;
    for (; *s; ++s)
        out.append(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

} // namespace

Regex::~Regex() { release(); }

void Regex::release()
{
    pcre2_code_free(code_);
    pcre2_match_context_free(context_);
    code_ = nullptr;
    context_ = nullptr;
    jit_ = false;
}

bool Regex::compile(const char16_t* pattern, uint32_t n, bool caseless)
{
    release();
    error_.clear();
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), n,
                          kCompileOptions | (caseless ? PCRE2_CASELESS : 0), &errorCode, &errorOffset, nullptr);
    if (!code_) {
        char where[48];
        std::snprintf(where, sizeof where, " (at offset %zu)", size_t(errorOffset));
        error_ = pcreMessage(errorCode) + asciiText(where).c_str();
        return false;
    }
    context_ = pcre2_match_context_create(nullptr);
    if (!context_) {
        release();
        error_ = u"out of memory";
        return false;
    }
    pcre2_set_match_limit(context_, kMatchLimit);
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    return true;
}

Regex::Result Regex::find(const char16_t* text, uint32_t n, uint32_t start, uint32_t& matchStart,
                          uint32_t& matchEnd) const
{
    if (!code_) {
        error_ = u"no pattern";
        return Failed;
    }
    if (start > n)
        return NotFound;
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    if (!data) {
        error_ = u"out of memory";
        return Failed;
    }
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text);
    Result result = NotFound;
    while (start <= n) {
        int rc = pcre2_match(code_, subject, n, start, PCRE2_NOTEMPTY, data, context_);
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT && jit_)
            rc = pcre2_match(code_, subject, n, start, PCRE2_NOTEMPTY | PCRE2_NO_JIT, data, context_);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
                error_ = u"the pattern is too complex for this text: it backtracks past the match limit";
            else
                error_ = pcreMessage(rc);
            result = Failed;
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        matchStart = uint32_t(ovector[0]);
        matchEnd = uint32_t(ovector[1]);
        if (matchEnd > matchStart) {
            result = Found;
            break;
        }
        // \K can leave a match that marks no text (a\K reports the empty
        // string after the a): look on past it, never into a surrogate pair.
        start = matchStart + 1;
        if (start < n && text[start] >= 0xDC00 && text[start] < 0xE000 && text[start - 1] >= 0xD800 &&
            text[start - 1] < 0xDC00)
            ++start;
    }
    pcre2_match_data_free(data);
    return result;
}
