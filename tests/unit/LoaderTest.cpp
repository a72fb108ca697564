// The book loader: lines, line breaks, marks, encodings, blocks.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

using testutil::TempDir;
using testutil::toGb18030;
using testutil::toUtf16;
using testutil::U;
using testutil::writeFile;

namespace {

struct Loaded {
    std::u16string text;
    Encoding encoding;
    std::vector<std::pair<int, bs::wstring>> chapters; // offset and title
};

Loaded load(const std::string& bytes, std::optional<Encoding> forced = std::nullopt)
{
    TempDir dir;
    writeFile(dir.file("book.txt"), bytes);
    ChapterMgr chapters;
    BookText book(chapters);
    book.openOptions.encoding = forced;
    EXPECT_TRUE(book.openFile(dir.wfile("book.txt")));
    EXPECT_TRUE(book.load());
    Loaded loaded{std::u16string(book.text.data(), book.text.length()), book.loadedEncoding(), {}};
    for (uint32_t i = 0; i < chapters.chapterList().count(); ++i)
        loaded.chapters.emplace_back(chapters.chapterList()[i].offset, chapters.title(i));
    return loaded;
}

constexpr std::optional<Encoding> kDetect;
constexpr Encoding kGb = Encoding::Gb18030;
constexpr Encoding kUtf8 = Encoding::Utf8;
constexpr Encoding kLE = Encoding::Utf16LE;
constexpr Encoding kBE = Encoding::Utf16BE;
constexpr Encoding kBig5 = Encoding::Big5;

std::string toBig5(const std::string& utf8) { return testutil::convertText("BIG5-HKSCS", "UTF-8", utf8); }

std::u16string u16(const char* utf8)
{
    const bs::wstring w = testutil::W(utf8);
    return std::u16string(w.data(), w.length());
}

} // namespace

TEST(Loader, LinesBreaksAndEncodings)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Encoding> forced;
        const char* text;
        Encoding encoding;
    } cases[] = {
        {"gb18030, empty line vanishes, blank line stays", toGb18030("第一章\r\n  \r\n\r\n正文\r\n"), kDetect,
         "第一章\n  \n正文\n", kGb},
        {"LF only", toGb18030("第一章\n  \n\n正文\n"), kDetect, "第一章\n  \n正文\n", kGb},
        {"lone CR and LF CR", "a\rb\n\rc", kDetect, "a\nb\nc\n", kGb},
        {"last line without break is kept", toGb18030("甲\n乙"), kDetect, "甲\n乙\n", kGb},
        {"UTF-8 mark decoded as U+FEFF",
         "\xEF\xBB\xBF"
         "ab\r\ncd",
         kDetect,
         "\xEF\xBB\xBF"
         "ab\ncd\n",
         kUtf8},
        {"UTF-8 without mark is sniffed", "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\n", kDetect, "第一章\n", kUtf8},
        {"pure ASCII stays ANSI", "abc\n", kDetect, "abc\n", kGb},
        {"forced UTF-8 skips the sniffing", toGb18030("中"), kUtf8, "\xEF\xBF\xBD\xEF\xBF\xBD\n", kUtf8},
        {"UTF-16LE mark", "\xFF\xFE" + toUtf16("甲\r\n\r\n乙\n"), kDetect, "\xEF\xBB\xBF甲\n乙\n", kLE},
        {"UTF-16BE mark", "\xFE\xFF" + toUtf16("甲\r\n乙", true), kDetect, "\xEF\xBB\xBF甲\n乙\n", kBE},
        {"forced UTF-16 without mark, odd byte dropped", toUtf16("ab\ncd") + "x", kLE, "ab\ncd\n", kLE},
        {"NUL kept", std::string("a\0b\n", 4), kDetect, "a", kGb},
        {"empty file", "", kDetect, "", kGb},
        {"only breaks", "\r\n\n\r", kDetect, "", kGb},
        {"half a mark is no mark", "\xEF\xBB", kDetect, "\xE9\x94\x98\n", kGb}, // GB18030 EFBB
        {"UTF-16LE without mark is detected", toUtf16("第一章 开端\r\n　　正文。\r\n"), kDetect,
         "第一章 开端\n　　正文。\n", kLE},
        {"UTF-16BE without mark is detected", toUtf16("第一章 开端\r\n　　正文。\r\n", true), kDetect,
         "第一章 开端\n　　正文。\n", kBE},
        {"Big5 is detected", toBig5("第一回　甄士隱\r\n　　賈雨村。\r\n"), kDetect, "第一回　甄士隱\n　　賈雨村。\n",
         kBig5},
        {"forced Big5", toBig5("甄士隱"), kBig5, "甄士隱\n", kBig5},
        // Two units from two bytes, and nothing else: the buffer of one unit
        // per byte, one for the last line feed and the terminator holds it.
        {"forced Big5, letters with combining marks only", "\x88\x62\x88\xA5", kBig5, "\u00CA\u0304\u00EA\u030C\n",
         kBig5},
        {"forced GB18030 reads UTF-8 bytes as GB18030", "\xE4\xB8\xAD", kGb, "涓\xEF\xBF\xBD\n", kGb},
        {"a code that names no encoding detects", "\xE4\xB8\xAD", encodingFromCode(7), "中\n", kUtf8},
    };
    for (const Case& c : cases) {
        const Loaded got = load(c.bytes, c.forced);
        std::u16string want = u16(c.text);
        if (std::string(c.name) == "NUL kept")
            want = std::u16string(u"a\0b\n", 4);
        EXPECT_EQ(got.text, want) << c.name;
        EXPECT_EQ(got.encoding, c.encoding) << c.name;
    }
}

