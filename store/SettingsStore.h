#pragma once
// The settings file, bkcache/sys.cfg: the renderer's font, margin, line
// spacing, colours and window title, and the night-mode flag. Read once at
// start-up; written whenever one of these settings changes (never at
// shutdown).

#include <cstdint>

class PageRenderer;

// Reads sys.cfg into the renderer and the night-mode flag. A missing or
// unreadable file leaves every setting as it is; a damaged one applies the
// records it holds whole before the damage.
void loadSettingsFile(PageRenderer& renderer, uint8_t& nightMode);
// Writes sys.cfg from the renderer and the night-mode flag, making the data
// folder when it is missing. False when the file could not be written whole:
// the old file then stays as it was, and nothing in memory changes either way.
bool saveSettingsFile(const PageRenderer& renderer, uint8_t nightMode);
