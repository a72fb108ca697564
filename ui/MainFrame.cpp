#include "ui/MainFrame.h"

#include "book/BookText.h"
#include "platform/qt/PaneFrame.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookList.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"
#include "ui/AutoTurnUi.h"
#include "ui/BookmarkView.h"
#include "ui/ChapterView.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/DlgFileInfo.h"
#include "ui/FileView.h"
#include "ui/FindBar.h"
#include "ui/PaivoView.h"
#include "ui/PaivoViewAccessible.h"
#include "ui/SearchResultsView.h"
#include "ui/SpeechUi.h"
#include "ui/ViewTree.h"
#include "web/RightWebView.h"
#include "web/ServiceAddress.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr platform::ColorRef kWhite = 0x00FFFFFF;
constexpr platform::ColorRef kBlack = 0x00000000;
constexpr int kLeftPaneWidth = 300;
constexpr int kCardPaneWidth = 240; // the web pane with the book card alone
constexpr int kPaneHeight = 200;
// How long a notice about the book stays in the status bar.
constexpr int kNoticeMs = 15000;
// The status bar's text while no prompt and no page status is shown.
const char* const kIdleText = "就绪";

QString u8(const char* s) { return QString::fromUtf8(s); }

// Each menu entry's status-bar prompt is that of its command (the toolbar's
// buttons share them); commands without one show none.
QAction* withPrompt(QAction* a, const char* text)
{
    a->setStatusTip(u8(text));
    return a;
}

QIcon themeIcon(const char* themeName, const char* fallback)
{
    return QIcon::fromTheme(QLatin1String(themeName), QIcon(QStringLiteral(":/icons/%1.png").arg(fallback)));
}

// Every button has a name for assistive technology, also one that shows no
// tooltip.
void nameButton(QToolBar* bar, QAction* action, const char* name)
{
    bar->widgetForAction(action)->setAccessibleName(u8(name));
}

} // namespace

// The icons live in the ui library's resources, which a static library must
// register by hand.
static void initUiResources() { Q_INIT_RESOURCE(resources); }

CMainFrame::CMainFrame(Reader& reader, QWidget* parent) : QMainWindow(parent), reader_(reader)
{
    initUiResources();
    installReadingViewAccessibility();
    setObjectName("mainFrame");
    setWindowIcon(QIcon(QStringLiteral(":/icons/paivo.png")));
    // The view first: its creation publishes it in AppConfig. The find bar
    // sits below it, so that the page shrinks while the bar is open and a
    // hit is never hidden under it.
    auto* centre = new QWidget(this);
    centre->setObjectName("readingArea");
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new CPaivoView(reader_, centre);
    findBar_ = new FindBar(reader_, view_, centre);
    column->addWidget(view_, 1);
    column->addWidget(findBar_);
    setCentralWidget(centre);
    speechUi_ = new CSpeechUi(reader_, this, view_);
    autoTurn_ = new CAutoTurnUi(reader_, this, view_, speechUi_);
    createMenus();
    createToolBar();
    createStatusBar();
    createPanes();
    connectSearch();
    connectView();
    reader_.events().subscribe(this);
    setWindowTitle(u8(texts::kFrameTitle) + " - " + u8(texts::kDocumentTitle));
    reader_.session().setWindowActive(true); // about to be shown as the active window
}

CMainFrame::~CMainFrame() { reader_.events().unsubscribe(this); }

int CMainFrame::webPaneWidthFor(int screenWidth, bool withService)
{
    // Without a service the pane holds only the book card: the page gets the room.
    return withService ? int((screenWidth - kLeftPaneWidth) * 0.4) : kCardPaneWidth;
}

// ---- Bars ----------------------------------------------------------------------

