#include "web/RightWebView.h"

#include "book/BookText.h"
#include "session/AppConfig.h"
#include "session/SharedObjects.h"
#include "web/EngineCheck.h"
#include "web/ServiceAddress.h"
#include "web/ViewWeb.h"

#include <QContextMenuEvent>
#include <QTimer>

CRightWebView::CRightWebView(QWidget* parent) : PaneFrame(parent)
{
    auto* placeholder = new QWidget;
    placeholder->setObjectName("webPlaceholder");
    setChild(placeholder);
}

void CRightWebView::paintEvent(QPaintEvent* event)
{
    PaneFrame::paintEvent(event);
    // The first paint of the pane comes with the first paint of the whole
    // window; the engine starts once that is on screen.
    if (!startScheduled_) {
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
    if (!webEngineCanRun())
        return false;
    QWidget* placeholder = child();
    web_ = new CViewWeb;
    setChild(web_);
    delete placeholder;
    web_->navigate(indexAddress());
    return true;
}

void CRightWebView::refreshForCurrentBook()
{
    const bs::wstring& title = bookText().title;
    if (title.empty())
        return;
    // A refresh before the first paint (a hidden pane) starts the engine now.
    if (!startEngine())
        return;
    web_->navigate(searchAddress(title, width(), appConfig().nightMode != 0));
}
