// Opening a large book: a synthetic 100 MB GB18030 novel (and the same text as
// UTF-8 and UTF-16LE), loaded with chapter detection through openBook.
// Peak memory is measured on a separate process (paivo-cli info) so that the
// benchmark's own buffers do not count.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/DataRoot.h"
#include "foundation/io/TextCodec.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kTargetBytes = 100u * 1000 * 1000;

struct Glyph {
    std::string gb, utf8;
    char16_t unit;
};

std::string encode(const char* to, const std::string& utf8)
{
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t il = utf8.size();
    char* o = &out[0];
    size_t ol = out.size();
    iconv(cd, &in, &il, &o, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

Glyph glyph(const std::string& utf8)
{
    const bs::wstring w = io::utf8ToWideString(utf8.c_str());
    return {encode("GB18030", utf8), utf8, w[0]};
}

// The three encodings of one synthetic book, written once per process.
struct Books {
    std::string dir;
    std::string gb, utf8, utf16;
    uint64_t units = 0;

    Books()
    {
        char tmpl[] = "/tmp/paivo-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        platform::setDataRoot(io::utf8ToWideString(dir.c_str()));
        // A pool of common characters (the first 3000 of the CJK block).
        std::vector<Glyph> pool;
        for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
            std::string u8 = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            pool.push_back(glyph(u8));
        }
        const Glyph space = glyph("\xE3\x80\x80"); // U+3000
        std::string gbText, u8Text;
        std::u16string u16Text;
        gbText.reserve(kTargetBytes + 4096);
        uint32_t seed = 12345;
        auto rnd = [&seed]() {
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
        while (gbText.size() < kTargetBytes) {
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
        gb = write("book-gb18030.txt", gbText);
        utf8 = write("book-utf8.txt", u8Text);
        std::string le;
        le.reserve(2 + u16Text.size() * 2);
        le += "\xFF\xFE";
        for (char16_t u : u16Text) {
            le += char(u & 0xFF);
            le += char(u >> 8);
        }
        utf16 = write("book-utf16le.txt", le);
    }

    ~Books() { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string write(const char* name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
};

Books& books()
{
    static Books b;
    return b;
}

// Peak resident memory of `paivo-cli info path`, in bytes. GNU time forks the
// tool from its own small process and reports the child's peak alone; a child
// forked straight from this process would count this process's memory too.
long peakRssOfCli(const std::string& path)
{
    const std::string report = books().dir + "/rss";
    pid_t pid;
    const char* argv[] = {"/usr/bin/time", "-f", "%M", "-o", report.c_str(), PAIVO_CLI, "info", path.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    long kib = -1;
    std::ifstream(report) >> kib;
    return kib * 1024L;
}

void openBook(benchmark::State& state, const std::string& path)
{
    BookText& book = bookText();
    for (auto _ : state) {
        if (!book.openBook(io::utf8ToWideString(path.c_str())))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(book.text.data());
    }
    const double textBytes = double(book.text.length()) * 2;
    const long rss = peakRssOfCli(path);
    state.counters["chapters"] = chapterMgr().chapterList().count();
    state.counters["text_MB"] = textBytes / 1e6;
    state.counters["peak_MB"] = double(rss) / 1e6;
    state.counters["over_text_MB"] = (double(rss) - textBytes) / 1e6;
}

void BM_OpenGb18030(benchmark::State& state) { openBook(state, books().gb); }
void BM_OpenUtf8(benchmark::State& state) { openBook(state, books().utf8); }
void BM_OpenUtf16LE(benchmark::State& state) { openBook(state, books().utf16); }

} // namespace

BENCHMARK(BM_OpenGb18030)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenUtf8)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenUtf16LE)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
