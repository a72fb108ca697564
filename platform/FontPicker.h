#pragma once
// platform::FontPicker: lets the user choose a font, starting from a given
// one. The window supplies one (a font dialog); tests supply their own.

namespace platform {

struct LogFont;

class FontPicker {
public:
    virtual ~FontPicker() = default;
    // Shows the choice initialised from inOut. True when the user accepted a
    // font, which is then in inOut; false (inOut unchanged) when cancelled.
    virtual bool pick(LogFont& inOut) = 0;
};

} // namespace platform
