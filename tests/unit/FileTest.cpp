// io::CFileW: opening, the string record, atomic replacement.

#include "TestUtil.h"

#include "foundation/io/CFileW.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

using testutil::Bytes;
using testutil::readFile;
using testutil::TempDir;
using testutil::U;
using testutil::writeFile;

TEST(CFileW, StringRecordsHaveTheExactBytes)
{
    TempDir dir;
    io::CFileW f;
    ASSERT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile("r.bin")));
    f.writeString(bs::wstring());
    f.writeString(bs::wstring(u"ab"));
    f.writeString(bs::nstring("xy"));
    f.writeInt32(-1);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(readFile(dir.file("r.bin")), (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x62, 0, 2, 0, 0, 0, 'x', 'y',
                                                  0xFF, 0xFF, 0xFF, 0xFF}));

    ASSERT_TRUE(f.open(io::CFileW::ModeRead, dir.wfile("r.bin")));
    bs::wstring w(u"old");
    ASSERT_TRUE(f.readString(w));
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(w.used(), 1u);
    ASSERT_TRUE(f.readString(w));
    EXPECT_EQ(U(w), "ab");
    bs::nstring n;
    ASSERT_TRUE(f.readString(n));
    EXPECT_STREQ(n.c_str(), "xy");
    int32_t end = 0;
    ASSERT_TRUE(f.readInt32(end));
    EXPECT_EQ(end, -1);
    // At the end of the file: false, string unchanged.
    EXPECT_FALSE(f.readString(w));
    EXPECT_EQ(U(w), "ab");
}

TEST(CFileW, ReadStringNeverTrustsTheCount)
{
    TempDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"count beyond file", {0x10, 0, 0, 0, 'a', 0}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"short count", {3, 0}},
    };
    for (const Case& c : cases) {
        writeFile(dir.file("bad"), c.bytes);
        io::CFileW f;
        ASSERT_TRUE(f.open(io::CFileW::ModeRead, dir.wfile("bad")));
        bs::wstring s(u"keep");
        EXPECT_FALSE(f.readString(s)) << c.name;
        EXPECT_EQ(U(s), "keep") << c.name;
        EXPECT_EQ(s.capacity(), 5u) << c.name << ": nothing allocated for the bad count";
    }
}

TEST(CFileW, OpenModesAndAlreadyOpen)
{
    TempDir dir;
    io::CFileW f;
    EXPECT_FALSE(f.open(io::CFileW::ModeRead, dir.wfile("missing")));
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.open(7, dir.wfile("x")));
    EXPECT_FALSE(f.open(io::CFileW::ModeRead, dir.wfile(""))); // the folder itself

    writeFile(dir.file("a"), std::string("A"));
    ASSERT_TRUE(f.open(io::CFileW::ModeRead, dir.wfile("a")));
    // Already open: true, and the new path is not touched.
    EXPECT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile("b")));
    EXPECT_FALSE(testutil::fileExists(dir.file("b")));
    uint8_t byte = 0;
    EXPECT_TRUE(f.readByte(byte));
    EXPECT_EQ(byte, 'A');
    f.close();
    f.close(); // closing twice is harmless

    io::CFileW rw;
    ASSERT_TRUE(rw.open(io::CFileW::ModeReadWrite, dir.wfile("c")));
    EXPECT_TRUE(testutil::fileExists(dir.file("c")));
}

TEST(CFileW, OnlyRegularFilesOpen)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    // A writer holds the pipe open, so that even an open that waits for one
    // returns here.
    const int writer = ::open(dir.file("pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    for (const std::string& path : {dir.file("pipe"), dir.file("folder"), std::string("/dev/null")}) {
        for (int mode : {io::CFileW::ModeRead, io::CFileW::ModeReadWrite}) {
            io::CFileW f;
            EXPECT_FALSE(f.open(mode, io::pathToWide(path))) << path << " mode " << mode;
            EXPECT_FALSE(f.isOpen());
        }
    }
    ::close(writer);

    // A regular file reads as before: the descriptor blocks again.
    writeFile(dir.file("a"), std::string("A"));
    io::CFileW f;
    ASSERT_TRUE(f.open(io::CFileW::ModeRead, dir.wfile("a")));
    uint8_t byte = 0;
    EXPECT_TRUE(f.readByte(byte));
    EXPECT_EQ(byte, 'A');
}

TEST(CFileW, WriteReplacesAtomicallyAndAFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    writeFile(dir.file("data"), std::string("old"));
    {
        io::CFileW f;
        ASSERT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile("data")));
        f.write("new!", 4);
        // Until the commit the old file is still there, whole.
        EXPECT_EQ(readFile(dir.file("data")), (Bytes{'o', 'l', 'd'}));
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(readFile(dir.file("data")), (Bytes{'n', 'e', 'w', '!'}));

    // A writer that stops without closing (an early return, an exception)
    // commits nothing: the old file stays and the temporary file goes.
    {
        io::CFileW f;
        ASSERT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile("data")));
        f.write("half", 4);
    }
    EXPECT_EQ(readFile(dir.file("data")), (Bytes{'n', 'e', 'w', '!'}));
    EXPECT_EQ(std::system(("test $(ls -A '" + dir.path() + "' | wc -l) -eq 1").c_str()), 0);

    // A write that fails (here: the file-size limit, as a full disk would)
    // leaves the old file whole and reports the failure.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    {
        io::CFileW f;
        ASSERT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile("data")));
        EXPECT_FALSE(f.write("0123456789abcdef", 16));
        EXPECT_TRUE(f.writeFailed());
        EXPECT_FALSE(f.close());
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(readFile(dir.file("data")), (Bytes{'n', 'e', 'w', '!'}));

    // No temporary file is left behind.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir.path() + "' | wc -l) -eq 1").c_str()), 0);

    // A folder that does not exist cannot be written.
    io::CFileW f;
    EXPECT_FALSE(f.open(io::CFileW::ModeWrite, dir.wfile("no/such/file")));
}
