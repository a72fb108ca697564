#include "foundation/io/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace io {
namespace {

#include "big5_tables.inc"
#include "gb18030_tables.inc"

constexpr char16_t kReplacement = 0xFFFD;

inline bool isBreak(uint8_t b) { return b == 0x0D || b == 0x0A; }

inline void putCodePoint(char16_t*& out, uint32_t cp)
{
    if (cp < 0x10000) {
        *out++ = char16_t(cp);
    } else {
        cp -= 0x10000;
        *out++ = char16_t(0xD800 + (cp >> 10));
        *out++ = char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// Four-byte GB18030 code (linear index) to a code point.
uint32_t gbFourByte(uint32_t linear)
{
    constexpr uint32_t kSupplementaryStart = 189000; // 0x90308130
    if (linear >= kSupplementaryStart) {
        const uint32_t cp = 0x10000 + (linear - kSupplementaryStart);
        return cp <= 0x10FFFF ? cp : kReplacement;
    }
    // The last run (39420) closes the table, so the search always ends inside it.
    size_t lo = 0;
    size_t hi = sizeof kGbFourByteRuns / sizeof kGbFourByteRuns[0] - 1;
    if (linear >= kGbFourByteRuns[hi].linear)
        return kReplacement;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (kGbFourByteRuns[mid].linear <= linear)
            lo = mid;
        else
            hi = mid;
    }
    const GbFourByteRun& run = kGbFourByteRuns[lo];
    if (run.codePoint > 0x10FFFF)
        return kReplacement;
    return run.codePoint + (linear - run.linear);
}

// The few two-byte codes that map outside the BMP.
uint32_t gbTwoByteSupplementary(unsigned index)
{
    for (const GbTwoByteSupplementary* s = kGbTwoByteSupplementary; s->index != 0xFFFF; ++s)
        if (s->index == index)
            return s->codePoint;
    return kReplacement;
}

inline bool inRange(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// Classifies a UTF-8 lead byte at or above 0x80: the number of continuation
// bytes, the range allowed for the first of them (which rules out overlong
// forms, surrogates and code points past U+10FFFF) and the lead's payload.
inline bool utf8Lead(uint8_t b, int& need, uint8_t& lo, uint8_t& hi, uint32_t& cp)
{
    lo = 0x80;
    hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return false;
    }
    return true;
}

} // namespace

namespace {

// Every byte pair (lead << 8 | trail) that is a two-byte code of the BMP, to
// its unit; 0 for every other pair. One load decides the common case of
// Chinese text. Built from kGbTwoByte at first use (128 KiB).
const char16_t* pairTable()
{
    static const char16_t* table = [] {
        char16_t* t = new char16_t[65536]();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                const char16_t u = kGbTwoByte[(lead - 0x81) * 190 + (trail - 0x40) - (trail > 0x7F)];
                if (u != 0xFFFF) // outside the BMP: left to the full decoder
                    t[lead << 8 | trail] = u;
            }
        return t;
    }();
    return table;
}

} // namespace

