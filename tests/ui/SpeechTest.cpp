// Reading aloud in the reader window, against a fake engine: the 朗读 entries
// (Options menu, toolbar, the view's menu, F5), the panel, the page and the
// highlight following the voice, Space and Esc, a failing engine giving one
// message while the reader goes on, and quitting while listening.

#include "FakeSpeechEngine.h"
#include "SpeechdSandbox.h"
#include "UiTestSupport.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "store/ReadingState.h"
#include "ui/Commands.h"
#include "ui/SpeechUi.h"

#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QToolBar>

#include <set>

#include <gtest/gtest.h>

using testutil::FakeSpeechEngine;
using uitest::ReaderWindow;

namespace {

// Installs a factory handing out one fake engine, reachable by the test.
class FakeEngineInstalled {
public:
    FakeEngineInstalled()
    {
        CSpeechUi::setEngineFactory([this](platform::SpeechPoster) {
            auto made = std::make_unique<FakeSpeechEngine>();
            engine = made.get();
            return made;
        });
    }
    ~FakeEngineInstalled() { CSpeechUi::setEngineFactory(nullptr); }

    FakeSpeechEngine* engine = nullptr;
};

QAction* actionWithId(QWidget* menuOrBar, int id)
{
    for (QAction* a : menuOrBar->findChildren<QAction*>())
        if (a->data().toInt() == id)
            return a;
    for (QAction* a : menuOrBar->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

std::string openBook(ReaderWindow& r, const testutil::TempDir& dir, const char* name)
{
    const std::string path = testutil::copyBook(dir, name);
    theReader().book().openBook(io::utf8ToWideString(path.c_str()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !theReader().renderer().lines.empty(); }, 5000));
    (void)r;
    return path;
}

} // namespace

TEST(Speech, ReadAloudEntriesAndTheirKey)
{
    FakeEngineInstalled fake;
    ReaderWindow r;
    CMainFrame* frame = r.frame();
    QMenu* options = nullptr;
    for (QAction* a : frame->menuBar()->actions())
        if (a->text().startsWith(QString::fromUtf8("选项")))
            options = a->menu();
    ASSERT_NE(options, nullptr);
    QAction* read = actionWithId(options, cmd::ReadAloud);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(actionWithId(frame->findChild<QToolBar*>("toolBar"), cmd::ReadAloud), read);
    std::unique_ptr<QMenu> context(frame->view()->buildContextMenu());
    QAction* inMenu = actionWithId(context.get(), cmd::ReadAloud);
    ASSERT_NE(inMenu, nullptr);
    EXPECT_FALSE(inMenu->isEnabled()) << "no book yet";
    // F5 clashes with no other shortcut of the window.
    int f5 = 0;
    for (QAction* a : frame->findChildren<QAction*>())
        f5 += a->shortcut() == QKeySequence(Qt::Key_F5) ? 1 : 0;
    EXPECT_EQ(f5, 1);

    // Without a book, 朗读 has nothing to read: a word in the status bar.
    frame->view()->setFocus();
    QTest::keyClick(frame->view(), Qt::Key_F5);
    EXPECT_FALSE(frame->speechUi()->active());
    EXPECT_FALSE(frame->speechUi()->panel()->isVisible());
}

TEST(Speech, ThePageAndHighlightFollowTheVoiceAndSpaceEscWork)
{
    FakeEngineInstalled fake;
    ReaderWindow r;
    testutil::TempDir dir;
    openBook(r, dir, "xiyouji_gb18030.txt");
    CPaivoView* view = r.view();
    PageRenderer& renderer = theReader().renderer();
    view->setFocus();
    const int firstPage = renderer.pageStart;

    QTest::keyClick(view, Qt::Key_F5);
    ASSERT_NE(fake.engine, nullptr);
    CSpeechUi* speech = r.frame()->speechUi();
    EXPECT_TRUE(speech->active());
    EXPECT_TRUE(speech->readAloudAction()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return speech->panel()->isVisible(); }, 2000));
    fake.engine->ready();
    ASSERT_FALSE(fake.engine->texts.empty());

    // Sentences are heard: the first is highlighted on the page on screen.
    ASSERT_TRUE(fake.engine->step());
    EXPECT_EQ(renderer.pageStart, firstPage);
    EXPECT_LT(theReader().spoken().start(), theReader().spoken().end());
    const QRgb highlight = [] {
        const platform::ColorRef c = SpokenMark::colorFor(theReader().renderer().backColor);
        return qRgb(platform::redOf(c), platform::greenOf(c), platform::blueOf(c));
    }();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage page = uitest::grabView(view);
            return uitest::countPixels(page, page.rect(), highlight) > 100;
        },
        2000));

    // On through the pages: the page on screen always holds (part of) the
    // sentence being spoken.
    while (renderer.pageStart == firstPage)
        ASSERT_TRUE(fake.engine->step());
    EXPECT_LT(renderer.pageStart, theReader().spoken().end());
    EXPECT_LT(theReader().spoken().start(), renderer.pageEnd);

    // Space pauses and resumes instead of paging; Esc stops.
    const int page = renderer.pageStart;
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(fake.engine->calls.back(), "pause");
    EXPECT_EQ(renderer.pageStart, page);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(fake.engine->calls.back(), "resume");
    // The rate from the panel, at the next sentence.
    auto* rate = speech->panel()->findChild<QSlider*>("speechRate");
    ASSERT_NE(rate, nullptr);
    rate->setValue(30);
    EXPECT_EQ(fake.engine->calls.back(), "rate 30");
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(speech->active());
    EXPECT_EQ(fake.engine->calls.back(), "cancel");
    EXPECT_FALSE(speech->readAloudAction()->isChecked());
    EXPECT_FALSE(speech->panel()->isVisible());
    EXPECT_EQ(theReader().spoken().end(), 0);
    EXPECT_EQ(renderer.pageStart, page) << "the page stays where the voice was";
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_NE(renderer.pageStart, page) << "Space pages again";
}

