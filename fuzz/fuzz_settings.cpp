// The settings file reader on arbitrary bytes: sys.cfg is written into the
// work folder's data folder and read at start-up as the reader does. Whatever
// it applied must survive a save and a fresh load unchanged, and the saved
// file must have the size its layout gives.

#include "FuzzSupport.h"

#include "session/Reader.h"
#include "store/SettingsStore.h"

#include <sys/stat.h>

using fuzz::theReader;

namespace {

struct Settings {
    platform::LogFont bodyFont;
    int margin = 0;
    int lineSpacing = 0;
    platform::ColorRef textColor = 0;
    platform::ColorRef backColor = 0;
    bs::wstring windowTitle;
    uint8_t nightMode = 0;

    static Settings current()
    {
        const PageRenderer& r = theReader().renderer();
        return {r.bodyFont,
                r.margin,
                r.lineSpacing,
                r.textColor,
                r.backColor,
                r.windowTitle,
                theReader().config().nightMode};
    }
    bool operator==(const Settings& o) const
    {
        return bodyFont == o.bodyFont && margin == o.margin && lineSpacing == o.lineSpacing &&
               textColor == o.textColor && backColor == o.backColor && windowTitle == o.windowTitle &&
               nightMode == o.nightMode;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::freshProcess();
    const std::string path = fuzz::workFile("bkcache/sys.cfg");
    fuzz::writeFile(path, data, size);
    theReader().loadSettingsFile();
    const Settings loaded = Settings::current();

    fuzz::check(theReader().saveSettingsFile(), "the settings are saved");
    struct stat st;
    fuzz::check(::stat(path.c_str(), &st) == 0, "the saved file is there");
    const int64_t expectedSize = 157 + 2 * int64_t(loaded.bodyFont.faceLength()) +
                                 2 * int64_t(loaded.windowTitle.length());
    fuzz::check(st.st_size == expectedSize, "the saved file is 157 bytes plus the face name and the title");

    fuzz::freshProcess();
    theReader().loadSettingsFile();
    fuzz::check(Settings::current() == loaded, "settings survive a save and a load");
    return 0;
}
