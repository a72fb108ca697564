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

bs::wstring indexAddress() { return appConfig().serviceBase + kIndexPage; }

bs::wstring searchAddress(const bs::wstring& title, int paneWidth, bool nightMode)
{
    AppConfig& config = appConfig();
    if (config.searchPrefix.empty())
        config.searchPrefix = config.serviceBase + kSearchPage;
    bs::wstring address = config.searchPrefix + encodeTitle(title) + u"&w=";
    appendNumber(address, paneWidth);
    address.append(u"&ym=");
    address.append(nightMode ? u'1' : u'0');
    return address;
}
