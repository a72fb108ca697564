// Replacement rules: making a rule ready (the Java flavour's differences, the
// replacement's group references) and applying an ordered list of them to a
// paragraph with the map from shown units to input units.

#include "book/ReplaceRules.h"

#include "book/Regex.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

bool isHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Letters and '-' are what may follow "(?" as inline flags, so javaFlagProblem also walks over
// turn-offs such as (?i-s).
bool isFlagLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'; }

// True when the n units at part occur anywhere in text. False for an empty part or one longer than
// text, so an empty name never counts as contained.
bool containsText(const bs::wstring& text, const char16_t* part, uint32_t n)
{
    if (n == 0 || n > text.length())
        return false;
    const char16_t* begin = text.data();
    const char16_t* end = begin + text.length();
    return std::search(begin, end, part, part + n) != end;
}

// Scope names may be split by ASCII or full-width commas and semicolons.
bool isScopeSeparator(char16_t c) { return c == u',' || c == u'，' || c == u';' || c == u'；'; }
// Blanks around a scope name include the ideographic space U+3000 as well as space and tab.
bool isScopeBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

// Java's \uXXXX (exactly four hex digits) at p[i]: written as PCRE2's \x{XXXX}.
bool readJavaUnicodeEscape(const bs::wstring& p, uint32_t i, bs::wstring& out)
{
    if (i + 5 >= p.length() || p[i + 1] != u'u')
        return false;
    for (uint32_t k = i + 2; k < i + 6; ++k)
        if (!isHexDigit(p[k]))
            return false;
    out.append(u"\\x{");
    out.append(p.data() + i + 2, 4);
    out.append(u'}');
    return true;
}

// The inline flags of a group opening "(?" at p[i]: a reason when Java reads
// one of them otherwise (or PCRE2 has none such), else empty.
const char16_t* javaFlagProblem(const bs::wstring& p, uint32_t i)
{
    // Starts after "(?" and stops at the first unit that is not a flag letter, such as ':' or ')'.
    // Flag letters other than U, u and d pass here and are judged by PCRE2 when the result
    // compiles.
    uint32_t k = i + 2;
    while (k < p.length() && isFlagLetter(p[k])) {
        if (p[k] == u'U')
            return u"(?U) 在 Java 中表示 Unicode 字符类，这里却表示非贪婪匹配，请去掉它";
        if (p[k] == u'u' || p[k] == u'd')
            return u"(?u) 和 (?d) 是 Java 的写法，这里不支持，请去掉它们";
        ++k;
    }
    return nullptr;
}

} // namespace

namespace {

// Copies the escape at p[i] (a backslash with what follows) into pcre and
// returns where the pattern goes on: Java's \uXXXX as PCRE2's \x{XXXX}, a
// quoted \Q…\E whole (nothing inside is special), any other escape as it is.
uint32_t copyEscape(const bs::wstring& p, uint32_t i, bs::wstring& pcre)
{
    const uint32_t n = p.length();
    if (readJavaUnicodeEscape(p, i, pcre))
        return i + 6;
    uint32_t e = i + 2;
    // Example: "\Qa.b\E" at i = 0 stops e on the backslash at 5, then steps past the E to 7,
    // copying all seven units. A \Q with no \E copies the rest of the pattern.
    if (p[i + 1] == u'Q') {
        while (e < n && !(p[e] == u'\\' && e + 1 < n && p[e + 1] == u'E'))
            ++e;
        e = e < n ? e + 2 : n;
    }
    // Copying the whole escape keeps an escaped [, ] or ( from changing the class state in
    // pcreFromJavaPattern.
    pcre.append(p.data() + i, e - i);
    return e;
}

// Inside a character class: a reason when p[i] starts what Java reads
// otherwise (a nested class, an intersection), else null.
const char16_t* classProblem(const bs::wstring& p, uint32_t i)
{
    // Only a doubled & is refused; a single & passes as a member.
    const bool next = i + 1 < p.length();
    if (p[i] == u'&' && next && p[i + 1] == u'&')
        return u"Java 的字符类交集 && 这里不支持：& 会被当作普通字符";
    if (p[i] == u'[')
        return u"Java 的字符类中可以嵌套 [ ]，这里不能：[ 要写成 \\[";
    return nullptr;
}

// Copies the POSIX class [:name:] at p[i] (inside a character class) and
// returns where the pattern goes on.
uint32_t copyPosixClass(const bs::wstring& p, uint32_t i, bs::wstring& pcre)
{
    // Example: at "[:alpha:]" e starts on the a, stops on the ':' before ']' and ends one past it.
    // The inner ] therefore does not close the enclosing class, and its [ is not taken for a
    // nested class. With no ":]" the rest of the pattern is copied.
    const uint32_t n = p.length();
    uint32_t e = i + 2;
    while (e + 1 < n && !(p[e] == u':' && p[e + 1] == u']'))
        ++e;
    e = e + 1 < n ? e + 2 : n;
    pcre.append(p.data() + i, e - i);
    return e;
}

} // namespace

