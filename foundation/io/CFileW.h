#pragma once
// io::CFileW: one file opened by a UTF-16 path (given to the system through
// io::wideToPath, so names that are not UTF-8 open too), with the
// length-prefixed string record that every data file of the reader uses (a
// 32-bit little-endian count of units without terminator, then the units,
// UTF-16 little-endian for wide strings).
//
// Write mode (1) replaces a file atomically: the bytes go to a temporary file
// in the same folder (<name>.tmp-XXXXXX, six letters or digits), and close()
// renames it over the target only when every write succeeded. A new file gets
// the mode the umask gives, a replaced one keeps its mode, and a symbolic link
// stays: the file it leads to is replaced. A crash, a full disk, a failed write or a writer that stops
// without close() (an early return, an exception) therefore leaves the old
// file whole.

#include "foundation/bs/String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace io {

class CFileW {
public:
    enum Mode : int { ModeRead = 0, ModeWrite = 1, ModeReadWrite = 2 };

    // A write's temporary file is the target's name, this infix and that many
    // letters or digits.
    static constexpr char kTemporaryInfix[] = ".tmp-";
    static constexpr size_t kTemporarySuffixLength = 6;
    // Whether name (a name within its folder) has the form of a write's
    // temporary file; target then gets the name of the file it was for.
    static bool isTemporaryName(const std::string& name, std::string& target);

    CFileW() = default;
    CFileW(const CFileW&) = delete;
    CFileW& operator=(const CFileW&) = delete;
    // Closes an open file. A write that was not closed is discarded: only
    // close() commits.
    virtual ~CFileW();

    virtual void writeString(const bs::nstring& s);
    virtual void writeString(const bs::wstring& s);
    // Reads one string record. False, with the string unchanged, when no full
    // count can be read or the count exceeds what remains of the file (nothing
    // is allocated for it then).
    virtual bool readString(bs::nstring& s);
    virtual bool readString(bs::wstring& s);

    // Opens path: 0 read an existing file, 1 create or replace, 2 read and
    // write, creating it when missing. Reading opens regular files only (a
    // named pipe, a device or a folder is refused at once, never waited on).
    // An object that already holds a file returns true without opening
    // anything.
    bool open(int mode, const char16_t* path);
    bool open(int mode, const bs::wstring& path) { return open(mode, path.c_str()); }

    // Closes the file. For write mode this commits: the data is flushed to
    // disk and renamed over the target. Returns false when a write or the
    // commit failed (the old file then stays as it was).
    bool close();

    bool isOpen() const { return fd_ >= 0; }

    // ---- Raw access -----------------------------------------------------------
    // Reads up to n bytes; returns how many arrived (0 at the end or on error).
    uint32_t read(void* buffer, uint32_t n);
    // Reads up to n bytes from offset without moving the current position;
    // returns how many arrived.
    uint32_t readAt(int64_t offset, void* buffer, uint32_t n);
    // Writes n bytes; a failure is remembered and makes close() fail.
    bool write(const void* buffer, uint32_t n);
    // Little-endian 32-bit values and single bytes. The readers return false
    // when fewer bytes than needed arrive, leaving the value unchanged.
    bool readInt32(int32_t& value);
    void writeInt32(int32_t value);
    // A 64-bit value as two 32-bit ones, the low one first.
    bool readInt64(int64_t& value);
    void writeInt64(int64_t value);
    bool readByte(uint8_t& value);
    void writeByte(uint8_t value);

    // Size of the open file in bytes, or -1.
    int64_t size() const;
    // Bytes left between the current position and the end, or 0.
    int64_t remaining() const;
    // Whether every write since open succeeded.
    bool writeFailed() const { return writeFailed_; }

private:
    template <typename T>
    bool readRecord(bs::string<T>& s);
    template <typename T>
    void writeRecord(const bs::string<T>& s);

    int fd_ = -1;
    bool writeFailed_ = false;
    bs::nstring target_; // write mode: the final path (UTF-8)
    bs::nstring temp_;   // write mode: the temporary file being written
};

} // namespace io
