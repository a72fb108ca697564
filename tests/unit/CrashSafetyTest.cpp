// Crash safety of the data files: a child process saves sys.cfg, booklist.cfg
// and a reading-state file in a loop, switching between two versions of each,
// and is killed with SIGKILL at random moments, hundreds of times. After every
// kill each file must be one of the two versions, whole, and load as such; the
// next start removes the temporary files the kills left.
//
// The child counts its finished saves in shared memory. Each kill waits for a
// random number of them (0 to 5: the first two rounds of three saves), then a
// random part of one save's time, so that kills fall inside every save of
// both versions however fast or slow the disk is.

#include "StoreFixture.h"

#include "foundation/bs/Path.h"
#include "store/ReadingState.h"
#include "store/SettingsStore.h"
#include "TestReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kKills = 300;
constexpr int kFiles = 3;
// Finished saves a kill waits for: up to the end of the second round.
constexpr int kMaxSavesBeforeKill = 2 * kFiles - 1;
// The whole test stays within its time, however slow the disk.
constexpr auto kTimeBudget = std::chrono::seconds(15);
constexpr auto kPoll = std::chrono::microseconds(50);
const char kBookPath[] = "/books/西游记.txt";

// One version of everything the three files hold. The two versions differ in
// every value and in the length of their strings and lists, so that a file cut
// short or mixed from both can never pass for either.
struct Version {
    int margin;
    platform::ColorRef textColor;
    const char* windowTitle;
    uint8_t nightMode;
    std::vector<const char*> favourites;
    std::vector<const char*> history;
    int position;
};

const Version kVersions[2] = {
    {8, 0x00000000, "", 0, {"/books/a.txt"}, {}, 100},
    {30,
     0x00336699,
     "一个相当长的窗口标题，足以让两个版本的长度不同",
     1,
     {"/books/红楼梦.txt", "/books/b.txt", "/books/c.txt"},
     {"/books/西游记.txt", "/books/d.txt", "/books/e.txt", "/books/f.txt", "/books/g.txt"},
     987654},
};

// Puts a version into the process-wide objects.
void apply(const Version& v)
{
    PageRenderer& r = theReader().renderer();
    r.margin = v.margin;
    r.textColor = v.textColor;
    r.windowTitle = W(v.windowTitle);
    theReader().config().nightMode = v.nightMode;
    BookList& list = theReader().shelf();
    list.favourites.clear();
    list.history.clear();
    for (const char* path : v.favourites)
        list.addToFavourites(W(path));
    for (const char* path : v.history)
        list.addToHistory(bs::fileTitle(W(path)), bs::fileName(W(path)), W(path));
    theReader().book().path = W(kBookPath);
    r.pageStart = v.position;
    r.pageEnd = v.position + 1; // a page was laid out: the state is written
}

// Saves one file: 0 sys.cfg, 1 booklist.cfg, 2 the reading state.
void save(int file)
{
    if (file == 0)
        theReader().saveSettingsFile();
    else if (file == 1)
        theReader().shelf().saveBookList();
    else
        theReader().saveReadingState();
}

// Which version a file loads as, by its values; -1 for neither.
int loadedVersion(bool (*matches)(const Version&))
{
    for (int i = 0; i < 2; ++i)
        if (matches(kVersions[i]))
            return i;
    return -1;
}

bool settingsMatch(const Version& v)
{
    const PageRenderer& r = theReader().renderer();
    return r.margin == v.margin && r.textColor == v.textColor && r.windowTitle == W(v.windowTitle) &&
           theReader().config().nightMode == v.nightMode;
}

bool listMatches(const bs::listQ<BOOKLST>& list, const std::vector<const char*>& paths, bool newestFirst)
{
    if (list.count() != paths.size())
        return false;
    size_t i = 0;
    for (auto* n = list.head(); n; n = n->next, ++i)
        if (n->value.path != W(paths[newestFirst ? paths.size() - 1 - i : i]))
            return false;
    return true;
}

bool bookListMatches(const Version& v)
{
    // Both lists put the newest entry at their head.
    return listMatches(theReader().shelf().favourites, v.favourites, true) &&
           listMatches(theReader().shelf().history, v.history, true);
}