// Copies p unit by unit into pcre and stops at the first construct that Java reads differently. On
// false, reason holds the message and pcre holds only what was copied so far. Escapes are handled
// before any class test, so \[ and \] never open or close a class.
bool pcreFromJavaPattern(const bs::wstring& p, bs::wstring& pcre, bs::wstring& reason)
{
    pcre.clear();
    reason.clear();
    pcre.setCapacity(p.length() + 1);
    const uint32_t n = p.length();
    bool inClass = false;
    uint32_t classBody = 0; // where the class's members begin: a ] right there is one of them
    for (uint32_t i = 0; i < n;) {
        // A backslash that is the pattern's last unit falls through and is copied alone, leaving
        // Regex::compile to report it.
        if (p[i] == u'\\' && i + 1 < n) {
            i = copyEscape(p, i, pcre);
            continue;
        }
        const char16_t* problem = nullptr;
        // This is checked before classProblem, which would otherwise refuse the [ of a POSIX class
        // as a nested class.
        if (inClass && p[i] == u'[' && i + 1 < n && p[i + 1] == u':') {
            i = copyPosixClass(p, i, pcre);
            continue;
        }
        if (inClass) {
            problem = classProblem(p, i);
            // Example: in "[]a]" classBody is 1, so the ] at 1 is a member and the ] at 3 ends the
            // class. In "[^]a]" classBody is 2 for the same reason.
            if (p[i] == u']' && i > classBody)
                inClass = false;
        } else if (p[i] == u'[') {
            inClass = true;
            classBody = i + 1 < n && p[i + 1] == u'^' ? i + 2 : i + 1;
        } else if (p[i] == u'(' && i + 1 < n && p[i + 1] == u'?') {
            // Inline flags are checked only outside classes, where "(?" opens a group.
            problem = javaFlagProblem(p, i);
        }
        if (problem) {
            reason = problem;
            return false;
        }
        pcre.append(p[i]);
        ++i;
    }
    return true;
}

// ---- Rules ------------------------------------------------------------------

bool ReplaceRule::operator==(const ReplaceRule& o) const
{
    return name == o.name && group == o.group && pattern == o.pattern && replacement == o.replacement &&
           isRegex == o.isRegex && enabled == o.enabled && order == o.order && scope == o.scope && extra == o.extra;
}

// Splits scope on separators and trims blanks from each name's ends; blanks inside a name stay.
// The rule applies when any name is a substring of the title or the file name. A scope with no
// names at all, such as an empty one or ", ;", applies everywhere. One whose names all miss
// applies nowhere.
bool ReplaceRule::appliesTo(const bs::wstring& title, const bs::wstring& fileName) const
{
    bool anyName = false;
    const uint32_t n = scope.length();
    for (uint32_t i = 0; i < n;) {
        while (i < n && (isScopeSeparator(scope[i]) || isScopeBlank(scope[i])))
            ++i;
        uint32_t e = i;
        while (e < n && !isScopeSeparator(scope[e]))
            ++e;
        uint32_t last = e;
        while (last > i && isScopeBlank(scope[last - 1]))
            --last;
        if (last > i) {
            anyName = true;
            if (containsText(title, scope.data() + i, last - i) || containsText(fileName, scope.data() + i, last - i))
                return true;
        }
        i = e;
    }
    return !anyName;
}

// Gives an empty string when the rule compiles. The matcher serves only for the check.
bs::wstring ruleError(const ReplaceRule& rule)
{
    RuleMatcher matcher;
    return matcher.compile(rule) ? bs::wstring() : matcher.error();
}

