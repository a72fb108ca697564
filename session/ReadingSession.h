#pragma once
// ReadingSession: the reading session of a reader. It carries out what
// follows from the core's news (a book left, a book loaded, a page laid out,
// a font chosen) on the reader's objects, tells the reader's events, and is
// the one place for a jump.

#include "book/BookObserver.h"
#include "book/ChapterRules.h"
#include "book/Encoding.h"
#include "foundation/bs/String.h"
#include "render/PageObserver.h"
#include "session/ReaderParts.h"
#include "store/BookFile.h"
#include "store/FamilyChoiceFile.h"
#include "store/ReaderPrefs.h"
#include "store/ReadingStats.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ReadingSession : public BookObserver, public PageObserver {
public:
    explicit ReadingSession(const ReaderParts& parts) : parts_(parts) {}
    ReadingSession(const ReadingSession&) = delete;
    ReadingSession& operator=(const ReadingSession&) = delete;

    // Saves the place in the book being left.
    void leavingBook(const BookText& book) override;
    // Reads the new book's own file: an encoding chosen for it by hand is
    // forced (unless the command that opens it forces one), and the chapter
    // stage its rule needs is set.
    void bookOpening(BookText& book, const bs::wstring& path) override;
    // Restores the new book's place and shows it: the page, the history, the
    // panes, the caption, the web-refresh timer, the focus, the chapter
    // selection, in this order.
    void bookLoaded(BookText& book) override;
    // While a book loads in the background: shows its saved page once the
    // text reaches it, and a jump that waits once the text reaches that.
    void bookPartLoaded(BookText& book) override;
    // While a book loads: runs run once it is loaded (a search, a dialog that
    // reads the whole text); at once otherwise.
    void whenLoaded(std::function<void()> run);
    // Whether a page is waiting for the load to reach it (a jump past what
    // has loaded, a book read again in another encoding) or something waits
    // for the load to end.
    bool waitingForLoad() const
    {
        return waitingAt_ >= 0 || !whenLoaded_.empty() || (!shown_ && placeAwaitsWholeText());
    }
    // Whether the book being opened shows a page yet: until it does, what
    // works on its text waits (showing it starts afresh).
    bool bookShown() const { return shown_; }
    // The units loaded past a place before its page is shown while the book
    // loads: far more than any page holds, and decoded in a millisecond.
    static constexpr uint32_t kLoadedAhead = 65536;
    // The page's reading time starts; the window hears of the new page.
    void pageLaidOut(const PageRenderer& renderer) override;
    // "进度:…,  书名:…,  章节名:…" of the page laid out with the reading time
    // left: the status line.
    bs::wstring statusLine() const;
    // The settings file is written with the new font.
    void fontChosen(const PageRenderer& renderer) override;

    // Lays out the page that starts at a text offset and repaints; the status
    // line and the chapter pane follow. Every jump goes through here, and
    // remembers the place it leaves for the way back.
    void goTo(int offset);
    // The same without remembering: the later steps of one continuous move
    // (dragging the progress slider) after a goTo began it.
    void moveTo(int offset);

    // Pages forward until the page on screen holds a text offset, as the
    // reader would page (or, should the offset lie behind the page, moves
    // there without remembering), and repaints. Reading aloud keeps the page
    // with the sentence it speaks this way.
    void showPageHolding(int offset);

    // The main window's caption by the window-title rule: the custom title
    // when set, else the book's title with the program's slogan.
    bs::wstring defaultTitle() const;

    // Saves the place in the book on screen (see store/ReadingState.h).
    bool saveReadingState() const;

    // The way back and forth through the jumps of the book on screen, as in
    // a browser. Paging never adds to it; opening a book starts it afresh.
    // False when there is nowhere to go.
    bool goBack();
    bool goForward();
    bool canGoBack() const { return !back_.empty(); }
    bool canGoForward() const { return !forward_.empty(); }

    // Places kept on either side; older ones are forgotten.
    static constexpr std::size_t kHistoryLimit = 100;
    // Pages turned at most by one showPageHolding before it jumps instead.
    static constexpr int kMaxPagesTurned = 64;

    // ---- What is kept per book (session/BookChoices.cpp) -------------------------

    // The per-book file of the book on screen.
    const BookFileData& bookFile() const { return bookFile_; }

    // Reopens the book on screen in an encoding (none: detected), as near its
    // page as the new text allows, and remembers the choice for it. Every
    // encoding command goes through here.
    bool chooseEncoding(std::optional<Encoding> encoding);

    // The chapter rule of the book on screen (its own, else the default).
    ChapterRules chapterRules() const;
    // The rule for books without one of their own.
    ChapterRules defaultChapterRules();
    // Rebuilds the chapter list of the book on screen under rules without
    // reopening it, keeps the page, and remembers the rule for the book (and
    // as the default for new books when asDefault). False with message when
    // the rule is refused (an invalid or too costly pattern).
    bool applyChapterRules(const ChapterRules& rules, bool asDefault, bs::wstring& message);
    // The same with the list already built under rules on the text of the
    // book on screen (by buildChapters, for instance off the UI thread): it is
    // installed as it is. Under the smart rules, families (when given) are
    // the heading families chosen by hand that it was built with: they are
    // kept for the book and followed whenever it opens again.
    void applyChapterList(const ChapterRules& rules, bool asDefault, ChapterEntries&& entries,
                          const FamilyChoices* families = nullptr);
    // The heading families chosen by hand for the book on screen.
    const FamilyChoices& familyChoices() const { return familyChoices_; }

    // Bookmarks of the book on screen, in text order. Adding marks the page
    // on screen; each change is written at once.
    const std::vector<Bookmark>& bookmarks() const { return bookFile_.bookmarks; }
    bool addBookmark();
    bool removeBookmark(size_t index);
    bool renameBookmark(size_t index, const bs::wstring& name);
    // Goes to a bookmark (a jump); one past the end of a shorter, edited book
    // shows the end page.
    void goToBookmark(size_t index);
    // Whether a bookmark lies on the page on screen.
    bool pageHasBookmark() const;

    // ---- Reading time ----------------------------------------------------------
    // A page counts for the time it is on screen while the window is active,
    // from 3 s (less is leafing through) up to 2 minutes (more is not reading
    // but being away), with its characters.
    static constexpr uint32_t kMinPageMs = 3000;
    static constexpr uint32_t kMaxPageMs = 120000;

    // The window became active or stopped being so.
    void setWindowActive(bool active);
    // The statistics, read from the data root on first use.
    ReadingStats& readingStats();
    // Counts the page on screen so far and writes the statistics.
    bool saveReadingTime();
    // ",  本章约12分钟,  全书约3小时5分钟" for the page laid out, from the
    // reading speed; empty while the speed is not known.
    bs::wstring timeLeftText(const PageRenderer& renderer) const;

