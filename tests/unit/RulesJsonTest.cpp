// Replacement rules as JSON: a collection in the form mobile readers export
// goes in and comes out again with the fields this reader does not know,
// texts that are not such a collection are refused with the line, and rules
// written for Java's flavour that PCRE2 reads otherwise are left out with
// their reason.

#include "TestUtil.h"

#include "book/RulesJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

// As a reader's export has it: ids, timeouts and scope switches this reader
// does not know, null for what is unset, orders out of list order.
const char kExported[] = R"([
  {
    "id": 1699000000001,
    "name": "去广告",
    "group": "广告",
    "pattern": "本书由.{1,20}首发",
    "replacement": "",
    "scope": null,
    "scopeTitle": false,
    "scopeContent": true,
    "isEnabled": true,
    "isRegex": true,
    "timeoutMillisecond": 3000,
    "order": 2
  },
  {
    "id": 1699000000002,
    "name": "章节号",
    "group": null,
    "pattern": "第(\\d+)章",
    "replacement": "第$1回",
    "scope": "斗破苍穹,凡人修仙传",
    "isEnabled": false,
    "isRegex": true,
    "excludeScope": {"books": ["a", "b"], "n": -1.5e3},
    "order": 1
  },
  {"name": "tab\t\"引号\" \ud842\udfb7", "pattern": "求月票", "replacement": null, "isRegex": false, "order": 0}
]
)";

std::vector<ReplaceRule> imported(const std::string& json, std::vector<RefusedRule>* refusedOut = nullptr)
{
    std::vector<ReplaceRule> rules;
    std::vector<RefusedRule> refused;
    bs::wstring error;
    EXPECT_TRUE(rulesFromJson(json.data(), json.size(), rules, refused, error)) << U(error);
    if (refusedOut)
        *refusedOut = refused;
    return rules;
}

} // namespace

TEST(RulesJson, ImportAndExportRoundTrip)
{
    const std::vector<ReplaceRule> rules = imported(kExported);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(U(rules[0].name), "去广告");
    EXPECT_EQ(U(rules[0].group), "广告");
    EXPECT_EQ(U(rules[0].pattern), "本书由.{1,20}首发");
    EXPECT_TRUE(rules[0].isRegex);
    EXPECT_TRUE(rules[0].enabled);
    EXPECT_EQ(rules[0].order, 2);
    EXPECT_EQ(U(rules[0].scope), "");
    EXPECT_EQ(U(rules[0].extra),
              R"("id":1699000000001,"scopeTitle":false,"scopeContent":true,"timeoutMillisecond":3000)");
    EXPECT_EQ(U(rules[1].pattern), "第(\\d+)章");
    EXPECT_EQ(U(rules[1].replacement), "第$1回");
    EXPECT_EQ(U(rules[1].scope), "斗破苍穹,凡人修仙传");
    EXPECT_FALSE(rules[1].enabled);
    EXPECT_EQ(U(rules[1].extra), R"("id":1699000000002,"excludeScope":{"books": ["a", "b"], "n": -1.5e3})");
    // Escapes, a pair written as two \u, and what a rule leaves out.
    EXPECT_EQ(U(rules[2].name), "tab\t\"引号\" \xF0\xA0\xAE\xB7");
    EXPECT_FALSE(rules[2].isRegex);
    EXPECT_TRUE(rules[2].enabled);
    EXPECT_EQ(U(rules[2].extra), "");

    // Out and in again: the same rules, unknown fields and all.
    const std::string exported = rulesToJson(rules);
    EXPECT_EQ(imported(exported), rules);
    EXPECT_NE(exported.find(R"("order":2,"id":1699000000001,"scopeTitle":false)"), std::string::npos) << exported;

    // The exact form of one rule; an empty list is an empty array.
    ReplaceRule one;
    one.name = W("a\"b");
    one.pattern = W("x\\y");
    one.order = -4;
    EXPECT_EQ(rulesToJson({one}),
              "[\n  {\"name\":\"a\\\"b\",\"group\":\"\",\"pattern\":\"x\\\\y\",\"replacement\":\"\","
              "\"isRegex\":false,\"isEnabled\":true,\"scope\":null,\"order\":-4}\n]\n");
    EXPECT_EQ(rulesToJson({}), "[]\n");
    EXPECT_TRUE(imported("\xEF\xBB\xBF[]").empty()); // a byte-order mark is passed over
}

