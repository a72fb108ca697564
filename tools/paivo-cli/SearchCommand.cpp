// paivo-cli search BOOK QUERY [--case] [--regex] [--no-fold]
//                              [--encoding gb18030|big5|utf8|utf16|utf16be]
//
// Loads the book, searches it with the reader's searcher (on its worker
// thread) and prints one hit a line,
//   offset<TAB>chapter<TAB>context
// the chapter being the title of the chapter holding the hit and the context
// about 20 characters either side (tabs shown as spaces), then
//   hits=N ms=T
// where T is the search alone, without loading. --case matches Latin letters
// in their case, --no-fold turns off the full-width and simplified/traditional
// folds, --regex reads QUERY as a regular expression. An invalid expression,
// or one past its match limit, gives a message and status 1.

#include "tools/paivo-cli/SearchCommand.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/Searcher.h"
#include "foundation/io/TextCodec.h"
#include "tools/paivo-cli/PageCommand.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

int searchUsage()
{
    std::fprintf(stderr,
                 "usage: paivo-cli search BOOK QUERY [--case] [--regex] [--no-fold] " PAIVO_ENCODING_OPTION "\n");
    return 2;
}

void appendUtf8(std::string& out, const bs::wstring& s) { out += io::wideToUtf8(s); }

// The search command's arguments.
struct SearchArgs {
    std::string book;
    std::string query;
    SearchOptions options;
    std::optional<Encoding> encoding; // none: detect
};

// False for anything the usage does not allow.
bool parseSearchArgs(const std::vector<std::string>& args, SearchArgs& out)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--case") {
            out.options.matchCase = true;
        } else if (a == "--regex") {
            out.options.regex = true;
        } else if (a == "--no-fold") {
            out.options.foldWidth = false;
            out.options.foldChinese = false;
        } else if (a == "--encoding") {
            if (i + 1 >= args.size() || !parseEncodingName(args[++i], out.encoding))
                return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return false;
    out.book = positional[0];
    out.query = positional[1];
    return true;
}

// One line a hit: its offset, its chapter and its context (tabs and CRs
// made spaces), written out in large blocks.
void printHits(const bs::array<SearchHit>& hits, const BookText& book, std::string& out)
{
    const bs::wstring& text = book.text;
    for (const SearchHit& hit : hits) {
        out += std::to_string(hit.offset);
        out += '\t';
        appendUtf8(out, book.chapters().chapterTitleAt(int(hit.offset)));
        out += '\t';
        HitContext context = hitContext(text.data(), text.length(), hit);
        for (uint32_t i = 0; i < context.text.length(); ++i)
            if (context.text[i] == u'\t' || context.text[i] == u'\r')
                context.text[i] = u' ';
        appendUtf8(out, context.text);
        out += '\n';
        if (out.size() >= 1 << 16) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
}

} // namespace

int runSearchCommand(const std::vector<std::string>& args)
{
    SearchArgs search;
    if (!parseSearchArgs(args, search))
        return searchUsage();
    ChapterMgr chapters;
    BookText book(chapters);
    if (!loadBook(search.book, search.encoding, book))
        return 1;
    const bs::wstring query = io::utf8ToWideString(search.query.c_str());

    bs::array<SearchHit> hits;
    bs::wstring failure;
    Searcher searcher;
    const auto started = std::chrono::steady_clock::now();
    const uint32_t id = searcher.start(book.text, query, search.options, [&](Searcher::Report& report) {
        for (const SearchHit& hit : report.hits)
            hits.append(hit);
        if (report.failed)
            failure = report.error;
    });
    searcher.wait();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (id == 0 || !failure.empty()) {
        std::fprintf(stderr, "paivo-cli: %s: %s\n", id == 0 ? "invalid regular expression" : "search stopped",
                     io::wideToUtf8(id == 0 ? searcher.error() : failure).c_str());
        return 1;
    }
    std::string out;
    printHits(hits, book, out);
    out += "hits=" + std::to_string(hits.count()) + " ms=" + std::to_string(ms) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