bool positionMatches(const Version& v) { return theReader().renderer().pageStart == v.position; }

std::vector<std::string> temporaryFiles(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name).find(".tmp-") != std::string::npos)
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Sets a file's modification time minutes back, as a file left by an earlier
// run has it.
void makeOld(const std::string& path)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 10 * 60;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

class CrashSafety : public testutil::StoreTest {
protected:
    struct DataFile {
        DataFile(const char* n, std::string p) : name(n), path(std::move(p)) {}
        const char* name;
        std::string path;
        Bytes versions[2];
        int seen[2] = {0, 0};
    };

    void SetUp() override
    {
        StoreTest::SetUp();
        void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1,
                              0);
        ASSERT_NE(shared, MAP_FAILED);
        savesDone_ = new (shared) std::atomic<int>(0);
        files_ = {{"sys.cfg", root.file("bkcache/sys.cfg")},
                  {"booklist.cfg", root.file("booklist.cfg")},
                  {"state", root.file("bkcache/" + U(cacheFileName(W(kBookPath))) + ".bst")}};
        // The exact bytes of both versions, as the savers write them; the
        // files start out as version 0.
        const auto started = std::chrono::steady_clock::now();
        for (int v : {1, 0}) {
            endReader();
            apply(kVersions[v]);
            for (int i = 0; i < kFiles; ++i) {
                save(i);
                files_[i].versions[v] = readFile(files_[i].path);
            }
        }
        saveTime_ = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started) /
                    (2 * kFiles);
        for (DataFile& f : files_)
            ASSERT_NE(f.versions[0], f.versions[1]) << f.name;
    }

    void TearDown() override
    {
        if (savesDone_)
            ::munmap(savesDone_, sizeof(std::atomic<int>));
        StoreTest::TearDown();
    }

    // Saves both versions in turn until killed, counting the saves; never
    // returns.
    [[noreturn]] void saveForever()
    {
        // Fresh objects: a book list that was never loaded saves only when
        // told to, so the child writes whole versions and nothing between.
        endReader();
        for (int round = 1;; ++round) {
            apply(kVersions[round % 2]);
            for (int i = 0; i < kFiles; ++i) {
                save(i);
                ++*savesDone_;
            }
        }
    }

    // Each file is one of the two versions byte for byte, and loads as it.
    void checkFiles(int kill)
    {
        int byBytes[kFiles];
        for (size_t i = 0; i < files_.size(); ++i) {
            DataFile& f = files_[i];
            const Bytes now = readFile(f.path);
            byBytes[i] = now == f.versions[0] ? 0 : now == f.versions[1] ? 1 : -1;
            ASSERT_NE(byBytes[i], -1) << f.name << " is neither version after kill " << kill << " (" << now.size()
                                      << " bytes)";
            ++f.seen[byBytes[i]];
        }
        endReader();
        theReader().loadSettingsFile();
        EXPECT_EQ(loadedVersion(settingsMatch), byBytes[0]) << "kill " << kill;
        theReader().shelf().loadBookList();
        EXPECT_EQ(loadedVersion(bookListMatches), byBytes[1]) << "kill " << kill;
        theReader().book().path = W(kBookPath);
        theReader().loadReadingState();
        EXPECT_EQ(loadedVersion(positionMatches), byBytes[2]) << "kill " << kill;
    }

    std::vector<DataFile> files_;
    std::atomic<int>* savesDone_ = nullptr; // in memory shared with the child
    std::chrono::microseconds saveTime_{0}; // one save, as measured in SetUp
};

} // namespace

