#include "ui/PaivoView.h"

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/BookList.h"
#include "ui/Commands.h"
#include "ui/Dialogs.h"
#include "ui/DlgScriptException.h"
#include "ui/FindBar.h"
#include "ui/FontPicker.h"
#include "ui/PageText.h"
#include "ui/SpeechUi.h"

#include <algorithm>

#include <QAccessible>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

#include <optional>

namespace {

constexpr int kTimerDelayMs = 1000;
constexpr int kScrollFrameMs = 16; // a smooth scroll's frames, about 60 a second

// The TXT file dialog (open) and the book file dialog (reopen without a book).
QString askForBook(QWidget* parent, const QString& title, const QString& filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName("bookFileDialog");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString chosen = dialog.selectedFiles().first();
    // Qt's dialog reads file names as UTF-8: the bytes of a name in another
    // encoding (GBK names from archives made on Windows) are lost on the way,
    // and such a file can only be opened from a drop, the shelf or the
    // command line.
    if (chosen.contains(QChar::ReplacementCharacter) && !QFile::exists(chosen)) {
        QMessageBox::warning(parent, QString::fromUtf8("提示"),
                             QString::fromUtf8("这个文件名不是 UTF-8 编码，无法在对话框里打开：请把文件拖到页面上，"
                                               "或从命令行打开。"));
        return QString();
    }
    return chosen;
}

// How often a background load is polled, and the height of its line.
constexpr int kLoadPollMs = 8;
constexpr int kLoadLineHeight = 2;

bool openPath(BookText& book, const QString& path) { return !path.isEmpty() && book.startOpening(toWide(path)); }

// The encoding commands of the page menu: 转码UTF-8 and the 编码 submenu,
// where the encoding chosen for the book (or 自动检测) is checked. Each is the
// one encoding choice of the session: remembered for the book, the place kept
// as the same share of it.
void addEncodingCommands(QMenu* menu, ReadingSession& session, bool hasBook)
{
    QAction* utf8 = menu->addAction(QString::fromUtf8("转码UTF-8"), menu,
                                    [&session] { session.chooseEncoding(Encoding::Utf8); });
    utf8->setData(int(cmd::ReopenUtf8));
    QMenu* encodings = menu->addMenu(QString::fromUtf8("编码"));
    encodings->setObjectName("encodingMenu");
    encodings->menuAction()->setData(int(cmd::EncodingMenu));
    encodings->setEnabled(hasBook);
    const std::optional<Encoding> chosen = session.bookFile().encoding;
    QAction* detect = encodings->addAction(QString::fromUtf8("自动检测"), menu,
                                           [&session] { session.chooseEncoding(std::nullopt); });
    detect->setCheckable(true);
    detect->setChecked(!chosen);
    for (Encoding e : {Encoding::Gb18030, Encoding::Big5, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
        QAction* a = encodings->addAction(QString::fromUtf8(encodingName(e)), menu,
                                          [&session, e] { session.chooseEncoding(e); });
        // The encoding's code; 自动检测 has none.
        a->setData(encodingCode(e));
        a->setCheckable(true);
        a->setChecked(chosen == e);
    }
}

// A dropped path is taken when it has at least 5 units and ends in ".txt",
// whatever the case.
bool isDroppableBook(const QString& path)
{
    return path.size() >= 5 && path.right(4).compare(".txt", Qt::CaseInsensitive) == 0;
}

} // namespace

CPaivoView::CPaivoView(Reader& reader, QWidget* parent)
    : QWidget(parent), reader_(reader), selection_(reader.renderer())
{
    setObjectName("readingView");
    // The paint fills the whole client area: no erasing before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    reader_.events().subscribe(this);

    titleTimer_.setSingleShot(true);
    webRefreshTimer_.setSingleShot(true);
    positionSaveTimer_.setSingleShot(true);
    connect(&titleTimer_, &QTimer::timeout, this, &CPaivoView::onTitleTimer);
    connect(&webRefreshTimer_, &QTimer::timeout, this, &CPaivoView::onWebRefreshTimer);
    connect(&positionSaveTimer_, &QTimer::timeout, this, &CPaivoView::savePositionIfChanged);
    connect(&scrollTimer_, &QTimer::timeout, this, &CPaivoView::onScrollFrame);
    connect(&loadTimer_, &QTimer::timeout, this, &CPaivoView::onLoadTimer);
    titleTimer_.start(kTimerDelayMs);
    // A screen reader reads the page (see PaivoViewAccessible) and hears of
    // every page change.
    connect(this, &CPaivoView::pageChanged, this, &CPaivoView::announcePage);
    reader_.renderer().addDecoration(&selection_);
}

CPaivoView::~CPaivoView()
{
    reader_.renderer().removeDecoration(&selection_);
    reader_.events().unsubscribe(this);
}

// ---- What the reader tells ---------------------------------------------------

void CPaivoView::bookOpened()
{
    selection_.clear();
    startWebRefreshTimer(1000);
    takeFocus();
}

void CPaivoView::requestRepaint()
{
    update();
    // Every page change ends in a repaint: the position is saved a little later,
    // so that a crash or a power cut cannot lose the reader's place. The delay
    // runs from the first change not yet saved: pages turned faster than it
    // (automatic turning, a held key) must not put the save off for ever.
    if (!positionSaveTimer_.isActive())
        positionSaveTimer_.start(kPositionSaveDelayMs);
    emit pageChanged();
}

void CPaivoView::announcePage()
{
    // Only while assistive technology listens: the page's text is built for it.
    if (!QAccessible::isActive())
        return;
    const QString page = shownPageText(reader_.renderer());
    if (page == announcedPage_)
        return;
    // The whole text replaced, then the caret at the top of the new page.
    QAccessibleTextUpdateEvent update(this, 0, announcedPage_, page);
    QAccessible::updateAccessibility(&update);
    announcedPage_ = page;
    if (QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this))
        if (QAccessibleTextInterface* text = self->textInterface())
            text->setCursorPosition(0);
    QAccessibleTextCursorEvent caret(this, 0);
    QAccessible::updateAccessibility(&caret);
    QAccessibleEvent status(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&status);
}

