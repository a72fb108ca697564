// paivo-cli: the reader's core on the command line, for people who script their
// library and for checking the core against real books.
//
//   paivo-cli info BOOK       encoding=E units=U lines=L chapters=C ms=T
//                             E: 0 GB18030, 1 UTF-8, 2 UTF-16LE, 3 UTF-16BE, 4 Big5
//   paivo-cli chapters BOOK [--rules basic|smart|REGEX] [--explain]
//                             one chapter a line: text offset, tab, title; the
//                             rules default to smart, any other word is a
//                             regular expression matched against each line;
//                             parts of a book without headings end in a tab
//                             and "part"; page and search name chapters by
//                             the smart rules. --explain prints instead the
//                             heading families the smart rules found: kind,
//                             lines, kept or dropped and why, three examples
//   paivo-cli text BOOK [--rules-file FILE]
//                             the text buffer as UTF-8; with a file of
//                             replacement rules (JSON, RulesFile.h) cleaned
//                             line by line, a line they empty left out
//   paivo-cli text BOOK [--typeset off|recommended] [--script original|simplified|tw|hk] [--rules-file FILE]
//                             the book as the window shows it, one shown
//                             paragraph a line (PageCommand.cpp)
//   paivo-cli page BOOK [--at N] [--cols C] [--rows R] [--next K | --prev K]
//                       [--typeset off|recommended] [--script original|simplified|tw|hk] [--rules-file FILE]
//                       [--mode page|two]
//                             one page (or two side by side) laid out in terminal cells, as shown
//                             (PageCommand.cpp)
//   paivo-cli search BOOK QUERY [--case] [--regex] [--no-fold]
//                             every hit of QUERY, then hits=N ms=T (SearchCommand.cpp)
//   --encoding gb18030|big5|utf8|utf16|utf16be
//                             decode in that encoding (utf16: little-endian)
//                             whatever the file says
//   paivo-cli --help | --version
// Wrong arguments print the usage and exit with status 2.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/ChapterRules.h"
#include "foundation/io/TextCodec.h"
#include "tools/paivo-cli/BookmarksCommand.h"
#include "tools/paivo-cli/PageCommand.h"
#include "tools/paivo-cli/RulesFile.h"
#include "tools/paivo-cli/SearchCommand.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int usage(std::FILE* to = stderr)
{
    std::fprintf(to,
                 "usage: paivo-cli info|chapters|text BOOK " PAIVO_ENCODING_OPTION " [--rules basic|smart|REGEX]\n"
                 "       paivo-cli chapters BOOK " PAIVO_ENCODING_OPTION " --explain\n"
                 "       paivo-cli text BOOK " PAIVO_SHOWN_OPTIONS " [--rules-file FILE]\n"
                 "       paivo-cli page BOOK [--at N] [--cols C] [--rows R] [--next K | --prev K] " PAIVO_SHOWN_OPTIONS
                 " [--rules-file FILE] [--mode page|two]\n"
                 "       paivo-cli search BOOK QUERY [--case] [--regex] [--no-fold]\n"
                 "       paivo-cli bookmarks BOOK [--data DIR]\n");
    return 2;
}

