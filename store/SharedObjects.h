#pragma once
// Bringing the process-wide objects into being at start-up and saving and
// releasing them at shutdown, in a fixed order.

// Makes sure of AppConfig, the settings (read from sys.cfg), BookText,
// PageRenderer, ChapterMgr and BookList, in this order.
void createSharedObjects();

// Saves the reading position of the book on screen, then the book list, then
// destroys the objects, AppConfig last. The settings are not written here.
void releaseSharedObjects();
