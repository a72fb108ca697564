// Search in the text buffer: the rules of a hit (folds, no overlap, no line
// feed, no half surrogate pair) for literal queries and regular expressions,
// scanning in ranges, the context of a hit, and bad queries.

#include "TestUtil.h"

#include "book/Search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using testutil::U;

namespace {

using Hits = std::vector<std::pair<uint32_t, uint32_t>>; // offset, length

const SearchOptions kDefaults;
const SearchOptions kMatchCase{true, true, true, false};
const SearchOptions kNoWidth{false, false, true, false};
const SearchOptions kNoChinese{false, true, false, false};
const SearchOptions kRegex{false, true, true, true};
const SearchOptions kRegexMatchCase{true, true, true, true};

Hits asPairs(const bs::array<SearchHit>& hits)
{
    Hits out;
    for (const SearchHit& h : hits)
        out.emplace_back(h.offset, h.length);
    return out;
}

// Every hit of query in text, the whole text as one range.
Hits findAll(const std::u16string& text, const std::u16string& query, const SearchOptions& options)
{
    SearchQuery q;
    EXPECT_TRUE(q.prepare(query.data(), uint32_t(query.size()), options)) << U(q.error());
    bs::array<SearchHit> hits;
    uint32_t resume = 0;
    EXPECT_EQ(q.scan(text.data(), uint32_t(text.size()), 0, uint32_t(text.size()), hits, resume), SearchQuery::Done);
    return asPairs(hits);
}

struct Case {
    const char* name;
    std::u16string text, query;
    SearchOptions options;
    Hits hits;
};

} // namespace

