#include "store/SharedObjects.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "store/AppConfig.h"
#include "store/BookList.h"
#include "store/ReadingState.h"
#include "store/SettingsStore.h"

void createSharedObjects()
{
    appConfig();
    loadSettingsFile(); // creates the renderer when the file holds its block
    bookText();
    pageRenderer();
    chapterMgr();
    bookList(); // empty; the bookshelf pane loads it when it is created
}

void releaseSharedObjects()
{
    saveReadingState();
    bookList().saveBookList();
    releaseBookList();
    releaseChapterMgr();
    pageRenderer().resetPosition();
    releasePageRenderer();
    releaseBookText(); // closes a book file that is still open
    releaseAppConfig();
}
