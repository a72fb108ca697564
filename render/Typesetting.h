#pragma once
// How a page is set beyond font, spacing and margin: paragraph indents,
// space between paragraphs, hard-wrapped lines joined into paragraphs, no
// line starting with closing punctuation or ending with opening punctuation,
// and lines justified to both margins. Every option only changes how
// the page looks: text offsets, reading positions, chapters, bookmarks and
// search hits are those of the book's own text whatever is chosen. All off
// (the default) is the layout the reader always had.

#include <cstdint>

struct TypesetOptions {
    enum Indent : int32_t {
        IndentAsFile = 0,    // leading blanks shown as the file has them
        IndentNormalised = 1 // leading blanks hidden; every body paragraph starts indentEms em in
    };
    enum Join : int32_t {
        JoinOff = 0,  // every line feed ends a paragraph
        JoinAuto = 1, // joined when the book looks hard-wrapped
        JoinOn = 2,
    };

    static constexpr int32_t kMinIndentEms = 1;
    static constexpr int32_t kMaxIndentEms = 4;
    static constexpr int32_t kMaxParagraphSpacing = 20; // tenths of a line: 2 lines

    int32_t indent = IndentAsFile;
    int32_t indentEms = 2;
    int32_t paragraphSpacing = 0; // tenths of a line between two paragraphs, 0..20
    int32_t join = JoinOff;
    bool lineStartPunctuation = false; // no shown line starts with closing or ends with opening punctuation
    bool justify = false;              // every line that continues a paragraph ends flush with the margin

    // Anything other than the layout the reader always had.
    bool anyOn() const
    {
        return indent != IndentAsFile || paragraphSpacing != 0 || join != JoinOff || lineStartPunctuation || justify;
    }
    // 推荐排版: everything on (indent 2 em, half a line between paragraphs,
    // joining judged from the text, lines justified).
    static TypesetOptions recommended()
    {
        TypesetOptions o;
        o.indent = IndentNormalised;
        o.indentEms = 2;
        o.paragraphSpacing = 5;
        o.join = JoinAuto;
        o.lineStartPunctuation = true;
        o.justify = true;
        return o;
    }
    // Values out of range brought into it (a file written by hand or damaged).
    void clamp()
    {
        if (indent != IndentNormalised)
            indent = IndentAsFile;
        if (indentEms < kMinIndentEms)
            indentEms = kMinIndentEms;
        if (indentEms > kMaxIndentEms)
            indentEms = kMaxIndentEms;
        if (paragraphSpacing < 0)
            paragraphSpacing = 0;
        if (paragraphSpacing > kMaxParagraphSpacing)
            paragraphSpacing = kMaxParagraphSpacing;
        if (join < JoinOff || join > JoinOn)
            join = JoinOff;
    }
    bool operator==(const TypesetOptions& o) const
    {
        return indent == o.indent && indentEms == o.indentEms && paragraphSpacing == o.paragraphSpacing &&
               join == o.join && lineStartPunctuation == o.lineStartPunctuation && justify == o.justify;
    }
    bool operator!=(const TypesetOptions& o) const { return !(*this == o); }
};

// Two pages side by side, a spread turned as one (双页): chosen by the
// reading view's width, or always, or never. A view too narrow for two
// pages of some width shows one whatever is chosen.
struct TwoPages {
    enum Mode : int32_t {
        Auto = 0,   // from minWidth pixels of view on
        Always = 1, //
        Never = 2,
    };
    static constexpr int32_t kDefaultMinWidth = 1280;
    static constexpr int32_t kMinMinWidth = 400;
    static constexpr int32_t kMaxMinWidth = 20000;

    int32_t mode = Auto;
    int32_t minWidth = kDefaultMinWidth;

    // Whether a view `width` pixels wide shows two pages.
    bool at(int64_t width) const { return mode == Always || (mode == Auto && width >= minWidth); }
    void clamp()
    {
        if (mode < Auto || mode > Never)
            mode = Auto;
        if (minWidth < kMinMinWidth)
            minWidth = kMinMinWidth;
        if (minWidth > kMaxMinWidth)
            minWidth = kMaxMinWidth;
    }
    bool operator==(const TwoPages& o) const { return mode == o.mode && minWidth == o.minWidth; }
    bool operator!=(const TwoPages& o) const { return !(*this == o); }
};

// How the text moves on (阅读方式): a page at a time, scrolled by pixels as
// one column that runs on across chapters to the end (滚动模式), or a page at
// a time in columns set top to bottom, right to left (竖排).
struct ReadingMode {
    enum Mode : int32_t {
        Pages = 0,
        Scroll = 1,
        Vertical = 2,
    };
    int32_t mode = Pages;

    bool scrolling() const { return mode == Scroll; }
    bool vertical() const { return mode == Vertical; }
    void clamp()
    {
        if (mode != Scroll && mode != Vertical)
            mode = Pages;
    }
    bool operator==(const ReadingMode& o) const { return mode == o.mode; }
    bool operator!=(const ReadingMode& o) const { return !(*this == o); }
};
