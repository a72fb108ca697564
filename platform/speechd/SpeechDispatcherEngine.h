#pragma once
// SpeechDispatcherEngine: platform::SpeechEngine on speech-dispatcher's C API
// (libspeechd) with its espeak-ng module.
//
// Each text goes to the service as one SSML message of priority "message"
// (queued behind the ones before it, never dropping them), with a <mark/> at
// every mark position. Within a message the pauses between sentences are the
// voice's own; between messages the service adds a little, so callers queue
// several sentences per text.
//
// Pausing cancels the messages and keeps their texts; resuming says them
// again from the last mark reached. The service's own pause does not serve:
// it halts only at the marks it places itself after '.', '?' and '!' (none
// in Chinese text), so the voice goes on to the end of the message with
// nothing heard and every mark reported; and a cancel that comes while such
// a pause is pending leaves the service speaking nothing at all from then on.
//
// The connection is made on a thread of its own: the first connection may
// have to start the service, which takes a second or more. Listing the
// voices (over ten thousand entries with espeak-ng's variants, several
// seconds) runs on a second connection and thread, so that pausing or
// cancelling never waits behind it. Every report reaches the events through
// the poster, on the owner's thread, and never after the engine is gone.

#include "platform/SpeechEngine.h"

#include <deque>
#include <memory>

namespace platform {

class SpeechDispatcherEngine : public SpeechEngine {
public:
    // espeak-ng's Mandarin voice that reads 第, 那 and Latin letters right.
    static constexpr const char* kMandarinVoice = "Chinese (Mandarin, latin as Pinyin)";
    static constexpr const char* kModule = "espeak-ng";

    explicit SpeechDispatcherEngine(SpeechPoster post);
    ~SpeechDispatcherEngine() override;
    SpeechDispatcherEngine(const SpeechDispatcherEngine&) = delete;
    SpeechDispatcherEngine& operator=(const SpeechDispatcherEngine&) = delete;

    void open(SpeechEvents* events) override;
    void speak(const bs::wstring& text, const std::vector<SpeechMark>& marks, int textId) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    void setRate(int rate) override;
    void setVoice(const std::string& name) override;
    void listVoices() override;
    std::string defaultVoice(bool chineseText) const override;

    // The SSML message for a text and its marks (marks named m<id>); text
    // escaped, control units made spaces.
    static std::string ssmlFor(const bs::wstring& text, const std::vector<SpeechMark>& marks);

    struct Shared; // the state the service's threads share with the engine
    // The service's callbacks, on the owner's thread: speech reached a mark
    // of a message; a message ended, spoken to its end or cancelled.
    void markReached(size_t messageId, int markId);
    void messageEnded(size_t messageId, bool spoken);

private:
    // A text given to speak(), until it is spoken to its end or cancelled.
    struct Text {
        bs::wstring text;
        std::vector<SpeechMark> marks;
        int id = 0;
        size_t message = 0; // the service's message saying it; 0 while paused
        size_t reached = 0; // 1 + the index of the last mark reached; 0 before the first
    };

    void post(std::function<void(SpeechEvents&)> report);
    // Closes the connection and forgets the texts given to it.
    void closeConnection();
    // Hands a text to the service from its last mark reached; false when
    // the service does not take it.
    bool send(Text& text);
    std::deque<Text>::iterator textOf(size_t messageId);

    SpeechPoster post_;
    std::shared_ptr<Shared> shared_;
    // The owner's thread only.
    std::deque<Text> texts_; // oldest first
    bool paused_ = false;
};

} // namespace platform
