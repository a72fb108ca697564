#pragma once
// CBookCard: what the recommended-books pane shows instead of a web page, in
// plain widgets: the current book's title, file, size, encoding, chapters,
// progress and reading time, and a note beneath when there is something to
// say (no book open, or why the service's page did not load). Rows without a
// value stay hidden. By night it is white on black, as the other panes.

#include <QString>
#include <QWidget>

#include <cstdint>

class Reader;

class QFormLayout;
class QLabel;

// The facts the card shows, as texts; an empty text hides its row.
struct BookFacts {
    QString title;
    QString file;
    QString size;
    QString encoding;
    QString chapters;
    QString progress;
    QString readingTime;
};

// The facts of the book on screen but its reading time; all empty when no
// book is open.
BookFacts currentBookFacts(const Reader& reader);

// A file's size as the reader is shown it, on the card and in the file
// information alike: bytes below 1 KB ("1023 字节"), else one decimal of
// the largest unit of 1024 that keeps the number at 1 or more ("12.5 KB",
// "100.1 MB", "2.0 GB").
QString fileSizeText(int64_t bytes);

class CBookCard : public QWidget {
    Q_OBJECT
public:
    explicit CBookCard(QWidget* parent = nullptr);

    void setFacts(const BookFacts& facts);
    // An empty note hides it.
    void setNote(const QString& note);
    // White on black by night, the window's own colours by day.
    void applyColours(bool night);

    // The texts shown, for tests: the note, and a row's value by its field
    // name ("title", "file", "size", "encoding", "chapters", "progress",
    // "readingTime"); empty when the row is hidden.
    QString note() const;
    QString value(const char* field) const;

private:
    void setRow(QLabel* label, const QString& text);

    QLabel* title_;
    QFormLayout* form_;
    QLabel* file_;
    QLabel* size_;
    QLabel* encoding_;
    QLabel* chapters_;
    QLabel* progress_;
    QLabel* readingTime_;
    QLabel* note_;
};
