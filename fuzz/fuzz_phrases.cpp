// The reader's script-exception list on arbitrary bytes: phrases.cfg is
// written into the work folder (the data root) and read as the reader does at
// start. Every entry read must be one the converter can use, no more entries
// than the file holds, the list must survive a save and a fresh load
// unchanged, and converting the phrases read, side by side, must give a map
// from shown units back to the input that is whole and in order.

#include "FuzzSupport.h"

#include "book/ScriptConverter.h"
#include "store/ScriptExceptionsFile.h"

#include <vector>

namespace {

// Each entry is a tag, a script and two string records of at least their
// 4-byte count.
constexpr size_t kMinEntryBytes = 16;

// One converter per script for the whole run: OpenCC's dictionaries load once.
ScriptConverter& converterFor(Script script)
{
    static ScriptConverter converters[kScriptCount];
    ScriptConverter& converter = converters[int(script)];
    converter.setScript(script);
    return converter;
}

void checkMap(const std::vector<ScriptException>& own, Script script)
{
    bs::wstring text;
    for (const ScriptException& e : own)
        text.append(e.phrase.data(), e.phrase.length());
    ScriptConverter& converter = converterFor(script);
    converter.setExceptions(ScriptExceptions::withOwn(own));
    ConvertedText out;
    converter.convert(text.data(), text.length(), out);
    fuzz::check(out.source.count() == out.text.length() + 1, "one map entry per shown unit and one for the end");
    fuzz::check(out.source[out.text.length()] == text.length(), "the map ends at the input's end");
    for (uint32_t i = 0; i < out.text.length(); ++i) {
        fuzz::check(out.source[i] < text.length(), "every shown unit maps into the input");
        fuzz::check(i == 0 || out.source[i - 1] <= out.source[i], "the map never goes back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    fuzz::writeFile(fuzz::workFile("phrases.cfg"), data, size);
    std::vector<ScriptException> own;
    fuzz::check(loadScriptExceptions(own), "an existing file is read");
    fuzz::check(own.size() * kMinEntryBytes <= size, "no more entries than the file holds");
    for (const ScriptException& e : own)
        fuzz::check(ScriptExceptions::usable(e), "every entry read can be used");

    fuzz::check(saveScriptExceptions(own), "the list is saved");
    std::vector<ScriptException> loaded;
    fuzz::check(loadScriptExceptions(loaded) && loaded == own, "the list survives a save and a load");

    if (own.size() <= 64)
        for (const Script script : {Script::Simplified, Script::TraditionalTaiwan, Script::TraditionalHongKong})
            checkMap(own, script);
    return 0;
}
