// The book-list reader on arbitrary bytes: booklist.cfg is written into the
// work folder (the data root) and loaded as the bookshelf pane does. No count
// of the file may make it read or allocate more than the file holds, the
// identifiers must be given in order, and the lists must survive a save and a
// fresh load unchanged.

#include "FuzzSupport.h"
#include "session/Reader.h"

using fuzz::theReader;

namespace {

// Each record is three string records of at least their 4-byte count.
constexpr size_t kMinRecordBytes = 12;

bool sameList(const bs::listQ<BOOKLST>& a, const bs::listQ<BOOKLST>& b)
{
    if (a.count() != b.count())
        return false;
    for (auto *x = a.head(), *y = b.head(); x && y; x = x->next, y = y->next)
        if (x->value.title != y->value.title || x->value.fileName != y->value.fileName ||
            x->value.path != y->value.path)
            return false;
    return true;
}

void checkIds(const bs::listQ<BOOKLST>& list, int32_t first, int32_t last)
{
    int32_t id = first;
    for (auto* n = list.head(); n; n = n->next)
        fuzz::check(n->value.id == ++id, "identifiers count up in file order");
    fuzz::check(id == last, "the last identifier given is the last entry's");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    fuzz::writeFile(fuzz::workFile("booklist.cfg"), data, size);
    BookList& list = theReader().shelf();
    fuzz::check(list.loadBookList(), "an existing file is read");
    fuzz::check((list.favourites.count() + list.history.count()) * kMinRecordBytes <= size,
                "no more records than the file holds");
    checkIds(list.favourites, 0, list.lastFavouriteId);
    checkIds(list.history, BookList::kFirstHistoryId, list.lastHistoryId);

    BookList loaded;
    for (auto* n = list.favourites.head(); n; n = n->next)
        loaded.favourites.addBack(n->value);
    for (auto* n = list.history.head(); n; n = n->next)
        loaded.history.addBack(n->value);
    fuzz::check(list.saveBookList(), "the lists are saved");

    fuzz::freshProcess();
    fuzz::check(theReader().shelf().loadBookList(), "the saved file is read");
    fuzz::check(sameList(theReader().shelf().favourites, loaded.favourites), "favourites survive a save and a load");
    fuzz::check(sameList(theReader().shelf().history, loaded.history), "history survives a save and a load");
    return 0;
}
