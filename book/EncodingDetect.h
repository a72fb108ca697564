#pragma once
// Encoding detection: which encoding (book/Encoding.h) a book file without a
// forced encoding is read in.
//
// In order: a byte-order mark; UTF-8 when the file's first 64 KiB are valid
// UTF-8 with a multi-byte sequence (the sniff the loader always made); UTF-16
// without a mark, when zero bytes are there (GB18030, Big5 and UTF-8 text never
// hold them) and one byte order reads as text; UTF-8 when every sample is
// valid UTF-8 (a long ASCII header can fill the first 64 KiB); else GB18030 or
// Big5, by trial-decoding the samples in both and scoring invalid sequences
// and how common the decoded characters are. When in doubt, GB18030.
//
// Detection looks at samples of the file only (at most kSampleBudget bytes),
// so it costs the same whatever the size of the book.

#include "book/Encoding.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace io {
class CFileW;
}

namespace book {

// Bytes at the start of a file that the UTF-8 sniff looks at.
constexpr uint32_t kSniffWindow = 64 * 1024;
// Bytes read for detection at most.
constexpr uint32_t kSampleBudget = 256 * 1024;

// A piece of a file: its bytes and where it lies.
struct ByteSample {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    int64_t offset = 0;      // where it starts in the file; 0: a mark may be there
    bool reachesEnd = false; // it ends where the file ends: a cut sequence there is malformed
};

struct SampleSpan {
    int64_t offset;
    uint32_t size;
};

// Where the samples of a file of fileSize bytes lie: the whole file when it
// is at most kSampleBudget bytes, else its first 128 KiB (room for a download
// site's header lines), 64 KiB from its middle and its last 64 KiB. Offsets
// are even, so UTF-16 units stay whole.
std::vector<SampleSpan> sampleSpans(int64_t fileSize);

// What the start of a file alone decides: a byte-order mark, or UTF-8 by the
// sniff over its first kSniffWindow bytes; none when it decides nothing.
std::optional<Encoding> encodingFromStart(const uint8_t* bytes, size_t n);

// The detection over samples of one file (any number, any order; a sample
// that does not start the file may begin or end inside a sequence).
Encoding detectEncoding(const ByteSample* samples, size_t count);
inline Encoding detectEncoding(const std::vector<ByteSample>& samples)
{
    return detectEncoding(samples.data(), samples.size());
}

// Reads the samples of an open file with positioned reads (the file's
// position is left as it was) and detects. The middle and end are only read
// when the start decides nothing.
Encoding detectFileEncoding(io::CFileW& file);

// The Han characters (the unified block) of a decoded text, in samples of it
// placed as sampleSpans places them (counted in units, so at most
// kSampleBudget units are looked at), and how many of them are among the
// frequent characters the detection scores by.
struct HanTally {
    int64_t han = 0;
    int64_t frequent = 0;
};
HanTally tallyHan(const char16_t* text, size_t units);

// Whether a decoded text reads as Chinese taken in the wrong encoding: with
// at least kMisreadMinHan Han characters in its samples, fewer than one in
// kMisreadFrequentShare of them frequent. Text read in its own encoding has
// most of its Han characters among the frequent ones; bytes of one of GB18030
// and Big5 read in the other, or in UTF-16, decode without a single
// replacement character yet land on frequent characters only by chance.
constexpr int64_t kMisreadMinHan = 200;
constexpr int64_t kMisreadFrequentShare = 3;
bool looksMisread(const char16_t* text, size_t units);

} // namespace book
