#include "store/ReadingState.h"

#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

#include <cstdint>

// Layout of a state file (16 bytes, integers 32-bit little-endian):
//   1 (version, ignored when read), 1 (tag: position follows), pageStart, -1
// A reader stops at a negative tag; any other unknown tag has no payload.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagPosition = 1;
constexpr int32_t kTagEnd = -1;

const char16_t kAlphabet[] = u"#%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@$";
constexpr uint32_t kRadix = 40;
constexpr uint32_t kMaxNameLength = 32;
constexpr uint32_t kShortPath = 4; // shorter paths name their file themselves

bool hasSeparator(const bs::wstring& s)
{
    for (uint32_t i = 0; i < s.length(); ++i)
        if (s[i] == u'/' || s[i] == u'\\')
            return true;
    return false;
}

// A double truncated toward zero to 64 bits, of which the low 32 are kept.
uint32_t low32(double x) { return uint32_t(uint64_t(int64_t(x))); }

bs::wstring stateFilePath(const bs::wstring& path) { return dataFilePath(cacheFileName(path) + kStateFileExtension); }

// Reads a state file into position: each position the file holds whole is
// taken, the last one wins.
FileState readState(io::CFileW& file, int& position)
{
    return readRecords(file, [&](int32_t tag) {
        // A position the file ends inside of is not taken.
        return tag != kTagPosition || file.readInt32(position);
    });
}

} // namespace

bs::wstring cacheFileName(const bs::wstring& path)
{
    const uint32_t n = path.length();
    // A short path is used as it stands, as the stored files expect; one with
    // a separator would put the file outside the data folder, so it is hashed
    // like any longer path.
    if (n < kShortPath && !hasSeparator(path))
        return path;

    // Four sums over the units, unsigned 32-bit with wrap-around.
    uint32_t a = 0, b = 0, c = 1, d = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t u = uint16_t(path[k]);
        a += u;
        b += (k + 1) * u;
        c = c * u + k;
        d = u * a + k;
    }
    // Four mixes in double precision, in exactly this order of operations.
    const uint32_t e = low32((double(a) * 0.7 + double(c) * 0.8) + double(b) * 0.6);
    const uint32_t f = low32((double(b) * 0.8 + double(d)) + double(c) * 0.4);
    const uint32_t g = low32(double(d) * 0.7 + double(c * a) * 0.6);
    const uint32_t h = low32((double(c) * 0.6 + double(c * b) * 0.8) + double(b));

    // Base-40 digits, least significant first; a final quotient of 1 (and a
    // value of 0 or 1) writes nothing.
    bs::wstring name;
    name.setCapacity(kMaxNameLength + 1);
    for (uint32_t v : {d, a, b, c, e, f, g, h}) {
        for (; v > 1; v /= kRadix) {
            if (name.length() == kMaxNameLength)
                return name;
            name.append(kAlphabet[v % kRadix]);
        }
    }
    return name;
}

bool saveReadingState(const bs::wstring& path, int position, bool pageLaidOut)
{
    // No book, or no page laid out: an older state file stays as it is.
    if (path.empty() || !pageLaidOut)
        return true;
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        int position = 0;
        return readState(stored, position);
    };
    if (!openToReplace(file, stateFilePath(path), check))
        return false;
    file.writeInt32(kVersion);
    file.writeInt32(kTagPosition);
    file.writeInt32(position);
    file.writeInt32(kTagEnd);
    return file.close();
}

void loadReadingState(const bs::wstring& path, int& position)
{
    if (path.empty())
        return;
    readDataFile(stateFilePath(path), [&position](io::CFileW& file) { return readState(file, position); });
}
