#pragma once
// The settings file, bkcache/sys.cfg: the display settings (font, margin,
// line spacing, colours and window title) and the night-mode flag. Read once
// at start-up; written whenever one of these settings changes (never at
// shutdown).

#include "render/DisplaySettings.h"

#include <cstdint>

namespace io {
class CFileW;
}

// Reads sys.cfg into the settings and the night-mode flag. A missing or
// unreadable file leaves every setting as it is; a damaged one applies the
// records it holds whole before the damage. Whatever was read, the values end
// up within their ranges.
void loadSettingsFile(DisplaySettings& settings, uint8_t& nightMode);
// Writes sys.cfg from the settings and the night-mode flag, making the data
// folder when it is missing. False when the file could not be written whole:
// the old file then stays as it was, and nothing in memory changes either way.
bool saveSettingsFile(const DisplaySettings& settings, uint8_t nightMode);

// The display block of the file: version 1, records 1 (the 92-byte LogFont,
// then the face name as a string record), 2 (margin, lineSpacing), 3
// (textColor, backColor), 4 (windowTitle as a string record), then -1.
void writeDisplayBlock(io::CFileW& file, const DisplaySettings& settings);
// Reads the display block, up to and including its -1; stops quietly at the
// first record it cannot read whole. True when the block's end was read: only
// then do the bytes after it still mean anything. The values end up within
// their ranges.
bool readDisplayBlock(io::CFileW& file, DisplaySettings& settings);
