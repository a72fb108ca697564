#include "web/ViewWeb.h"

#include <QDesktopServices>
#include <QEvent>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace {

constexpr int kFirstHttpError = 400;

// The service's page: link clicks and new windows go to the system's browser.
class ServicePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked && isMainFrame) {
            QDesktopServices::openUrl(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    QWebEnginePage* createWindow(WebWindowType) override;
};

// A page that never shows: it hands its first navigation to the browser and
// goes. It stands for the window a link with a target would open.
class BrowserHandOff : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!handedOff_) {
            handedOff_ = true;
            QDesktopServices::openUrl(url);
            deleteLater();
        }
        return false;
    }

private:
    bool handedOff_ = false;
};

QWebEnginePage* ServicePage::createWindow(WebWindowType) { return new BrowserHandOff(profile(), this); }

// Why a load failed, in a few words for the card.
QString failureReason(const QWebEngineLoadingInfo& info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return QStringLiteral("HTTP %1").arg(info.errorCode());
    return info.errorString().isEmpty() ? QStringLiteral("error %1").arg(info.errorCode()) : info.errorString();
}

} // namespace

CViewWeb::CViewWeb(QWidget* parent) : QWebEngineView(parent)
{
    setObjectName("webView");
    auto* page = new ServicePage(this);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A page the service answers with an HTTP error counts as failed;
        // a load stopped by the next one counts for nothing.
        const bool httpError = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                               info.errorCode() >= kFirstHttpError;
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus || httpError)
            emit loadFailed(failureReason(info));
        else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            emit loadSucceeded();
    });
}

void CViewWeb::navigate(const QString& address) { load(QUrl(address)); }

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

// The module's entry point (web/WebEngineModule.h).
extern "C" Q_DECL_EXPORT WebPage* paivoMakeWebPage() { return new CViewWeb; }