void writeUtf8(const char16_t* s, size_t n)
{
    const std::string out = io::wideToUtf8(s, n);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void writeUtf8(const bs::wstring& s) { writeUtf8(s.data(), s.length()); }

// The heading families the smart rules found in the book, one a paragraph:
// kind, lines, kept or dropped and why (and how many lines the list holds
// when not all), then up to three examples: offset and line.
void explainFamilies(const BookText& book, const HeadingFamilyReports& families)
{
    const char16_t* text = book.text.data();
    const uint32_t n = book.text.length();
    for (const HeadingFamilyReport& f : families) {
        writeUtf8(familyKindText(f, text, n));
        std::printf("\t%u 行\t", f.count);
        writeUtf8(familyVerdictText(f.verdict));
        if (f.chosen > 0 && f.chosen < f.count)
            std::printf("（列入 %u 行）", f.chosen);
        std::fputc('\n', stdout);
        for (uint32_t i = 0; i < f.exampleCount; ++i) {
            std::printf("\t%u\t", f.exampleStart[i]);
            writeUtf8(trimmedTitle(bs::wstring(text + f.exampleStart[i], f.exampleLength[i])));
            std::fputc('\n', stdout);
        }
    }
}

// The arguments of info, chapters and text.
struct BookCommand {
    std::string command;
    std::string book;
    std::optional<Encoding> encoding; // none: detect
    ChapterRules rules;
    bool explain = false;
    ShownOptions shown;      // text: how the book is shown
    bool shownGiven = false; // --typeset or --script was given
    std::string rulesFile;   // replacement rules for text; empty: none
};

ChapterRules rulesNamed(const std::string& name)
{
    ChapterRules rules;
    if (name == "basic") {
        rules.kind = ChapterRules::Basic;
    } else if (name == "smart") {
        rules.kind = ChapterRules::Smart;
    } else {
        rules.kind = ChapterRules::Custom;
        rules.pattern = io::utf8ToWideString(name.c_str());
    }
    return rules;
}

// False for anything the usage does not allow.
bool parseBookCommand(const std::vector<std::string>& args, BookCommand& out)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--explain") {
            out.explain = true;
        } else if (args[i] == "--rules") {
            if (!hasValue)
                return false;
            out.rules = rulesNamed(args[++i]);
        } else if (args[i] == "--encoding") {
            if (!hasValue || !parseEncodingName(args[++i], out.encoding))
                return false;
        } else if (isShownOption(args[i])) {
            if (!hasValue || !parseShownOption(args[i], args[i + 1], out.shown))
                return false;
            out.shownGiven = true;
            ++i;
        } else if (args[i] == "--rules-file") {
            if (!hasValue)
                return false;
            out.rulesFile = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return false; // an option this command does not know
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2)
        return false;
    out.command = positional[0];
    out.book = positional[1];
    if (out.command != "info" && out.command != "chapters" && out.command != "text")
        return false;
    if ((out.shownGiven || !out.rulesFile.empty()) && out.command != "text")
        return false;
    // The families are the smart rules' own.
    return !out.explain || (out.command == "chapters" && out.rules.kind == ChapterRules::Smart);
}

void printInfo(const BookText& book, const ChapterMgr& chapterList, long long ms)
{
    uint64_t lines = 0;
    for (uint32_t i = 0; i < book.text.length(); ++i)
        lines += book.text[i] == u'\n';
    std::printf("encoding=%d units=%u lines=%llu chapters=%u ms=%lld\n", int(encodingCode(book.loadedEncoding())),
                book.text.length(), static_cast<unsigned long long>(lines), chapterList.chapterList().count(), ms);
}

void printChapters(const ChapterMgr& chapterList)
{
    const ChapterEntries& chapters = chapterList.chapterList();
    for (uint32_t i = 0; i < chapters.count(); ++i) {
        std::printf("%d\t", chapters[i].offset);
        const bs::wstring title = chapterList.title(i);
        writeUtf8(title.data(), title.length());
        std::fputs(chapterList.partsOnly() ? "\tpart\n" : "\n", stdout);
    }
}

// info, chapters or text: loads the book and prints what was asked.
int runBookCommand(const std::vector<std::string>& args)
{
    BookCommand c;
    if (!parseBookCommand(args, c))
        return usage();
    if (!c.rulesFile.empty() && !readRulesFile(c.rulesFile, c.shown.rules))
        return 1;
    const auto started = std::chrono::steady_clock::now();
    ChapterMgr chapterList;
    BookText book(chapterList);
    HeadingFamilyReports families;
    if (!loadBook(c.book, c.encoding, book, c.rules, c.explain ? &families : nullptr))
        return 1;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (c.command == "info")
        printInfo(book, chapterList, static_cast<long long>(ms));
    else if (c.explain)
        explainFamilies(book, families);
    else if (c.command == "chapters")
        printChapters(chapterList);
    else if (c.shown.active())
        return printShownText(book, c.shown);
    else if (!c.rulesFile.empty()) {
        ReplaceRules cleaning;
        cleaning.set(c.shown.rules, book.title, book.fileName);
        return printCleanedText(book.text.data(), book.text.length(), cleaning) ? 0 : 1;
    } else
        writeUtf8(book.text.data(), book.text.length());
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Alone on the line, so that a book or a search query may be any word.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("paivo-cli %s\n", PAIVO_VERSION);
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!args.empty() && args[0] == "page")
        return runPageCommand(rest);
    if (!args.empty() && args[0] == "search")
        return runSearchCommand(rest);
    if (!args.empty() && args[0] == "bookmarks")
        return runBookmarksCommand(rest);
    return runBookCommand(args);
}
