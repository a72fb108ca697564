// paivo-cli page BOOK [--at N] [--cols C] [--rows R] [--next K | --prev K]
//                     [--encoding gb18030|big5|utf8|utf16|utf16be] [--rules-file FILE]
//                     [--typeset off|recommended] [--script original|simplified|tw|hk]
//                     [--mode page|two|scroll|vertical]
//
// Lays out the page at text offset N (default 0) with PageRenderer on a
// terminal-cell metric (units below U+0100 one cell, the rest two; one cell
// is one pixel; margin 0, so lineWidth = C and linesPerPage = R; defaults 80
// and 24), then moves K pages forward (layoutPage advancing) or back
// (previousPage), stopping early at the end page or the first page, and prints
//   pageStart=N pageEnd=M progress=P      (progress with two decimals)
//   chapter=TITLE                         (the status line's chapter title)
//   one line per display line of the page, as UTF-8.
// The page is set as the window sets it with those options (推荐排版 for
// recommended) and its lines are printed as shown: converted into the script,
// and indented as drawn, with U+3000 for every two cells of the indent.
// With --rules-file, the replacement rules of FILE (JSON, RulesFile.h) clean
// the page as the reader's typeset layout cleans it; offsets stay the book's.
// With --mode two, C cells hold two pages side by side (双页) with a gutter
// of one wide character between them, turned as one: the left page's lines
// are printed, then "--- page 2 ---", then the right page's.
// With --mode scroll, the view holds R rows of one column that runs on across
// pages and chapters (滚动模式): --next K and --prev K scroll it K rows down
// or up, stopping at the text's start and with its last line at the foot;
// the rows in the view are printed.
// With --mode vertical, the page is set in C columns of R wide characters
// each (竖排), read right to left: each column is printed as a line, in
// reading order, its units as they are in the text (not their vertical forms).

#include "tools/paivo-cli/PageCommand.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/CellDeviceContext.h"
#include "render/PageRenderer.h"
#include "render/ShownParagraph.h"
#include "tools/paivo-cli/RulesFile.h"

#include <algorithm>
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
                         " " PAIVO_ENCODING_OPTION " " PAIVO_SHOWN_OPTIONS
                         " [--rules-file FILE] [--mode page|two|scroll|vertical]\n");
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

void printUtf8(const char16_t* s, size_t n)
{
    const std::string out = io::wideToUtf8(s, n);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void printUtf8(const bs::wstring& s) { printUtf8(s.data(), s.length()); }

// An indent of px pixels as drawn: U+3000 for every ideographic space's
// width, spaces for what is left.
void printIndent(const PageRenderer& renderer, int px)
{
    const int wide = renderer.glyphWidth(u'\u3000');
    const int narrow = renderer.glyphWidth(u' ');
    for (; wide > 0 && px >= wide; px -= wide)
        std::fputs("\u3000", stdout);
    for (; narrow > 0 && px >= narrow; px -= narrow)
        std::fputc(' ', stdout);
}

// The renderer on the cell metric: one cell is one pixel, the extent of a
// cell is 1 high, lineHeight is 0 + 1, and a client area of C x (R + 1) gives
// R lines of C cells; set as shown asks.
void setUpCells(PageRenderer& renderer, const BookText& book, int cols, int rows, const ShownOptions& shown)
{
    renderer.attach(&book);
    platform::CellDeviceContext cells;
    renderer.margin = 0;
    renderer.lineSpacing = 0;
    renderer.measureGlyphs(cells);
    renderer.updateMetrics({0, 0, cols, rows + 1});
    renderer.setTypeset(shown.typeset);
    renderer.setScript(shown.script);
    if (!shown.rules.empty())
        renderer.layout().setRules(shown.rules);
}

} // namespace

bool isShownOption(const std::string& option) { return option == "--typeset" || option == "--script"; }

bool parseShownOption(const std::string& option, const std::string& value, ShownOptions& shown)
{
    if (option == "--typeset") {
        if (value != "off" && value != "recommended")
            return false;
        shown.typeset = value == "off" ? TypesetOptions() : TypesetOptions::recommended();
        return true;
    }
    static const struct {
        const char* name;
        Script script;
    } kScripts[] = {
        {"original", Script::Original},
        {"simplified", Script::Simplified},
        {"tw", Script::TraditionalTaiwan},
        {"hk", Script::TraditionalHongKong},
    };
    for (const auto& s : kScripts)
        if (value == s.name) {
            shown.script = s.script;
            return true;
        }
    return false;
}

