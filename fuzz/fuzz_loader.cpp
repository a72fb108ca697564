// The book loader on arbitrary bytes, with every forced encoding and with
// detection. The text buffer and chapter list that BookText::load
// builds (block by block, with the fast bulk decoders) must equal what the
// plain definition gives for the encoding it chose: the file split on line
// breaks, empty lines dropped, each line decoded on its own and followed by
// one line feed, and every line shorter than 36 units shown to chapter
// detection at its offset.

#include "book/Encoding.h"
#include "FuzzSupport.h"
#include "LoaderInput.h"
#include "session/Reader.h"

#include <optional>
#include <string>
#include <vector>

using fuzz::theReader;

namespace {

constexpr uint32_t kHeadingLimit = 36;

// The filler: one line of 'A' and a line break, `bytes` long, in the units
// of the encoding that will read it.
std::string filler(uint32_t bytes, std::optional<Encoding> forced)
{
    std::string out;
    if (forced && isUtf16(*forced)) {
        const bool le = forced == Encoding::Utf16LE;
        for (uint32_t i = 0; i + 2 < bytes; i += 2)
            out += le ? std::string("A\0", 2) : std::string("\0A", 2);
        out += le ? std::string("\n\0", 2) : std::string("\0\n", 2);
    } else {
        out.assign(bytes - 1, 'A');
        out += '\n';
    }
    return out;
}

// The lines of the file by the definition, each decoded on its own.
std::vector<std::u16string> referenceLines(const std::string& file, Encoding encoding)
{
    std::vector<std::u16string> lines;
    if (isUtf16(encoding)) {
        const int hi = encoding == Encoding::Utf16BE ? 0 : 1;
        std::u16string line;
        for (size_t i = 0; i + 1 < file.size(); i += 2) {
            const char16_t u = char16_t(uint8_t(file[i + hi]) << 8 | uint8_t(file[i + 1 - hi]));
            if (u == 0x0D || u == 0x0A) {
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
            } else {
                line += u;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }
    size_t start = 0;
    for (size_t i = 0; i <= file.size(); ++i) {
        if (i < file.size() && file[i] != '\r' && file[i] != '\n')
            continue;
        if (i > start) {
            bs::wstring line;
            if (encoding == Encoding::Utf8)
                io::utf8ToWide(file.data() + start, int64_t(i - start), line);
            else if (encoding == Encoding::Big5)
                io::big5ToWide(file.data() + start, int64_t(i - start), line);
            else
                io::ansiToWide(file.data() + start, int64_t(i - start), line);
            if (!line.empty())
                lines.emplace_back(line.data(), line.length());
        }
        start = i + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader in(data, size);
    const uint8_t mode = in.byte();
    // Read as the per-book file's codes are: those that name no encoding detect.
    const std::optional<Encoding> forced = encodingFromCode(fuzz::kForcedEncodings[mode & 7]);
    std::string file;
    if (mode & fuzz::kStraddleBit) {
        uint32_t shift = mode >> 4;
        if (forced && isUtf16(*forced))
            shift &= ~1u;
        file = filler(fuzz::kBlockBoundary - shift, forced);
    }
    file.append(reinterpret_cast<const char*>(in.rest()), in.restSize());

    fuzz::freshProcess();
    const std::string path = fuzz::workFile("book.txt");
    fuzz::writeFile(path, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    BookText& book = theReader().book();
    fuzz::check(book.file.open(io::CFileW::ModeRead, io::utf8ToWideString(path.c_str())), "the book opens");
    book.openOptions.encoding = forced;
    fuzz::check(book.load(), "load succeeds on an open file");
    book.file.close();

    const Encoding encoding = book.loadedEncoding();
    fuzz::check(encodingFromCode(encodingCode(encoding)) == encoding, "the encoding is one of the codes");
    fuzz::check(!forced || encoding == *forced, "a forced encoding is used");
    fuzz::check(book.replacementCount() == io::countReplacements(book.text.data(), book.text.length()),
                "the replacement count is the text's");

    // The text by the definition, and the chapters detection finds in it.
    std::u16string expected;
    ChapterMgr reference;
    reference.resetKindCounts();
    for (const std::u16string& line : referenceLines(file, encoding)) {
        if (line.size() < kHeadingLimit)
            reference.examineLine(line.data(), uint32_t(line.size()), int(expected.size()));
        expected += line;
        expected += u'\n';
    }
    reference.buildChapterList();

    fuzz::check(book.text.length() <= file.size() + 1, "at most one unit per byte, and a final line feed");
    fuzz::check(std::u16string(book.text.data(), book.text.length()) == expected,
                "the text is the file's non-empty lines, each with one line feed");
    const auto& got = theReader().chapters().chapterList();
    const auto& want = reference.chapterList();
    fuzz::check(got.count() == want.count(), "the chapter count");
    for (uint32_t i = 0; i < got.count(); ++i) {
        fuzz::check(got[i].offset == want[i].offset, "a chapter's offset");
        fuzz::check(theReader().chapters().title(i) ==
                        chapterTitle(expected.data(), uint32_t(expected.size()), want[i]),
                    "a chapter's title");
    }
    return 0;
}
