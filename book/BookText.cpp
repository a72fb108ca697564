#include "book/BookText.h"

#include "book/BookObserver.h"
#include "book/ChapterMgr.h"
#include "book/EncodingDetect.h"
#include "foundation/bs/Path.h"

BookText::BookText(ChapterMgr& chapters) : chapters_(&chapters) { chapters.attachText(&text); }

BookText::~BookText() { chapters_->attachText(nullptr); }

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
    // The book being left is announced first, also when the same book is
    // reopened: its saved place is then found again once it is loaded.
    if (observer_) {
        observer_->leavingBook(*this);
        observer_->bookOpening(*this, newPath);
    }
    if (!openFile(newPath)) {
        // A forced encoding was chosen for this book alone.
        openOptions = OpenOptions();
        return false;
    }
    load();
    file.close();
    if (observer_)
        observer_->bookLoaded(*this);
    openOptions = OpenOptions();
    return true;
}

bool BookText::looksMisread() const
{
    return replacementFraction() > kReplacementWarning || book::looksMisread(text.data(), text.length());
}
