// Replacement rules (净化) on the core alone, with a list of 50 rules such as
// readers keep (the suggested ones, site names and begging for votes as plain
// text, addresses, notes and punctuation as expressions):
//   RulesPage   the next page of 西游记 laid out with the 50 rules in force
//               (on a 1000 x 800 page of a 20-pixel font: about 1,200 units),
//               every page new to the layout's caches (target: 2 ms at most);
//   CountRules  how many places each of the 50 rules matches in a 100 MB
//               novel, rule by rule as the 净化规则 dialog counts them, on
//               one thread and on the dialog's two (target: 1 s at most for
//               the 50);
//   SearchShown the search of the 100 MB novel for a common word as the page
//               shows it: arg 0 the book's own text, arg 1 through the 50
//               rules (the search runs on its worker; what the reader waits
//               for the last hit).

#include "BenchSupport.h"
#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ReplaceRules.h"
#include "book/Searcher.h"
#include "foundation/io/TextCodec.h"
#include "platform/DeviceContext.h"
#include "render/PageRenderer.h"
#include "SyntheticBook.h"
#include "TestReader.h"
#include "TestUtil.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::FixedDeviceContext;
using bench::loadText;

constexpr uint64_t kBookBytes = 100u * 1000 * 1000;

ReplaceRule rule(const char* pattern, const char* replacement, bool regex)
{
    ReplaceRule r;
    r.pattern = testutil::W(pattern);
    r.replacement = testutil::W(replacement);
    r.isRegex = regex;
    return r;
}

std::vector<ReplaceRule> fiftyRules()
{
    std::vector<ReplaceRule> rules = suggestedRules();
    for (ReplaceRule& r : rules)
        r.enabled = true;
    const char* const sites[] = {"笔趣阁",     "顶点小说",     "起点中文网", "纵横中文网", "17K小说网", "飘天文学",
                                 "八一中文网", "新笔趣阁",     "书旗小说",   "全本小说网", "小说旗",    "无弹窗",
                                 "最新章节",   "手机阅读",     "求月票",     "求推荐票",   "求收藏",    "求订阅",
                                 "求打赏",     "加更",         "今天两更",   "还有一更",   "感谢打赏",  "盟主",
                                 "新书求支持", "（未完待续）", "(未完待续)", "本章未完",   "请翻页",    "百度搜索"};
    for (const char* site : sites)
        rules.push_back(rule(site, "", false));
    const char* const expressions[] = {R"(请记住本书首发域名[：:]\S+)",
                                       R"(天才一秒记住.{0,30})",
                                       R"(\(?[a-z]{3}\.[a-z0-9]+\.(?:com|net)\)?)",
                                       R"(^\s*第[0-9]+更\s*$)",
                                       R"(PS[：:].{0,60}$)",
                                       R"(([！？])\1{2,})",
                                       R"(…{3,})",
                                       R"(^\s*[=＝\-－]{5,}\s*$)",
                                       R"(<[^>]{1,20}>)",
                                       R"(&nbsp;?)",
                                       R"(\s+$)",
                                       R"(（求.{1,6}）)",
                                       R"(^\s*卷末感言.*$)"};
    for (const char* e : expressions)
        rules.push_back(rule(e, "", true));
    rules.resize(50);
    for (const ReplaceRule& r : rules)
        if (!ruleError(r).empty())
            std::fprintf(stderr, "a rule cannot be used: %s\n", io::wideToUtf8(ruleError(r)).c_str());
    return rules;
}

void RulesPage(benchmark::State& state)
{
    testutil::TempDir dir;
    endReader();
    BookText& book = theReader().book();
    book.text = loadText(testutil::copyBook(dir, "xiyouji_gb18030.txt"));
    book.fileName = bs::wstring(u"xiyouji_gb18030.txt");
    if (book.text.empty()) {
        state.SkipWithError("no book");
        return;
    }
    PageRenderer& r = theReader().renderer();
    FixedDeviceContext dc;
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 1000, 800});
    r.layout().setRules(fiftyRules());
    const int length = int(book.text.length());
    r.pageStart = r.lineStartAt(length / 4);
    r.layoutPage(false);
    int64_t units = 0, pages = 0;
    for (auto _ : state) {
        r.layoutPage(true);
        units += r.pageEnd - r.pageStart;
        ++pages;
        if (r.pageStart >= length) {
            state.PauseTiming();
            r.layout().setRules(fiftyRules()); // the caches start empty again
            r.pageStart = 0;
            r.layoutPage(false);
            state.ResumeTiming();
        }
    }
    state.counters["units/page"] = double(units) / double(pages ? pages : 1);
    state.counters["rules"] = double(r.layout().rules().size());
}

const bs::wstring& bigText()
{
    // With a site's name every 5,000 units for the rules to take out, and
    // a word to search for every 1,000.
    static const bs::wstring text = [] {
        const SyntheticBook book(kBookBytes);
        bs::wstring t = loadText(book.gb18030);
        plantPhrase(t, "笔趣阁", "笔趣阁", 5000, 700);
        plantPhrase(t, "说道", "说道", 1000, 300);
        return t;
    }();
    return text;
}

void CountRules(benchmark::State& state)
{
    const bs::wstring& text = bigText();
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    const std::vector<ReplaceRule> rules = fiftyRules();
    std::atomic<uint64_t> places{0};
    for (auto _ : state) {
        places = 0;
        countRules(rules, text.data(), text.length(), unsigned(state.range(0)),
                   [&](size_t, const RuleCount& c) { places += c.places; });
    }
    state.counters["units"] = double(text.length());
    state.counters["places"] = double(places);
}

void SearchShown(benchmark::State& state)
{
    const bs::wstring& text = bigText();
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    const std::vector<ReplaceRule> rules = fiftyRules();
    uint64_t hits = 0;
    for (auto _ : state) {
        std::unique_ptr<ReplaceRules> shown;
        if (state.range(0) != 0) {
            shown = std::make_unique<ReplaceRules>();
            shown->set(rules, bs::wstring(), bs::wstring());
        }
        Searcher searcher;
        hits = 0;
        searcher.start(
            text, testutil::W("说道"), SearchOptions(), [&](Searcher::Report& report) { hits += report.hits.count(); },
            std::move(shown));
        searcher.wait();
    }
    state.counters["hits"] = double(hits);
}

} // namespace

BENCHMARK(RulesPage)->Unit(benchmark::kMicrosecond);
// Arg: threads counting, one and the dialog's two.
BENCHMARK(CountRules)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

// Arg: 0 the book's text, 1 through the 50 rules.
BENCHMARK(SearchShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