TEST(RulesJson, ExportKeepsWhatCannotGoIntoUtf8OrJsonOut)
{
    ReplaceRule rule;
    rule.pattern = bs::wstring(u"\xD800"
                               u"a\x01");
    rule.extra = W("\"id\": 1, broken"); // from a damaged file: not JSON members
    const std::string json = rulesToJson({rule});
    EXPECT_NE(json.find(R"("pattern":"\ud800a\u0001")"), std::string::npos) << json;
    EXPECT_EQ(json.find("broken"), std::string::npos) << json;
    const std::vector<ReplaceRule> back = imported(json);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].pattern == rule.pattern);
}

TEST(RulesJson, NotACollectionIsRefusedWithTheLine)
{
    const struct {
        const char* json;
        const char* error; // the whole message
    } cases[] = {
        {"", "第 1 行：文件应是规则的数组 [ … ]"},
        {"{\"pattern\": \"a\"}", "第 1 行：文件应是规则的数组 [ … ]"},
        {"[\n  {\"pattern\": \"a\"},\n]", "第 3 行：数组中的每一项应是一条规则 { … }"},
        {"[{\"pattern\": \"a\",}]", "第 1 行：这里应是一个带引号的字符串"},
        {"[\n// a comment\n]", "第 2 行：数组中的每一项应是一条规则 { … }"},
        {"[{\"pattern\": \"a]", "第 1 行：字符串没有结束"},
        {"[{\"pattern\": \"a\nb\"}]", "第 1 行：字符串中有未转义的控制字符"},
        {"[{\"pattern\" \"a\"}]", "第 1 行：字段名后面缺少 :"},
        {"[{\"isRegex\": \"true\"}]", "第 1 行：字段 isRegex 应是 true 或 false"},
        {"[{\"order\": \"1\"}]", "第 1 行：字段 order 应是一个数"},
        {"[{\"name\": 5}]", "第 1 行：这个字段应是字符串或 null"},
        {"[{\"x\": 01}]", "第 1 行：缺少 , 或 }"},
        {"[{\"x\": tru}]", "第 1 行：这里应是一个数"},
        {"[{\"pattern\": \"\\x\"}]", "第 1 行：无法识别的转义 \\"},
        {"[{\"pattern\": \"\\u12\"}]", "第 1 行：\\u 后面应有四位十六进制数字"},
        {"[] []", "第 1 行：数组后面还有多余的内容"},
        {"[{\"pattern\": \"a\"}", "第 1 行：缺少 , 或 ]"},
    };
    for (const auto& c : cases) {
        std::vector<ReplaceRule> rules;
        std::vector<RefusedRule> refused;
        bs::wstring error;
        EXPECT_FALSE(rulesFromJson(c.json, std::string(c.json).size(), rules, refused, error)) << c.json;
        EXPECT_EQ(U(error), c.error) << c.json;
        EXPECT_TRUE(rules.empty()) << c.json;
    }
    // Nesting without end in a field this reader does not know.
    const std::string deep = "[{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}]";
    std::vector<ReplaceRule> rules;
    std::vector<RefusedRule> refused;
    bs::wstring error;
    EXPECT_FALSE(rulesFromJson(deep.data(), deep.size(), rules, refused, error));
    EXPECT_EQ(U(error), "第 1 行：嵌套太深");
}

TEST(RulesJson, RulesPcreReadsOtherwiseAreLeftOutWithTheirReason)
{
    std::vector<RefusedRule> refused;
    const std::vector<ReplaceRule> rules = imported(R"([
        {"name": "交集", "pattern": "[\\u4e00-\\u9fa5&&[^的]]", "isRegex": true},
        {"name": "好的", "pattern": "\\u672c章完", "isRegex": true},
        {"name": "非贪婪", "pattern": "(?U)\\w+", "isRegex": true},
        {"name": "坏的", "pattern": "(", "isRegex": true},
        {"name": "空的", "pattern": ""},
        {"name": "纯文本", "pattern": "[a&&b]", "isRegex": false}
    ])",
                                                    &refused);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(U(rules[0].name), "好的");
    EXPECT_EQ(U(rules[1].name), "纯文本");
    ASSERT_EQ(refused.size(), 4u);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{0, "&&"}, {2, "(?U)"}, {3, "缺少 )"}, {4, "为空"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refused[i].index, expected[i].first);
        EXPECT_NE(U(refused[i].reason).find(expected[i].second), std::string::npos) << U(refused[i].reason);
    }
    EXPECT_EQ(U(refused[0].name), "交集");
}
