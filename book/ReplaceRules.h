#pragma once
// Replacement rules (净化): a reader's list of patterns that clean a book's
// text as it is shown (site adverts, 本书由…首发, (本章完), runs of ＊＊＊),
// each replaced by a text of its own, often empty. The book stays as it is:
// rules are applied to one shown paragraph at a time, and the result comes
// with a map from every shown unit back to the unit of the input it stands
// for (ConvertedText), so positions, bookmarks and search hits stay the
// book's own.
//
// A rule's pattern is plain text, matched as it stands, or an expression
// (book/Regex.h: PCRE2, bounded by its match limit). Its replacement may name
// the expression's groups as $1..$99; \ takes the next character as it is
// (\$ a dollar sign). Rule collections are shared between readers written
// for Java's regex flavour, so a pattern that Java reads otherwise than PCRE2
// (class intersections, nested classes, (?U)) is refused with the reason, and
// Java's \uXXXX is read as the character it names.

#include "book/ConvertedText.h"
#include "foundation/bs/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ReplaceRule {
    bs::wstring name;
    bs::wstring group;
    bs::wstring pattern;
    bs::wstring replacement;
    bool isRegex = false;
    bool enabled = true;
    int32_t order = 0; // rules are applied by ascending order, then by their place in the list
    // Empty: every book. Otherwise names separated by , ， ; or ；: the rule
    // applies to a book whose title or file name holds one of them.
    bs::wstring scope;
    // Fields of an imported rule this reader does not know, as their JSON
    // text ("key":value,...), written back when the rule is exported.
    bs::wstring extra;

    bool operator==(const ReplaceRule& other) const;
    bool operator!=(const ReplaceRule& other) const { return !(*this == other); }
    // Whether the rule applies to the book with this title and file name
    // (scope only; enabled is not looked at).
    bool appliesTo(const bs::wstring& title, const bs::wstring& fileName) const;
};

// Why the rule cannot be used, in Chinese, or empty when it can: an empty
// pattern, an expression that does not compile or that Java's flavour reads
// otherwise, a replacement naming a group the expression does not have.
bs::wstring ruleError(const ReplaceRule& rule);

// A handful of rules for the junk most downloaded books carry (site notes,
// addresses, 本章完, begging for votes, runs of stars, doubled punctuation),
// in the group 推荐, all off: a reader turns on what fits their books.
std::vector<ReplaceRule> suggestedRules();

// One rule made ready to match.
class RuleMatcher {
public:
    // False when the rule cannot be used; error() says why.
    bool compile(const ReplaceRule& rule);
    const bs::wstring& error() const { return error_; }

    enum Result { Found, NotFound, Failed };
    // The first match in text[start, n): [groups[0], groups[1]), then the
    // ranges of the expression's groups (Regex::kUnset where unset).
    Result find(const char16_t* text, uint32_t n, uint32_t start, std::vector<uint32_t>& groups) const;
    // Places it matches in text[0, n), counted without overlap; stops at
    // `most`. failed is set when the match limit stopped the count;
    // matchedUnits, when given, gets how many units the places cover.
    uint64_t count(const char16_t* text, uint32_t n, uint64_t most, bool& failed,
                   uint64_t* matchedUnits = nullptr) const;

    // The replacement: literal texts and groups of the match, in order.
    struct Part {
        uint32_t group;      // a group's number, or kLiteral
        bs::wstring literal; // the text of a literal part
    };
    static constexpr uint32_t kLiteral = 0xFFFFFFFFu;
    const std::vector<Part>& parts() const { return parts_; }

    // What a quick look for the places the rule may match goes by.
    enum class Lookout {
        Never,    // it matches in no line (a plain pattern holding a line feed)
        Literal,  // a plain pattern: look for it, starting with unit
        Unit,     // an expression every match of which holds unit
        EachLine, // an expression without such a unit: try it on each line
    };
    Lookout lookout(char16_t& unit) const;
    const bs::wstring& pattern() const { return pattern_; }

    RuleMatcher();
    ~RuleMatcher();
    RuleMatcher(const RuleMatcher&) = delete;
    RuleMatcher& operator=(const RuleMatcher&) = delete;

private:
    bs::wstring pattern_;
    std::unique_ptr<class Regex> regex_; // none for a plain pattern
    std::vector<Part> parts_;            // the replacement
    bs::wstring error_;
};

