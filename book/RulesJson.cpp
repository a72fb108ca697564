// Replacement rules to and from JSON. The text is decoded from UTF-8 first
// and read as UTF-16, so that the fields kept as they stand are slices of it
// and strings need no second conversion.

#include "book/RulesJson.h"

#include "foundation/io/TextCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Values nested deeper than this (inside fields this reader does not know)
// are refused rather than followed.
constexpr int kDepthLimit = 64;

bool isJsonSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

void appendNumber(bs::wstring& s, uint64_t n)
{
    const std::string digits = std::to_string(n);
    for (char d : digits)
        s.append(char16_t(d));
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A strict JSON reader over UTF-16 text.
class JsonReader {
public:
    JsonReader(const char16_t* s, uint32_t n) : s_(s), n_(n) {}

    uint32_t pos() const { return pos_; }
    const bs::wstring& error() const { return error_; }
    // Only the first failure is kept, so a caller's general message after an inner specific one
    // does not replace it; the line is 1 plus the line feeds before pos_, e.g. a failure after two
    // line feeds reads 第 3 行. It always answers false, so callers can write return fail(...).
    bool fail(const char16_t* what)
    {
        if (error_.empty()) {
            uint64_t line = 1;
            for (uint32_t i = 0; i < pos_ && i < n_; ++i)
                line += s_[i] == u'\n';
            error_ = u"第 ";
            appendNumber(error_, line);
            error_.append(u" 行：");
            error_.append(what);
        }
        return false;
    }
    void space()
    {
        while (pos_ < n_ && isJsonSpace(s_[pos_]))
            ++pos_;
    }
    bool atEnd() const { return pos_ >= n_; }
    // At the end this gives 0, which no token starts with, so running out of text reads as a
    // mismatch rather than a read past n_.
    char16_t peek() const { return pos_ < n_ ? s_[pos_] : 0; }
    // Whitespace is skipped even when c is not there, and c is taken only when it stands next.
    bool take(char16_t c)
    {
        space();
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

    bool string(bs::wstring& out);
    bool number(double& out);
    bool literal(const char16_t* word);
    bool skipValue(int depth);

private:
    bool escape(bs::wstring& out);
    bool skipContainer(char16_t close, int depth);

    const char16_t* s_;
    uint32_t n_;
    uint32_t pos_ = 0;
    bs::wstring error_;
};

// On failure out holds what was read so far; pos_ is left at the fault, which is where fail()
// counts the line from.
bool JsonReader::string(bs::wstring& out)
{
    out.clear();
    space();
    if (peek() != u'"')
        return fail(u"这里应是一个带引号的字符串");
    ++pos_;
    while (pos_ < n_) {
        const char16_t c = s_[pos_];
        if (c == u'"') {
            ++pos_;
            return true;
        }
        // JSON requires units below U+0020 to be escaped, so a raw tab or line feed inside a
        // string is refused.
        if (c < 0x20)
            return fail(u"字符串中有未转义的控制字符");
        if (c == u'\\') {
            if (!escape(out))
                return false;
            continue;
        }
        out.append(c);
        ++pos_;
    }
    return fail(u"字符串没有结束");
}

bool JsonReader::escape(bs::wstring& out)
{
    ++pos_; // the backslash
    const char16_t e = peek();
    const char16_t* const from = u"\"\\/bfnrt";
    const char16_t* const to = u"\"\\/\b\f\n\r\t";
    for (int i = 0; from[i]; ++i)
        if (e == from[i]) {
            out.append(to[i]);
            ++pos_;
            return true;
        }
    if (e != u'u')
        return fail(u"无法识别的转义 \\");
    // pos_ is at the u, so its four digits are pos_+1 to pos_+4, and pos_+4 must still be inside
    // the text.
    if (pos_ + 4 >= n_)
        return fail(u"\\u 后面应有四位十六进制数字");
    int value = 0;
    for (uint32_t k = pos_ + 1; k <= pos_ + 4; ++k) {
        const int h = hexValue(s_[k]);
        if (h < 0)
            return fail(u"\\u 后面应有四位十六进制数字");
        value = value * 16 + h;
    }
    out.append(char16_t(value));
    pos_ += 5;
    return true;
}

// A leading 0 takes no more digits, so for 01 the 0 is read and the 1 is left for the caller,
// which then refuses it as a missing comma. Only ASCII signs and digits are taken, so each unit
// narrows to a char unchanged.
bool JsonReader::number(double& out)
{
    space();
    const uint32_t start = pos_;
    auto digits = [&] {
        const uint32_t from = pos_;
        while (pos_ < n_ && s_[pos_] >= u'0' && s_[pos_] <= u'9')
            ++pos_;
        return pos_ > from;
    };
    if (peek() == u'-')
        ++pos_;
    if (peek() == u'0')
        ++pos_;
    else if (!digits())
        return fail(u"这里应是一个数");
    // The comma expression takes the point first and then requires at least one digit after it, so
    // 1. is refused.
    if (peek() == u'.' && (++pos_, !digits()))
        return fail(u"小数点后面缺少数字");
    if (peek() == u'e' || peek() == u'E') {
        ++pos_;
        if (peek() == u'+' || peek() == u'-')
            ++pos_;
        if (!digits())
            return fail(u"指数缺少数字");
    }
    std::string ascii;
    for (uint32_t i = start; i < pos_; ++i)
        ascii += char(s_[i]);
    out = std::strtod(ascii.c_str(), nullptr);
    return true;
}

// A word that does not match sets no error and moves nothing, so callers can try one word after
// another; what follows the word is not looked at here.
bool JsonReader::literal(const char16_t* word)
{
    space();
    uint32_t k = 0;
    while (word[k] && pos_ + k < n_ && s_[pos_ + k] == word[k])
        ++k;
    if (word[k])
        return false;
    pos_ += k;
    return true;
}

// Checks and passes over one value without keeping it; depth rises by one per container, so more
// than kDepthLimit levels of nesting are refused.
bool JsonReader::skipValue(int depth)
{
    if (depth > kDepthLimit)
        return fail(u"嵌套太深");
    space();
    const char16_t c = peek();
    if (c == u'"') {
        bs::wstring scratch;
        return string(scratch);
    }
    if (c == u'{')
        return skipContainer(u'}', depth);
    if (c == u'[')
        return skipContainer(u']', depth);
    // A token that is none of these words falls through to number(), whose message then names it
    // as not a number.
    if (literal(u"true") || literal(u"false") || literal(u"null"))
        return true;
    double scratch;
    return number(scratch);
}

// pos_ is on the opening bracket; an empty container is accepted, and in an object each value
// needs a quoted key and a colon before it.
bool JsonReader::skipContainer(char16_t close, int depth)
{
    ++pos_;
    if (take(close))
        return true;
    do {
        if (close == u'}') {
            bs::wstring key;
            if (!string(key))
                return false;
            if (!take(u':'))
                return fail(u"字段名后面缺少 :");
        }
        if (!skipValue(depth + 1))
            return false;
    } while (take(u','));
    return take(close) || fail(close == u'}' ? u"缺少 , 或 }" : u"缺少 , 或 ]");
}

} // namespace

// ---- Rules from JSON ---------------------------------------------------------

namespace {

// A null becomes the empty string; the quote is checked here so that a wrong type gets the field's
// own message rather than string()'s.
bool readStringField(JsonReader& in, bs::wstring& out, const char16_t* failure)
{
    if (in.literal(u"null")) {
        out.clear();
        return true;
    }
    in.space();
    return in.peek() == u'"' ? in.string(out) : in.fail(failure);
}

bool readBoolField(JsonReader& in, bool& out, const char16_t* failure)
{
    if (in.literal(u"true"))
        out = true;
    else if (in.literal(u"false"))
        out = false;
    else
        return in.fail(failure);
    return true;
}

// The first unit is checked before number() so that true or a string in order gets this field's
// message.
bool readOrderField(JsonReader& in, int32_t& out)
{
    in.space();
    const char16_t c = in.peek();
    if (c != u'-' && !(c >= u'0' && c <= u'9'))
        return in.fail(u"字段 order 应是一个数");
    double value = 0;
    if (!in.number(value))
        return false;
    // The value is cut toward zero and held to int32_t's range before the cast, e.g. 2.9 gives 2
    // and -1e12 gives INT32_MIN.
    value = std::trunc(value);
    out = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
    return true;
}

// One field of a rule: a known one into its place, any other kept as it
// stands (its key, a colon, its value) in extra.
bool readField(JsonReader& in, const char16_t* text, uint32_t keyStart, uint32_t keyEnd, const bs::wstring& key,
               ReplaceRule& rule)
{
    const struct {
        const char16_t* key;
        bs::wstring* value;
    } strings[] = {{u"name", &rule.name},
                   {u"group", &rule.group},
                   {u"pattern", &rule.pattern},
                   {u"replacement", &rule.replacement},
                   {u"scope", &rule.scope}};
    // A known key seen twice in one rule takes the later value.
    for (const auto& s : strings)
        if (key == s.key)
            return readStringField(in, *s.value, u"这个字段应是字符串或 null");
    if (key == u"isRegex")
        return readBoolField(in, rule.isRegex, u"字段 isRegex 应是 true 或 false");
    if (key == u"isEnabled")
        return readBoolField(in, rule.enabled, u"字段 isEnabled 应是 true 或 false");
    if (key == u"order")
        return readOrderField(in, rule.order);
    // valueStart is taken after the whitespace, so the kept slice begins at the value itself; the
    // key slice keeps its quotes and escapes as written.
    in.space();
    const uint32_t valueStart = in.pos();
    if (!in.skipValue(1))
        return false;
    // A comma separates kept members, so extra reads as the inside of an object; an unknown key
    // seen twice is kept twice.
    if (!rule.extra.empty())
        rule.extra.append(u',');
    rule.extra.append(text + keyStart, keyEnd - keyStart);
    rule.extra.append(u':');
    rule.extra.append(text + valueStart, in.pos() - valueStart);
    return true;
}

bool readRule(JsonReader& in, const char16_t* text, ReplaceRule& rule)
{
    if (!in.take(u'{'))
        return in.fail(u"数组中的每一项应是一条规则 { … }");
    if (in.take(u'}'))
        return true;
    do {
        in.space();
        // The slice starts at the opening quote because string() skips whitespace only after this
        // position is taken.
        const uint32_t keyStart = in.pos();
        bs::wstring key;
        if (!in.string(key))
            return false;
        const uint32_t keyEnd = in.pos();
        if (!in.take(u':'))
            return in.fail(u"字段名后面缺少 :");
        if (!readField(in, text, keyStart, keyEnd, key, rule))
            return false;
    } while (in.take(u','));
    return in.take(u'}') || in.fail(u"缺少 , 或 }");
}

// The whole text must be one array with nothing but whitespace after it.
bool readRuleArray(JsonReader& in, const char16_t* text, std::vector<ReplaceRule>& rules)
{
    if (!in.take(u'['))
        return in.fail(u"文件应是规则的数组 [ … ]");
    if (!in.take(u']')) {
        do {
            ReplaceRule rule;
            if (!readRule(in, text, rule))
                return false;
            rules.push_back(rule);
        } while (in.take(u','));
        if (!in.take(u']'))
            return in.fail(u"缺少 , 或 ]");
    }
    in.space();
    return in.atEnd() || in.fail(u"数组后面还有多余的内容");
}

} // namespace

bool rulesFromJson(const char* json, size_t n, std::vector<ReplaceRule>& rules, std::vector<RefusedRule>& refused,
                   bs::wstring& error)
{
    rules.clear();
    refused.clear();
    error.clear();
    // The three bytes of a UTF-8 byte-order mark are dropped before decoding.
    if (n >= 3 && static_cast<uint8_t>(json[0]) == 0xEF && static_cast<uint8_t>(json[1]) == 0xBB &&
        static_cast<uint8_t>(json[2]) == 0xBF) {
        json += 3;
        n -= 3;
    }
    bs::wstring text;
    if (!io::utf8ToWide(json, int64_t(n), text)) {
        error = u"文件中有空字节，不是 JSON 文本";
        return false;
    }
    JsonReader in(text.data(), text.length());
    // Rules are read into all first, so on a parse failure rules stays empty as the header
    // promises.
    std::vector<ReplaceRule> all;
    if (!readRuleArray(in, text.data(), all)) {
        error = in.error();
        return false;
    }
    // i is the rule's place in the array, counting the rules kept too, so a refused rule's index
    // points at its place in the file.
    for (uint32_t i = 0; i < all.size(); ++i) {
        const bs::wstring reason = ruleError(all[i]);
        if (reason.empty())
            rules.push_back(all[i]);
        else
            refused.push_back(RefusedRule{i, all[i].name, reason});
    }
    return true;
}

// ---- Rules to JSON -----------------------------------------------------------

namespace {

void appendString(std::u16string& out, const bs::wstring& s)
{
    static const char16_t kHex[] = u"0123456789abcdef";
    out += u'"';
    for (uint32_t i = 0; i < s.length(); ++i) {
        const char16_t c = s[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        const bool paired = (high && i + 1 < s.length() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ||
                            (low && i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF);
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += u"\\n";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c == u'\r') {
            out += u"\\r";
        } else if (c < 0x20 || ((high || low) && !paired)) { // a lone surrogate has no UTF-8 of its own
            out += u"\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
        } else {
            out += c;
        }
    }
    out += u'"';
}

// Whether kept fields read as the members of a JSON object.
bool membersAreJson(const bs::wstring& extra)
{
    // The kept fields are wrapped in braces and read with the same strict reader, which must reach
    // the end with nothing left over.
    std::u16string object = u"{";
    object.append(extra.data(), extra.length());
    object += u'}';
    JsonReader in(object.data(), uint32_t(object.size()));
    if (!in.skipValue(0))
        return false;
    in.space();
    return in.atEnd();
}

} // namespace

std::string rulesToJson(const std::vector<ReplaceRule>& rules)
{
    std::u16string out = u"[";
    for (size_t i = 0; i < rules.size(); ++i) {
        const ReplaceRule& r = rules[i];
        // Each rule starts on its own line with two spaces, and the fields follow in a fixed
        // order.
        out += i ? u",\n  {" : u"\n  {";
        out += u"\"name\":";
        appendString(out, r.name);
        out += u",\"group\":";
        appendString(out, r.group);
        out += u",\"pattern\":";
        appendString(out, r.pattern);
        out += u",\"replacement\":";
        appendString(out, r.replacement);
        out += r.isRegex ? u",\"isRegex\":true" : u",\"isRegex\":false";
        out += r.enabled ? u",\"isEnabled\":true" : u",\"isEnabled\":false";
        out += u",\"scope\":";
        // An empty scope is written as null, which readStringField reads back as empty.
        if (r.scope.empty())
            out += u"null";
        else
            appendString(out, r.scope);
        out += u",\"order\":";
        for (char d : std::to_string(r.order))
            out += char16_t(d);
        // Kept fields that do not read as JSON members are left out, so they cannot make the
        // written array unreadable.
        if (!r.extra.empty() && membersAreJson(r.extra)) {
            out += u',';
            out.append(r.extra.data(), r.extra.length());
        }
        out += u'}';
    }
    // No rules give []; otherwise the closing bracket stands on its own line.
    out += rules.empty() ? u"]\n" : u"\n]\n";
    // Lone surrogates have been escaped by appendString, so what goes to UTF-8 here holds only
    // whole code points.
    return io::wideToUtf8(out.data(), out.size());
}
