#pragma once
// The reader the core tests work on, as the window works on the one the
// application makes: the book with its chapters, the renderer, the search,
// the book list and the session, wired as the program wires them.

#include "session/Reader.h"

namespace testutil {

// The tests' reader, made on first use.
Reader& theReader();
// Ends the tests' reader without saving anything; the next theReader() makes
// a fresh one, as a restart of the program would.
void endReader();
// Quits the tests' reader as the program quits: what it holds is saved
// (Reader::shutdown), then it ends.
void quitReader();

} // namespace testutil

using testutil::endReader;
using testutil::quitReader;
using testutil::theReader;
