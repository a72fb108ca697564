#pragma once
// Setting the lines of a shown paragraph (ShownParagraph.h): breaking its
// units into lines and placing each line's units across the page. Used by
// the typeset layout (Typeset.cpp).
//
// Breaking keeps closing punctuation off the start of a continued line and
// opening punctuation off its end. Placing justifies a line that continues
// its paragraph: where it runs over, a full-width mark that meets another
// gives up the blank half of its cell (their glyphs fill one half only);
// where it falls short, the rest is spread evenly over the gaps between its
// characters (in a run of Latin letters, over its spaces only).

#include "render/ShownParagraph.h"

#include <cstdint>
#include <vector>

struct PageMetrics;

namespace lineset {

// Blanks: hidden under the normalised indent; U+0000 and CR are never shown.
bool isBlank(char16_t u);
// A line ending with one of these ends a sentence.
bool endsSentence(char16_t u);
// Closing punctuation: no line that continues a paragraph starts with it.
bool closesPhrase(char16_t u);
// Opening punctuation: no line that goes on ends with it.
bool opensPhrase(char16_t u);
// A unit of words: a letter or digit of any script.
bool isWordUnit(char16_t u);
bool isAsciiWordUnit(char16_t u);
inline bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// The room lines are broken and placed in.
struct LineRoom {
    int64_t lineWidth;         // pixels for the units of a line
    int margin;                // a closing mark may hang into it
    bool lineStartPunctuation; // no continued line starts with closing or ends with opening punctuation
    bool justify;              // continued lines end flush with the margin
};

// Breaks out's units into lines, the first indent pixels in; a paragraph
// that shows nothing gets one empty line.
void breakShownLines(ShownParagraph& out, int indent, const PageMetrics& widths, const LineRoom& room);

// The x at which each unit of line i of par is drawn, from the line's
// indent, then the x where the line ends: xs gets units + 1 values. A line
// set as its units' widths add up gets xs empty (nothing to place).
// continued: the line is not its paragraph's last (a last line stays ragged).
void placeShownLine(const ShownParagraph& par, uint32_t i, const PageMetrics& widths, const LineRoom& room,
                    bool continued, std::vector<int>& xs);

} // namespace lineset
