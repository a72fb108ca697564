// Holding Right on a 100 MB book: each page turn lays out the next page and
// paints it synchronously in the real reading view (offscreen platform, a
// maximised 1920 x 1080 window). Argument 0: the plain layout; 1: every
// typesetting option on (推荐排版 with joining forced on); 2: that, shown in
// Taiwan's traditional script.

#include "SyntheticBook.h"

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "TestReader.h"
#include "ui/MainFrame.h"
#include "ui/PaivoView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

void BM_PageTurnLayoutAndPaint(benchmark::State& state)
{
    static SyntheticBook book(100u * 1000 * 1000);
    platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
    auto frame = std::make_unique<CMainFrame>(theReader());
    frame->resize(1920, 1080);
    frame->show();
    QApplication::processEvents();
    if (!theReader().book().openBook(io::utf8ToWideString(book.gb18030.c_str()))) {
        state.SkipWithError("open failed");
        return;
    }
    CPaivoView* view = frame->view();
    PageRenderer& renderer = theReader().renderer();
    TypesetOptions options;
    if (state.range(0) >= 1) {
        options = TypesetOptions::recommended();
        options.join = TypesetOptions::JoinOn;
    }
    renderer.setTypeset(options);
    renderer.setScript(state.range(0) >= 2 ? Script::TraditionalTaiwan : Script::Original);
    renderer.pageStart = 0;
    renderer.layoutPage(false);
    view->repaint();
    for (auto _ : state) {
        renderer.layoutPage(true);
        if (renderer.lines.empty()) { // the end page: start over
            renderer.pageStart = 0;
            renderer.layoutPage(false);
        }
        view->repaint(); // paints now, as a turn while a key is held would
    }
    state.counters["lines"] = double(renderer.linesPerPage);
    state.counters["view_w"] = view->width();
    state.counters["view_h"] = view->height();
    renderer.setTypeset(TypesetOptions());
    renderer.setScript(Script::Original);
    frame.reset();
    platform::setDataRoot(bs::wstring());
}

} // namespace

BENCHMARK(BM_PageTurnLayoutAndPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
