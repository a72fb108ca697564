#include "foundation/bs/Path.h"

#include "foundation/io/TextCodec.h"

#include <unistd.h>

#include <vector>

namespace bs {
namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Index of the last separator at index 1 or later, or -1.
int64_t lastSeparator(const wstring& path)
{
    for (int64_t i = int64_t(path.length()) - 1; i >= 1; --i)
        if (isSeparator(path[uint32_t(i)]))
            return i;
    return -1;
}

} // namespace

wstring programDirectory()
{
    // readlink does not terminate and may be cut: grow until it fits.
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return wstring();
        if (size_t(n) < buf.size()) {
            wstring exe = io::pathToWide(buf.data(), size_t(n));
            return directoryPart(exe);
        }
        buf.resize(buf.size() * 2);
    }
}

wstring directoryPart(const wstring& path)
{
    const int64_t sep = lastSeparator(path);
    if (sep < 0)
        return wstring();
    return path.substr(0, sep);
}

wstring fileName(const wstring& path)
{
    const int64_t sep = lastSeparator(path);
    if (sep < 0)
        return path;
    return path.substr(uint32_t(sep + 1), -1);
}

wstring fileTitle(const wstring& path)
{
    const int64_t sep = lastSeparator(path);
    if (sep < 0)
        return path;
    for (int64_t i = int64_t(path.length()) - 1; i >= sep + 2; --i)
        if (path[uint32_t(i)] == u'.')
            return path.substr(uint32_t(sep + 1), i - sep - 1);
    return fileName(path);
}

} // namespace bs
