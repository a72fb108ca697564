// The speech engine on speech-dispatcher: the SSML it sends, and the real
// service (started in a sandbox, audio into libao's null driver) speaking
// queued texts with their marks, cancelling, connecting anew after the service
// went away, and the Mandarin voice it picks for Chinese text, run through
// espeak-ng into a WAV file and as phonemes.

#include "SpeechdSandbox.h"
#include "TestUtil.h"

#include "platform/speechd/SpeechDispatcherEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using platform::SpeechDispatcherEngine;
using platform::SpeechMark;
using testutil::W;

namespace {

// Generous: the first connection starts the service, on a busy machine too.
constexpr int kServiceTimeoutMs = 60000;

class RecordingEvents : public platform::SpeechEvents {
public:
    void engineReady() override { ready = true; }
    void engineFailed(const bs::wstring& reason) override { failures.push_back(testutil::U(reason)); }
    void markReached(int id) override { marks.push_back(id); }
    void textDone(int textId) override { done.push_back(textId); }
    void voicesListed(const std::vector<platform::SpeechVoice>& v) override
    {
        voices = v;
        listed = true;
    }

    bool ready = false;
    bool listed = false;
    std::vector<std::string> failures;
    std::vector<int> marks;
    std::vector<int> done;
    std::vector<platform::SpeechVoice> voices;
};

// A command's standard output.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// espeak-ng's voice file for a voice name as speech-dispatcher lists it
// (espeak-ng writes the name with underscores for spaces).
std::string espeakVoiceFile(const std::string& name)
{
    std::istringstream rows(run("espeak-ng --voices"));
    std::string row;
    std::getline(rows, row); // the heading
    while (std::getline(rows, row)) {
        std::istringstream fields(row);
        std::string priority, language, gender, voiceName, file;
        if (!(fields >> priority >> language >> gender >> voiceName >> file))
            continue;
        for (char& c : voiceName)
            if (c == '_')
                c = ' ';
        if (voiceName == name)
            return file;
    }
    return std::string();
}

} // namespace

