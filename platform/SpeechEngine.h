#pragma once
// platform::SpeechEngine: the text-to-speech service of the desktop as reading
// aloud uses it. Texts are queued one after another and spoken without a gap
// of our own between them; marks placed in a text report when speech reaches
// them; speaking can pause, resume and be cancelled; rate and voice apply to
// the texts queued after they are set.
//
// An engine reports to its SpeechEvents on the thread that owns it: engines
// whose service calls back on a thread of its own hand each report to a
// poster given by the owner (the window posts it to its event loop).

#include "foundation/bs/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct SpeechVoice {
    std::string name;     // as the engine names it; what setVoice takes
    std::string language; // a language tag, e.g. "cmn-latn-pinyin"
};

// A place in a queued text: before unit `position` of the text.
struct SpeechMark {
    uint32_t position = 0;
    int id = 0;
};

class SpeechEvents {
public:
    virtual ~SpeechEvents() = default;
    // open() succeeded: texts can be queued.
    virtual void engineReady() = 0;
    // open() failed, or the engine stopped working; reason in the reader's
    // words.
    virtual void engineFailed(const bs::wstring& reason) = 0;
    // Speech reached a mark.
    virtual void markReached(int id) = 0;
    // A queued text was spoken to its end (not when it was cancelled).
    virtual void textDone(int textId) = 0;
    // The answer to listVoices().
    virtual void voicesListed(const std::vector<SpeechVoice>& voices) = 0;
};

// Runs a task on the owner's thread, later.
using SpeechPoster = std::function<void(std::function<void()>)>;

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // Starts connecting to the service (this may take a moment: a service
    // may have to be started); reports engineReady or engineFailed. Called
    // again, it connects anew when the service went away meanwhile. The
    // events must outlive the engine's use of them.
    virtual void open(SpeechEvents* events) = 0;
    // Queues a text after what is queued; marks in the order of their
    // positions. textId comes back in textDone.
    virtual void speak(const bs::wstring& text, const std::vector<SpeechMark>& marks, int textId) = 0;
    // Halts speech where it is; resume() goes on from the last mark reached.
    // Texts queued while paused wait for resume().
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops what is being spoken and everything queued, and ends a pause:
    // the texts queued after it are spoken.
    virtual void cancel() = 0;
    // -100 (slowest) .. 0 (the voice's normal rate) .. 100 (fastest).
    virtual void setRate(int rate) = 0;
    // A voice by its name; an empty name is the engine's default.
    virtual void setVoice(const std::string& name) = 0;
    // Asks for the voices installed; answered by voicesListed (may be slow).
    virtual void listVoices() = 0;
    // The voice for a text when the reader has chosen none, by name; empty:
    // the engine's default. For Chinese text, the Mandarin voice that reads
    // it right (espeak-ng's plain Mandarin voice reads 第 and 那 with English
    // phonemes; its pinyin variant does not).
    virtual std::string defaultVoice(bool chineseText) const = 0;
};

} // namespace platform
