#pragma once
// How one book is shown when the reader chose for it alone (阅读方式 → 仅用于本书):
// its reading mode, over the one display.cfg keeps for every book. One small
// file per book in the data folder, bkcache/<name>.bdp, named like the book's
// reading state (cacheFileName of its path), in display.cfg's way: a version,
// then tagged records of one 32-bit value each, so that later versions can
// add choices this one passes over. Written whole and atomically like every
// data file; a damaged file gives the records it holds whole.

#include "foundation/bs/String.h"
#include "render/Typesetting.h"
#include "store/DataFiles.h"

struct BookDisplay {
    bool ownMode = false; // the book has a reading mode of its own
    ReadingMode mode;
};

// Reads the choices of the book at bookPath into display (reset first).
FileState loadBookDisplay(const bs::wstring& bookPath, BookDisplay& display);
// Writes them; a book with no choice of its own keeps an empty file. False
// when they could not be written whole (the old file stays).
bool saveBookDisplay(const bs::wstring& bookPath, const BookDisplay& display);
