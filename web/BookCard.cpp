#include "web/BookCard.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include <iterator>

namespace {

constexpr int kMargin = 12;
constexpr double kBytesPerUnit = 1024.0;

QString u8(const char* s) { return QString::fromUtf8(s); }

// A value label: plain text from the book, wrapped, selectable, and never
// asking for more width than the pane has (a long file name is cut instead).
QLabel* valueLabel()
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

QString fileSizeText(int64_t bytes)
{
    if (double(bytes) < kBytesPerUnit)
        return u8("%1 字节").arg(bytes);
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / kBytesPerUnit;
    size_t unit = 0;
    // A value that one decimal would round up to 1024 is shown in the next unit.
    while (value >= kBytesPerUnit - 0.05 && unit + 1 < std::size(kUnits)) {
        value /= kBytesPerUnit;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

BookFacts currentBookFacts(const Reader& reader)
{
    BookFacts facts;
    const BookText& book = reader.book();
    if (book.title.empty())
        return facts;
    const PageRenderer& renderer = reader.renderer(); // titles as the page shows them (简繁转换)
    facts.title = toQString(renderer.shownText(book.title));
    facts.file = toQString(book.fileName);
    const QFileInfo info(toQString(book.path));
    if (info.exists())
        facts.size = fileSizeText(info.size());
    facts.encoding = QString::fromUtf8(encodingName(book.loadedEncoding()));
    const uint32_t count = book.chapters().chapterList().count();
    if (book.loading()) {
        // Those found so far; the list is judged again on the whole book.
        facts.chapters = count == 0 ? u8("载入中，正在查找…") : u8("载入中，已找到 %1 章…").arg(count);
    } else if (count == 0) {
        facts.chapters = u8("未识别出章节");
    } else {
        facts.chapters = u8("共 %1 章").arg(count);
        const bs::wstring current = trimmedTitle(book.chapters().currentChapterTitle(renderer.pageEnd));
        if (!current.empty())
            facts.chapters += u8("，当前：") + toQString(renderer.shownText(current));
    }
    facts.progress = QString::asprintf("%.2f%%", double(renderer.progress));
    // The reading time is told by the window (see CRightWebView::setReadingTimeSource).
    return facts;
}

CBookCard::CBookCard(QWidget* parent) : QWidget(parent)
{
    setObjectName("serviceCard");
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    title_ = valueLabel();
    title_->setObjectName("cardTitle");
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    title_->setFont(big);
    column->addWidget(title_);

    form_ = new QFormLayout;
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto row = [&](const char* caption, const char* name) {
        QLabel* value = valueLabel();
        value->setObjectName(QLatin1String(name));
        form_->addRow(u8(caption), value);
        return value;
    };
    file_ = row("文件：", "file");
    size_ = row("大小：", "size");
    encoding_ = row("编码：", "encoding");
    chapters_ = row("章节：", "chapters");
    progress_ = row("进度：", "progress");
    readingTime_ = row("阅读时间：", "readingTime");
    column->addLayout(form_);

    note_ = valueLabel();
    note_->setObjectName("cardNote");
    note_->setContentsMargins(0, kMargin, 0, 0);
    column->addWidget(note_);
    column->addStretch(1);
    setFacts(BookFacts());
}

void CBookCard::setRow(QLabel* label, const QString& text)
{
    label->setText(text);
    form_->setRowVisible(label, !text.isEmpty());
}

void CBookCard::setFacts(const BookFacts& facts)
{
    title_->setText(facts.title);
    title_->setVisible(!facts.title.isEmpty());
    setRow(file_, facts.file);
    setRow(size_, facts.size);
    setRow(encoding_, facts.encoding);
    setRow(chapters_, facts.chapters);
    setRow(progress_, facts.progress);
    setRow(readingTime_, facts.readingTime);
}

void CBookCard::setNote(const QString& note)
{
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void CBookCard::applyColours(bool night)
{
    if (!night) {
        setPalette(QPalette()); // the window's own again
        return;
    }
    QPalette p = palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
        p.setColor(role, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        p.setColor(role, Qt::white);
    setPalette(p);
}

QString CBookCard::note() const { return note_->isHidden() ? QString() : note_->text(); }

QString CBookCard::value(const char* field) const
{
    const QString name = QLatin1String(field);
    const QLabel* label = name == QLatin1String("title") ? title_ : findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QString();
}
