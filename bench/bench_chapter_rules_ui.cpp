// The chapter-rules dialog's preview on the synthetic 100 MB novel (GB18030):
// the time from the last keystroke of a pattern (or the click on a choice) to
// the count and the first titles shown in the dialog (target: 300 ms at most
// after typing stops). It includes the pause the dialog waits for after
// typing (CDlgChapterRules::kPreviewDelayMs), the whole-book build on its
// worker, and showing the result; build_ms is the worker's part alone.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "TestReader.h"
#include "ui/ChapterPreview.h"
#include "ui/DlgChapterRules.h"

#include "SyntheticBook.h"
#include "UiBenchSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr uint64_t kTargetBytes = 100u * 1000 * 1000;

// The book loaded and a dialog shown on it, once for the process.
CDlgChapterRules& shownDialog()
{
    static CDlgChapterRules* dialog = [] {
        bench::startApplication("bench_chapter_rules_ui");
        static SyntheticBook book(kTargetBytes);
        platform::setDataRoot(io::utf8ToWideString(book.dir.c_str()));
        theReader().book().openBook(io::utf8ToWideString(book.gb18030.c_str()));
        auto* d = new CDlgChapterRules(theReader());
        d->show();
        return d;
    }();
    return *dialog;
}

// Runs the events until the preview of the rule in the form is shown; the
// milliseconds since started.
double waitForPreview(CDlgChapterRules& d, std::chrono::steady_clock::time_point started)
{
    for (;;) {
        const ChapterRules* previewed = d.preview().rules();
        if (d.preview().finished() && previewed && *previewed == d.rules())
            break;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// A pattern typed into the form: the clock starts at its last keystroke.
void PreviewAfterTyping(benchmark::State& state, const char* pattern)
{
    CDlgChapterRules& d = shownDialog();
    d.customButton()->click();
    const QString typed = QString::fromUtf8(pattern);
    double build = 0;
    for (auto _ : state) {
        // An empty pattern previews nothing: the form starts from no preview.
        d.patternEdit()->clear();
        while (d.preview().rules())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto started = std::chrono::steady_clock::now();
        d.patternEdit()->setText(typed);
        state.SetIterationTime(waitForPreview(d, started) / 1000.0);
        build += d.preview().buildMs();
    }
    state.counters["build_ms"] = build / double(state.iterations());
    state.counters["chapters"] = double(d.preview().entries().count());
    if (d.preview().result() != ChapterBuild::Built)
        state.SkipWithError(d.previewLabel()->text().toStdString().c_str());
}

// A choice among the rules: previewed at once, without the typing pause.
void PreviewAfterChoosing(benchmark::State& state, bool smart)
{
    CDlgChapterRules& d = shownDialog();
    QAbstractButton* chosen = smart ? d.smartButton() : d.basicButton();
    double build = 0;
    for (auto _ : state) {
        d.patternEdit()->clear();
        d.customButton()->click(); // no pattern: no preview
        const auto started = std::chrono::steady_clock::now();
        chosen->click();
        state.SetIterationTime(waitForPreview(d, started) / 1000.0);
        build += d.preview().buildMs();
    }
    state.counters["build_ms"] = build / double(state.iterations());
    state.counters["chapters"] = double(d.preview().entries().count());
}

// The fastest of the repetitions is what the code costs on a machine that
// others share; the mean carries their noise.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

// The dialog's first example, a short anchored rule, and one that looks at
// every unit of every line.
BENCHMARK_CAPTURE(PreviewAfterTyping, Example, "^\\s*第[0-9一二三四五六七八九十百千零〇两]+[章回节卷]")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PreviewAfterTyping, Anchored, "^\\s*第\\d+章")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PreviewAfterTyping, Unanchored, "章\\s+大道$")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PreviewAfterChoosing, Smart, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(PreviewAfterChoosing, Basic, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
