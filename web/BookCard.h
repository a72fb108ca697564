#pragma once
// CBookCard: what the recommended-books pane shows instead of a web page, in
// plain widgets: the current book's title, file, size, encoding, chapters,
// progress and reading time, and a note beneath: that no book service is
// configured and how to name one, or why the service's page did not load.
// Rows without a value stay hidden (no book: only the note).

#include <QString>
#include <QWidget>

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
BookFacts currentBookFacts();

class CBookCard : public QWidget {
    Q_OBJECT
public:
    explicit CBookCard(QWidget* parent = nullptr);

    void setFacts(const BookFacts& facts);
    void setNote(const QString& note);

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
