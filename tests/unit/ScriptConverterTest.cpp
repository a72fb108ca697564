// Showing text in another script: the conversions readers check first, the map
// from shown units back to the input (phrases that change length, surrogate
// pairs, control characters, lone surrogates), the original script, missing
// OpenCC data, real books converted exactly as OpenCC itself converts them,
// and the exceptions consulted before OpenCC (built-in and the reader's own).

#include "TestUtil.h"

#include "book/ScriptConverter.h"

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testutil::U;
using testutil::W;

namespace {

std::vector<uint32_t> sourceOf(const ConvertedText& c)
{
    return std::vector<uint32_t>(c.source.begin(), c.source.end());
}

std::vector<uint32_t> identity(uint32_t n)
{
    std::vector<uint32_t> map;
    for (uint32_t i = 0; i <= n; ++i)
        map.push_back(i);
    return map;
}

// What every map must be: one entry per shown unit and one for the end (n),
// non-decreasing, each inside the input.
void expectWellFormed(const ConvertedText& c, uint32_t n, const std::string& what)
{
    ASSERT_EQ(c.source.count(), c.text.length() + 1) << what;
    EXPECT_EQ(c.source[c.text.length()], n) << what;
    for (uint32_t i = 0; i < c.text.length(); ++i) {
        ASSERT_LT(c.source[i], n) << what << " at " << i;
        if (i) {
            ASSERT_LE(c.source[i - 1], c.source[i]) << what << " at " << i;
        }
    }
}

const char* configOf(Script s)
{
    return s == Script::Simplified ? "t2s.json" : s == Script::TraditionalTaiwan ? "s2twp.json" : "s2hk.json";
}

struct TableCase {
    Script script;
    const char* in;
    const char* out;
};

// The conversions readers judge a converter by: phrases first (干燥, 干部 and
// 头发 take different characters for 干 and 发), nothing changed that is
// already right.
const TableCase kTable[] = {
    {Script::TraditionalTaiwan, "先进", "先進"},   {Script::TraditionalHongKong, "先进", "先進"},
    {Script::Simplified, "那個人", "那个人"},      {Script::TraditionalTaiwan, "头发", "頭髮"},
    {Script::TraditionalHongKong, "头发", "頭髮"}, {Script::TraditionalTaiwan, "干燥", "乾燥"},
    {Script::TraditionalHongKong, "干燥", "乾燥"}, {Script::TraditionalTaiwan, "干部", "幹部"},
    {Script::TraditionalHongKong, "干部", "幹部"}, {Script::TraditionalTaiwan, "皇后", "皇后"},
    {Script::TraditionalHongKong, "皇后", "皇后"}, {Script::Simplified, "皇后", "皇后"},
};

} // namespace

TEST(ScriptConverter, ConversionTable)
{
    for (const TableCase& c : kTable) {
        ScriptConverter converter(c.script);
        ASSERT_TRUE(converter.ready()) << "OpenCC data in " << converter.dataDirectory();
        const bs::wstring in = W(c.in);
        ConvertedText out;
        converter.convert(in.data(), in.length(), out);
        EXPECT_EQ(U(out.text), c.out) << c.in;
        EXPECT_EQ(sourceOf(out), identity(in.length())) << c.in;
        EXPECT_EQ(U(converter.convert(in)), c.out) << c.in;
    }
}