void CMainFrame::createMenus()
{
    createFileMenu();
    QMenu* options = menuBar()->addMenu(u8("选项(&E)"));
    options->addSeparator();
    withPrompt(options->addAction(u8("收藏(&V)"), view_, &CPaivoView::favourite), "收藏文件")
        ->setData(int(cmd::Favourite));
    options->addAction(u8("字体(&F)"), view_, &CPaivoView::chooseFontCommand)->setData(int(cmd::Font));
    options->addAction(speechUi_->readAloudAction());
    options->addAction(autoTurn_->action());
    withPrompt(options->addAction(u8("设置(&S)"), view_, &CPaivoView::settingsCommand), "系统设置")
        ->setData(int(cmd::Settings));
    withPrompt(options->addAction(u8("章节规则(&C)..."), this, [this] { showChapterRulesDialog(reader_, this); }),
               "选择识别章节的规则：智能识别、基本规则或自定义的正则表达式")
        ->setData(int(cmd::ChapterRules));
    withPrompt(options->addAction(u8("净化规则(&L)..."), this, [this] { showReplaceRulesDialog(reader_, this); }),
               "用替换规则清除书中的广告、网址等杂乱文字：只改变显示，不改动文件")
        ->setData(int(cmd::CleanRules));
    addScriptMenu(options);
    addReadingModeMenu(options);
    addTwoPagesMenu(options);
    options->addSeparator();
    addFindCommands(options);

    QMenu* help = menuBar()->addMenu(u8("帮助(&H)"));
    withPrompt(help->addAction(u8("关于墨舟TXT阅读器(&A)..."), this, &CMainFrame::aboutRequested),
               "显示程序信息、版本号和版权")
        ->setData(int(cmd::AppAbout));
}

void CMainFrame::createFileMenu()
{
    QMenu* file = menuBar()->addMenu(u8("文件(&F)"));
    QAction* open = withPrompt(file->addAction(u8("打开(&O)..."), view_, &CPaivoView::openCommand), "打开现有文档");
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    open->setData(int(cmd::FileOpen));
    withPrompt(file->addAction(u8("重新打开"), view_, [this] { view_->reopen(); }), "重新打开文件")
        ->setData(int(cmd::FileReopen));
    withPrompt(file->addAction(u8("退出(&X)"), this, &QWidget::close), "退出应用程序")->setData(int(cmd::AppExit));
}

// 简繁: the script pages are shown in; one of four, checked.
void CMainFrame::addScriptMenu(QMenu* options)
{
    QMenu* scripts = options->addMenu(u8("简繁转换(&T)"));
    auto* scriptGroup = new QActionGroup(scripts);
    const char* const prompts[] = {"按书的原文显示", "以简体字显示", "以台灣繁體字及用語顯示", "以香港繁體字顯示"};
    for (int i = 0; i < kScriptCount; ++i) {
        QAction* a = withPrompt(scripts->addAction(u8(texts::kScriptNames[i])), prompts[i]);
        a->setCheckable(true);
        a->setChecked(Script(i) == reader_.renderer().script());
        a->setData(int(cmd::ScriptOriginal) + i);
        scriptGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { showInScript(Script(i)); });
    }
}

// 双页: two pages side by side when the view is wide enough, always or never.
void CMainFrame::addTwoPagesMenu(QMenu* options)
{
    QMenu* menu = options->addMenu(u8("双页(&D)"));
    view_->addTwoPagesChoices(menu);
    // The page's menu chooses too: the check follows what is chosen.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions())
            a->setChecked(a->data().toInt() == int(cmd::TwoPagesAuto) + reader_.renderer().twoPages().mode);
    });
}

// 阅读方式: a page at a time, or scrolled on.
void CMainFrame::addReadingModeMenu(QMenu* options)
{
    QMenu* menu = options->addMenu(u8("阅读方式(&M)"));
    view_->addReadingModeChoices(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions()) {
            if (a->data().toInt() == int(cmd::ReadingModeThisBook)) {
                a->setChecked(reader_.bookHasOwnMode());
                a->setEnabled(!reader_.book().path.empty());
            } else if (a->isCheckable()) {
                a->setChecked(a->data().toInt() == int(cmd::ReadingPages) + reader_.renderer().readingMode().mode);
            }
        }
    });
}

