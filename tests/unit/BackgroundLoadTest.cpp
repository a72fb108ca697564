// Loading a book on a worker thread: the text grows by whole lines on the
// caller's thread, the result is the one a load at once gives, and a load
// cancelled at any point leaves nothing of its book behind.

#include "TestUtil.h"

#include "book/BookObserver.h"
#include "book/BookText.h"
#include "book/ChapterMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using testutil::TempDir;
using testutil::writeFile;

namespace {

std::string bigBook(int chapters) { return testutil::chapteredGb18030Book(chapters, "\r\n"); }

struct Recorder : BookObserver {
    std::vector<uint32_t> parts; // the text's length at each part
    int left = 0;
    int loaded = 0;
    bool partsEndWithLineFeeds = true;
    void leavingBook(const BookText&) override { ++left; }
    void bookPartLoaded(BookText& book) override
    {
        parts.push_back(book.text.length());
        partsEndWithLineFeeds = partsEndWithLineFeeds && book.text[book.text.length() - 1] == u'\n';
    }
    void bookLoaded(BookText&) override { ++loaded; }
};

std::u16string textOf(const BookText& book) { return std::u16string(book.text.data(), book.text.length()); }

class BackgroundLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(dir.file("big.txt"), bigBook(700));
        writeFile(dir.file("other.txt"), bigBook(900));
        ASSERT_GT(int64_t(bigBook(700).size()), BookText::kBackgroundLoadBytes);
    }
    // The book as a load at once reads it.
    std::u16string wholeText(const char* name, std::vector<int>* offsets = nullptr)
    {
        ChapterMgr chapters;
        BookText book(chapters);
        EXPECT_TRUE(book.openFile(dir.wfile(name)));
        EXPECT_TRUE(book.load());
        if (offsets)
            for (const ChapterEntry& c : chapters.chapterList())
                offsets->push_back(c.offset);
        return textOf(book);
    }

    TempDir dir;
};

} // namespace

TEST_F(BackgroundLoad, GrowsByWholeLinesAndEndsAsALoadAtOnce)
{
    std::vector<int> offsets;
    const std::u16string whole = wholeText("big.txt", &offsets);
    ASSERT_EQ(offsets.size(), 700u);

    ChapterMgr chapters;
    BookText book(chapters);
    Recorder seen;
    book.setObserver(&seen);
    auto gate = std::make_shared<LoadGate>();
    book.openOptions.gate = gate;
    ASSERT_TRUE(book.startOpening(dir.wfile("big.txt")));
    EXPECT_TRUE(book.loading());
    EXPECT_EQ(seen.left, 1);
    uint32_t listedWhileLoading = 0;
    // Held at the gate: nothing comes until it is allowed, and then only
    // whole lines, each part a prefix of the book.
    EXPECT_TRUE(book.pollLoad());
    EXPECT_TRUE(book.text.empty());
    EXPECT_TRUE(chapters.chapterList().empty());
    for (int64_t allowed = 1; book.loading(); allowed += 512 * 1024) {
        gate->allow(allowed);
        const uint32_t before = book.text.length();
        while (book.pollLoad() && book.text.length() == before && book.loadedShare() < 1.0)
            std::this_thread::yield();
        if (book.loading()) {
            EXPECT_LT(book.loadedShare(), 1.0);
            EXPECT_EQ(textOf(book), whole.substr(0, book.text.length()));
            // The chapters found so far: the book's first ones, each in the
            // text already shown.
            const ChapterEntries& list = chapters.chapterList();
            ASSERT_LE(list.count(), offsets.size());
            for (uint32_t i = 0; i < list.count(); ++i)
                EXPECT_EQ(list[i].offset, offsets[i]);
            if (!list.empty()) {
                EXPECT_LT(uint32_t(list[list.count() - 1].offset), book.text.length());
            }
            listedWhileLoading = std::max(listedWhileLoading, list.count());
        }
    }
    EXPECT_GT(listedWhileLoading, 100u);
    EXPECT_LT(listedWhileLoading, 700u);
    EXPECT_EQ(seen.loaded, 1);
    EXPECT_GT(seen.parts.size(), 5u);
    EXPECT_TRUE(seen.partsEndWithLineFeeds);
    for (size_t i = 1; i < seen.parts.size(); ++i)
        EXPECT_GT(seen.parts[i], seen.parts[i - 1]);
    EXPECT_EQ(textOf(book), whole);
    EXPECT_EQ(book.text.data()[book.text.length()], u'\0');
    ASSERT_EQ(chapters.chapterList().count(), 700u);
    for (uint32_t i = 0; i < 700; ++i)
        EXPECT_EQ(chapters.chapterList()[i].offset, offsets[i]);
    EXPECT_EQ(book.loadedShare(), 1.0);
}

