#include "store/BookList.h"

#include "foundation/bs/Path.h"
#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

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
    int32_t version, tag;
    if (!file.readInt32(version))
        return FileState::Damaged;
    while (file.readInt32(tag)) {
        if (tag < 0)
            return FileState::Whole;
        if (tag == kTagFavourites && !readList(file, list.favourites, list.lastFavouriteId))
            return FileState::Damaged;
        if (tag == kTagHistory && !readList(file, list.history, list.lastHistoryId))
            return FileState::Damaged;
    }
    return FileState::Damaged; // no end mark
}

} // namespace

void BookList::addToHistory(const bs::wstring& title, const bs::wstring& fileName, const bs::wstring& path)
{
    BOOKLST record;
    record.id = ++lastHistoryId; // advances also when the book is already listed
    record.title = title;
    record.fileName = fileName;
    record.path = path;
    removePath(history, path);
    history.addFront(record);
    while (history.count() > kHistoryLimit)
        history.removeLast();
    saveIfLoaded();
}

void BookList::addToFavourites(const bs::wstring& path)
{
    if (findPath(favourites, path))
        return;
    BOOKLST record;
    record.id = ++lastFavouriteId;
    record.title = bs::fileTitle(path);
    record.fileName = bs::fileName(path);
    record.path = path;
    favourites.addFront(record);
    saveIfLoaded();
}

void BookList::removeFromHistory(const bs::wstring& path)
{
    if (removePath(history, path))
        saveIfLoaded();
}

void BookList::removeFromFavourites(const bs::wstring& path)
{
    if (removePath(favourites, path))
        saveIfLoaded();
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
    if (!history.count())
        return;
    history.clear();
    saveIfLoaded();
}

void BookList::clearFavourites()
{
    if (!favourites.count())
        return;
    favourites.clear();
    saveIfLoaded();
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

bool BookList::saveIfLoaded() const { return fileRead_ && saveBookList(); }
