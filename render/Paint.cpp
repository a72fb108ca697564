// Painting the page and publishing the status line. Positions come
// from margin and lineHeight only: nothing is measured while painting.

#include "render/PageRenderer.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/PageObserver.h"

#include <climits>
#include <cstdio>

namespace {

const char16_t kEndMessage[] = u"这个TXT结束了";
const char16_t kOpenMessage[] = u"<点击打开TXT>";
// The message cell the design centres, whatever the message and the font.
constexpr int kMessageWidth = 242;
constexpr int kMessageHeight = 36;

const char16_t kStatusProgress[] = u"进度:";
const char16_t kStatusTitle[] = u",  书名:";
const char16_t kStatusChapter[] = u",  章节名:";

int saturate(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// "%4.2f%%" of a progress value, as UTF-16 (the figure is ASCII).
bs::wstring percentText(float progress)
{
    char ascii[64];
    const int n = std::snprintf(ascii, sizeof ascii, "%4.2f%%", double(progress));
    bs::wstring text;
    for (int i = 0; i < n && i < int(sizeof ascii) - 1; ++i)
        text.append(char16_t(ascii[i]));
    return text;
}

} // namespace

void PageRenderer::paint(platform::DeviceContext* dc)
{
    if (!dc)
        return;
    dc->setBackgroundColor(backColor);
    dc->fillRect(clientRect, backColor);
    dc->setTextColor(textColor);
    if (lines.empty()) {
        paintMessage(*dc);
        return;
    }
    dc->selectFont(bodyFont);
    for (uint32_t i = 0; i < lines.count(); ++i) {
        const CLine& line = lines[i];
        const int y = saturate(int64_t(margin) + int64_t(i) * lineHeight);
        dc->textOut(margin, y, line.text.data(), line.text.length());
    }
    const bs::wstring figure = percentText(progress);
    dc->textOut(margin, saturate(int64_t(clientRect.bottom) - fontHeight - margin), figure.data(), figure.length());
}

void PageRenderer::paintMessage(platform::DeviceContext& dc)
{
    const bool noBook = !book_ || book_->fileName.empty();
    const char16_t* message = noBook ? kOpenMessage : kEndMessage;
    const uint32_t length = bs::wstring::lengthOf(message);
    dc.selectFont(messageFont);
    // Signed division truncating toward zero: a narrow view gives -20, not -21.
    const int x = saturate((int64_t(clientRect.right) - clientRect.left - kMessageWidth) / 2);
    const int y = saturate((int64_t(clientRect.bottom) - clientRect.top - kMessageHeight) / 2);
    dc.textOut(x, y, message, length);
}

void PageRenderer::publishStatus()
{
    if (observer_)
        observer_->pageLaidOut(*this);
}

bs::wstring PageRenderer::statusText() const
{
    bs::wstring status(kStatusProgress);
    status.append(percentText(progress));
    status.append(kStatusTitle);
    if (book_)
        status.append(book_->title);
    status.append(kStatusChapter);
    if (book_)
        status.append(book_->chapters().currentChapterTitle(pageEnd));
    return status;
}
