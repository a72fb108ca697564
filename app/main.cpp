// Paivo, the reader: paivo [book.txt]

#include "foundation/io/TextCodec.h"
#include "render/PageRenderer.h"
#include "session/SharedObjects.h"
#include "ui/PaivoApp.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// With --report-first-page the reader prints the monotonic clock (in
// nanoseconds) as soon as the first page of a book has been painted, then
// quits: the start-up benchmark measures from before the process started.
class FirstPageReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!reported_ && event->type() == QEvent::Paint && watched->objectName() == "readingView" &&
            !pageRenderer().lines.empty()) {
            reported_ = true;
            // Runs once the paint under way has finished.
            QTimer::singleShot(0, [] {
                const auto now = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("first-page %lld\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Paivo");
    QApplication::setOrganizationName("Paivo");
    QApplication::setDesktopFileName("paivo");
    // Taken from the bytes themselves: a book's name that is not UTF-8 (GBK
    // names from archives made on Windows) is kept whole (io::pathToWide).
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const bs::wstring wide = io::pathToWide(argv[i], std::strlen(argv[i]));
        arguments << QString::fromUtf16(wide.data(), qsizetype(wide.length()));
    }
    FirstPageReporter reporter;
    if (arguments.removeAll(QStringLiteral("--report-first-page")) > 0)
        application.installEventFilter(&reporter);
    CPaivoApp app;
    if (!app.initInstance(arguments))
        return 1;
    const int status = QApplication::exec();
    app.exitInstance();
    return status;
}
