#include "platform/speechd/SpeechDispatcherEngine.h"

#include "foundation/io/TextCodec.h"

#include <speech-dispatcher/libspeechd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace platform {

// What the service's threads (the connecting thread, the voice-listing
// thread, libspeechd's event thread) share with the engine. Once the engine
// is gone (closed), nothing is posted any more and a connection that arrives
// late is closed at once.
struct SpeechDispatcherEngine::Shared {
    std::mutex mutex;
    bool closed = false;
    SpeechPoster post;
    // The owner's thread only.
    SpeechDispatcherEngine* owner = nullptr;
    SpeechEvents* events = nullptr;
    SPDConnection* connection = nullptr;
    size_t clientId = 0; // the connection's, as the callbacks name it
    bool opening = false;
    int rate = 0;
    std::string voice;

    // Posts a task for the owner's thread unless the engine is gone.
    void postToOwner(std::function<void(Shared&)> task, const std::shared_ptr<Shared>& self)
    {
        std::weak_ptr<Shared> weak = self;
        std::lock_guard<std::mutex> lock(mutex);
        if (closed || !post)
            return;
        post([weak, task = std::move(task)] {
            if (std::shared_ptr<Shared> s = weak.lock())
                if (s->owner)
                    task(*s);
        });
    }
};

namespace {

constexpr const char* kClientName = "paivo";
constexpr const char* kConnectionName = "reader";
constexpr char kMarkPrefix = 'm';

const char16_t kNoService[] = u"无法启动朗读引擎 speech-dispatcher。请安装 speech-dispatcher 和 espeak-ng 后再试。";

// libspeechd's callbacks carry the client id only: the engines by client id.
std::mutex registryMutex;
std::map<size_t, std::weak_ptr<SpeechDispatcherEngine::Shared>>& registry()
{
    static std::map<size_t, std::weak_ptr<SpeechDispatcherEngine::Shared>> engines;
    return engines;
}

std::shared_ptr<SpeechDispatcherEngine::Shared> engineOf(size_t clientId)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto it = registry().find(clientId);
    return it == registry().end() ? nullptr : it->second.lock();
}

// libspeechd 0.11 leaks a message it formats when it cannot start the
// service; in sanitizer builds the leak check ignores what it allocates while
// connecting (on this thread only).
struct IgnoreLibraryLeaks {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
};

std::string takeError(char* error)
{
    std::string text = error ? error : "";
    std::free(error);
    return text;
}

void onEnd(size_t messageId, size_t clientId, SPDNotificationType);
void onCancel(size_t messageId, size_t clientId, SPDNotificationType);
void onMark(size_t messageId, size_t clientId, SPDNotificationType, char* mark);

void configure(SPDConnection* connection)
{
    connection->callback_end = onEnd;
    connection->callback_cancel = onCancel;
    connection->callback_im = onMark;
    spd_set_notification_on(connection, SPDNotification(SPD_END | SPD_CANCEL | SPD_INDEX_MARKS));
    spd_set_output_module(connection, SpeechDispatcherEngine::kModule); // stays on the default when missing
    spd_set_punctuation(connection, SPD_PUNCT_NONE);
    spd_set_data_mode(connection, SPD_DATA_SSML);
}

// On the owner's thread once connecting is done: the engine takes the
// connection with the rate and voice chosen meanwhile, or tells why there is
// none.
void takeConnection(SpeechDispatcherEngine::Shared& s, SPDConnection* connection, size_t clientId,
                    const std::string& detail)
{
    s.opening = false;
    if (!connection) {
        if (s.events) {
            bs::wstring reason(kNoService);
            if (!detail.empty())
                reason.append(io::utf8ToWideString(("\n(" + detail + ")").c_str()));
            s.events->engineFailed(reason);
        }
        return;
    }
    s.connection = connection;
    s.clientId = clientId;
    spd_set_voice_rate(connection, s.rate);
    if (!s.voice.empty())
        spd_set_synthesis_voice(connection, s.voice.c_str());
    if (s.events)
        s.events->engineReady();
}

// Connects on a thread of its own (starting the service can take seconds)
// and hands the connection to the owner's thread; an engine closed meanwhile
// gets none: the connection is closed at once.
void connectToService(const std::shared_ptr<SpeechDispatcherEngine::Shared>& shared)
{
    char* error = nullptr;
    SPDConnection* connection = nullptr;
    {
        [[maybe_unused]] const IgnoreLibraryLeaks ignore;
        connection = spd_open2(kClientName, kConnectionName, nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    }
    const std::string detail = takeError(error);
    const size_t clientId = connection ? size_t(spd_get_client_id(connection)) : 0;
    if (connection) {
        {
            std::lock_guard<std::mutex> lock(registryMutex);
            registry()[clientId] = shared;
        }
        configure(connection);
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->closed) {
            if (connection) {
                {
                    std::lock_guard<std::mutex> registryLock(registryMutex);
                    registry().erase(clientId);
                }
                spd_close(connection);
            }
            return;
        }
    }
    shared->postToOwner([connection, clientId, detail](
                            SpeechDispatcherEngine::Shared& s) { takeConnection(s, connection, clientId, detail); },
                        shared);
}

} // namespace