TEST(Speech, AFailingEngineGivesOneMessageAndTheReaderGoesOn)
{
    FakeEngineInstalled fake;
    ReaderWindow r;
    testutil::TempDir dir;
    openBook(r, dir, "aqzhengzhuan_pg25332.txt");
    CPaivoView* view = r.view();
    view->setFocus();
    CSpeechUi* speech = r.frame()->speechUi();

    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClick(view, Qt::Key_F5);
        ASSERT_TRUE(speech->active());
        fake.engine->events->engineFailed(bs::wstring(u"无法启动朗读引擎"));
        EXPECT_FALSE(speech->active());
    }
    const auto boxes = r.frame()->findChildren<QMessageBox*>("speechFailure");
    ASSERT_EQ(boxes.size(), 1) << "one message, however often it failed";
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_TRUE(boxes[0]->text().contains(QString::fromUtf8("无法启动朗读引擎")));
    EXPECT_FALSE(boxes[0]->isModal());

    // The reader pages on.
    const int page = theReader().renderer().pageStart;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_NE(theReader().renderer().pageStart, page);
    boxes[0]->close();
}

TEST(Speech, QuittingWhileListeningReopensAtTheSentenceSpoken)
{
    FakeEngineInstalled fake;
    testutil::TempDir dir;
    const std::string path = testutil::copyBook(dir, "hongloumeng_pg24264.txt");
    int spokenPage = -1;
    bs::wstring root;
    {
        ReaderWindow r({QString::fromStdString(path)});
        ASSERT_TRUE(QTest::qWaitFor([] { return !theReader().renderer().lines.empty(); }, 5000));
        r.view()->setFocus();
        QTest::keyClick(r.view(), Qt::Key_F5);
        fake.engine->ready();
        PageRenderer& renderer = theReader().renderer();
        const int first = renderer.pageStart;
        for (int pages = 0; pages < 3;) {
            const int before = renderer.pageStart;
            ASSERT_TRUE(fake.engine->step());
            pages += renderer.pageStart != before ? 1 : 0;
        }
        ASSERT_GT(renderer.pageStart, first);
        spokenPage = renderer.pageStart;
        ASSERT_LT(spokenPage, theReader().spoken().end()) << "the page holds the sentence spoken";
        r.quit();
        // The next start reads the position from the reading-state file.
        int reopened = -1;
        loadReadingState(io::utf8ToWideString(path.c_str()), reopened);
        EXPECT_EQ(reopened, spokenPage);
    }
}

