// What the reader keeps per book: the encoding chosen by hand, the chapter
// rule, the bookmarks, in the book's own file (store/BookFile.h), and the
// heading families chosen by hand, in a file of their own
// (store/FamilyChoiceFile.h); read when the book is opened and written at
// each change.

#include "session/ReadingSession.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/ReaderEvents.h"
#include "store/ReadingState.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

// The length of a bookmark's excerpt, in units.
constexpr uint32_t kExcerptLength = 30;

ChapterRules rulesOf(int32_t kind, const bs::wstring& pattern)
{
    ChapterRules rules;
    if (kind == ChapterRules::Basic || kind == ChapterRules::Custom)
        rules.kind = ChapterRules::Kind(kind);
    if (rules.kind == ChapterRules::Custom)
        rules.pattern = pattern;
    return rules;
}

// The first unit of the line that holds offset.
int lineStartOf(const bs::wstring& text, int offset)
{
    if (offset <= 0)
        return 0;
    int64_t p = offset < int64_t(text.length()) ? offset : int64_t(text.length());
    while (p > 0 && text[uint32_t(p - 1)] != u'\n')
        --p;
    return int(p);
}

} // namespace

void ReadingSession::bookOpening(BookText& book, const bs::wstring& path)
{
    shown_ = false;
    waitingAt_ = -1;
    // What waited for the book being left is dropped with it.
    whenLoaded_.clear();
    openingShare_ = pendingShare_;
    pendingShare_.reset();
    openingPlace_ = 0;
    loadReadingState(path, openingPlace_);
    loadBookFile(path, openingFile_);
    loadFamilyChoices(path, openingChoices_);
    if (!book.openOptions.encoding)
        book.openOptions.encoding = openingFile_.encoding;
    const ChapterRules rules = rulesOfFile(openingFile_);
    // Only the smart rules need the loader's second collection.
    book.chapters().setSecondStage(rules.kind == ChapterRules::Smart);
    // The load builds the list under them, off this thread.
    auto plan = std::make_shared<ChapterPlan>();
    plan->rules = rules;
    plan->families = openingChoices_;
    book.openOptions.chapters = std::move(plan);
    // Nothing of the page left stays on screen over the new text.
    parts_.renderer.resetPosition();
    parts_.events.loadProgressed();
}

ChapterRules ReadingSession::defaultChapterRules()
{
    if (!prefsLoaded_) {
        prefsLoaded_ = true;
        loadReaderPrefs(prefs_);
    }
    return rulesOf(prefs_.chapterRule, prefs_.chapterPattern);
}

// By an if, not a conditional expression: in one the analyzer loses the
// rules' pattern and takes it for a leak.
ChapterRules ReadingSession::rulesOfFile(const BookFileData& file)
{
    if (file.chapterRule != BookFileData::kNone)
        return rulesOf(file.chapterRule, file.chapterPattern);
    return defaultChapterRules();
}

ChapterRules ReadingSession::chapterRules() const { return const_cast<ReadingSession*>(this)->rulesOfFile(bookFile_); }

void ReadingSession::installChapterRules(BookText& book)
{
    bookFile_ = std::move(openingFile_);
    openingFile_ = BookFileData();
    familyChoices_ = std::move(openingChoices_);
    openingChoices_ = FamilyChoices();
    // The load built the list under the book's rules (bookOpening).
    if (!book.chapterMessage().empty())
        parts_.events.notice(bs::wstring(u"章节规则无效，已使用基本规则：") + book.chapterMessage());
}

bool ReadingSession::applyChapterRules(const ChapterRules& rules, bool asDefault, bs::wstring& message)
{
    ChapterEntries entries;
    const BookText& book = parts_.book;
    if (!book.path.empty() && buildChapters(book.text.data(), book.text.length(), rules, entries, message, ChapterJob(),
                                            &familyChoices_) != ChapterBuild::Built)
        return false;
    applyChapterList(rules, asDefault, std::move(entries));
    return true;
}

void ReadingSession::applyChapterList(const ChapterRules& rules, bool asDefault, ChapterEntries&& entries,
                                      const FamilyChoices* families)
{
    BookText& book = parts_.book;
    if (asDefault) {
        defaultChapterRules();
        prefs_.chapterRule = rules.kind;
        prefs_.chapterPattern = rules.kind == ChapterRules::Custom ? rules.pattern : bs::wstring();
        saveReaderPrefs(prefs_);
    }
    if (book.path.empty())
        return;
    installChapters(book.chapters(), std::move(entries));
    if (rules.kind == ChapterRules::Smart && families) {
        familyChoices_ = *families;
        saveFamilyChoices(book.path, familyChoices_);
    }
    updateBookFile([&rules](BookFileData& data) {
        data.chapterRule = rules.kind;
        data.chapterPattern = rules.kind == ChapterRules::Custom ? rules.pattern : bs::wstring();
        return true;
    });
    // The page stays; the pane and the status line show the new list.
    parts_.events.chaptersChanged();
    moveTo(parts_.renderer.pageStart);
}

