#pragma once
// CPaivoApp: start-up and shutdown of the reader around its main frame. The
// QApplication itself belongs to main (tests make their own).

#include "foundation/bs/String.h"

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class Reader;

class CPaivoApp : public QObject {
    Q_OBJECT
public:
    CPaivoApp();
    ~CPaivoApp() override;

    // Makes the reader (its settings read) and the main frame on it, restores its layout, shows it maximised, and opens
    // a book named by the first argument once the event loop runs (openFromCommandLine). Without one, the window starts
    // empty, or, when the reader chose so in 设置, with the last book of the history (openLastBook).
    bool initInstance(const QStringList& arguments);
    // Opens the book named on the command line. When it cannot be opened,
    // a message box and the console say why, and the reader stays as it was.
    void openFromCommandLine(const bs::wstring& path);
    // Opens the last book read, at its saved place. When it cannot be
    // opened, the status bar says why, and the reader stays empty.
    void openLastBook(const bs::wstring& path);
    // Destroys the frame, then saves what the reader holds and releases it.
    void exitInstance();

    // Told the reader as soon as initInstance has made it (its settings read,
    // no window yet): where a test points it at a local book service.
    std::function<void(Reader&)> readerMade;

    CMainFrame* mainFrame() const { return frame_; }
    // The reader of the window; null before initInstance and after exitInstance.
    Reader* reader() const { return reader_.get(); }

public slots:
    void about();

private:
    std::unique_ptr<Reader> reader_;
    CMainFrame* frame_ = nullptr;
};

// The About box, wide enough to show its whole title.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
