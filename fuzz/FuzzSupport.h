#pragma once
// Shared by the fuzz targets: one working folder per run for the files the
// readers take their input from, a clean set of process-wide objects for every
// input, and a check that stops the run with a message when a property of the
// result does not hold.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "store/BookList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A folder made in $TMPDIR on first use and removed when the run ends;
// scripts/fuzz points TMPDIR at a memory-backed folder of its own.
inline const char* workDir()
{
    // A plain array: it outlives the exit handler that removes the folder.
    static char dir[4096];
    if (!dir[0]) {
        const char* base = std::getenv("TMPDIR");
        std::snprintf(dir, sizeof dir, "%s/paivo-fuzz-XXXXXX", base && *base ? base : "/tmp");
        if (!::mkdtemp(dir)) {
            std::perror("mkdtemp");
            std::abort();
        }
        ::mkdir((std::string(dir) + "/bkcache").c_str(), 0700);
        std::atexit([] { std::system(("rm -rf '" + std::string(dir) + "'").c_str()); });
    }
    return dir;
}

inline std::string workFile(const std::string& name) { return std::string(workDir()) + "/" + name; }

// Writes the bytes as the whole file (a plain write: the readers under test
// must cope with whatever lies there).
inline void writeFile(const std::string& path, const uint8_t* data, size_t n)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (n && std::fwrite(data, 1, n, f) != n) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// The reader a fuzz target works on, made on first use.
inline std::unique_ptr<Reader>& currentReader()
{
    static std::unique_ptr<Reader> reader;
    return reader;
}

inline Reader& theReader()
{
    if (!currentReader())
        currentReader() = std::make_unique<Reader>();
    return *currentReader();
}

// A fresh reader (as at a new start), the work folder as the data root.
inline void freshProcess()
{
    currentReader().reset();
    platform::setDataRoot(io::utf8ToWideString(workDir()));
}

// Stops the run (libFuzzer keeps the input) when a property does not hold.
inline void check(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Little-endian reads from the front of an input, zero once it is used up.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t n) : p_(data), end_(data + n) {}

    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint16_t uint16()
    {
        const uint8_t lo = byte();
        return uint16_t(lo | byte() << 8);
    }
    int32_t int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
    const uint8_t* rest() const { return p_; }
    size_t restSize() const { return size_t(end_ - p_); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

} // namespace fuzz

// The fuzz targets work on their reader throughout.
using fuzz::theReader;
