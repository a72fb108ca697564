#pragma once
// The input of fuzz_loader, shared with the seed maker: byte 0 says how the
// book is read, the rest is the book file.
//
//   bits 0-2  index into kForcedEncodings: the encoding forced on the load
//   bit 3     place the book after a filler line that ends kShift bytes short
//             of the loader's 64 KiB block boundary, so that lines, multibyte
//             sequences and CR LF pairs of the book straddle the boundary
//   bits 4-7  that shift, 0 to 15 bytes (made even for UTF-16)

#include <cstdint>

namespace fuzz {

// Encoding codes (book/Encoding.h), taken through encodingFromCode: -1, -2
// and the unknown code 7 name no encoding and detect; 0 to 4 force that
// encoding. Index 0 detects, as the seeds written before codes 0 and 4 could
// be forced expect.
constexpr int kForcedEncodings[8] = {-1, 1, 2, 3, -2, 7, 4, 0};
constexpr uint8_t kStraddleBit = 0x08;
constexpr uint32_t kBlockBoundary = 64 * 1024; // the loader's block size

inline uint8_t loaderMode(int encodingIndex, bool straddle, int shift)
{
    return uint8_t((encodingIndex & 7) | (straddle ? kStraddleBit : 0) | ((shift & 15) << 4));
}

} // namespace fuzz