TEST_F(CrashSafety, FilesAreWholeOldOrNewVersionsWhenTheSaverIsKilledAtAnyMoment)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> savesBefore(0, kMaxSavesBeforeKill);
    std::uniform_int_distribution<int64_t> intoTheSave(0, saveTime_.count());
    const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;

    int kills = 0;
    for (; kills < kKills && std::chrono::steady_clock::now() < deadline; ++kills) {
        *savesDone_ = 0;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            saveForever();
        const int saves = savesBefore(random);
        while (savesDone_->load() < saves && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kPoll);
        std::this_thread::sleep_for(std::chrono::microseconds(intoTheSave(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver ended by itself";
        checkFiles(kills);
        if (HasFatalFailure())
            return;
    }
    RecordProperty("kills", kills);
    EXPECT_GE(kills, 100) << "too few kills within the time budget";
    // The kills did land at different moments: every file was found in both
    // versions, and some kills caught a save between its temporary file and
    // the rename (the temporary files they left behind are never read).
    for (const CrashSafety::DataFile& f : files_) {
        EXPECT_GT(f.seen[0], 0) << f.name;
        EXPECT_GT(f.seen[1], 0) << f.name;
    }
    std::vector<std::string> left = temporaryFiles(root.path());
    for (const std::string& name : temporaryFiles(root.file("bkcache")))
        left.push_back("bkcache/" + name);
    EXPECT_GT(left.size(), 0u);

    // The next start removes them.
    for (const std::string& name : left)
        makeOld(root.file(name));
    endReader();
    theReader().start();
    EXPECT_TRUE(temporaryFiles(root.path()).empty());
    EXPECT_TRUE(temporaryFiles(root.file("bkcache")).empty());
}

TEST_F(CrashSafety, TheStartRemovesOnlyItsOwnStaleTemporaryFiles)
{
    struct Entry {
        const char* name;
        bool removed;
    } entries[] = {
        {"booklist.cfg.tmp-Ab3xY9", true},
        {"booklist.cfg.damaged.tmp-QWERTY", true},
        {"readstats.cfg.tmp-r2d2c3", true},
        {"bkcache/sys.cfg.tmp-000000", true},
        {"bkcache/sys.cfg.damaged.tmp-a1b2c3", true},
        {"bkcache/1XT0L@1K6TVQ$S18XYT#178WGIRWU%WJ.bst.tmp-zzzzzz", true},
        {"bkcache/abc.bst.damaged.tmp-ZZZZZZ", true},
        {"display.cfg.tmp-d1spl4", true},
        {"display.cfg.damaged.tmp-d1spl5", true},
        {"bkcache/prefs.cfg.tmp-pr3fs0", true},
        {"bkcache/prefs.cfg.damaged.tmp-pr3fs1", true},
        {"bkcache/abc.bkf.tmp-b00kf1", true},
        {"bkcache/abc.bkf.damaged.tmp-b00kf2", true},
        // Not of the pattern: five or seven characters, a character outside it.
        {"booklist.cfg.tmp-Ab3xY", false},
        {"booklist.cfg.tmp-Ab3xY9x", false},
        {"booklist.cfg.tmp-Ab3x-9", false},
        // Not a data file's, or not in that file's folder.
        {"notes.txt.tmp-Ab3xY9", false},
        {"sys.cfg.tmp-Ab3xY9", false},
        {"bkcache/booklist.cfg.tmp-Ab3xY9", false},
        {"bkcache/display.cfg.tmp-Ab3xY9", false},
        {"prefs.cfg.tmp-Ab3xY9", false},
        {"bkcache/.bst.tmp-Ab3xY9", false},
        {"bkcache/notes.txt.tmp-Ab3xY9", false},
        // The data files themselves.
        {"booklist.cfg", false},
        {"bkcache/sys.cfg", false},
    };
    dataFile("");
    for (const Entry& e : entries) {
        writeFile(root.file(e.name), std::string("x"));
        makeOld(root.file(e.name));
    }
    // A fresh one may be a save of another reader in progress; a folder or a
    // link of the pattern is no file of ours.
    writeFile(root.file("booklist.cfg.tmp-fresh1"), std::string("x"));
    ASSERT_EQ(::mkdir(root.file("bkcache/sys.cfg.tmp-folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("booklist.cfg", root.file("booklist.cfg.tmp-link00").c_str()), 0);
    makeOld(root.file("booklist.cfg.tmp-link00"));

    theReader().start();
    for (const Entry& e : entries)
        EXPECT_EQ(testutil::fileExists(root.file(e.name)), !e.removed) << e.name;
    EXPECT_TRUE(testutil::fileExists(root.file("booklist.cfg.tmp-fresh1")));
    EXPECT_TRUE(testutil::fileExists(root.file("bkcache/sys.cfg.tmp-folder")));
    struct stat st;
    EXPECT_EQ(::lstat(root.file("booklist.cfg.tmp-link00").c_str(), &st), 0);
}
