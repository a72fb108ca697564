#pragma once
// paivo-cli search: every hit of a query in a book, as the reader's search
// finds them.

#include <string>
#include <vector>

// args: everything after "search". Returns the exit status.
int runSearchCommand(const std::vector<std::string>& args);
