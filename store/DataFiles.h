#pragma once
// Where the reader's data files live: the data folder bkcache/ under the data
// root (settings, reading states) and the data root itself (the book list).

#include "foundation/bs/String.h"

namespace io {
class CFileW;
}

// Opens the data folder's file `name` (under <data root>/bkcache): mode 0
// read, 1 write (creating the data folder when it is missing).
bool openDataFile(int mode, io::CFileW& file, const bs::wstring& name);
// The same for a file of the data root itself (the book list), which a write
// creates when it is missing (the per-user data folder on a first run).
bool openRootFile(int mode, io::CFileW& file, const bs::wstring& name);
