// Encoding detection over byte samples: tiny and damaged inputs, samples that
// cut sequences, and where the samples of a file lie.

#include "TestUtil.h"

#include "book/Encoding.h"
#include "book/EncodingDetect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::convertText;
using testutil::toGb18030;
using testutil::toUtf16;

namespace {

constexpr Encoding kGb = Encoding::Gb18030;
constexpr Encoding kUtf8 = Encoding::Utf8;
constexpr Encoding kLE = Encoding::Utf16LE;
constexpr Encoding kBE = Encoding::Utf16BE;
constexpr Encoding kBig5 = Encoding::Big5;

std::string toBig5(const std::string& utf8) { return convertText("BIG5-HKSCS", "UTF-8", utf8); }

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The whole of bytes as the one sample of a file.
Encoding detectWhole(const std::string& bytes)
{
    const book::ByteSample whole{bytesOf(bytes), uint32_t(bytes.size()), 0, true};
    return book::detectEncoding(&whole, 1);
}

// Samples of file at the given spans, as the loader would take them.
Encoding detectSpans(const std::string& file, const std::vector<book::SampleSpan>& spans)
{
    std::vector<book::ByteSample> samples;
    for (const book::SampleSpan& s : spans)
        samples.push_back({bytesOf(file) + s.offset, s.size, s.offset, s.offset + s.size == int64_t(file.size())});
    return book::detectEncoding(samples);
}

// Some paragraphs of a novel, in traditional and simplified characters.
const char kTraditional[] = "　　寶玉聽了，忙問道：“這是什麼地方？我們為什麼不進去看看？”那人笑道：“你說的是，"
                            "只是天色已晚，明日再來罷。”說著便轉身去了。眾人都覺得奇怪，也不知道他是從哪裡來的。\r\n";
const char kSimplified[] = "　　宝玉听了，忙问道：“这是什么地方？我们为什么不进去看看？”那人笑道：“你说的是，"
                           "只是天色已晚，明日再来罢。”说着便转身去了。众人都觉得奇怪，也不知道他是从哪里来的。\r\n";

std::string repeat(const std::string& s, size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += s;
    return out;
}

} // namespace

TEST(EncodingDetect, TinyDamagedAndAmbiguousInputsHaveAnAnswer)
{
    struct Case {
        const char* name;
        std::string bytes;
        Encoding encoding;
    } cases[] = {
        {"empty", "", kGb},
        {"one ASCII byte", "a", kGb},
        {"one lead byte", "\xA4", kGb},
        {"two bytes, a GB18030 character", toGb18030("中"), kGb},
        {"two bytes, a mark alone", "\xFF\xFE", kLE},
        {"three bytes of UTF-8", "中", kUtf8},
        {"one NUL", std::string(1, '\0'), kGb},
        {"NUL-filled", std::string(4096, '\0'), kGb},
        {"NUL-filled, odd length", std::string(4097, '\0'), kGb},
        {"too short to tell UTF-16", std::string("a\0b\n", 4), kGb},
        {"12 bytes of GBK", convertText("GBK", "UTF-8", "第一章 开始"), kGb},
        {"a Big5 heading", toBig5("第一回　甄士隱夢幻識通靈"), kBig5},
        {"traditional text as GB18030", toGb18030(kTraditional), kGb},
        {"traditional text as Big5", toBig5(kTraditional), kBig5},
        {"simplified text as GB18030", toGb18030(kSimplified), kGb},
        {"UTF-16LE without a mark", toUtf16(kSimplified), kLE},
        {"UTF-16BE without a mark", toUtf16(kTraditional, true), kBE},
        {"UTF-16LE without a mark, odd length", toUtf16(kSimplified) + "x", kLE},
        {"UTF-16BE of ASCII", toUtf16("Chapter 1\r\nIt was a dark night.\r\n", true), kBE},
        {"GB18030 with a few NULs", toGb18030(kSimplified) + std::string(3, '\0') + toGb18030(kSimplified), kGb},
        // Bytes valid in no encoding: stray lead bytes, controls and 0xFF.
        {"valid in nothing", "\xFF\x81\x01\xFE\xFF\x80\x02\xFF\xFE\x03\xA4\x7F", kGb},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectWhole(c.bytes), c.encoding) << c.name;
    EXPECT_EQ(book::detectEncoding(nullptr, 0), kGb) << "no samples";
}

