#include "book/ChapterEntry.h"

bs::wstring chapterTitle(const char16_t* text, uint32_t n, const ChapterEntry& entry)
{
    const uint32_t start = entry.titleStart < n ? entry.titleStart : n;
    const uint32_t length = entry.titleLength < n - start ? entry.titleLength : n - start;
    bs::wstring title = length > 0 ? bs::wstring(text + start, length) : bs::wstring();
    for (uint32_t i = 0; i < length; ++i)
        if (title[i] == u'\n')
            title[i] = u' ';
    if (entry.cut)
        title.append(u'…');
    return title;
}
