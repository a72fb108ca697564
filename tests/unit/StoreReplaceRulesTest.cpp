// replace.cfg: its bytes and a round trip of every field, the suggested rules
// of a missing file, and what a damaged file still gives.

#include "StoreFixture.h"

#include "store/ReplaceRulesFile.h"

using ReplaceRulesFile = testutil::StoreTest;

TEST_F(ReplaceRulesFile, BytesAndRoundTrip)
{
    ReplaceRule a;
    a.name = W("广告");
    a.group = W("组");
    a.pattern = W("a(b)");
    a.replacement = W("$1");
    a.scope = W("书");
    a.extra = W("\"id\":7");
    a.isRegex = true;
    a.enabled = false;
    a.order = -3;
    ReplaceRule b;
    b.pattern = W("求月票");
    b.order = 2;
    ASSERT_TRUE(saveReplaceRules({a, b}));

    FileBytes expected;
    expected.i32(1).i32(1).str("广告").str("组").str("a(b)").str("$1").str("书").str("\"id\":7").i32(1).i32(0).i32(-3);
    expected.i32(1).str("").str("").str("求月票").str("").str("").str("").i32(0).i32(1).i32(2);
    expected.i32(-1);
    EXPECT_EQ(readFile(root.file("replace.cfg")), expected.bytes);

    std::vector<ReplaceRule> loaded;
    EXPECT_EQ(loadReplaceRules(loaded), FileState::Whole);
    EXPECT_EQ(loaded, (std::vector<ReplaceRule>{a, b}));

    // An empty list stays empty: it is not the missing file's suggestions.
    ASSERT_TRUE(saveReplaceRules({}));
    EXPECT_EQ(loadReplaceRules(loaded), FileState::Whole);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(ReplaceRulesFile, MissingGivesTheSuggestionsOffAndDamagedWhatIsWhole)
{
    std::vector<ReplaceRule> loaded;
    EXPECT_EQ(loadReplaceRules(loaded), FileState::Missing);
    ASSERT_FALSE(loaded.empty());
    for (const ReplaceRule& r : loaded) {
        EXPECT_FALSE(r.enabled) << U(r.name);
        EXPECT_EQ(U(ruleError(r)), "") << U(r.name);
    }

    // Cut inside the second rule: the first holds.
    FileBytes cut;
    cut.i32(1).i32(1).str("").str("").str("甲").str("乙").str("").str("").i32(0).i32(1).i32(0);
    cut.i32(1).str("").str("").i32(0x7FFFFFFF);
    writeNew(root.file("replace.cfg"), cut.bytes);
    EXPECT_EQ(loadReplaceRules(loaded), FileState::Damaged);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(U(loaded[0].replacement), "乙");
}

// What the suggestions clean, and what they leave.
TEST(ReplaceRulesSuggested, CleanTheUsualJunk)
{
    std::vector<ReplaceRule> rules = suggestedRules();
    for (ReplaceRule& r : rules)
        r.enabled = true;
    ReplaceRules set;
    set.set(rules, W("书"), W("书.txt"));
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"本书由某某文学网首发，正文。", "，正文。"},
        {"手机用户请访问m.abc.com阅读", ""},
        {"看www.abcd.com/read/1.html，好", "看，好"},
        {"　　（本章完）", ""},
        {"求月票，求推荐！", ""},
        {"＊＊＊＊＊＊", "＊＊＊"},
        {"好，，走。。。", "好，走。"},
        {"他说：“求你了。”", "他说：“求你了。”"},
        {"＊＊＊", "＊＊＊"},
    };
    for (const auto& c : cases) {
        const bs::wstring in = W(c.in);
        ConvertedText out;
        set.apply(in.data(), in.length(), out);
        EXPECT_EQ(U(out.text), c.out) << c.in;
    }
}
