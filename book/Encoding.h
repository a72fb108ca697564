#pragma once
// Encoding: what the bytes of a book file are read as. A choice of one is a
// std::optional<Encoding>: none means "detect it from the file"
// (book/EncodingDetect.h), which is no encoding of its own.
//
// The values are the codes the per-book file stores for an encoding chosen
// by hand (store/BookFile.cpp) and paivo-cli's info prints: they never change.
// Integers from outside become an Encoding only through encodingFromCode.

#include <cstdint>
#include <optional>

enum class Encoding : int32_t {
    Gb18030 = 0, // the ANSI code page here (a superset of GBK, code page 936)
    Utf8 = 1,
    Utf16LE = 2,
    Utf16BE = 3,
    Big5 = 4, // with the Hong Kong additions
};

// Every encoding, in the order of their codes.
constexpr Encoding kEncodings[] = {Encoding::Gb18030, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE,
                                   Encoding::Big5};

constexpr int32_t encodingCode(Encoding encoding) { return int32_t(encoding); }

// The encoding a stored code stands for; none for any other value (a damaged
// file, or one a later version wrote): such a book is detected.
constexpr std::optional<Encoding> encodingFromCode(int32_t code)
{
    for (Encoding e : kEncodings)
        if (encodingCode(e) == code)
            return e;
    return std::nullopt;
}

constexpr bool isUtf16(Encoding encoding) { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }

// The encoding's usual name, as the menus and the book's card show it.
constexpr const char* encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Gb18030:
        return "GB18030";
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Utf16LE:
        return "UTF-16LE";
    case Encoding::Utf16BE:
        return "UTF-16BE";
    case Encoding::Big5:
        return "Big5";
    }
    return "GB18030";
}
