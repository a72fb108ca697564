#pragma once
// A synthetic Chinese novel for benchmarks: paragraphs of 100 to 600
// characters opened by two U+3000, CR LF line ends, a "第N章 标题" heading
// about every 3000 characters and a blank line now and then, written as
// GB18030, UTF-8 and UTF-16LE (with its mark) into a temporary folder that
// goes away with the object.

#include <cstdint>
#include <string>

struct SyntheticBook {
    // Writes books of about `bytes` bytes of GB18030.
    explicit SyntheticBook(uint64_t bytes);
    ~SyntheticBook();
    SyntheticBook(const SyntheticBook&) = delete;
    SyntheticBook& operator=(const SyntheticBook&) = delete;

    std::string dir;
    std::string gb18030, utf8, utf16le; // paths
    uint64_t units = 0;                  // UTF-16 units of the text
};