// The find keys work from the page and from the bar alike.
void CMainFrame::addFindCommands(QMenu* options)
{
    const struct {
        const char* text;
        const char* prompt;
        QKeySequence keys;
        int id;
        void (FindBar::*slot)();
    } finds[] = {
        {"查找(&I)...", "在书中查找文字", QKeySequence(Qt::CTRL | Qt::Key_F), cmd::Find, &FindBar::open},
        {"查找下一个", "前往下一处查找结果", QKeySequence(Qt::Key_F3), cmd::FindNext, &FindBar::findNext},
        {"查找上一个", "前往上一处查找结果", QKeySequence(Qt::SHIFT | Qt::Key_F3), cmd::FindPrevious,
         &FindBar::findPrevious},
    };
    for (const auto& f : finds) {
        QAction* a = withPrompt(options->addAction(u8(f.text), findBar_, f.slot), f.prompt);
        a->setShortcut(f.keys);
        a->setData(f.id);
    }
}

void CMainFrame::createToolBar()
{
    QToolBar* bar = addToolBar(u8(texts::kToolbarTitle));
    bar->setObjectName("toolBar");
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    struct Button {
        const char* theme;
        const char* fallback;
        const char* prompt;  // status-bar prompt
        const char* tooltip; // empty: none
        const char* name;    // accessible name
        int id;
    };
    auto add = [&](const Button& b, auto slot) {
        QAction* a = bar->addAction(themeIcon(b.theme, b.fallback), u8(b.tooltip), view_, slot);
        a->setStatusTip(u8(b.prompt));
        if (!*b.tooltip)
            a->setToolTip(QString());
        a->setData(b.id);
        nameButton(bar, a, b.name);
        return a;
    };
    add({"document-open", "open", "打开现有文档", "打开", "打开", cmd::FileOpen}, &CPaivoView::openCommand);
    add({"view-refresh", "reload", "重新打开文件", "重载", "重载", cmd::FileReopen}, [this] { view_->reopen(); });
    bar->addSeparator();
    add({"bookmark-new", "favourite", "收藏文件", "收藏", "收藏", cmd::Favourite}, &CPaivoView::favourite);
    add({"preferences-system", "settings", "系统设置", "设置", "设置", cmd::Settings}, &CPaivoView::settingsCommand);
    bar->addAction(speechUi_->readAloudAction());
    bar->addSeparator();
    add({"document-properties", "fileinfo", "", "", "文件信息", cmd::FileInfo}, &CPaivoView::fileInfoCommand);
    add({"go-home", "home", "访问官方网站", "官网", "官网", cmd::HomePage}, &CPaivoView::homePage);
    QAction* mark = add(
        {"bookmark-new", "favourite", "为本页添加书签", "添加书签 (Ctrl+D)", "添加书签", cmd::AddBookmark},
        &CPaivoView::addBookmark);
    mark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    bar->addSeparator();
    addWayButtons(bar);
}

void CMainFrame::addWayButtons(QToolBar* bar)
{
    // The way back after a jump, as in a browser (Alt+Left, Alt+Right).
    const struct {
        const char* theme;
        QStyle::StandardPixmap standard;
        const char* prompt;
        const char* tooltip;
        const char* name;
        int id;
        void (CPaivoView::*slot)();
    } ways[] = {
        {"go-previous", QStyle::SP_ArrowBack, "回到跳转之前的位置", "后退 (Alt+←)", "后退", cmd::GoBack,
         &CPaivoView::goBack},
        {"go-next", QStyle::SP_ArrowForward, "重新前往后退之前的位置", "前进 (Alt+→)", "前进", cmd::GoForward,
         &CPaivoView::goForward},
    };
    for (const auto& w : ways) {
        QAction* a = bar->addAction(QIcon::fromTheme(QLatin1String(w.theme), style()->standardIcon(w.standard)),
                                    u8(w.tooltip), view_, w.slot);
        a->setStatusTip(u8(w.prompt));
        a->setData(w.id);
        nameButton(bar, a, w.name);
    }
}

