// The recommended-books pane against a local stand-in for the book service:
// the title code, the index page at creation (after the window's first
// paint), the search page after an open, a mode switch and a burst of
// resizes, no request without a book, the custom window title one second
// after start, and status texts kept out of the status bar.

#include "ServiceServer.h"
#include "WebReader.h"

#include "book/BookText.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "ui/Commands.h"
#include "web/ServiceAddress.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using testutil::TempDir;
using testutil::U;
using testutil::W;

namespace {

using Clock = ServiceServer::Clock;

const QString kIndex = QStringLiteral("web/softindex");
const QString kSearch = QStringLiteral("web/sschbooks");

// A little more than the refresh timer's second, for timers that must not fire.
constexpr int kQuietMs = 1500;

long long msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

std::string writeBook(const TempDir& dir, const std::string& name)
{
    testutil::writeFile(dir.file(name), std::string("\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\n正文一行。\n"));
    return dir.file(name);
}

bool waitForTitle(const char* title)
{
    return QTest::qWaitFor([&] { return U(theReader().book().title) == title; }, 5000);
}

void switchMode(CPaivoView* view)
{
    std::unique_ptr<QMenu> menu(view->buildContextMenu());
    for (QAction* a : menu->actions())
        if (a->data().toInt() == cmd::ToggleMode)
            a->trigger();
}

} // namespace

TEST(TitleCode, FourBase32DigitsPerUnitLeastSignificantFirst)
{
    const char16_t surrogatePair[] = {0xD83D, 0xDCD6, 0};
    const struct {
        const char16_t* title;
        const char* code;
    } cases[] = {
        {u"", ""},           {u"abc", "130023003300"},    {u"小说", "F0N0KV21"},
        {u"\u7FFF", "VVV0"}, {u"\u8000", "0001"},         // the first unit whose last digit is 1
        {u"\uFFFF", "VVV1"}, {surrogatePair, "T1M1M6N1"}, // each unit of the pair on its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(encodeTitle(bs::wstring(c.title))), c.code) << c.code;
}

TEST(TitleCode, SearchAddressKeepsThePrefixItBuiltFirst)
{
    AppConfig config;
    config.serviceBase = W("http://127.0.0.1:1/novel/");
    EXPECT_EQ(U(indexAddress(config)), "http://127.0.0.1:1/novel/web/softindex");
    EXPECT_EQ(U(searchAddress(config, W("abc"), 300, false)),
              "http://127.0.0.1:1/novel/web/sschbooks?title=130023003300&w=300&ym=0");
    EXPECT_EQ(U(config.searchPrefix), "http://127.0.0.1:1/novel/web/sschbooks?title=");
    config.serviceBase = W("http://127.0.0.1:2/novel/");
    EXPECT_EQ(U(searchAddress(config, u"", 0, true)), "http://127.0.0.1:1/novel/web/sschbooks?title=&w=0&ym=1");
}

TEST(WebPane, TheEngineStartsAfterTheFirstPaintAndLoadsTheIndexOnce)
{
    ServiceServer server;
    // Whether the engine's view existed when the reading view first painted.
    struct FirstPaint : QObject {
        bool seen = false;
        bool engineThere = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (!seen && event->type() == QEvent::Paint && watched->objectName() == "readingView") {
                seen = true;
                engineThere = static_cast<QWidget*>(watched)->window()->findChild<QWidget*>(
                                  QStringLiteral("webView")) != nullptr;
            }
            return false;
        }
    } firstPaint;
    qApp->installEventFilter(&firstPaint);
    WebReader r(server.base());
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaint.seen; }, 5000));
    qApp->removeEventFilter(&firstPaint);
    EXPECT_FALSE(firstPaint.engineThere);

    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->webView() != nullptr; }, 5000));
    QWidget* web = r.pane()->webView();
    EXPECT_EQ(r.pane()->child(), web);
    EXPECT_EQ(web->geometry(), QRect(1, 1, r.pane()->width() - 2, r.pane()->height() - 2));
    ASSERT_TRUE(server.waitForRequests(kIndex, 1));
    EXPECT_EQ(server.requestsFor(kIndex)[0].target, "/novel/web/softindex");
    EXPECT_TRUE(QTest::qWaitFor([&] { return web->property("title").toString() == QString::fromUtf8("书城"); }, 10000));

    // Giving the pane the focus puts it into the engine's view.
    r.pane()->setFocus();
    const QWidget* focused = r.frame()->focusWidget();
    EXPECT_TRUE(focused == web || web->isAncestorOf(focused));
    QTest::qWait(kQuietMs);
    EXPECT_EQ(server.requestsFor(kIndex).size(), 1u);
    EXPECT_TRUE(server.requestsFor(kSearch).empty());
}

