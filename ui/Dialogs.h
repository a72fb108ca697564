#pragma once
// Entry points of the reader's dialogs: file information (modal), progress
// control and settings (modeless, at most one of each).

class QWidget;

void showFileInfoDialog(QWidget* parent);
void showProgressDialog(QWidget* parent);
void showSettingsDialog(QWidget* parent);
