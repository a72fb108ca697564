// The replacement rules file on arbitrary bytes: replace.cfg is written into
// the work folder's data root and read as the reader reads it. Whatever was
// read must survive a save and a fresh load unchanged, and the rules read,
// applied to the input's bytes taken as UTF-16 text, give a well-formed map:
// one entry per shown unit and one for the end, non-decreasing, inside the
// text. Every line of that text that the rules change is among the lines
// the quick look (linesTouched) names.

#include "FuzzSupport.h"

#include "book/ReplaceRules.h"
#include "store/ReplaceRulesFile.h"

#include <memory>

namespace {

void checkLinesTouched(const ReplaceRules& set, const char16_t* text, uint32_t n)
{
    std::vector<uint32_t> touched;
    set.linesTouched(text, 0, n, touched);
    size_t next = 0;
    for (uint32_t line = 0; line < n;) {
        uint32_t end = line;
        while (end < n && text[end] != u'\n')
            ++end;
        while (next < touched.size() && touched[next] < line)
            ++next;
        ConvertedText out;
        if (set.apply(text + line, end - line, out))
            fuzz::check(next < touched.size() && touched[next] == line, "a line the rules change is named");
        line = end + 1;
    }
}

void checkApplied(const std::vector<ReplaceRule>& rules, const uint8_t* data, size_t size)
{
    const uint32_t n = uint32_t(size / 2);
    std::unique_ptr<char16_t[]> text(new char16_t[n ? n : 1]);
    for (uint32_t i = 0; i < n; ++i)
        text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    std::vector<ReplaceRule> on = rules;
    for (ReplaceRule& r : on)
        r.enabled = true;
    ReplaceRules set;
    set.set(on, u"书", u"书.txt");
    ConvertedText out;
    std::vector<bool> replaced;
    set.apply(text.get(), n, out, &replaced);
    fuzz::check(out.source.count() == out.text.length() + 1, "one map entry per shown unit and the end");
    fuzz::check(out.source[out.text.length()] == n, "the map ends at the input's end");
    fuzz::check(replaced.size() == out.text.length(), "one replaced flag per shown unit");
    for (uint32_t i = 0; i < out.text.length(); ++i) {
        fuzz::check(out.source[i] < n, "a shown unit maps into the input");
        fuzz::check(i == 0 || out.source[i - 1] <= out.source[i], "the map does not go back");
    }
    checkLinesTouched(set, text.get(), n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    const std::string path = fuzz::workFile("replace.cfg");
    fuzz::writeFile(path, data, size);
    std::vector<ReplaceRule> loaded;
    loadReplaceRules(loaded);
    fuzz::check(loaded.size() <= kReplaceRulesLimit, "no more rules than the limit");

    fuzz::check(saveReplaceRules(loaded), "the rules are saved");
    std::vector<ReplaceRule> again;
    fuzz::check(loadReplaceRules(again) == FileState::Whole, "the saved file reads whole");
    fuzz::check(again == loaded, "a save and a load give the rules back");

    checkApplied(loaded, data, size);
    return 0;
}
