// Paging costs of the renderer on the core alone (a fixed-width metric):
//   NextPage      next page on a 1000 x 800 page of Chinese text (about 1,300
//                 units a page); the target is 50 us at most. Argument 1:
//                 every typesetting option on; 2: that in Taiwan's script
//                 (the text is simplified, so most of it converts).
//   PreviousPage  previousPage from inside one paragraph of 1 million units,
//                 in books of growing size before that paragraph; it measures
//                 only what lies before pageStart in the paragraph, so the
//                 book's size must not show (target: 20 ms at most).
//   JudgeHardWrapped  whether a book of 4 million units looks hard-wrapped
//                 (judged once per book when lines are joined automatically),
//                 in lines of the argument's length; the last has no line
//                 break at all. Every unit is walked at most once: 10 ms at
//                 most whatever the lines.

#include "BenchSupport.h"
#include "book/BookText.h"
#include "platform/DeviceContext.h"
#include "render/PageRenderer.h"
#include "TestReader.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

using bench::FixedDeviceContext;

const char16_t kHanzi[] =
    u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈";

// Paragraphs of 200 to 3,000 units of Chinese with a little punctuation.
void appendParagraphs(std::u16string& text, size_t units, std::mt19937& rng)
{
    const size_t target = text.size() + units;
    while (text.size() < target) {
        const size_t n = 200 + rng() % 2800;
        for (size_t i = 0; i < n; ++i)
            text += i % 17 == 16 ? u'，' : kHanzi[rng() % (sizeof kHanzi / 2 - 1)];
        text += u"。\n";
    }
}

void useText(const std::u16string& text)
{
    theReader().book().text = bs::wstring(text.data(), uint32_t(text.size()));
    theReader().book().fileName = bs::wstring(u"bench.txt");
}

// A fresh reader with text as its book, measured and sized.
PageRenderer& pagedRenderer(const std::u16string& text)
{
    endReader();
    useText(text);
    PageRenderer& r = theReader().renderer();
    FixedDeviceContext dc;
    r.measureGlyphs(dc);
    r.updateMetrics({0, 0, 1000, 800});
    return r;
}

void NextPage(benchmark::State& state)
{
    std::mt19937 rng(1);
    std::u16string text;
    appendParagraphs(text, 4000000, rng);
    PageRenderer& r = pagedRenderer(text);
    // 1: every option, justified lines, every line feed joined; 2: the same
    // in another script; 3: 推荐排版 as a reader gets it (joining judged
    // region by region) in another script.
    if (state.range(0) >= 1) {
        TypesetOptions options = TypesetOptions::recommended();
        if (state.range(0) < 3)
            options.join = TypesetOptions::JoinOn;
        r.setTypeset(options);
    }
    if (state.range(0) >= 2)
        r.setScript(Script::TraditionalTaiwan);
    const int length = int(text.size());
    r.pageStart = 0;
    r.layoutPage(false);
    int64_t units = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        r.layoutPage(true);
        units += r.pageEnd - r.pageStart;
        ++pages;
        if (r.pageStart >= length) {
            r.pageStart = 0; // round again from the start
            r.layoutPage(false);
        }
    }
    state.counters["units/page"] = double(units) / double(pages);
    state.counters["lines"] = r.linesPerPage;
    state.SetItemsProcessed(units);
}
BENCHMARK(NextPage)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// Arg: units of text (in many paragraphs) before the 1-million-unit one.
void PreviousPage(benchmark::State& state)
{
    constexpr size_t kParagraph = 1000000;
    std::mt19937 rng(2);
    std::u16string text = u"序\n";
    appendParagraphs(text, size_t(state.range(0)), rng);
    const int paragraphStart = int(text.size());
    for (size_t i = 0; i < kParagraph; ++i)
        text += kHanzi[rng() % (sizeof kHanzi / 2 - 1)];
    text += u'\n';
    appendParagraphs(text, 1000000, rng);
    PageRenderer& r = pagedRenderer(text);
    const int middle = paragraphStart + int(kParagraph / 2);
    for (auto _ : state) {
        r.pageStart = middle;
        r.previousPage();
        benchmark::DoNotOptimize(r.pageStart);
    }
    // The middle is not a line start: the page above ends on the line that
    // holds it.
    if (r.pageStart >= middle || r.pageEnd <= middle - r.lineWidth / 20 || r.pageEnd > middle + r.lineWidth / 20)
        state.SkipWithError("the page before is not the one above the old start");
    state.counters["book_units"] = double(text.size());
}
BENCHMARK(PreviousPage)->Arg(0)->Arg(10000000)->Arg(50000000)->Unit(benchmark::kMillisecond);

// The worst case of one paragraph: pageStart at its very end, 1 million
// units before it.
void PreviousPageParagraphEnd(benchmark::State& state)
{
    constexpr size_t kParagraph = 1000000;
    std::mt19937 rng(3);
    std::u16string text = u"序\n";
    const int paragraphStart = int(text.size());
    for (size_t i = 0; i < kParagraph; ++i)
        text += kHanzi[rng() % (sizeof kHanzi / 2 - 1)];
    text += u"\n后记\n";
    PageRenderer& r = pagedRenderer(text);
    const int end = paragraphStart + int(kParagraph);
    for (auto _ : state) {
        r.pageStart = end;
        r.previousPage();
        benchmark::DoNotOptimize(r.pageStart);
    }
}
BENCHMARK(PreviousPageParagraphEnd)->Unit(benchmark::kMillisecond);

void JudgeHardWrapped(benchmark::State& state)
{
    constexpr size_t kUnits = 4000000;
    const size_t lineLength = size_t(state.range(0));
    std::mt19937 rng(4);
    std::u16string text;
    while (text.size() < kUnits) {
        for (size_t i = 0; i < lineLength && text.size() < kUnits; ++i)
            text += kHanzi[rng() % (sizeof kHanzi / 2 - 1)];
        text += u'\n';
    }
    PageRenderer& r = pagedRenderer(text);
    bool wrapped = false;
    for (auto _ : state) {
        r.forgetText();
        wrapped = r.looksHardWrapped();
        benchmark::DoNotOptimize(wrapped);
    }
    // Lines all of one length that never end a sentence: hard-wrapped;
    // lines longer than a judged line are not.
    if (wrapped != (lineLength < 4096))
        state.SkipWithError("judged wrongly");
}
BENCHMARK(JudgeHardWrapped)->Arg(36)->Arg(3000)->Arg(100000)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
