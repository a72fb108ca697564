#include "session/Reader.h"

#include "store/BookDisplayFile.h"
#include "store/DataFiles.h"
#include "store/DisplayPrefs.h"
#include "store/ReadingState.h"
#include "store/ReplaceRulesFile.h"
#include "store/ScriptExceptionsFile.h"
#include "store/SettingsStore.h"

Reader::Reader()
    : book_(chapters_), search_(book_, renderer_),
      session_(ReaderParts{config_, chapters_, book_, renderer_, list_, search_, events_}),
      bookmarkCorner_([this] { return session_.pageHasBookmark(); })
{
    book_.setObserver(&session_);
    renderer_.attach(&book_);
    renderer_.setObserver(&session_);
    renderer_.addDecoration(&spoken_);
    renderer_.addDecoration(&search_.decoration());
    renderer_.addDecoration(&bookmarkCorner_);
    search_.setJump([this](int offset) { session_.goTo(offset); });
    search_.setChanged([this] { events_.hitsChanged(); });
}

Reader::~Reader()
{
    search_.clear(); // its worker reads the book's text
}

void Reader::start()
{
    removeStaleTemporaryFiles(); // what saves cut short by a kill left behind
    loadSettingsFile();
    loadDisplayChoices();
    loadScriptExceptions();
    loadReplaceRules();
    session_.readingStats();
}

void Reader::shutdown()
{
    saveReadingState();
    session_.saveReadingTime();
    list_.saveIfLoaded();
}

bool Reader::saveReadingState() { return session_.saveReadingState(); }

void Reader::loadReadingState() { ::loadReadingState(book_.path, renderer_.pageStart); }

void Reader::loadSettingsFile()
{
    DisplaySettings settings = renderer_.displaySettings();
    ::loadSettingsFile(settings, config_.nightMode);
    renderer_.applyDisplaySettings(settings);
}

bool Reader::saveSettingsFile() { return ::saveSettingsFile(renderer_.displaySettings(), config_.nightMode); }

void Reader::loadDisplayChoices()
{
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    renderer_.setTypeset(prefs.typeset);
    renderer_.setScript(prefs.script);
    renderer_.setTwoPages(prefs.twoPages);
    renderer_.setReadingMode(prefs.readingMode);
}

void Reader::chooseReadingMode(const ReadingMode& mode)
{
    renderer_.setReadingMode(mode);
    BookDisplay own;
    loadBookDisplay(book_.path, own);
    if (own.ownMode) {
        own.mode = renderer_.readingMode();
        saveBookDisplay(book_.path, own);
        return;
    }
    saveDisplayChoices();
}

bool Reader::bookHasOwnMode() const
{
    BookDisplay own;
    loadBookDisplay(book_.path, own);
    return own.ownMode;
}

bool Reader::setBookHasOwnMode(bool own)
{
    if (book_.path.empty())
        return false;
    BookDisplay display;
    loadBookDisplay(book_.path, display);
    display.ownMode = own;
    display.mode = renderer_.readingMode();
    if (!saveBookDisplay(book_.path, display))
        return false;
    if (!own) {
        DisplayPrefs prefs;
        loadDisplayPrefs(prefs);
        renderer_.setReadingMode(prefs.readingMode);
    }
    return true;
}

void Reader::loadReplaceRules()
{
    std::vector<ReplaceRule> rules;
    ::loadReplaceRules(rules);
    renderer_.layout().setRules(rules);
}

bool Reader::saveReplaceRules() { return ::saveReplaceRules(renderer_.layout().rules()); }

bool Reader::saveDisplayChoices()
{
    DisplayPrefs prefs;
    loadDisplayPrefs(prefs);
    prefs.typeset = renderer_.typesetOptions();
    prefs.script = renderer_.script();
    prefs.twoPages = renderer_.twoPages();
    if (!bookHasOwnMode()) // the book's own mode is not every book's
        prefs.readingMode = renderer_.readingMode();
    return saveDisplayPrefs(prefs);
}

void Reader::loadScriptExceptions()
{
    std::vector<ScriptException> own;
    ::loadScriptExceptions(own);
    renderer_.setScriptExceptions(ScriptExceptions::withOwn(own));
}

bool Reader::addScriptException(const ScriptException& entry)
{
    std::vector<ScriptException> own;
    if (!::addScriptException(entry, own))
        return false;
    renderer_.setScriptExceptions(ScriptExceptions::withOwn(own));
    return true;
}
