#pragma once
// Path functions on wide strings. Both '\\' and '/' count as separators; the
// last separator is the last one at an index of at least 1, so a separator at
// index 0 is never taken.

#include "foundation/bs/String.h"

namespace bs {

// The running program's directory (the executable's path cut before its last
// separator); empty when it cannot be found.
wstring programDirectory();

// The text before the last separator; empty when there is none.
wstring directoryPart(const wstring& path);

// The text after the last separator; the whole path when there is none.
wstring fileName(const wstring& path);

// Like fileName, but ending before the path's last full stop when that full
// stop lies at least two positions after the separator.
wstring fileTitle(const wstring& path);

} // namespace bs
