#include "book/ChapterEntry.h"

#include "book/HeadingChars.h"

bs::wstring chapterTitle(const char16_t* text, uint32_t n, const ChapterEntry& entry)
{
    const uint32_t start = entry.titleStart < n ? entry.titleStart : n;
    const uint32_t length = entry.titleLength < n - start ? entry.titleLength : n - start;
    // The lines of the span joined by spaces; a line below the first without
    // a word (a rule of dashes between a number and its title) is left out.
    bs::wstring title;
    uint32_t lineStart = 0;
    for (uint32_t i = 0; i <= length; ++i) {
        if (i < length && text[start + i] != u'\n')
            continue;
        const char16_t* line = text + start + lineStart;
        const uint32_t lineLength = i - lineStart;
        bool keep = lineStart == 0;
        for (uint32_t k = 0; k < lineLength && !keep; ++k)
            keep = heading::isWordUnit(line[k]);
        if (keep && lineLength > 0) {
            if (lineStart > 0)
                title.append(u' ');
            title.append(bs::wstring(line, lineLength));
        }
        lineStart = i + 1;
    }
    if (entry.cut)
        title.append(u'…');
    return title;
}
