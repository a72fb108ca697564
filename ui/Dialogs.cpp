#include "ui/Dialogs.h"

// The dialogs themselves come with their own windows; until then the
// commands open nothing.
void showFileInfoDialog(QWidget*) {}
void showProgressDialog(QWidget*) {}
void showSettingsDialog(QWidget*) {}
