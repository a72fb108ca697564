#include "foundation/io/CFileW.h"

#include "foundation/io/TextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace io {
namespace {

std::string nativePath(const char16_t* path) { return wideToPath(path, bs::wstring::lengthOf(path)); }

bool writeAll(int fd, const void* buffer, size_t n)
{
    const char* p = static_cast<const char*>(buffer);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Symbolic links followed before a write gives up: the limit of the system's
// own path lookup.
constexpr int kMaxLinks = 40;
// Names tried for a temporary file before a write gives up.
constexpr int kTemporaryAttempts = 100;

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The file a write must replace: path itself, or, when path is a symbolic
// link, the file it leads to (which may not exist yet), so that the link
// stays and its target is updated. Empty for a loop of links.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 256), '\0');
        for (;;) {
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0)
                return std::string();
            if (size_t(n) < target.size()) {
                target.resize(size_t(n));
                break;
            }
            target.resize(target.size() * 2); // the link changed under us: grow
        }
        path = !target.empty() && target[0] == '/' ? target : directoryOf(path).append("/").append(target);
    }
    return std::string();
}

// Six letters or digits that make a fresh temporary name, as mkstemp's would.
std::string temporarySuffix()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    // splitmix64 over the time, the process and a counter.
    uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (uint64_t(::getpid()) << 40) ^
                 (++counter * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    std::string suffix(CFileW::kTemporarySuffixLength, 'A');
    for (char& c : suffix) {
        c = kLetters[x % 62];
        x /= 62;
    }
    return suffix;
}

// Creates target's temporary file beside it. A new file gets the mode the
// process's umask (and the folder's default access rules) give, as any file
// the user creates; a file that is replaced keeps its mode, owner and group.
int createTemporary(const std::string& target, const struct stat* old, std::string& temp)
{
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temp = target + CFileW::kTemporaryInfix + temporarySuffix();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (old) {
            // Only root may give a file away: elsewhere the owner stays ours.
            if (::fchown(fd, old->st_uid, old->st_gid) != 0)
                (void)::fchown(fd, uid_t(-1), old->st_gid);
            ::fchmod(fd, old->st_mode & 07777);
        }
        return fd;
    }
    return -1;
}

// Opens a regular file only. A named pipe would block the open until a writer
// comes (forever, for a book), a device would read without end, and a
// directory would fail only at the first read: each is refused here. The open
// itself does not block; the descriptor blocks again once the type is known.
int openRegularFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Makes the rename of a fresh file durable: flushes the directory entry.
void syncDirectoryOf(const std::string& path)
{
    const std::string dir = directoryOf(path);
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

bool CFileW::isTemporaryName(const std::string& name, std::string& target)
{
    const size_t infix = sizeof kTemporaryInfix - 1;
    if (name.size() <= infix + kTemporarySuffixLength)
        return false;
    const size_t suffix = name.size() - kTemporarySuffixLength;
    if (name.compare(suffix - infix, infix, kTemporaryInfix) != 0)
        return false;
    for (size_t i = suffix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    target = name.substr(0, suffix - infix);
    return true;
}

CFileW::~CFileW()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    if (!temp_.empty())
        ::unlink(temp_.c_str()); // never committed: the target stays as it was
}

bool CFileW::open(int mode, const char16_t* path)
{
    if (fd_ >= 0)
        return true;
    if (!path)
        return false;
    const std::string native = nativePath(path);
    writeFailed_ = false;
    switch (mode) {
    case ModeRead:
    case ModeReadWrite:
        fd_ = openRegularFile(native, mode == ModeRead ? O_RDONLY : O_RDWR | O_CREAT);
        break;
    case ModeWrite: {
        // A symbolic link is written through: its target is replaced.
        const std::string target = followLinks(native);
        if (target.empty())
            return false;
        // Only a regular file is replaced: a folder (or a pipe, a device) in
        // its place fails here, as a direct create would.
        struct stat st;
        const bool exists = ::stat(target.c_str(), &st) == 0;
        if (exists && !S_ISREG(st.st_mode))
            return false;
        std::string temp;
        fd_ = createTemporary(target, exists ? &st : nullptr, temp);
        if (fd_ < 0)
            return false;
        target_ = target.c_str();
        temp_ = temp.c_str();
        break;
    }
    default:
        return false;
    }
    return fd_ >= 0;
}

bool CFileW::close()
{
    if (fd_ < 0)
        return true;
    bool ok = true;
    if (!temp_.empty()) {
        ok = !writeFailed_ && ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
        if (ok)
            ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
        if (ok)
            syncDirectoryOf(target_.c_str());
        else
            ::unlink(temp_.c_str());
        temp_.clear();
        target_.clear();
    } else {
        ::close(fd_);
    }
    fd_ = -1;
    return ok;
}

uint32_t CFileW::read(void* buffer, uint32_t n)
{
    if (fd_ < 0)
        return 0;
    char* p = static_cast<char*>(buffer);
    uint32_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd_, p + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += uint32_t(r);
    }
    return got;
}

