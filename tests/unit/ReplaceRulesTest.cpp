// Replacement rules: what a list of rules makes of a paragraph (plain text,
// expressions, groups, empty results, rules that overlap, their order), the
// map from shown units back to the input, rules refused with a reason (bad
// expressions, what Java's flavour reads otherwise, groups that are not
// there), expressions that run into the match limit, and scopes.

#include "TestUtil.h"

#include "book/ReplaceRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

struct RuleSpec {
    const char* pattern;
    const char* replacement;
    bool regex;
    int32_t order;
    bool enabled;
};

ReplaceRule makeRule(const RuleSpec& s)
{
    ReplaceRule r;
    r.pattern = W(s.pattern);
    r.replacement = W(s.replacement);
    r.isRegex = s.regex;
    r.order = s.order;
    r.enabled = s.enabled;
    return r;
}

ConvertedText applyAll(const std::vector<RuleSpec>& specs, const bs::wstring& in, bool* any = nullptr,
                       std::vector<bool>* replaced = nullptr)
{
    std::vector<ReplaceRule> rules;
    for (const RuleSpec& s : specs)
        rules.push_back(makeRule(s));
    ReplaceRules set;
    set.set(rules, W("书"), W("书.txt"));
    ConvertedText out;
    const bool changed = set.apply(in.data(), in.length(), out, replaced);
    if (any)
        *any = changed;
    return out;
}

// One entry per shown unit and one for the end (n), non-decreasing, inside
// the input.
void expectWellFormed(const ConvertedText& c, uint32_t n, const std::string& what)
{
    ASSERT_EQ(c.source.count(), c.text.length() + 1) << what;
    EXPECT_EQ(c.source[c.text.length()], n) << what;
    for (uint32_t i = 0; i < c.text.length(); ++i) {
        ASSERT_LT(c.source[i], n) << what << " at " << i;
        if (i) {
            ASSERT_LE(c.source[i - 1], c.source[i]) << what << " at " << i;
        }
    }
}

std::vector<uint32_t> sourceOf(const ConvertedText& c)
{
    return std::vector<uint32_t>(c.source.begin(), c.source.end());
}

struct TableCase {
    const char* what;
    std::vector<RuleSpec> rules;
    const char* in;
    const char* out;
};

// The rules readers write: adverts removed, junk replaced, doubled
// punctuation folded by a group, a line emptied, and lists whose rules meet.
const TableCase kTable[] = {
    {"plain removed", {{"本书由某网首发", "", false, 0, true}}, "正文本书由某网首发。", "正文。"},
    {"plain replaced everywhere", {{"求月票", "※", false, 0, true}}, "求月票甲求月票", "※甲※"},
    {"plain matches without overlap", {{"＊＊", "", false, 0, true}}, "＊＊＊＊＊", "＊"},
    {"plain is not an expression", {{"a.c", "-", false, 0, true}}, "abc a.c", "abc -"},
    {"expression", {{"w{3}\\.[a-z]+\\.com", "", true, 0, true}}, "看www.abc.com吧", "看吧"},
    {"group", {{"([，。！？])\\1+", "$1", true, 0, true}}, "好！！！走。。", "好！走。"},
    {"groups swapped", {{"(甲)(乙)", "$2$1", true, 0, true}}, "甲乙丙", "乙甲丙"},
    {"unset group is empty", {{"a(x)?b", "[$1]", true, 0, true}}, "ab axb", "[] [x]"},
    {"line emptied", {{"^\\s*（本章完）\\s*$", "", true, 0, true}}, "　　（本章完）  ", ""},
    {"escaped dollar", {{"元", "\\$", true, 0, true}}, "五元", "五$"},
    {"$10 with one group is $1 then 0", {{"(a)", "$10", true, 0, true}}, "a", "a0"},
    {"Java's \\u escape", {{"\\u672c章", "", true, 0, true}}, "本章完", "完"},
    {"astral character",
     {{"\xF0\xA0\x80\x80", "X", false, 0, true}},
     "a\xF0\xA0\x80\x80"
     "b",
     "aXb"},
    {"disabled rule", {{"甲", "乙", false, 0, false}}, "甲", "甲"},
    {"nothing matches", {{"甲", "乙", false, 0, true}}, "丙丁", "丙丁"},
    // Each rule works on what the ones before it left: the address goes
    // whole, so the rule for its middle finds nothing.
    {"overlapping rules, wider first",
     {{"www.abc.com", "", false, 0, true}, {"abc", "X", false, 0, true}},
     "见www.abc.com",
     "见"},
    {"overlapping rules, narrower first",
     {{"abc", "X", false, 0, true}, {"www.abc.com", "", false, 0, true}},
     "见www.abc.com",
     "见www.X.com"},
    // By order, then by place: 乙→丙 (order 1) runs before 甲→乙 (order 2).
    {"order", {{"甲", "乙", false, 2, true}, {"乙", "丙", false, 1, true}}, "甲乙", "乙丙"},
    {"equal orders keep the list's", {{"甲", "乙", false, 1, true}, {"乙", "丙", false, 1, true}}, "甲乙", "丙丙"},
    {"a refused rule is left out", {{"(", "x", true, 0, true}, {"甲", "乙", false, 0, true}}, "甲(", "乙("},
};

} // namespace