// An ordered list of rules made ready for one book.
class ReplaceRules {
public:
    ReplaceRules();
    ~ReplaceRules();
    ReplaceRules(const ReplaceRules&) = delete;
    ReplaceRules& operator=(const ReplaceRules&) = delete;

    // Makes ready the enabled, usable rules of `rules` that apply to the book
    // with this title and file name, in their order. Rules that cannot be
    // used are left out.
    void set(const std::vector<ReplaceRule>& rules, const bs::wstring& title, const bs::wstring& fileName);
    void clear()
    {
        rules_.clear();
        prepareLookout();
    }
    bool empty() const { return rules_.empty(); }
    uint32_t count() const { return uint32_t(rules_.size()); }

    // Applies the rules one after the other to units[0, n) into out (which
    // is replaced). Each rule works on what the rules before it left. The
    // units a replacement puts in map to the first unit of what it replaced,
    // units copied by a group to their own (never before the unit shown
    // before them, so the map stays non-decreasing); text a rule removes
    // maps to nothing. A rule that would make the text more than
    // kGrowthLimit times longer (256 units at least) is not applied to it;
    // one that hits the match limit leaves the rest of it unchanged. When replaced is given, it gets one entry per
    // shown unit: true for units a replacement put in. False when no rule
    // replaced anything (out then holds the units with the identity map).
    bool apply(const char16_t* units, uint32_t n, ConvertedText& out, std::vector<bool>* replaced = nullptr) const;

    // The lines of text[from, to) that the rules may change, each as apply()
    // is given one line alone (without its line feed): appends the start of
    // each to lines, in order. A line left out is one that apply() leaves as
    // it is, so a whole book can be taken through the rules by applying them
    // to these lines only. One look over the range for the units the rules'
    // matches start with or must hold, and a match on each line for an
    // expression without such a unit.
    void linesTouched(const char16_t* text, uint32_t from, uint32_t to, std::vector<uint32_t>& lines) const;

    static constexpr uint32_t kGrowthLimit = 4;

private:
    // Prepares the look of linesTouched.
    void prepareLookout();
    // Adds to at the places in text[from, to) where a plain rule matches or
    // an expression's unit stands.
    void lookForUnits(const char16_t* text, uint32_t from, uint32_t to, std::vector<uint32_t>& at) const;

    std::vector<std::unique_ptr<RuleMatcher>> rules_;
    std::vector<uint8_t> unitKinds_; // by code unit: kLiteralStart | kHeldUnit
    static constexpr uint8_t kLiteralStart = 1, kHeldUnit = 2;
    std::vector<std::pair<char16_t, const RuleMatcher*>> literals_; // plain rules by their first unit
    std::vector<const RuleMatcher*> eachLine_;                      // expressions tried on each line
};

// How many places a rule matches in a text (RuleMatcher::count).
struct RuleCount {
    uint64_t places = 0;
    uint64_t units = 0;  // units the places cover
    bool failed = false; // the match limit stopped the count
    bool usable = false; // false: the rule cannot be used and counts nothing
};

// Counts each rule alone over text[0, n), on up to `threads` threads taking
// the rules in turn (a whole book takes a while per expression, and the
// rules do not depend on each other). counted is called once per rule, on
// the thread that counted it, as soon as it is done; it must be safe to call
// from several threads at once. Rules not started yet are left out once stop
// (when given) is set. Returns when every thread has ended.
void countRules(const std::vector<ReplaceRule>& rules, const char16_t* text, uint32_t n, unsigned threads,
                const std::function<void(size_t rule, const RuleCount& count)>& counted,
                const std::atomic<bool>* stop = nullptr);

// Refusing what Java's regex flavour reads otherwise than PCRE2, and reading
// Java's \uXXXX: sets pcre to the pattern as PCRE2 is to be given it, or
// answers false with `reason` set (Chinese) when the pattern is refused.
bool pcreFromJavaPattern(const bs::wstring& pattern, bs::wstring& pcre, bs::wstring& reason);
