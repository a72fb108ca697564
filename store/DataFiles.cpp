#include "store/DataFiles.h"

#include "foundation/io/CFileW.h"
#include "foundation/io/TextCodec.h"
#include "platform/DataRoot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char16_t kDataFolder[] = u"/bkcache";
const char16_t kDamagedSuffix[] = u".damaged";
// A temporary file younger than this may belong to a save in progress.
constexpr time_t kStaleAge = 60;
constexpr uint32_t kCopyBlock = 64 * 1024; // a damaged file is copied in blocks, whatever its size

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

// Opens path for writing. A write that fails because the folder is missing
// makes the folder and tries once more; when the folder is there, the failure
// has another cause and nothing is retried.
bool openForWrite(io::CFileW& file, const bs::wstring& path)
{
    if (file.open(io::CFileW::ModeWrite, path))
        return true;
    const std::string native = io::wideToPath(path);
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    const std::string folder = native.substr(0, slash);
    if (folderExists(folder) || !createFolders(folder))
        return false;
    return file.open(io::CFileW::ModeWrite, path);
}

// Opens the file at path for reading: Whole when it opened (its reader has
// the last word), else Missing or Unreadable.
FileState openStored(io::CFileW& file, const bs::wstring& path)
{
    if (file.open(io::CFileW::ModeRead, path))
        return FileState::Whole;
    struct stat st;
    if (::stat(io::wideToPath(path).c_str(), &st) != 0 && errno == ENOENT)
        return FileState::Missing;
    return FileState::Unreadable;
}

// Copies the file at path, byte for byte, to its damaged copy.
bool keepDamagedCopy(const bs::wstring& path)
{
    io::CFileW in, out;
    if (!in.open(io::CFileW::ModeRead, path) || !openForWrite(out, damagedCopyPath(path)))
        return false;
    std::vector<char> block(kCopyBlock);
    int64_t copied = 0;
    while (const uint32_t n = in.read(block.data(), kCopyBlock)) {
        if (!out.write(block.data(), n))
            return false; // not closed: the copy is discarded
        copied += n;
    }
    if (copied != in.size())
        return false;
    return out.close();
}

bool endsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string native(const char16_t* s) { return io::wideToPath(bs::wstring(s)); }

// The data file a temporary file was for, its damaged copy's suffix taken off.
std::string dataFileOf(const std::string& target)
{
    const std::string damaged = native(kDamagedSuffix);
    return endsWith(target, damaged) ? target.substr(0, target.size() - damaged.size()) : target;
}

// Whether name is one of the data files of the data root (inRoot) or of
// the data folder.
bool isDataFile(const std::string& name, bool inRoot)
{
    for (const DataFileKind& kind : kDataFiles) {
        if (kind.inRoot != inRoot)
            continue;
        const std::string own = native(kind.name);
        if (kind.perBook ? name.size() > own.size() && endsWith(name, own) : name == own)
            return true;
    }
    return false;
}

// Removes from folder (the data root, or the data folder) the stale
// temporary files of its data files.
void removeStaleIn(const std::string& folder, bool inRoot)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        std::string target;
        if (!io::CFileW::isTemporaryName(entry->d_name, target) || !isDataFile(dataFileOf(target), inRoot))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime >= kStaleAge)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

} // namespace

void removeStaleTemporaryFiles()
{
    const std::string root = io::wideToPath(platform::dataRoot());
    removeStaleIn(root, true);
    removeStaleIn(root + native(kDataFolder), false);
}

bs::wstring dataFilePath(const bs::wstring& name) { return platform::dataRoot() + kDataFolder + u"/" + name; }

bs::wstring rootFilePath(const bs::wstring& name) { return platform::dataRoot() + u"/" + name; }

bs::wstring damagedCopyPath(const bs::wstring& path) { return path + kDamagedSuffix; }

FileState readRecords(io::CFileW& file, const io::RecordReader& readRecord)
{
    return io::readTaggedRecords(file, readRecord) == io::RecordsRead::Whole ? FileState::Whole : FileState::Damaged;
}

FileState readDataFile(const bs::wstring& path, const FileReader& read)
{
    io::CFileW file;
    const FileState state = openStored(file, path);
    return state == FileState::Whole ? read(file) : state;
}

bool openToReplace(io::CFileW& file, const bs::wstring& path, const FileReader& check)
{
    {
        io::CFileW old;
        switch (openStored(old, path)) {
        case FileState::Unreadable:
            return false; // its content is unknown: it stays
        case FileState::Whole:
            // An empty file holds nothing to keep.
            if (old.size() > 0 && check(old) == FileState::Damaged && !keepDamagedCopy(path))
                return false;
            break;
        default:
            break;
        }
    }
    return openForWrite(file, path);
}
