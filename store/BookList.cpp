#include "store/BookList.h"

namespace {
BookList* instance = nullptr;
}

BookList& bookList()
{
    if (!instance)
        instance = new BookList;
    return *instance;
}

void releaseBookList()
{
    delete instance;
    instance = nullptr;
}

void BookList::addToHistory(const bs::wstring&, const bs::wstring&, const bs::wstring&) {}
