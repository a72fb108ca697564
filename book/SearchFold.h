#pragma once
// SearchFold: what a literal search treats as the same character, as a table
// of the folded form of every UTF-16 unit. Two units match when their folded
// forms are equal. Folding is one unit to one unit, so a hit is exactly as
// long as the query.
//
//   width     the full-width forms (ＡＢＣ１２３，！) and U+3000 fold to
//             ASCII and the space; the half-width CJK punctuation and symbols
//             (｡｢｣､ ￨…￮) to their usual forms
//   case      A-Z, the Latin-1 capitals and the full-width capitals fold to
//             small letters; off when the search matches case
//   Chinese   simplified and traditional characters and their variant forms
//             fold to one member of their class (孙/孫, 后/後, 里/裏/裡), from
//             OpenCC's character dictionaries, made into a table at build time
//
// Surrogates fold to themselves: characters outside the Basic Multilingual
// Plane match only themselves.

#include <cstdint>
#include <memory>

class SearchFold {
public:
    SearchFold(bool matchCase, bool foldWidth, bool foldChinese);

    char16_t operator()(char16_t u) const { return table_[u]; }

    // Writes every unit whose folded form is `folded` to out, at most max of
    // them, and returns how many there are (possibly more than max).
    uint32_t unitsFoldingTo(char16_t folded, char16_t* out, uint32_t max) const;

private:
    std::unique_ptr<char16_t[]> table_;
};
