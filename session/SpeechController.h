#pragma once
// SpeechController: reading the book on screen aloud, sentence by sentence,
// with the page following the voice.
//
// Speaking starts at the first sentence of the page on screen and goes on
// across paragraphs, pages and chapters to the end of the book. Sentences are
// handed to the engine as long texts, a chapter (at most kTextUnits) each,
// with a mark before every sentence, and the next text is queued while one
// is spoken: inside a text the pause between sentences is the voice's own,
// and the engine's small extra pause where two texts meet falls before a
// chapter's heading. When a sentence's mark arrives, that sentence is
// highlighted and the page turns to it (paging as the reader pages, so the
// reading position saved is the page holding it). Marks after the pauses
// inside a sentence (，、：) turn the page when the voice passes its end in
// the middle of a sentence.
//
// Rate and voice changes take effect at the next sentence: at its mark the
// queued texts are dropped and queued again with the new settings. A page
// turned or a jump made by the reader while listening restarts speech at the
// new page. The sleep timer stops speech after a number of minutes (on
// platform::tickCount, so tests drive it) or at the end of the chapter.
//
// The window calls tick() about once a second while speech is active: it
// runs the sleep timer, notices pages the reader turned, and gives up on an
// engine that never starts speaking, or whose speech stops being heard (the
// service gone, no sound device): when the next mark is overdue by far for
// the length of the piece between the marks at the rate.

#include "book/Sentences.h"
#include "platform/SpeechEngine.h"
#include "session/ReaderEvents.h"

#include "foundation/bs/String.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class Reader;

// What the window learns from reading aloud.
class SpeechObserver {
public:
    virtual ~SpeechObserver() = default;
    // Started, first sentence heard, paused, resumed, stopped.
    virtual void speechStateChanged() = 0;
    // The engine could not start or stopped working; one message for the
    // reader. Speech has stopped.
    virtual void speechFailed(const bs::wstring& reason) = 0;
    // The voices the engine offers.
    virtual void speechVoicesListed(const std::vector<platform::SpeechVoice>& voices) = 0;
};

class SpeechController : public platform::SpeechEvents, private ReaderListener {
public:
    enum class State {
        Stopped,
        Starting, // asked to speak, nothing heard yet
        Speaking,
        Paused,
    };
    enum class StopReason {
        None,
        Reader, // stop(), or the book was left
        EndOfBook,
        SleepTimer,   // the minutes ran out
        EndOfChapter, // the sleep timer's chapter ended
        Failure,
    };

    // A text handed to the engine ends before a chapter's heading, or once it
    // holds this many units (some quarter of an hour of speech) at the next
    // sentence end: the engine ends every text with the pause of a full
    // stop, which is then the voice's own. Twice as many end it anyhow.
    static constexpr int kTextUnits = 4000;
    // Texts in the engine at a time: the one spoken and the next.
    static constexpr int kTextsQueued = 2;
    // No first sentence heard this long after the command: the engine does
    // not work (no audio, a broken service).
    static constexpr uint32_t kStartTimeoutMs = 15000;
    // While speaking, the next mark is overdue by far once kOverdueFactor
    // times the time the piece before it takes, and kOverdueSlackMs more,
    // have passed since the last mark. A piece is taken to take kMsPerUnit
    // a unit at the voice's normal rate (a Mandarin voice takes some 280),
    // up to 2.5 times as much at the slowest rate.
    static constexpr uint32_t kMsPerUnit = 300;
    static constexpr uint32_t kOverdueFactor = 3;
    static constexpr uint32_t kOverdueSlackMs = 10000;
    // The sleep timer's choices in minutes; 0 is off.
    static constexpr int kSleepChoices[] = {15, 30, 60, 90};

    // Reads reader's book aloud on engine; stops when the book is left.
    SpeechController(Reader& reader, platform::SpeechEngine& engine);
    ~SpeechController() override;
    SpeechController(const SpeechController&) = delete;
    SpeechController& operator=(const SpeechController&) = delete;

