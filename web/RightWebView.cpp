#include "web/RightWebView.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "web/BookCard.h"
#include "web/EngineCheck.h"
#include "web/ServiceAddress.h"
#include "web/WebEngineModule.h"

#include <QContextMenuEvent>
#include <QOpenGLWidget>
#include <QTimer>

namespace {

// What the card says with no book open and nothing else to say.
const char kNoBookNote[] = "还没有打开书籍";
const char kFailedNote[] = "推荐页未能载入（%1）。打开书籍、切换模式或调整窗格宽度时会再试。";

} // namespace

CRightWebView::CRightWebView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    if (!serviceConfigured(reader_.config())) {
        showCard(QString());
        return;
    }
    auto* placeholder = new QWidget;
    placeholder->setObjectName("webPlaceholder");
    setChild(placeholder);
    if (webEngineCanRun()) {
        // The engine's view draws through the GPU, which the window must be
        // made for: a window made without it is destroyed and made again
        // when the view arrives, and goes blank meanwhile. A hidden GL
        // widget of the pane makes the window GPU-ready from its first show.
        auto* surface = new QOpenGLWidget(placeholder);
        surface->setObjectName("webSurface");
        surface->hide();
    }
}

void CRightWebView::showCard(const QString& note)
{
    if (!card_) {
        card_ = new CBookCard;
        card_->applyColours(reader_.config().nightMode != 0);
    }
    cardNote_ = note;
    fillCard();
    if (child() != card_) {
        setChild(card_);
        if (web_)
            web_->hide();
    }
}

void CRightWebView::pageFailed(const QString& reason) { showCard(QString::fromUtf8(kFailedNote).arg(reason)); }

void CRightWebView::showPage()
{
    if (!web_ || child() == web_)
        return;
    setChild(web_);
    if (card_)
        card_->hide();
}

BookFacts CRightWebView::facts() const
{
    BookFacts facts = currentBookFacts(reader_);
    if (readingTime_ && !facts.title.isEmpty())
        facts.readingTime = readingTime_();
    return facts;
}

void CRightWebView::fillCard()
{
    const BookFacts shown = facts();
    card_->setFacts(shown);
    card_->setNote(cardNote_.isEmpty() && shown.title.isEmpty() ? QString::fromUtf8(kNoBookNote) : cardNote_);
}

void CRightWebView::updateCard()
{
    if (card_ && child() == card_ && isVisible())
        fillCard();
}

void CRightWebView::applyColours(bool night)
{
    if (card_)
        card_->applyColours(night);
}

void CRightWebView::paintEvent(QPaintEvent* event)
{
    PaneFrame::paintEvent(event);
    // The first paint of the pane comes with the first paint of the whole
    // window; the engine starts once that is on screen.
    if (!startScheduled_ && serviceConfigured(reader_.config())) {
        startScheduled_ = true;
        QTimer::singleShot(0, this, [this] { startEngine(); });
    }
}

void CRightWebView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept(); // the pane has no context menu of its own
}

bool CRightWebView::startEngine()
{
    if (web_)
        return true;
    if (!serviceConfigured(reader_.config()) || !webEngineCanRun())
        return false;
    WebPage* page = makeWebPage();
    if (!page)
        return false;
    QWidget* placeholder = child();
    QWidget* top = window();
    const bool maximised = top && top->isMaximized();
    page_ = page;
    web_ = page->widget();
    // By name: the view's class is the module's own.
    connect(web_, SIGNAL(loadSucceeded()), this, SLOT(showPage()));
    connect(web_, SIGNAL(loadFailed(QString)), this, SLOT(pageFailed(QString)));
    setChild(web_);
    delete placeholder;
    // Some window managers map a window made anew unmaximised: should the
    // window be made anew after all, its state is asked again.
    if (maximised)
        QTimer::singleShot(0, top, [top] { top->showMaximized(); });
    page_->navigate(toQString(indexAddress(reader_.config())));
    return true;
}

void CRightWebView::refreshForCurrentBook()
{
    if (!serviceConfigured(reader_.config())) {
        showCard(QString());
        return;
    }
    const bs::wstring& title = reader_.book().title;
    if (title.empty())
        return;
    // A refresh before the first paint (a hidden pane) starts the engine now.
    if (!startEngine())
        return;
    page_->navigate(toQString(searchAddress(reader_.config(), title, width(), reader_.config().nightMode != 0)));
}
