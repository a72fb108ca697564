#pragma once
// Support for the window tests: a started reader in a temporary data root,
// answering modal dialogs, and looking at what the view shows.

#include "TestUtil.h"

#include "ui/MainFrame.h"
#include "ui/PaivoApp.h"
#include "ui/PaivoView.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <functional>

class Reader;

namespace testutil {
// The reader of the latest reader window started and still running.
::Reader& theReader();
} // namespace testutil

namespace uitest {

// A reader started on a fresh data root; quit() ends it like closing the window.
class ReaderWindow {
public:
    explicit ReaderWindow(const QStringList& arguments = {});
    ~ReaderWindow();

    CMainFrame* frame() const { return app_.mainFrame(); }
    CPaivoView* view() const { return frame()->view(); }
    void quit();

    const testutil::TempDir& data() const { return data_; }
    std::string dataFile(const std::string& name) const { return data_.file(name); }

private:
    testutil::TempDir data_;
    CPaivoApp app_;
};

// The reader started on a data root the test filled first (or one an earlier
// reader of the same test left): restarts keep their files.
class ReaderOn {
public:
    explicit ReaderOn(const testutil::TempDir& data, const QStringList& arguments = {});
    ~ReaderOn();
    CMainFrame* frame() const { return app_.mainFrame(); }
    void quit();

private:
    CPaivoApp app_;
};

// Waits until the book titled title is the one open; false after timeoutMs.
bool waitForTitle(const char* title, int timeoutMs = 5000);

// The action of a menu entry or button with a command id, found anywhere
// under menuOrBar; null when there is none.
QAction* actionWithId(QWidget* menuOrBar, int id);

// Runs answer on the next modal dialog of type T as soon as it shows. The
// returned watcher deletes itself once it answered; delete it to stop waiting.
template <typename T>
QTimer* answerNextModal(std::function<void(T*)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
    return poll;
}

// Chooses path in a file dialog and accepts it, as a reader would.
void chooseFile(QFileDialog* dialog, const std::string& path);

// The view as the reader sees it.
QImage grabView(CPaivoView* view);
// Pixels of image within rect whose colour is exactly rgb.
int countPixels(const QImage& image, const QRect& rect, QRgb rgb);

} // namespace uitest

// The window tests use it throughout.
using testutil::theReader;
