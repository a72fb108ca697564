// Reading aloud through the real engine (speech-dispatcher with espeak-ng), in
// a service of the benchmark's own (tests/unit/SpeechdSandbox.h):
//
// - FirstSentenceHeard: from 朗读 (SpeechController::start on a page of
//   西游记) to the first sentence's mark, which the engine reports as its
//   audio starts to play. Cold: the first 朗读 of a session, starting the
//   service; warm: the service and the connection already there. Target:
//   under 1 s.
// - TextJoinDispatch: at the join of two queued texts, from the end of one
//   (as the service reports it) to the first mark of the next: what the
//   service adds there, with audio taken as fast as it is made.
// - SentenceGapsRecorded: the pauses as heard. The service plays into
//   PulseAudio's null sink, which takes audio in real time, and parec
//   records the sink into a file: once some twelve sentences in texts of
//   three (joins after sentence ends, as the controller makes them, but far
//   more often), once the same sentences as one text, whose pauses are the
//   voice's own. The difference, pause by pause, is what queueing adds.
//   Target: no added gap over 200 ms. Needs pulseaudio and parec; skipped
//   without them.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/Sentences.h"
#include "foundation/io/TextCodec.h"
#include "platform/CellDeviceContext.h"
#include "platform/DataRoot.h"
#include "platform/speechd/SpeechDispatcherEngine.h"
#include "render/PageRenderer.h"
#include "session/SpeechController.h"
#include "TestReader.h"

#include "SpeechdSandbox.h"
#include "TestUtil.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr int kTimeoutMs = 60000;

// The service's sandbox, one for the whole run. A benchmark that needs the
// service afresh stops it.
testutil::SpeechdSandbox& sandbox() { return testutil::SpeechdSandbox::forProcess(); }

// 西游记 open on a page of its first chapter, laid out in terminal cells.
void openBook(const testutil::TempDir& dir)
{
    platform::setDataRoot(io::utf8ToWideString(dir.file("root").c_str()));
    const std::string path = testutil::copyBook(dir, "xiyouji_gb18030.txt");
    theReader().book().openBook(io::utf8ToWideString(path.c_str()));
    PageRenderer& r = theReader().renderer();
    platform::CellDeviceContext cells;
    r.measureGlyphs(cells);
    r.updateMetrics(platform::Rect{0, 0, 60, 40});
    r.pageStart = int(theReader().book().text.length() / 100);
    r.layoutPage(false);
}

class Events : public platform::SpeechEvents {
public:
    void engineReady() override { ready = true; }
    void engineFailed(const bs::wstring& reason) override { failure = testutil::U(reason); }
    void markReached(int id) override { marks.push_back({id, Clock::now()}); }
    void textDone(int id) override { done.push_back({id, Clock::now()}); }
    void voicesListed(const std::vector<platform::SpeechVoice>&) override {}

    struct At {
        int id;
        Clock::time_point when;
    };
    bool ready = false;
    std::string failure;
    std::vector<At> marks;
    std::vector<At> done;
};

// Sentences of 西游记 from a page of its first chapter, as the controller
// gathers them: texts of a few sentences each (a text ends only at a sentence
// end, as the controller's do), a mark before every sentence.
struct Texts {
    std::vector<bs::wstring> spoken;
    std::vector<std::vector<platform::SpeechMark>> marks;
};

Texts gatherTexts(const bs::wstring& text, int texts, int sentencesPerText)
{
    Texts out;
    const SentenceSplitter splitter(text);
    Sentence s;
    int p = int(text.length() / 100);
    int id = 1;
    for (int t = 0; t < texts; ++t) {
        bs::wstring spoken;
        std::vector<platform::SpeechMark> marks;
        for (int i = 0; splitter.next(p, s); ++i) {
            p = s.end;
            if (!spoken.empty())
                spoken.append(u' ');
            marks.push_back(platform::SpeechMark{spoken.length(), id++});
            const bs::wstring piece = splitter.spokenText(s);
            spoken.append(piece);
            if (i + 1 >= sentencesPerText && SentenceSplitter::endsWithSentenceEnd(piece))
                break;
        }
        out.spoken.push_back(spoken);
        out.marks.push_back(marks);
    }
    return out;
}

// The same sentences as one text.
Texts joined(const Texts& texts)
{
    Texts one;
    bs::wstring spoken;
    std::vector<platform::SpeechMark> marks;
    for (size_t t = 0; t < texts.spoken.size(); ++t) {
        if (!spoken.empty())
            spoken.append(u' ');
        for (platform::SpeechMark m : texts.marks[t]) {
            m.position += spoken.length();
            marks.push_back(m);
        }
        spoken.append(texts.spoken[t]);
    }
    one.spoken.push_back(spoken);
    one.marks.push_back(marks);
    return one;
}

