#pragma once
// Reader-wide choices that have no place in sys.cfg (which keeps the bytes it
// always had): bkcache/prefs.cfg. Today the chapter rule for books that have
// none of their own. Versioned and tagged like every data file, so later
// choices add records.

#include "foundation/bs/String.h"

#include <cstdint>

struct ReaderPrefs {
    int32_t chapterRule = 0;    // ChapterRules::Kind for new books; the smart rules
    bs::wstring chapterPattern; // with a rule of one's own
};

// Reads prefs.cfg; a missing or damaged file leaves what it does not hold at
// the defaults.
void loadReaderPrefs(ReaderPrefs& prefs);
// Writes it; false when it could not be written whole.
bool saveReaderPrefs(const ReaderPrefs& prefs);