TEST(ReplaceRules, Table)
{
    for (const TableCase& c : kTable) {
        const bs::wstring in = W(c.in);
        bool any = false;
        const ConvertedText out = applyAll(c.rules, in, &any);
        EXPECT_EQ(U(out.text), c.out) << c.what;
        EXPECT_EQ(any, std::string(c.in) != c.out) << c.what;
        expectWellFormed(out, in.length(), c.what);
    }
}

TEST(ReplaceRules, MapFromShownUnitsToInput)
{
    struct MapCase {
        const char* what;
        RuleSpec rule;
        const char* in;
        std::vector<uint32_t> source;
        std::vector<bool> replaced;
    };
    const MapCase cases[] = {
        // Removed text maps to nothing: the unit after it keeps its own.
        {"removed", {"本书", "", false, 0, true}, "ab本书cd", {0, 1, 4, 5, 6}, {false, false, false, false}},
        // A replacement of another length stands for the match as a whole.
        {"longer", {"XY", "Z12", false, 0, true}, "aXYb", {0, 1, 1, 1, 3, 4}, {false, true, true, true, false}},
        // Units a group copies keep their own place; the literal between
        // them stands at the match's start.
        {"group", {"(a)-(b)", "$1+$2", true, 0, true}, "xa-b", {0, 1, 1, 3, 4}, {false, false, true, false}},
        // Swapped groups: never before the unit shown before them.
        {"swapped", {"(a)(b)", "$2$1", true, 0, true}, "ab", {1, 1, 2}, {false, false}},
    };
    for (const MapCase& c : cases) {
        std::vector<bool> replaced;
        const ConvertedText out = applyAll({c.rule}, W(c.in), nullptr, &replaced);
        EXPECT_EQ(sourceOf(out), c.source) << c.what;
        EXPECT_EQ(replaced, c.replaced) << c.what;
    }
    // Rules in a row map through each other to the input.
    const ConvertedText two = applyAll({{"甲", "", false, 0, true}, {"乙丙", "丁", false, 0, true}}, W("甲乙丙戊"));
    EXPECT_EQ(U(two.text), "丁戊");
    EXPECT_EQ(sourceOf(two), (std::vector<uint32_t>{1, 3, 4}));
}

