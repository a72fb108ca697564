// Detection and decoding on files made from the real books: each written in
// the encodings such books come in, plain and behind a download site's ASCII
// header, loaded as the reader loads them, and compared with the C library's
// decoding of the same file. And the command-line tool's encoding codes.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using testutil::convertText;

namespace {

struct EncodedBook {
    const char* name;
    const char* source;         // a real book, or nullptr: the text below
    const char* sourceEncoding; // as the C library names it
    const char* encoding;       // what the file is written in
    bool lossy;                 // characters the encoding lacks are left out (iconv -c)
    Encoding code;              // what the loader must find
};

// A line of 西游记's first heading, 12 bytes in GBK.
const char kTwelveBytes[] = "灵根育孕源流";

const EncodedBook kBooks[] = {
    {"XiyoujiGb18030", "xiyouji_gb18030.txt", "GB18030", "GB18030", false, Encoding::Gb18030},
    {"XiyoujiStrictGbk", "xiyouji_gb18030.txt", "GB18030", "GBK", true, Encoding::Gb18030},
    {"HongloumengBig5Hkscs", "hongloumeng_pg24264.txt", "UTF-8", "BIG5-HKSCS", true, Encoding::Big5},
    {"HongloumengGb18030", "hongloumeng_pg24264.txt", "UTF-8", "GB18030", false, Encoding::Gb18030},
    {"ChaolinbitanUtf8Mark", "chaolinbitan_utf8bom.txt", "UTF-8", "UTF-8", false, Encoding::Utf8},
    {"HongloumengUtf8", "hongloumeng_pg24264.txt", "UTF-8", "UTF-8", false, Encoding::Utf8},
    {"HongloumengUtf16LE", "hongloumeng_pg24264.txt", "UTF-8", "UTF-16LE", false, Encoding::Utf16LE},
    {"HongloumengUtf16BE", "hongloumeng_pg24264.txt", "UTF-8", "UTF-16BE", false, Encoding::Utf16BE},
    {"TwelveBytesOfGbk", nullptr, "UTF-8", "GBK", false, Encoding::Gb18030},
};

void PrintTo(const EncodedBook& book, std::ostream* out) { *out << book.name; }

// Runs paivo-cli with the arguments; its standard output, and its exit status
// in status.
std::string runCli(const std::string& args, int& status)
{
    return testutil::runCommand(std::string(PAIVO_CLI) + " " + args, status);
}

// Runs paivo-cli, which must succeed.
std::string runCli(const std::string& args)
{
    int status = -1;
    const std::string out = runCli(args, status);
    EXPECT_EQ(status, 0) << args;
    return out;
}

// Lines such as download sites put before a book, 16 KiB of them.
std::string asciiHeader()
{
    std::string header;
    for (int i = 0; header.size() < 16 * 1024; ++i)
        header += "Book " + std::to_string(i) + " of the collection - downloaded from www.example.invalid\r\n";
    return header.substr(0, 16 * 1024 - 2) + "\r\n";
}

// The file's bytes: the book in its encoding, with the header (in the same
// encoding) after the UTF-8 mark when there is one.
std::string makeFile(const EncodedBook& b, bool withHeader)
{
    std::string text = kTwelveBytes;
    if (b.source) {
        const testutil::Bytes raw = testutil::readFile(std::string(PAIVO_TESTDATA_DIR) + "/" + b.source);
        text.assign(raw.begin(), raw.end());
    }
    std::string body = convertText(b.encoding, b.sourceEncoding, text, b.lossy);
    if (!withHeader)
        return body;
    const std::string mark = body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? body.substr(0, 3) : "";
    return mark + convertText(b.encoding, "UTF-8", asciiHeader()) + body.substr(mark.size());
}

} // namespace

class EncodingBooks : public ::testing::TestWithParam<std::tuple<EncodedBook, bool>> {};

TEST_P(EncodingBooks, DetectedAndDecodedAsTheCLibraryDecodesThem)
{
    const EncodedBook& b = std::get<0>(GetParam());
    const bool withHeader = std::get<1>(GetParam());
    const std::string file = makeFile(b, withHeader);
    if (!b.source && !withHeader) {
        ASSERT_EQ(file.size(), 12u);
    }
    testutil::TempDir dir;
    testutil::writeFile(dir.file("book.txt"), file);

    ChapterMgr chapters;
    BookText book(chapters);
    ASSERT_TRUE(book.openFile(dir.wfile("book.txt")));
    ASSERT_TRUE(book.load());
    EXPECT_EQ(book.loadedEncoding(), b.code);
    // GBK is a subset of GB18030: the C library's GB18030 decodes the file.
    const char* decodeAs = std::string(b.encoding) == "GBK" ? "GB18030" : b.encoding;
    const std::string expected = testutil::nonEmptyLines(convertText("UTF-8", decodeAs, file));
    EXPECT_TRUE(testutil::U(book.text) == expected) << "the text differs from the C library's";
    EXPECT_EQ(book.replacementCount(), 0u);
    EXPECT_FALSE(book.looksMisread());
    book.file.close();

    // Forced into any other encoding, the book reads as misread, also where
    // that decodes every byte (Big5 bytes taken as GB18030 give not a single
    // U+FFFD). A dozen bytes are too few to tell.
    if (!b.source)
        return;
    for (Encoding other : kEncodings) {
        if (other == b.code)
            continue;
        book.openOptions.encoding = other;
        ASSERT_TRUE(book.openBook(dir.wfile("book.txt")));
        ASSERT_EQ(book.loadedEncoding(), other);
        EXPECT_TRUE(book.looksMisread()) << "read as " << encodingName(other);
    }
}

INSTANTIATE_TEST_SUITE_P(Books, EncodingBooks, ::testing::Combine(::testing::ValuesIn(kBooks), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "BehindAsciiHeader" : "");
                         });

TEST(EncodingCli, InfoPrintsTheCodeAndEveryNameForcesOne)
{
    testutil::TempDir dir;
    const std::string big5 = dir.file("big5.txt");
    testutil::writeFile(big5, convertText("BIG5-HKSCS", "UTF-8", "第一回　甄士隱夢幻識通靈\r\n賈雨村風塵懷閨秀\r\n"));
    EXPECT_EQ(runCli("info " + big5).substr(0, 11), "encoding=4 ");

    const struct {
        const char* name;
        int code;
    } names[] = {{"gb18030", 0}, {"utf8", 1}, {"utf16", 2}, {"utf16be", 3}, {"big5", 4}};
    for (const auto& n : names)
        EXPECT_EQ(runCli("info " + big5 + " --encoding " + n.name).substr(0, 11),
                  "encoding=" + std::to_string(n.code) + " ")
            << n.name;
    // The page command takes the same names.
    EXPECT_NE(runCli("page " + big5 + " --encoding big5 --rows 1").find("甄士隱"), std::string::npos);
    const std::string gbPage = runCli("page " + big5 + " --encoding gb18030 --rows 1");
    EXPECT_EQ(gbPage.find("甄士隱"), std::string::npos) << "read as GB18030, the Big5 bytes are other characters";
    // And so does the search command.
    EXPECT_NE(runCli("search " + big5 + " 甄士隱 --encoding big5").find("hits=1 "), std::string::npos);
    EXPECT_NE(runCli("search " + big5 + " 甄士隱 --encoding gb18030").find("hits=0 "), std::string::npos);

    int status = 0;
    runCli("info " + big5 + " --encoding latin1 2>/dev/null", status);
    EXPECT_EQ(status, 2);
    runCli("page " + big5 + " --encoding 2>/dev/null", status);
    EXPECT_EQ(status, 2);
}
