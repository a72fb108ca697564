#include "store/BookFile.h"

#include "foundation/io/CFileW.h"
#include "store/ReadingState.h"

#include <algorithm>

// Layout of a per-book file (integers little-endian; a 64-bit value as its low,
// then its high 32 bits):
//   1 (version)
//   1, encoding (its code, book/Encoding.h)                 -- when chosen by hand
//   2, rule, pattern (string record)                        -- when chosen
//   3, offset, time (64), chapter, excerpt, name (strings)  -- one per bookmark, in text order
//   -1
// A reader stops at a negative tag or at the first record it cannot read
// whole; any other unknown tag has no payload, so later versions can add
// records that this one passes over. An encoding code that names no encoding
// reads as none chosen: the book is detected (and a save leaves the record out).

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagEncoding = 1;
constexpr int32_t kTagChapterRule = 2;
constexpr int32_t kTagBookmark = 3;
constexpr int32_t kTagEnd = -1;

bs::wstring bookFilePath(const bs::wstring& bookPath)
{
    return dataFilePath(cacheFileName(bookPath) + kBookFileExtension);
}

FileState readBookFile(io::CFileW& file, BookFileData& data)
{
    return readRecords(file, [&](int32_t tag) {
        if (tag == kTagEncoding) {
            int32_t code;
            if (!file.readInt32(code))
                return false;
            data.encoding = encodingFromCode(code);
            return true;
        }
        if (tag == kTagChapterRule) {
            int32_t rule;
            bs::wstring pattern;
            if (!file.readInt32(rule) || !file.readString(pattern))
                return false;
            // A negative rule is no rule: its pattern means nothing.
            data.chapterRule = rule < 0 ? BookFileData::kNone : rule;
            data.chapterPattern = rule < 0 ? bs::wstring() : pattern;
        } else if (tag == kTagBookmark) {
            Bookmark mark;
            if (!file.readInt32(mark.offset) || !file.readInt64(mark.time) || !file.readString(mark.chapter) ||
                !file.readString(mark.excerpt) || !file.readString(mark.name))
                return false;
            if (data.bookmarks.size() < BookFileData::kBookmarkLimit)
                data.addBookmark(mark);
        }
        return true;
    });
}

} // namespace

void BookFileData::addBookmark(const Bookmark& mark)
{
    const auto at = std::upper_bound(bookmarks.begin(), bookmarks.end(), mark.offset,
                                     [](int32_t offset, const Bookmark& b) { return offset < b.offset; });
    bookmarks.insert(at, mark);
}

FileState loadBookFile(const bs::wstring& bookPath, BookFileData& data)
{
    data = BookFileData();
    if (bookPath.empty())
        return FileState::Missing;
    return readDataFile(bookFilePath(bookPath), [&data](io::CFileW& file) { return readBookFile(file, data); });
}

BookFileUpdate updateBookFile(const bs::wstring& bookPath, BookFileData& data,
                              const std::function<bool(BookFileData&)>& change)
{
    BookFileData stored;
    if (loadBookFile(bookPath, stored) != FileState::Unreadable)
        data = std::move(stored);
    if (!change(data))
        return BookFileUpdate::Unchanged;
    return saveBookFile(bookPath, data) ? BookFileUpdate::Saved : BookFileUpdate::Failed;
}

bool saveBookFile(const bs::wstring& bookPath, const BookFileData& data)
{
    if (bookPath.empty())
        return false;
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        BookFileData scratch;
        return readBookFile(stored, scratch);
    };
    if (!openToReplace(file, bookFilePath(bookPath), check))
        return false;
    file.writeInt32(kVersion);
    if (data.encoding) {
        file.writeInt32(kTagEncoding);
        file.writeInt32(encodingCode(*data.encoding));
    }
    if (data.chapterRule != BookFileData::kNone) {
        file.writeInt32(kTagChapterRule);
        file.writeInt32(data.chapterRule);
        file.writeString(data.chapterPattern);
    }
    for (size_t i = 0; i < data.bookmarks.size() && i < BookFileData::kBookmarkLimit; ++i) {
        const Bookmark& mark = data.bookmarks[i];
        file.writeInt32(kTagBookmark);
        file.writeInt32(mark.offset);
        file.writeInt64(mark.time);
        file.writeString(mark.chapter);
        file.writeString(mark.excerpt);
        file.writeString(mark.name);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
