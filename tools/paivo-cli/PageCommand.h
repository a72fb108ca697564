#pragma once
// paivo-cli page: one page of a book laid out by the reader's own layout code
// on a terminal-cell metric, printed as text.

#include "book/ChapterRules.h"
#include "book/Encoding.h"
#include "book/ReplaceRules.h"
#include "book/Script.h"
#include "render/Typesetting.h"

#include <optional>
#include <string>
#include <vector>

class BookText;

// Opens the file of a book as the reader opens one (a regular, readable file
// under 2 GiB) and sets its names; prints an error and returns false when it
// cannot be opened.
bool openBookFile(const std::string& path, BookText& book);

// Loads a book into book as the reader loads it, without the rest of opening
// one: no stored position, no book list, no data file is touched; its
// chapters are found under rules (smart unless told); families, when given,
// gets the smart rules' heading families. Prints an error and returns false
// when the book cannot be opened or a custom rule is refused.
// forcedEncoding: the encoding to read it in; none: detect it.
bool loadBook(const std::string& path, std::optional<Encoding> forcedEncoding, BookText& book,
              const ChapterRules& rules = ChapterRules(), HeadingFamilyReports* families = nullptr);

// The names --encoding takes and the option's usage text.
#define PAIVO_ENCODING_OPTION "[--encoding gb18030|big5|utf8|utf16|utf16be]"
// Sets encoding to the encoding a --encoding name names (utf16 is
// little-endian); false for any other name.
bool parseEncodingName(const std::string& name, std::optional<Encoding>& encoding);

// How the book is shown, as the window shows it: the typesetting (off or
// 推荐排版) and the script.
struct ShownOptions {
    TypesetOptions typeset;
    Script script = Script::Original;
    std::vector<ReplaceRule> rules; // replacement rules cleaning what is shown (--rules-file)

    bool active() const { return typeset.anyOn() || script != Script::Original; }
};
// The names --typeset and --script take and the options' usage text.
#define PAIVO_SHOWN_OPTIONS "[--typeset off|recommended] [--script original|simplified|tw|hk]"
// Whether option is --typeset or --script.
bool isShownOption(const std::string& option);
// Sets what the option names; false for a value it does not take.
bool parseShownOption(const std::string& option, const std::string& value, ShownOptions& shown);

// Prints the book as shown, one shown paragraph a line (joined lines as one,
// hidden blanks left out, the indent as U+3000 on the cell metric, converted
// into the script); a paragraph that shows nothing is left out, as on the
// page. Returns the exit status.
int printShownText(const BookText& book, const ShownOptions& shown);

// args: everything after "page". Returns the exit status.
int runPageCommand(const std::vector<std::string>& args);
