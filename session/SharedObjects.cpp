#include "session/SharedObjects.h"

#include "book/BookText.h"
#include "session/BookSearch.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/ReadingSession.h"
#include "store/DisplayPrefs.h"
#include "store/BookList.h"
#include "store/DataFiles.h"
#include "store/ReadingState.h"
#include "store/SettingsStore.h"

namespace {

ChapterMgr* chapters = nullptr;
BookText* book = nullptr;
PageRenderer* renderer = nullptr;
BookList* list = nullptr;
BookSearch* search = nullptr;
ReadingSession session;

const char16_t kSlogan[] = u"墨舟TXT阅读器  -  开心墨舟每一天";
const char16_t kTitleSeparator[] = u" - ";

} // namespace

ChapterMgr& chapterMgr()
{
    if (!chapters)
        chapters = new ChapterMgr;
    return *chapters;
}

BookText& bookText()
{
    if (!book) {
        book = new BookText(chapterMgr());
        book->setObserver(&session);
    }
    return *book;
}

PageRenderer& pageRenderer()
{
    if (!renderer) {
        renderer = new PageRenderer;
        renderer->attach(&bookText());
        renderer->setObserver(&session);
        renderer->setHighlights(&bookSearch().hits(), &bookSearch().current());
    }
    return *renderer;
}

BookList& bookList()
{
    if (!list)
        list = new BookList;
    return *list;
}

ReadingSession& readingSession() { return session; }

BookSearch& bookSearch()
{
    if (!search)
        search = new BookSearch;
    return *search;
}

void releaseBookSearch()
{
    if (renderer)
        renderer->setHighlights(nullptr);
    delete search; // waits for its worker
    search = nullptr;
}

void releasePageRenderer()
{
    delete renderer;
    renderer = nullptr;
}

void releaseBookText()
{
    releasePageRenderer();
    if (search)
        search->clear(); // its worker reads the book's text
    delete book; // closes the file when it is still open
    book = nullptr;
}

void releaseChapterMgr()
{
    releaseBookText();
    delete chapters;
    chapters = nullptr;
}

void releaseBookList()
{
    delete list;
    list = nullptr;
}

void createSharedObjects()
{
    removeStaleTemporaryFiles(); // what saves cut short by a kill left behind
    appConfig();
    loadSettingsFile(); // creates the renderer with the settings it holds
    loadDisplayChoices();
    bookText();
    pageRenderer();
    chapterMgr();
    bookList(); // empty; the bookshelf pane loads it when it is created
    readingSession().readingStats();
}

void releaseSharedObjects()
{
    saveReadingState();
    readingSession().saveReadingTime();
    bookList().saveIfLoaded();
    releaseBookList();
    if (renderer)
        renderer->resetPosition();
    releaseChapterMgr(); // with the book and the renderer built on it
    releaseBookSearch();
    releaseAppConfig();
    readingSession().reset();
}

bool saveReadingState() { return saveReadingState(bookText().path, pageRenderer()); }

void loadReadingState() { loadReadingState(bookText().path, pageRenderer()); }

void loadSettingsFile() { loadSettingsFile(pageRenderer(), appConfig().nightMode); }

bool saveSettingsFile() { return saveSettingsFile(pageRenderer(), appConfig().nightMode); }

void loadDisplayChoices()
{
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    pageRenderer().setTypeset(prefs.typeset);
    pageRenderer().setScript(prefs.script);
}

bool saveDisplayChoices()
{
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    prefs.typeset = pageRenderer().typesetOptions();
    prefs.script = pageRenderer().script();
    return saveDisplayPrefs(prefs);
}

bs::wstring defaultTitle()
{
    const bs::wstring& custom = pageRenderer().windowTitle;
    if (!custom.empty())
        return custom;
    const bs::wstring& title = bookText().title;
    if (title.empty())
        return bs::wstring(kSlogan);
    return title + kTitleSeparator + kSlogan;
}
