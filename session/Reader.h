#pragma once
// Reader: one reader of books, the object the window is built around. It owns
// the book on screen with its chapter list, the renderer that pages it (its
// display settings and the reading position), the search of the book, the
// list of books read, the reading session (the way back, the reading time,
// what is kept per book), the configuration, and the events the parts of the
// window subscribe to. The application makes one and hands it by reference
// to every part of the window; a tool or a test makes its own.
//
// The parts are wired once, here: the book tells the session, the renderer
// lays out the book and marks the search's hits, a step from hit to hit is a
// jump of the session.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/bs/String.h"
#include "render/Decorations.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/BookSearch.h"
#include "session/ReaderEvents.h"
#include "session/ReaderParts.h"
#include "session/ReadingSession.h"
#include "store/BookList.h"

struct ScriptException;

class Reader {
public:
    // Builds the objects empty: no book, default settings, no file read.
    Reader();
    // Stops the search (its worker reads the book's text) and releases the
    // objects; nothing is saved here (see shutdown).
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    AppConfig& config() { return config_; }
    ChapterMgr& chapters() { return chapters_; }
    BookText& book() { return book_; }
    const BookText& book() const { return book_; }
    PageRenderer& renderer() { return renderer_; }
    const PageRenderer& renderer() const { return renderer_; }
    BookList& shelf() { return list_; } // the books opened and the favourites
    BookSearch& search() { return search_; }
    ReadingSession& session() { return session_; }
    ReaderEvents& events() { return events_; }
    // The sentence being read aloud, marked on the page (under the search's
    // hits); empty while nothing is read.
    SpokenMark& spoken() { return spoken_; }
    ReaderParts parts() { return {config_, chapters_, book_, renderer_, list_, search_, events_}; }

    // Removes the temporary files that saves cut short left in the data
    // folders, then reads the settings (sys.cfg, display.cfg, phrases.cfg), the
    // replacement rules and the reading statistics.
    void start();
    // Saves the reading position of the book on screen, the reading time and
    // the book list (when it was loaded: see BookList::saveIfLoaded). The
    // settings are not written here.
    void shutdown();

    // The store's files for these objects.
    // The position of the book on screen, to and from its reading-state file
    // (false when it could not be written).
    bool saveReadingState();
    void loadReadingState();
    // sys.cfg from and to the renderer and the night-mode flag.
    void loadSettingsFile();
    bool saveSettingsFile();
    // display.cfg: the typesetting options (and the script) go into the
    // renderer at start; saving writes them over what the file holds, leaving
    // its other records (the page-turning interval) as they are.
    void loadDisplayChoices();
    bool saveDisplayChoices();
    // 阅读方式: the mode chosen goes into the renderer and is kept, for the
    // book on screen alone when it has a mode of its own (store/
    // BookDisplayFile.h), else for every book. The caller lays the page out
    // again.
    void chooseReadingMode(const ReadingMode& mode);
    // Whether the book on screen has a reading mode of its own. Giving it one
    // keeps the mode in force for it; taking it away brings back the mode
    // for every book (the caller lays the page out again). False without a
    // book or when the choice could not be kept.
    bool bookHasOwnMode() const;
    bool setBookHasOwnMode(bool own);
    // phrases.cfg: the reader's own script exceptions go into the renderer,
    // before the built-in ones, at start. Adding one stores it (in place of
    // one for the same phrase and script) and gives the renderer the new
    // list; the caller lays the page out again. False, with nothing changed,
    // when the entry cannot be used or the file cannot be written.
    void loadScriptExceptions();
    bool addScriptException(const ScriptException& entry);
    // replace.cfg: the replacement rules go into the renderer's layout,
    // which keeps them and applies those for the book on screen.
    void loadReplaceRules();
    bool saveReplaceRules();

    // The main window's caption by the window-title rule: the custom title
    // when set, else the book's title with the program's slogan.
    bs::wstring defaultTitle() const { return session_.defaultTitle(); }

private:
    // In the order they are built; released in reverse.
    AppConfig config_;
    ReaderEvents events_;
    ChapterMgr chapters_;
    BookText book_;
    PageRenderer renderer_;
    BookSearch search_;
    BookList list_;
    ReadingSession session_;
    // What the page shows besides its text, in the order painted.
    SpokenMark spoken_;
    CornerMark bookmarkCorner_;
};
