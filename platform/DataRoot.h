#pragma once
// The folder under which the reader keeps its files. A development build keeps
// them beside the program when its directory is writable; otherwise, and
// always for an installed program, they go to the per-user data folder
// ($XDG_DATA_HOME/paivo, by default ~/.local/share/paivo). Tests set their own.

#include "foundation/bs/String.h"

namespace platform {

// The data root, without a trailing separator.
bs::wstring dataRoot();

// The per-user data folder ($XDG_DATA_HOME/paivo, by default
// ~/.local/share/paivo), whatever the data root is.
bs::wstring userDataFolder();

// Makes root the data root from now on; an empty root restores the default.
void setDataRoot(const bs::wstring& root);

// The data root a program in programDir takes when none was set: programDir
// itself when this build keeps its data beside the program (the CMake option
// PAIVO_DATA_BESIDE_PROGRAM, on for development builds, off for the package),
// programDir is writable and is not the install prefix's bin folder (as root
// /usr/bin is writable too); else the per-user data folder.
bs::wstring defaultDataRoot(const bs::wstring& programDir);

} // namespace platform
