#pragma once
// BookList: the history of opened books (the 30 most recent, newest first) and
// the favourites (unbounded, newest first), stored together in booklist.cfg in
// the data root.
//
// Every entry carries an identifier given when it enters a list in this run:
// history entries count up from 10000001, favourites from 1, so the bookshelf
// tells the two apart by range and 0 is never an entry's identifier. The
// counters never go back during a run, not even when a list is cleared.
//
// Paths are compared unit by unit: case and separators count.

#include "foundation/bs/ListQ.h"
#include "foundation/bs/String.h"

#include <cstdint>

// One entry of either list.
struct BOOKLST {
    int32_t id = 0;       // run-time identifier, never stored
    bs::wstring title;    // file name without extension, shown on the shelf
    bs::wstring fileName; // file name with extension
    bs::wstring path;     // full path as the book was opened: the key
};

class BookList {
public:
    static constexpr uint32_t kHistoryLimit = 30;
    static constexpr int32_t kFirstHistoryId = 10000000; // history ids lie above it

    bs::listQ<BOOKLST> history;    // most recent at head
    bs::listQ<BOOKLST> favourites; // most recently added at head
    int32_t lastHistoryId = kFirstHistoryId;
    int32_t lastFavouriteId = 0;

    // Puts the book at the head of the history with a new identifier,
    // replacing an older entry of the same path, and keeps the 30 newest.
    void addToHistory(const bs::wstring& title, const bs::wstring& fileName, const bs::wstring& path);
    // Adds the book at the head of the favourites unless it is there already.
    void addToFavourites(const bs::wstring& path);
    // Remove the first entry with that path; nothing when there is none.
    void removeFromHistory(const bs::wstring& path);
    void removeFromFavourites(const bs::wstring& path);
    // The path of the entry with that identifier (favourites searched first);
    // empty when no entry has it.
    bs::wstring pathForId(int32_t id) const;
    void clearHistory();
    void clearFavourites();

    // Replaces both lists with the file's content. A missing or unreadable
    // file leaves the lists as they are (false). A damaged file gives the
    // records read whole before the damage.
    bool loadBookList();
    // Writes both lists; false when the file could not be written whole (the
    // old file then stays as it was) or the stored file must be kept (it
    // exists but cannot be read).
    bool saveBookList() const;
    // Every change of the lists is saved at once, so a run that ends
    // without an orderly shutdown keeps its changes; the shutdown saves with
    // this. Saves happen only once the file was read in this run, or is
    // known to be missing: before that, a save would replace the stored lists
    // with a partial one (a tool that opens a book without showing the shelf
    // must not wipe the user's list, nor a run that could not read the file).
    //
    // Another reader on the same data root may have saved its lists since
    // this one read them: each change starts from the lists as stored now
    // (entries listed before keep their identifiers), so the other reader's
    // entries stay, and so does the shutdown's save. While a save has
    // failed, the lists in memory are ahead of the file and are written as
    // they are.
    bool saveIfLoaded();

private:
    // Reads the stored lists into memory before a change (see saveIfLoaded).
    void refresh();
    // Saves a change and remembers whether the file missed it.
    void commit();

    bool fileRead_ = false;
    bool ahead_ = false; // a save failed: the lists hold changes the file lacks
};
