// Reading aloud against a fake engine: where speaking starts, the texts and
// marks queued ahead, pages turning with the voice, the highlight, pause and
// resume, rate and voice changes at the next sentence, the sleep timer on the
// injectable clock, the reader turning pages while listening, failures, and
// the reading position following speech; and every order of start, pause,
// resume and stop on speech-dispatcher itself.

#include "FakeSpeechEngine.h"
#include "FakeWindow.h"
#include "RenderFixture.h"
#include "SpeechdSandbox.h"

#include "book/Sentences.h"
#include "platform/Clock.h"
#include "platform/speechd/SpeechDispatcherEngine.h"
#include "session/ReadingSession.h"
#include "session/SpeechController.h"

#include <algorithm>
#include <set>

using testutil::FakeSpeechEngine;
using testutil::U;
using State = SpeechController::State;
using Reason = SpeechController::StopReason;

namespace {

class RecordingObserver : public SpeechObserver {
public:
    void speechStateChanged() override { ++stateChanges; }
    void speechFailed(const bs::wstring& reason) override { failures.push_back(U(reason)); }
    void speechVoicesListed(const std::vector<platform::SpeechVoice>& v) override { voices = v; }

    int stateChanges = 0;
    std::vector<std::string> failures;
    std::vector<platform::SpeechVoice> voices;
};

// Three chapters of short sentences, some 800 units each; pages of three
// lines of ten units.
std::u16string threeChapters()
{
    std::u16string text;
    const char16_t* headings[] = {u"第一章 开端", u"第二章 发展", u"第三章 结局"};
    const char16_t* sentences[] = {u"甲乙丙丁。", u"戊己庚辛壬癸。", u"子丑寅卯辰。", u"巳午未申酉戌亥！"};
    for (const char16_t* heading : headings) {
        text += heading;
        text += u'\n';
        for (int paragraph = 0; paragraph < 30; ++paragraph) {
            text += u"　　";
            for (int s = 0; s < 3; ++s)
                text += sentences[(paragraph + s) % 4];
            text += u'\n';
        }
    }
    return text;
}

} // namespace

class SpeechControl : public testutil::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        platform::setTickSource([this] { return now; });
        controller.setObserver(&observer);
    }
    void TearDown() override
    {
        platform::setTickSource(nullptr);
        RenderFixture::TearDown();
    }

    // The book on a page of three lines of ten Han units, at a page start.
    PageRenderer& open(const std::u16string& text, int pageStart = 0)
    {
        setBook(text);
        PageRenderer& r = measured(dc, 160, 3);
        r.pageStart = pageStart;
        r.layoutPage(false);
        return r;
    }

    // The page starts paging from the first page gives.
    static std::vector<int> pagingStarts()
    {
        PageRenderer& r = theReader().renderer();
        const int saved = r.pageStart;
        std::vector<int> starts;
        r.pageStart = 0;
        r.layoutPage(false);
        for (int guard = 0; guard < 1000 && !r.lines.empty(); ++guard) {
            starts.push_back(r.pageStart);
            r.layoutPage(true);
        }
        r.pageStart = saved;
        r.layoutPage(false);
        return starts;
    }

    // Started and the engine ready.
    void startSpeaking()
    {
        ASSERT_TRUE(controller.start());
        engine.ready();
    }

    std::string sentenceText(const Sentence& s) const
    {
        return U(SentenceSplitter(theReader().book().text).spokenText(s));
    }

    uint32_t now = 1000;
    FakeSpeechEngine engine;
    SpeechController controller{theReader(), engine};
    RecordingObserver observer;
    testutil::FakeWindow window;
};

