// The PCRE2 16-bit wrapper. Patterns are compiled once, with the JIT when the
// platform has it (several times faster on a whole book); a match that runs
// out of JIT stack is tried again by the interpreter, which keeps its own
// heap. Both honour the match limit, so no pattern runs unbounded.

#include "book/Regex.h"

#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstdio>

namespace {

// Compile options: UTF-16 with Unicode properties, ^ and $ at line ends, and
// texts with lone surrogates searched instead of refused.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF;

// Reasons for the errors a reader can make in a pattern, and for the limits
// a match can reach; PCRE2's own messages are English and name its internals.
struct Reason {
    int code;
    const char16_t* text;
};
const Reason kReasons[] = {
    {PCRE2_ERROR_END_BACKSLASH, u"末尾的 \\ 后面缺少字符"},
    {PCRE2_ERROR_END_BACKSLASH_C, u"\\c 后面缺少字符"},
    {PCRE2_ERROR_UNKNOWN_ESCAPE, u"无法识别的转义序列"},
    {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, u"{} 中的次数前大后小"},
    {PCRE2_ERROR_QUANTIFIER_TOO_BIG, u"{} 中的次数太大"},
    {PCRE2_ERROR_MISSING_SQUARE_BRACKET, u"缺少 ]"},
    {PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS, u"[] 中不能用这个转义序列"},
    {PCRE2_ERROR_CLASS_RANGE_ORDER, u"[] 中的范围前大后小"},
    {PCRE2_ERROR_CLASS_INVALID_RANGE, u"[] 中的范围无效"},
    {PCRE2_ERROR_QUANTIFIER_INVALID, u"* + ? 或 {} 前面没有可重复的内容"},
    {PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY, u"(? 后面的写法无法识别"},
    {PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS, u"[:…:] 只能写在 [] 中"},
    {PCRE2_ERROR_UNKNOWN_POSIX_CLASS, u"无法识别的 [:…:] 字符类"},
    {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, u"缺少 )"},
    {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, u"多了一个 )"},
    {PCRE2_ERROR_MISSING_COMMENT_CLOSING, u"注释 (?# 缺少 )"},
    {PCRE2_ERROR_MISSING_CONDITION_CLOSING, u"条件分组缺少 )"},
    {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, u"引用了不存在的分组"},
    {PCRE2_ERROR_ZERO_RELATIVE_REFERENCE, u"分组引用无效"},
    {PCRE2_ERROR_BAD_RELATIVE_REFERENCE, u"分组引用无效"},
    {PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG, u"分组编号太大"},
    {PCRE2_ERROR_MISSING_NAME_TERMINATOR, u"分组名称没有结束"},
    {PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME, u"分组名称重复"},
    {PCRE2_ERROR_INVALID_SUBPATTERN_NAME, u"分组名称无效"},
    {PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED, u"缺少分组名称"},
    {PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG, u"分组名称太长"},
    {PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP, u"括号嵌套太深"},
    {PCRE2_ERROR_PATTERN_TOO_LARGE, u"表达式太长"},
    {PCRE2_ERROR_PATTERN_TOO_COMPLICATED, u"表达式太复杂"},
    {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, u"向后查找 (?<= (?<! 的长度必须固定"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_LONG, u"向后查找太长"},
    {PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED, u"向后查找太复杂"},
    {PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY, u"\\p 或 \\P 的写法有误"},
    {PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY, u"无法识别的 Unicode 属性"},
    {PCRE2_ERROR_CODE_POINT_TOO_BIG, u"字符编码超出范围"},
    {PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG, u"字符编码超出范围"},
    {PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT, u"字符编码无效"},
    {PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS, u"缺少八进制或十六进制数字"},
    {PCRE2_ERROR_INVALID_HEXADECIMAL, u"十六进制数字无效"},
    {PCRE2_ERROR_INVALID_OCTAL, u"八进制数字无效"},
    {PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE, u"\\o 后面缺少 {"},
    {PCRE2_ERROR_BACKSLASH_G_SYNTAX, u"\\g 的写法有误"},
    {PCRE2_ERROR_BACKSLASH_K_SYNTAX, u"\\k 的写法有误"},
    {PCRE2_ERROR_BACKSLASH_N_IN_CLASS, u"[] 中不能用 \\N"},
    {PCRE2_ERROR_VERB_UNKNOWN, u"无法识别的 (*…)"},
    {PCRE2_ERROR_UTF16_ERR1, u"表达式中有不成对的代理字符"},
    {PCRE2_ERROR_UTF16_ERR2, u"表达式中有不成对的代理字符"},
    {PCRE2_ERROR_UTF16_ERR3, u"表达式中有不成对的代理字符"},
    {PCRE2_ERROR_HEAP_FAILED, u"内存不足"},
    {PCRE2_ERROR_NOMEMORY, u"内存不足"},
    {PCRE2_ERROR_MATCHLIMIT, u"回溯次数超出上限"},
    {PCRE2_ERROR_DEPTHLIMIT, u"回溯次数超出上限"},
    {PCRE2_ERROR_HEAPLIMIT, u"回溯次数超出上限"},
};

void appendNumber(bs::wstring& s, uint64_t n)
{
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
    for (int i = 0; i < length; ++i)
        s.append(char16_t(digits[i]));
}

// Where a compile error was found, for a reader: the character (a surrogate
// pair counts once) at unit offset `at` of the pattern, or its end.
bs::wstring placeInPattern(const char16_t* pattern, uint32_t n, uint32_t at)
{
    if (at >= n)
        return bs::wstring(u"（在末尾）");
    uint64_t character = 1; // the one at `at`, after those before it
    for (uint32_t i = 0; i < at; ++i) {
        const bool secondOfPair = i > 0 && pattern[i] >= 0xDC00 && pattern[i] < 0xE000 && pattern[i - 1] >= 0xD800 &&
                                  pattern[i - 1] < 0xDC00;
        if (!secondOfPair)
            ++character;
    }
    bs::wstring place(u"（第 ");
    appendNumber(place, character);
    place.append(u" 个字符处）");
    return place;
}

} // namespace

