#pragma once
// The folder under which the reader keeps its files: the program directory,
// or, when that is not writable, the per-user data folder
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

} // namespace platform
