// The reading-state reader on arbitrary bytes: the .bst file of a book is
// written into the data folder and read as opening the book does. A position
// that was applied must survive a save and a fresh load unchanged.

#include "FuzzSupport.h"

#include "session/Reader.h"
#include "store/ReadingState.h"

using fuzz::theReader;

namespace {

const char kBookPath[] = "/books/小说.txt";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    const bs::wstring path = io::utf8ToWideString(kBookPath);
    const std::string name = io::wideToUtf8(cacheFileName(path)) + ".bst";
    fuzz::writeFile(fuzz::workFile("bkcache/" + name), data, size);

    theReader().book().path = path;
    theReader().loadReadingState();
    PageRenderer& renderer = theReader().renderer();
    const int position = renderer.pageStart;

    renderer.pageEnd = 1; // a page was laid out: the state is written
    theReader().saveReadingState();
    fuzz::freshProcess();
    theReader().book().path = path;
    theReader().loadReadingState();
    fuzz::check(theReader().renderer().pageStart == position, "the position survives a save and a load");
    return 0;
}
