#pragma once
// paivo-cli page: one page of a book laid out by the reader's own layout code
// on a terminal-cell metric, printed as text.

#include <string>
#include <vector>

// Loads a book as the reader loads it, without the rest of opening one: no
// stored position is restored and the book list is not touched. Prints an
// error and returns false when the book cannot be opened.
bool loadBook(const std::string& path, int forcedEncoding);

// args: everything after "page". Returns the exit status.
int runPageCommand(const std::vector<std::string>& args);
