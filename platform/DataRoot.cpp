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

bs::wstring defaultDataRoot(const bs::wstring& programDir)
{
#if PAIVO_DATA_BESIDE_PROGRAM
    const std::string dir = io::wideToPath(programDir);
    if (!dir.empty() && dir != PAIVO_INSTALL_BINDIR && ::access(dir.c_str(), W_OK) == 0)
        return programDir;
#else
    (void)programDir;
#endif
    return userDataFolder();
}

bs::wstring dataRoot()
{
    if (!overrideRoot().empty())
        return overrideRoot();
    static const bs::wstring fallback = defaultDataRoot(bs::programDirectory());
    return fallback;
}

void setDataRoot(const bs::wstring& root) { overrideRoot() = root; }

} // namespace platform
