// Build-time generator of the decoding tables of the two multi-byte Chinese
// codes the reader reads. It asks the C library's converter (iconv) once for
// every code, so the decoders carry no hand-typed table.
//
// GB18030 (every two-byte code and every four-byte code of the Basic
// Multilingual Plane):
//   kGbTwoByte[126 * 190]   lead 0x81..0xFE x trail 0x40..0x7E, 0x80..0xFE
//   kGbTwoByteSupplementary[] the few two-byte codes (0xFFFF in kGbTwoByte)
//                           that map outside the BMP: {index, codePoint}
//   kGbFourByteRanges[]     runs of four-byte linear indexes that map to
//                           consecutive code points: {linear, codePoint};
//                           a run whose code point is 0x110000 is unmapped
// Codes the converter rejects become U+FFFD (two-byte) or are left out of the
// runs (four-byte). Four-byte codes from 0x90308130 on map arithmetically to
// the supplementary planes and need no table.
//
// Big5 with the Hong Kong additions (the converter's BIG5-HKSCS):
//   kBig5TwoByte[126 * 157] lead 0x81..0xFE x trail 0x40..0x7E, 0xA1..0xFE;
//                           U+FFFD where the converter rejects the code
//   kBig5Special[]          the codes (0xFFFF in kBig5TwoByte) that map outside
//                           the BMP or to two code points (a letter and a
//                           combining mark): {index, first, second}, second 0
//                           when there is one code point; sorted by index

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Marks a run of four-byte codes that the converter rejects.
constexpr uint32_t kUnmapped = 0x110000;
// Marks a two-byte code whose code point is in the side table. No two-byte
// code of either table means U+FFFF itself.
constexpr long kInSideTable = 0xFFFF;

// Decodes one sequence into at most two code points; returns how many, or -1
// when the converter rejects it.
int decodeOne(iconv_t cd, const unsigned char* bytes, size_t n, uint32_t cps[2])
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    std::memcpy(in, bytes, n);
    char out[16];
    char* inp = in;
    char* outp = out;
    size_t inLeft = n;
    size_t outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0)
        return -1;
    const int count = int((sizeof out - outLeft) / 4);
    if (count < 1 || count > 2)
        return -1;
    std::memcpy(cps, out, size_t(count) * 4);
    return count;
}

// iconv_open's answer when it has no such converter: (iconv_t)-1.
bool noConverter(iconv_t cd)
{
    return cd == iconv_t(-1); // NOLINT(performance-no-int-to-ptr): the value iconv gives
}

iconv_t openConverter(const char* from)
{
    iconv_t cd = iconv_open("UTF-32LE", from);
    if (noConverter(cd))
        std::perror(from);
    return cd;
}

// kGbTwoByte and kGbTwoByteSupplementary.
void writeGbTwoByte(iconv_t cd, FILE* f)
{
    std::fprintf(f, "static const char16_t kGbTwoByte[126 * 190] = {\n");
    std::vector<std::pair<int, long>> supplementary;
    int column = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const unsigned char seq[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            uint32_t cps[2];
            long cp = decodeOne(cd, seq, 2, cps) == 1 ? long(cps[0]) : -1;
            if (cp > 0xFFFF) {
                supplementary.emplace_back(column, cp);
                cp = kInSideTable;
            } else if (cp < 0) {
                cp = 0xFFFD;
            }
            std::fprintf(f, "0x%04lX,%s", cp, (++column % 12) ? "" : "\n");
        }
    }
    std::fprintf(f, "};\n");
    std::fprintf(f, "struct GbTwoByteSupplementary { uint16_t index; uint32_t codePoint; };\n");
    std::fprintf(f, "static const GbTwoByteSupplementary kGbTwoByteSupplementary[] = {\n");
    for (const auto& s : supplementary)
        std::fprintf(f, "{%d, 0x%lX},\n", s.first, s.second);
    std::fprintf(f, "{0xFFFF, 0xFFFD},\n};\n");
}

