// Text decoding: GB18030 and Big5 checked exhaustively against the C
// library's converter, UTF-8 strictness, malformed input, the conversion
// functions, and the lossless conversion of path names.

#include "TestUtil.h"

#include "foundation/io/TextCodec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <random>
#include <vector>

using testutil::U;

namespace {

using Decoder = const uint8_t* (*)(const uint8_t*, const uint8_t*, char16_t*&, bool, bool);

// Decodes all of bytes as a whole input; the output area is one unit per byte,
// as the decoders promise.
std::u16string decodeWith(Decoder decode, const uint8_t* in, size_t n)
{
    std::u16string out(n, u'\0');
    char16_t* w = &out[0];
    const uint8_t* next = decode(in, in + n, w, false, true);
    EXPECT_EQ(next, in + n);
    out.resize(size_t(w - out.data()));
    return out;
}

std::u16string decodeWith(Decoder decode, const std::string& bytes)
{
    return decodeWith(decode, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::u16string decodeAll(const std::string& bytes, bool utf8)
{
    return decodeWith(utf8 ? io::decodeUtf8 : io::decodeGb18030, bytes);
}

// The converter's answer for one sequence, as UTF-16, or "" when it rejects it.
class Iconv {
public:
    explicit Iconv(const char* from = "GB18030") : cd_(iconv_open("UTF-16LE", from)) {}
    ~Iconv() { iconv_close(cd_); }
    std::u16string operator()(const uint8_t* bytes, size_t n)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[4];
        std::memcpy(in, bytes, n);
        char16_t out[4];
        char* ip = in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = n, ol = sizeof out;
        if (iconv(cd_, &ip, &il, &op, &ol) == size_t(-1) || il)
            return u"";
        return std::u16string(out, (sizeof out - ol) / 2);
    }

private:
    iconv_t cd_;
};

} // namespace

TEST(Gb18030, EveryTwoByteAndFourByteCodeMatchesTheCLibrary)
{
    Iconv ref;
    int checked = 0;
    auto check = [&](const uint8_t* seq, size_t n) {
        const std::u16string want = ref(seq, n);
        std::u16string got(4, u'\0');
        char16_t* w = &got[0];
        const uint8_t* next = io::decodeGb18030(seq, seq + n, w, false, true);
        got.resize(size_t(w - got.data()));
        if (want.empty()) {
            // Rejected codes are one replacement character per malformed piece.
            EXPECT_NE(got.find(u'\uFFFD'), std::u16string::npos);
        } else {
            ASSERT_EQ(got, want) << std::hex << int(seq[0]) << " " << int(seq[1]);
            ASSERT_EQ(next, seq + n);
        }
        ++checked;
    };
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const uint8_t seq[2] = {uint8_t(lead), uint8_t(trail)};
            check(seq, 2);
        }
    // Every four-byte code: the BMP block and all of the supplementary planes.
    for (int b1 = 0x81; b1 <= 0xFE; ++b1)
        for (int b2 = 0x30; b2 <= 0x39; ++b2)
            for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                for (int b4 = 0x30; b4 <= 0x39; ++b4) {
                    if (b1 > 0x84 && b1 < 0x90)
                        continue; // unassigned between the BMP block and the planes
                    if (b1 > 0xE3)
                        continue; // past U+10FFFF
                    const uint8_t seq[4] = {uint8_t(b1), uint8_t(b2), uint8_t(b3), uint8_t(b4)};
                    check(seq, 4);
                }
    EXPECT_GT(checked, 23940 + 39420 + 1000000);
}

TEST(Gb18030, MalformedBytesBecomeReplacementCharacters)
{
    struct Case {
        const char* bytes;
        std::u16string expect;
    } cases[] = {
        {"\x80", u"\uFFFD"},
        {"\xFF"
         "A",
         u"\uFFFD"
         "A"},
        {"\x81", u"\uFFFD"}, // cut at the end
        {"\x81"
         "!",
         u"\uFFFD"
         "!"}, // not a trail byte: decoded afresh
        {"\x81\x30"
         "A",
         u"\uFFFD"
         "0A"}, // a broken four-byte code
        {"\xD6\xD0\xCE\xC4", u"中文"},
        {"\x95\x32\x82\x36", u"\U00020000"}, // a supplementary-plane character
        {"\x81\x30\x81\x30", u"\u0080"},
        {"\xFE\x51", u"\U00020087"},     // a two-byte code outside the BMP
        {"\xE3\x32\x9A\x36", u"\uFFFD"}, // a well-formed code beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes, false), c.expect) << c.bytes;
}

TEST(Big5, EveryByteAndBytepairMatchesTheCLibrary)
{
    Iconv ref("BIG5-HKSCS");
    int mapped = 0;
    auto check = [&](const uint8_t* seq, size_t n) {
        const std::u16string want = ref(seq, n);
        const std::u16string got = decodeWith(io::decodeBig5, seq, n);
        if (want.empty()) {
            EXPECT_NE(got.find(u'\uFFFD'), std::u16string::npos) << std::hex << int(seq[0]) << " " << int(seq[n - 1]);
        } else {
            ASSERT_EQ(got, want) << std::hex << int(seq[0]) << " " << int(seq[n - 1]);
            mapped += n == 2;
        }
    };
    for (int b = 0; b <= 0xFF; ++b) {
        const uint8_t seq[1] = {uint8_t(b)};
        check(seq, 1);
    }
    // Every lead with every trail: the codes, and the pairs that are none.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const uint8_t seq[2] = {uint8_t(lead), uint8_t(trail)};
            check(seq, 2);
        }
    // Big5 itself has 13,000-odd codes; the Hong Kong additions bring the
    // rest, among them characters outside the BMP and letters with marks.
    EXPECT_GT(mapped, 18000);
}