void CPaivoView::takeFocus() { setFocus(Qt::OtherFocusReason); }

void CPaivoView::startWebRefreshTimer(int milliseconds) { webRefreshTimer_.start(milliseconds); }

void CPaivoView::savePositionIfChanged()
{
    reader_.saveReadingState();
    reader_.session().saveReadingTime();
}

// ---- Painting and size ---------------------------------------------------------

void CPaivoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    platform::QtDeviceContext dc(&painter);
    PageRenderer& renderer = reader_.renderer();
    renderer.measureGlyphs(dc);
    renderer.paint(&dc);
    const BookText& book = reader_.book();
    if (book.loading())
        painter.fillRect(QRect(0, 0, int(width() * book.loadedShare()), kLoadLineHeight),
                         palette().color(QPalette::Highlight));
}

void CPaivoView::loadProgressed()
{
    if (!loadTimer_.isActive())
        loadTimer_.start(kLoadPollMs);
    const BookText& book = reader_.book();
    const int percent = book.loading() ? int(book.loadedShare() * 100.0) : -1;
    if (percent != loadPercent_) {
        loadPercent_ = percent;
        update(QRect(0, 0, width(), kLoadLineHeight));
    }
}

void CPaivoView::onLoadTimer()
{
    if (!reader_.book().pollLoad()) {
        loadTimer_.stop();
        loadProgressed();
    }
}

void CPaivoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PageRenderer& renderer = reader_.renderer();
    // Measure before the first paint, so that a book opened right at start-up
    // (from the command line) is laid out with real metrics.
    platform::QtDeviceContext measuring;
    renderer.measureGlyphs(measuring);
    renderer.updateMetrics(platform::Rect{0, 0, width(), height()});
    renderer.layoutPage(false);
    webRefreshTimer_.start(kTimerDelayMs);
    announcePage();
}

// ---- Input ---------------------------------------------------------------------