TEST(ReplaceRules, RefusedWithReason)
{
    struct ErrorCase {
        const char* pattern;
        const char* replacement;
        bool regex;
        const char* reasonHolds; // a piece of the Chinese reason
    };
    const ErrorCase cases[] = {
        {"", "", false, "为空"},
        {"", "", true, "为空"},
        {"(abc", "", true, "缺少 )"},
        {"[a-", "", true, "缺少 ]"},
        {"[a-z&&[^aeiou]]", "", true, "&&"},
        {"[a[bc]]", "", true, "嵌套"},
        {"[[:alpha:]&&x]", "", true, "&&"}, // still inside the class after a POSIX class
        {"(?U)\\w+", "", true, "(?U)"},
        {"(?u)a", "", true, "(?u)"},
        {"(a)", "$2", true, "$2"},
        {"(a)", "$x", true, "$ 后面"},
        {"(a)", "tail\\", true, "\\"},
    };
    for (const ErrorCase& c : cases) {
        ReplaceRule rule = makeRule({c.pattern, c.replacement, c.regex, 0, true});
        const std::string reason = U(ruleError(rule));
        EXPECT_NE(reason.find(c.reasonHolds), std::string::npos) << c.pattern << " -> " << reason;
    }
    // What is the same in both flavours passes: POSIX classes, escaped
    // brackets, quoted text, other inline flags; a plain pattern and its
    // replacement are taken as they stand.
    for (const char* fine : {"[[:alpha:]]+", "\\[[a]\\]", "\\Q[a&&b]\\E", "(?i)abc", "[]a]", "[^]a]"})
        EXPECT_EQ(U(ruleError(makeRule({fine, "", true, 0, true}))), "") << fine;
    EXPECT_EQ(U(ruleError(makeRule({"[a&&b", "$x\\", false, 0, true}))), "");
}

TEST(ReplaceRules, HugeExpressionsAreBounded)
{
    // A compiled expression too large for the library is refused.
    std::string huge = "(?:";
    for (int i = 0; i < 40000; ++i)
        huge += "ab|";
    huge += "c)";
    EXPECT_NE(U(ruleError(makeRule({huge.c_str(), "", true, 0, true}))), "");

    // Backtracking without end stops at the match limit: the text stays,
    // and a count says it failed.
    const bs::wstring text = W((std::string(44, 'a') + " b").c_str());
    const ConvertedText out = applyAll({{"(a|a)+b", "", true, 0, true}}, text);
    EXPECT_EQ(U(out.text), U(text));
    RuleMatcher matcher;
    ASSERT_TRUE(matcher.compile(makeRule({"(a|a)+b", "", true, 0, true})));
    bool failed = false;
    EXPECT_EQ(matcher.count(text.data(), text.length(), 100, failed), 0u);
    EXPECT_TRUE(failed);

    // A rule that would blow a paragraph up is not applied to it; one that
    // grows it within the limit is.
    const bs::wstring units = W(std::string(300, 'x').c_str());
    EXPECT_EQ(applyAll({{".", "0123456789", true, 0, true}}, units).text.length(), 300u);
    EXPECT_EQ(applyAll({{".", "012", true, 0, true}}, units).text.length(), 900u);
}

TEST(ReplaceRules, CountsPlacesWithoutOverlap)
{
    const bs::wstring text = W("＊＊＊＊＊\n求月票，求月票\n");
    RuleMatcher stars, tickets, lines;
    ASSERT_TRUE(stars.compile(makeRule({"＊＊", "", false, 0, true})));
    ASSERT_TRUE(tickets.compile(makeRule({"求月票", "", false, 0, true})));
    ASSERT_TRUE(lines.compile(makeRule({"^.+$", "", true, 0, true})));
    bool failed = true;
    EXPECT_EQ(stars.count(text.data(), text.length(), 1000, failed), 2u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(tickets.count(text.data(), text.length(), 1000, failed), 2u);
    EXPECT_EQ(tickets.count(text.data(), text.length(), 1, failed), 1u);
    uint64_t units = 0;
    EXPECT_EQ(lines.count(text.data(), text.length(), 1000, failed, &units), 2u);
    EXPECT_EQ(units, 5u + 7u);

    // The same counts on several threads, each rule once; a rule that cannot
    // be used counts nothing; a stop set before counting counts no rule.
    std::vector<ReplaceRule> rules = {makeRule({"＊＊", "", false, 0, true}), makeRule({"(", "", true, 0, true}),
                                      makeRule({"求月票", "", false, 0, true}), makeRule({"^.+$", "", true, 0, true})};
    for (unsigned threads : {1u, 2u, 8u}) {
        std::mutex lock;
        std::vector<int> seen(rules.size(), 0);
        std::vector<uint64_t> places(rules.size(), 99);
        countRules(rules, text.data(), text.length(), threads, [&](size_t i, const RuleCount& c) {
            std::lock_guard<std::mutex> hold(lock);
            ++seen[i];
            places[i] = c.usable ? c.places : 99;
        });
        EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1})) << threads;
        EXPECT_EQ(places, (std::vector<uint64_t>{2, 99, 2, 2})) << threads;
    }
    const std::atomic<bool> stop{true};
    int counted = 0;
    countRules(
        rules, text.data(), text.length(), 2, [&](size_t, const RuleCount&) { ++counted; }, &stop);
    EXPECT_EQ(counted, 0);
}

