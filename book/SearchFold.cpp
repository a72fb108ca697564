// The folding table of a literal search: 64 Ki units, built when a search is
// prepared (a fraction of a millisecond), so that the scan itself folds a unit
// with one lookup whatever the options.

#include "book/SearchFold.h"

#include "chinese_fold.inc"

namespace {

constexpr uint32_t kUnits = 0x10000;

// The half-width CJK punctuation and the full-width symbols outside the ASCII
// block, with the forms they stand for.
const char16_t kWidthPairs[][2] = {
    {0x3000, 0x0020},                                                                         // ideographic space
    {0xFF5F, 0x2985}, {0xFF60, 0x2986},                                                       // white parentheses
    {0xFF61, 0x3002}, {0xFF62, 0x300C}, {0xFF63, 0x300D}, {0xFF64, 0x3001}, {0xFF65, 0x30FB}, // ｡｢｣､･
    {0xFFE0, 0x00A2}, {0xFFE1, 0x00A3}, {0xFFE2, 0x00AC}, {0xFFE3, 0x00AF},                   // ￠￡￢￣
    {0xFFE4, 0x00A6}, {0xFFE5, 0x00A5}, {0xFFE6, 0x20A9},                                     // ￤￥￦
    {0xFFE8, 0x2502}, {0xFFE9, 0x2190}, {0xFFEA, 0x2191}, {0xFFEB, 0x2192},                   // ￨￩￪￫
    {0xFFEC, 0x2193}, {0xFFED, 0x25A0}, {0xFFEE, 0x25CB},                                     // ￬￭￮
};

char16_t foldWidth(char16_t u)
{
    if (u >= 0xFF01 && u <= 0xFF5E) // ！ to ～: the ASCII block moved up
        return char16_t(u - 0xFF01 + 0x21);
    if (u != 0x3000 && u < 0xFF5F)
        return u;
    for (const auto& pair : kWidthPairs)
        if (pair[0] == u)
            return pair[1];
    return u;
}

char16_t foldCase(char16_t u)
{
    if (u >= u'A' && u <= u'Z')
        return char16_t(u + 0x20);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) // À to Þ, but not ×
        return char16_t(u + 0x20);
    if (u >= 0xFF21 && u <= 0xFF3A) // Ａ to Ｚ
        return char16_t(u + 0x20);
    return u;
}

// The simplified/traditional classes as a dense table, made once.
const char16_t* chineseTable()
{
    static const std::unique_ptr<char16_t[]> table = [] {
        std::unique_ptr<char16_t[]> t(new char16_t[kUnits]);
        for (uint32_t u = 0; u < kUnits; ++u)
            t[u] = char16_t(u);
        for (const auto& pair : kChineseFold)
            t[pair[0]] = pair[1];
        return t;
    }();
    return table.get();
}

} // namespace

SearchFold::SearchFold(bool matchCase, bool foldWidthForms, bool foldChinese) : table_(new char16_t[kUnits])
{
    const char16_t* chinese = foldChinese ? chineseTable() : nullptr;
    for (uint32_t i = 0; i < kUnits; ++i) {
        char16_t u = char16_t(i);
        if (foldWidthForms)
            u = foldWidth(u);
        if (!matchCase)
            u = foldCase(u);
        if (chinese)
            u = chinese[u];
        table_[i] = u;
    }
}

uint32_t SearchFold::unitsFoldingTo(char16_t folded, char16_t* out, uint32_t max) const
{
    uint32_t count = 0;
    for (uint32_t u = 0; u < kUnits; ++u) {
        if (table_[u] != folded)
            continue;
        if (count < max)
            out[count] = char16_t(u);
        ++count;
    }
    return count;
}
