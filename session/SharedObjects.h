#pragma once
// The process-wide objects of the reader window and their accessors, the
// reading session that wires them together, and bringing them into being at
// start-up and saving and releasing them at shutdown, in a fixed order.
//
// Each accessor creates its object on first use, wired to the others: the
// book is given the chapter list and the session as its observer, the
// renderer is attached to the book with the session as its observer.
// Releasing an object first releases the objects built on it (the chapter
// list takes the book with it, the book takes the renderer and stops the
// search of its text); the next access creates fresh ones. The renderer
// marks the hits of the book search.

#include "foundation/bs/String.h"

class BookList;
class BookSearch;
class BookText;
class ChapterMgr;
class PageRenderer;
class ReadingSession;

ChapterMgr& chapterMgr();
BookText& bookText();
PageRenderer& pageRenderer();
BookList& bookList();
ReadingSession& readingSession();
BookSearch& bookSearch();

void releaseChapterMgr();
void releaseBookText();
void releasePageRenderer();
// Destroys the book list with all records; the next bookList() starts empty.
void releaseBookList();
// Stops the search and destroys it with its hits.
void releaseBookSearch();

// Removes the temporary files that saves cut short left in the data folders,
// then makes sure of AppConfig, the settings (read from sys.cfg), BookText,
// PageRenderer, ChapterMgr and BookList, in this order.
void createSharedObjects();
// Saves the reading position of the book on screen, then the book list (when
// it was loaded: see BookList::saveIfLoaded), then destroys the objects,
// AppConfig last. The settings are not written here.
void releaseSharedObjects();

// The store's files for the process-wide objects.
// The position of the book on screen, to and from its reading-state file
// (false when it could not be written).
bool saveReadingState();
void loadReadingState();
// sys.cfg from and to the renderer and AppConfig's night-mode flag.
void loadSettingsFile();
bool saveSettingsFile();
// display.cfg: the typesetting options (and the script) go into the renderer
// at start; saving writes them over what the file holds, leaving its other
// records (the page-turning interval) as they are.
void loadDisplayChoices();
bool saveDisplayChoices();

// The main window's caption by the window-title rule: the custom title when
// set, else the book's title with the program's slogan.
bs::wstring defaultTitle();
