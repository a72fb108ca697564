// The book loader: reads the open file of the current book into the text
// buffer, one line at a time, and shows every short line to chapter detection.
// Unless an encoding is forced, detection picks it from samples of the file
// first (book/EncodingDetect.h), with positioned reads that leave the file's
// position at its start.

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/EncodingDetect.h"
#include "foundation/io/TextCodec.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Reads of 64 KiB: far fewer system calls than small blocks, while a block
// and the units decoded from it stay in the processor's cache.
constexpr uint32_t kBlockSize = 64 * 1024;
// Lines of at most this many units are shown to chapter detection (the basic
// rules read those shorter than 36 of them).
constexpr uint32_t kHeadingLimit = ChapterMgr::kLineLimit;

// Asks for large pages on a big text buffer: filling 100 MB of fresh memory in
// 4 KiB pages costs tens of thousands of page faults.
void adviseLargePages(void* buffer, uint64_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHuge = 2u << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(static_cast<char*>(buffer) + (begin - start), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)bytes;
#endif
}

// Builds the text buffer in place: units go straight into the buffer, which is
// sized once from the file (one unit per byte is always enough).
class LineSink {
public:
    LineSink(bs::wstring& text, ChapterMgr& chapters) : text_(text), chapters_(chapters), base_(text.data()) {}

    char16_t* cursor() { return base_ + length_; }
    uint32_t length() const { return length_; }
    void advanceTo(const char16_t* p) { length_ = uint32_t(p - base_); }
    void put(char16_t u) { base_[length_++] = u; }

    // A line break: ends the line when it has units, else does nothing.
    void lineBreak()
    {
        const uint32_t n = length_ - lineStart_;
        if (n == 0)
            return;
        if (n <= kHeadingLimit)
            chapters_.showLine(base_ + lineStart_, n, int(lineStart_));
        base_[length_++] = u'\n';
        lineStart_ = length_;
    }

    void finish() { text_.setLength(length_); }

private:
    bs::wstring& text_;
    ChapterMgr& chapters_;
    char16_t* base_;
    uint32_t length_ = 0;
    uint32_t lineStart_ = 0;
};

// Scans bytes of a GB18030, Big5 or UTF-8 book; returns how many trailing
// bytes of a cut sequence are left for the next block.
uint32_t scanBytes(Encoding encoding, const uint8_t* p, const uint8_t* end, bool final, LineSink& sink)
{
    const auto decode = encoding == Encoding::Utf8   ? io::decodeUtf8
                        : encoding == Encoding::Big5 ? io::decodeBig5
                                                     : io::decodeGb18030;
    while (p < end) {
        if (*p == 0x0D || *p == 0x0A) {
            sink.lineBreak();
            ++p;
            continue;
        }
        char16_t* out = sink.cursor();
        p = decode(p, end, out, true, final);
        sink.advanceTo(out);
        if (p < end && *p != 0x0D && *p != 0x0A)
            return uint32_t(end - p); // cut by the block's end
    }
    return 0;
}

// Scans UTF-16 units; returns 1 when an odd byte is left over.
uint32_t scanUnits(bool bigEndian, const uint8_t* p, const uint8_t* end, LineSink& sink)
{
    const int hi = bigEndian ? 0 : 1;
    for (; end - p >= 2; p += 2) {
        const char16_t u = char16_t(p[hi] << 8 | p[1 - hi]);
        if (u == 0x0D || u == 0x0A)
            sink.lineBreak();
        else
            sink.put(u);
    }
    return uint32_t(end - p);
}

} // namespace

bool BookText::load()
{
    if (!file.isOpen())
        return false;
    ChapterMgr& chapters = *chapters_;
    chapters.resetKindCounts();

    int64_t size = file.size();
    if (size < 0 || size >= kMaxFileSize)
        size = 0;
    // One unit per byte, one more for a last line without a break, and the
    // terminator.
    // Emptied first, so that resizing copies nothing of the previous book.
    text.clear();
    text.setCapacity(uint32_t(size) + 2);
    adviseLargePages(text.data(), (uint64_t(size) + 2) * sizeof(char16_t));

    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockSize + 4]);
    LineSink sink(text, chapters);
    // A forced code holds even for an empty file.
    Encoding encoding = Encoding::Gb18030;
    if (openOptions.encoding)
        encoding = *openOptions.encoding;
    else if (size > 0)
        encoding = book::detectFileEncoding(file);
    uint64_t replacements = 0;
    uint32_t carry = 0;
    int64_t left = size;
    while (left > 0) {
        const uint32_t want = left < kBlockSize ? uint32_t(left) : kBlockSize;
        const uint32_t got = file.read(block.get() + carry, want);
        left -= want;
        const uint32_t before = sink.length();
        // A short read means the file ended early: nothing more will come.
        const bool final = left <= 0 || got < want;
        const uint8_t* begin = block.get();
        const uint8_t* end = begin + carry + got;
        uint32_t rest;
        if (isUtf16(encoding))
            rest = scanUnits(encoding == Encoding::Utf16BE, begin, end, sink);
        else
            rest = scanBytes(encoding, begin, end, final, sink);
        // Counted while the block's units are still in the cache.
        replacements += io::countReplacements(text.data() + before, sink.length() - before);
        std::memmove(block.get(), end - rest, rest);
        carry = rest;
        if (got < want)
            break;
    }
    // The last line of a file without a final line break is a line too.
    sink.lineBreak();
    sink.finish();
    loadedEncoding_ = encoding;
    replacementCount_ = uint32_t(replacements);
    chapters.buildChapterList();
    return true;
}
