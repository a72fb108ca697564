#pragma once
// ReaderParts: the objects of one reader, as the parts that work on them
// borrow them. The Reader owns them and hands this out; nothing here owns.

struct AppConfig;
class BookList;
class BookSearch;
class BookText;
class ChapterMgr;
class PageRenderer;
class ReaderEvents;

struct ReaderParts {
    AppConfig& config;
    ChapterMgr& chapters;
    BookText& book;
    PageRenderer& renderer;
    BookList& bookList;
    BookSearch& search;
    ReaderEvents& events;
};
