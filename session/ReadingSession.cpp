#include "session/ReadingSession.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/BookSearch.h"
#include "session/ReaderEvents.h"
#include "store/BookDisplayFile.h"
#include "store/BookList.h"
#include "store/DisplayPrefs.h"
#include "store/ReadingState.h"
#include "store/SettingsStore.h"

#include <ctime>
#include <string>

void ReadingSession::leavingBook(const BookText& /*book*/)
{
    // Reading aloud and whatever else works on the text stops.
    parts_.events.bookClosing();
    // The search reads the text that is about to be replaced.
    parts_.search.stop();
    saveReadingState();
    endPage(platform::tickCount());
    pageBook_ = bs::wstring();
    saveReadingTime();
}

bool ReadingSession::textReaches(int offset) const
{
    const BookText& book = parts_.book;
    return !book.loading() || int64_t(offset) + kLoadedAhead <= int64_t(book.text.length());
}

void ReadingSession::bookPartLoaded(BookText& book)
{
    if (!shown_) {
        if (!placeAwaitsWholeText() && textReaches(openingPlace_))
            showBook(book);
    } else if (waitingAt_ >= 0 && textReaches(waitingAt_)) {
        const int place = waitingAt_;
        waitingAt_ = -1;
        moveTo(place);
    }
    parts_.events.loadProgressed();
}

void ReadingSession::showBook(BookText& book)
{
    shown_ = true;
    waitingAt_ = -1;
    back_.clear();
    forward_.clear();
    parts_.search.clear(); // the hits were the last book's
    PageRenderer& renderer = parts_.renderer;
    renderer.resetPosition();
    // The book's own reading mode, else the one for every book.
    BookDisplay own;
    loadBookDisplay(book.path, own);
    if (!own.ownMode) {
        DisplayPrefs prefs;
        loadDisplayPrefs(prefs);
        own.mode = prefs.readingMode;
    }
    renderer.setReadingMode(own.mode);
    renderer.pageStart = openingPlace_;
    renderer.layoutPage(false);
    parts_.bookList.addToHistory(book.title, book.fileName, book.path);
    parts_.events.pageUpdated();
    parts_.events.bookOpened();
}

void ReadingSession::bookLoaded(BookText& book)
{
    installChapterRules(book);
    if (placeAwaitsWholeText())
        openingPlace_ = placeOfShare();
    openingShare_.reset();
    if (!shown_) {
        showBook(book);
    } else {
        // The page shown while the book loaded is laid out again with the
        // chapter list (headings are set apart), and a jump that waited goes
        // through.
        const int place = waitingAt_ >= 0 ? waitingAt_ : parts_.renderer.pageStart;
        waitingAt_ = -1;
        parts_.events.chaptersChanged();
        moveTo(place);
        parts_.events.loadProgressed();
    }
    // The load's working arrays are gone: their pages go back to the system.
    platform::releaseFreedMemory();
    std::vector<std::function<void()>> waiting;
    waiting.swap(whenLoaded_);
    for (const auto& run : waiting)
        run();
    // Detected or forced, a book read in the wrong encoding is told.
    if (book.looksMisread())
        parts_.events.notice(u"这本书有不少字无法识别，可能不是这种编码：请在页面右键菜单的“编码”中另选一种。");
}

void ReadingSession::whenLoaded(std::function<void()> run)
{
    if (!parts_.book.loading()) {
        run();
        return;
    }
    whenLoaded_.push_back(std::move(run));
    parts_.events.loadProgressed();
}

void ReadingSession::pageLaidOut(const PageRenderer& renderer)
{
    // The same page laid out again (a resize, a font) keeps its time.
    if (renderer.pageStart != pageStart_ || pageBook_.empty())
        startPage(renderer, platform::tickCount());
    parts_.events.positionChanged();
}

namespace {

const char16_t kSlogan[] = u"墨舟TXT阅读器  -  开心墨舟每一天";
const char16_t kTitleSeparator[] = u" - ";

} // namespace

