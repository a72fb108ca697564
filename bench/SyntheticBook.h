#pragma once
// A synthetic Chinese novel for benchmarks: paragraphs of 100 to 600
// characters opened by two U+3000, CR LF line ends, a "第N章 大道" heading
// about every 3000 characters and a blank line now and then, written as
// GB18030, UTF-8 and UTF-16LE (with its mark), and on request as Big5, into a
// temporary folder that goes away with the object. Its characters are the
// first 3000 of the CJK block that both GB18030's two-byte codes and Big5
// have, so every file holds the same text.

#include "foundation/bs/String.h"

#include <cstdint>
#include <string>

struct SyntheticBook {
    // Writes books of about `bytes` bytes of GB18030 (and of Big5).
    explicit SyntheticBook(uint64_t bytes, bool withBig5 = false);
    ~SyntheticBook();
    SyntheticBook(const SyntheticBook&) = delete;
    SyntheticBook& operator=(const SyntheticBook&) = delete;

    std::string dir;
    std::string gb18030, utf8, utf16le; // paths
    std::string big5;                   // path, when asked for
    uint64_t units = 0;                 // UTF-16 units of the text
};

// A GB18030 novel of exactly 1 GiB: a 1 MB SyntheticBook written again and
// again into a temporary folder that goes away with the object. Needs 3 GiB
// of free disk in $TMPDIR (or /tmp); error says why when it could not be made.
struct GigabyteBook {
    static constexpr uint64_t kBytes = uint64_t(1) << 30;
    GigabyteBook();
    ~GigabyteBook();
    GigabyteBook(const GigabyteBook&) = delete;
    GigabyteBook& operator=(const GigabyteBook&) = delete;

    std::string dir, path, error;
};

// Writes a phrase into text every stride units from first on, in its
// simplified and traditional forms in turn (both UTF-8, as many units each),
// skipping places where it would cover a line feed.
void plantPhrase(bs::wstring& text, const char* simplified, const char* traditional, uint32_t stride, uint32_t first);

// A kibibyte count of this process's /proc/self/status line such as "VmHWM:"
// (peak resident memory), or -1.
long statusKiB(const char* field);