TEST(Speech, TheRealEngineReadsAcrossChaptersWithNoAction)
{
    // speech-dispatcher with espeak-ng, audio into a null sink (taken as fast
    // as it is made): three short chapters read from the first page to the
    // end, the pages turning by themselves.
    testutil::SpeechdSandbox::forProcess();
    testutil::TempDir dir;
    std::string text;
    const char* chapters[] = {"第一回　灵根育孕源流出", "第二回　悟彻菩提真妙理", "第三回　四海千山皆拱伏"};
    for (const char* heading : chapters) {
        text += std::string(heading) + "\n";
        for (int i = 0; i < 6; ++i)
            text += "　　话表美猴王得了姓名，怡然踊跃。对菩提前作礼启谢。那祖师即命大众引孙悟空出二门外。\n";
    }
    const std::string path = dir.file("xiyou.txt");
    testutil::writeFile(path, text);
    ReaderWindow r({QString::fromStdString(path)});
    ASSERT_TRUE(QTest::qWaitFor([] { return !theReader().renderer().lines.empty(); }, 5000));
    ASSERT_EQ(theReader().chapters().chapterList().count(), 3u);
    r.view()->setFocus();
    QTest::keyClick(r.view(), Qt::Key_F5);
    CSpeechUi* speech = r.frame()->speechUi();
    ASSERT_TRUE(speech->active());

    std::set<int> pages;
    std::set<int> chaptersHeard;
    const bool ended = QTest::qWaitFor(
        [&] {
            const Sentence s = speech->controller()->current();
            if (s.end > s.start) {
                pages.insert(theReader().renderer().pageStart);
                chaptersHeard.insert(int(theReader().chapters().firstChapterAtOrAfter(s.start + 1)));
            }
            return !speech->active();
        },
        120000);
    ASSERT_TRUE(ended) << "still speaking";
    EXPECT_EQ(speech->controller()->lastStopReason(), SpeechController::StopReason::EndOfBook);
    EXPECT_EQ(chaptersHeard.size(), 3u);
    EXPECT_GT(pages.size(), 1u) << "the pages turned by themselves";
    EXPECT_TRUE(r.frame()->findChildren<QMessageBox*>("speechFailure").isEmpty());
}

TEST(Speech, VoicesAreListedWhenTheirListIsFirstOpened)
{
    FakeEngineInstalled fake;
    ReaderWindow r;
    testutil::TempDir dir;
    openBook(r, dir, "aqzhengzhuan_pg25332.txt");
    r.view()->setFocus();
    QTest::keyClick(r.view(), Qt::Key_F5);
    fake.engine->ready();
    EXPECT_EQ(fake.engine->countOf("list"), 0u) << "nothing listed before the list is opened";

    auto* voices = r.frame()->speechUi()->panel()->findChild<QComboBox*>("speechVoice");
    ASSERT_NE(voices, nullptr);
    voices->showPopup();
    voices->hidePopup();
    voices->showPopup();
    voices->hidePopup();
    EXPECT_EQ(fake.engine->countOf("list"), 1u);
    fake.engine->events->voicesListed(
        {{"English (America)", "en-us"}, {"Chinese (Mandarin, latin as Pinyin)", "cmn-latn-pinyin"}});
    ASSERT_EQ(voices->count(), 3);
    EXPECT_EQ(voices->itemData(1).toString(), QString("Chinese (Mandarin, latin as Pinyin)")) << "Chinese first";
    // Choosing one takes effect from the next sentence and is kept.
    voices->setCurrentIndex(1);
    emit voices->activated(1);
    EXPECT_EQ(fake.engine->calls.back(), "voice Chinese (Mandarin, latin as Pinyin)");
    EXPECT_EQ(r.frame()->speechUi()->controller()->voice(), "Chinese (Mandarin, latin as Pinyin)");
    QSettings settings("Paivo", "Paivo");
    EXPECT_EQ(settings.value("speech/voice").toString(), QString("Chinese (Mandarin, latin as Pinyin)"));
    settings.remove("speech/voice");
}
