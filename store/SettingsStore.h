#pragma once
// The settings file, bkcache/sys.cfg: the renderer's font, margin, line
// spacing, colours and window title, and the night-mode flag. Read once at
// start-up; written whenever one of these settings changes (never at
// shutdown).

// Reads sys.cfg into the renderer and AppConfig. A missing or unreadable file
// leaves every setting as it is; a damaged one applies the records it holds
// whole before the damage.
void loadSettingsFile();
// Writes sys.cfg from the renderer and AppConfig, making the data folder when
// it is missing. False when the file could not be written whole: the old file
// then stays as it was, and nothing in memory changes either way.
bool saveSettingsFile();