TEST(Loader, LinesAcrossBlockBoundariesArriveWhole)
{
    // Multi-byte characters and CR LF pairs straddle every 64 KiB block edge.
    std::string utf8;
    std::u16string expect;
    for (int i = 0; utf8.size() < 3 * 65536 + 100; ++i) {
        const std::string line = std::string(size_t(i % 7), 'x') + "中文" + std::string(size_t(i % 5), 'y');
        utf8 += line + "\r\n";
        expect += u16(line.c_str()) + u"\n";
    }
    for (size_t shift = 0; shift < 4; ++shift) {
        const std::string prefix(shift, 'p');
        const Loaded a = load(prefix + "\n" + utf8, kUtf8);
        EXPECT_EQ(a.text, (shift ? u16(prefix.c_str()) + u"\n" : u"") + expect) << shift;
        const Loaded g = load(toGb18030(prefix + "\n" + utf8));
        EXPECT_EQ(g.text, (shift ? u16(prefix.c_str()) + u"\n" : u"") + expect) << shift;
        const Loaded w = load(toUtf16(prefix + "\n" + utf8), kLE);
        EXPECT_EQ(w.text, (shift ? u16(prefix.c_str()) + u"\n" : u"") + expect) << shift;
        const Loaded b = load(toBig5(prefix + "\n" + utf8), kBig5);
        EXPECT_EQ(b.text, (shift ? u16(prefix.c_str()) + u"\n" : u"") + expect) << shift;
    }
    // One line longer than a block.
    const std::string longLine(200000, 'z');
    EXPECT_EQ(load(longLine + "\n").text.size(), longLine.size() + 1);
}

TEST(Loader, ShowsLinesShorterThan36UnitsToChapterDetectionAtTheirOffsets)
{
    // 35 units with a heading is examined; 36 is not.
    const std::string heading = "第一章";
    // The mark counts as the first unit of the first line: 1 + 3 + 31 = 35.
    const std::string short35 = heading + std::string(31, 'a');
    const std::string long36 = heading + std::string(33, 'a');
    const Loaded loaded = load("\xEF\xBB\xBF" + short35 + "\r\n" + long36 + "\n" + heading + "x\n");
    const auto& chapters = loaded.chapters;
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].first, 0);
    EXPECT_EQ(chapters[0].second.length(), 35u);
    EXPECT_EQ(chapters[1].first, 35 + 1 + 36 + 1);
    EXPECT_EQ(U(chapters[1].second), "第一章x");
    EXPECT_EQ(loaded.text[size_t(chapters[1].first)], u'第');
}

TEST(Loader, CountsTheReplacementCharactersItPutsIntoTheText)
{
    // Valid in no encoding: opens as GB18030, every bad byte a U+FFFD.
    TempDir dir;
    writeFile(dir.file("bad.txt"), std::string("\xFF\xFF\x80"
                                               "abc\n"));
    ChapterMgr chapters;
    BookText book(chapters);
    ASSERT_TRUE(book.openFile(dir.wfile("bad.txt")));
    ASSERT_TRUE(book.load());
    book.file.close();
    EXPECT_EQ(book.loadedEncoding(), kGb);
    EXPECT_EQ(U(book.text), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                            "abc\n");
    EXPECT_EQ(book.replacementCount(), 3u);
    EXPECT_DOUBLE_EQ(book.replacementFraction(), 3.0 / 7.0);

    // Across blocks: one bad byte opens each line of 1001 bytes.
    std::string big;
    for (int i = 0; i < 300; ++i)
        big += "\xFF" + std::string(999, 'b') + "\n";
    writeFile(dir.file("big.txt"), big);
    ASSERT_TRUE(book.openFile(dir.wfile("big.txt")));
    ASSERT_TRUE(book.load());
    book.file.close();
    EXPECT_EQ(book.replacementCount(), 300u);
    EXPECT_NEAR(book.replacementFraction(), 300.0 / (300 * 1001), 1e-12);

    // A clean reload counts from zero; an empty book has no share.
    writeFile(dir.file("empty.txt"), std::string());
    ASSERT_TRUE(book.openFile(dir.wfile("empty.txt")));
    ASSERT_TRUE(book.load());
    EXPECT_EQ(book.replacementCount(), 0u);
    EXPECT_EQ(book.replacementFraction(), 0.0);
}

TEST(Loader, NothingHappensWithoutAnOpenFile)
{
    ChapterMgr chapters;
    BookText book(chapters);
    book.text = u"kept";
    EXPECT_FALSE(book.load());
    EXPECT_EQ(U(book.text), "kept");
}
