#pragma once
// What the reader keeps for one book besides its place: the encoding chosen
// for it by hand, its chapter rule, its bookmarks. One small file per book in
// the data folder, bkcache/<name>.bkf, named like the book's reading state
// (cacheFileName of its path), so that the .bst keeps its old bytes. Written
// whole and atomically like every data file; read defensively: a damaged
// file gives the records it holds whole, and a file that exists but cannot be
// read is never replaced.

#include "book/Encoding.h"
#include "foundation/bs/String.h"
#include "store/DataFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct Bookmark {
    int32_t offset = 0;  // text offset of the page's first unit
    int64_t time = 0;    // when it was added, seconds since 1970
    bs::wstring chapter; // the chapter's title at that place
    bs::wstring excerpt; // the first 30 characters of the page
    bs::wstring name;    // the reader's own name for it; empty: none
};

struct BookFileData {
    static constexpr int32_t kNone = -1;
    // Bookmarks kept for one book at most; more are not read.
    static constexpr size_t kBookmarkLimit = 10000;

    std::optional<Encoding> encoding; // the encoding chosen by hand; none: detect
    int32_t chapterRule = kNone;      // the chapter rule chosen; kNone: the default
    bs::wstring chapterPattern;       // the pattern of a rule of one's own
    std::vector<Bookmark> bookmarks;  // in text order

    // Adds a bookmark in text order (after those at the same offset).
    void addBookmark(const Bookmark& mark);
};

// Reads the per-book file of the book at bookPath into data (which starts
// empty). Missing leaves it empty; Damaged gives what was read whole.
FileState loadBookFile(const bs::wstring& bookPath, BookFileData& data);
// Writes it; false when it could not be written whole (the old file stays).
bool saveBookFile(const bs::wstring& bookPath, const BookFileData& data);

// What updateBookFile did.
enum class BookFileUpdate {
    Saved,     // the change was made and written
    Unchanged, // change made none: nothing was written
    Failed,    // the change was made in data but could not be written
};

// Changes the per-book file of the book at bookPath as it is stored now:
// it is read again, change is applied to what was read, and the result is
// written, so that what another reader of the same book wrote since data was
// read (a bookmark it added, say) stays. data becomes the result. change
// answers whether it changed anything. When the stored file cannot be read
// at all, change applies to data as it is and the write fails.
BookFileUpdate updateBookFile(const bs::wstring& bookPath, BookFileData& data,
                              const std::function<bool(BookFileData&)>& change);