TEST_F(SpeechControl, StartsAtThePagesFirstSentenceWithTextsQueuedAhead)
{
    const std::u16string text = threeChapters();
    // A page starting inside 第一章's first paragraph, in its second sentence.
    const int pageStart = int(text.find(u"己庚辛"));
    open(text, pageStart);

    ASSERT_TRUE(controller.start());
    EXPECT_EQ(controller.state(), State::Starting);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"rate 0", "voice mandarin", "open"}));
    EXPECT_TRUE(engine.texts.empty()) << "nothing is queued before the engine is ready";

    engine.ready();
    ASSERT_EQ(engine.texts.size(), size_t(SpeechController::kTextsQueued));
    const FakeSpeechEngine::Text& first = engine.texts[0];
    // The sentence across the page start belongs to the page before: the
    // first one spoken is the next.
    EXPECT_EQ(first.piece(0), "子丑寅卯辰。 ");
    EXPECT_EQ(first.marks[0].position, 0u);
    // A text runs to the end of the chapter; the next begins with the next
    // chapter's heading.
    EXPECT_EQ(first.piece(first.marks.size() - 1), "巳午未申酉戌亥！");
    EXPECT_EQ(engine.texts[1].piece(0), "第二章 发展 ");
    EXPECT_EQ(first.marks.size(), 1u + 3u * 29u) << "one mark a sentence: the rest of the paragraph, 29 more";
    EXPECT_EQ(controller.state(), State::Starting) << "nothing heard yet";
    EXPECT_EQ(theReader().spoken().end(), 0) << "no highlight before the voice";

    ASSERT_TRUE(engine.step());
    EXPECT_EQ(controller.state(), State::Speaking);
    const Sentence s = controller.current();
    EXPECT_EQ(sentenceText(s), "子丑寅卯辰。");
    EXPECT_EQ(theReader().spoken().start(), s.start);
    EXPECT_EQ(theReader().spoken().end(), s.end);
    EXPECT_EQ(theReader().renderer().pageStart, pageStart) << "the page holding it stays";
}

TEST_F(SpeechControl, ReadsToTheEndOfTheBookWithThePageFollowing)
{
    const std::u16string text = threeChapters();
    const PageRenderer& r = open(text);
    const std::vector<int> paging = pagingStarts();
    startSpeaking();

    std::vector<std::string> heard;
    std::set<int> pagesShown;
    Sentence previous;
    while (engine.step()) {
        const Sentence s = controller.current();
        if (s == previous)
            continue; // a mark at a page's end inside the sentence
        previous = s;
        heard.push_back(sentenceText(s));
        EXPECT_LE(r.pageStart, s.start);
        EXPECT_LT(s.start, r.pageEnd) << "the page on screen holds the sentence spoken";
        pagesShown.insert(r.pageStart);
        ASSERT_LT(heard.size(), 1000u);
    }
    // Every sentence of the book in order, from the first page to the last.
    std::vector<std::string> expected;
    const SentenceSplitter splitter(theReader().book().text);
    Sentence s;
    for (int p = 0; splitter.next(p, s); p = s.end)
        expected.push_back(sentenceText(s));
    EXPECT_EQ(heard, expected);
    // The pages shown are those paging gives, every one of them.
    EXPECT_EQ(std::vector<int>(pagesShown.begin(), pagesShown.end()), paging);
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_EQ(controller.lastStopReason(), Reason::EndOfBook);
    EXPECT_EQ(theReader().spoken().end(), 0) << "the highlight goes with the voice";
}

TEST_F(SpeechControl, ASentenceRunningPastThePageTurnsItAtTheFirstPauseBeyond)
{
    // A 41-unit sentence from the page's second line, with two commas: it
    // runs past the page's 30 units (offsets 11..51, commas at 26 and 42).
    const std::u16string text = u"甲乙丙丁戊己庚辛壬癸\n" + testutil::repeat(u'字', 15) + u"，" +
                                testutil::repeat(u'字', 15) + u"，" + testutil::repeat(u'字', 8) + u"。\n";
    const PageRenderer& r = open(text);
    ASSERT_EQ(r.pageEnd, 31);
    startSpeaking();
    const FakeSpeechEngine::Text& t = engine.texts[0];
    ASSERT_EQ(t.marks.size(), 4u) << "two sentence starts and a mark after each comma";
    EXPECT_EQ(t.marks[2].position, 10u + 1u + 16u) << "the first sentence, a space, 15 units and the comma";
    EXPECT_EQ(t.marks[3].position, 10u + 1u + 32u);

    ASSERT_TRUE(engine.step());
    ASSERT_TRUE(engine.step()); // the long sentence begins on the first page
    EXPECT_EQ(r.pageStart, 0);
    EXPECT_EQ(theReader().spoken().start(), 11);
    ASSERT_TRUE(engine.step()); // after the first comma: still on the page
    EXPECT_EQ(r.pageStart, 0);
    ASSERT_TRUE(engine.step()); // after the second comma: the voice has left the page
    EXPECT_EQ(r.pageStart, 31);
    EXPECT_EQ(theReader().spoken().start(), 11) << "the same sentence stays highlighted on the new page";
}