namespace {

struct MapCase {
    const char* name;
    Script script;
    std::u16string in;
    std::u16string out;
    std::vector<uint32_t> source;
};

const MapCase kMaps[] = {
    // Taiwan's phrases: 用户 -> 使用者 grows, 肯尼亚 -> 肯亞 shrinks; each whole
    // phrase maps to its first unit, the characters around it one for one.
    {"PhraseGrows", Script::TraditionalTaiwan, u"一个用户说。", u"一個使用者說。", {0, 1, 2, 2, 2, 4, 5, 6}},
    {"PhraseShrinks", Script::TraditionalTaiwan, u"肯尼亚人", u"肯亞人", {0, 0, 3, 4}},
    {"SameLength", Script::TraditionalTaiwan, u"头发干燥", u"頭髮乾燥", {0, 1, 2, 3, 4}},
    // U+20000 (CJK Extension B) is a pair of units and maps to both.
    {"PairBeforePhrase", Script::TraditionalHongKong, u"\U00020000头发", u"\U00020000頭髮", {0, 1, 2, 3, 4}},
    {"PairAfterGrownPhrase", Script::TraditionalTaiwan, u"用户\U00020000", u"使用者\U00020000", {0, 0, 0, 2, 3, 4}},
    // Line feeds and other controls come through in place; no phrase spans them.
    {"Controls",
     Script::TraditionalTaiwan,
     u"头发\n干部\r\n\t先进",
     u"頭髮\n幹部\r\n\t先進",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    // U+0000 and lone surrogates (high, low, high at the end) are copied; the
    // characters between them convert on their own.
    {"NulAndLoneSurrogates",
     Script::TraditionalTaiwan,
     std::u16string(u"头\0发\xD800干\xDC00进\xD840", 8),
     std::u16string(u"頭\0發\xD800幹\xDC00進\xD840", 8),
     {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {"SimplifiedGrowsNothing",
     Script::Simplified,
     u"頭髮\n\U00020000乾燥",
     u"头发\n\U00020000干燥",
     {0, 1, 2, 3, 4, 5, 6, 7}},
};

} // namespace

TEST(ScriptConverter, MapsShownUnitsToInput)
{
    for (const MapCase& c : kMaps) {
        ScriptConverter converter(c.script);
        ConvertedText out;
        converter.convert(c.in.data(), uint32_t(c.in.size()), out);
        EXPECT_EQ(std::u16string(out.text.data(), out.text.length()), c.out) << c.name;
        EXPECT_EQ(sourceOf(out), c.source) << c.name;
    }
}

TEST(ScriptConverter, OriginalIsIdentity)
{
    ScriptConverter converter;
    EXPECT_EQ(converter.script(), Script::Original);
    EXPECT_TRUE(converter.ready());
    const std::u16string in(u"头发\0\xD800那個人\n", 8);
    ConvertedText out;
    out.text = W("left from before");
    converter.convert(in.data(), uint32_t(in.size()), out);
    EXPECT_EQ(std::u16string(out.text.data(), out.text.length()), in);
    EXPECT_EQ(sourceOf(out), identity(uint32_t(in.size())));

    converter.convert(nullptr, 5, out); // nothing to convert
    EXPECT_TRUE(out.text.empty());
    EXPECT_EQ(sourceOf(out), identity(0));
}

// Without its config OpenCC cannot convert: the text is shown as it is. A
// change of folder or script loads again.
TEST(ScriptConverter, MissingDataCopiesText)
{
    ScriptConverter converter(Script::TraditionalTaiwan);
    const std::string installed = converter.dataDirectory();
    testutil::TempDir empty;
    converter.setDataDirectory(empty.path());
    EXPECT_FALSE(converter.ready());
    const bs::wstring in = W("头发\n先进");
    ConvertedText out;
    converter.convert(in.data(), in.length(), out);
    EXPECT_EQ(U(out.text), "头发\n先进");
    EXPECT_EQ(sourceOf(out), identity(in.length()));
    EXPECT_EQ(U(converter.convert(in)), "头发\n先进");

    testutil::writeFile(empty.file("s2hk.json"), std::string("{ \"name\": \"damaged")); // not JSON
    converter.setScript(Script::TraditionalHongKong);
    EXPECT_FALSE(converter.ready());
    EXPECT_EQ(U(converter.convert(in)), "头发\n先进");

    converter.setDataDirectory(installed);
    EXPECT_TRUE(converter.ready());
    EXPECT_EQ(U(converter.convert(in)), "頭髮\n先進");
}

// Real books, a few hundred passages of ten lines each, every script: without
// exceptions the text is exactly what OpenCC's own converter gives for the
// whole passage, and the map is well formed.
TEST(ScriptConverter, BooksConvertAsOpenCCDoes)
{
    const struct {
        const char* file;
        bool gb18030;
    } books[] = {
        {"aqzhengzhuan_pg25332.txt", false},   {"chaolinbitan_utf8bom.txt", false}, {"hongloumeng_pg24264.txt", false},
        {"jingshitongyan_pg24141.txt", false}, {"xiyouji_gb18030.txt", true},
    };
    constexpr size_t kPassages = 40;
    constexpr size_t kLinesPerPassage = 10;
    for (const Script script : {Script::Simplified, Script::TraditionalTaiwan, Script::TraditionalHongKong}) {
        ScriptConverter converter(script);
        converter.setExceptions(ScriptExceptions());
        ASSERT_TRUE(converter.ready());
        const opencc::ConverterPtr reference = opencc::Config().NewFromFile(converter.dataDirectory() + "/" +
                                                                            configOf(script));
        for (const auto& book : books) {
            const testutil::Bytes raw = testutil::readFile(std::string(PAIVO_TESTDATA_DIR) + "/" + book.file);
            std::string utf8(raw.begin(), raw.end());
            if (book.gb18030)
                utf8 = testutil::fromGb18030(utf8);
            const std::vector<std::string> lines = testutil::linesOf(utf8);
            ASSERT_GT(lines.size(), kPassages * kLinesPerPassage) << book.file;
            const size_t stride = lines.size() / kPassages;
            for (size_t first = 0; first + kLinesPerPassage <= lines.size(); first += stride) {
                std::string passage;
                for (size_t i = first; i < first + kLinesPerPassage; ++i)
                    passage += lines[i] + "\n";
                const bs::wstring in = W(passage.c_str());
                ConvertedText out;
                converter.convert(in.data(), in.length(), out);
                const std::string what = std::string(book.file) + " " + configOf(script) + " line " +
                                         std::to_string(first);
                ASSERT_EQ(U(out.text), reference->Convert(passage)) << what;
                expectWellFormed(out, in.length(), what);
            }
        }
    }
}

namespace {

// Classical phrases that OpenCC's phrase dictionaries get wrong, in their
// sentences, as the built-in exceptions show them in each script; the text
// around them still goes through OpenCC.
const TableCase kClassical[] = {
    {Script::TraditionalTaiwan, "周末七国分争，并入于秦。", "周末七國分爭，併入於秦。"},
    {Script::TraditionalHongKong, "周末七国分争，并入于秦。", "周末七國分爭，併入於秦。"},
    {Script::TraditionalTaiwan, "周末七國分爭", "周末七國分爭"},
    {Script::TraditionalTaiwan, "此开卷第一回也。作者自云：", "此開卷第一回也。作者自云："},
    {Script::TraditionalHongKong, "安分隨時，自云守拙．", "安分隨時，自云守拙．"},
    {Script::TraditionalTaiwan, "都云作者痴，谁解其中味？", "都云作者痴，誰解其中味？"},
    {Script::TraditionalHongKong, "珍珠帘卷，黄金殿上现金舆", "珍珠簾捲，黃金殿上現金輿"},
    {Script::TraditionalTaiwan, "帘卷西风，人比黄花瘦", "簾捲西風，人比黃花瘦"},
    {Script::TraditionalTaiwan, "母夜叉孙二娘", "母夜叉孫二娘"},
    {Script::TraditionalHongKong, "郁郁乎文哉", "郁郁乎文哉"},
    {Script::Simplified, "君子終日乾乾，夕惕若厲", "君子终日乾乾，夕惕若厉"},
    {Script::Simplified, "乾為天", "乾为天"},
    // Each list belongs to its script: the same phrase elsewhere is OpenCC's.
    {Script::Simplified, "周末七國", "周末七国"},
    {Script::TraditionalTaiwan, "周末去公园", "週末去公園"},
    {Script::TraditionalTaiwan, "乾為天", "乾為天"},
};

ConvertedText convertUnits(ScriptConverter& converter, const std::u16string& in)
{
    ConvertedText out;
    converter.convert(in.data(), uint32_t(in.size()), out);
    return out;
}

} // namespace

TEST(ScriptConverter, ClassicalPhrasesByExceptions)
{
    for (const TableCase& c : kClassical) {
        ScriptConverter converter(c.script);
        const bs::wstring in = W(c.in);
        ConvertedText out;
        converter.convert(in.data(), in.length(), out);
        EXPECT_EQ(U(out.text), c.out) << c.in;
        EXPECT_EQ(sourceOf(out), identity(in.length())) << c.in;
        EXPECT_EQ(U(converter.convert(in)), c.out) << c.in;
    }
    // Without the list OpenCC's reading comes back: the table tests something.
    ScriptConverter plain(Script::TraditionalTaiwan);
    plain.setExceptions(ScriptExceptions());
    EXPECT_EQ(U(plain.convert(W("周末七国分争"))), "週末七國分爭");
}

// The reader's own entries: any length, in place of a built-in one for the
// same phrase, and the map exact around them (a phrase of the same length
// unit for unit, another one to its first unit, OpenCC's phrases beside it
// as before).
TEST(ScriptConverter, OwnExceptionsKeepTheMapExact)
{
    const std::vector<ScriptException> own = {
        {Script::TraditionalTaiwan, u"周末七国", u"周朝末年七國"}, // grows, wins over the built-in entry
        {Script::TraditionalTaiwan, u"方便面", u"速食麵"},         // same length as the phrase
        {Script::TraditionalTaiwan, u"肯尼亚", u"肯亞"},           // shrinks
        {Script::TraditionalTaiwan, u"\U00020000头", u"\U00020000頭頭"},
        {Script::TraditionalHongKong, u"头发", u"毛髮"},
        {Script::Original, u"头发", u"毛髮"},         // not usable: the original shows the book
        {Script::TraditionalTaiwan, u"头\n发", u"X"}, // not usable: spans a line
    };
    const struct {
        const char* name;
        Script script;
        std::u16string in, out;
        std::vector<uint32_t> source;
    } cases[] = {
        {"Grows", Script::TraditionalTaiwan, u"话周末七国分", u"話周朝末年七國分", {0, 1, 1, 1, 1, 1, 1, 5, 6}},
        {"SameLength", Script::TraditionalTaiwan, u"吃方便面吧", u"吃速食麵吧", {0, 1, 2, 3, 4, 5}},
        {"ShrinksBesideOpenCCPhrase", Script::TraditionalTaiwan, u"肯尼亚用户", u"肯亞使用者", {0, 0, 3, 3, 3, 5}},
        {"AfterLineFeed", Script::TraditionalTaiwan, u"头发\n方便面", u"頭髮\n速食麵", {0, 1, 2, 3, 4, 5, 6}},
        {"PairInPhrase", Script::TraditionalTaiwan, u"\U00020000头发", u"\U00020000頭頭發", {0, 0, 0, 0, 3, 4}},
        {"OtherScript", Script::TraditionalHongKong, u"头发方便面", u"毛髮方便麪", {0, 1, 2, 3, 4, 5}},
        {"PhraseCutByLineFeed", Script::TraditionalTaiwan, u"方便\n面", u"方便\n面", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        ScriptConverter converter(c.script);
        converter.setExceptions(ScriptExceptions::withOwn(own));
        const ConvertedText out = convertUnits(converter, c.in);
        EXPECT_EQ(std::u16string(out.text.data(), out.text.length()), c.out) << c.name;
        EXPECT_EQ(sourceOf(out), c.source) << c.name;
        expectWellFormed(out, uint32_t(c.in.size()), c.name);
    }
    // The two unusable entries are left out, and the built-in 周末七国 of
    // Taiwan gives way to the reader's.
    const ScriptExceptions list = ScriptExceptions::withOwn(own);
    EXPECT_EQ(list.entries().size(), own.size() - 2 + ScriptExceptions::builtIn().entries().size() - 1);
}
