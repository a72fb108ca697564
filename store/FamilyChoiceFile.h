#pragma once
// The heading families a reader kept or dropped by hand for one book (in the
// chapter rules dialog), which the smart rules follow whenever they build
// that book's chapter list. One small file per book in the data folder,
// bkcache/<name>.chf, named like the book's reading state (cacheFileName of
// its path) and kept apart from the book's own file (.bkf), whose format
// stays as it is. Written whole and atomically like every data file; read
// defensively: a damaged file gives the choices it holds whole, and a file
// that exists but cannot be read is never replaced.

#include "book/HeadingFamily.h"
#include "foundation/bs/String.h"
#include "store/DataFiles.h"

#include <cstdint>

// Choices kept for one book at most; more are not read.
constexpr uint32_t kFamilyChoiceLimit = 1000;

// Reads the choices kept for the book at bookPath into choices (emptied
// first). Missing leaves none; Damaged gives what was read whole.
FileState loadFamilyChoices(const bs::wstring& bookPath, FamilyChoices& choices);
// Writes them; false when they could not be written whole (the old file
// stays).
bool saveFamilyChoices(const bs::wstring& bookPath, const FamilyChoices& choices);
