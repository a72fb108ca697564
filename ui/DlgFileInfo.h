#pragma once
// CDlgFileInfo: the modal "文件信息" box: name, full path, size and last
// modification time of a book file, in four read-only fields, with "关闭".
// The texts are gathered before the box is made (fileInfoOf,
// fileInfoOfCurrentBook); the box only shows them.

#include "foundation/bs/String.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QDateTime;
class Reader;
class QLineEdit;

// What the box shows. A file that cannot be read has the name
// "还没有打开文件" and empty size and time.
struct FileInfoTexts {
    QString name;
    QString path;
    QString size;
    QString time;
    QString reading; // "3小时5分钟，共4天，每分钟约420字"; empty: never read here
};

struct BookReading;
// "3小时5分钟，共4天，每分钟约420字": a book's reading time, days and speed.
QString readingText(const BookReading& read);

// "2016-03-05 09:07:02": the date and the time, every field but the year in
// two digits. (The size is worded by fileSizeText, as on the book card.)
QString fileTimeText(const QDateTime& localTime);

// The texts for the book file at path (a bookshelf entry).
FileInfoTexts fileInfoOf(Reader& reader, const bs::wstring& path);
// The texts for the book on screen; only the name "还没有打开文件" when no
// book is open, and no file is touched then.
FileInfoTexts fileInfoOfCurrentBook(Reader& reader);

class CDlgFileInfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFileInfo(const FileInfoTexts& texts, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QLineEdit* pathField() const { return path_; }
    QLineEdit* sizeField() const { return size_; }
    QLineEdit* timeField() const { return time_; }
    QLineEdit* readingField() const { return reading_; }

private:
    QLineEdit* name_;
    QLineEdit* path_;
    QLineEdit* size_;
    QLineEdit* time_;
    QLineEdit* reading_;
};
