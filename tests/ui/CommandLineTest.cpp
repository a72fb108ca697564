// The reader's command line: --help and --version answered without a display,
// wrong arguments refused with the usage, and a book that cannot be opened
// told in a message box (its name as plain text), the reader staying empty.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"

#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using testutil::TempDir;
using uitest::ReaderWindow;

TEST(CommandLine, HelpAndVersionNeedNoDisplayAndWrongArgumentsGiveTheUsage)
{
    const struct {
        QStringList arguments;
        int status;
        const char* out; // expected within standard output
        const char* err; // expected within standard error
    } cases[] = {
        {{"--help"}, 0, "--version", ""},
        {{"-h"}, 0, "[BOOK]", ""},
        {{"--version"}, 0, "paivo " PAIVO_VERSION "\n", ""},
        {{"--no-such-option"}, 2, "", "Unknown option 'no-such-option'"},
        {{"a.txt", "b.txt"}, 2, "", "one book at a time"},
    };
    for (const auto& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        QProcess reader;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Help and the version are answered without a display; the others
        // are refused once the toolkit has started.
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (c.status == 0)
            env.remove("QT_QPA_PLATFORM");
        else
            env.insert("QT_QPA_PLATFORM", "offscreen");
        reader.setProcessEnvironment(env);
        reader.start(PAIVO_APP, c.arguments);
        ASSERT_TRUE(reader.waitForFinished(20000)) << what;
        EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(reader.exitCode(), c.status) << what;
        const QString out = QString::fromLocal8Bit(reader.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(reader.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << what << ": " << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << what << ": " << err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(err.contains("Usage: paivo [options] [BOOK]")) << what;
        }
    }
}

TEST(CommandLine, ABookThatCannotBeOpenedIsToldAndTheReaderStaysEmpty)
{
    TempDir books;
    testutil::writeFile(books.file("locked.txt"), std::string("\xE6\xAD\xA3\xE6\x96\x87\n"));
    ::chmod(books.file("locked.txt").c_str(), 0);
    const bool canReadAnything = ::access(books.file("locked.txt").c_str(), R_OK) == 0; // root
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {books.file("missing.txt"), "文件不存在"},
        {books.path(), "这是一个文件夹"},
        {books.file("locked.txt"), "没有读取它的权限"},
        // A name that looks like markup is shown as it is spelt.
        {books.file("<b>x<br><font size=7>y.txt"), "文件不存在"},
    };
    for (const auto& c : cases) {
        if (canReadAnything && c.path == books.file("locked.txt"))
            continue;
        SCOPED_TRACE(c.path);
        QString told;
        Qt::TextFormat format = Qt::AutoText;
        uitest::answerNextModal<QMessageBox>([&](QMessageBox* box) {
            told = box->text();
            format = box->textFormat();
            box->accept();
        });
        ReaderWindow r({QString::fromStdString(c.path)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000));
        EXPECT_EQ(
            told,
            QString::fromUtf8("无法打开“%1”：%2。").arg(QString::fromStdString(c.path), QString::fromUtf8(c.reason)));
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_TRUE(theReader().book().title.empty());
        EXPECT_TRUE(theReader().renderer().lines.empty());
        EXPECT_TRUE(r.view()->isVisible());
    }
}
