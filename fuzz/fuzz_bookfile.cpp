// The per-book file and the reading-time file on arbitrary bytes: each is
// read as the reader reads it; what was read must survive a save and a fresh
// load unchanged, and nothing read may exceed the limits.

#include "FuzzSupport.h"

#include "store/BookFile.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"

namespace {

const char kBookPath[] = "/books/小说.txt";

bool sameMarks(const BookFileData& a, const BookFileData& b)
{
    if (a.encoding != b.encoding || a.chapterRule != b.chapterRule || !(a.chapterPattern == b.chapterPattern) ||
        a.bookmarks.size() != b.bookmarks.size())
        return false;
    for (size_t i = 0; i < a.bookmarks.size(); ++i) {
        const Bookmark& x = a.bookmarks[i];
        const Bookmark& y = b.bookmarks[i];
        if (x.offset != y.offset || x.time != y.time || !(x.chapter == y.chapter) || !(x.excerpt == y.excerpt) ||
            !(x.name == y.name))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    const bs::wstring path = io::utf8ToWideString(kBookPath);
    fuzz::writeFile(fuzz::workFile("bkcache/" + io::wideToUtf8(cacheFileName(path)) + ".bkf"), data, size);
    fuzz::writeFile(fuzz::workFile("readstats.cfg"), data, size);

    BookFileData book;
    loadBookFile(path, book);
    fuzz::check(book.bookmarks.size() <= BookFileData::kBookmarkLimit, "bookmarks within the limit");
    for (size_t i = 1; i < book.bookmarks.size(); ++i)
        fuzz::check(book.bookmarks[i - 1].offset <= book.bookmarks[i].offset, "bookmarks in text order");
    if (saveBookFile(path, book)) {
        BookFileData again;
        fuzz::check(loadBookFile(path, again) == FileState::Whole, "a saved file reads whole");
        fuzz::check(sameMarks(book, again), "the per-book file survives a save and a load");
    }

    ReadingStats stats;
    loadReadingStats(stats);
    fuzz::check(stats.books.size() <= ReadingStats::kBookLimit && stats.days.size() <= ReadingStats::kDayLimit,
                "reading time within the limits");
    return 0;
}