TEST_F(BackgroundLoad, ACancelledLoadLeavesNothingAndTheNextBookLoadsWhole)
{
    const std::u16string other = wholeText("other.txt");
    // Held at the start, in the middle, once the whole text is read but
    // before its chapter list, past the end, and not held.
    const int64_t size = int64_t(bigBook(700).size());
    for (const int64_t holdAt : {int64_t(0), int64_t(1), int64_t(3) << 20, size, int64_t(1) << 40, int64_t(-1)}) {
        SCOPED_TRACE(holdAt);
        ChapterMgr chapters;
        BookText book(chapters);
        Recorder seen;
        book.setObserver(&seen);
        if (holdAt >= 0) {
            book.openOptions.gate = std::make_shared<LoadGate>();
            book.openOptions.gate->allow(holdAt);
        }
        ASSERT_TRUE(book.startOpening(dir.wfile("big.txt")));
        if (holdAt == size) {
            // The whole text is in, and the chapters found so far with it.
            while (book.pollLoad() && book.loadedShare() < 1.0)
                std::this_thread::yield();
            book.pollLoad();
            EXPECT_TRUE(book.loading());
            EXPECT_FALSE(chapters.chapterList().empty());
        }
        book.pollLoad();
        book.cancelLoad();
        EXPECT_FALSE(book.loading());
        EXPECT_TRUE(book.text.empty());
        EXPECT_TRUE(book.path.empty());
        EXPECT_TRUE(book.title.empty());
        EXPECT_TRUE(chapters.chapterList().empty());
        EXPECT_EQ(seen.loaded, 0);
        EXPECT_FALSE(book.pollLoad());

        // Another book opened over a load cancels it and loads whole.
        book.openOptions.gate = std::make_shared<LoadGate>();
        ASSERT_TRUE(book.startOpening(dir.wfile("big.txt")));
        ASSERT_TRUE(book.openBook(dir.wfile("other.txt")));
        EXPECT_FALSE(book.loading());
        EXPECT_EQ(textOf(book), other);
        EXPECT_EQ(chapters.chapterList().count(), 900u);
        EXPECT_EQ(seen.loaded, 1);
    }
}

TEST_F(BackgroundLoad, ABookThatCannotBeOpenedLeavesTheLoadRunning)
{
    ChapterMgr chapters;
    BookText book(chapters);
    auto gate = std::make_shared<LoadGate>();
    book.openOptions.gate = gate;
    ASSERT_TRUE(book.startOpening(dir.wfile("big.txt")));
    EXPECT_FALSE(book.startOpening(dir.wfile("missing.txt")));
    EXPECT_TRUE(book.loading());
    EXPECT_EQ(book.title, testutil::W("big"));
    gate->openFully();
    book.finishLoading();
    EXPECT_EQ(textOf(book), wholeText("big.txt"));
}

// The load builds the chapter list under the rules it is given, on its own
// thread for a big book: the list a build on the loaded text gives, and the
// basic list, with why, when a rule of one's own is refused.
TEST_F(BackgroundLoad, TheLoadBuildsTheListUnderTheRulesItIsGiven)
{
    ChapterRules smart;
    ChapterRules custom;
    custom.kind = ChapterRules::Custom;
    custom.pattern = testutil::W("^第[0-9]*[05]章");
    ChapterRules refused = custom;
    refused.pattern = testutil::W("(第");
    ChapterRules basic;
    basic.kind = ChapterRules::Basic;
    for (const char* name : {"big.txt", "small.txt"}) {
        writeFile(dir.file("small.txt"), bigBook(20));
        for (const ChapterRules& rules : {smart, custom, refused, basic}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(rules.kind)));
            ChapterMgr chapters;
            BookText book(chapters);
            book.openOptions.chapters = std::make_shared<ChapterPlan>(ChapterPlan{rules, FamilyChoices()});
            ASSERT_TRUE(book.openBook(dir.wfile(name)));
            ChapterEntries expected;
            bs::wstring why;
            const ChapterBuild built = buildChapters(book.text.data(), book.text.length(), rules, expected, why);
            if (built == ChapterBuild::Refused) {
                EXPECT_FALSE(book.chapterMessage().empty());
                ASSERT_TRUE(buildChapters(book.text.data(), book.text.length(), basic, expected, why) ==
                            ChapterBuild::Built);
            } else {
                EXPECT_TRUE(book.chapterMessage().empty());
            }
            ASSERT_EQ(chapters.chapterList().count(), expected.count());
            EXPECT_GT(expected.count(), 3u);
            for (uint32_t i = 0; i < expected.count(); ++i)
                EXPECT_EQ(chapters.title(i), chapterTitle(book.text.data(), book.text.length(), expected[i]));
        }
    }
}