private:
    // Whether the text holds offset and a page's worth after it (always,
    // once the book is loaded).
    bool textReaches(int offset) const;
    // Shows the book being opened at its saved place.
    void showBook(BookText& book);
    // Ends the page on screen at now: its time (when it counts) goes to the
    // book's statistics.
    void endPage(uint32_t now);
    void startPage(const PageRenderer& renderer, uint32_t now);

    // The chapter rules file keeps, or the default ones when it keeps none.
    ChapterRules rulesOfFile(const BookFileData& file);
    // The new book's file becomes the one on screen, and its chapter rule
    // builds the list the loader prepared.
    void installChapterRules(BookText& book);
    // Changes the book's file as stored now (another reader's changes stay)
    // and makes the result the one on screen.
    BookFileUpdate updateBookFile(const std::function<bool(BookFileData&)>& change);
    void showBookmarks();

    BookFileData bookFile_;        // of the book on screen
    BookFileData openingFile_;     // of the book being opened
    FamilyChoices familyChoices_;  // of the book on screen
    FamilyChoices openingChoices_; // of the book being opened
    ReaderPrefs prefs_;
    bool prefsLoaded_ = false;

    // The page on screen, for the reading time.
    bs::wstring pageBook_; // state-file name of its book; empty: none
    int pageStart_ = -1;
    int pageUnits_ = 0;
    uint32_t pageSince_ = 0;    // when it (or the window's activity) began
    uint32_t pageActiveMs_ = 0; // active time before pageSince_
    bool windowActive_ = true;
    ReadingStats stats_;
    bool statsLoaded_ = false;
    bool statsReadable_ = true;
    bool statsChanged_ = false; // time was added since the last save
    // The time added since the last save, in the order it was read.
    struct TimeRead {
        bs::wstring key;
        int64_t ms;
        int64_t units;
        int32_t day;
    };
    std::vector<TimeRead> unsavedTime_;

    // The book being opened: its saved place, and whether its page has been
    // shown (at once for a book loaded whole; once its place has loaded for
    // one loading in the background).
    int openingPlace_ = 0;
    bool shown_ = true;
    int waitingAt_ = -1; // a jump waiting for the load to reach it
    std::vector<std::function<void()>> whenLoaded_;
    // A place kept across an encoding switch as a share of the book: the
    // same bytes read another way give other offsets, so the page waits for
    // the whole text and is shown at the same share of it.
    struct SharePlace {
        double fraction = 0;
        Encoding before = Encoding::Gb18030; // the encoding the place was read in
    };
    std::optional<SharePlace> pendingShare_; // for the next open alone
    std::optional<SharePlace> openingShare_; // the open under way
    // The book loading now was read in another encoding before: its place
    // is known once the whole text is.
    bool placeAwaitsWholeText() const;
    // The place of the share in the text loaded so far (an estimate while it
    // loads, at the start of its line once it has).
    int placeOfShare() const;

    ReaderParts parts_;
    std::vector<int> back_;
    std::vector<int> forward_;
};
