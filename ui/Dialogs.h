#pragma once
// Entry points of the reader's dialogs: file information and chapter rules
// (modal), progress control and settings (modeless, at most one of each),
// parented to the main window of parent.

#include "foundation/bs/String.h"

class QWidget;
class Reader;

// Shows the file information of the book at presetPath (a bookshelf entry),
// or of the book on screen when presetPath is empty; returns when it closes.
void showFileInfoDialog(Reader& reader, QWidget* parent, const bs::wstring& presetPath = bs::wstring());
// Creates the progress dialog when there is none, then shows it.
void showProgressDialog(Reader& reader, QWidget* parent);
// Creates the settings dialog when there is none, then shows it.
void showSettingsDialog(Reader& reader, QWidget* parent);
// Shows the chapter-rules dialog for the book on screen; returns when it
// closes (applied or not).
void showChapterRulesDialog(Reader& reader, QWidget* parent);
void showReplaceRulesDialog(Reader& reader, QWidget* parent);