TEST(EncodingDetect, SamplesThatCutSequencesAndLongAsciiHeaders)
{
    // A header of ASCII lines longer than the UTF-8 sniff's window, then text.
    const std::string header = repeat("Downloaded from www.example.invalid - more books every day\r\n",
                                      book::kSniffWindow + 4096);
    const std::string utf8 = header + repeat(kTraditional, 300000);
    const std::string big5 = header + repeat(toBig5(kTraditional), 300000);
    const std::string gb = header + repeat(toGb18030(kTraditional), 300000);
    const std::string le = toUtf16(header) + repeat(toUtf16(kSimplified), 300000);

    // Samples that start 0, 1 or 2 bytes into the text of the middle and the
    // end, so that some start with a trail byte; the middle one ends wherever
    // its size takes it.
    for (int64_t shift = 0; shift < 3; ++shift) {
        auto spans = [shift](const std::string& file) {
            const int64_t n = int64_t(file.size());
            return std::vector<book::SampleSpan>{
                {0, 128 * 1024}, {n / 2 + shift, 65535}, {n - 65536 + shift, uint32_t(65536 - shift)}};
        };
        EXPECT_EQ(detectSpans(utf8, spans(utf8)), kUtf8) << shift;
        EXPECT_EQ(detectSpans(big5, spans(big5)), kBig5) << shift;
        EXPECT_EQ(detectSpans(gb, spans(gb)), kGb) << shift;
        EXPECT_EQ(detectSpans(le, spans(le)), kLE) << shift;
    }
    EXPECT_EQ(detectSpans(le, book::sampleSpans(int64_t(le.size()))), kLE);
    // The same files through the spans the loader reads.
    EXPECT_EQ(detectSpans(utf8, book::sampleSpans(int64_t(utf8.size()))), kUtf8);
    EXPECT_EQ(detectSpans(big5, book::sampleSpans(int64_t(big5.size()))), kBig5);
    EXPECT_EQ(detectSpans(gb, book::sampleSpans(int64_t(gb.size()))), kGb);
}

TEST(EncodingDetect, SamplesStayWithinTheBudgetAndTheFile)
{
    EXPECT_TRUE(book::sampleSpans(0).empty());
    EXPECT_TRUE(book::sampleSpans(-1).empty());
    for (int64_t size : {int64_t(1), int64_t(12), int64_t(book::kSampleBudget)}) {
        const auto spans = book::sampleSpans(size);
        ASSERT_EQ(spans.size(), 1u) << size;
        EXPECT_EQ(spans[0].offset, 0);
        EXPECT_EQ(int64_t(spans[0].size), size);
    }
    for (int64_t size :
         {int64_t(book::kSampleBudget) + 1, int64_t(300001), int64_t(100) * 1000 * 1000, (int64_t(1) << 31) - 2}) {
        const auto spans = book::sampleSpans(size);
        ASSERT_EQ(spans.size(), 3u) << size;
        uint64_t total = 0;
        int64_t previousEnd = 0;
        for (const book::SampleSpan& s : spans) {
            EXPECT_EQ(s.offset % 2, 0) << size;
            EXPECT_GE(s.offset, previousEnd) << "in order, without overlap: " << size;
            previousEnd = s.offset + s.size;
            total += s.size;
        }
        EXPECT_EQ(spans[0].offset, 0);
        EXPECT_EQ(previousEnd, size) << "the last sample reaches the end";
        EXPECT_LE(total, book::kSampleBudget) << size;
        EXPECT_GE(total, book::kSampleBudget - 1) << size;
    }
}
