#pragma once
// paivo-cli bookmarks: the bookmarks the reader keeps for a book.

#include <string>
#include <vector>

// args: everything after "bookmarks". Returns the exit status.
int runBookmarksCommand(const std::vector<std::string>& args);
