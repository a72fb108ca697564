#pragma once
// A paragraph as the typeset layout shows it: the units left after hiding
// leading blanks and joined line feeds, each with the text offset it stands
// for, broken into lines. A paragraph longer than kPieceUnits is shown in
// pieces of about that many units counted from its start, so that no page
// ever works through more than one piece per line it shows.

#include <cstdint>
#include <vector>

struct ShownLine {
    uint32_t first = 0; // shown units [first, last)
    uint32_t last = 0;
    int start = 0;  // text offset where the line begins; it runs to the next line's start
    int indent = 0; // pixels in from the left
    bool empty() const { return first == last; }
};

struct ShownParagraph {
    static constexpr int kPieceUnits = 4096;
    // Closing punctuation and blanks where a piece would begin go with the
    // piece before, up to this many (a longer run starts the piece).
    static constexpr int kPieceCarry = 64;

    int start = 0; // text range [start, end) of the piece
    int end = 0;
    int paragraphStart = 0;     // where its paragraph starts (the first piece's start)
    bool endsParagraph = false; // the piece is its paragraph's last: space follows its last line
    std::vector<char16_t> units;
    std::vector<int> offsets;     // units.size() + 1: the text offset of each unit, then end
    std::vector<ShownLine> lines; // at least one; a paragraph showing nothing has one empty line

    int lineEnd(uint32_t i) const { return i + 1 < lines.size() ? lines[i + 1].start : end; }
    // The line holding text offset x (start <= x < end).
    uint32_t lineAt(int x) const
    {
        uint32_t i = 0;
        while (i + 1 < lines.size() && lines[i + 1].start <= x)
            ++i;
        return i;
    }
};