// The owner's side of the callbacks, run through the poster.
namespace {

void onMark(size_t messageId, size_t clientId, SPDNotificationType, char* mark)
{
    if (!mark || mark[0] != kMarkPrefix)
        return;
    const int id = std::atoi(mark + 1);
    if (std::shared_ptr<SpeechDispatcherEngine::Shared> shared = engineOf(clientId))
        shared->postToOwner(
            [messageId, id](SpeechDispatcherEngine::Shared& s) {
                if (s.owner)
                    s.owner->markReached(messageId, id);
            },
            shared);
}

} // namespace

SpeechDispatcherEngine::SpeechDispatcherEngine(SpeechPoster post)
    : post_(std::move(post)), shared_(std::make_shared<Shared>())
{
    shared_->post = post_;
    shared_->owner = this;
}

SpeechDispatcherEngine::~SpeechDispatcherEngine()
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->owner = nullptr;
    shared_->events = nullptr;
    closeConnection();
}

void SpeechDispatcherEngine::closeConnection()
{
    SPDConnection* connection = shared_->connection;
    if (!connection)
        return;
    shared_->connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        registry().erase(shared_->clientId);
    }
    spd_close(connection); // waits for libspeechd's event thread
    texts_.clear();
    paused_ = false;
}

void SpeechDispatcherEngine::post(std::function<void(SpeechEvents&)> report)
{
    shared_->postToOwner(
        [report = std::move(report)](Shared& s) {
            if (s.events)
                report(*s.events);
        },
        shared_);
}

void SpeechDispatcherEngine::open(SpeechEvents* events)
{
    shared_->events = events;
    // A service that went away (killed, or ended) leaves a connection that
    // answers nothing: a new one is made, which starts the service again.
    if (shared_->connection && spd_set_data_mode(shared_->connection, SPD_DATA_SSML) != 0)
        closeConnection();
    if (shared_->connection) {
        post([](SpeechEvents& e) { e.engineReady(); });
        return;
    }
    if (shared_->opening)
        return;
    shared_->opening = true;
    std::shared_ptr<Shared> shared = shared_;
    std::thread([shared] { connectToService(shared); }).detach();
}

std::string SpeechDispatcherEngine::ssmlFor(const bs::wstring& text, const std::vector<SpeechMark>& marks)
{
    std::u16string ssml = u"<speak>";
    size_t m = 0;
    auto putMarks = [&](uint32_t upTo) {
        for (; m < marks.size() && marks[m].position <= upTo; ++m) {
            ssml += u"<mark name=\"";
            ssml += char16_t(kMarkPrefix);
            for (char c : std::to_string(marks[m].id))
                ssml += char16_t(c);
            ssml += u"\"/>";
        }
    };
    for (uint32_t i = 0; i < text.length(); ++i) {
        putMarks(i);
        const char16_t u = text[i];
        switch (u) {
        case u'&':
            ssml += u"&amp;";
            break;
        case u'<':
            ssml += u"&lt;";
            break;
        case u'>':
            ssml += u"&gt;";
            break;
        default:
            ssml += u < 0x20 ? u' ' : u; // no control units in XML
        }
    }
    putMarks(UINT32_MAX);
    ssml += u"</speak>";
    return io::wideToUtf8(ssml.data(), ssml.size());
}

void SpeechDispatcherEngine::speak(const bs::wstring& text, const std::vector<SpeechMark>& marks, int textId)
{
    if (!shared_->connection)
        return;
    texts_.push_back(Text{text, marks, textId});
    if (!paused_ && !send(texts_.back()))
        texts_.pop_back();
}

bool SpeechDispatcherEngine::send(Text& text)
{
    // From the last mark reached, that mark included; else from the start.
    const size_t from = text.reached > 0 ? text.reached - 1 : 0;
    const uint32_t start = text.reached > 0 ? text.marks[from].position : 0;
    std::vector<SpeechMark> marks;
    for (size_t m = from; m < text.marks.size(); ++m)
        marks.push_back(SpeechMark{text.marks[m].position - start, text.marks[m].id});
    const int message = spd_say(shared_->connection, SPD_MESSAGE, ssmlFor(text.text.substr(start, -1), marks).c_str());
    if (message < 0) {
        post([](SpeechEvents& e) { e.engineFailed(bs::wstring(u"朗读引擎没有接受要朗读的文字。")); });
        return false;
    }
    // The marks and the end of the message are reported through the
    // poster, so they arrive after this is set.
    text.message = size_t(message);
    return true;
}

