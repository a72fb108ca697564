#include "store/BookList.h"

#include "foundation/bs/Path.h"
#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

#include <vector>

// Layout of booklist.cfg (integers 32-bit little-endian, strings as the
// length-prefixed UTF-16 record of io::CFileW):
//   1 (version, ignored when read)
//   1, count F, F times: title, fileName, path   -- favourites, from head
//   2, count H, H times: title, fileName, path   -- history, from head
//   -1
// An empty book list is 24 bytes. Identifiers are not stored. A reader stops at
// a negative tag; any other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagFavourites = 1;
constexpr int32_t kTagHistory = 2;
constexpr int32_t kTagEnd = -1;

bs::listQ<BOOKLST>::Node* findPath(const bs::listQ<BOOKLST>& list, const bs::wstring& path)
{
    for (auto* n = list.head(); n; n = n->next)
        if (n->value.path == path)
            return n;
    return nullptr;
}

bool removePath(bs::listQ<BOOKLST>& list, const bs::wstring& path)
{
    auto* node = findPath(list, path);
    list.remove(node);
    return node != nullptr;
}

void writeList(io::CFileW& file, int32_t tag, const bs::listQ<BOOKLST>& list)
{
    file.writeInt32(tag);
    file.writeInt32(int32_t(list.count()));
    for (auto* n = list.head(); n; n = n->next) {
        file.writeString(n->value.title);
        file.writeString(n->value.fileName);
        file.writeString(n->value.path);
    }
}

// Appends up to the count's records at the tail, each with ++lastId. False
// when the file ends inside the count or a record: a cut record is dropped.
bool readList(io::CFileW& file, bs::listQ<BOOKLST>& list, int32_t& lastId)
{
    int32_t count;
    if (!file.readInt32(count))
        return false;
    // A damaged count is bounded by the file: each record needs its bytes.
    for (int32_t i = 0; i < count; ++i) {
        BOOKLST record;
        if (!file.readString(record.title) || !file.readString(record.fileName) || !file.readString(record.path))
            return false;
        record.id = ++lastId;
        list.addBack(record);
    }
    return true;
}

// Reads both lists, appending to list's lists with its counters.
FileState readLists(io::CFileW& file, BookList& list)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag == kTagFavourites)
            return readList(file, list.favourites, list.lastFavouriteId);
        if (tag == kTagHistory)
            return readList(file, list.history, list.lastHistoryId);
        return true;
    });
}

} // namespace

void BookList::addToHistory(const bs::wstring& title, const bs::wstring& fileName, const bs::wstring& path)
{
    refresh();
    BOOKLST record;
    record.id = ++lastHistoryId; // advances also when the book is already listed
    record.title = title;
    record.fileName = fileName;
    record.path = path;
    removePath(history, path);
    history.addFront(record);
    while (history.count() > kHistoryLimit)
        history.removeLast();
    commit();
}

void BookList::addToFavourites(const bs::wstring& path)
{
    refresh();
    if (findPath(favourites, path))
        return;
    BOOKLST record;
    record.id = ++lastFavouriteId;
    record.title = bs::fileTitle(path);
    record.fileName = bs::fileName(path);
    record.path = path;
    favourites.addFront(record);
    commit();
}

void BookList::removeFromHistory(const bs::wstring& path)
{
    refresh();
    if (removePath(history, path))
        commit();
}

void BookList::removeFromFavourites(const bs::wstring& path)
{
    refresh();
    if (removePath(favourites, path))
        commit();
}

bs::wstring BookList::pathForId(int32_t id) const
{
    for (const bs::listQ<BOOKLST>* list : {&favourites, &history})
        for (auto* n = list->head(); n; n = n->next)
            if (n->value.id == id)
                return n->value.path;
    return bs::wstring();
}

void BookList::clearHistory()
{
    refresh();
    if (!history.count())
        return;
    history.clear();
    commit();
}

void BookList::clearFavourites()
{
    refresh();
    if (!favourites.count())
        return;
    favourites.clear();
    commit();
}

bool BookList::loadBookList()
{
    const FileState state = readDataFile(rootFilePath(kBookListFileName), [this](io::CFileW& file) {
        favourites.clear();
        history.clear();
        return readLists(file, *this);
    });
    // Read, or nothing stored yet: the lists of this run may be written from
    // now on. A file that exists but cannot be read is never written in this
    // run, even when it becomes readable: its lists were never seen.
    fileRead_ = state != FileState::Unreadable;
    ahead_ = false;
    return state == FileState::Whole || state == FileState::Damaged;
}

bool BookList::saveBookList() const
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        BookList scratch;
        return readLists(stored, scratch);
    };
    if (!openToReplace(file, rootFilePath(kBookListFileName), check))
        return false;
    file.writeInt32(kVersion);
    writeList(file, kTagFavourites, favourites);
    writeList(file, kTagHistory, history);
    file.writeInt32(kTagEnd);
    return file.close();
}

bool BookList::saveIfLoaded()
{
    if (!fileRead_)
        return false;
    refresh(); // what another reader saved since stays
    commit();
    return !ahead_;
}

void BookList::commit()
{
    if (fileRead_)
        ahead_ = !saveBookList();
}

namespace {

// Makes list hold the stored entries, each with the identifier it had in
// list when listed there, else a new one.
void takeStored(bs::listQ<BOOKLST>& list, const bs::listQ<BOOKLST>& stored, int32_t& lastId)
{
    std::vector<BOOKLST> entries;
    for (auto* n = stored.head(); n; n = n->next) {
        entries.push_back(n->value);
        const auto* known = findPath(list, n->value.path);
        entries.back().id = known ? known->value.id : ++lastId;
    }
    list.clear();
    for (const BOOKLST& entry : entries)
        list.addBack(entry);
}

} // namespace

void BookList::refresh()
{
    if (!fileRead_ || ahead_)
        return;
    BookList stored;
    const FileState state = readDataFile(rootFilePath(kBookListFileName),
                                         [&stored](io::CFileW& file) { return readLists(file, stored); });
    if (state != FileState::Whole && state != FileState::Damaged)
        return; // nothing stored (or nothing readable): the lists stay as they are
    takeStored(history, stored.history, lastHistoryId);
    takeStored(favourites, stored.favourites, lastFavouriteId);
}