class FailureNote : public SpeechObserver {
public:
    void speechStateChanged() override {}
    void speechFailed(const bs::wstring& reason) override { std::fprintf(stderr, "%s\n", testutil::U(reason).c_str()); }
    void speechVoicesListed(const std::vector<platform::SpeechVoice>&) override {}
};

void firstSentenceHeard(benchmark::State& state, bool cold)
{
    FailureNote note;
    testutil::TempDir dir;
    openBook(dir);
    testutil::SpeechPostQueue queue;
    std::unique_ptr<platform::SpeechDispatcherEngine> engine;
    std::unique_ptr<SpeechController> controller;
    auto fresh = [&] {
        controller.reset();
        engine.reset();
        if (cold)
            sandbox().stopService();
        engine = std::make_unique<platform::SpeechDispatcherEngine>(queue.poster());
        controller = std::make_unique<SpeechController>(theReader(), *engine);
        controller->setObserver(&note);
    };
    if (!cold) {
        // The service started and the engine connected by a 朗读 before.
        fresh();
        controller->start();
        queue.runUntil([&] { return controller->state() == SpeechController::State::Speaking; }, kTimeoutMs);
        controller->stop();
    }
    for (auto _ : state) {
        if (cold)
            fresh();
        const auto start = Clock::now();
        controller->start();
        const bool heard = queue.runUntil([&] { return controller->state() == SpeechController::State::Speaking; },
                                          kTimeoutMs);
        const auto end = Clock::now();
        controller->stop();
        if (!heard) {
            std::fprintf(stderr, "state %d reason %d after %.0f ms\n", int(controller->state()),
                         int(controller->lastStopReason()), msBetween(start, end));
            state.SkipWithError("no sentence heard");
            break;
        }
        state.SetIterationTime(msBetween(start, end) / 1000.0);
    }
    controller.reset();
    engine.reset();
    endReader();
    platform::setDataRoot(bs::wstring());
}

void BM_FirstSentenceHeardCold(benchmark::State& state) { firstSentenceHeard(state, true); }
void BM_FirstSentenceHeardWarm(benchmark::State& state) { firstSentenceHeard(state, false); }

void BM_TextJoinDispatch(benchmark::State& state)
{
    testutil::TempDir dir;
    openBook(dir);
    sandbox();
    testutil::SpeechPostQueue queue;
    Events events;
    double worst = 0;
    double total = 0;
    int joins = 0;
    {
        platform::SpeechDispatcherEngine engine(queue.poster());
        engine.setVoice(engine.defaultVoice(true));
        engine.open(&events);
        if (!queue.runUntil([&] { return events.ready || !events.failure.empty(); }, kTimeoutMs) || !events.ready) {
            state.SkipWithError(("the engine did not start: " + events.failure).c_str());
            return;
        }
        const Texts texts = gatherTexts(theReader().book().text, 6, 2);
        for (auto _ : state) {
            events.marks.clear();
            events.done.clear();
            for (size_t t = 0; t < texts.spoken.size(); ++t)
                engine.speak(texts.spoken[t], texts.marks[t], int(t));
            queue.runUntil([&] { return events.done.size() == texts.spoken.size(); }, kTimeoutMs);
            for (size_t t = 0; t + 1 < texts.spoken.size() && t < events.done.size(); ++t) {
                const int firstOfNext = texts.marks[t + 1].front().id;
                for (const Events::At& m : events.marks) {
                    if (m.id == firstOfNext) {
                        const double gap = msBetween(events.done[t].when, m.when);
                        worst = std::max(worst, gap);
                        total += gap;
                        ++joins;
                    }
                }
            }
        }
    }
    state.counters["join_mean_ms"] = joins ? total / joins : 0;
    state.counters["join_max_ms"] = worst;
    endReader();
    platform::setDataRoot(bs::wstring());
}

// ---- Recorded pauses ----------------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, const std::string& out = std::string())
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
}

bool onPath(const char* program)
{
    const std::string check = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(check.c_str()) == 0;
}

constexpr int kRate = 22050;
constexpr int kWindowMs = 10;
constexpr int kQuiet = 300;   // sample level below which a window is silence
constexpr int kPauseMs = 100; // shorter silences are inside words and clauses
constexpr int kMatchMs = 150; // pauses this close are the same pause

// Silent stretches (start, length in ms) of a recording, in 10 ms windows.
std::vector<std::pair<int, int>> silences(const std::vector<int16_t>& samples, int& firstSound)
{
    const size_t window = kRate * kWindowMs / 1000;
    std::vector<bool> loud;
    for (size_t i = 0; i + window <= samples.size(); i += window) {
        int peak = 0;
        for (size_t j = i; j < i + window; ++j)
            peak = std::max(peak, std::abs(int(samples[j])));
        loud.push_back(peak > kQuiet);
    }
    std::vector<std::pair<int, int>> out;
    firstSound = -1;
    for (size_t i = 0; i < loud.size(); ++i) {
        if (loud[i]) {
            if (firstSound < 0)
                firstSound = int(i) * kWindowMs;
            continue;
        }
        size_t j = i;
        while (j < loud.size() && !loud[j])
            ++j;
        if (firstSound >= 0 && j < loud.size())
            out.push_back({int(i) * kWindowMs, int(j - i) * kWindowMs});
        i = j;
    }
    return out;
}

