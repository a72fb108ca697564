// paivo-cli bookmarks BOOK [--data DIR]
//
// Lists the bookmarks the reader keeps for BOOK, one a line in text order:
//   offset<TAB>chapter<TAB>title        (title: the name given, else the page's first characters)
// read from the book's own file in the reader's data root DIR (by default the
// per-user data folder). BOOK is taken as the reader takes it: made absolute
// without following links. Nothing is ever written. A book the reader cannot
// open (missing, a folder, a pipe) or a DIR that is no folder is an error
// (status 1); a book with no bookmarks lists nothing.

#include "tools/paivo-cli/BookmarksCommand.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"
#include "store/BookFile.h"
#include "tools/paivo-cli/PageCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int bookmarksUsage()
{
    std::fprintf(stderr, "usage: paivo-cli bookmarks BOOK [--data DIR]\n");
    return 2;
}

// The path made absolute and cleaned of "." and ".." segments on its text
// alone, as the reader does with a path it is given.
std::string absolutePath(const std::string& path)
{
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char* here = ::getcwd(nullptr, 0);
        whole = std::string(here ? here : "") + "/" + whole;
        std::free(here);
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find('/', start);
        if (end == std::string::npos)
            end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

void print(const bs::wstring& s)
{
    const std::string out = io::wideToUtf8(s);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace

int runBookmarksCommand(const std::vector<std::string>& args)
{
    std::string book, data;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data") {
            if (i + 1 >= args.size())
                return bookmarksUsage();
            data = args[++i];
        } else if (book.empty() && !(args[i].size() > 1 && args[i][0] == '-')) {
            book = args[i];
        } else {
            return bookmarksUsage();
        }
    }
    if (book.empty())
        return bookmarksUsage();
    // Only a book the reader can open has bookmarks; the file is not read.
    {
        ChapterMgr chapters;
        BookText text(chapters);
        if (!openBookFile(book, text))
            return 1;
    }
    // A folder named on the line must be there; the default one is made by
    // the reader when it first keeps something, so its absence means no
    // bookmarks yet.
    struct stat st;
    if (!data.empty() && (::stat(data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::fprintf(stderr, "paivo-cli: %s is not a data folder\n", data.c_str());
        return 1;
    }
    platform::setDataRoot(data.empty() ? platform::userDataFolder() : io::pathToWide(absolutePath(data)));
    BookFileData file;
    if (loadBookFile(io::pathToWide(absolutePath(book)), file) == FileState::Unreadable) {
        std::fprintf(stderr, "paivo-cli: the bookmarks of %s cannot be read\n", book.c_str());
        return 1;
    }
    for (const Bookmark& mark : file.bookmarks) {
        std::printf("%d\t", mark.offset);
        print(mark.chapter);
        std::fputc('\t', stdout);
        print(mark.name.empty() ? mark.excerpt : mark.name);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
