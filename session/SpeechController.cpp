#include "session/SpeechController.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/Clock.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"

namespace {

constexpr uint32_t kMsPerMinute = 60 * 1000;
// Units looked at to tell the book's language.
constexpr uint32_t kLanguageSample = 2000;

const char16_t kNoSound[] =
    u"朗读引擎没有发出声音：speech-dispatcher 已启动，但没有开始朗读（也许没有可用的声音输出）。";
const char16_t kNotHeard[] =
    u"朗读中断：已经很久没有听到朗读的声音（朗读服务也许已经退出，或者没有可用的声音输出），朗读已停止。";

bool isHan(char16_t u) { return (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF); }

// Pauses inside a sentence that get a mark after them (spaces do not: in
// Latin text they part every word).
bool isClausePause(char16_t u) { return u != u' ' && u != 0x3000 && SentenceSplitter::isPause(u); }

bool isLatinLetter(char16_t u) { return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'); }

// Han characters at least as many as Latin letters in a stretch of text.
bool isChineseText(const bs::wstring& text, int from)
{
    int han = 0;
    int latin = 0;
    const uint32_t start = from < 0 ? 0 : uint32_t(from);
    for (uint32_t p = start; p < text.length() && p - start < kLanguageSample; ++p) {
        han += isHan(text[p]) ? 1 : 0;
        latin += isLatinLetter(text[p]) ? 1 : 0;
    }
    return han >= latin;
}

} // namespace

SpeechController::SpeechController(Reader& reader, platform::SpeechEngine& engine) : reader_(reader), engine_(engine)
{
    reader_.events().subscribe(this);
}

SpeechController::~SpeechController()
{
    reader_.events().unsubscribe(this);
    if (active())
        engine_.cancel();
}

// ---- Commands ------------------------------------------------------------------

bool SpeechController::start()
{
    if (active())
        return true;
    const BookText& book = reader_.book();
    const PageRenderer& renderer = reader_.renderer();
    const SentenceSplitter splitter(book.text);
    Sentence first;
    if (!splitter.firstOnPage(renderer.pageStart, renderer.pageEnd, first))
        return false;
    chinese_ = isChineseText(book.text, first.start);
    stopReason_ = StopReason::None;
    current_ = Sentence{};
    marks_.clear();
    textsQueued_.clear();
    pendingFirst_ = first;
    hasPendingFirst_ = true;
    cursor_ = first.end;
    noMoreText_ = false;
    chapterEndReached_ = false;
    restartPending_ = false;
    lastPageStart_ = renderer.pageStart;
    startedAt_ = platform::tickCount();
    setState(State::Starting);
    engine_.setRate(rate_);
    engine_.setVoice(voiceInUse());
    if (engineReady_)
        queueTexts();
    else
        engine_.open(this);
    return true;
}

void SpeechController::stop() { finish(StopReason::Reader); }

void SpeechController::pause()
{
    if (state_ != State::Speaking && state_ != State::Starting)
        return;
    engine_.pause();
    setState(State::Paused);
}

void SpeechController::resume()
{
    if (state_ != State::Paused)
        return;
    engine_.resume();
    // The waits for speech begin anew: the engine goes on from the last
    // mark reached.
    startedAt_ = heardAt_ = platform::tickCount();
    setState(current_.end > current_.start ? State::Speaking : State::Starting);
    if (reader_.renderer().pageStart != lastPageStart_)
        restartAtPage(); // the reader turned the page while it was paused
}

void SpeechController::togglePause()
{
    if (state_ == State::Paused)
        resume();
    else
        pause();
}

void SpeechController::setRate(int rate)
{
    rate_ = rate < -100 ? -100 : rate > 100 ? 100 : rate;
    if (!active())
        return;
    engine_.setRate(rate_);
    restartPending_ = true;
}

void SpeechController::setVoice(const std::string& name)
{
    voice_ = name;
    if (!active())
        return;
    engine_.setVoice(voiceInUse());
    restartPending_ = true;
}

std::string SpeechController::voiceInUse() const { return voice_.empty() ? engine_.defaultVoice(chinese_) : voice_; }

void SpeechController::requestVoices() { engine_.listVoices(); }

// ---- Sleep timer ---------------------------------------------------------------

void SpeechController::sleepAfter(int minutes)
{
    chapterLimit_ = -1;
    sleepTimerOn_ = minutes > 0;
    if (sleepTimerOn_)
        sleepDeadline_ = platform::tickCount() + uint32_t(minutes) * kMsPerMinute;
}

void SpeechController::sleepAtChapterEnd()
{
    sleepTimerOn_ = false;
    const int from = current_.end > current_.start ? current_.start : reader_.renderer().pageStart;
    chapterLimit_ = chapterEndAfter(from);
}

int64_t SpeechController::sleepLeftMs() const
{
    if (!sleepTimerOn_)
        return -1;
    const int32_t left = int32_t(sleepDeadline_ - platform::tickCount()); // across the clock's wrap
    return left > 0 ? left : 0;
}

bool SpeechController::sleepExpired() const
{
    return sleepTimerOn_ && int32_t(platform::tickCount() - sleepDeadline_) >= 0;
}

bool SpeechController::chapterStartsIn(int from, int to) const
{
    const ChapterMgr& chapters = reader_.chapters();
    const uint32_t next = chapters.firstChapterAtOrAfter(from);
    return next < chapters.chapterList().count() && chapters.chapterList()[next].offset <= to;
}

int SpeechController::chapterEndAfter(int offset) const
{
    const ChapterMgr& chapters = reader_.chapters();
    const uint32_t next = chapters.firstChapterAtOrAfter(offset + 1);
    if (next < chapters.chapterList().count())
        return chapters.chapterList()[next].offset;
    return int(reader_.book().text.length()); // the last chapter ends with the book
}

void SpeechController::tick()
{
    if (!active())
        return;
    if (state_ == State::Starting && platform::tickCount() - startedAt_ >= kStartTimeoutMs) {
        fail(bs::wstring(kNoSound));
        return;
    }
    if (state_ == State::Speaking && platform::tickCount() - heardAt_ >= overdueMs_) {
        fail(bs::wstring(kNotHeard));
        return;
    }
    if (sleepExpired()) {
        finish(StopReason::SleepTimer);
        return;
    }
    if (state_ == State::Speaking && reader_.renderer().pageStart != lastPageStart_)
        restartAtPage();
}

// ---- Queueing ------------------------------------------------------------------

void SpeechController::queueTexts()
{
    if (!engineReady_ || !active())
        return;
    const SentenceSplitter splitter(reader_.book().text);
    std::vector<int> offsets;
    while (int(textsQueued_.size()) < kTextsQueued && !noMoreText_) {
        bs::wstring spoken;
        std::vector<platform::SpeechMark> marks;
        for (;;) {
            Sentence s;
            if (hasPendingFirst_) {
                s = pendingFirst_;
                hasPendingFirst_ = false;
            } else if (!splitter.next(cursor_, s)) {
                noMoreText_ = true;
                break;
            }
            if (chapterLimit_ >= 0 && s.start >= chapterLimit_) {
                noMoreText_ = true;
                chapterEndReached_ = true;
                break;
            }
            if (!spoken.empty() && chapterStartsIn(cursor_, s.start)) {
                pendingFirst_ = s; // a new chapter begins the next text
                hasPendingFirst_ = true;
                break;
            }
            cursor_ = s.end;
            if (!spoken.empty())
                spoken.append(u' ');
            const int id = nextMarkId_++;
            marks.push_back(platform::SpeechMark{spoken.length(), id});
            marks_[id] = Mark{s, -1};
            const bs::wstring piece = splitter.spokenText(s, &offsets);
            for (uint32_t i = 1; i < piece.length(); ++i) {
                if (isClausePause(piece[i - 1]) && !isClausePause(piece[i])) {
                    const int pauseId = nextMarkId_++;
                    marks.push_back(platform::SpeechMark{spoken.length() + i, pauseId});
                    marks_[pauseId] = Mark{s, offsets[i]};
                }
            }
            spoken.append(piece);
            if (int(spoken.length()) >= kTextUnits &&
                (SentenceSplitter::endsWithSentenceEnd(piece) || int(spoken.length()) >= 2 * kTextUnits))
                break;
        }
        if (marks.empty())
            break;
        for (size_t m = 0; m < marks.size(); ++m) {
            const uint32_t to = m + 1 < marks.size() ? marks[m + 1].position : spoken.length();
            marks_[marks[m].id].units = int(to - marks[m].position);
        }
        const int textId = nextTextId_++;
        textsQueued_.push_back(textId);
        engine_.speak(spoken, marks, textId);
    }
    if (textsQueued_.empty() && noMoreText_)
        finish(chapterEndReached_ ? StopReason::EndOfChapter : StopReason::EndOfBook);
}

void SpeechController::restartFrom(const Sentence& first)
{
    engine_.cancel();
    marks_.clear();
    textsQueued_.clear();
    pendingFirst_ = first;
    hasPendingFirst_ = true;
    cursor_ = first.end;
    noMoreText_ = false;
    chapterEndReached_ = false;
    engine_.setRate(rate_);
    engine_.setVoice(voiceInUse());
    queueTexts();
    if (!marks_.empty())
        expectSpeech(marks_.begin()->second.units); // the new texts' first piece, from now
}

void SpeechController::restartAtPage()
{
    const PageRenderer& renderer = reader_.renderer();
    Sentence first;
    if (!SentenceSplitter(reader_.book().text).firstOnPage(renderer.pageStart, renderer.pageEnd, first)) {
        finish(StopReason::EndOfBook);
        return;
    }
    lastPageStart_ = renderer.pageStart;
    restartPending_ = false;
    restartFrom(first);
}

void SpeechController::showSentence(const Sentence& sentence)
{
    current_ = sentence;
    reader_.spoken().set(sentence.start, sentence.end);
    reader_.session().showPageHolding(sentence.start);
    lastPageStart_ = reader_.renderer().pageStart;
}

void SpeechController::finish(StopReason reason)
{
    if (state_ == State::Stopped)
        return;
    engine_.cancel();
    marks_.clear();
    textsQueued_.clear();
    hasPendingFirst_ = false;
    restartPending_ = false;
    sleepTimerOn_ = false;
    chapterLimit_ = -1;
    current_ = Sentence{};
    reader_.spoken().clear();
    reader_.events().pageUpdated();
    stopReason_ = reason;
    setState(State::Stopped);
}

void SpeechController::expectSpeech(int units)
{
    const uint32_t slower = rate_ < 0 ? uint32_t(-rate_) : 0; // 0 .. 100
    const uint32_t msPerUnit = kMsPerUnit + kMsPerUnit * 3 * slower / 200;
    heardAt_ = platform::tickCount();
    overdueMs_ = kOverdueFactor * uint32_t(units) * msPerUnit + kOverdueSlackMs;
}

void SpeechController::fail(const bs::wstring& reason)
{
    engineReady_ = false; // the next start opens the engine again, which connects anew where it must
    finish(StopReason::Failure);
    if (observer_)
        observer_->speechFailed(reason);
}

void SpeechController::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    if (observer_)
        observer_->speechStateChanged();
}