// The pauses heard (silences of 100 ms or more, start and length in ms from
// the first sound) while the engine speaks texts, recorded from the sink.
// Empty when nothing was recorded.
std::vector<std::pair<int, int>> recordPauses(platform::SpeechDispatcherEngine& engine,
                                              testutil::SpeechPostQueue& queue, Events& events, const Texts& texts,
                                              const std::string& raw)
{
    events.marks.clear();
    events.done.clear();
    const pid_t recorder = spawn(
        {"parec", "-d", "paivo.monitor", "--rate=22050", "--channels=1", "--format=s16le", "--latency-msec=20"}, raw);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (size_t t = 0; t < texts.spoken.size(); ++t)
        engine.speak(texts.spoken[t], texts.marks[t], int(t));
    queue.runUntil([&] { return events.done.size() == texts.spoken.size(); }, 3 * kTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    end(recorder);

    const testutil::Bytes bytes = testutil::readFile(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    int firstSound = -1;
    std::vector<std::pair<int, int>> pauses;
    for (const auto& [start, length] : silences(samples, firstSound))
        if (length >= kPauseMs)
            pauses.push_back({start - firstSound, length});
    return pauses;
}

// What the queued texts add to the pauses of the same sentences spoken as one
// text: the sound is the same but for the pauses, so the two lists of pauses
// are walked together, each pause heard matched with the voice's own at the
// same place (the places drift apart by what was added before); a pause heard
// where the voice has none of 100 ms counts whole.
std::vector<int> addedPauses(const std::vector<std::pair<int, int>>& heard, const std::vector<std::pair<int, int>>& own)
{
    std::vector<int> added;
    int drift = 0;
    size_t o = 0;
    for (const auto& [start, length] : heard) {
        while (o < own.size() && own[o].first + drift < start - kMatchMs)
            ++o;
        int extra = length;
        if (o < own.size() && std::abs(own[o].first + drift - start) <= kMatchMs) {
            extra = length - own[o].second;
            ++o;
        }
        added.push_back(extra);
        drift += extra;
    }
    return added;
}

void BM_SentenceGapsRecorded(benchmark::State& state)
{
    if (!onPath("pulseaudio") || !onPath("parec")) {
        state.SkipWithError("needs pulseaudio and parec");
        return;
    }
    testutil::TempDir dir;
    openBook(dir);
    // The service started afresh, playing into PulseAudio's null sink.
    sandbox().stopService();
    testutil::writeFile(sandbox().dir().file("config/speech-dispatcher/speechd.conf"),
                        "LogLevel 2\nLogDir \"" + sandbox().dir().file("log") +
                            "\"\nAudioOutputMethod \"pulse\"\n"
                            "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                            "DefaultModule espeak-ng\nTimeout 2\n");
    const pid_t pulse = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                               "module-null-sink sink_name=paivo rate=22050 channels=1", "-L",
                               "module-native-protocol-unix"});
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Twelve sentences in texts of three (three joins, more than the
    // controller makes), and the same twelve as one text: the voice's own
    // pauses.
    const Texts queued = gatherTexts(theReader().book().text, 4, 3);
    const Texts whole = joined(queued);
    std::vector<double> added;
    testutil::SpeechPostQueue queue;
    Events events;
    {
        platform::SpeechDispatcherEngine engine(queue.poster());
        engine.setVoice(engine.defaultVoice(true));
        engine.open(&events);
        if (!queue.runUntil([&] { return events.ready || !events.failure.empty(); }, kTimeoutMs) || !events.ready) {
            state.SkipWithError(("the engine did not start: " + events.failure).c_str());
            end(pulse);
            return;
        }
        for (auto _ : state) {
            const auto heard = recordPauses(engine, queue, events, queued, dir.file("queued.raw"));
            const auto own = recordPauses(engine, queue, events, whole, dir.file("whole.raw"));
            if (heard.empty() || own.empty()) {
                state.SkipWithError("nothing recorded");
                break;
            }
            for (int extra : addedPauses(heard, own))
                added.push_back(extra);
        }
    }
    end(pulse);
    auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v)
            sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    state.counters["added_max_ms"] = maxOf(added);
    state.counters["added_mean_ms"] = mean(added);
    endReader();
    platform::setDataRoot(bs::wstring());
}

} // namespace

BENCHMARK(BM_FirstSentenceHeardCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstSentenceHeardWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TextJoinDispatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SentenceGapsRecorded)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
