#pragma once
// Where the reader's data files live (the data folder bkcache/ under the data
// root for settings and reading states, the data root itself for the book
// list and the reading time), and the one way each of them is read and
// replaced.
//
// A data file holds what the user cannot get back (favourites, places in
// books), so a save never replaces a file that exists but could not be read
// (no permission, not a regular file): its content is unknown, not empty. A
// file that could be read only in part (a count or a length that the file
// cannot hold, a file cut short) is kept beside it as <name>.damaged, one copy,
// the newest, before a save replaces it.

#include "foundation/bs/String.h"
#include "foundation/io/TaggedRecords.h"

#include <functional>

namespace io {
class CFileW;
}

// The data files' names.
inline constexpr char16_t kBookListFileName[] = u"booklist.cfg";      // in the data root
inline constexpr char16_t kReadingStatsFileName[] = u"readstats.cfg"; // in the data root
inline constexpr char16_t kDisplayPrefsFileName[] = u"display.cfg";   // in the data root
inline constexpr char16_t kPhrasesFileName[] = u"phrases.cfg";        // in the data root
inline constexpr char16_t kReplaceRulesFileName[] = u"replace.cfg";   // in the data root (store/ReplaceRulesFile.h)
inline constexpr char16_t kSettingsFileName[] = u"sys.cfg";           // in the data folder
inline constexpr char16_t kReaderPrefsFileName[] = u"prefs.cfg";      // in the data folder
inline constexpr char16_t kStateFileExtension[] = u".bst";            // reading states, in the data folder
inline constexpr char16_t kBookFileExtension[] = u".bkf";             // per-book files (store/BookFile.h), beside them
inline constexpr char16_t kFamilyChoiceExtension[] =
    u".chf"; // heading families chosen per book (store/FamilyChoiceFile.h)
inline constexpr char16_t kBookDisplayExtension[] =
    u".bdp"; // how one book is shown when it has its own choice (store/BookDisplayFile.h)

// Every data file of the reader, in one list: the clean-up after kills goes
// through it, so a new file is added here with its name above.
struct DataFileKind {
    const char16_t* name; // the file's name, or the extension of one file per book
    bool inRoot;          // in the data root, else in the data folder
    bool perBook;         // name is an extension
};
inline constexpr DataFileKind kDataFiles[] = {
    {kBookListFileName, true, false},     {kReadingStatsFileName, true, false},  {kDisplayPrefsFileName, true, false},
    {kSettingsFileName, false, false},    {kReaderPrefsFileName, false, false},  {kStateFileExtension, false, true},
    {kBookFileExtension, false, true},    {kFamilyChoiceExtension, false, true}, {kPhrasesFileName, true, false},
    {kReplaceRulesFileName, true, false}, {kBookDisplayExtension, false, true},
};

// What reading a data file found.
enum class FileState {
    Missing,    // there is none: a save may create it
    Whole,      // read to its end mark
    Damaged,    // read only in part: the reading stopped at a record the file does not hold whole
    Unreadable, // it exists but cannot be opened for reading
};

// A format's reader: reads the open file from its start and answers Whole or
// Damaged.
using FileReader = std::function<FileState(io::CFileW& file)>;

// Reads a data file's tagged records (foundation/io/TaggedRecords.h): Whole
// when they end at the file's end mark with nothing after it, else Damaged.
FileState readRecords(io::CFileW& file, const io::RecordReader& readRecord);

// <data root>/bkcache/name, and <data root>/name.
bs::wstring dataFilePath(const bs::wstring& name);
bs::wstring rootFilePath(const bs::wstring& name);

// Reads the data file at path with read. Missing and Unreadable do not call
// read.
FileState readDataFile(const bs::wstring& path, const FileReader& read);

// Opens file (write mode) to replace the data file at path, after checking the
// file that is there with check, the format's reader applied to a scratch
// object. False, with nothing written, when that file exists but cannot be
// read, or reads as damaged and the copy beside it cannot be made, or the new
// file cannot be created. Missing folders up to the data root are made.
bool openToReplace(io::CFileW& file, const bs::wstring& path, const FileReader& check);

// The name of the copy kept of a damaged file: path + ".damaged".
bs::wstring damagedCopyPath(const bs::wstring& path);

// Removes the temporary files that saves cut short (a kill between writing
// and renaming) left behind, which nothing else would ever remove: those of
// every file in kDataFiles and of their damaged copies. Nothing else is touched:
// only regular files named exactly as io::CFileW names its temporary files,
// and only those untouched for a minute, since another reader running at the
// same time may be writing one.
void removeStaleTemporaryFiles();
