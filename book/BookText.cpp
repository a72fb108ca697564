#include "book/BookText.h"

#include "book/ChapterMgr.h"
#include "foundation/bs/Path.h"
#include "platform/WindowInterfaces.h"
#include "render/PageRenderer.h"
#include "store/AppConfig.h"
#include "store/BookList.h"
#include "store/ReadingState.h"

namespace {

BookText* instance = nullptr;

const char16_t kSlogan[] = u"墨舟TXT阅读器  -  开心墨舟每一天";
const char16_t kTitleSeparator[] = u" - ";

} // namespace

BookText& bookText()
{
    if (!instance)
        instance = new BookText;
    return *instance;
}

void releaseBookText()
{
    delete instance; // closes the file when it is still open
    instance = nullptr;
}

bs::wstring defaultTitle()
{
    const bs::wstring& custom = pageRenderer().windowTitle;
    if (!custom.empty())
        return custom;
    const bs::wstring& title = bookText().title;
    if (title.empty())
        return bs::wstring(kSlogan);
    return title + kTitleSeparator + kSlogan;
}

bool BookText::openFile(const bs::wstring& newPath)
{
    if (!file.isOpen()) {
        if (!file.open(io::CFileW::ModeRead, newPath))
            return false;
        if (file.size() >= kMaxFileSize) {
            file.close();
            return false;
        }
    }
    title = bs::fileTitle(newPath);
    fileName = bs::fileName(newPath);
    path = newPath;
    return true;
}

bool BookText::openBook(const bs::wstring& newPath)
{
    // The position of the book being left is saved first, also when the same
    // book is reopened: the restore below then finds it again.
    saveReadingState();
    if (!openFile(newPath))
        return false;
    load();
    file.close();

    PageRenderer& renderer = pageRenderer();
    renderer.resetPosition();
    loadReadingState();
    renderer.layoutPage(false);

    AppConfig& config = appConfig();
    if (config.viewWindow)
        config.viewWindow->requestRepaint();
    bookList().addToHistory(title, fileName, path);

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
    forcedEncoding = 0;
    return true;
}