// Seven regex suggestions, all disabled, numbered 1 to 7 in table order. The last one's $1 keeps a
// single mark of a repeated punctuation run.
std::vector<ReplaceRule> suggestedRules()
{
    struct Suggestion {
        const char16_t* name;
        const char16_t* pattern;
        const char16_t* replacement;
    };
    static const Suggestion kSuggested[] = {
        {u"站点首发声明", uR"re(本书由.{1,20}?首发)re", u""},
        {u"手机访问提示", uR"re(手机用户请(?:浏览|访问|到).{0,40}?(?:阅读|访问|网址)[^。\n]{0,20})re", u""},
        {u"网址",
         uR"re((?:https?://)?(?:www|wap|m)\.[A-Za-z0-9-]+\.(?:com|net|org|cc|cn|la|info|me)(?:/[\x21-\x7e]*)?)re", u""},
        {u"本章完", uR"re(^\s*[（(]本章完[)）]\s*$)re", u""},
        {u"求票求收藏", uR"re(^\s*求(?:月票|推荐票|推荐|收藏|订阅|打赏).{0,30}$)re", u""},
        {u"成串星号", uR"re([＊*]{4,})re", u"＊＊＊"},
        {u"重复标点", uR"re(([，。、；：])\1+)re", u"$1"},
    };
    std::vector<ReplaceRule> rules;
    int32_t order = 0;
    for (const Suggestion& s : kSuggested) {
        ReplaceRule rule;
        rule.name = s.name;
        rule.group = u"推荐";
        rule.pattern = s.pattern;
        rule.replacement = s.replacement;
        rule.isRegex = true;
        rule.enabled = false;
        rule.order = ++order;
        rules.push_back(rule);
    }
    return rules;
}

// ---- Making a rule ready ----------------------------------------------------

RuleMatcher::RuleMatcher() = default;
RuleMatcher::~RuleMatcher() = default;

namespace {

// The parts of an expression's replacement, as Java reads it: $n names
// group n (further digits are taken while the number stays a group of the
// expression), \ takes the next character as it is. False with a reason
// for what Java refuses too.
using Part = RuleMatcher::Part;

// Example with 12 groups: "$123" reads as $12 followed by a literal 3, since 123 exceeds 12. With
// 3 groups, "$10" is $1 followed by a literal 0, and "$5" is refused. $0, the whole match, is
// always accepted. Consecutive plain units gather into one literal part through flush.
bool readReplacement(const bs::wstring& r, uint32_t groups, std::vector<Part>& parts, bs::wstring& reason)
{
    const uint32_t n = r.length();
    bs::wstring literal;
    auto flush = [&] {
        if (!literal.empty())
            parts.push_back(Part{RuleMatcher::kLiteral, literal});
        literal.clear();
    };
    for (uint32_t i = 0; i < n;) {
        const char16_t c = r[i];
        if (c == u'\\') {
            if (i + 1 >= n) {
                reason = u"替换文本末尾的 \\ 后面缺少字符";
                return false;
            }
            literal.append(r[i + 1]);
            i += 2;
        } else if (c == u'$') {
            if (i + 1 >= n || !isDigit(r[i + 1])) {
                reason = u"替换文本中的 $ 后面应是分组编号（$ 本身要写成 \\$）";
                return false;
            }
            uint32_t group = uint32_t(r[i + 1] - u'0');
            i += 2;
            while (i < n && isDigit(r[i]) && group * 10 + uint32_t(r[i] - u'0') <= groups) {
                group = group * 10 + uint32_t(r[i] - u'0');
                ++i;
            }
            // Only the first digit can exceed the group count, since later digits are taken only
            // while the number stays within it.
            if (group > groups) {
                reason = u"替换文本引用了表达式中没有的分组 $";
                if (group >= 10)
                    reason.append(char16_t(u'0' + group / 10 % 10));
                reason.append(char16_t(u'0' + group % 10));
                return false;
            }
            flush();
            parts.push_back(Part{group, bs::wstring()});
        } else {
            literal.append(c);
            ++i;
        }
    }
    flush();
    return true;
}

} // namespace

