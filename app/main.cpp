// Paivo, the reader: paivo [OPTIONS] [BOOK]

#include "foundation/io/TextCodec.h"
#include "platform/Memory.h"
#include "platform/SessionBus.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "ui/PaivoApp.h"
#include "ui/PaivoView.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Exit status for a command line the reader does not understand.
constexpr int kUsageStatus = 2;

// With --report-first-page the reader prints the monotonic clock (in
// nanoseconds) as soon as the first page of a book has been painted, then
// quits: the start-up benchmark measures from before the process started.
class FirstPageReporter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* view = qobject_cast<const CPaivoView*>(watched);
        if (!reported_ && event->type() == QEvent::Paint && view && !view->reader().renderer().lines.empty()) {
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

// While the application is being made without OpenGL, the one warning that
// the web engine's OpenGL context could not be made is expected, and dropped.
class QuietAboutOpenGl {
public:
    QuietAboutOpenGl() { previous_ = qInstallMessageHandler(filter); }
    ~QuietAboutOpenGl() { qInstallMessageHandler(previous_); }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("Cannot create platform OpenGL context")))
            return;
        if (previous_)
            previous_(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }

    static inline QtMessageHandler previous_ = nullptr;
};

// The reader's options.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and quit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and quit.")};
    QCommandLineOption reportFirstPage{QStringLiteral("report-first-page"),
                                       QStringLiteral("Print the clock when the first page is painted, then quit.")};
};

void describe(QCommandLineParser& parser, Options& options)
{
    parser.setApplicationDescription(QStringLiteral("Paivo, a reader for long plain-text books."));
    parser.addOption(options.help);
    parser.addOption(options.version);
    options.reportFirstPage.setFlags(QCommandLineOption::HiddenFromHelp); // for the start-up benchmark
    parser.addOption(options.reportFirstPage);
    parser.addPositionalArgument(QStringLiteral("BOOK"), QStringLiteral("The TXT file to open."),
                                 QStringLiteral("[BOOK]"));
}

// The parser's help with the program called by its installed name (before
// QApplication exists the parser knows no name).
QString helpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(QStringLiteral("Usage: ")) && options > 0 && options < lineEnd)
        text.replace(7, options - 7, QStringLiteral("paivo"));
    return text;
}

int usageError(const QCommandLineParser& parser, const QString& error)
{
    std::fprintf(stderr, "paivo: %s\n\n%s", qPrintable(error), qPrintable(helpText(parser)));
    return kUsageStatus;
}

// Help and the version are answered before the window system is touched,
// so that they work on a console without a display: the exit status when
// one of them was asked for. The arguments are parsed again once
// QApplication has taken its own (-platform, -style...).
std::optional<int> answerEarly(int argc, char** argv)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser early;
    Options options;
    describe(early, options);
    early.parse(raw);
    if (early.isSet(options.help)) {
        std::fputs(qPrintable(helpText(early)), stdout);
        return 0;
    }
    if (early.isSet(options.version)) {
        std::printf("paivo %s\n", PAIVO_VERSION);
        return 0;
    }
    return std::nullopt;
}

// Without a book service nothing in the reader draws with OpenGL, yet Qt's
// X11 plugin would set up OpenGL while the application starts, which loads
// the GPU driver: tens of megabytes and a quarter of a second on X11. Made
// before QApplication, this tells the plugin to leave OpenGL out;
// applicationMade takes the setting back once the plugin has read it, so that
// programs started from the reader (the browser) do not inherit it. With a
// service, the web engine (loaded when the pane first needs it) shares the
// application's OpenGL contexts, which must be asked for before QApplication.
class OpenGlLeftOut {
public:
    OpenGlLeftOut() : on_(!serviceConfigured(AppConfig()) && !qEnvironmentVariableIsSet(kGlIntegration))
    {
        if (on_) {
            qputenv(kGlIntegration, "none");
            quiet_.emplace();
        } else {
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        }
    }

    void applicationMade()
    {
        if (on_) {
            qunsetenv(kGlIntegration);
            quiet_.reset();
        }
    }

private:
    static constexpr const char* kGlIntegration = "QT_XCB_GL_INTEGRATION";
    const bool on_;
    std::optional<QuietAboutOpenGl> quiet_;
};

// The arguments taken from the bytes themselves, once QApplication has
// taken its own options: a book's name that is not UTF-8 (GBK names from
// archives made on Windows) is kept whole (io::pathToWide).
QStringList wholeArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const bs::wstring wide = io::pathToWide(argv[i], std::strlen(argv[i]));
        arguments << QString::fromUtf16(wide.data(), qsizetype(wide.length()));
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("Paivo");
    QCoreApplication::setOrganizationName("Paivo");
    QCoreApplication::setApplicationVersion(QStringLiteral(PAIVO_VERSION));
    if (const std::optional<int> status = answerEarly(argc, argv))
        return *status;

    // Without a session bus, no D-Bus client of the reader (Qt's accessibility
    // bridge and menu bar among them) nor of a program it starts launches one
    // that would outlive it.
    platform::preventSessionBusLaunch();
    // Before anything is allocated in earnest.
    platform::returnLargeBlocksWhenFreed();

    OpenGlLeftOut openGl;
    QApplication application(argc, argv);
    openGl.applicationMade();
    QApplication::setDesktopFileName("paivo");
    const QStringList arguments = wholeArguments(argc, argv);
    QCommandLineParser parser;
    Options options;
    describe(parser, options);
    if (!parser.parse(arguments))
        return usageError(parser, parser.errorText());
    if (parser.positionalArguments().size() > 1)
        return usageError(parser, QStringLiteral("one book at a time"));

    FirstPageReporter reporter;
    if (parser.isSet(options.reportFirstPage))
        application.installEventFilter(&reporter);
    CPaivoApp app;
    if (!app.initInstance(parser.positionalArguments()))
        return 1;
    const int status = QApplication::exec();
    app.exitInstance();
    return status;
}