bool ReadingSession::chooseEncoding(std::optional<Encoding> encoding)
{
    BookText& book = parts_.book;
    if (book.path.empty())
        return false;
    const bs::wstring path = book.path;
    const double fraction = book.text.empty() ? 0.0 : double(parts_.renderer.pageStart) / double(book.text.length());
    const Encoding before = book.loadedEncoding();
    updateBookFile([encoding](BookFileData& data) {
        data.encoding = encoding;
        return true;
    });
    book.openOptions.encoding = encoding;
    // Read again in the background, as any open: the same bytes read another
    // way give other offsets, so the place is kept as the same share of the
    // book (bookOpening takes it for this open alone).
    pendingShare_ = SharePlace{fraction, before};
    const bool opened = book.startOpening(path);
    pendingShare_.reset();
    return opened;
}

bool ReadingSession::placeAwaitsWholeText() const
{
    return openingShare_ && parts_.book.loadedEncoding() != openingShare_->before;
}

int ReadingSession::placeOfShare() const
{
    const BookText& book = parts_.book;
    if (!openingShare_ || book.text.empty())
        return 0;
    if (!book.loading())
        return lineStartOf(book.text, int(openingShare_->fraction * double(book.text.length())));
    // The length of the whole text estimated from the share of the file read.
    const double share = book.loadedShare();
    return share > 0 ? int(openingShare_->fraction * double(book.text.length()) / share) : 0;
}

BookFileUpdate ReadingSession::updateBookFile(const std::function<bool(BookFileData&)>& change)
{
    return ::updateBookFile(parts_.book.path, bookFile_, change);
}

// The bookmarks pane and the page's corner follow a change of the bookmarks.
void ReadingSession::showBookmarks() { parts_.events.bookmarksChanged(); }

bool ReadingSession::addBookmark()
{
    const BookText& book = parts_.book;
    const PageRenderer& renderer = parts_.renderer;
    if (book.path.empty() || renderer.lines.empty())
        return false;
    Bookmark mark;
    mark.offset = renderer.pageStart;
    mark.time = int64_t(std::time(nullptr));
    mark.chapter = book.chapters().chapterTitleAt(renderer.pageStart);
    // The page's first characters, its lines joined.
    for (const CLine& line : renderer.lines) {
        for (uint32_t i = 0; i < line.text.length() && mark.excerpt.length() < kExcerptLength; ++i)
            mark.excerpt.append(line.text[i]);
        if (mark.excerpt.length() >= kExcerptLength)
            break;
    }
    bool full = false;
    const BookFileUpdate update = updateBookFile([&](BookFileData& data) {
        // The file keeps no more than the limit: a mark past it would be
        // shown now and lost at the next reading.
        full = data.bookmarks.size() >= BookFileData::kBookmarkLimit;
        if (!full)
            data.addBookmark(mark);
        return !full;
    });
    showBookmarks();
    if (full)
        parts_.events.notice(bs::wstring(u"书签已满（每本书最多10000个），请先删除不用的书签"));
    return update == BookFileUpdate::Saved;
}

namespace {

// Finds in data the bookmark that mark is (the same place, added at the same
// time): the index the pane shows may have moved since another reader's marks
// were read in.
std::vector<Bookmark>::iterator findBookmark(BookFileData& data, const Bookmark& mark)
{
    return std::find_if(data.bookmarks.begin(), data.bookmarks.end(),
                        [&](const Bookmark& b) { return b.offset == mark.offset && b.time == mark.time; });
}

} // namespace

bool ReadingSession::removeBookmark(size_t index)
{
    if (index >= bookFile_.bookmarks.size())
        return false;
    const Bookmark mark = bookFile_.bookmarks[index];
    const BookFileUpdate update = updateBookFile([&mark](BookFileData& data) {
        const auto at = findBookmark(data, mark);
        if (at == data.bookmarks.end())
            return false;
        data.bookmarks.erase(at);
        return true;
    });
    showBookmarks();
    return update == BookFileUpdate::Saved;
}

bool ReadingSession::renameBookmark(size_t index, const bs::wstring& name)
{
    if (index >= bookFile_.bookmarks.size())
        return false;
    const Bookmark mark = bookFile_.bookmarks[index];
    const BookFileUpdate update = updateBookFile([&](BookFileData& data) {
        const auto at = findBookmark(data, mark);
        if (at == data.bookmarks.end())
            return false;
        at->name = name;
        return true;
    });
    showBookmarks();
    return update == BookFileUpdate::Saved;
}

void ReadingSession::goToBookmark(size_t index)
{
    if (index >= bookFile_.bookmarks.size())
        return;
    goTo(bookFile_.bookmarks[index].offset);
}

bool ReadingSession::pageHasBookmark() const
{
    const PageRenderer& renderer = parts_.renderer;
    if (renderer.lines.empty())
        return false;
    for (const Bookmark& mark : bookFile_.bookmarks)
        if (mark.offset >= renderer.pageStart && mark.offset < renderer.pageEnd)
            return true;
    return false;
}
