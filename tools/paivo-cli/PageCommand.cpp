// paivo-cli page BOOK [--at N] [--cols C] [--rows R] [--next K | --prev K]
//                     [--encoding gb18030|big5|utf8|utf16|utf16be]
//
// Lays out the page at text offset N (default 0) with PageRenderer on a
// terminal-cell metric (units below U+0100 one cell, the rest two; one cell
// is one pixel; margin 0, so lineWidth = C and linesPerPage = R; defaults 80
// and 24), then moves K pages forward (layoutPage advancing) or back
// (previousPage), stopping early at the end page or the first page, and prints
//   pageStart=N pageEnd=M progress=P      (progress with two decimals)
//   chapter=TITLE                         (the status line's chapter title)
//   one line per display line of the page, as UTF-8.

#include "tools/paivo-cli/PageCommand.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/CellDeviceContext.h"
#include "render/PageRenderer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kDefaultCols = 80;
constexpr int kDefaultRows = 24;

int pageUsage()
{
    std::fprintf(stderr, "usage: paivo-cli page BOOK [--at N] [--cols C] [--rows R] [--next K | --prev K]"
                         " " PAIVO_ENCODING_OPTION "\n");
    return 2;
}

// A whole decimal number within [low, INT_MAX].
bool parseInt(const std::string& s, long low, int& out)
{
    if (s.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < low || v > INT_MAX)
        return false;
    out = int(v);
    return true;
}

void printUtf8(const bs::wstring& s)
{
    const std::string out = io::wideToUtf8(s);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace

bool parseEncodingName(const std::string& name, int& code)
{
    static const struct {
        const char* name;
        int code;
    } kNames[] = {
        {"gb18030", BookText::EncodingAnsi},      {"big5", BookText::EncodingBig5},
        {"utf8", BookText::EncodingUtf8},         {"utf16", BookText::EncodingUtf16LE},
        {"utf16be", BookText::EncodingUtf16BE},
    };
    for (const auto& n : kNames)
        if (name == n.name) {
            code = n.code;
            return true;
        }
    return false;
}

bool openBookFile(const std::string& path, BookText& book)
{
    if (book.openFile(io::pathToWide(path)))
        return true;
    std::fprintf(stderr, "paivo-cli: cannot open %s (missing, unreadable, not a regular file, or 2 GiB or larger)\n", path.c_str());
    return false;
}

bool loadBook(const std::string& path, int forcedEncoding, BookText& book, const ChapterRules& rules,
              HeadingFamilyReports* families)
{
    book.forcedEncoding = forcedEncoding;
    if (!openBookFile(path, book))
        return false;
    book.load();
    book.file.close();
    // The loader built the basic rules' list and collected the smart stage's
    // candidates on the way; a custom rule reads the loaded text again.
    if (rules.kind == ChapterRules::Smart) {
        book.chapters().buildSmartList(book.text.data(), book.text.length(), nullptr, families);
    } else if (rules.kind == ChapterRules::Custom) {
        ChapterEntries entries;
        bs::wstring message;
        if (buildChapters(book.text.data(), book.text.length(), rules, entries, message) != ChapterBuild::Built) {
            std::fprintf(stderr, "paivo-cli: %s\n", io::wideToUtf8(message).c_str());
            return false;
        }
        installChapters(book.chapters(), entries);
    }
    return true;
}

int runPageCommand(const std::vector<std::string>& args)
{
    std::string bookPath;
    int at = 0;
    int cols = kDefaultCols;
    int rows = kDefaultRows;
    int next = -1;
    int prev = -1;
    int forced = BookText::kDetectEncoding;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--at" || a == "--cols" || a == "--rows" || a == "--next" || a == "--prev" || a == "--encoding") {
            if (!hasValue)
                return pageUsage();
            const std::string& v = args[++i];
            bool ok = true;
            if (a == "--at")
                ok = parseInt(v, INT_MIN, at);
            else if (a == "--cols")
                ok = parseInt(v, 1, cols);
            else if (a == "--rows")
                ok = parseInt(v, 1, rows);
            else if (a == "--next")
                ok = parseInt(v, 0, next);
            else if (a == "--prev")
                ok = parseInt(v, 0, prev);
            else
                ok = parseEncodingName(v, forced);
            if (!ok)
                return pageUsage();
        } else if (bookPath.empty() && !(a.size() > 1 && a[0] == '-')) {
            bookPath = a;
        } else {
            return pageUsage();
        }
    }
    if (bookPath.empty() || (next >= 0 && prev >= 0) || rows >= INT_MAX)
        return pageUsage();

    ChapterMgr chapters;
    BookText book(chapters);
    if (!loadBook(bookPath, forced, book))
        return 1;

    // One cell is one pixel: the extent of a cell is 1 high, lineHeight is
    // 0 + 1, and a client area of C x (R + 1) gives R lines of C cells.
    PageRenderer renderer;
    renderer.attach(&book);
    platform::CellDeviceContext cells;
    renderer.margin = 0;
    renderer.lineSpacing = 0;
    renderer.measureGlyphs(cells);
    renderer.updateMetrics({0, 0, cols, rows + 1});

    renderer.pageStart = at;
    renderer.layoutPage(false);
    if (next > 0)
        renderer.turnPages(next);
    else if (prev > 0)
        renderer.turnPages(-int64_t(prev));

    std::printf("pageStart=%d pageEnd=%d progress=%.2f\nchapter=", renderer.pageStart, renderer.pageEnd,
                double(renderer.progress));
    printUtf8(chapters.currentChapterTitle(renderer.pageEnd));
    std::fputc('\n', stdout);
    for (const CLine& line : renderer.lines) {
        printUtf8(line.text);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
