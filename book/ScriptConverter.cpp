// Conversion between Chinese scripts with OpenCC, keeping a map to the input.
//
// OpenCC converts UTF-8 in two steps: a segmentation cuts the text into
// segments (the longest phrases of its dictionary, and the runs between them),
// then each dictionary of the conversion chain rewrites every segment on its
// own, longest match first. Converter::Convert only returns the joined result,
// which loses where each piece came from. So the chain is run here piece by
// piece over OpenCC's own segments and dictionaries (the same longest-match
// walk as OpenCC's Conversion), which gives the very same text and, for every
// piece a dictionary replaced, which input code points it came from. Tracking
// each dictionary's matches rather than whole segments keeps the map fine: a
// segment is often a long run of characters no phrase covers, and only the
// phrase in it that changed length has to stay together.
//
// OpenCC throws on invalid UTF-8 and stops at a zero byte, so only runs of
// valid code points without control characters go to it; the rest is copied.

#include "book/ScriptConverter.h"

#include "foundation/io/TextCodec.h"

#include <opencc/Config.hpp>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Dict.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Segmentation.hpp>
#include <opencc/Segments.hpp>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifndef PAIVO_OPENCC_DATA_DIR
#define PAIVO_OPENCC_DATA_DIR "/usr/share/opencc"
#endif