bool CFileW::write(const void* buffer, uint32_t n)
{
    if (fd_ < 0)
        return false;
    if (!writeAll(fd_, buffer, n))
        writeFailed_ = true;
    return !writeFailed_;
}

uint32_t CFileW::readAt(int64_t offset, void* buffer, uint32_t n)
{
    if (fd_ < 0 || offset < 0)
        return 0;
    char* p = static_cast<char*>(buffer);
    uint32_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, p + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += uint32_t(r);
    }
    return got;
}

bool CFileW::readInt32(int32_t& value)
{
    uint8_t b[4];
    if (read(b, 4) != 4)
        return false;
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

void CFileW::writeInt32(int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    write(b, 4);
}

bool CFileW::readInt64(int64_t& value)
{
    int32_t low, high;
    if (!readInt32(low) || !readInt32(high))
        return false;
    value = int64_t(uint64_t(uint32_t(high)) << 32 | uint32_t(low));
    return true;
}

void CFileW::writeInt64(int64_t value)
{
    writeInt32(int32_t(uint32_t(uint64_t(value))));
    writeInt32(int32_t(uint32_t(uint64_t(value) >> 32)));
}

bool CFileW::readByte(uint8_t& value) { return read(&value, 1) == 1; }

void CFileW::writeByte(uint8_t value) { write(&value, 1); }

int64_t CFileW::size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

int64_t CFileW::remaining() const
{
    if (fd_ < 0)
        return 0;
    const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
    const int64_t total = size();
    if (pos < 0 || total < 0 || pos > total)
        return 0;
    return total - pos;
}

template <typename T>
void CFileW::writeRecord(const bs::string<T>& s)
{
    const uint32_t n = s.length();
    writeInt32(int32_t(n));
    if (n == 0)
        return;
    if constexpr (sizeof(T) == 1) {
        write(s.data(), n);
    } else {
        // UTF-16 units little-endian, whatever the machine's order.
        bs::nstring bytes;
        bytes.setCapacity(2 * n + 1);
        char* b = bytes.data();
        for (size_t i = 0; i < n; ++i) {
            const uint16_t u = uint16_t(s[i]);
            b[2 * i] = char(u & 0xFF);
            b[2 * i + 1] = char(u >> 8);
        }
        write(b, 2 * n);
    }
}

template <typename T>
bool CFileW::readRecord(bs::string<T>& s)
{
    int32_t raw;
    if (!readInt32(raw))
        return false;
    const uint32_t n = uint32_t(raw);
    // Never trust the count: it must fit in what the file still holds.
    if (uint64_t(n) * sizeof(T) > uint64_t(remaining()))
        return false;
    s.setCapacity(n + 1);
    if (n == 0) {
        s.setLength(0);
        return true;
    }
    T* units = s.data();
    const uint32_t got = read(units, n * uint32_t(sizeof(T)));
    if (sizeof(T) == 2) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(units);
        for (size_t i = 0; i < got / 2; ++i)
            units[i] = T(b[2 * i] | (b[2 * i + 1] << 8));
    }
    // A file that shrank under us: what did not arrive is zero, never unset.
    const uint32_t full = got / uint32_t(sizeof(T));
    for (uint32_t i = full; i < n; ++i)
        units[i] = T(0);
    s.setLength(n);
    return got == n * sizeof(T);
}

void CFileW::writeString(const bs::nstring& s) { writeRecord(s); }
void CFileW::writeString(const bs::wstring& s) { writeRecord(s); }
bool CFileW::readString(bs::nstring& s) { return readRecord(s); }
bool CFileW::readString(bs::wstring& s) { return readRecord(s); }

} // namespace io
