#pragma once
// Text decoders of the reader: GB18030 (the ANSI code page here, a superset of
// GBK), Big5 with the Hong Kong additions (as the C library's BIG5-HKSCS maps
// it) and UTF-8 into UTF-16, UTF-16 into UTF-8 for text given to the system,
// and the lossless conversion of file paths between the system's bytes and
// UTF-16.
//
// The bulk decoders write at most one UTF-16 unit per input byte, so an output
// area as large as the input in units always suffices (the two-byte codes that
// give two units, a surrogate pair or a letter with a combining mark, give no
// more). Malformed input never fails: each malformed sequence becomes one
// U+FFFD, and a byte that cannot continue a sequence is decoded afresh (it may
// be ASCII or a line break).

#include "foundation/bs/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace io {

// Decodes whole sequences from [p, end) and appends the units at outRef,
// which is advanced. With stopAtBreak the decode stops before a CR (0x0D) or
// LF (0x0A) byte. Unless final, it also stops before a sequence that the end
// of the input cuts (at most 3 bytes are left over for the next call); when
// final, such a tail decodes to U+FFFD.
const uint8_t* decodeGb18030(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final);
const uint8_t* decodeUtf8(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final);
// Big5: a lead byte 0x81..0xFE with a trail 0x40..0x7E or 0xA1..0xFE. A pair
// the table does not map is one U+FFFD; when its trail is ASCII, the trail is
// then decoded afresh. 0x80 is U+0080, as the C library has it.
const uint8_t* decodeBig5(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final);

// True when [p, p + n) is valid UTF-8 holding at least one multi-byte
// sequence. A sequence cut by the end of the window does not count against it.
bool looksLikeUtf8(const uint8_t* p, size_t n);

// Converts n bytes (n = -1: zero-terminated) into out, always in a fresh
// buffer of exactly the decoded length plus the terminator. Null bytes: false
// and out unchanged. ansiToWide decodes GB18030.
bool ansiToWide(const char* bytes, int64_t n, bs::wstring& out);
bool utf8ToWide(const char* bytes, int64_t n, bs::wstring& out);
bool big5ToWide(const char* bytes, int64_t n, bs::wstring& out);
bs::wstring utf8ToWideString(const char* bytes, uint32_t n);
bs::wstring utf8ToWideString(const char* zeroTerminated);

// How many of the n units are U+FFFD, the mark of bytes that did not decode.
size_t countReplacements(const char16_t* s, size_t n);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string wideToUtf8(const char16_t* s, size_t n);
inline std::string wideToUtf8(const bs::wstring& s) { return wideToUtf8(s.data(), s.length()); }

// ---- Paths ------------------------------------------------------------------
// A file name on Linux is any bytes; names made on other systems (GBK names
// from unpacked archives) are often not UTF-8. The core keeps paths in UTF-16,
// so every path that crosses between the system and the core goes through
// these two, never through the text decoders above: valid UTF-8 becomes its
// UTF-16, and each byte that is not part of a valid sequence becomes the lone
// surrogate U+DC00 + byte (U+DC80..U+DCFF), which wideToPath turns back into
// that byte. pathToWide then wideToPath gives the same bytes for any name.
// Any other lone surrogate (no system name gives one) becomes U+FFFD.
bs::wstring pathToWide(const char* bytes, size_t n);
inline bs::wstring pathToWide(const std::string& path) { return pathToWide(path.data(), path.size()); }
std::string wideToPath(const char16_t* s, size_t n);
inline std::string wideToPath(const bs::wstring& s) { return wideToPath(s.data(), s.length()); }

} // namespace io
