// Chapter rules on the real books: the smart rules scored against the
// hand-made heading lists (headings/<book>.tsv beside the books), the rules
// rebuilt on a loaded text against what the loader built, and
// `paivo-cli chapters --rules`.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

using testutil::TempDir;
using testutil::U;

namespace {

const char* const kBooks[] = {"aqzhengzhuan_pg25332.txt", "chaolinbitan_utf8bom.txt", "hongloumeng_pg24264.txt",
                              "jingshitongyan_pg24141.txt", "xiyouji_gb18030.txt"};

// A book's true headings: offset and title.
std::map<int, std::string> trueHeadings(const std::string& book)
{
    const std::string path = std::string(PAIVO_TESTDATA_DIR) + "/headings/" + book.substr(0, book.rfind('.')) + ".tsv";
    std::ifstream in(path);
    std::map<int, std::string> headings;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            headings[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    EXPECT_FALSE(headings.empty()) << "no heading list at " << path;
    return headings;
}

// Loads a copy of the book as the reader does (the basic rules' list built,
// the smart stage's candidates collected).
void load(BookText& book, const TempDir& dir, const char* name)
{
    ASSERT_TRUE(book.openFile(io::utf8ToWideString(testutil::copyBook(dir, name).c_str())));
    ASSERT_TRUE(book.load());
    book.file.close();
}

struct Score {
    uint32_t found = 0, right = 0, truth = 0;
    double precision() const { return found ? double(right) / found : 0; }
    double recall() const { return truth ? double(right) / truth : 0; }
};

} // namespace

TEST(ChapterBooks, SmartRulesScoreOnTheHeadingLists)
{
    Score all;
    for (const char* name : kBooks) {
        TempDir dir;
        ChapterMgr chapters;
        BookText book(chapters);
        load(book, dir, name);
        chapters.buildSmartList(book.text.data(), book.text.length());
        const std::map<int, std::string> truth = trueHeadings(name);
        Score s;
        s.truth = uint32_t(truth.size());
        for (const auto& c : chapters.chapterList()) {
            ++s.found;
            s.right += truth.count(c.offset) ? 1 : 0;
        }
        std::printf("%-28s precision %.3f recall %.3f (%u found, %u true)\n", name, s.precision(), s.recall(),
                    s.found, s.truth);
        EXPECT_GE(s.precision(), 0.95) << name;
        EXPECT_GE(s.recall(), 0.95) << name;
        all.found += s.found;
        all.right += s.right;
        all.truth += s.truth;
    }
    std::printf("%-28s precision %.3f recall %.3f\n", "all books", all.precision(), all.recall());
    EXPECT_GE(all.precision(), 0.97);
    EXPECT_GE(all.recall(), 0.98);
}

TEST(ChapterBooks, RebuildingOnTheLoadedTextGivesWhatTheLoaderBuilt)
{
    for (const char* name : kBooks) {
        TempDir dir;
        ChapterMgr chapters;
        BookText book(chapters);
        load(book, dir, name);
        ChapterEntries entries;
        bs::wstring message;
        ChapterRules rules;

        // The basic rules are the loader's own detector, unchanged.
        const ChapterEntries basic = chapters.chapterList();
        rules.kind = ChapterRules::Basic;
        ASSERT_EQ(buildChapters(book.text.data(), book.text.length(), rules, entries, message), ChapterBuild::Built);
        ASSERT_EQ(entries.count(), basic.count()) << name;
        for (uint32_t i = 0; i < basic.count(); ++i) {
            EXPECT_EQ(entries[i].offset, basic[i].offset) << name;
            EXPECT_EQ(chapterTitle(book.text.data(), book.text.length(), entries[i]), chapters.title(i)) << name;
        }

        chapters.buildSmartList(book.text.data(), book.text.length());
        const auto& smart = chapters.chapterList();
        rules.kind = ChapterRules::Smart;
        ASSERT_EQ(buildChapters(book.text.data(), book.text.length(), rules, entries, message), ChapterBuild::Built);
        ASSERT_EQ(entries.count(), smart.count()) << name;
        for (uint32_t i = 0; i < smart.count(); ++i) {
            EXPECT_EQ(entries[i].offset, smart[i].offset) << name;
            EXPECT_EQ(chapterTitle(book.text.data(), book.text.length(), entries[i]), chapters.title(i)) << name;
        }
    }
}

TEST(ChapterBooks, CommandLineRules)
{
    TempDir dir;
    const std::string chaolin = testutil::copyBook(dir, "chaolinbitan_utf8bom.txt");
    auto lines = [](const std::string& out) { return testutil::linesOf(out).size(); };
    int status = -1;
    const std::string cli = std::string(PAIVO_CLI) + " chapters '" + chaolin + "'";

    const std::string smart = testutil::runCommand(cli, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines(smart), 488u) << "smart is the default";
    EXPECT_EQ(smart.substr(0, smart.find('\n')), "191\t 自序");
    EXPECT_EQ(testutil::runCommand(cli + " --rules smart", status), smart);

    EXPECT_EQ(lines(testutil::runCommand(cli + " --rules basic", status)), 0u) << "卷一 is not a basic heading";
    EXPECT_EQ(status, 0);

    const std::string custom = testutil::runCommand(cli + " --rules '^卷六 ◎'", status);
    EXPECT_EQ(status, 0);
    std::string volumeSix;
    for (const auto& h : trueHeadings("chaolinbitan_utf8bom.txt"))
        if (h.second.rfind("卷六 ◎", 0) == 0)
            volumeSix += std::to_string(h.first) + "\t" + h.second + "\n";
    EXPECT_FALSE(volumeSix.empty());
    EXPECT_EQ(custom, volumeSix) << "a regular expression picks the lines it matches";

    EXPECT_EQ(testutil::runCommand(cli + " --rules '(卷' 2>/dev/null", status), "");
    EXPECT_EQ(status, 1) << "an invalid rule is refused";
}
