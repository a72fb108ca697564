/*
 * Opens a book's file under the size limit, names the book from its path, and opens a book by
 * starting a background load and finishing it at once.
 */
#include "book/BookText.h"

#include "book/BookObserver.h"
#include "book/ChapterMgr.h"
#include "book/EncodingDetect.h"
#include "foundation/bs/Path.h"

void BookText::setNames(const bs::wstring& newPath)
{
    title = bs::fileTitle(newPath);
    fileName = bs::fileName(newPath);
    path = newPath;
}

bool BookText::openFile(const bs::wstring& newPath)
{
    // A file already open is kept without the size check; only the names change.
    if (!file.isOpen()) {
        if (!file.open(io::CFileW::ModeRead, newPath))
            return false;
        if (file.size() >= kMaxFileSize) {
            file.close();
            return false;
        }
    }
    setNames(newPath);
    return true;
}

bool BookText::openBook(const bs::wstring& newPath)
{
    if (!startOpening(newPath))
        return false;
    // Waits for the load to end, so openBook returns with the book loaded.
    finishLoading();
    return true;
}

bool BookText::looksMisread() const
{
    return replacementFraction() > kReplacementWarning || book::looksMisread(text.data(), text.length());
}