bs::wstring Regex::reasonFor(int code)
{
    for (const Reason& r : kReasons)
        if (r.code == code)
            return bs::wstring(r.text);
    return bs::wstring(code > 0 ? u"表达式写法有误" : u"匹配出错");
}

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
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), n, kCompileOptions | (caseless ? PCRE2_CASELESS : 0),
                          &errorCode, &errorOffset, nullptr);
    if (!code_) {
        error_ = reasonFor(errorCode);
        error_.append(placeInPattern(pattern, n, uint32_t(errorOffset)));
        return false;
    }
    context_ = pcre2_match_context_create(nullptr);
    if (!context_) {
        release();
        error_ = reasonFor(PCRE2_ERROR_NOMEMORY);
        return false;
    }
    pcre2_set_match_limit(context_, kMatchLimit);
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    return true;
}

uint32_t Regex::groupCount() const
{
    uint32_t count = 0;
    if (code_)
        pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}

namespace {

// Whether u has other cases that a caseless pattern would match as well: the
// letters of the scripts before CJK, and the full-width Latin ones.
bool hasCase(uint32_t u)
{
    return (u < 0x80 && ((u | 0x20) >= 'a' && (u | 0x20) <= 'z')) || (u >= 0xB5 && u < 0x2E80) ||
           (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

} // namespace

bool Regex::requiredUnit(char16_t& unit) const
{
    if (!code_)
        return false;
    const std::pair<uint32_t, uint32_t> kinds[] = {{PCRE2_INFO_FIRSTCODETYPE, PCRE2_INFO_FIRSTCODEUNIT},
                                                   {PCRE2_INFO_LASTCODETYPE, PCRE2_INFO_LASTCODEUNIT}};
    for (const auto& kind : kinds) {
        uint32_t type = 0, value = 0;
        if (pcre2_pattern_info(code_, kind.first, &type) == 0 && type == 1 &&
            pcre2_pattern_info(code_, kind.second, &value) == 0 && value <= 0xFFFF && !hasCase(value)) {
            unit = char16_t(value);
            return true;
        }
    }
    return false;
}

Regex::Result Regex::findInto(const char16_t* text, uint32_t n, uint32_t start, bool allGroups,
                              const std::function<void(void*)>& took) const
{
    if (!code_) {
        error_ = u"没有可用的表达式";
        return Failed;
    }
    if (start > n)
        return NotFound;
    pcre2_match_data* data = allGroups ? pcre2_match_data_create_from_pattern(code_, nullptr)
                                       : pcre2_match_data_create(1, nullptr);
    if (!data) {
        error_ = reasonFor(PCRE2_ERROR_NOMEMORY);
        return Failed;
    }
    const Result result = match(text, n, start, data);
    if (result == Found)
        took(data);
    pcre2_match_data_free(data);
    return result;
}

Regex::Result Regex::find(const char16_t* text, uint32_t n, uint32_t start, uint32_t& matchStart,
                          uint32_t& matchEnd) const
{
    return findInto(text, n, start, false, [&](void* found) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(static_cast<pcre2_match_data*>(found));
        matchStart = uint32_t(ovector[0]);
        matchEnd = uint32_t(ovector[1]);
    });
}

Regex::Result Regex::find(const char16_t* text, uint32_t n, uint32_t start, std::vector<uint32_t>& groups) const
{
    groups.clear();
    return findInto(text, n, start, true, [&](void* found) {
        pcre2_match_data* data = static_cast<pcre2_match_data*>(found);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        const uint32_t pairs = groupCount() + 1;
        const uint32_t have = pcre2_get_ovector_count(data);
        groups.reserve(size_t(2) * pairs);
        for (size_t i = 0; i < pairs; ++i) {
            const bool set = i < have && ovector[2 * i] != PCRE2_UNSET && ovector[2 * i] <= ovector[2 * i + 1];
            groups.push_back(set ? uint32_t(ovector[2 * i]) : kUnset);
            groups.push_back(set ? uint32_t(ovector[2 * i + 1]) : kUnset);
        }
    });
}

Regex::Result Regex::match(const char16_t* text, uint32_t n, uint32_t start, void* matchData) const
{
    pcre2_match_data* data = static_cast<pcre2_match_data*>(matchData);
    const PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text);
    while (start <= n) {
        int rc = pcre2_match(code_, subject, n, start, PCRE2_NOTEMPTY, data, context_);
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT && jit_)
            rc = pcre2_match(code_, subject, n, start, PCRE2_NOTEMPTY | PCRE2_NO_JIT, data, context_);
        if (rc == PCRE2_ERROR_NOMATCH)
            return NotFound;
        if (rc < 0) {
            error_ = reasonFor(rc);
            return Failed;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        const uint32_t matchStart = uint32_t(ovector[0]);
        if (uint32_t(ovector[1]) > matchStart)
            return Found;
        // \K can leave a match that marks no text (a\K reports the empty
        // string after the a): look on past it, never into a surrogate pair.
        start = matchStart + 1;
        if (start < n && text[start] >= 0xDC00 && text[start] < 0xE000 && text[start - 1] >= 0xD800 &&
            text[start - 1] < 0xDC00)
            ++start;
    }
    return NotFound;
}
