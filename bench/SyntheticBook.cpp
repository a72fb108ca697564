#include "SyntheticBook.h"

#include "TestUtil.h"

#include "foundation/io/TextCodec.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

struct Glyph {
    std::string gb, utf8;
    char16_t unit;
};

Glyph glyph(const std::string& utf8) { return {testutil::toGb18030(utf8), utf8, io::utf8ToWideString(utf8.c_str())[0]}; }

std::string writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

} // namespace

SyntheticBook::SyntheticBook(uint64_t bytes)
{
    char tmpl[] = "/tmp/paivo-bench-XXXXXX";
    dir = ::mkdtemp(tmpl);
    // A pool of common characters: the first 3000 of the CJK block.
    std::vector<Glyph> pool;
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c)
        pool.push_back(glyph({char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}));
    const Glyph space = glyph("\xE3\x80\x80"); // U+3000
    std::string gbText, u8Text;
    std::u16string u16Text;
    gbText.reserve(bytes + 4096);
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
    };
    auto putAscii = [&](const std::string& s) {
        gbText += s;
        u8Text += s;
        for (char c : s)
            u16Text += char16_t(c);
    };
    int chapter = 1;
    size_t sinceHeading = 3000;
    while (gbText.size() < bytes) {
        if (sinceHeading >= 3000) {
            put(glyph("第"));
            putAscii(std::to_string(chapter++));
            put(glyph("章"));
            putAscii(" ");
            put(glyph("标"));
            put(glyph("题"));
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
