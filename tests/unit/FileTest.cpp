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
    EXPECT_EQ(readFile(dir.file("r.bin")),
              (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 0x61, 0, 0x62, 0, 2, 0, 0, 0, 'x', 'y', 0xFF, 0xFF, 0xFF, 0xFF}));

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

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask until it goes out of scope.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

bool writeAndClose(const bs::wstring& path, const std::string& bytes)
{
    io::CFileW f;
    if (!f.open(io::CFileW::ModeWrite, path))
        return false;
    f.write(bytes.data(), uint32_t(bytes.size()));
    return f.close();
}

} // namespace

TEST(CFileW, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    TempDir dir;
    for (mode_t mask : {mode_t(077), mode_t(022), mode_t(002), mode_t(0)}) {
        SCOPED_TRACE(mask);
        Umask umask(mask);
        const std::string name = "new" + std::to_string(mask);
        ASSERT_TRUE(writeAndClose(dir.wfile(name), "x"));
        EXPECT_EQ(modeOf(dir.file(name)), 0666 & ~mask);
    }

    Umask umask(022);
    for (mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0666), mode_t(0604)}) {
        SCOPED_TRACE(mode);
        writeFile(dir.file("old"), std::string("old"));
        ASSERT_EQ(::chmod(dir.file("old").c_str(), mode), 0);
        ASSERT_TRUE(writeAndClose(dir.wfile("old"), "new"));
        EXPECT_EQ(modeOf(dir.file("old")), mode);
        EXPECT_EQ(readFile(dir.file("old")), (Bytes{'n', 'e', 'w'}));
    }
}

TEST(CFileW, AWriteGoesThroughSymbolicLinksToTheirTarget)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    writeFile(dir.file("real/data"), std::string("old"));
    struct Case {
        const char* link;
        std::string to;
    } links[] = {
        {"relative", "real/data"}, {"absolute", dir.file("real/data")}, {"chain", "relative"}, // a link to a link
    };
    for (const Case& c : links)
        ASSERT_EQ(::symlink(c.to.c_str(), dir.file(c.link).c_str()), 0);
    for (const Case& c : links) {
        SCOPED_TRACE(c.link);
        const std::string bytes = std::string("via ") + c.link;
        io::CFileW f;
        ASSERT_TRUE(f.open(io::CFileW::ModeWrite, dir.wfile(c.link)));
        f.write(bytes.data(), uint32_t(bytes.size()));
        // The temporary file lies beside the target, so the rename stays in
        // its folder (and file system).
        EXPECT_EQ(std::system(("ls '" + dir.file("real") + "' | grep -q '^data\\.tmp-'").c_str()), 0);
        ASSERT_TRUE(f.close());
        struct stat st;
        ASSERT_EQ(::lstat(dir.file(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(readFile(dir.file("real/data")), Bytes(bytes.begin(), bytes.end()));
    }

    // A link whose target is missing creates the target.
    ASSERT_EQ(::symlink("real/later", dir.file("dangling").c_str()), 0);
    ASSERT_TRUE(writeAndClose(dir.wfile("dangling"), "made"));
    EXPECT_EQ(readFile(dir.file("real/later")), (Bytes{'m', 'a', 'd', 'e'}));

    // A loop of links cannot be written, and nothing is left behind.
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(writeAndClose(dir.wfile("loop"), "x"));
    EXPECT_NE(std::system(("ls -R '" + dir.path() + "' | grep -q '\\.tmp-'").c_str()), 0);
}
