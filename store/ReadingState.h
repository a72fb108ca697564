#pragma once
// The reading position of every book, one small file per book.

// Writes the position of the book on screen.
void saveReadingState();
// Sets the renderer's pageStart from the state file of the book just opened.
void loadReadingState();
