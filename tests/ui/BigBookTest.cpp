// A big book loading in the background: the window shows its page as soon as
// that part is read, and pages, lists chapters, closes and opens another book
// while the rest loads. The load is held at a gate, so that each step happens
// at a known point of it.

#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/ReadingStats.h"
#include "ui/ChapterView.h"
#include "ui/FindBar.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testutil::TempDir;
using uitest::ReaderOn;

namespace {

// About 6 MB of GB18030 in 700 chapters: loaded in the background.
std::string bigBook() { return testutil::chapteredGb18030Book(700); }

QString status(CMainFrame* frame) { return frame->statusLabel()->text(); }
int chaptersListed(CMainFrame* frame) { return int(frame->chapterView()->model().chapterCount()); }

class BigBookLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        big = books.file("big.txt");
        const std::string bytes = bigBook();
        bigSize = int64_t(bytes.size());
        testutil::writeFile(big, bytes);
        small = books.file("small.txt");
        testutil::writeFile(small, "\xEF\xBB\xBF第一章 开始\n短短的一本书。\n第二章 结束\n完。\n");
    }
    // Starts loading the big book, held after its first bytes.
    std::shared_ptr<LoadGate> openHeld(int64_t allowed)
    {
        auto gate = std::make_shared<LoadGate>();
        gate->allow(allowed);
        theReader().book().openOptions.gate = gate;
        EXPECT_TRUE(theReader().book().startOpening(testutil::W(big.c_str())));
        return gate;
    }
    // Lets the load go on to allowed bytes and waits until the window has
    // taken all the text read up to there.
    void loadUpTo(LoadGate& gate, int64_t allowed)
    {
        gate.allow(allowed);
        const BookText& book = theReader().book();
        const double share = double(allowed) / double(bigSize);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !book.loading() || book.loadedShare() >= share; }, 10000));
        QTest::qWait(50); // the view's poll takes it
    }

    TempDir books;
    TempDir data;
    std::string big;
    int64_t bigSize = 0;
    std::string small;
};

} // namespace

TEST_F(BigBookLoad, PagesChaptersAndAJumpWorkWhileItLoadsAndThePlaceIsKept)
{
    int turnedTo = 0;
    {
        ReaderOn reader(data);
        // A reading speed is known: the status line tells the time left.
        theReader().session().readingStats().add(testutil::W("OTHER"), 60000, 900, 20000);
        PageRenderer& renderer = theReader().renderer();
        BookText& book = theReader().book();
        auto gate = openHeld(0);
        loadUpTo(*gate, 1 << 20);
        // The first page is shown from the first megabyte, the rest still to
        // come: the thin line and the status line say so.
        ASSERT_FALSE(renderer.lines.empty());
        EXPECT_TRUE(book.loading());
        EXPECT_EQ(renderer.pageStart, 0);
        EXPECT_TRUE(status(reader.frame()).contains(QString::fromUtf8("正在载入")));
        // The time left for the whole book waits for its end to be known.
        EXPECT_FALSE(status(reader.frame()).contains(QString::fromUtf8("全书约")));
        EXPECT_EQ(chaptersListed(reader.frame()), 0);

        // Pages turn at once.
        CPaivoView* view = reader.frame()->view();
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_GT(renderer.pageStart, 0);
        EXPECT_TRUE(book.loading());
        turnedTo = renderer.pageStart;

        // A jump past what has loaded waits for it, and says so.
        const int far = int(book.text.length()) * 3;
        theReader().session().goTo(far);
        EXPECT_EQ(renderer.pageStart, turnedTo);
        EXPECT_TRUE(theReader().session().waitingForLoad());
        QTest::qWait(30);
        EXPECT_TRUE(status(reader.frame()).contains(QString::fromUtf8("请稍候")));
        loadUpTo(*gate, int64_t(4) << 20);
        ASSERT_NE(renderer.pageStart, turnedTo);
        EXPECT_LE(renderer.pageStart, far);
        EXPECT_GT(renderer.pageEnd, far);
        EXPECT_TRUE(book.loading());
        theReader().session().goBack();
        EXPECT_EQ(renderer.pageStart, turnedTo);

        // The chapters found so far are listed, and the pane takes the reader
        // to one of them.
        const ChapterEntries& found = book.chapters().chapterList();
        ASSERT_GT(found.count(), 1u);
        EXPECT_LT(found.count(), 700u);
        EXPECT_LT(found[found.count() - 1].offset, int(book.text.length()));
        EXPECT_EQ(chaptersListed(reader.frame()), int(found.count()));
        const int chapter = found[found.count() / 2].offset;
        reader.frame()->chapterTree()->setCurrentIndex(
            reader.frame()->chapterView()->model().chapterIndex(found.count() / 2));
        EXPECT_EQ(renderer.pageStart, chapter);
        theReader().session().goBack();
        EXPECT_EQ(renderer.pageStart, turnedTo);

        // Once loaded the chapters are listed and the page stays.
        gate->openFully();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !book.loading(); }, 10000));
        QTest::qWait(30);
        EXPECT_EQ(book.chapters().chapterList().count(), 700u);
        EXPECT_GT(chaptersListed(reader.frame()), 0);
        EXPECT_EQ(renderer.pageStart, turnedTo);
        EXPECT_FALSE(status(reader.frame()).contains(QString::fromUtf8("正在载入")));
        EXPECT_TRUE(status(reader.frame()).contains(QString::fromUtf8("全书约")))
            << status(reader.frame()).toStdString();
        reader.quit();
    }
    // Reopened, it shows the page it was left at, held or not.
    ReaderOn reader(data);
    auto gate = openHeld(1 << 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theReader().renderer().lines.empty(); }, 5000));
    EXPECT_EQ(theReader().renderer().pageStart, turnedTo);
    gate->openFully();
    reader.quit();
}