TEST_F(SpeechControl, PauseAndResume)
{
    open(threeChapters());
    startSpeaking();
    engine.step();
    controller.togglePause();
    EXPECT_EQ(controller.state(), State::Paused);
    EXPECT_EQ(engine.calls.back(), "pause");
    controller.togglePause();
    EXPECT_EQ(controller.state(), State::Speaking);
    EXPECT_EQ(engine.calls.back(), "resume");

    // Paused for long: the voice is not taken to be lost once it resumes,
    // while speaking or before anything was heard.
    controller.togglePause();
    now += 3600 * 1000;
    controller.tick();
    controller.togglePause();
    controller.tick();
    EXPECT_EQ(controller.state(), State::Speaking);
    controller.stop();
    ASSERT_TRUE(controller.start());
    controller.pause();
    now += 3600 * 1000;
    controller.resume();
    controller.tick();
    EXPECT_EQ(controller.state(), State::Starting);
    EXPECT_TRUE(observer.failures.empty());

    // Paused before the engine was there: what is queued is held.
    controller.stop();
    FakeSpeechEngine late;
    SpeechController second(theReader(), late);
    ASSERT_TRUE(second.start());
    second.pause();
    late.ready();
    EXPECT_EQ(late.calls.back(), "pause");
    EXPECT_EQ(second.state(), State::Paused);
}

TEST_F(SpeechControl, RateAndVoiceChangeAtTheNextSentence)
{
    open(threeChapters());
    startSpeaking();
    engine.step();
    const std::string speaking = sentenceText(controller.current());
    const size_t textsBefore = engine.texts.size();

    controller.setRate(40);
    controller.setVoice("other");
    EXPECT_EQ(engine.countOf("cancel"), 0u) << "the sentence being spoken is not cut";
    EXPECT_EQ(engine.texts.size(), textsBefore);

    engine.step(); // the next sentence begins
    const std::string next = sentenceText(controller.current());
    EXPECT_NE(next, speaking);
    EXPECT_EQ(engine.countOf("cancel"), 1u);
    ASSERT_GT(engine.texts.size(), textsBefore);
    EXPECT_EQ(engine.texts[textsBefore].piece(0).rfind(next, 0), 0u) << "queued again from that sentence";
    // The settings are given before the texts queued again.
    const auto cancel = std::find(engine.calls.begin(), engine.calls.end(), "cancel");
    EXPECT_NE(std::find(cancel, engine.calls.end(), "rate 40"), engine.calls.end());
    EXPECT_NE(std::find(cancel, engine.calls.end(), "voice other"), engine.calls.end());

    engine.step(); // the first mark of the new texts: the same sentence
    EXPECT_EQ(sentenceText(controller.current()), next);
    engine.step();
    EXPECT_NE(sentenceText(controller.current()), next) << "and on from there";
}

