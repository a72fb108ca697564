#pragma once
// What a BookText tells the layer above it while a book is opened: the book
// on screen is about to be left (its place can still be saved), and a new
// book has been loaded (the reader restores its place and shows it). The
// session implements it; tools and tests may leave it unset.

#include "foundation/bs/String.h"

class BookText;

class BookObserver {
public:
    virtual ~BookObserver() = default;
    // Before the file of the next book is opened, also when the same book is
    // opened again; the book still holds the old text and path.
    virtual void leavingBook(const BookText& book) = 0;
    // After that, before the new file is opened and read: the observer may
    // still choose how it is read (a forced encoding, the chapter stage).
    virtual void bookOpening(BookText& book, const bs::wstring& path)
    {
        (void)book;
        (void)path;
    }
    // While a book loads in the background: its text grew by whole lines
    // (BookText::startOpening). Not told for a book loaded at once.
    virtual void bookPartLoaded(BookText& book) { (void)book; }
    // After the new book's text and chapter list are in place.
    virtual void bookLoaded(BookText& book) = 0;
};
