#pragma once
// CPaivoApp: start-up and shutdown of the reader around its main frame. The
// QApplication itself belongs to main (tests make their own).

#include "foundation/bs/String.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

class CMainFrame;

class CPaivoApp : public QObject {
    Q_OBJECT
public:
    CPaivoApp() = default;
    ~CPaivoApp() override;

    // Creates the main frame (which brings the process-wide objects into
    // being), restores its layout, shows it maximised, and opens a book named
    // by the first argument once the event loop runs (openFromCommandLine).
    // Without one, the window starts empty, or, when the reader chose so in
    // 设置, with the last book of the history (openLastBook).
    bool initInstance(const QStringList& arguments);
    // Opens the book named on the command line. When it cannot be opened,
    // a message box and the console say why, and the reader stays as it was.
    void openFromCommandLine(const bs::wstring& path);
    // Opens the last book read, at its saved place. When it cannot be
    // opened, the status bar says why, and the reader stays empty.
    void openLastBook(const bs::wstring& path);
    // Destroys the frame, then saves and releases the process-wide objects.
    void exitInstance();

    CMainFrame* mainFrame() const { return frame_; }

public slots:
    void about();

private:
    CMainFrame* frame_ = nullptr;
};

// The About box, wide enough to show its whole title.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
