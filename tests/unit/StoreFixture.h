#pragma once
// Shared by the store tests: a fresh temporary data root and a reader of its
// own for each test, and a builder for the expected bytes of the data files.

#include "TestUtil.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "store/BookList.h"
#include "TestReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>

namespace testutil {

class StoreTest : public ::testing::Test {
protected:
    // A fresh reader, made before the members of a derived fixture borrow
    // it and ended after they are gone.
    StoreTest() { endReader(); }
    ~StoreTest() override { endReader(); }

    void SetUp() override { platform::setDataRoot(W(root.path().c_str())); }
    void TearDown() override
    {
        endReader(); // nothing it holds may be saved into the next test's root
        platform::setDataRoot(bs::wstring());
    }

    // A file of the data folder, which is made when missing.
    std::string dataFile(const std::string& name) const
    {
        ::mkdir(root.file("bkcache").c_str(), 0777);
        return root.file("bkcache/" + name);
    }

    // Writes a new file in place of an old one: rewriting a file in place
    // waits for the disk, which adds up in tests that rewrite it many times.
    static void writeNew(const std::string& path, const Bytes& bytes)
    {
        ::unlink(path.c_str());
        writeFile(path, bytes);
    }

    TempDir root;
};

// Little-endian file records, written out in the order of the file.
struct FileBytes {
    Bytes bytes;

    FileBytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    FileBytes& u8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // UTF-16 units, little-endian, without a count.
    FileBytes& units(const bs::wstring& s, uint32_t padTo = 0)
    {
        for (uint32_t i = 0; i < s.length() || i < padTo; ++i) {
            const uint16_t u = i < s.length() ? uint16_t(s[i]) : 0;
            bytes.push_back(uint8_t(u));
            bytes.push_back(uint8_t(u >> 8));
        }
        return *this;
    }
    // The string record: count of units, then the units.
    FileBytes& str(const char* utf8)
    {
        const bs::wstring s = W(utf8);
        return i32(int32_t(s.length())).units(s);
    }
};

// Makes every write past `bytes` fail in this process, as a full disk would,
// until it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old_;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    struct rlimit old_;
};

// Makes the file at path unreadable for this process, as a mode of 0 makes
// it for a user, until it goes out of scope. Root reads any file whatever its
// mode: for root the powers to pass over permissions leave the effective
// capabilities of this thread (they stay permitted and come back at the end).
// unreadable() says whether it worked.
class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path) : path_(path)
    {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return;
        mode_ = st.st_mode & 07777;
        ::chmod(path.c_str(), 0);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) == 0) {
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        unreadable_ = fd < 0 && errno == EACCES;
        if (fd >= 0)
            ::close(fd);
    }
    ~UnreadableFile()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), mode_);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool unreadable() const { return unreadable_; }

private:
    std::string path_;
    mode_t mode_ = 0644;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
    bool unreadable_ = false;
};

} // namespace testutil

// The store tests use these throughout.
using testutil::Bytes;
using testutil::FileBytes;
using testutil::readFile;
using testutil::U;
using testutil::W;
using testutil::writeFile;
