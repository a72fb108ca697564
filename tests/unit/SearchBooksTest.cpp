// `paivo-cli search` on real books: its hits agree with a plain scan of the
// text buffer (as `paivo-cli text` prints it) for the forms the query folds
// to, each line names the chapter holding the hit (as `paivo-cli chapters`
// lists them) and shows the hit in its context; bad queries give a message.

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using testutil::linesOf;
using testutil::TempDir;

namespace {

std::string cli(const std::string& args, int& status)
{
    return testutil::runCommand(std::string(PAIVO_CLI) + " " + args, status);
}

std::string cli(const std::string& args)
{
    int status = 0;
    const std::string out = cli(args, status);
    EXPECT_EQ(status, 0) << args;
    return out;
}

std::u16string utf16(const std::string& utf8)
{
    const bs::wstring w = testutil::W(utf8.c_str());
    return std::u16string(w.data(), w.length());
}

// Non-overlapping occurrences of each form, as a sorted list of offsets.
std::vector<uint32_t> plainScan(const std::u16string& text, const std::vector<std::string>& forms)
{
    std::vector<uint32_t> offsets;
    for (const std::string& f : forms) {
        const std::u16string q = utf16(f);
        for (size_t at = text.find(q); at != std::u16string::npos; at = text.find(q, at + q.size()))
            offsets.push_back(uint32_t(at));
    }
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

struct Case {
    const char* book;
    const char* query;
    const char* flags;
    std::vector<std::string> forms; // what the hits are in the text
    size_t atLeast;                 // hits the book is known to hold
};

} // namespace

TEST(SearchBooks, CliHitsAgreeWithAPlainScan)
{
    const Case cases[] = {
        {"xiyouji_gb18030.txt", "孙悟空", "", {"孙悟空"}, 100},
        {"xiyouji_gb18030.txt", "孫悟空", "", {"孙悟空"}, 100},
        {"xiyouji_gb18030.txt", "孫悟空", "--no-fold", {}, 0},
        {"xiyouji_gb18030.txt", "行者", "--case --no-fold", {"行者"}, 4000},
        {"hongloumeng_pg24264.txt", "宝玉", "", {"寶玉", "宝玉"}, 3000},
        {"hongloumeng_pg24264.txt", "林黛玉", "", {"林黛玉"}, 100},
        {"aqzhengzhuan_pg25332.txt", "阿q", "", {"阿Ｑ", "阿Q", "阿q", "阿ｑ"}, 100},
        {"aqzhengzhuan_pg25332.txt", "阿Q", "--case --no-fold", {"阿Q"}, 0},
        {"jingshitongyan_pg24141.txt", "第.{1,3}卷", "--regex", {}, 40},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string book = testutil::copyBook(dir, c.book);
        const std::u16string text = utf16(cli("text " + book));
        std::vector<std::pair<int, std::string>> chapters;
        for (const std::string& line : linesOf(cli("chapters " + book))) {
            const size_t tab = line.find('\t');
            chapters.emplace_back(std::atoi(line.c_str()), line.substr(tab + 1));
        }

        const std::vector<std::string> lines = linesOf(cli("search " + book + " '" + c.query + "' " + c.flags));
        ASSERT_FALSE(lines.empty()) << c.query;
        const std::string& summary = lines.back();
        ASSERT_EQ(summary.rfind("hits=" + std::to_string(lines.size() - 1) + " ms=", 0), 0u) << summary;

        std::vector<uint32_t> offsets;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            const size_t tab1 = line.find('\t');
            const size_t tab2 = line.find('\t', tab1 + 1);
            ASSERT_NE(tab2, std::string::npos) << line;
            const uint32_t offset = uint32_t(std::strtoul(line.c_str(), nullptr, 10));
            offsets.push_back(offset);
            std::string chapter;
            for (const auto& ch : chapters)
                if (ch.first <= int(offset))
                    chapter = ch.second;
            EXPECT_EQ(line.substr(tab1 + 1, tab2 - tab1 - 1), chapter) << c.query << " at " << offset;
            // The context holds the text at the hit.
            const bs::wstring head(reinterpret_cast<const char16_t*>(text.data()) + offset, 2);
            EXPECT_NE(line.find(testutil::U(head), tab2), std::string::npos) << line;
        }
        EXPECT_GE(offsets.size(), c.atLeast) << c.book << " " << c.query;
        if (!c.forms.empty() || std::string(c.flags).find("--regex") == std::string::npos) {
            EXPECT_EQ(offsets, plainScan(text, c.forms)) << c.book << " " << c.query << " " << c.flags;
        }
    }
}

TEST(SearchBooks, CliBadInput)
{
    TempDir dir;
    const std::string book = testutil::copyBook(dir, "aqzhengzhuan_pg25332.txt");
    int status = -1;
    EXPECT_EQ(linesOf(cli("search " + book + " ''", status)).back().rfind("hits=0 ms=", 0), 0u);
    EXPECT_EQ(status, 0);
    const std::string bad = cli("search " + book + " '阿(Q' --regex 2>&1", status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(bad.find("invalid regular expression: 缺少 )（在末尾）"), std::string::npos) << bad;
    cli("search " + book + " 2>/dev/null", status);
    EXPECT_EQ(status, 2);

    // A book of one character, and queries longer than it.
    const std::string tiny = dir.file("tiny.txt");
    testutil::writeFile(tiny, std::string("\xE5\xAD\xAB")); // 孫, no line break
    const std::vector<std::string> one = linesOf(cli("search " + tiny + " 孙"));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], "0\t\t孫");
    EXPECT_EQ(one[1].rfind("hits=1 ms=", 0), 0u) << one[1];
    EXPECT_EQ(linesOf(cli("search " + tiny + " 孙悟空")).front().rfind("hits=0 ms=", 0), 0u);
}
