#include "SyntheticBook.h"

#include "TestUtil.h"

#include "foundation/io/TextCodec.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct Glyph {
    std::string gb, utf8, big5; // big5 empty when Big5 lacks the character
    char16_t unit;
};

Glyph glyph(const std::string& utf8)
{
    return {testutil::toGb18030(utf8), utf8, testutil::convertText("BIG5-HKSCS", "UTF-8", utf8, true),
            io::utf8ToWideString(utf8.c_str())[0]};
}

std::string writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

} // namespace

SyntheticBook::SyntheticBook(uint64_t bytes, bool withBig5)
{
    char tmpl[] = "/tmp/paivo-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    // A pool of characters: the first 3000 of the CJK block with a two-byte
    // code in both GB18030 and Big5.
    std::vector<Glyph> pool;
    for (char32_t c = 0x4E00; pool.size() < 3000; ++c) {
        Glyph g = glyph({char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))});
        if (g.gb.size() == 2 && g.big5.size() == 2)
            pool.push_back(std::move(g));
    }
    const Glyph space = glyph("\xE3\x80\x80"); // U+3000
    const Glyph heading[] = {glyph("第"), glyph("章"), glyph("大"), glyph("道")};
    std::string gbText, u8Text, big5Text;
    std::u16string u16Text;
    gbText.reserve(bytes + 4096);
    if (withBig5)
        big5Text.reserve(bytes + 4096);
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    auto put = [&](const Glyph& g) {
        gbText += g.gb;
        u8Text += g.utf8;
        u16Text += g.unit;
        if (withBig5)
            big5Text += g.big5;
    };
    auto putAscii = [&](const std::string& s) {
        gbText += s;
        u8Text += s;
        if (withBig5)
            big5Text += s;
        for (char c : s)
            u16Text += char16_t(c);
    };
    int chapter = 1;
    size_t sinceHeading = 3000;
    while (gbText.size() < bytes) {
        if (sinceHeading >= 3000) {
            put(heading[0]);
            putAscii(std::to_string(chapter++));
            put(heading[1]);
            putAscii(" ");
            put(heading[2]);
            put(heading[3]);
            putAscii("\r\n");
            sinceHeading = 0;
        }
        put(space);
        put(space);
        const size_t len = 100 + rnd() % 501;
        for (size_t i = 0; i < len; ++i)
            put(pool[rnd() % pool.size()]);
        putAscii(rnd() % 8 == 0 ? "\r\n\r\n" : "\r\n");
        sinceHeading += len;
    }
    units = u16Text.size();
    gb18030 = writeFile(dir + "/book-gb18030.txt", gbText);
    utf8 = writeFile(dir + "/book-utf8.txt", u8Text);
    if (withBig5)
        big5 = writeFile(dir + "/book-big5.txt", big5Text);
    std::string le = "\xFF\xFE";
    le.reserve(2 + u16Text.size() * 2);
    for (char16_t u : u16Text) {
        le += char(u & 0xFF);
        le += char(u >> 8);
    }
    utf16le = writeFile(dir + "/book-utf16le.txt", le);
}

SyntheticBook::~SyntheticBook()
{
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
        return;
}

GigabyteBook::GigabyteBook()
{
    constexpr uint64_t kFreeDiskNeeded = uint64_t(3) << 30;
    constexpr uint64_t kSampleBytes = 1000 * 1000;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/paivo-bigbook-XXXXXX";
    dir = ::mkdtemp(&tmpl[0]) ? tmpl : "";
    struct statvfs vfs;
    if (dir.empty() || ::statvfs(dir.c_str(), &vfs) != 0 || uint64_t(vfs.f_bavail) * vfs.f_frsize < kFreeDiskNeeded) {
        error = "needs 3 GiB of free disk in " + (dir.empty() ? std::string("/tmp") : dir);
        return;
    }
    path = dir + "/big-gb18030.txt";
    const SyntheticBook sample(kSampleBytes);
    std::ifstream in(sample.gb18030, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        error = "could not make the sample book";
        return;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (uint64_t size = 0; size < kBytes && error.empty(); size += bytes.size()) {
        const size_t n = size + bytes.size() > kBytes ? size_t(kBytes - size) : bytes.size();
        if (::write(fd, bytes.data(), n) != ssize_t(n))
            error = "could not write the book";
    }
    // Written to disk before any figure is taken: the first open must not
    // share the machine with the write-back of a gigabyte.
    ::fsync(fd);
    ::close(fd);
}

GigabyteBook::~GigabyteBook()
{
    if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0)
        return;
}

void plantPhrase(bs::wstring& text, const char* simplified, const char* traditional, uint32_t stride, uint32_t first)
{
    const bs::wstring forms[2] = {testutil::W(simplified), testutil::W(traditional)};
    const uint32_t m = forms[0].length();
    uint32_t k = 0;
    for (uint32_t at = first; at + m < text.length(); at += stride) {
        bool clear = true;
        for (uint32_t j = 0; j < m && clear; ++j)
            clear = text[at + j] != u'\n';
        if (!clear)
            continue;
        const bs::wstring& form = forms[k++ % 2];
        for (uint32_t j = 0; j < m; ++j)
            text[at + j] = form[j];
    }
}

// A kibibyte count of a /proc/self/status line such as "VmHWM:".
long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == field) {
            status >> value;
            break;
        }
        status.ignore(1 << 10, '\n');
    }
    return value;
}
