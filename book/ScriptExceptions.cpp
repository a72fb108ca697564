#include "book/ScriptExceptions.h"

#include <algorithm>

namespace {

struct BuiltInPhrase {
    const char16_t* phrase;
    const char16_t* shown;
};

// Classical phrases that OpenCC's Taiwan and Hong Kong conversions (s2twp,
// s2hk) get wrong, in both the forms a book may have them: 周 of the Zhou
// taken for 週 "week", 云 "to say" for 雲 "cloud", 卷 "to roll up" left
// unchanged where it is 捲, 娘 in a name turned into 孃, 郁郁 "refined"
// taken for 鬱 "gloomy".
const BuiltInPhrase kTraditional[] = {
    {u"周末七国", u"周末七國"},     {u"周末七國", u"周末七國"},     {u"作者自云", u"作者自云"},
    {u"自云守拙", u"自云守拙"},     {u"都云作者痴", u"都云作者痴"}, {u"都云作者癡", u"都云作者癡"},
    {u"珍珠帘卷", u"珍珠簾捲"},     {u"珍珠簾卷", u"珍珠簾捲"},     {u"帘卷西风", u"簾捲西風"},
    {u"簾卷西風", u"簾捲西風"},     {u"孙二娘", u"孫二娘"},         {u"孫二娘", u"孫二娘"},
    {u"郁郁乎文哉", u"郁郁乎文哉"},
};

// What the simplified conversion (t2s) gets wrong: 乾 of the trigram (乾卦)
// taken for 乾 "dry" (干).
const BuiltInPhrase kSimplified[] = {
    {u"君子終日乾乾", u"君子终日乾乾"},
    {u"君子终日乾乾", u"君子终日乾乾"},
    {u"乾為天", u"乾为天"},
    {u"乾为天", u"乾为天"},
};

std::vector<ScriptException> builtInEntries()
{
    std::vector<ScriptException> entries;
    for (const Script script : {Script::TraditionalTaiwan, Script::TraditionalHongKong})
        for (const BuiltInPhrase& p : kTraditional)
            entries.push_back({script, bs::wstring(p.phrase), bs::wstring(p.shown)});
    for (const BuiltInPhrase& p : kSimplified)
        entries.push_back({Script::Simplified, bs::wstring(p.phrase), bs::wstring(p.shown)});
    return entries;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// 1 to kMaxUnits units, whole code points, no control character.
bool usableText(const bs::wstring& s)
{
    const uint32_t n = s.length();
    if (n == 0 || n > ScriptExceptions::kMaxUnits)
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x20 || c == 0x7F || isLowSurrogate(c))
            return false;
        if (isHighSurrogate(c)) {
            if (i + 1 >= n || !isLowSurrogate(s[i + 1]))
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

ScriptExceptions::ScriptExceptions(std::vector<ScriptException> entries)
{
    for (ScriptException& e : entries) {
        if (!usable(e))
            continue;
        const bool taken = std::any_of(entries_.begin(), entries_.end(), [&](const ScriptException& o) {
            return o.script == e.script && o.phrase == e.phrase;
        });
        if (!taken)
            entries_.push_back(std::move(e));
    }
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        index_[key(entries_[i].script, entries_[i].phrase[0])].push_back(i);
        scripts_ |= 1u << uint32_t(entries_[i].script);
        firstUnits_.set(entries_[i].phrase[0]);
    }
    for (auto& slot : index_)
        std::stable_sort(slot.second.begin(), slot.second.end(), [this](uint32_t a, uint32_t b) {
            return entries_[a].phrase.length() > entries_[b].phrase.length();
        });
}

const ScriptExceptions& ScriptExceptions::builtIn()
{
    static const ScriptExceptions builtIn(builtInEntries());
    return builtIn;
}

ScriptExceptions ScriptExceptions::withOwn(const std::vector<ScriptException>& own)
{
    std::vector<ScriptException> entries = own;
    const std::vector<ScriptException> builtIn = builtInEntries();
    entries.insert(entries.end(), builtIn.begin(), builtIn.end());
    return ScriptExceptions(std::move(entries));
}

bool ScriptExceptions::usable(const ScriptException& entry)
{
    return entry.script != Script::Original && scriptFromInt(int32_t(entry.script)) == entry.script &&
           usableText(entry.phrase) && usableText(entry.shown);
}

const ScriptException* ScriptExceptions::match(Script script, const char16_t* units, uint32_t n) const
{
    if (n == 0 || !firstUnits_.test(units[0]))
        return nullptr;
    const auto slot = index_.find(key(script, units[0]));
    if (slot == index_.end())
        return nullptr;
    for (const uint32_t i : slot->second) {
        const bs::wstring& phrase = entries_[i].phrase;
        if (phrase.length() <= n && std::equal(phrase.data(), phrase.data() + phrase.length(), units))
            return &entries_[i];
    }
    return nullptr;
}
