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
// The connection is made on a thread of its own: the first connection may
// have to start the service, which takes a second or more. Listing the
// voices (over ten thousand entries with espeak-ng's variants, several
// seconds) runs on a second connection and thread, so that pausing or
// cancelling never waits behind it. Every report reaches the events through
// the poster, on the owner's thread, and never after the engine is gone.

#include "platform/SpeechEngine.h"

#include <map>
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
    // A message ended, spoken to its end or cancelled (the service's
    // callbacks, on the owner's thread).
    void messageEnded(size_t messageId, bool spoken);

private:
    void post(std::function<void(SpeechEvents&)> report);

    SpeechPoster post_;
    std::shared_ptr<Shared> shared_;
    std::map<size_t, int> textOfMessage_; // service message id -> textId, owner's thread only
};

} // namespace platform
