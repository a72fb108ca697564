// The book list: history and favourites rules, identifiers, booklist.cfg bytes,
// saving after every change, damaged files.

#include "StoreFixture.h"

#include "foundation/bs/Path.h"
#include "store/BookList.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testutil::FileSizeLimit;

namespace {

using StoreBookList = testutil::StoreTest;

std::vector<std::string> paths(const bs::listQ<BOOKLST>& list)
{
    std::vector<std::string> out;
    for (auto* n = list.head(); n; n = n->next)
        out.push_back(U(n->value.path));
    return out;
}

std::vector<int32_t> ids(const bs::listQ<BOOKLST>& list)
{
    std::vector<int32_t> out;
    for (auto* n = list.head(); n; n = n->next)
        out.push_back(n->value.id);
    return out;
}

void openedBook(BookList& list, const std::string& path)
{
    const bs::wstring p = W(path.c_str());
    list.addToHistory(bs::fileTitle(p), bs::fileName(p), p);
}

} // namespace

TEST_F(StoreBookList, EmptyAndOneFavouriteFilesHaveTheExactBytes)
{
    BookList list;
    ASSERT_TRUE(list.saveBookList());
    // version 1, tag 1 with no favourites, tag 2 with no history, end.
    EXPECT_EQ(readFile(root.file("booklist.cfg")),
              (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    list.addToFavourites(W("C:\\a.txt"));
    ASSERT_TRUE(list.saveBookList());
    const Bytes oneFavourite = FileBytes()
                                   .i32(1) // version
                                   .i32(1)
                                   .i32(1) // favourites: one
                                   .str("a")
                                   .str("a.txt")
                                   .str("C:\\a.txt") // title, file name, path
                                   .i32(2)
                                   .i32(0) // history: none
                                   .i32(-1)
                                   .bytes;
    ASSERT_EQ(oneFavourite.size(), 64u);
    EXPECT_EQ(readFile(root.file("booklist.cfg")), oneFavourite);

    BookList loaded;
    ASSERT_TRUE(loaded.loadBookList());
    ASSERT_EQ(loaded.favourites.count(), 1u);
    const BOOKLST& a = loaded.favourites.head()->value;
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(U(a.title), "a");
    EXPECT_EQ(U(a.fileName), "a.txt");
    EXPECT_EQ(U(a.path), "C:\\a.txt");
    EXPECT_EQ(loaded.history.count(), 0u);
}

TEST_F(StoreBookList, HistoryKeepsThe30NewestAndMovesAReopenedBookToTheHead)
{
    BookList list;
    for (int i = 1; i <= 31; ++i)
        openedBook(list, "/books/b" + std::to_string(i) + ".txt");
    ASSERT_EQ(list.history.count(), 30u);
    EXPECT_EQ(paths(list.history).front(), "/books/b31.txt");
    EXPECT_EQ(paths(list.history).back(), "/books/b2.txt");
    EXPECT_EQ(list.history.head()->value.id, 10000031);
    EXPECT_EQ(U(list.history.head()->value.title), "b31");
    EXPECT_EQ(U(list.history.head()->value.fileName), "b31.txt");

    // The third entry comes to the head with a new identifier.
    openedBook(list, "/books/b29.txt");
    EXPECT_EQ(list.history.count(), 30u);
    const std::vector<std::string> head = {"/books/b29.txt", "/books/b31.txt", "/books/b30.txt", "/books/b28.txt"};
    const auto reordered = paths(list.history);
    EXPECT_EQ(std::vector<std::string>(reordered.begin(), reordered.begin() + 4), head);
    EXPECT_EQ(list.history.head()->value.id, 10000032);

    // Paths differing only in case are two books.
    openedBook(list, "/books/B29.txt");
    const auto all = paths(list.history);
    EXPECT_EQ(all[0], "/books/B29.txt");
    EXPECT_EQ(all[1], "/books/b29.txt");
    EXPECT_EQ(all.size(), 30u);
}

TEST_F(StoreBookList, FavouritesIdentifiersAndLookups)
{
    BookList list;
    list.addToFavourites(W("/x/a.txt"));
    list.addToFavourites(W("/x/a.txt")); // already there: nothing, not even the counter
    EXPECT_EQ(list.favourites.count(), 1u);
    EXPECT_EQ(list.lastFavouriteId, 1);
    list.addToFavourites(W("/x/noext"));
    EXPECT_EQ(U(list.favourites.head()->value.title), "noext");
    EXPECT_EQ(U(list.favourites.head()->value.fileName), "noext");
    EXPECT_EQ(ids(list.favourites), (std::vector<int32_t>{2, 1}));
    openedBook(list, "/x/a.txt");
    openedBook(list, "/x/h.txt");
    EXPECT_EQ(ids(list.history), (std::vector<int32_t>{10000002, 10000001}));

    EXPECT_EQ(U(list.pathForId(1)), "/x/a.txt");
    EXPECT_EQ(U(list.pathForId(10000002)), "/x/h.txt");
    EXPECT_EQ(U(list.pathForId(0)), "");
    EXPECT_EQ(U(list.pathForId(3)), "");

    list.removeFromFavourites(W("/x/none")); // no such entry: nothing happens
    list.removeFromHistory(W("/x/none"));
    EXPECT_EQ(list.favourites.count() + list.history.count(), 4u);
    list.removeFromFavourites(W("/x/a.txt"));
    EXPECT_EQ(paths(list.favourites), (std::vector<std::string>{"/x/noext"}));
    EXPECT_EQ(paths(list.history).size(), 2u); // the other list is untouched

    // Clearing keeps the counters: identifiers are never given twice in a run.
    list.clearFavourites();
    list.clearHistory();
    list.addToFavourites(W("/x/c.txt"));
    openedBook(list, "/x/c.txt");
    EXPECT_EQ(list.favourites.head()->value.id, 3);
    EXPECT_EQ(list.history.head()->value.id, 10000003);
}

TEST_F(StoreBookList, EveryChangeIsSavedAtOnce)
{
    BookList list;
    EXPECT_FALSE(list.loadBookList()); // no file yet: the lists may be written from now on
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"open a", [&] { openedBook(list, "/b/a.txt"); }},
        {"open b", [&] { openedBook(list, "/b/b.txt"); }},
        {"favourite a", [&] { list.addToFavourites(W("/b/a.txt")); }},
        {"favourite b", [&] { list.addToFavourites(W("/b/b.txt")); }},
        {"remove a from history", [&] { list.removeFromHistory(W("/b/a.txt")); }},
        {"remove a from favourites", [&] { list.removeFromFavourites(W("/b/a.txt")); }},
        {"clear history", [&] { list.clearHistory(); }},
        {"clear favourites", [&] { list.clearFavourites(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        step.second();
        BookList stored;
        ASSERT_TRUE(stored.loadBookList());
        EXPECT_EQ(paths(stored.history), paths(list.history));
        EXPECT_EQ(paths(stored.favourites), paths(list.favourites));
    }

    // A failed save keeps the old file whole; the change stays in memory.
    openedBook(list, "/b/c.txt");
    const Bytes before = readFile(root.file("booklist.cfg"));
    {
        FileSizeLimit limit(16);
        openedBook(list, "/b/a-much-longer-path-than-the-limit-allows.txt");
    }
    EXPECT_EQ(readFile(root.file("booklist.cfg")), before);
    EXPECT_EQ(list.history.count(), 2u);
}

TEST_F(StoreBookList, AListNeverLoadedDoesNotOverwriteTheStoredOne)
{
    // A tool that opens a book without a bookshelf must not wipe the list.
    const Bytes stored = FileBytes().i32(1).i32(1).i32(1).str("a").str("a.txt").str("/a.txt").i32(-1).bytes;
    writeFile(root.file("booklist.cfg"), stored);
    BookList list;
    openedBook(list, "/b.txt");
    EXPECT_EQ(readFile(root.file("booklist.cfg")), stored);

    ASSERT_TRUE(list.loadBookList()); // replaces the lists with the file's
    EXPECT_EQ(paths(list.favourites), (std::vector<std::string>{"/a.txt"}));
    EXPECT_EQ(list.history.count(), 0u);
    openedBook(list, "/b.txt");
    BookList reread;
    ASSERT_TRUE(reread.loadBookList());
    EXPECT_EQ(paths(reread.favourites), (std::vector<std::string>{"/a.txt"}));
    EXPECT_EQ(paths(reread.history), (std::vector<std::string>{"/b.txt"}));
}

TEST_F(StoreBookList, AFileThatCouldNotBeReadIsNotWrittenInThatRunEvenOnceItCanBe)
{
    const Bytes stored = FileBytes().i32(1).i32(1).i32(1).str("a").str("a.txt").str("/a.txt").i32(-1).bytes;
    writeFile(root.file("booklist.cfg"), stored);
    {
        testutil::UnreadableFile unreadable(root.file("booklist.cfg"));
        if (!unreadable.unreadable())
            GTEST_SKIP() << "this process reads files of mode 0";
        EXPECT_FALSE(theReader().shelf().loadBookList());
    }
    // Readable again (the permission was mended while the reader ran): the
    // lists of this run never saw the stored ones, so they are not written.
    openedBook(theReader().shelf(), "/b.txt");
    quitReader();
    EXPECT_EQ(readFile(root.file("booklist.cfg")), stored);
}

TEST_F(StoreBookList, DamagedFilesLoadTheWholeRecordsBeforeTheDamage)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> favourites;
        std::vector<std::string> history;
    } cases[] = {
        {"empty file", {}, {}, {}},
        {"version only", FileBytes().i32(1).bytes, {}, {}},
        {"history without end mark", FileBytes().i32(1).i32(2).i32(1).str("h").str("h").str("/h").bytes, {}, {"/h"}},
        {"count beyond the records", FileBytes().i32(1).i32(1).i32(3).str("a").str("a").str("/a").bytes, {"/a"}, {}},
        {"huge record count", FileBytes().i32(1).i32(1).i32(0x7FFFFFFF).bytes, {}, {}},
        {"negative record count",
         FileBytes().i32(1).i32(1).i32(-4).i32(2).i32(1).str("h").str("h").str("/h").bytes,
         {},
         {"/h"}},
        {"huge string count",
         FileBytes().i32(1).i32(1).i32(2).str("a").str("a").str("/a").i32(0x7FFFFFFF).bytes,
         {"/a"},
         {}},
        {"string count of 2^32 - 1", FileBytes().i32(1).i32(2).i32(1).str("a").i32(-1).str("/a").bytes, {}, {}},
        {"unknown tags carry nothing",
         FileBytes().i32(1).i32(7).i32(0).i32(2).i32(1).str("h").str("h").str("/h").bytes,
         {},
         {"/h"}},
        {"negative tag ends the file",
         FileBytes().i32(1).i32(-7).i32(2).i32(1).str("h").str("h").str("/h").bytes,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeNew(root.file("booklist.cfg"), c.bytes);
        BookList list;
        openedBook(list, "/before-load.txt"); // the load replaces it
        EXPECT_TRUE(list.loadBookList());
        EXPECT_EQ(paths(list.favourites), c.favourites);
        EXPECT_EQ(paths(list.history), c.history);
    }
}

TEST_F(StoreBookList, ATruncatedFileKeepsExactlyTheRecordsItHoldsWhole)
{
    // Two favourites and two history entries; remember where each record ends.
    FileBytes file;
    std::vector<size_t> favouriteEnds, historyEnds;
    file.i32(1).i32(1).i32(2);
    for (const char* p : {"/f1", "/f2"})
        favouriteEnds.push_back(file.str("t").str("n").str(p).bytes.size());
    file.i32(2).i32(2);
    for (const char* p : {"/h1", "/h2"})
        historyEnds.push_back(file.str("标题").str("名").str(p).bytes.size());
    file.i32(-1);

    for (size_t cut = 0; cut <= file.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        writeNew(root.file("booklist.cfg"), Bytes(file.bytes.begin(), file.bytes.begin() + cut));
        BookList list;
        list.loadBookList();
        size_t favourites = 0, history = 0;
        for (size_t end : favouriteEnds)
            favourites += end <= cut;
        for (size_t end : historyEnds)
            history += end <= cut;
        EXPECT_EQ(list.favourites.count(), favourites);
        EXPECT_EQ(list.history.count(), history);
        if (history) {
            EXPECT_EQ(U(list.history.head()->value.title), "标题");
        }
    }
}

TEST_F(StoreBookList, ALongStoredHistoryLoadsWholeAndIsCutAtTheNextOpen)
{
    FileBytes file;
    file.i32(1).i32(2).i32(45);
    for (int i = 1; i <= 45; ++i) {
        const std::string p = "/h" + std::to_string(i);
        file.str("t").str("n").str(p.c_str());
    }
    writeFile(root.file("booklist.cfg"), file.i32(-1).bytes);

    BookList list;
    ASSERT_TRUE(list.loadBookList());
    ASSERT_EQ(list.history.count(), 45u);
    EXPECT_EQ(list.history.head()->value.id, 10000001);
    EXPECT_EQ(list.history.tail()->value.id, 10000045);
    EXPECT_EQ(U(list.history.head()->value.path), "/h1"); // file order kept
    openedBook(list, "/new.txt");
    EXPECT_EQ(list.history.count(), 30u);
    EXPECT_EQ(paths(list.history).back(), "/h29");
}

TEST_F(StoreBookList, AMissingFileLeavesTheListsAsTheyAre)
{
    BookList list;
    openedBook(list, "/a.txt");
    EXPECT_FALSE(list.loadBookList());
    EXPECT_EQ(paths(list.history), (std::vector<std::string>{"/a.txt"}));
}

TEST_F(StoreBookList, OpeningBooksFillsTheHistoryAndItsFile)
{
    testutil::TempDir books;
    EXPECT_FALSE(theReader().shelf().loadBookList());
    for (int i = 1; i <= 31; ++i) {
        const std::string name = "b" + std::to_string(i) + ".txt";
        writeFile(books.file(name), std::string("abc\n"));
        ASSERT_TRUE(theReader().book().openBook(books.wfile(name)));
    }
    BookList stored;
    ASSERT_TRUE(stored.loadBookList());
    ASSERT_EQ(stored.history.count(), 30u);
    EXPECT_EQ(U(stored.history.head()->value.path), books.file("b31.txt"));
    EXPECT_EQ(U(stored.history.head()->value.title), "b31");
    EXPECT_EQ(U(stored.history.head()->value.fileName), "b31.txt");
    EXPECT_EQ(U(stored.history.tail()->value.path), books.file("b2.txt"));
}

TEST_F(StoreBookList, TheFirstSaveMakesAMissingDataRoot)
{
    // The per-user data folder does not exist before the first run writes.
    platform::setDataRoot(W(root.file("share/paivo").c_str()));
    BookList list;
    EXPECT_FALSE(list.loadBookList());
    openedBook(list, "/a.txt");
    BookList stored;
    ASSERT_TRUE(stored.loadBookList());
    EXPECT_EQ(paths(stored.history), (std::vector<std::string>{"/a.txt"}));
    EXPECT_TRUE(testutil::fileExists(root.file("share/paivo/booklist.cfg")));
}

TEST_F(StoreBookList, ABookWhoseNameIsNotUtf8IsStoredAndOpensFromTheList)
{
    testutil::TempDir books;
    const std::string name = testutil::toGb18030("红楼梦") + ".txt";
    writeFile(books.file(name), std::string("abc\n"));
    EXPECT_FALSE(theReader().shelf().loadBookList());
    ASSERT_TRUE(theReader().book().openBook(books.wfile(name)));
    theReader().shelf().addToFavourites(theReader().book().path);

    BookList stored;
    ASSERT_TRUE(stored.loadBookList());
    for (const bs::listQ<BOOKLST>* list : {&stored.history, &stored.favourites}) {
        ASSERT_EQ(list->count(), 1u);
        const BOOKLST& entry = list->head()->value;
        EXPECT_EQ(io::wideToPath(entry.path), books.file(name));
        EXPECT_EQ(io::wideToPath(entry.fileName), name);
        EXPECT_TRUE(entry.title == theReader().book().title);
    }
    endReader();
    ASSERT_TRUE(theReader().book().openBook(stored.favourites.head()->value.path));
    EXPECT_EQ(U(theReader().book().text), "abc\n");
}

TEST_F(StoreBookList, TwoReadersOnOneDataRootKeepEachOthersEntries)
{
    BookList a, b;
    EXPECT_FALSE(a.loadBookList());
    EXPECT_FALSE(b.loadBookList());
    openedBook(a, "/a.txt");
    openedBook(b, "/b.txt");
    a.addToFavourites(W("/a.txt"));
    const int32_t idOfA = a.history.head()->next->value.id;
    openedBook(a, "/c.txt");
    BookList stored;
    ASSERT_TRUE(stored.loadBookList());
    EXPECT_EQ(paths(stored.history), (std::vector<std::string>{"/c.txt", "/b.txt", "/a.txt"}));
    EXPECT_EQ(paths(stored.favourites), (std::vector<std::string>{"/a.txt"}));
    // What was listed before keeps its identifier; what came in gets one.
    EXPECT_EQ(a.history.tail()->value.id, idOfA);
    EXPECT_EQ(a.pathForId(a.history.head()->next->value.id), W("/b.txt"));

    // An entry one reader removed is not brought back by the other's next
    // change, nor by its shutdown.
    b.removeFromHistory(W("/a.txt"));
    a.addToFavourites(W("/c.txt"));
    ASSERT_TRUE(a.saveIfLoaded());
    ASSERT_TRUE(stored.loadBookList());
    EXPECT_EQ(paths(stored.history), (std::vector<std::string>{"/c.txt", "/b.txt"}));
    EXPECT_EQ(paths(stored.favourites), (std::vector<std::string>{"/c.txt", "/a.txt"}));
    b.clearFavourites();
    ASSERT_TRUE(a.saveIfLoaded());
    ASSERT_TRUE(stored.loadBookList());
    EXPECT_EQ(stored.favourites.count(), 0u);
}
