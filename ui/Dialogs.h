#pragma once
// Entry points of the reader's dialogs: file information and chapter rules
// (modal), progress control and settings (modeless, at most one of each),
// parented to the main window of parent.

#include "foundation/bs/String.h"

class QWidget;

// Shows the file information of the book at presetPath (a bookshelf entry),
// or of the book on screen when presetPath is empty; returns when it closes.
void showFileInfoDialog(QWidget* parent, const bs::wstring& presetPath = bs::wstring());
// Creates the progress dialog when there is none, then shows it.
void showProgressDialog(QWidget* parent);
// Creates the settings dialog when there is none, then shows it.
void showSettingsDialog(QWidget* parent);
// Shows the chapter-rules dialog for the book on screen; returns when it
// closes (applied or not).
void showChapterRulesDialog(QWidget* parent);
