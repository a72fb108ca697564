#include "store/DisplayPrefs.h"

#include "foundation/io/CFileW.h"
#include "store/DataFiles.h"

// Layout of display.cfg (integers 32-bit little-endian):
//   1 (version)
//   tag, value   -- any number of records, one value each
//   -1
// Tags: 1 indent, 2 indent in em, 3 paragraph spacing (tenths of a line),
// 4 joining, 5 line-start punctuation (0/1), 6 script, 7 page-turning seconds,
// 8 reopen the last book at start (0/1), 9 lines justified (0/1), 10 two pages
// side by side (0 by the view's width, 1 always, 2 never), 11 the view's
// width from which two pages are shown.
// An unknown tag's value is skipped, so a newer file still reads.

namespace {

constexpr int32_t kVersion = 1;
constexpr int32_t kTagEnd = -1;

enum Tag : int32_t {
    TagIndent = 1,
    TagIndentEms = 2,
    TagParagraphSpacing = 3,
    TagJoin = 4,
    TagLineStartPunctuation = 5,
    TagScript = 6,
    TagTurnSeconds = 7,
    TagReopenLastBook = 8,
    TagJustify = 9,
    TagTwoPages = 10,
    TagTwoPagesWidth = 11,
    TagReadingMode = 12,
};

void clampTurnSeconds(int32_t& seconds)
{
    if (seconds == 0)
        return;
    if (seconds < DisplayPrefs::kMinTurnSeconds)
        seconds = DisplayPrefs::kMinTurnSeconds;
    if (seconds > DisplayPrefs::kMaxTurnSeconds)
        seconds = DisplayPrefs::kMaxTurnSeconds;
}

FileState readPrefs(io::CFileW& file, DisplayPrefs& prefs)
{
    // The typesetting of a file that holds records is the one it holds
    // (options it has no record of are off); an empty one chose nothing.
    bool anyRead = false;
    bool justifyRead = false;
    const FileState state = readRecords(file, [&](int32_t tag) {
        if (!anyRead) {
            prefs.typeset = TypesetOptions();
            anyRead = true;
        }
        int32_t value;
        if (!file.readInt32(value))
            return false;
        switch (tag) {
        case TagIndent:
            prefs.typeset.indent = value;
            break;
        case TagIndentEms:
            prefs.typeset.indentEms = value;
            break;
        case TagParagraphSpacing:
            prefs.typeset.paragraphSpacing = value;
            break;
        case TagJoin:
            prefs.typeset.join = value;
            break;
        case TagLineStartPunctuation:
            prefs.typeset.lineStartPunctuation = value != 0;
            break;
        case TagScript:
            prefs.script = scriptFromInt(value);
            break;
        case TagTurnSeconds:
            prefs.turnSeconds = value;
            break;
        case TagReopenLastBook:
            prefs.reopenLastBook = value != 0;
            break;
        case TagJustify:
            prefs.typeset.justify = value != 0;
            justifyRead = true;
            break;
        case TagTwoPages:
            prefs.twoPages.mode = value;
            break;
        case TagTwoPagesWidth:
            prefs.twoPages.minWidth = value;
            break;
        case TagReadingMode:
            prefs.readingMode.mode = value;
            break;
        default:
            break; // a newer version's record
        }
        return true;
    });
    // A file from before lines were justified holds every other choice:
    // the recommended setting it chose gets justified lines too.
    if (anyRead && !justifyRead) {
        TypesetOptions chosen = prefs.typeset;
        chosen.justify = true;
        prefs.typeset.justify = chosen == TypesetOptions::recommended();
    }
    return state;
}

} // namespace

void loadDisplayPrefs(DisplayPrefs& prefs)
{
    prefs = DisplayPrefs();
    readDataFile(rootFilePath(kDisplayPrefsFileName), [&prefs](io::CFileW& file) { return readPrefs(file, prefs); });
    prefs.typeset.clamp();
    prefs.twoPages.clamp();
    prefs.readingMode.clamp();
    clampTurnSeconds(prefs.turnSeconds);
}

bool saveDisplayPrefs(const DisplayPrefs& prefs)
{
    io::CFileW file;
    const FileReader check = [](io::CFileW& stored) {
        DisplayPrefs scratch;
        return readPrefs(stored, scratch);
    };
    if (!openToReplace(file, rootFilePath(kDisplayPrefsFileName), check))
        return false;
    const TypesetOptions& t = prefs.typeset;
    const int32_t records[][2] = {
        {TagIndent, t.indent},
        {TagIndentEms, t.indentEms},
        {TagParagraphSpacing, t.paragraphSpacing},
        {TagJoin, t.join},
        {TagLineStartPunctuation, t.lineStartPunctuation ? 1 : 0},
        {TagScript, int32_t(prefs.script)},
        {TagTurnSeconds, prefs.turnSeconds},
        {TagReopenLastBook, prefs.reopenLastBook ? 1 : 0},
        {TagJustify, t.justify ? 1 : 0},
        {TagTwoPages, prefs.twoPages.mode},
        {TagTwoPagesWidth, prefs.twoPages.minWidth},
        {TagReadingMode, prefs.readingMode.mode},
    };
    file.writeInt32(kVersion);
    for (const auto& record : records) {
        file.writeInt32(record[0]);
        file.writeInt32(record[1]);
    }
    file.writeInt32(kTagEnd);
    return file.close();
}