TEST_F(SpeechControl, SleepTimerOnTheInjectableClock)
{
    open(threeChapters());
    startSpeaking();
    engine.step();
    controller.sleepAfter(15);
    EXPECT_EQ(controller.sleepLeftMs(), 15 * 60 * 1000);

    now += 15 * 60 * 1000 - 1;
    engine.step(); // the voice goes on meanwhile
    controller.tick();
    EXPECT_EQ(controller.state(), State::Speaking);
    EXPECT_EQ(controller.sleepLeftMs(), 1);
    now += 1;
    controller.tick();
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_EQ(controller.lastStopReason(), Reason::SleepTimer);
    EXPECT_EQ(engine.calls.back(), "cancel");
    EXPECT_EQ(controller.sleepLeftMs(), -1) << "stopping clears the timer";

    // Across the clock's wrap, and noticed at a sentence's start as well.
    now = 0xFFFFFFFFu - 1000;
    startSpeaking();
    engine.step();
    controller.sleepAfter(30);
    now += 30 * 60 * 1000;
    engine.step();
    EXPECT_EQ(controller.lastStopReason(), Reason::SleepTimer);
}

TEST_F(SpeechControl, SleepAtTheEndOfTheChapter)
{
    const std::u16string text = threeChapters();
    open(text);
    const int secondChapter = int(text.find(u"第二章"));
    startSpeaking();
    engine.step();
    controller.sleepAtChapterEnd();
    EXPECT_TRUE(controller.sleepsAtChapterEnd());

    int last = -1;
    while (engine.step() && controller.active())
        last = controller.current().start;
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_EQ(controller.lastStopReason(), Reason::EndOfChapter);
    EXPECT_LT(last, secondChapter);
    EXPECT_EQ(sentenceText(Sentence{last, secondChapter - 1}), "巳午未申酉戌亥！") << "the chapter's last sentence";
}

TEST_F(SpeechControl, ReaderTurningThePageRestartsThere)
{
    open(threeChapters());
    startSpeaking();
    engine.step();
    PageRenderer& r = theReader().renderer();
    r.layoutPage(true);
    r.layoutPage(true);
    const int page = r.pageStart;
    controller.tick();
    EXPECT_EQ(engine.countOf("cancel"), 1u);
    Sentence first;
    ASSERT_TRUE(SentenceSplitter(theReader().book().text).firstOnPage(r.pageStart, r.pageEnd, first));
    EXPECT_EQ(engine.texts[engine.liveFrom()].piece(0).rfind(sentenceText(first), 0), 0u);
    engine.step();
    EXPECT_EQ(controller.current(), first);
    EXPECT_EQ(r.pageStart, page);
}

TEST_F(SpeechControl, StaleMarksAfterARestartAreIgnored)
{
    open(threeChapters());
    startSpeaking();
    const int oldMark = engine.texts[0].marks[3].id;
    engine.step();
    controller.setRate(10);
    engine.step(); // restarts
    const Sentence current = controller.current();
    controller.markReached(oldMark);
    EXPECT_EQ(controller.current(), current);
    controller.textDone(engine.texts[0].id);
    EXPECT_EQ(controller.state(), State::Speaking);
}

TEST_F(SpeechControl, FailuresGiveOneMessageAndStop)
{
    open(threeChapters());
    ASSERT_TRUE(controller.start());
    controller.engineFailed(bs::wstring(u"没有引擎"));
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_EQ(controller.lastStopReason(), Reason::Failure);
    EXPECT_EQ(observer.failures, (std::vector<std::string>{"没有引擎"}));

    // The engine opens but no sentence is ever heard.
    ASSERT_TRUE(controller.start());
    engine.ready();
    now += SpeechController::kStartTimeoutMs - 1;
    controller.tick();
    EXPECT_EQ(controller.state(), State::Starting);
    now += 1;
    controller.tick();
    EXPECT_EQ(controller.state(), State::Stopped);
    ASSERT_EQ(observer.failures.size(), 2u);
}

