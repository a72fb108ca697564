#pragma once
// A reader started on a fresh data root with the book service at a test
// server's address, set before the frame (and its web pane) exist.

#include "TestUtil.h"

#include "ui/MainFrame.h"
#include "ui/PaivoApp.h"
#include "ui/PaivoView.h"
#include "web/RightWebView.h"

#include <QString>
#include <QStringList>

class Reader;

class WebReader {
public:
    struct Options {
        QStringList arguments;
        // Written to the settings file before start-up when not empty.
        QString windowTitle;
    };

    WebReader(const QString& serviceBase, const Options& options);
    explicit WebReader(const QString& serviceBase) : WebReader(serviceBase, Options()) {}
    ~WebReader();

    // The reader of the window (while it runs).
    Reader& reader() const { return *app_.reader(); }
    CMainFrame* frame() const { return app_.mainFrame(); }
    CPaivoView* view() const { return frame()->view(); }
    CRightWebView* pane() const { return frame()->webView(); }

    // Drags the web pane's divider until the pane is width pixels wide.
    bool setPaneWidth(int width);
    // Drops a book file on the reading view, as a file manager would.
    void dropBook(const std::string& path);

    // Processes of the web engine started by this process (its helpers and
    // theirs).
    static int engineProcessCount();

private:
    testutil::TempDir data_;
    CPaivoApp app_;
};

namespace testutil {
// The reader of the latest WebReader still running.
Reader& theReader();
} // namespace testutil
using testutil::theReader;
