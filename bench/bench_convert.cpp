// Showing a page in another script, on real books (紅樓夢, traditional; 西游记,
// simplified):
//   ConvertPage   a page of 1,000 units from the middle of the book, converted
//                 a paragraph at a time as the page's layout asks for it, with
//                 the converter loaded (target: 5 ms at most);
//   SwitchScript  setScript to the script and the first page converted, which
//                 loads OpenCC's config and dictionaries (target: 100 ms at
//                 most; the dictionaries are in the file cache after the first
//                 run, as they are after the first switch of a session).

#include "book/ScriptConverter.h"

#include "TestUtil.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kPageUnits = 1000;

struct BookPage {
    const char* file;
    bool gb18030;
};

const BookPage kBooks[] = {
    {"hongloumeng_pg24264.txt", false},
    {"xiyouji_gb18030.txt", true},
};

// The paragraphs (each with its line feed) of a page of kPageUnits units from
// the middle of a book.
std::vector<bs::wstring> pageOf(const BookPage& book)
{
    testutil::TempDir dir;
    const testutil::Bytes raw = testutil::readFile(testutil::copyBook(dir, book.file));
    std::string utf8(raw.begin(), raw.end());
    if (book.gb18030)
        utf8 = testutil::fromGb18030(utf8);
    const bs::wstring text = testutil::W(utf8.c_str());
    uint32_t start = text.length() / 2;
    while (start < text.length() && text[start - 1] != u'\n')
        ++start;
    const uint32_t end = start + kPageUnits < text.length() ? start + kPageUnits : text.length();
    std::vector<bs::wstring> paragraphs;
    for (uint32_t p = start; p < end;) {
        uint32_t q = p;
        while (q < end && text[q] != u'\n')
            ++q;
        if (q < end)
            ++q; // the line feed
        paragraphs.push_back(text.substr(p, q - p));
        p = q;
    }
    return paragraphs;
}

Script scriptArg(int64_t arg) { return scriptFromInt(int32_t(arg)); }

uint32_t convertPage(ScriptConverter& converter, const std::vector<bs::wstring>& page, ConvertedText& out)
{
    uint32_t shown = 0;
    for (const bs::wstring& paragraph : page) {
        converter.convert(paragraph.data(), paragraph.length(), out);
        shown += out.text.length();
    }
    return shown;
}

void ConvertPage(benchmark::State& state)
{
    const std::vector<bs::wstring> page = pageOf(kBooks[state.range(1)]);
    ScriptConverter converter(scriptArg(state.range(0)));
    if (!converter.ready()) {
        state.SkipWithError("no OpenCC data");
        return;
    }
    ConvertedText out;
    uint32_t shown = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shown = convertPage(converter, page, out));
    state.counters["shown_units"] = shown;
    state.counters["paragraphs"] = double(page.size());
    state.SetLabel(kBooks[state.range(1)].file);
}

void SwitchScript(benchmark::State& state)
{
    const std::vector<bs::wstring> page = pageOf(kBooks[state.range(1)]);
    ScriptConverter converter;
    ConvertedText out;
    for (auto _ : state) {
        state.PauseTiming();
        converter.setScript(Script::Original); // drops the loaded converter
        state.ResumeTiming();
        converter.setScript(scriptArg(state.range(0)));
        benchmark::DoNotOptimize(convertPage(converter, page, out));
    }
    if (!converter.ready())
        state.SkipWithError("no OpenCC data");
    state.SetLabel(kBooks[state.range(1)].file);
}

void scriptsAndBooks(benchmark::internal::Benchmark* b)
{
    for (const Script s : {Script::Simplified, Script::TraditionalTaiwan, Script::TraditionalHongKong})
        for (int64_t book = 0; book < int64_t(sizeof kBooks / sizeof kBooks[0]); ++book)
            b->Args({int64_t(s), book});
    b->ArgNames({"script", "book"});
}

} // namespace

BENCHMARK(ConvertPage)->Apply(scriptsAndBooks)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchScript)->Apply(scriptsAndBooks)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