TEST_F(SpeechControl, SpeechNoLongerHeardIsGivenUpOnceWithAMessage)
{
    // Short sentences, and at the end a sentence cut into pieces of 120
    // units with no pause inside (the longest piece there is).
    const std::u16string text = threeChapters() + u"　　" + testutil::repeat(u'字', 200) + u"。\n";
    open(text);
    auto units = [](const std::string& utf8) {
        return uint32_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    // Read to the end with each piece taking msPerUnit a unit (a Mandarin
    // voice takes some 280 at the normal rate, 640 at the slowest), the
    // window ticking every second: never given up.
    auto readAtPace = [&](int rate, uint32_t msPerUnit) {
        SCOPED_TRACE(rate);
        controller.setRate(rate);
        theReader().renderer().pageStart = 0;
        theReader().renderer().layoutPage(false);
        startSpeaking();
        while (engine.step()) {
            const uint32_t ms = units(engine.lastPiece()) * msPerUnit;
            for (uint32_t t = 0; t < ms && controller.active(); t += 1000) {
                now += std::min<uint32_t>(1000, ms - t);
                controller.tick();
            }
        }
        EXPECT_EQ(controller.lastStopReason(), Reason::EndOfBook);
        EXPECT_TRUE(observer.failures.empty());
    };
    readAtPace(0, 350);
    readAtPace(-100, 750);

    // Nothing more heard after a short sentence's mark: given up within a
    // minute, once, with a message.
    readAtPace(0, 0);
    controller.setRate(0);
    theReader().renderer().pageStart = 0;
    theReader().renderer().layoutPage(false);
    startSpeaking();
    ASSERT_TRUE(engine.step());
    ASSERT_LE(units(engine.lastPiece()), 20u);
    int seconds = 0;
    for (; controller.active() && seconds < 3600; ++seconds) {
        now += 1000;
        controller.tick();
    }
    EXPECT_LE(seconds, 60);
    EXPECT_EQ(controller.lastStopReason(), Reason::Failure);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find("很久没有听到朗读的声音"), std::string::npos) << observer.failures[0];
    now += 3600 * 1000;
    controller.tick();
    EXPECT_EQ(observer.failures.size(), 1u);
    EXPECT_EQ(theReader().spoken().end(), 0) << "the highlight goes";
    ASSERT_TRUE(controller.start());
    EXPECT_EQ(engine.calls.back(), "open") << "opened again: it may have to connect anew";
}

TEST_F(SpeechControl, NothingToReadStartsNothing)
{
    open(u"～～～\n——\n");
    EXPECT_FALSE(controller.start());
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SpeechControl, ChineseTextGetsTheMandarinVoiceUnlessOneIsChosen)
{
    open(u"This is an English book. It has sentences.\n");
    ASSERT_TRUE(controller.start());
    EXPECT_EQ(controller.voiceInUse(), "");
    controller.stop();

    open(threeChapters());
    ASSERT_TRUE(controller.start());
    EXPECT_EQ(controller.voiceInUse(), "mandarin");
    controller.stop();
    controller.setVoice("chosen");
    ASSERT_TRUE(controller.start());
    EXPECT_EQ(controller.voiceInUse(), "chosen");
}

TEST_F(SpeechControl, PositionFollowsSpeechAndTheBookLeftStopsIt)
{
    const std::u16string text = threeChapters();
    PageRenderer& r = open(text);
    theReader().book().path = dir.wfile("book.txt");
    startSpeaking();
    const int third = int(text.find(u"第三章"));
    while (controller.current().start < third)
        ASSERT_TRUE(engine.step());
    const int page = r.pageStart;
    EXPECT_GT(page, 0);

    // Quitting saves the page holding the sentence being spoken.
    theReader().session().leavingBook(theReader().book());
    EXPECT_EQ(controller.state(), State::Stopped);
    EXPECT_EQ(controller.lastStopReason(), Reason::Reader);
    r.resetPosition();
    theReader().loadReadingState();
    EXPECT_EQ(r.pageStart, page);
}

