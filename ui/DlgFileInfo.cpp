#include "ui/DlgFileInfo.h"

#include "book/BookText.h"
#include "foundation/bs/Path.h"
#include "platform/qt/QtText.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "store/ReadingState.h"
#include "store/ReadingStats.h"
#include "web/BookCard.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr const char* kNoFile = "还没有打开文件";
// Room for a long path in a field (its text scrolls beyond this).
constexpr int kFieldWidthChars = 48;

QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

QString fileTimeText(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

FileInfoTexts fileInfoOf(Reader& reader, const bs::wstring& path)
{
    FileInfoTexts texts;
    texts.name = toQString(bs::fileName(path));
    texts.path = toQString(path);
    // Only a file that can be opened for reading gets a size and a time.
    QFile file(texts.path);
    if (texts.path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        texts.name = u8(kNoFile);
        return texts;
    }
    const QFileInfo info(file);
    texts.size = fileSizeText(file.size());
    texts.time = fileTimeText(info.lastModified().toLocalTime());
    if (const BookReading* read = reader.session().readingStats().find(cacheFileName(path)))
        texts.reading = readingText(*read);
    return texts;
}

QString readingText(const BookReading& read)
{
    const int64_t minutes = read.ms / 60000;
    QString text = minutes >= 60 ? u8("%1小时%2分钟").arg(minutes / 60).arg(minutes % 60) : u8("%1分钟").arg(minutes);
    text += u8("，共%1天").arg(read.days);
    if (read.ms >= 60000)
        text += u8("，每分钟约%1字").arg(read.units * 60000 / read.ms);
    return text;
}

FileInfoTexts fileInfoOfCurrentBook(Reader& reader)
{
    const BookText& book = reader.book();
    if (book.path.length() < 2) {
        FileInfoTexts texts;
        texts.name = u8(kNoFile);
        return texts;
    }
    FileInfoTexts texts = fileInfoOf(reader, book.path);
    if (!texts.size.isEmpty())
        texts.name = toQString(book.fileName);
    return texts;
}

CDlgFileInfo::CDlgFileInfo(const FileInfoTexts& texts, QWidget* parent) : QDialog(parent)
{
    setObjectName("fileInfoDialog");
    setWindowTitle(u8("文件信息"));

    auto* grid = new QGridLayout(this);
    auto addRow = [&](int row, const char* label, const QString& text) {
        grid->addWidget(new QLabel(u8(label)), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* field = new QLineEdit(text);
        field->setReadOnly(true);
        field->setCursorPosition(0);
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * kFieldWidthChars);
        grid->addWidget(field, row, 1);
        return field;
    };
    name_ = addRow(0, "文件名:", texts.name);
    path_ = addRow(1, "路径:", texts.path);
    size_ = addRow(2, "大小:", texts.size);
    time_ = addRow(3, "修改时间:", texts.time);
    reading_ = addRow(4, "阅读时间:", texts.reading);

    auto* close = new QPushButton(u8("关闭"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, 5, 0, 1, 2, Qt::AlignHCenter);
    close->setFocus();
}
