#pragma once
// BookText: one book: its names, its text buffer, the file it is read from
// while it loads, and how the next open reads it. It is given the
// ChapterMgr that its loads fill, and an observer that openBook tells when a
// book is left and when a new one is loaded. openBook is the one way a book
// becomes current.
//
// The text buffer holds every non-empty line of the file followed by one line
// feed (U+000A); a text offset is an index of a UTF-16 unit in it.

#include "book/ChapterRules.h"
#include "book/Encoding.h"
#include "book/GrowingText.h"
#include "foundation/bs/String.h"
#include "foundation/io/CFileW.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class BookObserver;
class ChapterMgr;

// Holds a background load before each block it reads until the bytes it
// has read with that block are allowed, and before it builds the chapter
// list until the whole file is: for tests and tools that act while a book is
// loading, at a point of their choosing.
class LoadGate {
public:
    // Lets the load read while it has read fewer than bytes.
    void allow(int64_t bytes);
    void openFully() { allow(INT64_MAX); }
    // On the load's thread: waits until from is allowed; false when the
    // load was cancelled meanwhile.
    bool pass(int64_t from, const std::atomic<bool>& cancelled);
    // Wakes a load waiting at the gate to look at its cancel flag.
    void wake();

private:
    std::mutex mutex_;
    std::condition_variable allowed_;
    int64_t bytes_ = 0;
};

// The rules a book's chapter list is built under, with the reader's choices
// of heading families for the smart rules.
struct ChapterPlan {
    ChapterRules rules;
    FamilyChoices families;
};

// How a load reads the book file.
struct OpenOptions {
    // The encoding to read it in without looking at it; none: detect it.
    std::optional<Encoding> encoding;
    // A background load waits at it; none: it reads straight through.
    std::shared_ptr<LoadGate> gate;
    // How the load itself builds the chapter list once the text is read (off
    // the window's thread for a background load); none: the basic list, and
    // the second stage's candidates stay for the caller
    // (ChapterMgr::buildSmartList).
    std::shared_ptr<const ChapterPlan> chapters;
};

class BookText {
public:
    // Above this share of U+FFFD among its units, a freshly loaded book was
    // most likely read in the wrong encoding.
    static constexpr double kReplacementWarning = 0.005;

    // Files this large or larger are refused: text offsets are signed 32-bit,
    // and a file of n bytes can give n + 1 units (a last line without a line
    // break gets one), so n + 1 must stay within INT32_MAX.
    static constexpr int64_t kMaxFileSize = (int64_t(1) << 31) - 1;

    bs::wstring title;    // file name without extension; empty when no book is open
    bs::wstring fileName; // file name with extension
    bs::wstring path;     // full path as given to openBook
    bs::wstring text;     // the text buffer
    io::CFileW file;      // the book file, open only during openBook
    // For the next load. They hold for one book: openBook clears them after
    // it, whether the book opened or not.
    OpenOptions openOptions;

    // The chapter list that load() fills; it must outlive the book. Its
    // titles are spans of this book's text (ChapterMgr::attachText).
    explicit BookText(ChapterMgr& chapters);
    ~BookText();
    BookText(const BookText&) = delete;
    BookText& operator=(const BookText&) = delete;

    ChapterMgr& chapters() const { return *chapters_; }
    // Told by openBook; none by default.
    void setObserver(BookObserver* observer) { observer_ = observer; }

    // Makes the book at path the current one: tells the observer that the old
    // book is being left, opens and loads the new one, and tells the observer
    // it is loaded. False when it cannot be opened (or is 2 GiB or
    // larger): the current book then stays as it was, still loading if it
    // was, and the open options are cleared either way.
    bool openBook(const bs::wstring& newPath);

    // Opening in the background. startOpening does what openBook does up to
    // the load, which a worker thread then runs: the text grows by whole
    // lines each time pollLoad is called on this (the window's) thread, which
    // then tells the observer bookPartLoaded, and once the file is read and
    // the worker has built the chapter list it installs that list and tells
    // bookLoaded. Until then the text is not terminated, file is closed and
    // the chapter list is the one found so far: the worker builds one from
    // the basic candidates each time the part read doubles, which pollLoad
    // installs (see kFirstListBytes). The worker writes only past
    // text.length() and never touches the chapter list. Opening another book
    // cancels the load.
    // A file smaller than kBackgroundLoadBytes is read at once all the same.
    bool startOpening(const bs::wstring& newPath);
    static constexpr int64_t kBackgroundLoadBytes = 4 << 20;
    // A background load offers its first list of the chapters found so far
    // once it has read this much, then each time the part read doubles, but
    // not once the whole file is read: a few lists in all, and the one the
    // window holds while the final list is built is shorter than it.
    static constexpr int64_t kFirstListBytes = 2 << 20;
    // Takes what the worker decoded; true while the book is still loading.
    bool pollLoad();
    // Waits for the load to end and completes it.
    void finishLoading();
    // Stops the load and forgets the book it was loading (text, names and
    // chapter candidates); the observer is not told.
    void cancelLoad();
    bool loading() const { return job_ != nullptr; }
    // How far the text can be read while the book loads, from another
    // thread too (a search), for as long as the text stays the same: null
    // when no load runs.
    std::shared_ptr<const GrowingText> growingText() const;
    // The share of the file read so far: 1 when no load runs.
    double loadedShare() const;
    // Opens the file for reading and sets the names.
    bool openFile(const bs::wstring& newPath);
    // Reads the open file into the text buffer and builds the chapter list.
    bool load();

    // Why the chapter rules of the last load built no list of their own (a
    // custom rule refused: the basic list stands); empty when they did.
    const bs::wstring& chapterMessage() const { return chapterMessage_; }

    // The encoding the last load used.
    Encoding loadedEncoding() const { return loadedEncoding_; }
    // U+FFFD units the last load put into the text (bytes that did not decode,
    // or the character itself in the file), and their share of the text's
    // units (0 for an empty text).
    uint32_t replacementCount() const { return replacementCount_; }
    double replacementFraction() const { return text.empty() ? 0.0 : double(replacementCount_) / text.length(); }
    // Whether the last load most likely read the book in the wrong encoding:
    // more than kReplacementWarning of U+FFFD, or Han characters that real
    // text would not hold (see book::looksMisread). The second catches
    // encodings that decode nearly any bytes: GB18030 takes a Big5 file
    // without a single replacement character.
    bool looksMisread() const;

    struct LoadJob;

private:
    void setNames(const bs::wstring& newPath);
    void prepareLoad(LoadJob& job);
    void completeLoad(LoadJob& job);

    std::unique_ptr<LoadJob> job_;
    ChapterMgr* chapters_;
    BookObserver* observer_ = nullptr;
    Encoding loadedEncoding_ = Encoding::Gb18030;
    uint32_t replacementCount_ = 0;
    bs::wstring chapterMessage_;
};