TEST_F(SpeechControl, ALongTextEndsAtASentenceEndNotInsideASentence)
{
    // One chapter of paragraphs that are each one 271-unit sentence, cut into
    // pieces at its commas: the text passes 4000 units inside a sentence and
    // goes on to that sentence's end.
    std::u16string text;
    for (int paragraph = 0; paragraph < 20; ++paragraph) {
        text += u"　　";
        for (int clause = 0; clause < 27; ++clause)
            text += u"甲乙丙丁戊己庚辛壬，";
        text += u"终。\n";
    }
    open(text);
    startSpeaking();
    ASSERT_EQ(engine.texts.size(), 2u);
    const std::u16string& first = engine.texts[0].spoken;
    EXPECT_GT(first.size(), size_t(SpeechController::kTextUnits));
    EXPECT_EQ(first.substr(first.size() - 2), u"终。");
    EXPECT_LT(first.size(), size_t(SpeechController::kTextUnits) + 272u);
}

// The controller on speech-dispatcher (a service of the test's own, sound
// into a null sink).
class SpeechControlAloud : public testutil::RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        setBook(threeChapters());
        PageRenderer& r = measured(dc, 160, 3);
        r.pageStart = 0;
        r.layoutPage(false);
        controller.setRate(50);
    }

    // Runs the service's reports until done() holds (the first start may
    // have to start the service, on a busy machine too).
    bool runUntil(const std::function<bool()>& done) { return queue.runUntil(done, 60000); }
    // Runs the reports that come in a moment after a command.
    void settle()
    {
        queue.runUntil([] { return false; }, 300);
    }

    testutil::SpeechdSandbox& sandbox = testutil::SpeechdSandbox::forProcess();
    testutil::SpeechPostQueue queue;
    platform::SpeechDispatcherEngine engine{queue.poster()};
    SpeechController controller{theReader(), engine};
    testutil::FakeWindow window;
};

TEST_F(SpeechControlAloud, EveryOrderOfStartPauseResumeAndStopEndsInSpeech)
{
    // S start and hear a sentence, s start and go on at once; P pause; R
    // resume and hear on, r resume at once; X stop. Each order ends in speech
    // that goes on from sentence to sentence, and resuming goes on at the
    // sentence paused at: nothing is skipped while paused.
    const char* orders[] = {
        "sXS",  // stopped while the service is being started
        "SPXS", // paused, stopped, started again
        "SPR",    "SPRPR", "SPRXS", "SPPRR",
        "sPR",             // paused before the first sentence was heard
        "SPXSPR", "SXPRS", // pause and resume do nothing while stopped
        "SPrXS",
    };
    const SentenceSplitter splitter(theReader().book().text);
    auto heardOn = [&](const Sentence& from) {
        return runUntil([&] {
            const Sentence s = controller.current();
            return s.end > s.start && !(s == from);
        });
    };
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        Sentence pausedAt;
        for (const char* c = order; *c; ++c) {
            switch (*c) {
            case 'S':
            case 's':
                ASSERT_TRUE(controller.start());
                if (*c == 'S') {
                    ASSERT_TRUE(heardOn(Sentence{})) << "nothing heard after the start";
                }
                break;
            case 'P':
                controller.pause();
                if (controller.state() == State::Paused && pausedAt.end == pausedAt.start)
                    pausedAt = controller.current();
                settle();
                EXPECT_EQ(controller.current(), pausedAt) << "the voice moved on while paused";
                break;
            case 'R':
            case 'r':
                controller.resume();
                if (*c == 'R' && controller.active()) {
                    ASSERT_TRUE(heardOn(pausedAt)) << "nothing heard after resuming";
                    if (pausedAt.end > pausedAt.start) {
                        Sentence next;
                        ASSERT_TRUE(splitter.next(pausedAt.end, next));
                        EXPECT_EQ(controller.current(), next) << "a sentence skipped";
                    }
                }
                if (controller.state() != State::Paused)
                    pausedAt = Sentence{};
                break;
            case 'X':
                controller.stop();
                pausedAt = Sentence{};
                settle();
                break;
            }
        }
        // And on to the next sentence.
        ASSERT_EQ(controller.state(), State::Speaking);
        ASSERT_TRUE(heardOn(controller.current())) << "speech did not go on";
        controller.stop();
        settle();
    }
}