namespace {

// The environment variable that points the converter at another folder of
// OpenCC data (a relocated install, a test).
const char* const kDataEnvironment = "PAIVO_OPENCC_DATA";

// A code point's origin during the chain: its index among the run's input
// code points, with this bit set once it belongs to a piece that changed
// length (then the index is that piece's first input code point).
constexpr uint32_t kJoined = 0x80000000u;

const char* configFile(Script script)
{
    switch (script) {
    case Script::Simplified:
        return "t2s.json";
    case Script::TraditionalTaiwan:
        return "s2twp.json";
    case Script::TraditionalHongKong:
        return "s2hk.json";
    case Script::Original:
        break;
    }
    return nullptr;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where the run of units that OpenCC may see, starting at i, ends: before a
// control character (U+0000, line feeds: no phrase spans them) or a surrogate
// without its partner.
uint32_t convertibleEnd(const char16_t* units, uint32_t i, uint32_t n)
{
    while (i < n) {
        const char16_t c = units[i];
        if (c < 0x20 || isLowSurrogate(c))
            break;
        if (isHighSurrogate(c)) {
            if (i + 1 >= n || !isLowSurrogate(units[i + 1]))
                break;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

size_t codePointCount(const char* s, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; ++i)
        count += (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80;
    return count;
}
size_t codePointCount(const std::string& s) { return codePointCount(s.data(), s.size()); }

// Bytes of the UTF-8 sequence led by b; a byte that cannot lead counts as one.
size_t sequenceLength(uint8_t b)
{
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

struct ScriptConverter::Engine {
    opencc::ConverterPtr converter;
    std::vector<opencc::DictPtr> chain; // the dictionaries of the conversion chain, in order

    // Scratch kept between calls.
    std::vector<uint32_t> codePointUnit;      // per input code point of the run: its unit index; then the run's end
    std::string text, next;                   // a segment's UTF-8 before and after one dictionary
    std::vector<uint32_t> origin, nextOrigin; // per code point of text / next: where it came from
    std::vector<char16_t> decoded;
    std::vector<char16_t> outUnits;
    std::vector<uint32_t> outSource;

    bool convertRun(const char16_t* units, uint32_t begin, uint32_t end);
    bool applyDictionary(const opencc::Dict& dict);
    bool emitSegment(uint32_t firstCodePoint);
    void copyUnits(const char16_t* units, uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i < end; ++i) {
            outUnits.push_back(units[i]);
            outSource.push_back(i);
        }
    }
};

// Converts units[begin, end), valid code points only, appending to the output.
// False (output partly written) when OpenCC's segments do not add up to the
// input or a dictionary gives what is not UTF-8; OpenCC's exceptions pass.
bool ScriptConverter::Engine::convertRun(const char16_t* units, uint32_t begin, uint32_t end)
{
    const std::string utf8 = io::wideToUtf8(units + begin, end - begin);
    codePointUnit.clear();
    for (uint32_t i = begin; i < end; i += isHighSurrogate(units[i]) ? 2 : 1)
        codePointUnit.push_back(i);
    codePointUnit.push_back(end);

    const opencc::SegmentsPtr segments = converter->GetSegmentation()->Segment(utf8);
    if (!segments)
        return false;
    size_t pos = 0;
    uint32_t codePoint = 0;
    for (size_t k = 0; k < segments->Length(); ++k) {
        const char* segment = segments->At(k);
        const size_t length = std::strlen(segment);
        if (length > utf8.size() - pos || std::memcmp(utf8.data() + pos, segment, length) != 0)
            return false;
        text.assign(segment, length);
        const uint32_t count = static_cast<uint32_t>(codePointCount(text));
        origin.clear();
        for (uint32_t i = 0; i < count; ++i)
            origin.push_back(codePoint + i);
        for (const opencc::DictPtr& dict : chain) {
            if (!applyDictionary(*dict))
                return false;
        }
        if (!emitSegment(codePoint))
            return false;
        pos += length;
        codePoint += count;
    }
    return pos == utf8.size();
}

// One step of the chain over `text`, as OpenCC's Conversion does it: at each
// place the dictionary's longest phrase is replaced by its first value, else
// one code point is kept. A replacement of as many code points keeps their
// origins one for one; one of another length gives all its code points the
// origin of its first, marked joined.
bool ScriptConverter::Engine::applyDictionary(const opencc::Dict& dict)
{
    next.clear();
    nextOrigin.clear();
    const char* s = text.data();
    const size_t n = text.size();
    size_t pos = 0, index = 0;
    while (pos < n) {
        if (index >= origin.size())
            return false;
        const opencc::Optional<const opencc::DictEntry*> matched = dict.MatchPrefix(s + pos, n - pos);
        if (!matched.IsNull()) {
            const std::string key = matched.Get()->Key();
            const size_t keyPoints = codePointCount(key);
            if (!key.empty() && key.size() <= n - pos && index + keyPoints <= origin.size()) {
                const std::string value = matched.Get()->GetDefault();
                const size_t valuePoints = codePointCount(value);
                for (size_t i = 0; i < valuePoints; ++i)
                    nextOrigin.push_back(valuePoints == keyPoints ? origin[index + i] : origin[index] | kJoined);
                next += value;
                pos += key.size();
                index += keyPoints;
                continue;
            }
        }
        size_t step = sequenceLength(static_cast<uint8_t>(s[pos]));
        if (step > n - pos)
            step = n - pos;
        next.append(s + pos, step);
        nextOrigin.push_back(origin[index]);
        pos += step;
        ++index;
    }
    text.swap(next);
    origin.swap(nextOrigin);
    return true;
}

// Appends the converted segment in `text` with its map. A shown code point
// whose origin is one input code point of its own maps unit for unit (a pair
// from a pair: both units); otherwise all its units map to the origin's first.
bool ScriptConverter::Engine::emitSegment(uint32_t firstCodePoint)
{
    decoded.resize(text.size() + 1);
    char16_t* out = decoded.data();
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text.data());
    io::decodeUtf8(in, in + text.size(), out, false, true);
    const size_t units = static_cast<size_t>(out - decoded.data());

    size_t index = 0;
    for (size_t i = 0; i < units;) {
        const size_t width = isHighSurrogate(decoded[i]) && i + 1 < units && isLowSurrogate(decoded[i + 1]) ? 2 : 1;
        if (index >= origin.size())
            return false;
        const uint32_t from = origin[index] & ~kJoined;
        if (from + 1 >= codePointUnit.size() || from < firstCodePoint)
            return false;
        const uint32_t unit = codePointUnit[from];
        const bool pairFromPair = width == 2 && !(origin[index] & kJoined) && codePointUnit[from + 1] - unit == 2;
        for (size_t w = 0; w < width; ++w) {
            outUnits.push_back(decoded[i + w]);
            outSource.push_back(pairFromPair ? unit + static_cast<uint32_t>(w) : unit);
        }
        i += width;
        ++index;
    }
    return index == origin.size();
}

// ---- ScriptConverter -------------------------------------------------------

ScriptConverter::ScriptConverter(Script script) : script_(script)
{
    const char* dir = std::getenv(kDataEnvironment);
    dataDirectory_ = dir && *dir ? dir : PAIVO_OPENCC_DATA_DIR;
}

ScriptConverter::~ScriptConverter() = default;

void ScriptConverter::drop()
{
    engine_.reset();
    loadFailed_ = false;
}

void ScriptConverter::setScript(Script script)
{
    if (script == script_)
        return;
    script_ = script;
    drop();
}

void ScriptConverter::setDataDirectory(const std::string& dir)
{
    if (dir == dataDirectory_)
        return;
    dataDirectory_ = dir;
    drop();
}

bool ScriptConverter::ready()
{
    const char* file = configFile(script_);
    if (!file || engine_)
        return true;
    if (loadFailed_)
        return false;
    loadFailed_ = true; // until the load below succeeds
    try {
        auto engine = std::make_unique<Engine>();
        opencc::Config config;
        engine->converter = config.NewFromFile(dataDirectory_ + "/" + file);
        if (!engine->converter || !engine->converter->GetSegmentation() || !engine->converter->GetConversionChain())
            return false;
        for (const opencc::ConversionPtr& conversion : engine->converter->GetConversionChain()->GetConversions()) {
            if (!conversion || !conversion->GetDict())
                return false;
            engine->chain.push_back(conversion->GetDict());
        }
        engine_ = std::move(engine);
        loadFailed_ = false;
        return true;
    } catch (...) { // OpenCC's exceptions derive from no standard class
        return false;
    }
}

void ScriptConverter::convert(const char16_t* units, uint32_t n, ConvertedText& out)
{
    if (!units)
        n = 0;
    out.text.clear();
    out.source.clear();
    if (!configFile(script_) || !ready()) {
        if (out.text.capacity() < n + 1)
            out.text.setCapacity(n + 1);
        out.text.append(units, n);
        out.source.grow(n + 1);
        for (uint32_t i = 0; i <= n; ++i)
            out.source.append(i);
        return;
    }

    Engine& e = *engine_;
    e.outUnits.clear();
    e.outSource.clear();
    for (uint32_t i = 0; i < n;) {
        const uint32_t end = convertibleEnd(units, i, n);
        if (end == i) { // a control character or a lone surrogate
            e.copyUnits(units, i, i + 1);
            ++i;
            continue;
        }
        convertRun(units, i, end);
        i = end;
    }

    out.assign(e.outUnits, e.outSource, n);
}

void ScriptConverter::convertRun(const char16_t* units, uint32_t begin, uint32_t end)
{
    if (exceptions_.emptyFor(script_)) {
        convertByOpenCC(units, begin, end);
        return;
    }
    Engine& e = *engine_;
    uint32_t from = begin; // the start of the piece OpenCC has not seen yet
    for (uint32_t i = begin; i < end;) {
        const ScriptException* exception = exceptions_.match(script_, units + i, end - i);
        if (!exception) {
            i += isHighSurrogate(units[i]) ? 2 : 1;
            continue;
        }
        convertByOpenCC(units, from, i);
        const bs::wstring& shown = exception->shown;
        const uint32_t length = exception->phrase.length();
        for (uint32_t k = 0; k < shown.length(); ++k) {
            e.outUnits.push_back(shown[k]);
            e.outSource.push_back(shown.length() == length ? i + k : i);
        }
        i += length;
        from = i;
    }
    convertByOpenCC(units, from, end);
}

void ScriptConverter::convertByOpenCC(const char16_t* units, uint32_t begin, uint32_t end)
{
    if (begin >= end)
        return;
    Engine& e = *engine_;
    const size_t keepUnits = e.outUnits.size();
    bool done = false;
    try {
        done = e.convertRun(units, begin, end);
    } catch (...) {
    }
    if (!done) { // shown as it stands
        e.outUnits.resize(keepUnits);
        e.outSource.resize(keepUnits);
        e.copyUnits(units, begin, end);
    }
}

bs::wstring ScriptConverter::convert(const bs::wstring& text)
{
    if (!configFile(script_))
        return text;
    ConvertedText converted;
    convert(text.data(), text.length(), converted);
    return converted.text;
}
