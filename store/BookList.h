#pragma once
// BookList: the history of opened books and the favourites.

#include "foundation/bs/String.h"

class BookList {
public:
    void addToHistory(const bs::wstring& title, const bs::wstring& fileName, const bs::wstring& path);
};

BookList& bookList();
void releaseBookList();
