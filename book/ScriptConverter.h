#pragma once
// Shows text in another Chinese script: simplified (OpenCC's t2s), traditional
// as written in Taiwan with its phrases (s2twp) or in Hong Kong (s2hk). Only
// what is shown changes; the book, positions and search offsets stay in the
// book's own text, so every converted text comes with a map from each shown
// unit back to the unit of the input it shows.
//
// OpenCC converts phrase by phrase (先进 -> 先進, 干部 -> 幹部), and some
// phrases change length (Taiwan's 方便面 -> 泡麵). The map is exact per phrase:
// a phrase of unchanged length maps unit for unit, and every shown unit of a
// phrase whose length changed maps to the phrase's first input unit, so two
// equal neighbouring entries mark a place where a line must not break.
//
// Before OpenCC, the converter consults a list of exceptions
// (book/ScriptExceptions.h): a phrase of the list is shown as the list says
// (mapped the same way: unit for unit when it keeps its length, else every
// shown unit to its first), and OpenCC converts the text around it.
//
// The converter loads OpenCC's config and dictionaries on first use and keeps
// them (loading takes tens of milliseconds); share one object for the page,
// the status line and the panes. Not thread-safe: one object per thread.

#include "book/ConvertedText.h"
#include "book/Script.h"
#include "book/ScriptExceptions.h"
#include "foundation/bs/Array.h"
#include "foundation/bs/String.h"

#include <cstdint>
#include <memory>
#include <string>

class ScriptConverter {
public:
    explicit ScriptConverter(Script script = Script::Original);
    ~ScriptConverter();
    ScriptConverter(const ScriptConverter&) = delete;
    ScriptConverter& operator=(const ScriptConverter&) = delete;

    Script script() const { return script_; }
    // Drops the loaded converter when the script changes.
    void setScript(Script script);

    // The folder of OpenCC's configs (t2s.json, ...) and dictionaries: by
    // default $PAIVO_OPENCC_DATA when set, else libopencc-data's folder as
    // found at build time. Changing it drops the loaded converter.
    const std::string& dataDirectory() const { return dataDirectory_; }
    void setDataDirectory(const std::string& dir);

    // The exceptions consulted before OpenCC; at first the built-in ones.
    const ScriptExceptions& exceptions() const { return exceptions_; }
    void setExceptions(ScriptExceptions exceptions) { exceptions_ = std::move(exceptions); }

    // Loads the config if needed (once: a failed load is not retried until the
    // script or the folder changes). False when OpenCC's config or data is
    // missing or damaged; then convert copies the text unchanged with the
    // identity map. The original script needs nothing and is always ready.
    bool ready();

    // Converts units[0..n) into out (which is replaced). Never cuts inside a
    // code point: control characters (line feeds too), U+0000 and lone
    // surrogates are copied as they are and end the run that OpenCC converts;
    // a run OpenCC fails on is copied unchanged. Never throws.
    void convert(const char16_t* units, uint32_t n, ConvertedText& out);
    // The text alone, for titles and the status line.
    bs::wstring convert(const bs::wstring& text);

private:
    struct Engine;

    void drop();
    // Converts the run units[begin, end) of whole code points without
    // control characters into the engine's output, exceptions first.
    void convertRun(const char16_t* units, uint32_t begin, uint32_t end);
    // The same for a piece no exception starts in: OpenCC, or the units
    // unchanged when OpenCC fails on them.
    void convertByOpenCC(const char16_t* units, uint32_t begin, uint32_t end);

    Script script_;
    std::string dataDirectory_;
    std::unique_ptr<Engine> engine_; // the loaded OpenCC converter and scratch buffers
    bool loadFailed_ = false;
    ScriptExceptions exceptions_ = ScriptExceptions::builtIn();
};
