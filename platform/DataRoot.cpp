#include "platform/DataRoot.h"

#include "foundation/bs/Path.h"
#include "foundation/io/TextCodec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bs::wstring& overrideRoot()
{
    static bs::wstring root;
    return root;
}

} // namespace

bs::wstring userDataFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = "/tmp";
    return io::pathToWide(base + "/paivo");
}

bs::wstring dataRoot()
{
    if (!overrideRoot().empty())
        return overrideRoot();
    static const bs::wstring fallback = [] {
        bs::wstring dir = bs::programDirectory();
        if (!dir.empty() && ::access(io::wideToPath(dir).c_str(), W_OK) == 0)
            return dir;
        return userDataFolder();
    }();
    return fallback;
}

void setDataRoot(const bs::wstring& root) { overrideRoot() = root; }

} // namespace platform