TEST(Big5, MalformedAndSpecialCodes)
{
    struct Case {
        const char* bytes;
        std::u16string expect;
    } cases[] = {
        {"\xA4\x40\xA4\xA4", u"一中"},
        {"\x88\x62", u"\u00CA\u0304"}, // two code points: a letter and a combining mark
        {"\x87\x45", u"\U00027267"},   // outside the BMP
        {"\x80", u"\u0080"},           // passed through, as the C library does
        {"\xFF"
         "A",
         u"\uFFFD"
         "A"},
        {"\xA4", u"\uFFFD"},       // cut at the end
        {"\xA4\x0A", u"\uFFFD\n"}, // not a trail byte: decoded afresh
        {"\xA4\x80", u"\uFFFD\u0080"},
        {"\x81\x40", u"\uFFFD@"}, // unmapped with an ASCII trail: the trail is text
        {"\x81\xA1"
         "A",
         u"\uFFFD"
         "A"}, // unmapped with a high trail: one replacement
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeWith(io::decodeBig5, c.bytes), c.expect) << c.bytes;

    bs::wstring s;
    EXPECT_TRUE(io::big5ToWide("\xB2\xC4\xA4\x40\xB3\xB9", -1, s));
    EXPECT_EQ(U(s), "第一章");
}

TEST(Utf8, StrictDecodingAndMaximalSubparts)
{
    struct Case {
        const char* bytes;
        std::u16string expect;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "A",
         u"\uFEFF"
         "A"},
        {"\xE4\xB8\xAD", u"中"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // surrogate
        {"\xE4\xB8"
         "A",
         u"\uFFFD"
         "A"},                                             // cut sequence: one replacement
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\x80\xBF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes, true), c.expect) << c.bytes;
}

TEST(Decoders, StopAtLineBreaksAndLeaveCutSequencesForTheNextBlock)
{
    const std::string bytes = "ab\xE4\xB8";
    std::u16string out(8, u'\0');
    char16_t* w = &out[0];
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* next = io::decodeUtf8(in, in + bytes.size(), w, true, false);
    EXPECT_EQ(next - in, 2);
    EXPECT_EQ(w - out.data(), 2);

    const std::string gb = "\xD6\r\n";
    w = &out[0];
    in = reinterpret_cast<const uint8_t*>(gb.data());
    next = io::decodeGb18030(in, in + gb.size(), w, true, false);
    EXPECT_EQ(next - in, 1) << "stops before the CR";
    EXPECT_EQ(out[0], u'\uFFFD');

    const std::string four = "\x95\x32\x82";
    in = reinterpret_cast<const uint8_t*>(four.data());
    w = &out[0];
    EXPECT_EQ(io::decodeGb18030(in, in + 3, w, true, false), in) << "waits for the fourth byte";

    const std::string big5 = "\xA4\x40\xA4";
    in = reinterpret_cast<const uint8_t*>(big5.data());
    w = &out[0];
    EXPECT_EQ(io::decodeBig5(in, in + 3, w, true, false), in + 2) << "waits for the trail byte";
    EXPECT_EQ(out[0], u'一');
    const std::string big5Break = "\xA4\x40\r\n";
    in = reinterpret_cast<const uint8_t*>(big5Break.data());
    w = &out[0];
    EXPECT_EQ(io::decodeBig5(in, in + 4, w, true, false), in + 2) << "stops before the CR";
}