bool RuleMatcher::compile(const ReplaceRule& rule)
{
    // Earlier state is cleared first, so nothing of a previous rule's regex, parts or error
    // outlives this call.
    regex_.reset();
    parts_.clear();
    error_.clear();
    pattern_ = rule.pattern;
    if (rule.pattern.empty()) {
        error_ = u"规则的内容为空";
        return false;
    }
    if (!rule.isRegex) {
        if (!rule.replacement.empty())
            parts_.push_back(Part{kLiteral, rule.replacement});
        return true;
    }
    bs::wstring pcre;
    if (!pcreFromJavaPattern(rule.pattern, pcre, error_))
        return false;
    auto regex = std::make_unique<Regex>();
    // Rule patterns are compiled case-sensitively.
    if (!regex->compile(pcre.data(), pcre.length(), false)) {
        error_ = regex->error();
        return false;
    }
    if (!readReplacement(rule.replacement, regex->groupCount(), parts_, error_)) {
        // readReplacement may already have pushed parts before the one that failed.
        parts_.clear();
        return false;
    }
    // The regex is kept only once both pattern and replacement have passed.
    regex_ = std::move(regex);
    return true;
}

RuleMatcher::Result RuleMatcher::find(const char16_t* text, uint32_t n, uint32_t start,
                                      std::vector<uint32_t>& groups) const
{
    if (regex_) {
        switch (regex_->find(text, n, start, groups)) {
        case Regex::Found:
            return Found;
        case Regex::NotFound:
            return NotFound;
        case Regex::Failed:
            return Failed;
        }
    }
    // With no regex, std::search finds the literal, and groups holds only pair 0, which is all
    // that literal-only parts need.
    const uint32_t m = pattern_.length();
    // This also keeps n - start from wrapping when start is past the end.
    if (m == 0 || start > n || n - start < m)
        return NotFound;
    const char16_t* at = std::search(text + start, text + n, pattern_.data(), pattern_.data() + m);
    if (at == text + n)
        return NotFound;
    groups.assign({uint32_t(at - text), uint32_t(at - text) + m});
    return Found;
}

// Counts successive matches, each search starting at the end of the previous match, up to most.
// Every match is non-empty (a Regex match never is, and a literal has m > 0), so p moves forward
// and the loop ends. After a Failed find, failed is set and the matches counted before it are
// still returned.
uint64_t RuleMatcher::count(const char16_t* text, uint32_t n, uint64_t most, bool& failed, uint64_t* matchedUnits) const
{
    failed = false;
    uint64_t found = 0, units = 0;
    std::vector<uint32_t> groups;
    for (uint32_t p = 0; found < most;) {
        const Result r = find(text, n, p, groups);
        if (r != Found) {
            failed = r == Failed;
            break;
        }
        ++found;
        units += groups[1] - groups[0];
        p = groups[1];
    }
    if (matchedUnits)
        *matchedUnits = units;
    return found;
}