void CPaivoView::keyPressEvent(QKeyEvent* event)
{
    // While reading aloud, Space pauses and resumes and Esc stops.
    CSpeechUi* speech = peers_.speech;
    if (speech && speech->active() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape)) {
        if (event->key() == Qt::Key_Space)
            speech->togglePause();
        else
            speech->stop();
        event->accept();
        return;
    }
    // Alt with the arrows walks the way back and forth through the jumps.
    if (event->modifiers() == Qt::AltModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        if (event->key() == Qt::Key_Left)
            goBack();
        else
            goForward();
        event->accept();
        return;
    }
    // Esc on the page closes the find bar too.
    if (event->key() == Qt::Key_Escape && peers_.findBar && peers_.findBar->isVisible()) {
        peers_.findBar->closeBar();
        event->accept();
        return;
    }
    const PageRenderer& renderer = reader_.renderer();
    if (renderer.scrolling && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // A line at a time; the other page keys move a screen (nextPage).
        scrollView(event->key() == Qt::Key_Down ? renderer.lineHeight : -int64_t(renderer.lineHeight));
        event->accept();
        return;
    }
    // Vertical columns run from right to left: Left is the next page.
    int key = event->key();
    if (renderer.vertical && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    // The page keys move a screen while scrolling; pages keep their keys.
    if (!renderer.scrolling && (key == Qt::Key_PageDown || key == Qt::Key_PageUp))
        key = 0;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        nextPage();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        previousPage();
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void CPaivoView::wheelEvent(QWheelEvent* event)
{
    if (reader_.renderer().scrolling) {
        // A touchpad's pixels at once (it sends them smoothly); a wheel's
        // notch three lines, over a few frames.
        const QPoint pixels = event->pixelDelta();
        if (!pixels.isNull())
            scrollView(-pixels.y());
        else
            scrollSmoothly(-int64_t(event->angleDelta().y()) * 3 * reader_.renderer().lineHeight / 120);
        event->accept();
        return;
    }
    // One page per wheel message, whatever the size of the step.
    const int delta = event->angleDelta().y();
    if (delta < 0)
        nextPage();
    else if (delta > 0)
        previousPage();
    QWidget::wheelEvent(event);
}

void CPaivoView::mousePressEvent(QMouseEvent* event)
{
    // A click on a page without text (no book, end of the book, no room)
    // opens a book; on text, a press starts a selection (a click clears it).
    if (event->button() != Qt::LeftButton)
        return;
    if (reader_.renderer().lines.empty()) {
        openCommand();
        return;
    }
    selection_.begin(event->position().toPoint());
    update();
}

void CPaivoView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    selection_.extend(event->position().toPoint());
    update();
}

QMenu* CPaivoView::buildContextMenu()
{
    auto* menu = new QMenu(QString::fromUtf8(texts::kViewMenuTitle), this);
    menu->setObjectName("viewContextMenu");
    const bool hasBook = !reader_.book().title.empty();
    auto add = [&](const char* text, int id, void (CPaivoView::*slot)(), bool needsBook) {
        QAction* a = menu->addAction(QString::fromUtf8(text), this, slot);
        a->setData(id);
        a->setEnabled(hasBook || !needsBook);
    };
    add("打开新书", cmd::FileOpen, &CPaivoView::openCommand, false);
    QAction* again = menu->addAction(QString::fromUtf8("重新打开"), this, &CPaivoView::reopen);
    again->setData(int(cmd::FileReopen));
    addEncodingCommands(menu, reader_.session(), hasBook);
    add("添加书签", cmd::AddBookmark, &CPaivoView::addBookmark, true);
    add("收藏本书", cmd::Favourite, &CPaivoView::favourite, true);
    add("文件信息", cmd::FileInfo, &CPaivoView::fileInfoCommand, true);
    add("进度控制", cmd::Progress, &CPaivoView::progressCommand, true);
    add("模式切换", cmd::ToggleMode, &CPaivoView::toggleMode, false);
    addReadingModeChoices(menu->addMenu(QString::fromUtf8("阅读方式")));
    addTwoPagesChoices(menu->addMenu(QString::fromUtf8("双页")));
    add("查找", cmd::Find, &CPaivoView::findCommand, true);
    add("简繁例外…", cmd::ScriptException, &CPaivoView::addScriptExceptionCommand, true);
    menu->actions().constLast()->setEnabled(!selection_.empty() && reader_.renderer().script() != Script::Original);
    // Vertical pages turn to the left.
    const bool vertical = reader_.renderer().vertical;
    add(vertical ? "上一页 →" : "上一页 ←", cmd::PreviousPage, &CPaivoView::previousPage, true);
    add(vertical ? "下一页 ←" : "下一页 →", cmd::NextPage, &CPaivoView::nextPage, true);
    add("朗读 (F5)", cmd::ReadAloud, &CPaivoView::readAloud, true);
    if (peers_.speech) {
        QAction* read = menu->actions().constLast();
        read->setCheckable(true);
        read->setChecked(peers_.speech->active());
    }
    return menu;
}

