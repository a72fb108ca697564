#pragma once
// Character classes the heading parser and the chapter rules share: blanks,
// Han characters, word units, the punctuation that marks prose, and the units
// that name a chapter or a volume.

#include <cstdint>

namespace heading {

inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == 0xFEFF || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F;
}

inline bool isHan(char16_t c)
{
    // Surrogates: nearly every supplementary character in a Chinese book is a
    // rare Han character.
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xD800 && c <= 0xDFFF);
}

inline bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool isLetter(char16_t c)
{
    return isAsciiLetter(c) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) ||
           (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7AF);
}
inline bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isWideDigit(char16_t c) { return c >= 0xFF10 && c <= 0xFF19; }
inline bool isWordUnit(char16_t c) { return isHan(c) || isLetter(c) || isAsciiDigit(c) || isWideDigit(c); }

// Punctuation that ends or breaks a sentence: a title does not hold it, prose
// does.
inline bool isProseStop(char16_t c)
{
    switch (c) {
    case u'，':
    case u'。':
    case u'；':
    case u'！':
    case u'？':
    case u',':
    case u';':
    case u'!':
    case u'?':
    case u'．':
    case u'…':
        return true;
    default:
        return false;
    }
}

inline bool isChapterUnit(char16_t c)
{
    switch (c) {
    case u'章':
    case u'回':
    case u'节':
    case u'節':
    case u'折':
    case u'幕':
    case u'话':
    case u'話':
    case u'讲':
    case u'講':
        return true;
    default:
        return false;
    }
}

inline bool isVolumeUnit(char16_t c)
{
    switch (c) {
    case u'卷':
    case u'部':
    case u'集':
    case u'篇':
    case u'册':
    case u'冊':
    case u'辑':
    case u'輯':
        return true;
    default:
        return false;
    }
}

inline bool isUnit(char16_t c) { return isChapterUnit(c) || isVolumeUnit(c); }

} // namespace heading