TEST(WebPane, OpenAndModeSwitchLoadTheSearchPageASecondLater)
{
    TempDir books;
    const struct {
        const char* file;
        const char* title;
        const char* code;
    } cases[] = {{"abc.txt", "abc", "130023003300"}, {"小说.txt", "小说", "F0N0KV21"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ServiceServer server;
        WebReader r(server.base());
        ASSERT_TRUE(r.setPaneWidth(300));
        ASSERT_TRUE(server.waitForRequests(kIndex, 1));
        const QString prefix = "/novel/web/sschbooks?title=" + QString::fromLatin1(c.code);

        const Clock::time_point opened = Clock::now();
        r.dropBook(writeBook(books, c.file));
        ASSERT_TRUE(waitForTitle(c.title));
        ASSERT_TRUE(server.waitForRequests(kSearch, 1));
        EXPECT_EQ(server.requestsFor(kSearch)[0].target, prefix + "&w=300&ym=0");
        EXPECT_GE(msBetween(opened, server.requestsFor(kSearch)[0].at), 900);

        const Clock::time_point switched = Clock::now();
        switchMode(r.view());
        ASSERT_EQ(theReader().config().nightMode, 1);
        ASSERT_TRUE(server.waitForRequests(kSearch, 2));
        EXPECT_EQ(server.requestsFor(kSearch)[1].target, prefix + "&w=300&ym=1");
        EXPECT_GE(msBetween(switched, server.requestsFor(kSearch)[1].at), 900);
        EXPECT_EQ(server.requestsFor(kIndex).size(), 1u);
    }
}

TEST(WebPane, ABurstOfResizesGivesOneNavigationASecondAfterTheLast)
{
    ServiceServer server;
    TempDir books;
    WebReader r(server.base(), {{QString::fromStdString(writeBook(books, "abc.txt"))}, {}});
    ASSERT_TRUE(waitForTitle("abc"));
    ASSERT_TRUE(server.waitForRequests(kSearch, 1));

    // Four drags of the divider within half a second, each resizing the view.
    const int viewWidth = r.view()->width();
    Clock::time_point last;
    for (int width : {310, 330, 350, 370}) {
        ASSERT_TRUE(r.setPaneWidth(width));
        last = Clock::now();
        QTest::qWait(120);
    }
    EXPECT_NE(r.view()->width(), viewWidth);
    ASSERT_TRUE(server.waitForRequests(kSearch, 2));
    QTest::qWait(kQuietMs);
    const auto searches = server.requestsFor(kSearch);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_EQ(searches[1].target, "/novel/web/sschbooks?title=130023003300&w=370&ym=0");
    EXPECT_GE(msBetween(last, searches[1].at), 900);
    EXPECT_LE(msBetween(last, searches[1].at), 3000);
}

TEST(WebPane, ARefreshWithoutABookRequestsNothingAndStops)
{
    ServiceServer server;
    WebReader r(server.base());
    ASSERT_TRUE(server.waitForRequests(kIndex, 1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return r.pane()->webView() && !r.pane()->webView()->property("url").toUrl().isEmpty(); }));
    const QUrl index = r.pane()->webView()->property("url").toUrl();

    ASSERT_TRUE(r.setPaneWidth(340)); // resizes the view: the refresh timer starts
    ASSERT_TRUE(r.view()->webRefreshTimer().isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !r.view()->webRefreshTimer().isActive(); }, 3000));
    QTest::qWait(kQuietMs);
    EXPECT_FALSE(r.view()->webRefreshTimer().isActive());
    EXPECT_TRUE(server.requestsFor(kSearch).empty());
    EXPECT_EQ(server.requestsFor(kIndex).size(), 1u);
    EXPECT_EQ(r.pane()->webView()->property("url").toUrl(), index);
}

TEST(WebPane, StatusTextsOfThePageStayOutOfTheStatusBar)
{
    ServiceServer server;
    TempDir books;
    WebReader r(server.base(), {{QString::fromStdString(writeBook(books, "abc.txt"))}, {}});
    ASSERT_TRUE(waitForTitle("abc"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->webView() != nullptr; }, 5000));
    QWidget* web = r.pane()->webView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return web->property("title").toString() == QString::fromUtf8("书城"); }, 10000));
    const QString reading = r.frame()->statusLabel()->text();
    ASSERT_FALSE(reading.isEmpty());

    // Hovering the page's link, and a status tip from the engine's own widget.
    QWidget* surface = web->focusProxy() ? web->focusProxy() : web;
    QTest::mouseMove(surface, QPoint(40, 10));
    QStatusTipEvent tip(QStringLiteral("http://127.0.0.1/novel/web/link"));
    QApplication::sendEvent(surface, &tip);
    QTest::qWait(200);
    EXPECT_TRUE(r.frame()->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(r.frame()->statusLabel()->text(), reading);
    EXPECT_TRUE(r.frame()->statusLabel()->isVisible());
}

TEST(TitleTimer, ACustomTitleReplacesTheCaptionASecondAfterStart)
{
    ServiceServer server;
    const QString byFramework = QString::fromUtf8("墨舟TXT阅读器 - 开心墨舟每一天");
    // Every caption the frame shows, with the time it took it.
    struct Captions : QObject {
        std::vector<std::pair<Clock::time_point, QString>> seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::WindowTitleChange && watched->objectName() == "mainFrame")
                seen.emplace_back(Clock::now(), static_cast<QWidget*>(watched)->windowTitle());
            return false;
        }
    };
    for (const QString& custom : {QString::fromUtf8("我的书房"), QString()}) {
        SCOPED_TRACE(custom.toStdString());
        Captions captions;
        qApp->installEventFilter(&captions);
        const Clock::time_point start = Clock::now();
        WebReader r(server.base(), {{}, custom});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !r.view()->titleTimer().isActive(); }, 3000));
        qApp->removeEventFilter(&captions);
        ASSERT_FALSE(captions.seen.empty());
        EXPECT_EQ(captions.seen.front().second, byFramework);
        EXPECT_EQ(r.frame()->windowTitle(), custom.isEmpty() ? byFramework : custom);
        for (const auto& [at, caption] : captions.seen)
            EXPECT_TRUE(caption == byFramework || msBetween(start, at) >= 900) << caption.toStdString();
    }
}