void CMainFrame::createStatusBar()
{
    // The reading status lives in a label of its own, so that the prompts of
    // menus and buttons only cover it for as long as they are shown.
    statusLabel_ = new QLabel(statusBar());
    // The line carries the book's file name and chapter title: never markup.
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setObjectName("readingStatus");
    statusLabel_->setText(u8(kIdleText));
    statusBar()->addWidget(statusLabel_, 1);
}

// ---- Panes ---------------------------------------------------------------------

void CMainFrame::connectView()
{
    ViewPeers peers;
    peers.speech = speechUi_;
    peers.findBar = findBar_;
    peers.toggleNightMode = [this] { toggleNightMode(); };
    peers.refreshBookshelf = [this] { refreshBookshelf(); };
    peers.refreshWebPane = [this] { refreshWebPane(); };
    view_->setPeers(std::move(peers));
    // Page keys in the panes' trees turn the page.
    if (auto* shelf = qobject_cast<CViewTree*>(fileView_->tree()))
        connect(shelf, &CViewTree::pageKeyPressed, view_, &CPaivoView::pageKeyFromPane);
    if (auto* chapters = qobject_cast<CChapterList*>(chapterView_->tree()))
        connect(chapters, &CChapterList::pageKeyPressed, view_, &CPaivoView::pageKeyFromPane);
}

void CMainFrame::createPanes()
{
    fileView_ = new CFileView(reader_); // loads the book list
    bookshelfDock_ = makeDock(this, fileView_, u8(texts::kBookshelfCaption), "bookshelfPane");
    chapterView_ = new CChapterView(reader_);
    chapterDock_ = makeDock(this, chapterView_, u8(texts::kChapterCaption), "chapterPane");
    bookmarkView_ = new CBookmarkView(reader_);
    bookmarkDock_ = makeDock(this, bookmarkView_, u8(texts::kBookmarkCaption), "bookmarkPane");
    webView_ = new CRightWebView(reader_);
    webDock_ = makeDock(this, webView_, u8(texts::kWebCaption), "webPane");
    searchResults_ = new SearchResultsView(reader_);
    searchDock_ = makeDock(this, searchResults_, u8(texts::kSearchCaption), "searchPane");
    // The card in the web pane shows the progress and the reading time: it
    // follows the page.
    connect(view_, &CPaivoView::pageChanged, webView_, &CRightWebView::updateCard);
    webView_->setReadingTimeSource([this] {
        const BookReading* read = reader_.session().readingStats().find(cacheFileName(reader_.book().path));
        return read ? readingText(*read) : QString();
    });

    addDockWidget(Qt::LeftDockWidgetArea, bookshelfDock_);
    splitDockWidget(bookshelfDock_, chapterDock_, Qt::Vertical);
    // The bookmarks and the search results share the chapters' place, a tab
    // each; the chapters show until a search begins.
    tabifyDockWidget(chapterDock_, bookmarkDock_);
    tabifyDockWidget(chapterDock_, searchDock_);
    chapterDock_->raise();
    addDockWidget(Qt::RightDockWidgetArea, webDock_);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    resizeDocks({bookshelfDock_, webDock_},
                {kLeftPaneWidth, webPaneWidthFor(screenWidth, serviceConfigured(reader_.config()))}, Qt::Horizontal);
    resizeDocks({bookshelfDock_, chapterDock_}, {kPaneHeight, kPaneHeight}, Qt::Vertical);
}

void CMainFrame::connectSearch()
{
    searchResults_->listSearchesOf(*findBar_);
    connect(findBar_, &FindBar::searchStarted, searchDock_, &QDockWidget::raise);
    connect(searchResults_, &SearchResultsView::hitChosen, findBar_, &FindBar::goToHit);
}

