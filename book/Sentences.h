#pragma once
// SentenceSplitter: the sentences of a book's text buffer, as reading aloud
// speaks them. The buffer holds every non-empty line followed by one line
// feed; a sentence is a range of text offsets (UTF-16 indexes) in it.
//
// Paragraphs. A line break ends a paragraph, except where a book was
// hard-wrapped: a line continues into the next one when
//   - the next line is not indented (does not start with a space, a tab,
//     U+00A0 or U+3000),
//   - both lines hold words (decoration lines never join), and
//   - the line is not much shorter than the next one: at least three
//     quarters of its length, and at most kMaxWrapWidth units long. A
//     wrapped line runs to the wrap width, while a heading or the last line
//     of a paragraph stops short of the line after it.
// Whether the line ends in a sentence end does not matter: the sentence ends
// there either way.
//
// Sentences. A sentence ends after a run of sentence ends (。！？…；, their
// small and full-width forms, ⋯, and ASCII ! ? ; and a full stop that is not
// inside a number) together with the closing quotes and brackets that follow
// the run (」』”’）》 and the like), also where those begin the next,
// unindented line. A paragraph's end ends its sentence. A sentence longer
// than kMaxSentenceUnits is cut after its last comma-like pause inside the
// limit (at the limit when there is none), so that every spoken piece is
// short enough for the page to follow it.
//
// Lines that hold no words (～～～, ……, ——, ***, -----) are skipped, and so
// is any piece of text without a word; a word unit is a letter, a digit, a
// Han character, kana or hangul.

#include "foundation/bs/String.h"

#include <cstdint>
#include <vector>

struct Sentence {
    int start = 0; // first unit
    int end = 0;   // just past the last unit (its sentence end or closing quote)
    bool operator==(const Sentence& o) const { return start == o.start && end == o.end; }
};

class SentenceSplitter {
public:
    // Pieces of a longer sentence hold at most this many units.
    static constexpr int kMaxSentenceUnits = 120;
    // Longer lines are paragraphs of their own, never hard-wrapped lines.
    static constexpr int kMaxWrapWidth = 120;
    // How far back from a page start the search for its paragraph's start
    // goes; a book joined into one endless paragraph starts over there.
    static constexpr int kMaxLookBack = 4096;

    // The text must outlive the splitter and stay unchanged while it is used.
    explicit SentenceSplitter(const bs::wstring& text) : units_(text.data()), length_(int(text.length())) {}
    SentenceSplitter(const char16_t* units, int length) : units_(units), length_(length < 0 ? 0 : length) {}

    // The first sentence that starts at or after from, taking from as the
    // place where a sentence may begin (the end of the sentence before, or
    // the start of a paragraph). False when no words follow.
    bool next(int from, Sentence& out) const;

    // The first sentence to speak for the page [pageStart, pageEnd): the
    // first sentence that starts at or after pageStart. A sentence that began
    // on the page before is left to that page; but when the page holds no
    // sentence start at all (it lies inside one long sentence), its rest from
    // pageStart is spoken. False when the page holds no words.
    bool firstOnPage(int pageStart, int pageEnd, Sentence& out) const;

    // The sentence's units as they are spoken: line feeds of joined lines
    // dropped between Han characters and made a space between others; NUL
    // units dropped. With offsets, also the text offset of each unit spoken.
    bs::wstring spokenText(const Sentence& sentence, std::vector<int>* offsets = nullptr) const;

    // True for the units that count as words.
    static bool isWordUnit(char16_t u);
    // True for the pauses inside a sentence (，、：— and the like) after which
    // a long one may be cut.
    static bool isPause(char16_t u);
    // True when a spoken sentence ends in a sentence end (closing quotes
    // after it aside): not a piece of a longer one, nor a paragraph's last
    // words without one.
    static bool endsWithSentenceEnd(const bs::wstring& spoken);

private:
    bool joinsNextLine(int lineStart, int lineFeed) const;
    bool isDecorationLine(int lineStart) const;
    int lineStartOf(int p) const;
    int lineEndOf(int p) const;
    int paragraphStartBefore(int p) const;
    bool isSentenceEnd(int p) const;
    bool hasWords(int start, int end) const;
    // One piece from start (not a skippable place); end of the piece.
    int scanSentence(int start) const;

    const char16_t* units_;
    int length_;
};