void CPaivoView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void CPaivoView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPaivoView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CPaivoView::dropEvent(QDropEvent* event)
{
    QString taken;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        // The name's own bytes, kept whole also when they are not UTF-8.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        const bs::wstring wide = io::pathToWide(bytes.constData(), size_t(bytes.size()));
        const QString path = toQString(wide);
        if (isDroppableBook(path)) {
            taken = path;
            break;
        }
    }
    event->acceptProposedAction();
    openPath(reader_.book(), taken);
}

// ---- Commands ------------------------------------------------------------------

void CPaivoView::addScriptExceptionCommand()
{
    PageRenderer& renderer = reader_.renderer();
    if (selection_.empty() || renderer.script() == Script::Original)
        return;
    DlgScriptException dialog(renderer.script(), toQString(selection_.bookText(reader_.book().text)),
                              toQString(selection_.shownText()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!reader_.addScriptException(dialog.entry())) {
        QMessageBox::warning(this, QString::fromUtf8("简繁例外"),
                             QString::fromUtf8("无法保存简繁例外（数据文件不能写入，或例外已达上限）。"));
        return;
    }
    selection_.clear();
    renderer.layoutPage(false);
    requestRepaint();
}

void CPaivoView::openCommand()
{
    openPath(reader_.book(), askForBook(this, QString::fromUtf8("打开TXT文件"), QStringLiteral("(*.txt)")));
}

void CPaivoView::reopen()
{
    BookText& book = reader_.book();
    const bs::wstring path = book.path;
    if (path.length() <= 3) {
        openPath(reader_.book(), askForBook(this, QString::fromUtf8("打开书籍"), QStringLiteral("(*.txt *.btx)")));
        return;
    }
    book.startOpening(path);
}

void CPaivoView::favourite()
{
    const BookText& book = reader_.book();
    if (book.path.empty())
        return;
    reader_.shelf().addToFavourites(book.path);
    if (peers_.refreshBookshelf)
        peers_.refreshBookshelf();
}

void CPaivoView::remeasureAndLayout()
{
    platform::QtDeviceContext dc;
    PageRenderer& renderer = reader_.renderer();
    renderer.widthsMeasured = false;
    renderer.measureGlyphs(dc);
    renderer.layoutPage(false);
}

void CPaivoView::chooseFontCommand()
{
    QtFontPicker picker(this);
    if (!reader_.renderer().chooseFont(picker))
        return;
    remeasureAndLayout();
    requestRepaint();
}

void CPaivoView::showTwoPages(int mode)
{
    PageRenderer& renderer = reader_.renderer();
    TwoPages choice = renderer.twoPages();
    choice.mode = mode;
    choice.clamp();
    if (choice == renderer.twoPages())
        return;
    renderer.setTwoPages(choice);
    remeasureAndLayout();
    requestRepaint();
    reader_.saveDisplayChoices();
}

void CPaivoView::addTwoPagesChoices(QMenu* menu)
{
    auto* group = new QActionGroup(menu);
    for (int i = TwoPages::Auto; i <= TwoPages::Never; ++i) {
        QAction* a = menu->addAction(QString::fromUtf8(texts::kTwoPagesNames[i]), this, [this, i] { showTwoPages(i); });
        a->setCheckable(true);
        a->setChecked(reader_.renderer().twoPages().mode == i);
        a->setData(int(cmd::TwoPagesAuto) + i);
        group->addAction(a);
    }
}

void CPaivoView::settingsCommand() { showSettingsDialog(reader_, this); }

void CPaivoView::fileInfoCommand() { showFileInfoDialog(reader_, this); }

void CPaivoView::progressCommand() { showProgressDialog(reader_, this); }

void CPaivoView::toggleMode()
{
    if (!peers_.toggleNightMode)
        return;
    peers_.toggleNightMode();
    webRefreshTimer_.start(kTimerDelayMs);
    update();
}

void CPaivoView::homePage() { QDesktopServices::openUrl(QUrl(toQString(reader_.config().serviceBase))); }

void CPaivoView::addBookmark() { reader_.session().addBookmark(); }

void CPaivoView::goBack() { reader_.session().goBack(); }

void CPaivoView::goForward() { reader_.session().goForward(); }

void CPaivoView::findCommand()
{
    if (peers_.findBar)
        peers_.findBar->open();
}

void CPaivoView::readAloud()
{
    if (peers_.speech)
        peers_.speech->toggleReadAloud();
}

void CPaivoView::previousPage()
{
    if (reader_.renderer().scrolling) {
        scrollView(-screenStep());
        return;
    }
    reader_.renderer().previousPage();
    requestRepaint();
}

int64_t CPaivoView::screenStep() const
{
    const PageRenderer& renderer = reader_.renderer();
    return std::max<int64_t>(renderer.lineHeight, int64_t(renderer.viewHeight) - renderer.lineHeight);
}

bool CPaivoView::scrollView(int64_t pixels)
{
    if (reader_.renderer().scrollBy(pixels) == 0)
        return false;
    selection_.clear();
    requestRepaint();
    return true;
}

void CPaivoView::scrollSmoothly(int64_t pixels)
{
    scrollPending_ += pixels;
    if (!scrollTimer_.isActive())
        onScrollFrame();
}

void CPaivoView::onScrollFrame()
{
    // A third of the way left each frame, the last few pixels at once.
    int64_t step = scrollPending_ / 3;
    if (step == 0)
        step = scrollPending_;
    scrollPending_ -= step;
    if (step == 0 || !reader_.renderer().scrolling || !scrollView(step))
        scrollPending_ = 0;
    if (scrollPending_ == 0)
        scrollTimer_.stop();
    else if (!scrollTimer_.isActive())
        scrollTimer_.start(kScrollFrameMs);
}

void CPaivoView::showReadingMode(int mode)
{
    PageRenderer& renderer = reader_.renderer();
    ReadingMode choice;
    choice.mode = mode;
    choice.clamp();
    if (choice == renderer.readingMode())
        return;
    scrollPending_ = 0;
    reader_.chooseReadingMode(choice);
    remeasureAndLayout();
    requestRepaint();
}

void CPaivoView::setReadingModeForBook(bool own)
{
    const ReadingMode before = reader_.renderer().readingMode();
    if (!reader_.setBookHasOwnMode(own)) {
        QMessageBox::warning(this, QString::fromUtf8("阅读方式"),
                             QString::fromUtf8("无法保存本书的阅读方式（数据文件不能写入）。"));
        return;
    }
    if (reader_.renderer().readingMode() != before) {
        scrollPending_ = 0;
        remeasureAndLayout();
        requestRepaint();
    }
}

void CPaivoView::addReadingModeChoices(QMenu* menu)
{
    auto* group = new QActionGroup(menu);
    for (int i = ReadingMode::Pages; i <= ReadingMode::Vertical; ++i) {
        QAction* a = menu->addAction(QString::fromUtf8(texts::kReadingModeNames[i]), this,
                                     [this, i] { showReadingMode(i); });
        a->setCheckable(true);
        a->setChecked(reader_.renderer().readingMode().mode == i);
        a->setData(int(cmd::ReadingPages) + i);
        group->addAction(a);
    }
    menu->addSeparator();
    QAction* own = menu->addAction(QString::fromUtf8("仅用于本书"), this,
                                   [this](bool on) { setReadingModeForBook(on); });
    own->setCheckable(true);
    own->setChecked(reader_.bookHasOwnMode());
    own->setEnabled(!reader_.book().path.empty());
    own->setData(int(cmd::ReadingModeThisBook));
}

void CPaivoView::pageKeyFromPane(int step)
{
    if (step > 0)
        nextPage();
    else if (step < 0)
        previousPage();
    takeFocus();
}

void CPaivoView::nextPage()
{
    if (reader_.renderer().scrolling) {
        scrollView(screenStep());
        return;
    }
    reader_.renderer().layoutPage(true);
    requestRepaint();
}

void CPaivoView::applySettings()
{
    remeasureAndLayout();
    if (QWidget* top = window())
        top->setWindowTitle(toQString(reader_.defaultTitle()));
    requestRepaint();
    reader_.saveSettingsFile();
}

// ---- Timers --------------------------------------------------------------------

void CPaivoView::onTitleTimer()
{
    const bs::wstring& custom = reader_.renderer().windowTitle;
    if (!custom.empty())
        if (QWidget* top = window())
            top->setWindowTitle(toQString(custom));
}

void CPaivoView::onWebRefreshTimer()
{
    if (!peers_.refreshWebPane) {
        webRefreshTimer_.start(kTimerDelayMs); // no frame yet: try again a second later
        return;
    }
    peers_.refreshWebPane();
}
