// What every data file (sys.cfg, booklist.cfg, readstats.cfg, display.cfg,
// prefs.cfg, phrases.cfg, the reading states, the per-book files and the
// heading families chosen per book) shares: a file that exists but cannot be read is never replaced, and
// a file read only in part is kept beside it as <name>.damaged before a save
// replaces it.

#include "StoreFixture.h"

#include "foundation/bs/Path.h"
#include "store/BookFile.h"
#include "store/DisplayPrefs.h"
#include "store/FamilyChoiceFile.h"
#include "store/ReaderPrefs.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"
#include "store/ReplaceRulesFile.h"
#include "store/ScriptExceptionsFile.h"
#include "store/SettingsStore.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using StoreDataFiles = testutil::StoreTest;

const char kBookPath[] = "/books/西游记.txt";

void openedBook(const char* path)
{
    const bs::wstring p = W(path);
    theReader().shelf().addToHistory(bs::fileTitle(p), bs::fileName(p), p);
}

// One data file: a whole version, two damaged ones, how the reader loads it,
// and what a run does after loading it: a change, and the saves that follow
// (the shutdown's included).
struct DataFileCase {
    const char* name;
    std::string path; // under the data root
    Bytes whole;
    std::vector<Bytes> damaged;
    std::function<void()> load;
    std::function<void()> changeAndSave;
};

std::vector<DataFileCase> dataFileCases()
{
    // Eight history entries behind a first string length the file cannot hold.
    FileBytes eight;
    eight.i32(1).i32(1).i32(0).i32(2).i32(8);
    for (int i = 0; i < 8; ++i) {
        const std::string p = "/books/" + std::to_string(i) + ".txt";
        if (i == 0)
            eight.i32(0x7FFFFFFF).units(W("0"));
        else
            eight.str(std::to_string(i).c_str());
        eight.str((std::to_string(i) + ".txt").c_str()).str(p.c_str());
    }
    static ReadingStats stats;
    static DisplayPrefs display;
    static ReaderPrefs prefs;
    static BookFileData book;
    static FamilyChoices families;
    static std::vector<ScriptException> phrases;
    static std::vector<ReplaceRule> replaceRules;
    std::vector<DataFileCase> cases = {
        {"sys.cfg",
         "bkcache/sys.cfg",
         FileBytes().i32(1).i32(2).u8(1).i32(-1).bytes,
         {FileBytes().i32(1).i32(1).i32(1).i32(4).i32(0x7FFFFFFF).units(W("title")).bytes, // title length
          FileBytes().i32(1).i32(2).u8(1).bytes},                                          // no end mark
         [] { theReader().loadSettingsFile(); },
         [] {
             theReader().renderer().margin = 33;
             theReader().saveSettingsFile();
         }},
        {"booklist.cfg",
         "booklist.cfg",
         FileBytes().i32(1).i32(1).i32(1).str("a").str("a.txt").str("/a.txt").i32(2).i32(0).i32(-1).bytes,
         {eight.bytes, FileBytes().i32(1).i32(1).i32(3).str("a").str("a.txt").str("/a.txt").bytes},
         [] { theReader().shelf().loadBookList(); },
         [] {
             openedBook("/books/new.txt");
             quitReader();
         }},
        {"readstats.cfg",
         "readstats.cfg",
         FileBytes().i32(1).i32(2).i32(20000).i32(5000).i32(0).i32(-1).bytes,
         {FileBytes().i32(1).i32(1).i32(0x7FFFFFFF).bytes,       // key length
          FileBytes().i32(1).i32(2).i32(20000).i32(5000).bytes}, // day cut
         [] { loadReadingStats(stats); },
         [] {
             stats.add(W("KEY"), 60000, 100, 20001);
             saveReadingStats(stats);
         }},
        {"reading state",
         "bkcache/" + U(cacheFileName(W(kBookPath))) + ".bst",
         FileBytes().i32(1).i32(1).i32(300).i32(-1).bytes,
         {FileBytes().i32(1).i32(1).u8(77).bytes,   // position cut
          FileBytes().i32(1).i32(1).i32(55).bytes}, // no end mark
         [] {
             theReader().book().path = W(kBookPath);
             theReader().loadReadingState();
         },
         [] {
             theReader().renderer().pageEnd = 10; // a page laid out: the quit saves the position
             quitReader();
         }},
        {"display.cfg",
         "display.cfg",
         FileBytes().i32(1).i32(2).i32(3).i32(-1).bytes,
         {FileBytes().i32(1).i32(2).bytes,         // value cut
          FileBytes().i32(1).i32(2).i32(3).bytes}, // no end mark
         [] { loadDisplayPrefs(display); },
         [] {
             display.turnSeconds = 40;
             saveDisplayPrefs(display);
         }},
        {"prefs.cfg",
         "bkcache/prefs.cfg",
         FileBytes().i32(1).i32(1).i32(1).str("").i32(-1).bytes,
         {FileBytes().i32(1).i32(1).i32(1).i32(0x7FFFFFFF).bytes, // pattern length
          FileBytes().i32(1).i32(1).i32(1).str("").bytes},        // no end mark
         [] { loadReaderPrefs(prefs); },
         [] {
             prefs.chapterRule = 0;
             saveReaderPrefs(prefs);
         }},
        {"book file",
         "bkcache/" + U(cacheFileName(W(kBookPath))) + ".bkf",
         FileBytes().i32(1).i32(1).i32(4).i32(-1).bytes,
         {FileBytes().i32(1).i32(3).i32(10).bytes, // bookmark cut
          FileBytes().i32(1).i32(1).i32(4).bytes}, // no end mark
         [] { loadBookFile(W(kBookPath), book); },
         [] {
             book.encoding = Encoding::Utf8;
             saveBookFile(W(kBookPath), book);
         }},
        {"family choices",
         "bkcache/" + U(cacheFileName(W(kBookPath))) + ".chf",
         FileBytes().i32(1).i32(1).i32(7).i32(1).i32(0).i32(-1).bytes,
         {FileBytes().i32(1).i32(1).i32(7).bytes,                // choice cut
          FileBytes().i32(1).i32(1).i32(7).i32(1).i32(0).bytes}, // no end mark
         [] { loadFamilyChoices(W(kBookPath), families); },
         [] {
             FamilyChoice choice;
             choice.key = 9;
             families.append(choice);
             saveFamilyChoices(W(kBookPath), families);
         }},
        {"phrases.cfg",
         "phrases.cfg",
         FileBytes().i32(1).i32(1).i32(2).str("周末").str("周末").i32(-1).bytes,
         {FileBytes().i32(1).i32(1).i32(2).i32(0x7FFFFFFF).bytes,          // phrase length
          FileBytes().i32(1).i32(1).i32(2).str("周末").str("周末").bytes}, // no end mark
         [] { loadScriptExceptions(phrases); },
         [] {
             addScriptException({Script::TraditionalHongKong, u"干", u"幹"}, phrases);
         }},
        {"replacement rules",
         "replace.cfg",
         FileBytes().i32(1).i32(1).str("").str("").str("a").str("").str("").str("").i32(0).i32(1).i32(0).i32(-1).bytes,
         {FileBytes().i32(1).i32(1).str("").i32(0x7FFFFFFF).bytes, // group length
          FileBytes().i32(1).i32(1).str("").str("").str("a").str("").str("").str("").i32(0).i32(1).i32(0).bytes}, // no
                                                                                                                  // end
         [] { loadReplaceRules(replaceRules); },
         [] {
             replaceRules.push_back(ReplaceRule());
             replaceRules.back().pattern = W("b");
             saveReplaceRules(replaceRules);
         }},
    };
    // One flipped bit turns the first tag negative: it reads like the end
    // mark, but the records after it were never read.
    for (DataFileCase& c : cases) {
        Bytes flipped = c.whole;
        flipped[7] |= 0x80;
        c.damaged.push_back(flipped);
    }
    return cases;
}

} // namespace

