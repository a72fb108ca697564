#pragma once
// The reader's own script exceptions (book/ScriptExceptions.h): phrases shown
// in a script otherwise than OpenCC shows them, added from the page's menu,
// kept in phrases.cfg of the data root, read and replaced as every data file
// is (store/DataFiles.h).

#include "book/ScriptExceptions.h"

#include <vector>

// At most this many entries are kept; one more is refused.
inline constexpr size_t kMaxScriptExceptions = 10000;

// Reads phrases.cfg into own, in the file's order: entries the converter
// cannot use are passed over, and so are those past the limit. A missing file
// gives none (true), a damaged one the entries read whole before the damage
// (true); false when the file exists but cannot be read.
bool loadScriptExceptions(std::vector<ScriptException>& own);
// Writes phrases.cfg atomically; false when it could not be written whole or
// the stored file must be kept (see store/DataFiles.h).
bool saveScriptExceptions(const std::vector<ScriptException>& own);

// Adds entry to the stored list, read again just before (so that another
// reader's entries stay), in place of an entry for the same phrase and script,
// and writes it; own is then the list stored. False, with nothing written, for
// an entry the converter cannot use, one past the limit, or a file that
// cannot be read or written.
bool addScriptException(const ScriptException& entry, std::vector<ScriptException>& own);