    void setObserver(SpeechObserver* observer) { observer_ = observer; }

    // Starts speaking at the page on screen (opening the engine first when
    // needed). False when the page has no words after it: nothing starts.
    bool start();
    // Stops speaking and clears the highlight; the page stays.
    void stop();
    void pause();
    void resume();
    // Space while speaking.
    void togglePause();

    State state() const { return state_; }
    bool active() const { return state_ != State::Stopped; }
    StopReason lastStopReason() const { return stopReason_; }
    // The sentence being spoken (empty before the first mark).
    Sentence current() const { return current_; }

    // -100 .. 100; from the next sentence.
    void setRate(int rate);
    int rate() const { return rate_; }
    // A voice by its engine name, empty for the default for the book's
    // language; from the next sentence.
    void setVoice(const std::string& name);
    const std::string& voice() const { return voice_; }
    // The voice used now: the chosen one, or the engine's default for the
    // book's language.
    std::string voiceInUse() const;
    // Asks the engine for its voices: speechVoicesListed answers.
    void requestVoices();

    // Sleep timer: stop after minutes (0: off), or at the end of the chapter
    // being spoken. Setting one replaces the other; stop() clears both.
    void sleepAfter(int minutes);
    void sleepAtChapterEnd();
    // Milliseconds left on the minutes timer, or -1 when it is off.
    int64_t sleepLeftMs() const;
    bool sleepsAtChapterEnd() const { return chapterLimit_ >= 0; }

    // About once a second while active.
    void tick();

    // ---- Engine events --------------------------------------------------
    void engineReady() override;
    void engineFailed(const bs::wstring& reason) override;
    void markReached(int id) override;
    void textDone(int textId) override;
    void voicesListed(const std::vector<platform::SpeechVoice>& voices) override;

private:
    void bookClosing() override { stop(); }

    struct Mark {
        Sentence sentence;
        int pause = -1; // a mark after a pause inside the sentence: the text offset there; -1 at its start
        int units = 0;  // units spoken from it to the next mark or the end of its text
    };

    void queueTexts();
    void restartFrom(const Sentence& first);
    void restartAtPage();
    void finish(StopReason reason);
    // Stops with a message for the reader.
    void fail(const bs::wstring& reason);
    void setState(State state);
    // Speech was heard now; the next mark is due after a piece of units.
    void expectSpeech(int units);
    void showSentence(const Sentence& sentence);
    bool sleepExpired() const;
    int chapterEndAfter(int offset) const;
    // True when a chapter starts in [from, to].
    bool chapterStartsIn(int from, int to) const;

    Reader& reader_;
    platform::SpeechEngine& engine_;
    SpeechObserver* observer_ = nullptr;
    State state_ = State::Stopped;
    StopReason stopReason_ = StopReason::None;
    bool engineReady_ = false;
    bool chinese_ = true;

    // Queueing.
    std::map<int, Mark> marks_;   // mark id -> what it stands for
    std::deque<int> textsQueued_; // text ids in the engine, oldest first
    Sentence pendingFirst_;       // the sentence the next text starts with, when set
    bool hasPendingFirst_ = false;
    int cursor_ = 0;                 // where the sentence after the last queued may begin
    bool noMoreText_ = false;        // the book (or the chapter limit) ends behind the queued texts
    bool chapterEndReached_ = false; // ... and it was the chapter limit
    int nextMarkId_ = 1;
    int nextTextId_ = 1;

    Sentence current_;
    int lastPageStart_ = -1; // the page speech last showed; another one was turned by the reader
    bool restartPending_ = false;

    int rate_ = 0;
    std::string voice_;

    uint32_t startedAt_ = 0;
    uint32_t heardAt_ = 0;   // the last mark reached, or speech resumed
    uint32_t overdueMs_ = 0; // ... and how long after it the next mark is overdue by far
    bool sleepTimerOn_ = false;
    uint32_t sleepDeadline_ = 0;
    int chapterLimit_ = -1; // stop before the sentence at or after this offset; -1: none
};
