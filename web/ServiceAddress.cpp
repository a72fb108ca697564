#include "web/ServiceAddress.h"

#include "session/AppConfig.h"

#include <string>

namespace {

const char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr int kDigitsPerUnit = 4;
constexpr unsigned kBase = 32;

const char16_t kIndexPage[] = u"web/softindex";
const char16_t kSearchPage[] = u"web/sschbooks?title=";

void appendNumber(bs::wstring& s, int n)
{
    for (char c : std::to_string(n))
        s.append(char16_t(c));
}

} // namespace

bs::wstring encodeTitle(const bs::wstring& title)
{
    bs::wstring code;
    const char16_t* units = title.data();
    for (uint32_t i = 0; i < title.length(); ++i) {
        unsigned u = units[i];
        // 16 bits in four 5-bit digits: the last digit is 0 or 1.
        for (int d = 0; d < kDigitsPerUnit; ++d, u /= kBase)
            code.append(kDigits[u % kBase]);
    }
    return code;
}

bool serviceConfigured(const AppConfig& config)
{
    // The host is what lies between "://" and the next '/' (or ':' for a port).
    const bs::wstring& base = config.serviceBase;
    const char16_t* s = base.data();
    const uint32_t n = base.length();
    uint32_t start = 0;
    for (uint32_t i = 0; i + 2 < n; ++i)
        if (s[i] == u':' && s[i + 1] == u'/' && s[i + 2] == u'/') {
            start = i + 3;
            break;
        }
    uint32_t end = start;
    while (end < n && s[end] != u'/' && s[end] != u':')
        ++end;
    if (end == start)
        return false;
    static const char16_t kReserved[] = u".invalid";
    const uint32_t k = sizeof kReserved / sizeof kReserved[0] - 1;
    if (end - start < k)
        return true;
    for (uint32_t i = 0; i < k; ++i) {
        char16_t c = s[end - k + i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != kReserved[i])
            return true;
    }
    return false;
}

bs::wstring indexAddress(const AppConfig& config) { return config.serviceBase + kIndexPage; }

bs::wstring searchAddress(AppConfig& config, const bs::wstring& title, int paneWidth, bool nightMode)
{
    if (config.searchPrefix.empty())
        config.searchPrefix = config.serviceBase + kSearchPage;
    bs::wstring address = config.searchPrefix + encodeTitle(title) + u"&w=";
    appendNumber(address, paneWidth);
    address.append(u"&ym=");
    address.append(nightMode ? u'1' : u'0');
    return address;
}
