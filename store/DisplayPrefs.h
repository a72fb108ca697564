#pragma once
// How pages are shown beyond sys.cfg (which keeps the bytes it always had):
// the typesetting options, the script, the automatic page-turning interval and
// whether the last book reopens at start, in display.cfg of the data root. Versioned; every record is a tag and one
// 32-bit value, so a reader skips the records of a newer version it does not
// know and stops at the first record it cannot read whole.

#include "book/Script.h"
#include "render/Typesetting.h"

#include <cstdint>

struct DisplayPrefs {
    static constexpr int32_t kMinTurnSeconds = 1;
    static constexpr int32_t kMaxTurnSeconds = 600;

    TypesetOptions typeset = TypesetOptions::recommended(); // a reader who chose nothing gets 推荐排版
    Script script = Script::Original;
    int32_t turnSeconds = 0;     // automatic page turning; 0: not chosen yet (taken from the reading speed)
    bool reopenLastBook = false; // a start without a book named opens the last one of the history
    TwoPages twoPages;           // 双页: two pages side by side on a wide view
    ReadingMode readingMode;     // paging or scrolling (滚动模式)
};

// Reads display.cfg; a missing or damaged file leaves what it does not hold at
// the defaults; values out of range are brought into it.
void loadDisplayPrefs(DisplayPrefs& prefs);
// Writes it atomically; false when it could not be written whole or the
// stored file must be kept (see store/DataFiles.h).
bool saveDisplayPrefs(const DisplayPrefs& prefs);