TEST(SpeechSsml, MarksAndEscapes)
{
    const struct {
        const char* text;
        std::vector<SpeechMark> marks;
        const char* ssml;
    } cases[] = {
        {"甲。乙。", {{0, 1}, {2, 2}}, "<speak><mark name=\"m1\"/>甲。<mark name=\"m2\"/>乙。</speak>"},
        {"a<b>&c", {}, "<speak>a&lt;b&gt;&amp;c</speak>"},
        {"一\n二\t三", {{3, 7}}, "<speak>一 二<mark name=\"m7\"/> 三</speak>"},
        {"到此", {{2, 9}, {5, 10}}, "<speak>到此<mark name=\"m9\"/><mark name=\"m10\"/></speak>"},
        {"", {}, "<speak></speak>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeechDispatcherEngine::ssmlFor(W(c.text), c.marks), c.ssml) << c.text;
}

TEST(SpeechRealEngine, SpeaksQueuedTextsWithTheirMarksCancelsAndFailsInWords)
{
    testutil::SpeechdSandbox& sandbox = testutil::SpeechdSandbox::forProcess();
    testutil::SpeechPostQueue queue;
    RecordingEvents events;
    {
        SpeechDispatcherEngine engine(queue.poster());
        engine.setVoice(engine.defaultVoice(true));
        engine.setRate(50);
        engine.open(&events);
        ASSERT_TRUE(queue.runUntil([&] { return events.ready || !events.failures.empty(); }, kServiceTimeoutMs));
        ASSERT_TRUE(events.ready) << (events.failures.empty() ? "" : events.failures[0]);

        // Two texts queued one behind the other: every mark in order, then
        // each text's end.
        engine.speak(W("你好。我们走吧。"), {{0, 1}, {3, 2}}, 10);
        engine.speak(W("第一回，那是你。"), {{0, 3}}, 11);
        ASSERT_TRUE(queue.runUntil([&] { return events.done.size() == 2; }, kServiceTimeoutMs));
        EXPECT_EQ(events.marks, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(events.done, (std::vector<int>{10, 11}));
        EXPECT_TRUE(events.failures.empty());

        // A cancelled text never reports its end; the next one does.
        events.marks.clear();
        events.done.clear();
        std::string longText;
        for (int i = 0; i < 40; ++i)
            longText += "天下大势，分久必合，合久必分。";
        engine.speak(W(longText.c_str()), {{0, 20}, {15, 21}}, 12);
        ASSERT_TRUE(queue.runUntil([&] { return !events.marks.empty(); }, kServiceTimeoutMs));
        engine.cancel();
        engine.speak(W("好。"), {{0, 30}}, 13);
        ASSERT_TRUE(queue.runUntil([&] { return !events.done.empty(); }, kServiceTimeoutMs));
        EXPECT_EQ(events.done, (std::vector<int>{13}));
        EXPECT_EQ(events.marks.back(), 30);
    }
    {
        // A service that cannot be reached or started: one failure, in words.
        ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + sandbox.dir().file("nowhere.sock")).c_str(), 1);
        RecordingEvents failing;
        SpeechDispatcherEngine broken(queue.poster());
        broken.open(&failing);
        ASSERT_TRUE(queue.runUntil([&] { return !failing.failures.empty(); }, kServiceTimeoutMs));
        EXPECT_FALSE(failing.ready);
        EXPECT_EQ(failing.failures.size(), 1u);
        EXPECT_NE(failing.failures[0].find("无法启动朗读引擎"), std::string::npos) << failing.failures[0];
        ::unsetenv("SPEECHD_ADDRESS"); // as the sandbox has it
    }
    queue.runUntil([] { return false; }, 100); // reports left over are dropped, not delivered
}

TEST(SpeechRealEngine, OpeningAgainAfterTheServiceWentAwayStartsItAgain)
{
    testutil::SpeechdSandbox& sandbox = testutil::SpeechdSandbox::forProcess();
    testutil::SpeechPostQueue queue;
    RecordingEvents events;
    SpeechDispatcherEngine engine(queue.poster());
    engine.open(&events);
    ASSERT_TRUE(queue.runUntil([&] { return events.ready || !events.failures.empty(); }, kServiceTimeoutMs));
    ASSERT_TRUE(events.ready);
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "天下大势，分久必合，合久必分。";
    engine.speak(W(longText.c_str()), {{0, 1}, {15, 2}}, 1);
    ASSERT_TRUE(queue.runUntil([&] { return !events.marks.empty(); }, kServiceTimeoutMs));

    // The service ends in the middle of the text; the next open speaks.
    sandbox.stopService();
    events.ready = false;
    engine.open(&events);
    ASSERT_TRUE(queue.runUntil([&] { return events.ready || !events.failures.empty(); }, kServiceTimeoutMs));
    ASSERT_TRUE(events.ready);
    engine.speak(W("好。"), {{0, 3}}, 2);
    ASSERT_TRUE(queue.runUntil([&] { return !events.done.empty() || !events.failures.empty(); }, kServiceTimeoutMs));
    EXPECT_EQ(events.done, (std::vector<int>{2}));
    EXPECT_TRUE(events.failures.empty()) << (events.failures.empty() ? "" : events.failures[0]);
}

TEST(SpeechRealEngine, MandarinVoiceReadsChineseWithoutEnglishPhonemes)
{
    testutil::SpeechPostQueue queue;
    const SpeechDispatcherEngine engine(queue.poster());
    const std::string voice = engine.defaultVoice(true);
    const std::string file = espeakVoiceFile(voice);
    ASSERT_FALSE(file.empty()) << "espeak-ng has no voice named " << voice;

    // espeak-ng marks words it reads with another language's phonemes as
    // (en)...; the plain Mandarin voice does so for 第 and 那, which is the
    // fault this voice avoids.
    const std::string phonemes = run("espeak-ng -q -x -v " + file + " '第 那 你'");
    ASSERT_FALSE(phonemes.empty());
    EXPECT_EQ(phonemes.find("(en)"), std::string::npos) << phonemes;
    EXPECT_NE(run("espeak-ng -q -x -v cmn '第 那 你'").find("(en)"), std::string::npos)
        << "the plain voice reads them as English: the check above can fail";

    // The sentence as audio in a WAV file: a RIFF header and sound in it.
    testutil::TempDir dir;
    const std::string wav = dir.file("sentence.wav");
    run("espeak-ng -v " + file + " -w " + wav + " '第一回，那是你。'");
    const testutil::Bytes bytes = testutil::readFile(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE");
    int loud = 0;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        const int16_t sample = int16_t(bytes[i] | bytes[i + 1] << 8);
        loud += (sample > 2000 || sample < -2000) ? 1 : 0;
    }
    EXPECT_GT(loud, 1000) << "samples with sound in them";
    EXPECT_GT(bytes.size(), 44u + 22050u) << "at least half a second at 22050 Hz, 16 bits";
}
