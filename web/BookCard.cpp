#include "web/BookCard.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/SharedObjects.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 12;

QString u8(const char* s) { return QString::fromUtf8(s); }

QString encodingName(int code)
{
    switch (code) {
    case BookText::EncodingUtf8:
        return QStringLiteral("UTF-8");
    case BookText::EncodingUtf16LE:
        return QStringLiteral("UTF-16LE");
    case BookText::EncodingUtf16BE:
        return QStringLiteral("UTF-16BE");
    case BookText::EncodingBig5:
        return QStringLiteral("Big5");
    default:
        return QStringLiteral("GB18030");
    }
}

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

BookFacts currentBookFacts()
{
    BookFacts facts;
    const BookText& book = bookText();
    if (book.title.empty())
        return facts;
    const PageRenderer& renderer = pageRenderer(); // titles as the page shows them (简繁转换)
    facts.title = toQString(renderer.shownText(book.title));
    facts.file = toQString(book.fileName);
    const QFileInfo info(toQString(book.path));
    if (info.exists())
        facts.size = QLocale::c().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
    facts.encoding = encodingName(book.loadedEncoding());
    const uint32_t count = book.chapters().chapterList().count();
    if (count == 0) {
        facts.chapters = u8("未识别出章节");
    } else {
        facts.chapters = u8("共 %1 章").arg(count);
        const bs::wstring current = book.chapters().currentChapterTitle(renderer.pageEnd);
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

void CBookCard::setNote(const QString& note) { note_->setText(note); }

QString CBookCard::note() const { return note_->text(); }

QString CBookCard::value(const char* field) const
{
    const QString name = QLatin1String(field);
    const QLabel* label = name == QLatin1String("title") ? title_ : findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QString();
}