// kGbFourByteRuns: the four-byte codes of the BMP as runs.
void writeGbFourByteRuns(iconv_t cd, FILE* f)
{
    struct Run {
        uint32_t linear;
        uint32_t codePoint;
    };
    std::vector<Run> runs;
    uint32_t expectLinear = 0xFFFFFFFF;
    uint32_t expectCp = 0;
    for (uint32_t linear = 0; linear < 39420; ++linear) {
        const unsigned char seq[4] = {
            static_cast<unsigned char>(0x81 + linear / 12600), static_cast<unsigned char>(0x30 + linear / 1260 % 10),
            static_cast<unsigned char>(0x81 + linear / 10 % 126), static_cast<unsigned char>(0x30 + linear % 10)};
        uint32_t cps[2];
        const long cp = decodeOne(cd, seq, 4, cps) == 1 ? long(cps[0]) : -1;
        if (cp < 0 || cp > 0xFFFF) {
            // A gap: close the current run with a run marked as unmapped.
            if (expectLinear == linear) {
                runs.push_back({linear, kUnmapped});
                expectLinear = 0xFFFFFFFF;
            }
            continue;
        }
        if (linear != expectLinear || uint32_t(cp) != expectCp)
            runs.push_back({linear, uint32_t(cp)});
        expectLinear = linear + 1;
        expectCp = uint32_t(cp) + 1;
    }
    std::fprintf(f, "struct GbFourByteRun { uint32_t linear; uint32_t codePoint; };\n");
    std::fprintf(f, "static const GbFourByteRun kGbFourByteRuns[] = {\n");
    for (const Run& r : runs)
        std::fprintf(f, "{%u, 0x%04X},\n", r.linear, r.codePoint);
    std::fprintf(f, "{39420, 0x%X},\n};\n", kUnmapped);
}

bool writeGb18030(FILE* f)
{
    iconv_t cd = openConverter("GB18030");
    if (noConverter(cd))
        return false;
    std::fprintf(f, "// Generated by gen-codec-tables; do not edit.\n");
    writeGbTwoByte(cd, f);
    writeGbFourByteRuns(cd, f);
    iconv_close(cd);
    return true;
}

bool writeBig5(FILE* f)
{
    iconv_t cd = openConverter("BIG5-HKSCS");
    if (noConverter(cd))
        return false;
    struct Special {
        int index;
        uint32_t first, second;
    };
    std::vector<Special> specials;
    std::fprintf(f, "// Generated by gen-codec-tables; do not edit.\n");
    std::fprintf(f, "static const char16_t kBig5TwoByte[126 * 157] = {\n");
    int index = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail > 0x7E && trail < 0xA1)
                continue;
            const unsigned char seq[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            uint32_t cps[2];
            const int count = decodeOne(cd, seq, 2, cps);
            long unit = 0xFFFD;
            if (count == 2 && (cps[0] > 0xFFFF || cps[1] > 0xFFFF)) {
                // The decoder writes at most two units for a two-byte code.
                std::fprintf(stderr, "gen-codec-tables: %02X%02X maps to a pair outside the BMP\n", lead, trail);
                iconv_close(cd);
                return false;
            }
            if (count == 2 || (count == 1 && cps[0] > 0xFFFF)) {
                specials.push_back({index, cps[0], count == 2 ? cps[1] : 0});
                unit = kInSideTable;
            } else if (count == 1) {
                unit = long(cps[0]);
            }
            std::fprintf(f, "0x%04lX,%s", unit, (++index % 12) ? "" : "\n");
        }
    }
    std::fprintf(f, "};\n");
    std::fprintf(f, "struct Big5Special { uint16_t index; uint32_t first; uint32_t second; };\n");
    std::fprintf(f, "static const Big5Special kBig5Special[] = {\n");
    for (const Special& s : specials)
        std::fprintf(f, "{%d, 0x%X, 0x%X},\n", s.index, s.first, s.second);
    std::fprintf(f, "};\n");
    iconv_close(cd);
    return true;
}

bool writeFile(const char* path, bool (*write)(FILE*))
{
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        return false;
    }
    const bool ok = write(f);
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-codec-tables GB18030_OUTPUT BIG5_OUTPUT\n");
        return 2;
    }
    return writeFile(argv[1], writeGb18030) && writeFile(argv[2], writeBig5) ? 0 : 1;
}
