#pragma once
// Addresses of the book service. Every one is built from AppConfig's
// serviceBase by appending a fixed relative address; the only part taken from
// a book is its title code, which holds nothing but 0-9 and A-V and so needs
// no escaping.

#include "foundation/bs/String.h"

struct AppConfig;

// The title written as four base-32 digits per UTF-16 unit, least
// significant digit first ("abc" gives "130023003300"). Empty for an empty
// title.
bs::wstring encodeTitle(const bs::wstring& title);

// Whether serviceBase names a book service: the built-in placeholder lies in
// the reserved .invalid domain, which never resolves, and names none.
bool serviceConfigured(const AppConfig& config);

// serviceBase + "web/softindex": the page the web pane shows first.
bs::wstring indexAddress(const AppConfig& config);

// The search page for a title, telling the service the pane's width in pixels
// and the colour mode (ym=0 day, ym=1 night). Builds AppConfig's searchPrefix
// the first time it is needed and keeps it.
bs::wstring searchAddress(AppConfig& config, const bs::wstring& title, int paneWidth, bool nightMode);
