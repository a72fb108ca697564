#pragma once
// The pieces of shown paragraphs (ShownParagraph.h) that went through a
// change of their units (the replacement rules, the script conversion), so
// that paging over the same paragraphs again (the way back, the page before)
// changes nothing twice. An entry holds what went in, so it is only ever used
// for the same units; the oldest entry makes room for a new one.

#include "render/ShownParagraph.h"

#include <cstdint>
#include <cstring>
#include <vector>

class PieceCache {
public:
    struct Piece {
        int start = -1;
        std::vector<char16_t> input;
        std::vector<char16_t> units;  // what the change made of input
        std::vector<uint32_t> source; // for each unit, the input unit it came from (past the end: input's end)
    };

    // The piece for par's units: the one kept, else one made by
    // make(input, piece), which sets its units and source.
    template <class Make>
    const Piece& get(const ShownParagraph& par, const Make& make)
    {
        const std::vector<char16_t>& input = par.units;
        for (const Piece& p : pieces_)
            if (p.start == par.start && p.input.size() == input.size() &&
                std::memcmp(p.input.data(), input.data(), input.size() * sizeof(char16_t)) == 0)
                return p;
        Piece* piece;
        if (pieces_.size() < kPieces) {
            pieces_.emplace_back();
            piece = &pieces_.back();
        } else {
            piece = &pieces_[next_];
            next_ = (next_ + 1) % kPieces;
        }
        piece->start = par.start;
        piece->input = input;
        make(input, *piece);
        return *piece;
    }

    void clear()
    {
        pieces_.clear();
        next_ = 0;
    }

    // Puts a piece's units into par (whose units went in), each standing
    // for the text offset of the unit it came from.
    static void apply(const Piece& piece, ShownParagraph& par)
    {
        const size_t in = par.units.size();
        std::vector<int> offsets(piece.units.size() + 1);
        for (size_t i = 0; i <= piece.units.size(); ++i) {
            const uint32_t from = i < piece.source.size() ? piece.source[i] : uint32_t(in);
            offsets[i] = par.offsets[from <= in ? from : in];
        }
        par.units = piece.units;
        par.offsets.swap(offsets);
    }

private:
    static constexpr uint32_t kPieces = 48;
    std::vector<Piece> pieces_;
    uint32_t next_ = 0;
};
