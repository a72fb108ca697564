#pragma once
// The reading position of every book, one small file per book in the data
// folder, named from the book's path so that no index of the files is needed.

#include "foundation/bs/String.h"

// The state file's name (without ".bst") for a book path, taken exactly as
// given (case and separators count): at most 32 symbols of
// "#%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@$" computed from the path's units.
// A path shorter than 4 units is its own name, unless it holds a separator.
bs::wstring cacheFileName(const bs::wstring& path);

// Writes position (the text offset of the page on screen) as that of the
// book at path. Nothing is written when the path is empty (no book) or no page
// was laid out (pageLaidOut false). False when the file could not be written
// whole (the old file then stays as it was).
bool saveReadingState(const bs::wstring& path, int position, bool pageLaidOut);
// Sets position from the state file of the book at path; without a readable
// file it stays as it is.
void loadReadingState(const bs::wstring& path, int& position);