TEST_F(BigBookLoad, AnotherBookOrClosingCancelsTheLoadAndKeepsTheShownPlace)
{
    int turnedTo = 0;
    {
        ReaderOn reader(data);
        PageRenderer& renderer = theReader().renderer();
        BookText& book = theReader().book();
        openHeld(1 << 20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.lines.empty(); }, 5000));
        QTest::keyClick(reader.frame()->view(), Qt::Key_Space);
        turnedTo = renderer.pageStart;
        ASSERT_GT(turnedTo, 0);
        ASSERT_TRUE(book.startOpening(testutil::W(small.c_str())));
        EXPECT_FALSE(book.loading());
        EXPECT_EQ(book.title, testutil::W("small"));
        EXPECT_EQ(book.chapters().chapterList().count(), 2u);
        EXPECT_EQ(renderer.pageStart, 0);
        QTest::qWait(30);
        EXPECT_EQ(chaptersListed(reader.frame()), 2);

        // Back to the big book, held at its start: closing the window while
        // it loads ends the load and keeps the place it was left at.
        openHeld(1 << 20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.lines.empty() && book.title == testutil::W("big"); }, 5000));
        EXPECT_EQ(renderer.pageStart, turnedTo);
        QTest::keyClick(reader.frame()->view(), Qt::Key_Space);
        turnedTo = renderer.pageStart;
        EXPECT_TRUE(book.loading());
        reader.quit();
    }
    ReaderOn reader(data);
    auto gate = openHeld(int64_t(1) << 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theReader().book().loading(); }, 10000));
    EXPECT_EQ(theReader().renderer().pageStart, turnedTo);
    reader.quit();
}