int printShownText(const BookText& book, const ShownOptions& shown)
{
    PageRenderer renderer;
    setUpCells(renderer, book, kDefaultCols, kDefaultRows, shown);
    bool open = false; // a paragraph's line is being printed
    renderer.forEachShownParagraph([&](const ShownParagraph& par) {
        if (!par.units.empty()) {
            if (!open && !par.lines.empty())
                printIndent(renderer, par.lines.front().indent);
            printUtf8(par.units.data(), par.units.size());
            open = true;
        }
        if (par.endsParagraph && open) {
            std::fputc('\n', stdout);
            open = false;
        }
    });
    if (open)
        std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool parseEncodingName(const std::string& name, std::optional<Encoding>& encoding)
{
    static const struct {
        const char* name;
        Encoding encoding;
    } kNames[] = {
        {"gb18030", Encoding::Gb18030}, {"big5", Encoding::Big5},       {"utf8", Encoding::Utf8},
        {"utf16", Encoding::Utf16LE},   {"utf16be", Encoding::Utf16BE},
    };
    for (const auto& n : kNames)
        if (name == n.name) {
            encoding = n.encoding;
            return true;
        }
    return false;
}

bool openBookFile(const std::string& path, BookText& book)
{
    if (book.openFile(io::pathToWide(path)))
        return true;
    std::fprintf(stderr, "paivo-cli: cannot open %s (missing, unreadable, not a regular file, or 2 GiB or larger)\n",
                 path.c_str());
    return false;
}

bool loadBook(const std::string& path, std::optional<Encoding> forcedEncoding, BookText& book,
              const ChapterRules& rules, HeadingFamilyReports* families)
{
    book.openOptions.encoding = forcedEncoding;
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

namespace {

// The page command's arguments.
struct PageArgs {
    std::string book;
    int at = 0;
    int cols = kDefaultCols;
    int rows = kDefaultRows;
    int next = -1;
    int prev = -1;
    std::optional<Encoding> encoding; // none: detect
    ShownOptions shown;
    std::string rulesFile; // replacement rules; empty: none
    bool twoPages = false; // --mode two
    bool scroll = false;   // --mode scroll
    bool vertical = false; // --mode vertical
};

// The value of one option that takes one; false when it is not valid.
bool parseOption(const std::string& option, const std::string& value, PageArgs& out)
{
    if (option == "--at")
        return parseInt(value, INT_MIN, out.at);
    if (option == "--cols")
        return parseInt(value, 1, out.cols);
    if (option == "--rows")
        return parseInt(value, 1, out.rows);
    if (option == "--next")
        return parseInt(value, 0, out.next);
    if (option == "--prev")
        return parseInt(value, 0, out.prev);
    if (isShownOption(option))
        return parseShownOption(option, value, out.shown);
    if (option == "--rules-file") {
        out.rulesFile = value;
        return !value.empty();
    }
    if (option == "--mode") {
        out.twoPages = value == "two";
        out.scroll = value == "scroll";
        out.vertical = value == "vertical";
        return value == "two" || value == "page" || value == "scroll" || value == "vertical";
    }
    return parseEncodingName(value, out.encoding);
}

// False for anything the usage does not allow.
bool parsePageArgs(const std::vector<std::string>& args, PageArgs& out)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--at" || a == "--cols" || a == "--rows" || a == "--next" || a == "--prev" || a == "--encoding" ||
            isShownOption(a) || a == "--rules-file" || a == "--mode") {
            if (i + 1 >= args.size() || !parseOption(a, args[i + 1], out))
                return false;
            ++i;
        } else if (out.book.empty() && !(a.size() > 1 && a[0] == '-')) {
            out.book = a;
        } else {
            return false;
        }
    }
    return !out.book.empty() && !(out.next >= 0 && out.prev >= 0) && out.rows < INT_MAX;
}

void printPage(const PageRenderer& renderer, const ChapterMgr& chapters)
{
    std::printf("pageStart=%d pageEnd=%d progress=%.2f\nchapter=", renderer.pageStart, renderer.pageEnd,
                double(renderer.progress));
    printUtf8(renderer.shownText(chapters.currentChapterTitle(renderer.pageEnd)));
    std::fputc('\n', stdout);
    int column = 0;
    for (const CLine& line : renderer.lines) {
        if (renderer.scrolling && int64_t(line.y) - renderer.lines[0].y - renderer.scrollY >= renderer.viewHeight)
            break; // below the view
        if (renderer.columnOf(line) != column) {
            column = renderer.columnOf(line);
            std::printf("--- page %d ---\n", column + 1);
        }
        printIndent(renderer, line.x - column * renderer.columnStep);
        printUtf8(line.text);
        std::fputc('\n', stdout);
    }
}

} // namespace

int runPageCommand(const std::vector<std::string>& args)
{
    PageArgs page;
    if (!parsePageArgs(args, page))
        return pageUsage();
    if (!page.rulesFile.empty() && !readRulesFile(page.rulesFile, page.shown.rules))
        return 1;
    ChapterMgr chapters;
    BookText book(chapters);
    if (!loadBook(page.book, page.encoding, book))
        return 1;

    PageRenderer renderer;
    setUpCells(renderer, book, page.cols, page.rows, page.shown);
    if (page.twoPages) {
        TwoPages two;
        two.mode = TwoPages::Always;
        renderer.setTwoPages(two);
    }

    if (page.scroll || page.vertical) {
        ReadingMode mode;
        mode.mode = page.scroll ? ReadingMode::Scroll : ReadingMode::Vertical;
        renderer.setReadingMode(mode);
    }
    if (page.vertical) // C columns one cell wide, each R wide characters long
        renderer.updateMetrics({0, 0, page.cols, int(std::min<int64_t>(INT_MAX, 2 * int64_t(page.rows) + 1))});

    renderer.pageStart = page.at;
    renderer.layoutPage(false);
    if (page.scroll) {
        if (page.next > 0 || page.prev > 0)
            renderer.scrollBy(int64_t(renderer.lineHeight) * (page.next > 0 ? page.next : -int64_t(page.prev)));
    } else if (page.next > 0)
        renderer.turnPages(page.next);
    else if (page.prev > 0)
        renderer.turnPages(-int64_t(page.prev));
    printPage(renderer, chapters);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