TEST(Search, LiteralQueries)
{
    const Case cases[] = {
        {"no overlap", u"哈哈哈\n", u"哈哈", kDefaults, {{0, 2}}},
        {"back to back", u"哈哈哈哈哈\n", u"哈哈", kDefaults, {{0, 2}, {2, 2}}},
        {"case folded", u"Abc abc ABC\n", u"abc", kDefaults, {{0, 3}, {4, 3}, {8, 3}}},
        {"match case", u"Abc abc ABC\n", u"abc", kMatchCase, {{4, 3}}},
        {"Latin-1 case", u"École école\n", u"ÉCOLE", kDefaults, {{0, 5}, {6, 5}}},
        {"full width", u"ＡＢＣ abc\n", u"abc", kDefaults, {{0, 3}, {4, 3}}},
        {"full-width query", u"ＡＢＣ abc\n", u"ａｂｃ", kDefaults, {{0, 3}, {4, 3}}},
        {"width fold off", u"ＡＢＣ abc\n", u"abc", kNoWidth, {{4, 3}}},
        {"full width, match case", u"ＡＢＣ abc\n", u"ABC", kMatchCase, {{0, 3}}},
        {"digits and punctuation", u"第１２章，完\n", u"第12章,", kDefaults, {{0, 5}}},
        {"ideographic space", u"　　他说\n", u" 他", kDefaults, {{1, 2}}},
        {"half-width CJK punctuation", u"｢好｣｡\n", u"「好」。", kDefaults, {{0, 4}}},
        {"simplified finds traditional", u"孫悟空與孙悟空\n", u"孙悟空", kDefaults, {{0, 3}, {4, 3}}},
        {"traditional finds simplified", u"孫悟空與孙悟空\n", u"孫悟空", kDefaults, {{0, 3}, {4, 3}}},
        {"Chinese fold off", u"孫悟空與孙悟空\n", u"孙悟空", kNoChinese, {{4, 3}}},
        {"variant forms", u"裡里裏\n", u"里", kDefaults, {{0, 1}, {1, 1}, {2, 1}}},
        {"one class, several forms", u"头发與頭髮\n", u"頭发", kDefaults, {{0, 2}, {3, 2}}},
        {"across a line end", u"孙悟\n空\n", u"孙悟空", kDefaults, {}},
        {"a line feed in the query", u"ab\ncd\n", u"b\ncd", kDefaults, {}},
        {"surrogate pairs", u"𠀀𠀁𠀀\n", u"𠀀", kDefaults, {{0, 2}, {4, 2}}},
        {"pair and letter", u"a𠀀a𠀀\n", u"𠀀a", kDefaults, {{1, 3}}},
        {"lone high surrogate in a pair", u"𠀀\n", u"\xD840", kDefaults, {}},
        {"lone low surrogate in a pair", u"𠀀\n", u"\xDC00", kDefaults, {}},
        {"lone surrogate in the text",
         u"a\xD840"
         u"b\n",
         u"\xD840",
         kDefaults,
         {{1, 1}}},
        {"longer than the text", u"ab\n", u"abcdef", kDefaults, {}},
        {"one-character book", u"a\n", u"A", kDefaults, {{0, 1}}},
        {"one unit, no line feed", u"a", u"a", kDefaults, {{0, 1}}},
        {"at the very end", u"xxab", u"ab", kDefaults, {{2, 2}}},
        {"empty query", u"abc\n", u"", kDefaults, {}},
        {"empty text", u"", u"a", kDefaults, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findAll(c.text, c.query, c.options), c.hits) << c.name;
}

TEST(Search, RegularExpressions)
{
    const Case cases[] = {
        {"any character", u"第一回 第二回\n", u"第.回", kRegex, {{0, 3}, {4, 3}}},
        {"caseless", u"ABC abc\n", u"abc", kRegex, {{0, 3}, {4, 3}}},
        {"match case", u"ABC abc\n", u"abc", kRegexMatchCase, {{4, 3}}},
        {"no overlap", u"aaaaa\n", u"aa", kRegex, {{0, 2}, {2, 2}}},
        {"never across a line end", u"ab\ncd\n", u"b\\s+c", kRegex, {}},
        {"cut back to its line", u"ab \ncd\n", u"b\\s*", kRegex, {{1, 2}}},
        {"starting at a line feed", u"a\n\nb\n", u"\\s+b", kRegex, {}},
        {"^ and $ at every line", u"ab\nab\nxab\n", u"^ab$", kRegex, {{0, 2}, {3, 2}}},
        {"never empty", u"axxb\n", u"x*", kRegex, {{1, 2}}},
        {"\\K", u"abab\n", u"a\\Kb", kRegex, {{1, 1}, {3, 1}}},
        {"surrogate pairs are one character", u"𠀀a\n", u".", kRegex, {{0, 2}, {2, 1}}},
        {"a lone surrogate in the text",
         u"a\xD840"
         u"b\n",
         u"b",
         kRegex,
         {{2, 1}}},
        {"\\w knows CJK", u"你好, world\n", u"\\w+", kRegex, {{0, 2}, {4, 5}}},
        {"empty pattern", u"abc\n", u"", kRegex, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findAll(c.text, c.query, c.options), c.hits) << c.name;
}

// A bad pattern is refused with a short reason in Chinese (never PCRE2's
// English) and the place of the fault, a surrogate pair counting as one
// character.
TEST(Search, BadRegularExpressionsGiveAReason)
{
    const struct {
        std::u16string pattern;
        const char* reason;
    } cases[] = {
        {u"(a", "缺少 )（在末尾）"},
        {u"賈[寶", "缺少 ]（在末尾）"},
        {u"a)b", "多了一个 )（第 2 个字符处）"},
        {u"\U0002000Ba)b", "多了一个 )（第 3 个字符处）"},
        {u"a{2,1}", "{} 中的次数前大后小（第 6 个字符处）"},
        {u"[z-a]", "[] 中的范围前大后小（第 4 个字符处）"},
        {u"*a", "* + ? 或 {} 前面没有可重复的内容（第 1 个字符处）"},
        {u"\xD840", "表达式中有不成对的代理字符（第 1 个字符处）"},
        {u"a(?<=a+)", "向后查找 (?<= (?<! 的长度必须固定（第 2 个字符处）"},
        {u"\\q", "无法识别的转义序列（第 2 个字符处）"},
    };
    for (const auto& c : cases) {
        SearchQuery q;
        EXPECT_FALSE(q.prepare(c.pattern.data(), uint32_t(c.pattern.size()), kRegex)) << c.reason;
        EXPECT_EQ(U(q.error()), c.reason);
    }
}

// A pattern that backtracks without end stops at the match limit, with the
// hits before it kept.
TEST(Search, BacktrackingPatternStopsAtTheMatchLimit)
{
    const std::u16string text = u"b\n" + std::u16string(40, u'a') + u"\nb\n";
    SearchQuery q;
    const std::u16string pattern = u"b|(a|a)+b";
    ASSERT_TRUE(q.prepare(pattern.data(), uint32_t(pattern.size()), kRegex));
    bs::array<SearchHit> hits;
    uint32_t resume = 0;
    EXPECT_EQ(q.scan(text.data(), uint32_t(text.size()), 0, uint32_t(text.size()), hits, resume), SearchQuery::Failed);
    EXPECT_EQ(asPairs(hits), (Hits{{0, 1}}));
    EXPECT_EQ(U(q.error()), "回溯次数超出上限");
}

// Random texts over a few units that fold together, searched as one range
// and in ranges of random sizes (as the searcher does), against a plain
// unit-by-unit scan. Lengths vary so that hits fall on every position of
// the 32-unit blocks of the filter and in the tail after them.
TEST(Search, ScanAgreesWithAPlainScanInAnyRanges)
{
    const char16_t alphabet[] = {u'哈', u'孙', u'孫', u'a', u'A', 0xFF41 /* ａ */, u'\n', 0xD840, 0xDC00};
    auto fold = [](char16_t u, bool folds) -> char16_t {
        if (!folds)
            return u;
        return u == u'孫' ? u'孙' : u == u'A' || u == 0xFF41 ? u'a' : u;
    };
    auto isHigh = [](char16_t u) { return u >= 0xD800 && u < 0xDC00; };
    auto isLow = [](char16_t u) { return u >= 0xDC00 && u < 0xE000; };
    auto plainScan = [&](const std::u16string& t, const std::u16string& q, bool folds) {
        Hits out;
        if (q.find(u'\n') != std::u16string::npos)
            return out;
        for (size_t i = 0; i + q.size() <= t.size();) {
            bool same = true;
            for (size_t j = 0; j < q.size() && same; ++j)
                same = fold(t[i + j], folds) == fold(q[j], folds);
            const size_t e = i + q.size();
            if (same && !(i > 0 && isLow(t[i]) && isHigh(t[i - 1])) &&
                !(e < t.size() && isHigh(t[e - 1]) && isLow(t[e]))) {
                out.emplace_back(uint32_t(i), uint32_t(q.size()));
                i = e;
            } else {
                ++i;
            }
        }
        return out;
    };

    std::mt19937 random(20240611);
    auto pick = [&](uint32_t limit) { return uint32_t(random() % limit); };
    for (int round = 0; round < 400; ++round) {
        std::u16string text;
        const uint32_t length = 1 + pick(300);
        // Runs of one unit now and then, so that hits come back to back.
        while (text.size() < length)
            text.append(pick(4) == 0 ? 1 + pick(8) : 1, alphabet[pick(sizeof alphabet / sizeof alphabet[0])]);
        std::u16string query;
        const uint32_t queryLength = 1 + pick(4);
        for (uint32_t i = 0; i < queryLength; ++i)
            query += alphabet[pick(6)]; // no line feed, no surrogate
        if (pick(8) == 0)
            query = text.substr(pick(uint32_t(text.size())), queryLength); // anything the text holds
        const bool folds = pick(2) == 0;
        const SearchOptions options = folds ? kDefaults : SearchOptions{true, false, false, false};
        const Hits expected = plainScan(text, query, folds);
        ASSERT_EQ(findAll(text, query, options), expected) << "round " << round;

        SearchQuery q;
        ASSERT_TRUE(q.prepare(query.data(), uint32_t(query.size()), options));
        bs::array<SearchHit> hits;
        const uint32_t n = uint32_t(text.size());
        for (uint32_t from = 0; from < n;) {
            const uint32_t to = from + 1 + pick(70);
            uint32_t resume = 0;
            q.scan(text.data(), n, from, to, hits, resume);
            ASSERT_GE(resume, to < n ? to : n);
            from = resume;
        }
        ASSERT_EQ(asPairs(hits), expected) << "round " << round << " in ranges";
    }
}

TEST(Search, HitContext)
{
    struct ContextCase {
        const char* name;
        std::u16string text;
        SearchHit hit;
        uint32_t around;
        std::u16string context;
        uint32_t hitStart;
    } cases[] = {
        {"both sides", u"一二三四五六七八九十\n", {3, 1}, 2, u"二三四五六", 2},
        {"stops at line feeds", u"ab\ncdef\ngh\n", {4, 2}, 5, u"cdef", 1},
        {"text edges", u"abc", {1, 1}, 20, u"abc", 1},
        {"pairs count as one character", u"𠀀𠀁x𠀀𠀁\n", {4, 1}, 1, u"𠀁x𠀀", 2},
        {"outside the text", u"abc\n", {3, 2}, 20, u"", 0},
        {"far outside the text", u"abc\n", {0xFFFFFFF0u, 0x20}, 20, u"", 0},
    };
    for (const ContextCase& c : cases) {
        const HitContext got = hitContext(c.text.data(), uint32_t(c.text.size()), c.hit, c.around);
        EXPECT_EQ(std::u16string(got.text.data(), got.text.length()), c.context) << c.name;
        EXPECT_EQ(got.hitStart, c.hitStart) << c.name;
    }
    const std::u16string text = u"这是一段测试文字\n";
    const HitContext got = hitContext(text.data(), uint32_t(text.size()), {2, 2});
    EXPECT_EQ(U(got.text), "这是一段测试文字");
    EXPECT_EQ(got.hitLength, 2u);
}

TEST(Search, FirstHitAtOrAfter)
{
    bs::array<SearchHit> hits;
    EXPECT_EQ(firstHitAtOrAfter(hits, 0), 0u);
    for (uint32_t offset : {10u, 20u, 30u})
        hits.append(SearchHit{offset, 2});
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},  {10, 0}, {11, 1}, {20, 1},
                                                   {29, 2}, {30, 2}, {31, 3}, {UINT32_MAX, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(firstHitAtOrAfter(hits, c.first), c.second) << c.first;
}
