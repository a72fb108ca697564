// The chapter rules a reader chooses: a custom rule (a regular expression
// against every line) lists the lines it matches, or is refused with a
// message when it is no valid expression or backtracks past the match limit;
// every rule can be cancelled and reports its progress.

#include "TestUtil.h"

#include "book/ChapterRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

using testutil::U;
using testutil::W;

TEST(CustomChapterRule, EveryLineWithAMatchIsAHeading)
{
    const bs::wstring text = W("序\n第一章 开端\n正文第一章里的话\n第二章\n尾\n");
    ChapterRules rules;
    rules.kind = ChapterRules::Custom;
    rules.pattern = W("^第.+章");
    ChapterEntries out;
    bs::wstring message;
    ASSERT_EQ(buildChapters(text.data(), text.length(), rules, out, message), ChapterBuild::Built);
    ASSERT_EQ(out.count(), 2u);
    EXPECT_EQ(out[0].offset, 2);
    EXPECT_EQ(U(chapterTitle(text.data(), text.length(), out[0])), "第一章 开端");
    EXPECT_EQ(U(chapterTitle(text.data(), text.length(), out[1])), "第二章");
    EXPECT_TRUE(message.empty());

    // $ ends the line, not the text.
    rules.pattern = W("章$");
    ASSERT_EQ(buildChapters(text.data(), text.length(), rules, out, message), ChapterBuild::Built);
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(U(chapterTitle(text.data(), text.length(), out[0])), "第二章");
}

TEST(CustomChapterRule, RefusedWithAMessage)
{
    ChapterRules rules;
    rules.kind = ChapterRules::Custom;
    ChapterEntries out;
    bs::wstring message;

    rules.pattern = W("第(.+章");
    const bs::wstring text = W("第一章\n");
    EXPECT_EQ(buildChapters(text.data(), text.length(), rules, out, message), ChapterBuild::Refused);
    EXPECT_EQ(U(message), "规则不是有效的正则表达式：缺少 )（在末尾）");

    // A pathological pattern on a line it cannot leave: refused, no list.
    rules.pattern = W("(a+)+$");
    const bs::wstring runaway = W(("第一章\naaaa\n" + std::string(3000, 'a') + "!\n第二章\n").c_str());
    EXPECT_EQ(buildChapters(runaway.data(), runaway.length(), rules, out, message), ChapterBuild::Refused);
    EXPECT_EQ(out.count(), 0u);
    EXPECT_EQ(U(message), "规则太复杂，已停止：第 3 行，回溯次数超出上限");
}

TEST(ChapterRules, CancelAndProgress)
{
    // Two million units of lines, so that progress is reported along the way.
    std::u16string big;
    for (int i = 0; big.size() < 2u * 1000 * 1000; ++i) {
        if (i % 100 == 0)
            big += u"第" + std::u16string(1, char16_t(u'0' + i / 100 % 10)) + u"章 标题\n";
        big += std::u16string(300, u'风') + u"。\n";
    }
    const uint32_t n = uint32_t(big.size());
    ChapterRules custom;
    custom.kind = ChapterRules::Custom;
    custom.pattern = W("^第\\d章");
    ChapterRules basic;
    basic.kind = ChapterRules::Basic;
    for (const ChapterRules& rules : {ChapterRules(), basic, custom}) {
        // Left alone: progress climbs to the whole text.
        std::vector<std::pair<uint32_t, uint32_t>> reports;
        ChapterJob job;
        job.progress = [&](uint32_t done, uint32_t total) { reports.emplace_back(done, total); };
        ChapterEntries out;
        bs::wstring message;
        ASSERT_EQ(buildChapters(big.data(), n, rules, out, message, job), ChapterBuild::Built) << rules.kind;
        EXPECT_GT(out.count(), 0u);
        ASSERT_GE(reports.size(), 3u) << rules.kind;
        for (size_t i = 1; i < reports.size(); ++i) {
            EXPECT_LE(reports[i - 1].first, reports[i].first);
            EXPECT_EQ(reports[i].second, n);
        }
        EXPECT_EQ(reports.back().first, n);

        // Cancelled from the first report: stops, leaves no list.
        std::atomic<bool> cancel{false};
        job.cancel = &cancel;
        uint32_t calls = 0;
        job.progress = [&](uint32_t, uint32_t) {
            ++calls;
            cancel = true;
        };
        EXPECT_EQ(buildChapters(big.data(), n, rules, out, message, job), ChapterBuild::Cancelled) << rules.kind;
        EXPECT_EQ(out.count(), 0u);
        EXPECT_EQ(calls, 1u) << "nothing more is reported after the cancel";
    }
}
