#include "UiTestSupport.h"

#include "book/BookText.h"
#include "platform/DataRoot.h"
#include "session/Reader.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace uitest {

namespace {

// The applications started and not yet quit, the latest last.
std::vector<CPaivoApp*>& liveApps()
{
    static std::vector<CPaivoApp*> apps;
    return apps;
}

void started(CPaivoApp& app) { liveApps().push_back(&app); }

void quitting(CPaivoApp& app)
{
    auto& apps = liveApps();
    apps.erase(std::remove(apps.begin(), apps.end(), &app), apps.end());
}

} // namespace

} // namespace uitest

::Reader& testutil::theReader()
{
    using namespace uitest;
    for (auto it = liveApps().rbegin(); it != liveApps().rend(); ++it)
        if ((*it)->reader())
            return *(*it)->reader();
    ADD_FAILURE() << "no reader window is running";
    static ::Reader idle;
    return idle;
}

namespace uitest {

ReaderWindow::ReaderWindow(const QStringList& arguments)
{
    platform::setDataRoot(io::utf8ToWideString(data_.path().c_str()));
    started(app_);
    app_.initInstance(arguments);
    if (!QTest::qWaitForWindowExposed(frame()))
        ADD_FAILURE() << "the main window did not show";
}

ReaderWindow::~ReaderWindow()
{
    quit();
    platform::setDataRoot(bs::wstring());
}

void ReaderWindow::quit()
{
    quitting(app_);
    if (!app_.mainFrame())
        return;
    app_.mainFrame()->close();
    app_.exitInstance();
}

bool waitForTitle(const char* title, int timeoutMs)
{
    return QTest::qWaitFor([&] { return testutil::U(theReader().book().title) == title; }, timeoutMs);
}

QAction* actionWithId(QWidget* menuOrBar, int id)
{
    for (QAction* a : menuOrBar->findChildren<QAction*>())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

void chooseFile(QFileDialog* dialog, const std::string& path)
{
    // Typed into the file name field and confirmed with Enter.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!edit) {
        ADD_FAILURE() << "the file dialog has no file name field";
        dialog->reject();
        return;
    }
    edit->setText(QString::fromStdString(path));
    QTest::keyClick(edit, Qt::Key_Return);
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the file dialog did not take " << path;
        dialog->reject();
    }
}

QImage grabView(CPaivoView* view) { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }

int countPixels(const QImage& image, const QRect& rect, QRgb rgb)
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

ReaderOn::ReaderOn(const testutil::TempDir& data, const QStringList& arguments)
{
    platform::setDataRoot(testutil::W(data.path().c_str()));
    started(app_);
    app_.initInstance(arguments);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app_.mainFrame()));
}

ReaderOn::~ReaderOn()
{
    quit();
    platform::setDataRoot(bs::wstring());
}

void ReaderOn::quit()
{
    quitting(app_);
    if (!app_.mainFrame())
        return;
    app_.mainFrame()->close();
    app_.exitInstance();
}

} // namespace uitest