QTreeWidget* CMainFrame::bookshelfTree() const { return fileView_->tree(); }

QListView* CMainFrame::chapterTree() const { return chapterView_->tree(); }

// ---- Core window interface -------------------------------------------------------

void CMainFrame::setStatusText(const bs::wstring& text) { statusLabel_->setText(toQString(text)); }

void CMainFrame::searchOrChapters()
{
    findBar_->searchChanged();
    if (reader_.search().hits().empty())
        chapterDock_->raise();
}

void CMainFrame::shownTextChanged() { findBar_->searchAgain(); }

void CMainFrame::bookOpened()
{
    searchOrChapters();
    if (reader_.renderer().windowTitle.empty())
        setWindowTitle(toQString(reader_.defaultTitle()));
}

void CMainFrame::positionChanged() { setStatusText(reader_.session().statusLine()); }

void CMainFrame::loadProgressed()
{
    // The status line says it again when its figure or its words change.
    const BookText& book = reader_.book();
    const int percent = book.loading() ? int(book.loadedShare() * 100.0) : -1;
    const bool waiting = reader_.session().waitingForLoad();
    if (percent != loadPercent_ || waiting != loadWaiting_) {
        loadPercent_ = percent;
        loadWaiting_ = waiting;
        positionChanged();
        webView_->updateCard(); // the chapters found so far
    }
}

void CMainFrame::showInScript(Script script)
{
    PageRenderer& renderer = reader_.renderer();
    if (renderer.script() == script)
        return;
    renderer.setScript(script);
    renderer.layoutPage(false);
    chapterView_->FillChapters();
    chapterView_->SelectChapterAt(renderer.pageEnd); // the refilled pane follows the page again
    searchResults_->scriptChanged();
    webView_->updateCard();
    view_->requestRepaint();
    reader_.saveDisplayChoices();
}

void CMainFrame::selectChapterAt(int position) { chapterView_->SelectChapterAt(position); }

void CMainFrame::refreshBookshelf() { fileView_->refresh(); }

void CMainFrame::showNotice(const bs::wstring& text) { statusBar()->showMessage(toQString(text), kNoticeMs); }

void CMainFrame::refreshWebPane() { webView_->refreshForCurrentBook(); }

void CMainFrame::toggleNightMode()
{
    AppConfig& config = reader_.config();
    const bool night = !config.nightMode;
    fileView_->applyColours(night);
    chapterView_->applyColours(night);
    bookmarkView_->applyColours(night);
    searchResults_->applyColours(night);
    webView_->applyColours(night);
    PageRenderer& renderer = reader_.renderer();
    renderer.textColor = night ? kWhite : kBlack;
    renderer.backColor = night ? kBlack : kWhite;
    config.nightMode = night ? 1 : 0;
    reader_.saveSettingsFile();
}

bool CMainFrame::event(QEvent* event)
{
    // Reading time counts only while the window is the active one.
    if (event->type() == QEvent::ActivationChange)
        reader_.session().setWindowActive(isActiveWindow());
    if (event->type() == QEvent::StatusTip) {
        // A prompt covers the status line while the pointer rests on a menu
        // entry or a button; when it ends, the line shows again what it
        // showed before (the reading status, or the idle text without a
        // book): the prompt only covers the label, it never writes it.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (!tip.isEmpty()) {
            statusBar()->showMessage(tip);
            promptShown_ = true;
        } else if (promptShown_) {
            statusBar()->clearMessage();
            promptShown_ = false;
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Speech and automatic turning end with the window (the screen saver is
    // given back); the page they reached is what is saved.
    speechUi_->stop();
    autoTurn_->stop();
    // The window's own state (geometry, dock layout) is the toolkit's, kept
    // apart from the reader's data files.
    QSettings settings("Paivo", "Paivo");
    settings.setValue("frame/geometry", saveGeometry());
    settings.setValue("frame/state", saveState());
    QMainWindow::closeEvent(event);
}