TEST_F(StoreDataFiles, AFileThatExistsButCannotBeReadIsNeverReplaced)
{
    for (const DataFileCase& c : dataFileCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = root.file(c.path);
        dataFile(""); // the data folder
        writeNew(path, c.whole);
        {
            testutil::UnreadableFile unreadable(path);
            if (!unreadable.unreadable())
                GTEST_SKIP() << "this process reads files of mode 0";
            endReader();
            c.load();
            c.changeAndSave();
            c.changeAndSave();
        }
        EXPECT_EQ(readFile(path), c.whole);
        EXPECT_FALSE(testutil::fileExists(path + ".damaged"));
    }

    // A folder in a data file's place is not replaced either.
    ::unlink(root.file("booklist.cfg").c_str());
    ASSERT_EQ(::mkdir(root.file("booklist.cfg").c_str(), 0755), 0);
    BookList list;
    EXPECT_FALSE(list.loadBookList());
    EXPECT_FALSE(list.saveBookList());
}

TEST_F(StoreDataFiles, ADamagedFileIsKeptBesideItBeforeTheFirstSaveReplacesIt)
{
    for (const DataFileCase& c : dataFileCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = root.file(c.path);
        dataFile("");
        // A whole file is replaced without a copy.
        writeNew(path, c.whole);
        endReader();
        c.load();
        c.changeAndSave();
        EXPECT_FALSE(testutil::fileExists(path + ".damaged"));

        // One copy, of the newest damaged file.
        for (const Bytes& damaged : c.damaged) {
            writeNew(path, damaged);
            endReader();
            c.load();
            c.changeAndSave();
            EXPECT_EQ(readFile(path + ".damaged"), damaged);
            EXPECT_NE(readFile(path), damaged);
            // The file now reads whole: later saves leave the copy alone.
            endReader();
            c.load();
            c.changeAndSave();
            EXPECT_EQ(readFile(path + ".damaged"), damaged);
        }
    }
}
