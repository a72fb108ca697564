#pragma once
// A speech engine that speaks nothing: it records what it is given and plays
// the queued texts back mark by mark when a test says so, the way a real
// engine reports them (marks in order, a text's end after its last mark, a
// cancel dropping everything queued).

#include "TestUtil.h"

#include "platform/SpeechEngine.h"

#include <string>
#include <vector>

namespace testutil {

class FakeSpeechEngine : public platform::SpeechEngine {
public:
    struct Text {
        std::u16string spoken;
        std::vector<platform::SpeechMark> marks;
        int id = 0;
        // The text from a mark to the next one (or the end), as UTF-8.
        std::string piece(size_t mark) const
        {
            const size_t from = marks[mark].position;
            const size_t to = mark + 1 < marks.size() ? marks[mark + 1].position : spoken.size();
            return U(bs::wstring(spoken.data() + from, uint32_t(to - from)));
        }
    };

    std::vector<Text> texts;        // every text given, in order
    std::vector<std::string> calls; // "open", "speak", "pause", "resume", "cancel", "rate N", "voice X", "list"
    platform::SpeechEvents* events = nullptr;
    std::string chineseVoice = "mandarin";

    void open(platform::SpeechEvents* e) override
    {
        events = e;
        calls.push_back("open");
    }
    void speak(const bs::wstring& text, const std::vector<platform::SpeechMark>& marks, int textId) override
    {
        texts.push_back(Text{std::u16string(text.data(), text.length()), marks, textId});
        calls.push_back("speak");
    }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    void cancel() override
    {
        calls.push_back("cancel");
        playText_ = texts.size();
        playMark_ = 0;
    }
    void setRate(int rate) override { calls.push_back("rate " + std::to_string(rate)); }
    void setVoice(const std::string& name) override { calls.push_back("voice " + name); }
    void listVoices() override { calls.push_back("list"); }
    std::string defaultVoice(bool chineseText) const override { return chineseText ? chineseVoice : std::string(); }

    // ---- Driving ----------------------------------------------------------

    void ready() { events->engineReady(); }

    // Speaks on to the next mark and reports it, reporting the ends of the
    // texts passed on the way. False when nothing queued is left.
    bool step()
    {
        while (playText_ < texts.size()) {
            const Text& t = texts[playText_];
            if (playMark_ < t.marks.size()) {
                lastText_ = playText_;
                lastMark_ = playMark_;
                events->markReached(t.marks[playMark_++].id);
                return true;
            }
            const int id = t.id;
            ++playText_;
            playMark_ = 0;
            events->textDone(id); // may queue more
        }
        return false;
    }

    // The text between the mark reported last and the next mark.
    std::string lastPiece() const { return texts[lastText_].piece(lastMark_); }

    // Texts given since the last cancel (those still queued or playing).
    size_t liveTexts() const { return texts.size() - liveFrom(); }
    size_t liveFrom() const
    {
        size_t from = 0;
        size_t count = 0;
        for (const std::string& c : calls) {
            if (c == "speak")
                ++count;
            else if (c == "cancel")
                from = count;
        }
        return from;
    }

    size_t countOf(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

private:
    size_t playText_ = 0;
    size_t playMark_ = 0;
    size_t lastText_ = 0;
    size_t lastMark_ = 0;
};

} // namespace testutil
