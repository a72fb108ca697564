// The chapter rules on an arbitrary UTF-16 text. The input is UTF-16
// little-endian and is the text itself (U+000A ends a line; empty lines and
// lone surrogates may occur, unlike in a loaded book), held in a buffer of
// exactly its units so that a read past its end is caught. Its first line,
// when short, is also tried as a custom rule.
//
// Properties: the smart list fed line by line (as the loader feeds it) and
// the one rebuilt on the whole text are the same; every entry is a line start
// in text order whose title is its line (a part: the start of its line);
// the basic rules rebuilt give what examineLine gives; a custom rule either
// refuses with a message or lists exactly the lines it matches.

#include "FuzzSupport.h"

#include "book/ChapterRules.h"
#include "book/Regex.h"

#include <memory>

namespace {

// Custom rules are tried from first lines at most this long.
constexpr uint32_t kPatternLimit = 32;

bool atLineStart(const char16_t* text, int offset) { return offset == 0 || text[offset - 1] == u'\n'; }

uint32_t lineLength(const char16_t* text, uint32_t n, uint32_t start)
{
    uint32_t end = start;
    while (end < n && text[end] != u'\n')
        ++end;
    return end - start;
}

void checkList(const char16_t* text, uint32_t n, const ChapterEntries& entries)
{
    for (uint32_t i = 0; i < entries.count(); ++i) {
        const ChapterEntry& e = entries[i];
        fuzz::check(e.offset >= 0 && uint32_t(e.offset) < n, "an entry lies in the text");
        fuzz::check(i == 0 || entries[i - 1].offset < e.offset, "entries in text order");
        fuzz::check(atLineStart(text, e.offset), "an entry starts a line");
        fuzz::check(e.isPart == entries[0].isPart, "parts and chapters are not mixed");
        if (!e.isPart) {
            // The heading's line, and for a number whose title stands below
            // it, that title after a space.
            const bs::wstring title = chapterTitle(text, n, e);
            const bs::wstring line(text + e.offset, lineLength(text, n, uint32_t(e.offset)));
            fuzz::check(title.length() >= line.length() && title.substr(0, line.length()) == line,
                        "a heading's title starts with its line");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t n = uint32_t(size / 2);
    std::unique_ptr<char16_t[]> exact(new char16_t[n ? n : 1]);
    for (uint32_t i = 0; i < n; ++i)
        exact[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    const char16_t* text = exact.get();

    // Fed line by line, as the loader does.
    ChapterMgr mgr;
    mgr.resetKindCounts();
    for (uint32_t start = 0; start < n;) {
        const uint32_t length = lineLength(text, n, start);
        if (length > 0 && length <= ChapterMgr::kLineLimit)
            mgr.showLine(text + start, length, int(start));
        start += length + 1;
    }
    mgr.buildChapterList();
    const ChapterEntries basic = mgr.chapterList();
    mgr.buildSmartList(text, n);

    ChapterRules rules;
    ChapterEntries entries;
    bs::wstring message;
    fuzz::check(buildChapters(text, n, rules, entries, message) == ChapterBuild::Built, "smart rules always build");
    checkList(text, n, entries);
    fuzz::check(entries.count() == mgr.chapterList().count(), "fed and rebuilt smart lists agree in length");
    for (uint32_t i = 0; i < entries.count(); ++i) {
        fuzz::check(entries[i].offset == mgr.chapterList()[i].offset, "fed and rebuilt smart lists agree");
        fuzz::check(chapterTitle(text, n, entries[i]) == chapterTitle(text, n, mgr.chapterList()[i]),
                    "fed and rebuilt titles agree");
    }
    fuzz::check(mgr.partsOnly() == (entries.count() > 0 && entries[0].isPart), "parts are flagged as parts");

    rules.kind = ChapterRules::Basic;
    fuzz::check(buildChapters(text, n, rules, entries, message) == ChapterBuild::Built, "basic rules always build");
    fuzz::check(entries.count() == basic.count(), "basic rules rebuilt agree in length");
    for (uint32_t i = 0; i < entries.count(); ++i)
        fuzz::check(entries[i].offset == basic[i].offset &&
                        chapterTitle(text, n, entries[i]) == chapterTitle(text, n, basic[i]),
                    "basic rules rebuilt agree");

    const uint32_t patternLength = lineLength(text, n, 0);
    if (patternLength <= kPatternLimit) {
        rules.kind = ChapterRules::Custom;
        rules.pattern = bs::wstring(text, patternLength);
        const ChapterBuild built = buildChapters(text, n, rules, entries, message);
        if (built == ChapterBuild::Refused) {
            fuzz::check(!message.empty() && entries.empty(), "a refusal says why and lists nothing");
        } else {
            fuzz::check(built == ChapterBuild::Built, "a custom rule builds or is refused");
            checkList(text, n, entries);
            Regex regex;
            fuzz::check(regex.compile(rules.pattern.data(), rules.pattern.length(), false), "the rule compiles");
            uint32_t listed = 0;
            for (uint32_t start = 0; start < n;) {
                const uint32_t length = lineLength(text, n, start);
                uint32_t b, e;
                if (regex.find(text + start, length, 0, b, e) == Regex::Found) {
                    fuzz::check(listed < entries.count() && entries[listed].offset == int(start),
                                "every matching line is listed");
                    ++listed;
                }
                start += length + 1;
            }
            fuzz::check(listed == entries.count(), "only matching lines are listed");
        }
    }
    return 0;
}