TEST(Convert, AnsiAndUtf8ToWide)
{
    bs::wstring s(u"old");
    EXPECT_FALSE(io::ansiToWide(nullptr, 3, s));
    EXPECT_FALSE(io::utf8ToWide(nullptr, 3, s));
    EXPECT_EQ(U(s), "old");

    EXPECT_TRUE(io::ansiToWide("abc", 0, s));
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(io::utf8ToWide("\xEF\xBB\xBF"
                               "A",
                               4, s));
    EXPECT_EQ(s.length(), 2u);
    EXPECT_EQ(s[0], 0xFEFF);
    EXPECT_EQ(s[1], u'A');
    EXPECT_EQ(s.capacity(), 3u);

    EXPECT_TRUE(io::ansiToWide("\xB5\xDA\xD2\xBB\xD5\xC2", -1, s)); // zero-terminated
    EXPECT_EQ(U(s), "第一章");
    EXPECT_EQ(s.capacity(), 4u);
}

TEST(Utf8, SniffingABookWithoutMark)
{
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"plain ascii", false},
        {"\xE7\xAC\xAC\xE4\xB8\x80", true},
        {"\xB5\xDA\xD2\xBB\xD5\xC2", false}, // GB18030
        {"abc\xE7\xAC", false},              // only a cut sequence: no evidence
        {"\xE7\xAC\xAC"
         "abc\xE7\xAC",
         true}, // cut at the window's end: not held against it
        {"\xE7\xAC\xAC\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io::looksLikeUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.utf8)
            << c.bytes;
}

TEST(Utf8, WideToUtf8RoundTripAndLoneSurrogates)
{
    const std::u16string text = u"A中\U0001F600";
    EXPECT_EQ(io::wideToUtf8(text.data(), text.size()), "A\xE4\xB8\xAD\xF0\x9F\x98\x80");
    const char16_t lone[] = {0xD800, u'x'};
    EXPECT_EQ(io::wideToUtf8(lone, 2), "\xEF\xBF\xBDx");
}

TEST(Replacements, CountedInEveryPositionAndPastTheLaneSums)
{
    // Every length up to 40 with the mark at every position, so the whole
    // vector steps and the tail both count.
    for (size_t n = 0; n <= 40; ++n)
        for (size_t at = 0; at < n; ++at) {
            std::u16string s(n, u'中');
            s[at] = u'\uFFFD';
            ASSERT_EQ(io::countReplacements(s.data(), n), 1u) << n << " " << at;
            ASSERT_EQ(io::countReplacements(s.data() + 1, n - 1), at > 0 ? 1u : 0u) << "unaligned";
        }
    // More marks than a 16-bit sum holds, in every lane.
    const std::u16string all(1000003, u'\uFFFD');
    EXPECT_EQ(io::countReplacements(all.data(), all.size()), all.size());
    EXPECT_EQ(io::countReplacements(u"\uFFFE\uFFFC\uFFFD", 3), 1u);
}

TEST(PathNames, BytesThatAreNotUtf8BecomeEscapesAndComeBack)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"UTF-8 with CJK and a pair", "/书/a\xF0\x9F\x98\x80", u"/书/a\U0001F600"},
        // 红楼梦 in GBK: C2 A5 happens to be valid UTF-8 (U+00A5) and stays so.
        {"GBK", "\xBA\xEC\xC2\xA5\xC3\xCE", u"\xDCBA\xDCEC\u00A5\xDCC3\xDCCE"},
        {"sequence cut by the end", "a\xE4\xB8", u"a\xDCE4\xDCB8"},
        {"sequence cut by ASCII", "\xE4\xB8/", u"\xDCE4\xDCB8/"},
        {"overlong", "\xC0\x80", u"\xDCC0\xDC80"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
        {"lone continuation and FF", "\x80\xFF", u"\xDC80\xDCFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bs::wstring wide = io::pathToWide(c.bytes);
        EXPECT_EQ(std::u16string(wide.data(), wide.length()), c.units);
        EXPECT_EQ(io::wideToPath(wide), c.bytes);
    }

    // Any bytes come back as they were.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> length(0, 8), highByte(0x70, 0xFF);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(size_t(length(random)), '\0');
        for (char& b : bytes)
            b = char(highByte(random));
        ASSERT_EQ(io::wideToPath(io::pathToWide(bytes)), bytes);
    }

    // Other lone surrogates have no byte: U+FFFD, as for text.
    const char16_t lone[] = {0xD800, u'x', 0xDC7F, 0xDD00};
    EXPECT_EQ(io::wideToPath(lone, 4), "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD");

    // The text decoders are not affected: a book's malformed bytes are U+FFFD.
    EXPECT_EQ(io::utf8ToWideString("\xBA\xEC")[0], u'\uFFFD');
    EXPECT_EQ(io::wideToUtf8(io::pathToWide(std::string("\xBA"))), "\xEF\xBF\xBD");
}
