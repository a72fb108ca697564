// Chapter detection on arbitrary UTF-16 lines. The input is UTF-16
// little-endian; U+000A separates the lines, which are shown to examineLine
// at their text offsets, as the loader does, whatever their length. Each line
// lies in a buffer of exactly its units, so a read past its end is caught.
// The titles are spans of the whole text (the lines joined by line feeds).
// Then the chapter list must be a subsequence of the lines in text order, and
// the chapter of any position (a binary search) must be the one a plain scan
// finds.

#include "FuzzSupport.h"

#include <memory>
#include <vector>

namespace {

struct Line {
    std::vector<char16_t> units;
    int offset = 0;
};

// The title of the last chapter before the first one at or after position,
// by a plain scan; empty when there is none.
bs::wstring scannedTitle(const ChapterMgr& mgr, int position)
{
    const ChapterEntries& chapters = mgr.chapterList();
    for (uint32_t i = 0; i < chapters.count(); ++i)
        if (chapters[i].offset >= position)
            return i > 0 ? mgr.title(i - 1) : bs::wstring();
    return bs::wstring();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Line> lines(1);
    int offset = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = char16_t(data[i] | data[i + 1] << 8);
        if (u == u'\n') {
            offset += int(lines.back().units.size()) + 1;
            lines.emplace_back();
            lines.back().offset = offset;
        } else {
            lines.back().units.push_back(u);
        }
    }

    bs::wstring whole;
    for (const Line& line : lines) {
        if (line.offset > 0)
            whole.append(u'\n');
        for (char16_t u : line.units)
            whole.append(u);
    }
    ChapterMgr mgr;
    mgr.attachText(&whole);
    mgr.resetKindCounts();
    for (const Line& line : lines) {
        const uint32_t n = uint32_t(line.units.size());
        std::unique_ptr<char16_t[]> exact(new char16_t[n ? n : 1]);
        std::copy(line.units.begin(), line.units.end(), exact.get());
        mgr.examineLine(exact.get(), n, line.offset);
    }
    mgr.buildChapterList();

    const auto& chapters = mgr.chapterList();
    size_t next = 0;
    for (uint32_t i = 0; i < chapters.count(); ++i) {
        while (next < lines.size() && lines[next].offset != chapters[i].offset)
            ++next;
        fuzz::check(next < lines.size(), "every chapter is a line, in text order");
        const Line& line = lines[next++];
        fuzz::check(!line.units.empty(), "an empty line is never a chapter");
        fuzz::check(mgr.title(i) == bs::wstring(line.units.data(), uint32_t(line.units.size())),
                    "a chapter's title is its whole line");
    }
    for (int position : {-1, 0, 1, offset / 2, offset, offset + 1})
        fuzz::check(mgr.currentChapterTitle(position) == scannedTitle(mgr, position), "the chapter of a position");
    for (const Line& line : lines)
        fuzz::check(mgr.currentChapterTitle(line.offset) == scannedTitle(mgr, line.offset),
                    "the chapter at a line's start");

    // A second load without any candidate leaves no chapters.
    mgr.resetKindCounts();
    mgr.buildChapterList();
    fuzz::check(mgr.chapterList().empty(), "a load without headings has no chapters");
    return 0;
}
