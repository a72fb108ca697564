#pragma once
// paivo-cli page: one page of a book laid out by the reader's own layout code
// on a terminal-cell metric, printed as text.

#include <string>
#include <vector>

class BookText;

// Loads a book into book as the reader loads it, without the rest of opening
// one: no stored position, no book list, no data file is touched. Prints an
// error and returns false when the book cannot be opened.
bool loadBook(const std::string& path, int forcedEncoding, BookText& book);

// args: everything after "page". Returns the exit status.
int runPageCommand(const std::vector<std::string>& args);
