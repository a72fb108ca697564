// The web pane as a good neighbour: no engine at all without a book service,
// the window kept (not made anew) when the engine arrives, links handed to
// the system's browser, and the book card with the reason in place of the
// engine's error page when the service stops answering.

#include "ServiceServer.h"
#include "web/WebEngineModule.h"
#include "WebReader.h"

#include "book/BookText.h"
#include "session/Reader.h"
#include "web/BookCard.h"

#include <QDesktopServices>
#include <QFile>
#include <QPlatformSurfaceEvent>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

using testutil::TempDir;
using testutil::U;

namespace {

const QString kIndex = QStringLiteral("web/softindex");
const QString kSearch = QStringLiteral("web/sschbooks");
const QString kPlaceholder = QStringLiteral("http://books.paivo.invalid/novel/");

// The files mapped into this process.
QString mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}

bool waitForPage(QWidget* web)
{
    return QTest::qWaitFor([&] { return web->property("title").toString() == QString::fromUtf8("书城"); }, 10000);
}

// Takes the addresses the reader hands to the system's browser.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    BrowserStandIn()
    {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~BrowserStandIn() override
    {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

} // namespace

// ctest runs this in a process of its own: an engine started by an earlier
// test of the same process would keep its helpers.
TEST(NoService, TheCardShowsAndNoEngineProcessStarts)
{
    if (WebReader::engineProcessCount() > 0)
        GTEST_SKIP() << "an engine already runs in this process; run NoService.* alone";
    TempDir books;
    const std::string book = testutil::copyBook(books, "aqzhengzhuan_pg25332.txt");
    WebReader r(kPlaceholder, {{QString::fromStdString(book)}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return U(theReader().book().title) == "aqzhengzhuan_pg25332"; }, 5000));
    // Past the first paint and the web refresh a second after the open.
    QTest::qWait(2500);
    EXPECT_EQ(r.pane()->webView(), nullptr);
    ASSERT_NE(r.pane()->card(), nullptr);
    EXPECT_EQ(r.pane()->child(), r.pane()->card());
    EXPECT_TRUE(r.pane()->card()->isVisible());
    EXPECT_EQ(r.pane()->card()->value("title"), "aqzhengzhuan_pg25332");
    EXPECT_EQ(WebReader::engineProcessCount(), 0);
    // Nor are the engine's libraries ever loaded.
    EXPECT_FALSE(webEngineModuleLoaded());
    for (const char* library : {"libQt6WebEngineCore", "libQt6Quick"})
        EXPECT_EQ(mappedLibraries().indexOf(QLatin1String(library)), -1) << library;
}

TEST(WebPane, TheWindowIsNotMadeAnewWhenTheEngineArrives)
{
    ServiceServer server;
    // Counts the native window's surfaces going away.
    struct SurfaceWatch : QObject {
        int destroyed = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::PlatformSurface &&
                static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                    QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                ++destroyed;
            return false;
        }
    } watch;
    WebReader r(server.base());
    QWindow* window = r.frame()->windowHandle();
    ASSERT_NE(window, nullptr);
    window->installEventFilter(&watch);
    const WId id = r.frame()->winId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->webView() != nullptr; }, 5000));
    ASSERT_TRUE(waitForPage(r.pane()->webView()));
    EXPECT_EQ(watch.destroyed, 0);
    EXPECT_EQ(r.frame()->windowHandle(), window);
    EXPECT_EQ(r.frame()->winId(), id);
    EXPECT_GT(WebReader::engineProcessCount(), 0);
}

TEST(WebPane, LinksOpenInTheSystemBrowser)
{
    ServiceServer server;
    BrowserStandIn browser;
    WebReader r(server.base());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->webView() != nullptr; }, 5000));
    QWidget* web = r.pane()->webView();
    ASSERT_TRUE(waitForPage(web));
    const QUrl index = web->property("url").toUrl();

    // The page is one link from edge to edge.
    QWidget* surface = web->focusProxy() ? web->focusProxy() : web;
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.opened.empty(); }, 5000));
    EXPECT_EQ(browser.opened[0].path(), "/novel/web/link");
    QTest::qWait(500);
    EXPECT_EQ(web->property("url").toUrl(), index);
    EXPECT_TRUE(server.requestsFor("web/link").empty());
}

TEST(WebPane, WhenTheServiceStopsAnsweringTheCardTellsWhyUntilItAnswersAgain)
{
    ServiceServer server;
    TempDir books;
    WebReader r(server.base());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->webView() != nullptr; }, 5000));
    QWidget* web = r.pane()->webView();
    ASSERT_TRUE(waitForPage(web));

    server.stop();
    r.dropBook(testutil::copyBook(books, "aqzhengzhuan_pg25332.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.pane()->card() && r.pane()->child() == r.pane()->card(); }, 10000));
    CBookCard* card = r.pane()->card();
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(web->isVisible());
    EXPECT_EQ(card->value("title"), "aqzhengzhuan_pg25332");
    EXPECT_TRUE(card->note().contains(QString::fromUtf8("推荐页未能载入"))) << card->note().toStdString();
    EXPECT_TRUE(card->note().contains("CONNECTION_REFUSED")) << card->note().toStdString();

    // Answering again: the next refresh brings the page back.
    ASSERT_TRUE(server.resume());
    ASSERT_TRUE(r.setPaneWidth(r.pane()->width() + 20));
    ASSERT_TRUE(server.waitForRequests(kSearch, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.pane()->child() == web && web->isVisible(); }, 10000));
    EXPECT_FALSE(card->isVisible());
}

#include "WebCardTest.moc"
