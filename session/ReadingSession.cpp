#include "session/ReadingSession.h"

#include "book/BookText.h"
#include "platform/WindowInterfaces.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/SharedObjects.h"
#include "store/BookList.h"
#include "store/ReadingState.h"
#include "store/SettingsStore.h"

void ReadingSession::leavingBook(const BookText& book) { saveReadingState(book.path, pageRenderer()); }

void ReadingSession::bookLoaded(BookText& book)
{
    back_.clear();
    forward_.clear();
    PageRenderer& renderer = pageRenderer();
    renderer.resetPosition();
    loadReadingState(book.path, renderer);
    renderer.layoutPage(false);

    AppConfig& config = appConfig();
    if (config.viewWindow)
        config.viewWindow->requestRepaint();
    bookList().addToHistory(book.title, book.fileName, book.path);

    if (platform::MainFrameInterface* frame = config.mainFrame) {
        frame->fillChapters();
        frame->refreshBookshelf();
        if (renderer.windowTitle.empty())
            frame->setCaption(defaultTitle());
    }
    if (platform::ReadingViewInterface* view = config.viewWindow) {
        view->startWebRefreshTimer(1000);
        view->takeFocus();
    }
    if (platform::MainFrameInterface* frame = config.mainFrame)
        frame->selectChapterAt(renderer.pageEnd);
}

void ReadingSession::pageLaidOut(const PageRenderer& renderer)
{
    platform::MainFrameInterface* frame = appConfig().mainFrame;
    if (!frame)
        return;
    frame->setStatusText(renderer.statusText());
    frame->selectChapterAt(renderer.pageEnd);
}

void ReadingSession::fontChosen(const PageRenderer& renderer) { saveSettingsFile(renderer, appConfig().nightMode); }

namespace {

void pushBounded(std::vector<int>& places, int place)
{
    if (!places.empty() && places.back() == place)
        return;
    if (places.size() >= ReadingSession::kHistoryLimit)
        places.erase(places.begin());
    places.push_back(place);
}

} // namespace

void ReadingSession::goTo(int offset)
{
    const int leaving = pageRenderer().pageStart;
    if (leaving != offset) {
        pushBounded(back_, leaving);
        forward_.clear();
    }
    moveTo(offset);
}

bool ReadingSession::goBack()
{
    if (back_.empty())
        return false;
    const int place = back_.back();
    back_.pop_back();
    pushBounded(forward_, pageRenderer().pageStart);
    moveTo(place);
    return true;
}

bool ReadingSession::goForward()
{
    if (forward_.empty())
        return false;
    const int place = forward_.back();
    forward_.pop_back();
    pushBounded(back_, pageRenderer().pageStart);
    moveTo(place);
    return true;
}

void ReadingSession::moveTo(int offset)
{
    PageRenderer& renderer = pageRenderer();
    renderer.pageStart = offset;
    renderer.layoutPage(false);
    if (platform::ReadingViewInterface* view = appConfig().viewWindow)
        view->requestRepaint();
}
