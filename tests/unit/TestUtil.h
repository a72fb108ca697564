#pragma once
// Small helpers shared by the core tests: a temporary folder that removes
// itself, whole-file reads and writes, and UTF-8 <-> UTF-16 shorthands.

#include "book/Encoding.h"
#include "foundation/bs/String.h"
#include "foundation/io/TextCodec.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Test output names an encoding instead of dumping its bytes.
inline void PrintTo(Encoding encoding, std::ostream* out) { *out << encodingName(encoding); }

namespace testutil {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bs::wstring wfile(const std::string& name) const { return io::pathToWide(file(name)); }

private:
    std::string path_;
};

using Bytes = std::vector<uint8_t>;

void writeFile(const std::string& path, const Bytes& bytes);
void writeFile(const std::string& path, const std::string& bytes);
Bytes readFile(const std::string& path);
bool fileExists(const std::string& path);
// Copies a real book of the test data into dir and returns its new path.
std::string copyBook(const TempDir& dir, const std::string& name);
// Runs a shell command and returns its standard output; status gets its exit
// status, or -1 when it could not run.
std::string runCommand(const std::string& command, int& status);
// The lines of s, without their line feeds.
std::vector<std::string> linesOf(const std::string& s);

inline bs::wstring W(const char* utf8) { return io::utf8ToWideString(utf8); }
inline std::string U(const bs::wstring& s) { return io::wideToUtf8(s); }

// Converts bytes between encodings with the C library's converter. With
// skipInvalid, characters the target cannot hold are left out (iconv -c);
// otherwise they throw.
std::string convertText(const char* to, const char* from, const std::string& bytes, bool skipInvalid = false);
// Encodes UTF-8 text as GB18030, and back.
std::string toGb18030(const std::string& utf8);
std::string fromGb18030(const std::string& gb18030);
// A GB18030 novel of `chapters` chapters "第N章 风起" of 40 paragraphs each,
// of differing lengths (so that read blocks end inside characters and
// lines); 700 chapters make about 6 MB, a book loaded in the background.
std::string chapteredGb18030Book(int chapters, const char* lineBreak = "\n");
// Encodes UTF-8 text as UTF-16 (little- or big-endian), without a mark.
std::string toUtf16(const std::string& utf8, bool bigEndian = false);

// What the loader makes of a book's text (UTF-8 here): its non-empty lines,
// split on CR and LF, each followed by one LF.
std::string nonEmptyLines(const std::string& utf8);

} // namespace testutil