bs::wstring ReadingSession::defaultTitle() const
{
    const bs::wstring& custom = parts_.renderer.windowTitle;
    if (!custom.empty())
        return custom;
    const bs::wstring& title = parts_.book.title;
    if (title.empty())
        return bs::wstring(kSlogan);
    return title + kTitleSeparator + kSlogan;
}

namespace {

// Days since 1970-01-01 in local time.
int32_t today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return int32_t((int64_t(now) + local.tm_gmtoff) / 86400);
}

void appendNumber(bs::wstring& s, int64_t n)
{
    const std::string digits = std::to_string(n);
    for (char c : digits)
        s.append(char16_t(c));
}

// "12分钟", "3小时", "3小时5分钟"; under a minute is "1分钟".
void appendDuration(bs::wstring& s, int64_t minutes)
{
    if (minutes < 1)
        minutes = 1;
    if (minutes >= 60) {
        appendNumber(s, minutes / 60);
        s.append(u"小时");
        minutes %= 60;
        if (minutes == 0)
            return;
    }
    appendNumber(s, minutes);
    s.append(u"分钟");
}

} // namespace

bs::wstring ReadingSession::statusLine() const
{
    bs::wstring status = parts_.renderer.statusText();
    status.append(timeLeftText(parts_.renderer));
    const BookText& book = parts_.book;
    if (book.loading()) {
        status.append(waitingForLoad() ? u"    正在载入，请稍候… " : u"    正在载入 ");
        appendNumber(status, int64_t(book.loadedShare() * 100.0));
        status.append(u"%");
    }
    return status;
}

void ReadingSession::startPage(const PageRenderer& renderer, uint32_t now)
{
    endPage(now);
    const BookText* book = renderer.book();
    pageBook_ = book && !book->path.empty() ? cacheFileName(book->path) : bs::wstring();
    pageStart_ = renderer.pageStart;
    pageUnits_ = renderer.pageEnd - renderer.pageStart;
    pageSince_ = now;
    pageActiveMs_ = 0;
}

void ReadingSession::endPage(uint32_t now)
{
    if (pageBook_.empty())
        return;
    uint32_t ms = pageActiveMs_;
    if (windowActive_)
        ms += now - pageSince_;
    pageActiveMs_ = 0;
    pageSince_ = now;
    if (ms < kMinPageMs)
        return;
    if (ms > kMaxPageMs)
        ms = kMaxPageMs;
    const int64_t units = pageUnits_ > 0 ? pageUnits_ : 0;
    const int32_t day = today();
    readingStats().add(pageBook_, ms, units, day);
    // Kept apart too until saved; pages of one book on one day add up into
    // one entry.
    if (!unsavedTime_.empty() && unsavedTime_.back().key == pageBook_ && unsavedTime_.back().day == day) {
        unsavedTime_.back().ms += ms;
        unsavedTime_.back().units += units;
    } else {
        unsavedTime_.push_back(TimeRead{pageBook_, ms, units, day});
    }
    statsChanged_ = true;
    pageUnits_ = 0; // a page's characters count once
}

void ReadingSession::setWindowActive(bool active)
{
    if (active == windowActive_)
        return;
    const uint32_t now = platform::tickCount();
    if (windowActive_)
        pageActiveMs_ += now - pageSince_;
    pageSince_ = now;
    windowActive_ = active;
}

ReadingStats& ReadingSession::readingStats()
{
    if (!statsLoaded_) {
        statsLoaded_ = true;
        statsReadable_ = loadReadingStats(stats_);
    }
    return stats_;
}

bool ReadingSession::saveReadingTime()
{
    const uint32_t now = platform::tickCount();
    if (!pageBook_.empty()) {
        // The page on screen so far; it goes on counting from now.
        const bs::wstring book = pageBook_;
        const int units = pageUnits_;
        endPage(now);
        pageBook_ = book;
        pageUnits_ = units;
    }
    if (!statsChanged_)
        return true;
    // A file that exists but could not be read is never replaced.
    if (!statsLoaded_ || !statsReadable_)
        return false;
    // Another reader may have written its time since: this reader's time is
    // added to what is stored now, not written over it.
    ReadingStats stored;
    if (!loadReadingStats(stored))
        return false;
    for (const TimeRead& t : unsavedTime_)
        stored.add(t.key, t.ms, t.units, t.day);
    if (!saveReadingStats(stored))
        return false;
    stats_ = std::move(stored);
    unsavedTime_.clear();
    statsChanged_ = false;
    return true;
}

