#pragma once
// BookText: one book: its names, its text buffer, the file it is read from
// while it loads, and how the next open reads it. It is given the
// ChapterMgr that its loads fill, and an observer that openBook tells when a
// book is left and when a new one is loaded. openBook is the one way a book
// becomes current.
//
// The text buffer holds every non-empty line of the file followed by one line
// feed (U+000A); a text offset is an index of a UTF-16 unit in it.

#include "book/Encoding.h"
#include "foundation/bs/String.h"
#include "foundation/io/CFileW.h"

#include <cstdint>
#include <optional>

class BookObserver;
class ChapterMgr;

// How a load reads the book file.
struct OpenOptions {
    // The encoding to read it in without looking at it; none: detect it.
    std::optional<Encoding> encoding;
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
    // it is loaded. False when it cannot be opened (or is 2 GiB or larger):
    // the current book then stays as it was, and the open options are
    // cleared either way.
    bool openBook(const bs::wstring& newPath);
    // Opens the file for reading and sets the names.
    bool openFile(const bs::wstring& newPath);
    // Reads the open file into the text buffer and builds the chapter list.
    bool load();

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

private:
    ChapterMgr* chapters_;
    BookObserver* observer_ = nullptr;
    Encoding loadedEncoding_ = Encoding::Gb18030;
    uint32_t replacementCount_ = 0;
};
