#pragma once
// The reading position of every book, one small file per book in the data
// folder, named from the book's path so that no index of the files is needed.

#include "foundation/bs/String.h"

// The state file's name (without ".bst") for a book path, taken exactly as
// given (case and separators count): at most 32 symbols of
// "#%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@$" computed from the path's units.
// A path shorter than 4 units is its own name, unless it holds a separator.
bs::wstring cacheFileName(const bs::wstring& path);

// Writes the position (pageStart) of the book on screen. Nothing is written
// when no book is open or no page was laid out (pageEnd 0).
void saveReadingState();
// Sets the renderer's pageStart from the state file of the book just opened;
// without a readable file it stays as it is.
void loadReadingState();
