// The web pane tests' own main. The web engine does not run on the offscreen
// platform, so this binary runs on X: when the process has no display it
// starts a private Xvfb (display number chosen by the server) and stops it at
// exit. One QApplication for the whole binary, the toolkit's settings and the
// engine's files in temporary folders, and the engine kept quiet on a machine
// whose only network is the loopback.

#include "TestUtil.h"
#include "web/WebEngineModule.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PrivateXServer {
public:
    // Starts Xvfb and points DISPLAY at it; false when it did not come up.
    bool start()
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the tests, even after a crash
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (pid_ < 0) {
            ::close(ready[0]);
            return false;
        }
        // The server writes its display number and a line feed once it accepts clients.
        std::string number;
        char c;
        while (::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty())
            return false;
        qputenv("DISPLAY", QByteArray(":") + number.c_str());
        return true;
    }

    ~PrivateXServer()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

void appendEngineFlags()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The engine's sandbox refuses to run as root (containers, CI).
    if (::geteuid() == 0)
        flags += " --no-sandbox";
    flags += " --disable-background-networking --disable-component-update --disable-domain-reliability"
             " --no-proxy-server --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateXServer xserver;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !xserver.start()) {
        std::fprintf(stderr, "web_tests: no display and Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    appendEngineFlags();
    testutil::TempDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, home.path().c_str());
    // As the reader does with a book service: the engine, loaded later, shares
    // the application's OpenGL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    setWebEngineModule(QStringLiteral(PAIVO_WEB_ENGINE_MODULE));
    return RUN_ALL_TESTS();
}
