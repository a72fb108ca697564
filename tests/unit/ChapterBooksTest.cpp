// Chapter rules on the real books: the smart rules scored against the
// hand-made heading lists (headings/<book>.tsv beside the classics, and the
// chapter corpus of web novels, essays, translations and the rest with its
// marks), the rules rebuilt on a loaded text against what the loader built,
// and `paivo-cli chapters --rules`.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using testutil::TempDir;
using testutil::U;

namespace {

const char* const kBooks[] = {"aqzhengzhuan_pg25332.txt", "chaolinbitan_utf8bom.txt", "hongloumeng_pg24264.txt",
                              "jingshitongyan_pg24141.txt", "xiyouji_gb18030.txt"};

// Heading marks: offset<TAB>line, one a line.
std::map<int, std::string> readMarks(const std::string& path)
{
    std::ifstream in(path);
    std::map<int, std::string> headings;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            headings[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    EXPECT_TRUE(in.eof()) << "cannot read the marks at " << path;
    return headings;
}

// A classic's true headings: offset and title.
std::map<int, std::string> trueHeadings(const std::string& book)
{
    const std::string path = std::string(PAIVO_TESTDATA_DIR) + "/headings/" + book.substr(0, book.rfind('.')) + ".tsv";
    std::map<int, std::string> headings = readMarks(path);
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

// Headings found against the marks. Evenly spaced parts are no headings: a
// book without headings scores 1 when nothing else is found.
struct Score {
    uint32_t found = 0, right = 0, truth = 0;
    double precision() const { return found ? double(right) / found : truth ? 0 : 1; }
    double recall() const { return truth ? double(right) / truth : 1; }
    double f1() const
    {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
    void add(const Score& s)
    {
        found += s.found;
        right += s.right;
        truth += s.truth;
    }
};

Score scoreOf(const ChapterEntries& list, const std::map<int, std::string>& truth)
{
    Score s;
    s.truth = uint32_t(truth.size());
    for (const ChapterEntry& c : list)
        if (!c.isPart) {
            ++s.found;
            s.right += truth.count(c.offset) ? 1 : 0;
        }
    return s;
}

// The books of the chapter corpus: every <id>.tsv of the marks, its book
// <id>.txt unpacked by the build.
std::vector<std::string> corpusBooks()
{
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(PAIVO_CHAPTER_MARKS_DIR))
        if (entry.path().extension() == ".tsv")
            ids.push_back(entry.path().stem().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

struct BookScores {
    std::string id;
    Score smart, basic;
};

// Loads a corpus book as the reader does and scores the basic rules' list the
// loader built and the smart list built after it.
BookScores scoreCorpusBook(const std::string& id)
{
    BookScores scores;
    scores.id = id;
    const std::string path = std::string(PAIVO_CHAPTER_CORPUS_DIR) + "/" + id + ".txt";
    ChapterMgr chapters;
    BookText book(chapters);
    EXPECT_TRUE(book.openFile(io::utf8ToWideString(path.c_str()))) << path;
    EXPECT_TRUE(book.load()) << path;
    book.file.close();
    const std::map<int, std::string> truth = readMarks(std::string(PAIVO_CHAPTER_MARKS_DIR) + "/" + id + ".tsv");
    scores.basic = scoreOf(chapters.chapterList(), truth);
    chapters.buildSmartList(book.text.data(), book.text.length());
    scores.smart = scoreOf(chapters.chapterList(), truth);
    return scores;
}

void printScoreRow(const std::string& name, const Score& smart, const Score& basic)
{
    std::printf("%-34s %5.3f %5.3f %5.3f %5u | %5.3f %5.3f %5.3f %5u | %5u\n", name.c_str(), smart.precision(),
                smart.recall(), smart.f1(), smart.found, basic.precision(), basic.recall(), basic.f1(), basic.found,
                smart.truth);
}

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
        const Score s = scoreOf(chapters.chapterList(), trueHeadings(name));
        std::printf("%-28s precision %.3f recall %.3f F1 %.3f (%u found, %u true)\n", name, s.precision(), s.recall(),
                    s.f1(), s.found, s.truth);
        EXPECT_GE(s.f1(), 0.99) << name;
        all.add(s);
    }
    std::printf("%-28s precision %.3f recall %.3f\n", "all books", all.precision(), all.recall());
    EXPECT_GE(all.precision(), 0.97);
    EXPECT_GE(all.recall(), 0.98);
}

// The chapter corpus: web novels of many sites and years, translations, essay
// and story collections, 文言 classics, books with volumes and books without
// headings. The smart rules must do well on every book and never worse than
// the basic rules.
TEST(ChapterBooks, SmartRulesScoreOnTheChapterCorpus)
{
    const std::vector<std::string> ids = corpusBooks();
    ASSERT_GE(ids.size(), 30u) << "the corpus at " << PAIVO_CHAPTER_MARKS_DIR;
    std::printf("%-34s %5s %5s %5s %5s | %5s %5s %5s %5s | %5s\n", "book (smart | basic)", "P", "R", "F1", "found", "P",
                "R", "F1", "found", "true");
    std::vector<BookScores> books;
    Score smart, basic;
    for (const std::string& id : ids) {
        books.push_back(scoreCorpusBook(id));
        printScoreRow(id, books.back().smart, books.back().basic);
        smart.add(books.back().smart);
        basic.add(books.back().basic);
    }
    printScoreRow("all books", smart, basic);
    std::fflush(stdout);
    for (const BookScores& s : books) {
        EXPECT_GE(s.smart.f1(), 0.95) << s.id;
        EXPECT_GE(s.smart.f1(), s.basic.f1()) << s.id << ": worse than the basic rules";
    }
    EXPECT_GE(smart.precision(), 0.97);
    EXPECT_GE(smart.recall(), 0.98);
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

TEST(ChapterBooks, CommandLineExplainsTheFamilies)
{
    TempDir dir;
    const std::string chaolin = testutil::copyBook(dir, "chaolinbitan_utf8bom.txt");
    int status = -1;
    const std::string cli = std::string(PAIVO_CLI) + " chapters '" + chaolin + "'";
    const std::vector<std::string> lines = testutil::linesOf(testutil::runCommand(cli + " --explain", status));
    EXPECT_EQ(status, 0);
    // Each family: kind, lines, kept or dropped and why; then up to three
    // examples, offset and line. The kept ones come first.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "卷N\t487 行\t保留：数量最多、编号连贯，是全书的章节");
    EXPECT_EQ(lines[1], "\t382\t卷一 ◎康熙诞辰");
    EXPECT_EQ(lines[3], "\t675\t卷一 ◎下邳张良庙");
    EXPECT_EQ(lines[4], "序、楔子、后记、番外等\t1 行\t保留：在首章之前、末章之后，或带有标题");
    EXPECT_EQ(lines[5], "\t191\t自序");
    bool dropped = false;
    for (const std::string& line : lines)
        dropped = dropped || line.find("\t舍弃：") != std::string::npos;
    EXPECT_TRUE(dropped) << "the dropped families are listed too";

    EXPECT_EQ(testutil::runCommand(cli + " --explain --rules basic 2>/dev/null", status), "");
    EXPECT_EQ(status, 2) << "the families are the smart rules' own";
}