std::deque<SpeechDispatcherEngine::Text>::iterator SpeechDispatcherEngine::textOf(size_t messageId)
{
    return std::find_if(texts_.begin(), texts_.end(),
                        [messageId](const Text& t) { return messageId != 0 && t.message == messageId; });
}

void SpeechDispatcherEngine::pause()
{
    if (paused_)
        return;
    paused_ = true;
    if (shared_->connection)
        spd_cancel(shared_->connection);
    for (Text& t : texts_)
        t.message = 0; // what the cancelled messages still report is dropped
}

void SpeechDispatcherEngine::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    if (!shared_->connection)
        return;
    for (Text& t : texts_) {
        if (!send(t)) {
            spd_cancel(shared_->connection);
            texts_.clear();
            return;
        }
    }
}

void SpeechDispatcherEngine::cancel()
{
    if (shared_->connection)
        spd_cancel(shared_->connection);
    texts_.clear();
    paused_ = false;
}

void SpeechDispatcherEngine::setRate(int rate)
{
    shared_->rate = rate < -100 ? -100 : rate > 100 ? 100 : rate;
    if (shared_->connection)
        spd_set_voice_rate(shared_->connection, shared_->rate);
}

void SpeechDispatcherEngine::setVoice(const std::string& name)
{
    shared_->voice = name;
    if (!shared_->connection)
        return;
    if (name.empty())
        spd_set_voice_type(shared_->connection, SPD_MALE1); // back to the language's default voice
    else
        spd_set_synthesis_voice(shared_->connection, name.c_str());
}

std::string SpeechDispatcherEngine::defaultVoice(bool chineseText) const
{
    return chineseText ? kMandarinVoice : std::string();
}

void SpeechDispatcherEngine::listVoices()
{
    std::shared_ptr<Shared> shared = shared_;
    std::thread([shared] {
        std::vector<SpeechVoice> voices;
        char* error = nullptr;
        // A connection of its own: the listing takes seconds, and commands on
        // the reading connection would wait behind it.
        if (SPDConnection* connection = spd_open2(kClientName, "voices", nullptr, SPD_MODE_SINGLE, nullptr, 1,
                                                  &error)) {
            spd_set_output_module(connection, kModule);
            if (SPDVoice** list = spd_list_synthesis_voices(connection)) {
                for (SPDVoice** v = list; *v; ++v) {
                    // espeak-ng lists every voice once more with each of its
                    // variants (name+variant): the plain voices are enough.
                    if (!(*v)->name || std::strchr((*v)->name, '+'))
                        continue;
                    voices.push_back(SpeechVoice{(*v)->name, (*v)->language ? (*v)->language : ""});
                }
                free_spd_voices(list);
            }
            spd_close(connection);
        }
        takeError(error);
        shared->postToOwner(
            [voices](Shared& s) {
                if (s.events)
                    s.events->voicesListed(voices);
            },
            shared);
    }).detach();
}

namespace {

void onEnd(size_t messageId, size_t clientId, SPDNotificationType)
{
    if (std::shared_ptr<SpeechDispatcherEngine::Shared> shared = engineOf(clientId))
        shared->postToOwner(
            [messageId](SpeechDispatcherEngine::Shared& s) {
                if (s.owner)
                    s.owner->messageEnded(messageId, true);
            },
            shared);
}

void onCancel(size_t messageId, size_t clientId, SPDNotificationType)
{
    if (std::shared_ptr<SpeechDispatcherEngine::Shared> shared = engineOf(clientId))
        shared->postToOwner(
            [messageId](SpeechDispatcherEngine::Shared& s) {
                if (s.owner)
                    s.owner->messageEnded(messageId, false);
            },
            shared);
}

} // namespace

void SpeechDispatcherEngine::markReached(size_t messageId, int markId)
{
    const auto text = textOf(messageId);
    if (text == texts_.end())
        return; // a message cancelled since
    for (size_t m = 0; m < text->marks.size(); ++m)
        if (text->marks[m].id == markId)
            text->reached = m + 1;
    if (shared_->events)
        shared_->events->markReached(markId);
}

void SpeechDispatcherEngine::messageEnded(size_t messageId, bool spoken)
{
    const auto text = textOf(messageId);
    if (text == texts_.end())
        return;
    const int textId = text->id;
    texts_.erase(text);
    if (spoken && shared_->events)
        shared_->events->textDone(textId);
}

} // namespace platform
