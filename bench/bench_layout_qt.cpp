// Re-layout after a font change with the Qt device context: the glyphs are
// measured once more (257 extents) and the page is laid out again without
// advancing. The target is 1 ms at most, whatever the book's size: only the
// page on screen is laid out.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "book/Search.h"
#include "platform/qt/QtDeviceContext.h"
#include "render/Decorations.h"
#include "render/PageRenderer.h"
#include "TestReader.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

const char16_t kHanzi[] =
    u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈";

// Arg: units of the book; the page is laid out in its middle.
void setUpBook(size_t units)
{
    std::mt19937 rng(4);
    std::u16string text;
    text.reserve(units + 4000);
    while (text.size() < units) {
        const size_t n = 200 + rng() % 2800;
        for (size_t i = 0; i < n; ++i)
            text += i % 17 == 16 ? u'，' : kHanzi[rng() % (sizeof kHanzi / 2 - 1)];
        text += u"。Latin words too.\n";
    }
    endReader(); // a fresh reader, then its book
    theReader().book().text = bs::wstring(text.data(), uint32_t(text.size()));
    theReader().book().fileName = bs::wstring(u"bench.txt");
    PageRenderer& r = theReader().renderer();
    r.bodyFont.height = -20;
    r.updateMetrics({0, 0, 1000, 800});
    r.pageStart = int(text.size() / 2);
}

// The font command's sequence: a new font, a fresh measuring device
// context, measure, lay out again. Two fonts in turn, so every iteration is
// a real change.
// Arg 0: units of the book; arg 1: 1 for cell heights (positive, as the
// default font), 0 for character heights (negative, as the font dialog gives).
void FontChangeRelayout(benchmark::State& state)
{
    setUpBook(size_t(state.range(0)));
    PageRenderer& r = theReader().renderer();
    const int sign = state.range(1) ? 1 : -1;
    int turn = 0;
    for (auto _ : state) {
        r.bodyFont.height = sign * (turn++ % 2 ? 22 : 20);
        r.widthsMeasured = false;
        platform::QtDeviceContext dc;
        r.measureGlyphs(dc);
        r.layoutPage(false);
    }
    state.counters["lines"] = double(r.lines.count());
    state.counters["units/page"] = double(r.pageEnd - r.pageStart);
}
BENCHMARK(FontChangeRelayout)
    ->Args({1000000, 0})
    ->Args({20000000, 0})
    ->Args({20000000, 1})
    ->Unit(benchmark::kMicrosecond);

// A margin change: no measuring, the metrics and the page only.
void MarginChangeRelayout(benchmark::State& state)
{
    setUpBook(size_t(state.range(0)));
    PageRenderer& r = theReader().renderer();
    platform::QtDeviceContext dc;
    r.measureGlyphs(dc);
    int turn = 0;
    for (auto _ : state) {
        r.margin = turn++ % 2 ? 8 : 16;
        r.updateMetrics(r.clientRect);
        r.layoutPage(false);
    }
}
BENCHMARK(MarginChangeRelayout)->Arg(20000000)->Unit(benchmark::kMicrosecond);

// One paint of the page into an image, for scale (not a target).
void PaintPage(benchmark::State& state)
{
    setUpBook(1000000);
    PageRenderer& r = theReader().renderer();
    QImage image(1000, 800, QImage::Format_RGB32);
    {
        platform::QtDeviceContext dc;
        r.measureGlyphs(dc);
    }
    r.layoutPage(false);
    if (r.lines.empty())
        state.SkipWithError("no page to paint");
    for (auto _ : state) {
        QPainter painter(&image);
        platform::QtDeviceContext dc(&painter);
        r.paint(&dc);
    }
    state.counters["lines"] = double(r.lines.count());
}
BENCHMARK(PaintPage)->Unit(benchmark::kMicrosecond);

// The same page with search hits marked on it: a two-character hit every
// Arg units, so that each line is drawn in runs.
void PaintPageMarked(benchmark::State& state)
{
    setUpBook(1000000);
    PageRenderer& r = theReader().renderer();
    QImage image(1000, 800, QImage::Format_RGB32);
    {
        platform::QtDeviceContext dc;
        r.measureGlyphs(dc);
    }
    r.layoutPage(false);
    bs::array<SearchHit> hits;
    for (uint32_t at = 0; at + 2 < theReader().book().text.length(); at += uint32_t(state.range(0)))
        hits.append(SearchHit{at, 2});
    HitMarks hitMarks(&hits);
    r.addDecoration(&hitMarks);
    for (auto _ : state) {
        QPainter painter(&image);
        platform::QtDeviceContext dc(&painter);
        r.paint(&dc);
    }
    r.removeDecoration(&hitMarks);
    state.counters["hits/page"] = double(firstHitAtOrAfter(hits, uint32_t(r.pageEnd)) -
                                         firstHitAtOrAfter(hits, uint32_t(r.pageStart)));
}
BENCHMARK(PaintPageMarked)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

// The renderer on a 100 MB book (about 50 million units) under 推荐排版 in a
// reading mode, measured with Qt and laid out in the book's middle.
PageRenderer& bigBookIn(int32_t mode)
{
    setUpBook(50000000);
    PageRenderer& r = theReader().renderer();
    {
        platform::QtDeviceContext dc;
        r.measureGlyphs(dc);
    }
    r.setTypeset(TypesetOptions::recommended());
    ReadingMode reading;
    reading.mode = mode;
    r.setReadingMode(reading);
    r.layoutPage(false);
    return r;
}

// One frame of scrolling (滚动模式): the view moved and the page painted into
// an image. The target is 8 ms at most on the 100 MB book, so that scrolling
// holds 60 frames a second.
// Arg 0: pixels a frame moves (4: a smooth wheel or automatic scrolling;
// 646: a screen less a line, the page keys); arg 1: 1 down, 0 up.
void ScrollFrame(benchmark::State& state)
{
    PageRenderer& r = bigBookIn(ReadingMode::Scroll);
    QImage image(1000, 800, QImage::Format_RGB32);
    if (r.lines.empty())
        state.SkipWithError("no page to scroll");
    const int64_t step = state.range(1) ? state.range(0) : -state.range(0);
    int64_t moved = 0;
    for (auto _ : state) {
        moved += r.scrollBy(step);
        QPainter painter(&image);
        platform::QtDeviceContext dc(&painter);
        r.paint(&dc);
    }
    if (moved == 0)
        state.SkipWithError("the view did not move");
    state.counters["lines"] = double(r.lines.count());
}
BENCHMARK(ScrollFrame)->Args({4, 1})->Args({4, 0})->Args({646, 1})->Args({646, 0})->Unit(benchmark::kMicrosecond);

// One vertical page (竖排) on the 100 MB book: turned to and painted, each
// unit placed down its column. For scale beside PaintPage.
void VerticalPage(benchmark::State& state)
{
    PageRenderer& r = bigBookIn(ReadingMode::Vertical);
    QImage image(1000, 800, QImage::Format_RGB32);
    if (r.lines.empty())
        state.SkipWithError("no page to paint");
    for (auto _ : state) {
        r.layoutPage(true);
        QPainter painter(&image);
        platform::QtDeviceContext dc(&painter);
        r.paint(&dc);
    }
    state.counters["columns"] = double(r.lines.count());
}
BENCHMARK(VerticalPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
