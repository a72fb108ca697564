#include "store/DataFiles.h"

#include "foundation/io/CFileW.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"

#include <sys/stat.h>

#include <string>

namespace {

const char16_t kDataFolder[] = u"/bkcache";

bool folderExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the folder and every missing folder above it. A prefix that
// already exists (or cannot be made) is passed over; the result is whether
// the whole folder exists afterwards.
bool createFolders(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0777);
    ::mkdir(path.c_str(), 0777);
    return folderExists(path);
}

// Opens folder/name. A write that fails because the folder is missing makes
// the folder and tries once more; when the folder is there, the failure has
// another cause and nothing is retried.
bool openInFolder(int mode, io::CFileW& file, const bs::wstring& folder, const bs::wstring& name)
{
    const bs::wstring path = folder + u"/" + name;
    if (file.open(mode, path))
        return true;
    if (mode != io::CFileW::ModeWrite)
        return false;
    const std::string native = io::wideToPath(folder);
    if (native.empty() || folderExists(native) || !createFolders(native))
        return false;
    return file.open(mode, path);
}

} // namespace

bool openDataFile(int mode, io::CFileW& file, const bs::wstring& name)
{
    return openInFolder(mode, file, platform::dataRoot() + kDataFolder, name);
}

bool openRootFile(int mode, io::CFileW& file, const bs::wstring& name)
{
    return openInFolder(mode, file, platform::dataRoot(), name);
}
