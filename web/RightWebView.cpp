#include "web/RightWebView.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "session/AppConfig.h"
#include "session/SharedObjects.h"
#include "web/EngineCheck.h"
#include "web/ServiceAddress.h"
#include "web/ViewWeb.h"


#include <QContextMenuEvent>
#include <QLabel>
#include <QTimer>

namespace {

const char kNoServiceLine[] = "未配置书籍服务：构建时以 -DPAIVO_SERVICE_BASE=http://主机/novel/ 指定服务地址后，"
                              "这里显示当前书籍的推荐页。";

} // namespace

CRightWebView::CRightWebView(QWidget* parent) : PaneFrame(parent)
{
    if (!serviceConfigured()) {
        showCard();
        return;
    }
    auto* placeholder = new QWidget;
    placeholder->setObjectName("webPlaceholder");
    setChild(placeholder);
}

void CRightWebView::showCard()
{
    auto* card = qobject_cast<QLabel*>(child());
    if (!card || card->objectName() != QLatin1String("serviceCard")) {
        card = new QLabel;
        card->setObjectName("serviceCard");
        card->setTextFormat(Qt::PlainText); // the title comes from the book
        card->setWordWrap(true);
        card->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        card->setMargin(12);
        setChild(card);
    }
    const bs::wstring& title = bookText().title;
    QString text = QString::fromUtf8(kNoServiceLine);
    if (!title.empty())
        text = toQString(title) + QStringLiteral("\n\n") + text;
    card->setText(text);
}

void CRightWebView::paintEvent(QPaintEvent* event)
{
    PaneFrame::paintEvent(event);
    // The first paint of the pane comes with the first paint of the whole
    // window; the engine starts once that is on screen.
    if (!startScheduled_ && serviceConfigured()) {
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
    if (!serviceConfigured() || !webEngineCanRun())
        return false;
    QWidget* placeholder = child();
    QWidget* top = window();
    const bool maximised = top && top->isMaximized();
    web_ = new CViewWeb;
    setChild(web_);
    delete placeholder;
    // The engine makes Qt recreate the window's native surface, and some
    // window managers map the new one unmaximised: the state is asked again.
    if (maximised)
        QTimer::singleShot(0, top, [top] { top->showMaximized(); });
    web_->navigate(indexAddress());
    return true;
}

void CRightWebView::refreshForCurrentBook()
{
    if (!serviceConfigured()) {
        showCard();
        return;
    }
    const bs::wstring& title = bookText().title;
    if (title.empty())
        return;
    // A refresh before the first paint (a hidden pane) starts the engine now.
    if (!startEngine())
        return;
    web_->navigate(searchAddress(title, width(), appConfig().nightMode != 0));
}