namespace {

// Decodes the GB18030 sequence at p that the fast path left (its first byte
// is 0x80 or above): returns the bytes taken, or 0 when the input ends inside
// a sequence that more input could complete (only when not final).
inline size_t gbSequence(const uint8_t* p, const uint8_t* end, char16_t*& out, bool final)
{
    const uint8_t b = *p;
    if (b == 0x80 || b == 0xFF) {
        *out++ = kReplacement;
        return 1;
    }
    if (end - p < 2) {
        if (!final)
            return 0;
        *out++ = kReplacement;
        return 1;
    }
    const uint8_t b2 = p[1];
    if (b2 >= 0x40 && b2 != 0x7F && b2 != 0xFF) {
        const unsigned index = (b - 0x81) * 190 + (b2 - 0x40) - (b2 > 0x7F);
        const char16_t u = kGbTwoByte[index];
        if (u != 0xFFFF)
            *out++ = u;
        else
            putCodePoint(out, gbTwoByteSupplementary(index));
        return 2;
    }
    if (inRange(b2, 0x30, 0x39)) {
        if (end - p < 4) {
            // Cut by the end of the input: wait for more unless what is
            // there already cannot become a valid sequence.
            if (!final && (end - p < 3 || inRange(p[2], 0x81, 0xFE)))
                return 0;
            *out++ = kReplacement;
            return 1;
        }
        const uint8_t b3 = p[2];
        const uint8_t b4 = p[3];
        if (inRange(b3, 0x81, 0xFE) && inRange(b4, 0x30, 0x39)) {
            const uint32_t linear = ((uint32_t(b - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
            putCodePoint(out, gbFourByte(linear));
            return 4;
        }
    }
    // Not a sequence: the lead byte alone is malformed; what follows is
    // decoded afresh.
    *out++ = kReplacement;
    return 1;
}

} // namespace

const uint8_t* decodeGb18030(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final)
{
    const char16_t* pairs = pairTable();
    char16_t* out = outRef;
    while (p < end) {
        // Fast path: runs of two-byte codes.
        while (end - p >= 2) {
            const char16_t u = pairs[p[0] << 8 | p[1]];
            if (!u)
                break;
            *out++ = u;
            p += 2;
        }
        if (p >= end)
            break;
        const uint8_t b = *p;
        if (b < 0x80) {
            if (stopAtBreak && isBreak(b))
                break;
            *out++ = b;
            ++p;
            continue;
        }
        const size_t taken = gbSequence(p, end, out, final);
        if (taken == 0)
            break;
        p += taken;
    }
    outRef = out;
    return p;
}

namespace {

// Big5 trail bytes: 0x40..0x7E and 0xA1..0xFE, 157 columns of the table.
constexpr unsigned kBig5Columns = 157;

inline int big5Column(uint8_t trail)
{
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    if (trail >= 0xA1 && trail <= 0xFE)
        return trail - 0xA1 + 63;
    return -1;
}

// Every byte pair that is a Big5 code of one BMP unit, to its unit; 0 for
// every other pair (unmapped codes, codes of two units, anything not Big5).
// Built from kBig5TwoByte at first use (128 KiB).
const char16_t* big5PairTable()
{
    static const char16_t* table = [] {
        char16_t* t = new char16_t[65536]();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const int column = big5Column(uint8_t(trail));
                if (column < 0)
                    continue;
                const char16_t u = kBig5TwoByte[(lead - 0x81) * kBig5Columns + unsigned(column)];
                if (u != 0xFFFF && u != kReplacement)
                    t[lead << 8 | trail] = u;
            }
        return t;
    }();
    return table;
}

// A code outside the BMP or of two code points (binary search by index).
const Big5Special* big5Special(unsigned index)
{
    const Big5Special* lo = kBig5Special;
    const Big5Special* hi = kBig5Special + sizeof kBig5Special / sizeof kBig5Special[0];
    while (lo < hi) {
        const Big5Special* mid = lo + (hi - lo) / 2;
        if (mid->index < index)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo != kBig5Special + sizeof kBig5Special / sizeof kBig5Special[0] && lo->index == index ? lo : nullptr;
}

} // namespace

namespace {

// Decodes the Big5 sequence at p that the fast path left (its first byte is
// above 0x80): returns the bytes taken, or 0 when the input ends after a
// lead byte and more may come (only when not final).
inline size_t big5Sequence(const uint8_t* p, const uint8_t* end, char16_t*& out, bool final)
{
    const uint8_t b = *p;
    if (b == 0xFF) {
        *out++ = kReplacement;
        return 1;
    }
    if (end - p < 2) {
        if (!final)
            return 0;
        *out++ = kReplacement;
        return 1;
    }
    const uint8_t trail = p[1];
    const int column = big5Column(trail);
    if (column < 0) {
        // Not a trail byte: the lead alone is malformed.
        *out++ = kReplacement;
        return 1;
    }
    const unsigned index = (b - 0x81) * kBig5Columns + unsigned(column);
    const char16_t u = kBig5TwoByte[index];
    if (u == 0xFFFF) {
        if (const Big5Special* s = big5Special(index)) {
            putCodePoint(out, s->first);
            if (s->second)
                putCodePoint(out, s->second);
        } else {
            *out++ = kReplacement;
        }
        return 2;
    }
    if (u != kReplacement) {
        *out++ = u;
        return 2;
    }
    // An unmapped code: one replacement. An ASCII trail is decoded afresh,
    // since it is likelier text of its own than half a code.
    *out++ = kReplacement;
    return trail < 0x80 ? 1 : 2;
}

} // namespace

const uint8_t* decodeBig5(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final)
{
    const char16_t* pairs = big5PairTable();
    char16_t* out = outRef;
    while (p < end) {
        // Fast path: runs of two-byte codes.
        while (end - p >= 2) {
            const char16_t u = pairs[p[0] << 8 | p[1]];
            if (!u)
                break;
            *out++ = u;
            p += 2;
        }
        if (p >= end)
            break;
        const uint8_t b = *p;
        if (b <= 0x80) {
            if (stopAtBreak && isBreak(b))
                break;
            *out++ = b;
            ++p;
            continue;
        }
        const size_t taken = big5Sequence(p, end, out, final);
        if (taken == 0)
            break;
        p += taken;
    }
    outRef = out;
    return p;
}

namespace {

// Decodes ASCII other than line breaks and the three-byte sequences of
// Chinese text while at least three bytes are left; stops at anything else
// (an overlong form or a surrogate is left to utf8Sequence to report).
inline const uint8_t* utf8FastRun(const uint8_t* p, const uint8_t* end, char16_t*& outRef)
{
    char16_t* out = outRef;
    while (end - p >= 3) {
        const uint8_t b = p[0];
        if (b < 0x80) {
            if (isBreak(b))
                break;
            *out++ = b;
            ++p;
            continue;
        }
        if ((b & 0xF0) != 0xE0 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            break;
        const char16_t u = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
            break;
        *out++ = u;
        p += 3;
    }
    outRef = out;
    return p;
}

// Decodes the UTF-8 sequence at p (its first byte is 0x80 or above), the
// longest valid prefix of it when it is malformed: returns the bytes taken,
// or 0 when the input ends inside it and more may come (only when not final).
inline size_t utf8Sequence(const uint8_t* p, const uint8_t* end, char16_t*& out, bool final)
{
    int need;
    uint8_t lo, hi;
    uint32_t cp;
    if (!utf8Lead(*p, need, lo, hi, cp)) {
        *out++ = kReplacement;
        return 1;
    }
    const uint8_t* q = p + 1;
    int got = 0;
    while (got < need) {
        if (q >= end)
            break;
        const uint8_t c = *q;
        if (c < lo || c > hi)
            break;
        cp = (cp << 6) | (c & 0x3F);
        lo = 0x80;
        hi = 0xBF;
        ++q;
        ++got;
    }
    if (got == need) {
        putCodePoint(out, cp);
        return size_t(q - p);
    }
    if (q >= end && !final)
        return 0; // cut by the end of the input: wait for the rest
    *out++ = kReplacement;
    return size_t(q - p);
}

} // namespace

const uint8_t* decodeUtf8(const uint8_t* p, const uint8_t* end, char16_t*& outRef, bool stopAtBreak, bool final)
{
    char16_t* out = outRef;
    while (p < end) {
        p = utf8FastRun(p, end, out);
        if (p >= end)
            break;
        const uint8_t b = *p;
        if (b < 0x80) {
            if (stopAtBreak && isBreak(b))
                break;
            *out++ = b;
            ++p;
            continue;
        }
        const size_t taken = utf8Sequence(p, end, out, final);
        if (taken == 0)
            break;
        p += taken;
    }
    outRef = out;
    return p;
}

bool looksLikeUtf8(const uint8_t* p, size_t n)
{
    const uint8_t* end = p + n;
    bool multiByte = false;
    while (p < end) {
        const uint8_t b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int need;
        uint8_t lo, hi;
        uint32_t cp;
        if (!utf8Lead(b, need, lo, hi, cp))
            return false;
        for (int k = 1; k <= need; ++k) {
            if (p + k >= end)
                return multiByte; // cut by the window's end: not held against it
            if (p[k] < lo || p[k] > hi)
                return false;
            lo = 0x80;
            hi = 0xBF;
        }
        multiByte = true;
        p += need + 1;
    }
    return multiByte;
}

namespace {

template <typename Decoder>
bool convert(Decoder decode, const char* bytes, int64_t n, bs::wstring& out)
{
    if (!bytes)
        return false;
    if (n < 0)
        n = int64_t(std::strlen(bytes));
    // Decode into a scratch buffer first, then keep exactly what was produced.
    bs::wstring scratch;
    scratch.setCapacity(uint32_t(n) + 1);
    char16_t* w = scratch.data();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes);
    decode(in, in + n, w, false, true);
    const uint32_t len = uint32_t(w - scratch.data());
    out.setCapacity(len + 1);
    std::memcpy(out.data(), scratch.data(), len * sizeof(char16_t));
    out.setLength(len);
    return true;
}

} // namespace

bool ansiToWide(const char* bytes, int64_t n, bs::wstring& out) { return convert(decodeGb18030, bytes, n, out); }

bool utf8ToWide(const char* bytes, int64_t n, bs::wstring& out) { return convert(decodeUtf8, bytes, n, out); }

bool big5ToWide(const char* bytes, int64_t n, bs::wstring& out) { return convert(decodeBig5, bytes, n, out); }

size_t countReplacements(const char16_t* s, size_t n)
{
    size_t count = 0;
    size_t i = 0;
#if defined(__GNUC__)
    // Eight units per compare: the loader counts every block it decodes, and
    // a plain loop is not vectorised at -O2 (it cost 25 ms per 100 million
    // units, this one 8). Each lane sums into 16 bits, emptied before it can
    // overflow.
    using Units = uint16_t __attribute__((vector_size(16)));
    constexpr size_t kLanes = sizeof(Units) / sizeof(char16_t);
    constexpr size_t kStepsPerSum = 0xFFFF;
    const Units replacement = Units{} + uint16_t(kReplacement);
    while (n - i >= kLanes) {
        Units sums = {};
        const size_t steps = std::min((n - i) / kLanes, kStepsPerSum);
        for (size_t k = 0; k < steps; ++k, i += kLanes) {
            Units u;
            std::memcpy(&u, s + i, sizeof u);
            sums -= Units(u == replacement); // a match is all ones, -1
        }
        for (size_t lane = 0; lane < kLanes; ++lane)
            count += sums[lane];
    }
#endif
    for (; i < n; ++i)
        count += s[i] == kReplacement;
    return count;
}

bs::wstring utf8ToWideString(const char* bytes, uint32_t n)
{
    bs::wstring s;
    utf8ToWide(bytes, n, s);
    return s;
}

bs::wstring utf8ToWideString(const char* zeroTerminated)
{
    bs::wstring s;
    utf8ToWide(zeroTerminated, -1, s);
    return s;
}

namespace {

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The escape of a byte that is not part of valid UTF-8 in a path.
constexpr char16_t kEscapeBase = 0xDC00;
inline bool isEscape(char16_t u) { return u >= 0xDC80 && u <= 0xDCFF; }

// UTF-16 to UTF-8; with escapes, the lone surrogates U+DC80..U+DCFF become the
// byte they stand for.
std::string encodeUtf8(const char16_t* s, size_t n, bool escapes)
{
    std::string out;
    out.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (escapes && isEscape(s[i])) {
            out += char(cp - kEscapeBase);
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace

std::string wideToUtf8(const char16_t* s, size_t n) { return encodeUtf8(s, n, false); }

std::string wideToPath(const char16_t* s, size_t n) { return encodeUtf8(s, n, true); }

bs::wstring pathToWide(const char* bytes, size_t n)
{
    // At most one unit per byte, as for the text decoders.
    bs::wstring out;
    out.setCapacity(uint32_t(n) + 1);
    char16_t* w = out.data();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + n;
    while (p < end) {
        const uint8_t b = *p;
        if (b < 0x80) {
            *w++ = b;
            ++p;
            continue;
        }
        int need;
        uint8_t lo, hi;
        uint32_t cp;
        const uint8_t* q = p + 1;
        if (utf8Lead(b, need, lo, hi, cp)) {
            int got = 0;
            for (; got < need && q < end && *q >= lo && *q <= hi; ++q, ++got) {
                cp = (cp << 6) | (*q & 0x3F);
                lo = 0x80;
                hi = 0xBF;
            }
            if (got == need) {
                putCodePoint(w, cp);
                p = q;
                continue;
            }
        }
        // Not a whole sequence: each byte of it is kept as its escape, and
        // what follows is decoded afresh.
        for (; p < q; ++p)
            *w++ = char16_t(kEscapeBase + *p);
    }
    out.setLength(uint32_t(w - out.data()));
    return out;
}

} // namespace io