bs::wstring ReadingSession::timeLeftText(const PageRenderer& renderer) const
{
    bs::wstring text;
    const BookText* book = renderer.book();
    if (!book || !statsLoaded_)
        return text;
    const int64_t speed = stats_.speed();
    if (speed <= 0)
        return text;
    const int64_t length = book->text.length();
    const int64_t at = renderer.pageStart;
    if (at < 0 || at >= length)
        return text;
    const auto& chapters = book->chapters().chapterList();
    const uint32_t next = book->chapters().firstChapterAtOrAfter(int(at + 1));
    if (next < chapters.count() && next > 0) {
        text.append(u",  本章约");
        appendDuration(text, (chapters[next].offset - at) / speed);
    }
    // The rest of a book still loading is not known yet.
    if (book->loading())
        return text;
    text.append(u",  全书约");
    appendDuration(text, (length - at) / speed);
    return text;
}

void ReadingSession::fontChosen(const PageRenderer& renderer)
{
    saveSettingsFile(renderer.displaySettings(), parts_.config.nightMode);
}

bool ReadingSession::saveReadingState() const
{
    // A book still loading keeps the place it has on file until its page is
    // shown; a jump that waits for the load is where the reader wants to be.
    if (!shown_) {
        // Read again in another encoding: the old place means nothing in the
        // new text, and the same share of it is the best known.
        if (placeAwaitsWholeText())
            return ::saveReadingState(parts_.book.path, placeOfShare(), true);
        return true;
    }
    const PageRenderer& renderer = parts_.renderer;
    if (waitingAt_ >= 0)
        return ::saveReadingState(parts_.book.path, waitingAt_, true);
    return ::saveReadingState(parts_.book.path, renderer.pageStart, renderer.pageEnd != 0);
}

namespace {

void pushBounded(std::vector<int>& places, int place)
{
    if (!places.empty() && places.back() == place)
        return;
    if (places.size() >= ReadingSession::kHistoryLimit)
        places.erase(places.begin());
    places.push_back(place);
}

} // namespace

void ReadingSession::goTo(int offset)
{
    const int leaving = parts_.renderer.pageStart;
    if (leaving != offset) {
        pushBounded(back_, leaving);
        forward_.clear();
    }
    moveTo(offset);
}

bool ReadingSession::goBack()
{
    if (back_.empty())
        return false;
    const int place = back_.back();
    back_.pop_back();
    pushBounded(forward_, parts_.renderer.pageStart);
    moveTo(place);
    return true;
}

bool ReadingSession::goForward()
{
    if (forward_.empty())
        return false;
    const int place = forward_.back();
    forward_.pop_back();
    pushBounded(back_, parts_.renderer.pageStart);
    moveTo(place);
    return true;
}

void ReadingSession::moveTo(int offset)
{
    // A place past what has loaded is shown once the load reaches it.
    if (!textReaches(offset)) {
        waitingAt_ = offset;
        parts_.events.loadProgressed();
        return;
    }
    waitingAt_ = -1;
    PageRenderer& renderer = parts_.renderer;
    renderer.pageStart = offset;
    renderer.scrollY = 0; // scrolling: the line jumped to stands at the view's top
    renderer.layoutPage(false);
    parts_.events.pageUpdated();
}

void ReadingSession::showPageHolding(int offset)
{
    PageRenderer& renderer = parts_.renderer;
    for (int turned = 0; turned < kMaxPagesTurned && offset >= renderer.pageEnd; ++turned) {
        const int before = renderer.pageStart;
        renderer.layoutPage(true);
        if (renderer.pageStart == before || renderer.lines.empty())
            break; // the end of the text, or no room for a line
    }
    if (offset < renderer.pageStart || offset >= renderer.pageEnd || renderer.lines.empty()) {
        moveTo(offset);
        return;
    }
    parts_.events.pageUpdated();
}
