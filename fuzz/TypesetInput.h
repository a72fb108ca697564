#pragma once
// The input of fuzz_typeset, shared with the seed maker: fuzz_layout's header
// (LayoutInput.h: geometry, glyph metrics, starting position, moves, here
// TypesetMove), four bytes of typesetting options, a byte of reading modes,
// then the text as UTF-16 little-endian.
//
//   byte 0  bit 0 normalised indent, bits 1-2 indentEms - 1
//   byte 1  paragraph spacing in tenths of a line, modulo 21
//   byte 2  joining, modulo 3 (off, automatic, on)
//   byte 3  bit 0 line-start punctuation; bits 1-2 the script (Script.h), only
//           when bits 4-7 are kScriptKey; else the original; bit 3 justified
//   byte 4  bit 0 two pages, bit 1 scrolling, bit 2 vertical text
//
// The script needs a key because OpenCC's dictionaries take long to load and
// convert: most inputs stay in the book's own script, and a mutation of a
// converted input mostly stays converted. Options that are all off (the
// plain layout, fuzz_layout's ground) turn line-start punctuation on.

#include "LayoutInput.h"

#include "book/Script.h"
#include "render/Typesetting.h"

namespace fuzz {

// A move is one byte; its low two bits pick the kind, the rest a parameter.
enum TypesetMove : uint8_t {
    TypesetNext = 0,      // layoutPage(true); scrolling: scrollBy((parameter + 1) * 37) pixels down
    TypesetPrevious = 1,  // previousPage; scrolling: as far up
    TypesetLineStart = 2, // pageStart = lineStartAt(parameter / 63 of the text length), then layoutPage(false)
    TypesetForget = 3,    // forgetText: back then fills the page upward
};
constexpr int kTypesetMoveBits = 2;
constexpr int kTypesetMoveParameterMax = 63;
constexpr uint8_t kScriptKey = 0xA0;

inline uint8_t typesetMove(TypesetMove kind, int parameter = 0)
{
    return uint8_t(kind | (parameter & kTypesetMoveParameterMax) << kTypesetMoveBits);
}

struct TypesetHeader {
    LayoutHeader page;
    TypesetOptions options;
    Script script = Script::Original;
    bool twoPages = false; // two pages side by side, whatever the width
    bool scroll = false;   // scrolling: next and previous scroll the view instead
    bool vertical = false; // vertical text (not with scrolling): the page's lines are its columns
};

inline std::string typesetHeaderBytes(const TypesetHeader& h)
{
    std::string out = layoutHeaderBytes(h.page);
    const TypesetOptions& o = h.options;
    out += char(uint8_t((o.indent == TypesetOptions::IndentNormalised ? 1 : 0) | ((o.indentEms - 1) & 3) << 1));
    out += char(uint8_t(o.paragraphSpacing));
    out += char(uint8_t(o.join));
    const int script = int(h.script);
    out += char(
        uint8_t((o.lineStartPunctuation ? 1 : 0) | (o.justify ? 8 : 0) | (script ? kScriptKey | script << 1 : 0)));
    out += char(uint8_t((h.twoPages ? 1 : 0) | (h.scroll ? 2 : 0) | (h.vertical ? 4 : 0)));
    return out;
}

inline TypesetHeader readTypesetHeader(InputReader& in)
{
    TypesetHeader h;
    h.page = readLayoutHeader(in);
    const uint8_t indent = in.byte();
    h.options.indent = indent & 1 ? TypesetOptions::IndentNormalised : TypesetOptions::IndentAsFile;
    h.options.indentEms = 1 + (indent >> 1 & 3);
    h.options.paragraphSpacing = in.byte() % (TypesetOptions::kMaxParagraphSpacing + 1);
    h.options.join = in.byte() % 3;
    const uint8_t flags = in.byte();
    h.options.lineStartPunctuation = flags & 1;
    h.options.justify = (flags & 8) != 0;
    if ((flags & 0xF0) == kScriptKey)
        h.script = scriptFromInt(flags >> 1 & 3);
    if (!h.options.anyOn() && h.script == Script::Original)
        h.options.lineStartPunctuation = true;
    const uint8_t modes = in.byte();
    h.twoPages = (modes & 1) != 0;
    h.scroll = (modes & 2) != 0;
    h.vertical = (modes & 4) != 0;
    return h;
}

} // namespace fuzz
