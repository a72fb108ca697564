#include "tools/paivo-cli/RulesFile.h"

#include "book/RulesJson.h"
#include "foundation/io/TextCodec.h"

#include <cstdio>

namespace {

// Rules files are small; anything larger is not one.
constexpr long kLargestRulesFile = 64L << 20;

bool readWhole(const std::string& path, std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && long(bytes.size()) <= kLargestRulesFile)
        bytes.append(buffer, n);
    const bool read = !std::ferror(f) && long(bytes.size()) <= kLargestRulesFile;
    std::fclose(f);
    return read;
}

bool onlyBlanks(const bs::wstring& s)
{
    for (uint32_t i = 0; i < s.length(); ++i)
        if (s[i] != u' ' && s[i] != u'\t' && s[i] != 0x3000 && s[i] != 0x00A0 && s[i] != u'\r')
            return false;
    return true;
}

void printUtf8(const bs::wstring& s)
{
    const std::string out = io::wideToUtf8(s);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

} // namespace

bool readRulesFile(const std::string& path, std::vector<ReplaceRule>& rules)
{
    std::string bytes;
    if (!readWhole(path, bytes)) {
        std::fprintf(stderr, "paivo-cli: cannot read the rules file %s\n", path.c_str());
        return false;
    }
    std::vector<RefusedRule> refused;
    bs::wstring error;
    if (!rulesFromJson(bytes.data(), bytes.size(), rules, refused, error)) {
        std::fprintf(stderr, "paivo-cli: %s: %s\n", path.c_str(), io::wideToUtf8(error).c_str());
        return false;
    }
    for (const RefusedRule& r : refused)
        std::fprintf(stderr, "paivo-cli: %s: rule %u (%s) left out: %s\n", path.c_str(), r.index + 1,
                     io::wideToUtf8(r.name).c_str(), io::wideToUtf8(r.reason).c_str());
    return true;
}

bool printCleanedText(const char16_t* text, uint32_t n, const ReplaceRules& rules)
{
    ConvertedText line;
    for (uint32_t start = 0; start < n;) {
        uint32_t end = start;
        while (end < n && text[end] != u'\n')
            ++end;
        const bool changed = rules.apply(text + start, end - start, line);
        if (!(changed && onlyBlanks(line.text))) {
            printUtf8(line.text);
            if (end < n)
                std::fputc('\n', stdout);
        }
        start = end + 1;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
