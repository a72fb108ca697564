#include "web/ViewWeb.h"

#include "platform/qt/QtText.h"

#include <QEvent>
#include <QUrl>

CViewWeb::CViewWeb(QWidget* parent) : QWebEngineView(parent) { setObjectName("webView"); }

void CViewWeb::navigate(const bs::wstring& address) { load(QUrl(toQString(address))); }

bool CViewWeb::event(QEvent* event)
{
    // Status tips from inside the page stop here instead of reaching the
    // main window, which would show them over the reading status.
    if (event->type() == QEvent::StatusTip) {
        event->accept();
        return true;
    }
    return QWebEngineView::event(event);
}