// Spreads rules over up to threads threads, the calling one included; each takes the next index
// from an atomic counter. With threads 0 or 1 everything runs here. Each rule gets its own
// RuleMatcher, because a Regex writes its error during finds. counted may run on several threads
// at once and in any rule order. stop is read before each rule, not during one.
void countRules(const std::vector<ReplaceRule>& rules, const char16_t* text, uint32_t n, unsigned threads,
                const std::function<void(size_t rule, const RuleCount& count)>& counted, const std::atomic<bool>* stop)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < rules.size() && !(stop && *stop); i = next++) {
            RuleCount count;
            RuleMatcher matcher;
            count.usable = matcher.compile(rules[i]);
            if (count.usable)
                count.places = matcher.count(text, n, UINT64_MAX, count.failed, &count.units);
            counted(i, count);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads && t < rules.size(); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

// ---- Applying a list --------------------------------------------------------

ReplaceRules::ReplaceRules() = default;
ReplaceRules::~ReplaceRules() = default;

void ReplaceRules::set(const std::vector<ReplaceRule>& rules, const bs::wstring& title, const bs::wstring& fileName)
{
    rules_.clear();
    std::vector<uint32_t> order(rules.size());
    std::iota(order.begin(), order.end(), 0u);
    // A stable sort keeps the list's own order among rules with equal order.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return rules[a].order < rules[b].order; });
    for (uint32_t i : order) {
        const ReplaceRule& rule = rules[i];
        // Disabled, out-of-scope and uncompilable rules are dropped without notice.
        if (!rule.enabled || !rule.appliesTo(title, fileName))
            continue;
        auto matcher = std::make_unique<RuleMatcher>();
        if (matcher->compile(rule))
            rules_.push_back(std::move(matcher));
    }
    // The lookout tables follow rules_, so they are rebuilt on every set.
    prepareLookout();
}

// Says how linesTouched may spot this rule. A regex with a required unit gives Unit, and any other
// regex gives EachLine. A literal gives its first unit, or Never when it holds a line feed.
// pattern_[0] exists because compile refused empty patterns.
RuleMatcher::Lookout RuleMatcher::lookout(char16_t& unit) const
{
    if (regex_)
        return regex_->requiredUnit(unit) ? Lookout::Unit : Lookout::EachLine;
    for (uint32_t i = 0; i < pattern_.length(); ++i)
        if (pattern_[i] == u'\n')
            return Lookout::Never;
    unit = pattern_[0];
    return Lookout::Literal;
}

void ReplaceRules::prepareLookout()
{
    // One byte of flags per UTF-16 unit, 65536 entries, indexed directly by text units in
    // lookForUnits. The table stays empty with no rules, since linesTouched returns before reading
    // it.
    unitKinds_.assign(rules_.empty() ? 0 : 0x10000, 0);
    literals_.clear();
    eachLine_.clear();
    for (const auto& rule : rules_) {
        char16_t unit = 0;
        switch (rule->lookout(unit)) {
        case RuleMatcher::Lookout::Never:
            break;
        case RuleMatcher::Lookout::Literal:
            unitKinds_[unit] |= kLiteralStart;
            literals_.emplace_back(unit, rule.get());
            break;
        case RuleMatcher::Lookout::Unit:
            unitKinds_[unit] |= kHeldUnit;
            break;
        case RuleMatcher::Lookout::EachLine:
            eachLine_.push_back(rule.get());
            break;
        }
    }
    // Sorting by first unit lets lookForUnits binary search; a stable sort keeps rule order among
    // literals that share a first unit.
    std::stable_sort(literals_.begin(), literals_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Appends candidate positions in rising order, at most one per position. A held unit only hints
// that a regex may match around it. A literal start is reported only when the whole literal lies
// in [p, to).
void ReplaceRules::lookForUnits(const char16_t* text, uint32_t from, uint32_t to, std::vector<uint32_t>& at) const
{
    const uint8_t* kinds = unitKinds_.data();
    for (uint32_t p = from; p < to; ++p) {
        const uint8_t kind = kinds[text[p]];
        if (kind == 0)
            continue;
        // Tested first: when both bits are set, the position is reported without comparing
        // literals.
        if (kind & kHeldUnit) {
            at.push_back(p);
            continue;
        }
        const auto first = std::lower_bound(literals_.begin(), literals_.end(), text[p],
                                            [](const auto& entry, char16_t u) { return entry.first < u; });
        for (auto it = first; it != literals_.end() && it->first == text[p]; ++it) {
            const bs::wstring& literal = it->second->pattern();
            if (literal.length() <= to - p && std::equal(literal.data(), literal.data() + literal.length(), text + p)) {
                at.push_back(p);
                break;
            }
        }
    }
}

// Appends to lines, without clearing it, the start of each line in [from, to) that some rule may
// touch. A line starts after a line feed or at from.
void ReplaceRules::linesTouched(const char16_t* text, uint32_t from, uint32_t to, std::vector<uint32_t>& lines) const
{
    if (rules_.empty() || from >= to)
        return;
    std::vector<uint32_t> at;
    lookForUnits(text, from, to, at);
    // Expressions without a unit to look for, on each line alone.
    if (!eachLine_.empty()) {
        std::vector<uint32_t> groups; // scratch of the matches, made once
        uint32_t e = 0;
        for (uint32_t line = from; line < to; line = e + 1) {
            // e stops on the line feed or at to, and the next line starts past it.
            e = line;
            while (e < to && text[e] != u'\n')
                ++e;
            for (const RuleMatcher* rule : eachLine_) {
                // Each line is searched alone, so ^, $ and lookbehinds see only that line. A
                // Failed find marks the line too.
                if (rule->find(text + line, e - line, 0, groups) != RuleMatcher::NotFound) {
                    at.push_back(line);
                    break;
                }
            }
        }
        // Line starts added here join the positions from lookForUnits, so all are sorted again.
        std::sort(at.begin(), at.end());
    }
    // Each place to the start of its line, once per line.
    bool taken = false;
    uint32_t lineEnd = from; // the end (its line feed) of the line last taken
    for (uint32_t p : at) {
        // lineEnd is the line feed of the line last taken, so any later place up to it lies on
        // that same line and is skipped.
        if (taken && p <= lineEnd)
            continue;
        taken = true;
        uint32_t start = p;
        while (start > from && text[start - 1] != u'\n')
            --start;
        lineEnd = p;
        while (lineEnd < to && text[lineEnd] != u'\n')
            ++lineEnd;
        lines.push_back(start);
    }
}

namespace {

// The text between two rules: units, the input unit each stands for, and
// whether a replacement put it in.
struct Stage {
    std::vector<char16_t> units;
    std::vector<uint32_t> source;
    std::vector<bool> replaced;

    void clear()
    {
        units.clear();
        source.clear();
        replaced.clear();
    }
    void push(char16_t u, uint32_t from, bool put)
    {
        // Never before the unit shown before it: the map stays non-decreasing.
        units.push_back(u);
        // Example: turning "ab" into "ba" with $2$1 copies b (source 1) and then a (source 0), and
        // that 0 is stored as 1.
        source.push_back(source.empty() || from > source.back() ? from : source.back());
        replaced.push_back(put);
    }
    // Copies units [a, b) of from with their sources and replaced flags, through push.
    void copy(const Stage& from, uint32_t a, uint32_t b)
    {
        for (uint32_t i = a; i < b; ++i)
            push(from.units[i], from.source[i], from.replaced[i]);
    }
};

} // namespace

// One rule over `in` into `out`. False when it replaced nothing (out is
// then not to be used).
static bool applyRule(const RuleMatcher& rule, const Stage& in, Stage& out, uint32_t inputLength)
{
    // Replaces each match of rule in in from left to right and writes the result to out. Units put
    // in by a literal part map to the input unit under the match's first unit. Units copied
    // through a group keep their own source and replaced flag.
    out.clear();
    const uint32_t n = uint32_t(in.units.size());
    // The output may reach kGrowthLimit times the stage's length, where a stage shorter than 256
    // units counts as 256.
    const uint64_t most = uint64_t(ReplaceRules::kGrowthLimit) * (n > 256 ? n : 256);
    std::vector<uint32_t> g;
    // Most rules match nothing in most paragraphs: then nothing is copied.
    if (n == 0 || rule.find(in.units.data(), n, 0, g) != RuleMatcher::Found)
        return false;
    uint32_t p = 0;
    bool any = false;
    // The first pass reuses the match from the check above; each later search starts at the end of
    // the previous match.
    for (bool found = true; found; found = p < n && rule.find(in.units.data(), n, p, g) == RuleMatcher::Found) {
        out.copy(in, p, g[0]);
        const uint32_t at = g[0] < n ? in.source[g[0]] : inputLength;
        for (const RuleMatcher::Part& part : rule.parts()) {
            if (part.group == RuleMatcher::kLiteral) {
                for (uint32_t k = 0; k < part.literal.length(); ++k)
                    out.push(part.literal[k], at, true);
            } else if (g[size_t(2) * part.group] != Regex::kUnset) {
                out.copy(in, g[size_t(2) * part.group], g[size_t(2) * part.group + 1]);
            }
        }
        if (out.units.size() > most)
            return false; // growing without bound: the rule is not applied here
        any = true;
        p = g[1];
    }
    // The text after the last match is copied unchanged.
    out.copy(in, p, n);
    return any;
}

bool ReplaceRules::apply(const char16_t* units, uint32_t n, ConvertedText& out, std::vector<bool>* replaced) const
{
    // Rules run in the order set chose, each over the previous result. a starts as the paragraph
    // with an identity map. A rule that replaced something has its output b swapped into a;
    // otherwise b is dropped.
    Stage a, b;
    a.units.assign(units, units + n);
    a.source.resize(n);
    std::iota(a.source.begin(), a.source.end(), 0u);
    a.replaced.assign(n, false);
    bool any = false;
    for (const auto& rule : rules_)
        if (applyRule(*rule, a, b, n)) {
            std::swap(a, b);
            any = true;
        }
    // The final units, their input positions and the input length go to out, and replaced, when
    // given, receives which units the replacements put in.
    out.assign(a.units, a.source, n);
    if (replaced)
        *replaced = std::move(a.replaced);
    return any;
}
