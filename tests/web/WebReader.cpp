#include "WebReader.h"

#include "platform/DataRoot.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "store/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr int kFrameWidth = 1200;
constexpr int kFrameHeight = 800;

WebReader* latest = nullptr;

} // namespace

WebReader::WebReader(const QString& serviceBase, const Options& options)
{
    platform::setDataRoot(io::utf8ToWideString(data_.path().c_str()));
    if (!options.windowTitle.isEmpty()) {
        Reader before;
        before.renderer().windowTitle = toWide(options.windowTitle);
        if (!before.saveSettingsFile())
            ADD_FAILURE() << "the settings file was not written";
    }
    app_.readerMade = [base = toWide(serviceBase)](Reader& reader) { reader.config().serviceBase = base; };
    latest = this;
    app_.initInstance(options.arguments);
    // Without a window manager a maximised window keeps its own size: give it one.
    frame()->resize(kFrameWidth, kFrameHeight);
    if (!QTest::qWaitForWindowExposed(frame()))
        ADD_FAILURE() << "the main window did not show";
}

WebReader::~WebReader()
{
    if (latest == this)
        latest = nullptr;
    if (frame())
        frame()->close();
    app_.exitInstance();
    platform::setDataRoot(bs::wstring());
}

bool WebReader::setPaneWidth(int width)
{
    QDockWidget* dock = frame()->webDock();
    return QTest::qWaitFor(
        [&] {
            if (pane()->width() == width)
                return true;
            frame()->resizeDocks({dock}, {dock->width() + width - pane()->width()}, Qt::Horizontal);
            return pane()->width() == width;
        },
        3000);
}

void WebReader::dropBook(const std::string& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &drop);
}

int WebReader::engineProcessCount()
{
    // Every process whose parent chain leads here and whose command is the
    // engine's helper (the kernel keeps 15 characters of the name).
    const QString helper = QStringLiteral("QtWebEngineProc");
    auto parentOf = [](const QString& pid) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold spaces, so count from its ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? QString::fromLatin1(fields[1]) : QString();
    };
    const QString self = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile comm("/proc/" + pid + "/comm");
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLatin1(comm.readAll()).trimmed() != helper)
            continue;
        for (QString p = parentOf(pid); !p.isEmpty() && p != "0" && p != "1"; p = parentOf(p))
            if (p == self) {
                ++count;
                break;
            }
    }
    return count;
}

Reader& testutil::theReader()
{
    if (!latest || !latest->frame()) {
        ADD_FAILURE() << "no reader window is running";
        static Reader idle;
        return idle;
    }
    return latest->reader();
}