TEST(ReplaceRules, Scope)
{
    struct ScopeCase {
        const char* scope;
        bool applies;
    };
    // The book: title 斗破苍穹, file 斗破苍穹-精校版.txt.
    const ScopeCase cases[] = {
        {"", true},        {" , ；", true},        {"斗破", true},         {"精校版", true},
        {"其他书", false}, {"其他书，苍穹", true}, {"其他书; 精校", true}, {"斗破 苍穹", false},
    };
    for (const ScopeCase& c : cases) {
        ReplaceRule rule = makeRule({"甲", "", false, 0, true});
        rule.scope = W(c.scope);
        EXPECT_EQ(rule.appliesTo(W("斗破苍穹"), W("斗破苍穹-精校版.txt")), c.applies) << c.scope;
        ReplaceRules set;
        set.set({rule}, W("斗破苍穹"), W("斗破苍穹-精校版.txt"));
        EXPECT_EQ(set.empty(), !c.applies) << c.scope;
    }
}

// The lines the rules may change, looked for over many lines at once: every
// line that apply() changes is among them (a rule that matches only what an
// earlier one made, an expression matched caselessly, one without a unit to
// look for, one anchored at the line's ends), and lines no rule touches are
// left out.
TEST(ReplaceRules, LinesTouchedHoldEveryLineTheRulesChange)
{
    const std::vector<RuleSpec> specs = {
        {"笔趣阁", "", false, 0, true},       {"ab", "AB", false, 1, true}, // makes what the next one takes
        {"(?i)aBc", "", true, 2, true},                                     // caseless: its units have case
        {"求(月|推荐)票", "", true, 3, true},                               // 求 in every match
        {"\\s+$", "", true, 4, true},                                       // no unit to look for
        {"^第[0-9]+更$", "", true, 5, true},                                // anchored
        {"甲\n乙", "", false, 6, true},                                     // a line feed: matches no line
        {"[！？]{3,}", "！", true, 7, true},                                //
    };
    const char* const lines[] = {"天地玄黄", "本书笔趣阁首发", "xabcx",  "XABCX",    "求月票了",
                                 "求之不得", "行末有空格 ",    "第12更", "一第12更", "甲",
                                 "乙",       "好！？！",       "",       "宇宙洪荒", "Ab"};
    bs::wstring text;
    std::vector<uint32_t> starts;
    for (const char* line : lines) {
        starts.push_back(text.length());
        text.append(W(line));
        text.append(u'\n');
    }
    std::vector<ReplaceRule> rules;
    for (const RuleSpec& s : specs)
        rules.push_back(makeRule(s));
    ReplaceRules set;
    set.set(rules, W("书"), W("书.txt"));
    std::vector<uint32_t> touched;
    set.linesTouched(text.data(), 0, text.length(), touched);
    for (size_t i = 0; i < starts.size(); ++i) {
        const bs::wstring line = W(lines[i]);
        ConvertedText out;
        const bool changed = set.apply(line.data(), line.length(), out);
        const bool listed = std::find(touched.begin(), touched.end(), starts[i]) != touched.end();
        if (changed) {
            EXPECT_TRUE(listed) << lines[i];
        }
    }
    EXPECT_TRUE(std::is_sorted(touched.begin(), touched.end()));
    EXPECT_EQ(std::adjacent_find(touched.begin(), touched.end()), touched.end());
    // Lines no rule matches, not even by the unit looked for, are not listed.
    for (const char* untouched : {"天地玄黄", "宇宙洪荒", "甲", "乙", ""}) {
        const size_t i = size_t(std::find_if(std::begin(lines), std::end(lines),
                                             [&](const char* l) { return std::string(l) == untouched; }) -
                                std::begin(lines));
        EXPECT_EQ(std::find(touched.begin(), touched.end(), starts[i]), touched.end()) << untouched;
    }
}