// A search while the book loads finds what has loaded at once, waits for
// the rest and goes on through it: the counter says more may come until the
// whole book is searched.
TEST_F(BigBookLoad, ASearchFindsWhatHasLoadedAndGoesOnAsTheRestComes)
{
    ReaderOn reader(data);
    BookText& book = theReader().book();
    const BookSearch& search = theReader().search();
    auto gate = openHeld(0);
    loadUpTo(*gate, 2 << 20);
    ASSERT_TRUE(book.loading());
    FindBar* bar = reader.frame()->findBar();
    bar->open();
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("风起"));
    QApplication::sendEvent(bar->edit(), &typed);
    // Every heading holds it once: the hits are the headings loaded.
    auto headingsLoaded = [&] {
        uint32_t n = 0;
        const bs::wstring what = testutil::W("风起");
        for (uint32_t i = 0; i + 1 < book.text.length(); ++i)
            n += book.text[i] == what[0] && book.text[i + 1] == what[1] ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.searched() == book.text.length(); }, 10000));
    const uint32_t early = search.hits().count();
    EXPECT_GT(early, 10u);
    EXPECT_EQ(early, headingsLoaded());
    EXPECT_TRUE(search.running());
    EXPECT_TRUE(bar->counter()->text().endsWith(QChar(0x2026))) << bar->counter()->text().toStdString();

    loadUpTo(*gate, 4 << 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search.searched() == book.text.length(); }, 10000));
    EXPECT_GT(search.hits().count(), early);
    EXPECT_EQ(search.hits().count(), headingsLoaded());

    gate->openFully();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !book.loading() && !search.running(); }, 10000));
    EXPECT_EQ(search.hits().count(), 700u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->counter()->text().endsWith(QStringLiteral("/700")); }, 5000))
        << bar->counter()->text().toStdString();
    reader.quit();
}

// Another encoding reads the book again in the background. The old place
// means nothing in the new text: no page shows until the whole text is in,
// the status line says the reader waits, and the page then shows at the same
// share of the book. Closing meanwhile keeps that share, estimated.
TEST_F(BigBookLoad, AnotherEncodingReadsItAgainInTheBackgroundAtTheSameShare)
{
    double share = 0;
    {
        ReaderOn reader(data);
        PageRenderer& renderer = theReader().renderer();
        BookText& book = theReader().book();
        openHeld(int64_t(1) << 40);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !book.loading(); }, 10000));
        theReader().session().goTo(int(book.text.length() / 3));
        share = double(renderer.pageStart) / double(book.text.length());
        ASSERT_GT(share, 0.2);

        for (const Encoding encoding : {Encoding::Big5, Encoding::Gb18030}) {
            SCOPED_TRACE(int(encoding));
            auto gate = std::make_shared<LoadGate>();
            gate->allow(1 << 20);
            book.openOptions.gate = gate;
            ASSERT_TRUE(theReader().session().chooseEncoding(encoding));
            EXPECT_TRUE(book.loading());
            QTest::qWait(50);
            EXPECT_TRUE(renderer.lines.empty()) << "no page of the old place over the new text";
            EXPECT_EQ(QString::fromUtf16(renderer.pageMessage()), QString::fromUtf8("正在载入…")) << "not its end";
            EXPECT_TRUE(theReader().session().waitingForLoad());
            EXPECT_TRUE(status(reader.frame()).contains(QString::fromUtf8("请稍候")))
                << status(reader.frame()).toStdString();
            gate->openFully();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !book.loading(); }, 10000));
            EXPECT_EQ(book.loadedEncoding(), encoding);
            ASSERT_FALSE(renderer.lines.empty());
            EXPECT_NEAR(double(renderer.pageStart) / double(book.text.length()), share, 0.01);
            EXPECT_EQ(book.text[uint32_t(renderer.pageStart) - 1], u'\n') << "at the start of its line";
            EXPECT_FALSE(theReader().session().waitingForLoad());
            share = double(renderer.pageStart) / double(book.text.length());
        }

        // Read as Big5 again and closed before it has loaded.
        auto gate = std::make_shared<LoadGate>();
        gate->allow(int64_t(2) << 20);
        book.openOptions.gate = gate;
        ASSERT_TRUE(theReader().session().chooseEncoding(Encoding::Big5));
        loadUpTo(*gate, int64_t(2) << 20);
        EXPECT_TRUE(renderer.lines.empty());
        reader.quit();
    }
    ReaderOn reader(data);
    openHeld(int64_t(1) << 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !theReader().book().loading(); }, 10000));
    EXPECT_EQ(theReader().book().loadedEncoding(), Encoding::Big5) << "the choice is kept with the book";
    EXPECT_NEAR(double(theReader().renderer().pageStart) / double(theReader().book().text.length()), share, 0.05);
    reader.quit();
}