// ---- Engine events -------------------------------------------------------------

void SpeechController::engineReady()
{
    engineReady_ = true;
    if (!active())
        return;
    queueTexts();
    if (state_ == State::Paused)
        engine_.pause(); // paused before the engine was there: hold what was queued
}

void SpeechController::engineFailed(const bs::wstring& reason) { fail(reason); }

void SpeechController::markReached(int id)
{
    const auto it = marks_.find(id);
    if (it == marks_.end() || !active())
        return; // a mark of texts dropped since
    const Mark mark = it->second;
    marks_.erase(marks_.begin(), it); // the marks before it are behind the voice
    expectSpeech(mark.units);
    if (state_ == State::Starting)
        setState(State::Speaking);

    PageRenderer& renderer = reader_.renderer();
    if (mark.pause >= 0) {
        // The voice has left the page inside a sentence: turn the page,
        // unless the reader has moved it.
        if (renderer.pageStart == lastPageStart_ && mark.pause >= renderer.pageEnd && !renderer.lines.empty()) {
            reader_.session().showPageHolding(mark.pause);
            lastPageStart_ = renderer.pageStart;
        }
        return;
    }
    if (sleepExpired()) {
        finish(StopReason::SleepTimer);
        return;
    }
    if (chapterLimit_ >= 0 && mark.sentence.start >= chapterLimit_) {
        finish(StopReason::EndOfChapter);
        return;
    }
    if (renderer.pageStart != lastPageStart_) {
        restartAtPage();
        return;
    }
    showSentence(mark.sentence);
    if (restartPending_) {
        restartPending_ = false;
        restartFrom(mark.sentence);
    }
}

void SpeechController::textDone(int textId)
{
    bool known = false;
    for (auto it = textsQueued_.begin(); it != textsQueued_.end(); ++it) {
        if (*it == textId) {
            textsQueued_.erase(it);
            known = true;
            break;
        }
    }
    if (!known || !active())
        return;
    queueTexts();
}

void SpeechController::voicesListed(const std::vector<platform::SpeechVoice>& voices)
{
    if (observer_)
        observer_->speechVoicesListed(voices);
}
