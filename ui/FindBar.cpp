#include "ui/FindBar.h"
#include "ui/WhenLoaded.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "platform/qt/ThreadHandOver.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Margins of the bar's row; its message line keeps the same left edge.
constexpr int kSideMargin = 6;
constexpr int kRowMargin = 3;

// The bar's message: one line in red that floats just above the bar, over
// the foot of the page, at most as wide as the bar; a longer text is cut
// short with … (the whole text is its tooltip and what assistive technology
// reads). It
// takes no place in the bar's row: a message that widened the row would
// widen the bar, squeeze the query field and narrow the side panes, and the
// window would keep those panes so at the next start.
class MessageLine : public QLabel {
public:
    explicit MessageLine(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }
};

QCheckBox* optionBox(const char* text, const char* tip, bool on, QWidget* parent)
{
    auto* box = new QCheckBox(u8(text), parent);
    box->setToolTip(u8(tip));
    box->setChecked(on);
    // Clicking an option leaves the keys with the query.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// A button of the bar: an icon from the style, a tooltip and a name for
// assistive technology. Clicking it leaves the keys with the query.
QToolButton* barButton(const char* objectName, QStyle::StandardPixmap icon, const char* tip, const char* name,
                       QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(u8(tip));
    button->setAccessibleName(u8(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(Reader& reader, QWidget* page, QWidget* parent) : QWidget(parent), reader_(reader), page_(page)
{
    setObjectName("findBar");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSideMargin, kRowMargin, kSideMargin, kRowMargin);
    layout->setSpacing(6);

    addQueryField(layout);
    addStepButtons(layout);
    addOptionBoxes(layout);
    // Beside the bar in its parent (the reading area), placed by placeMessage.
    makeMessageLine(parent ? parent : this);
    auto* close = barButton("findClose", QStyle::SP_TitleBarCloseButton, "关闭 (Esc)", "关闭查找栏", this);
    close->setAutoRaise(true);
    layout->addWidget(close);

    connectQuery();
    connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::closeBar);
    hide();
}

void FindBar::addQueryField(QHBoxLayout* layout)
{
    auto* caption = new QLabel(u8("查找:"), this);
    layout->addWidget(caption);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("findEdit");
    edit_->setAccessibleName(u8("查找内容"));
    caption->setBuddy(edit_);
    edit_->setClearButtonEnabled(true);
    edit_->setPlaceholderText(u8("在书中查找"));
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);
}

void FindBar::addStepButtons(QHBoxLayout* layout)
{
    previous_ = barButton("findPrevious", QStyle::SP_ArrowUp, "上一个 (Shift+F3)", "上一个", this);
    next_ = barButton("findNext", QStyle::SP_ArrowDown, "下一个 (F3)", "下一个", this);
    layout->addWidget(previous_);
    layout->addWidget(next_);

    counter_ = new QLabel(this);
    counter_->setObjectName("findCounter");
    counter_->setMinimumWidth(counter_->fontMetrics().horizontalAdvance(QStringLiteral("00000/00000…")));
    layout->addWidget(counter_);
}

void FindBar::addOptionBoxes(QHBoxLayout* layout)
{
    const SearchOptions defaults;
    matchCase_ = optionBox("区分大小写", "拉丁字母只找大小写相同的", defaults.matchCase, this);
    foldWidth_ = optionBox("全半角", "全角与半角字符互相匹配", defaults.foldWidth, this);
    foldChinese_ = optionBox("简繁", "简体与繁体字互相匹配（孙悟空也找到孫悟空）", defaults.foldChinese, this);
    regex_ = optionBox("正则", "按正则表达式查找", defaults.regex, this);
    for (QCheckBox* box : {matchCase_, foldWidth_, foldChinese_, regex_}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] {
            // The folds do not apply to a regular expression.
            foldWidth_->setEnabled(!regex_->isChecked());
            foldChinese_->setEnabled(!regex_->isChecked());
            startSearch();
        });
    }
}

void FindBar::makeMessageLine(QWidget* owner)
{
    message_ = new MessageLine(owner);
    message_->setObjectName("findMessage");
    message_->setTextFormat(Qt::PlainText);
    message_->setContentsMargins(kSideMargin, 1, kSideMargin, 1);
    message_->setAutoFillBackground(true);
    QPalette warning = message_->palette();
    warning.setColor(QPalette::WindowText, QColor(200, 0, 0));
    message_->setPalette(warning);
    message_->hide();
}

void FindBar::connectQuery()
{
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(kTypingPauseMs);
    connect(&typingTimer_, &QTimer::timeout, this, &FindBar::startSearch);
    connect(edit_, &QLineEdit::textEdited, this, [this] { typingTimer_.start(); });
    // The clear button and setText change the text without editing it.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            startSearch();
    });
}

FindBar::~FindBar()
{
    // Reports are posted to this object: none may come once it is gone.
    reader_.search().stop();
    if (message_->parentWidget() != this)
        delete message_;
}

SearchOptions FindBar::options() const
{
    SearchOptions o;
    o.matchCase = matchCase_->isChecked();
    o.foldWidth = foldWidth_->isChecked();
    o.foldChinese = foldChinese_->isChecked();
    o.regex = regex_->isChecked();
    return o;
}

// ---- Opening and closing ------------------------------------------------------

void FindBar::open()
{
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::closeBar()
{
    pendingStep_ = 0;
    hide();
    if (page_)
        page_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            step(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    // What the line edit leaves (Up, Down, Page Down, ...) ends here: it
    // never reaches the page.
    if (event->key() == Qt::Key_Escape)
        closeBar();
    event->accept();
}

// ---- Searching ------------------------------------------------------------------

bool FindBar::searchIsStale() const
{
    const SearchOptions o = options();
    const SearchOptions& s = searchedOptions_;
    return !searched_ || edit_->text() != searchedQuery_ || o.matchCase != s.matchCase || o.foldWidth != s.foldWidth ||
           o.foldChinese != s.foldChinese || o.regex != s.regex;
}

void FindBar::startSearch() { runSearch(edit_->text(), options()); }

void FindBar::runSearch(const QString& query, const SearchOptions& searchOptions)
{
    typingTimer_.stop();
    pendingStep_ = 0;
    searched_ = true;
    searchedQuery_ = query;
    searchedOptions_ = searchOptions;
    showMessage(QString());
    BookSearch& search = reader_.search();
    if (!query.isEmpty() && reader_.book().loading() && !reader_.session().bookShown()) {
        // A book whose page waits for the whole text (another encoding) is
        // searched once it has loaded; one that shows a page is searched as
        // it loads.
        search.clear();
        showMessage(u8("正在载入全书，载完即搜索…"));
        whenBookLoaded(reader_, this, [this, query, searchOptions] { runSearch(query, searchOptions); });
        return;
    }
    if (query.isEmpty() || reader_.book().text.empty()) {
        search.clear();
        if (!query.isEmpty())
            showMessage(u8("没有打开的书"));
    } else if (!search.start(toWide(query), searchedOptions_, [this](Searcher::Report& report) {
                   // On the worker: the report goes to this object's thread.
                   auto posted = std::make_shared<Searcher::Report>(std::move(report));
                   platform::postToThreadOf(this, [this, posted] { takeReport(*posted); });
               })) {
        showMessage(u8("正则表达式有误：") + toQString(search.error()));
    } else {
        emit searchStarted();
        // The reader is taken to the first hit from the page as soon as it
        // is found, as a step forward would (the page stays where it is
        // when it shows that hit).
        pendingStep_ = 1;
    }
    emit hitsCleared();
    updateCounter();
    if (page_)
        page_->update();
}

void FindBar::takeReport(Searcher::Report& report)
{
    BookSearch& search = reader_.search();
    if (!search.take(report))
        return; // a search replaced meanwhile
    if (report.failed)
        showMessage(u8("查找已停止：") + toQString(report.error));
    emit hitsAdded();
    updateCounter();
    if (page_)
        page_->update(); // new hits may be on the page
    runPendingStep();
}

void FindBar::searchAgain()
{
    if (!searched_ || searchedQuery_.isEmpty() || reader_.search().query().empty())
        return;
    runSearch(searchedQuery_, searchedOptions_);
    pendingStep_ = 0; // the reader stays where they are
}

void FindBar::searchChanged()
{
    const BookSearch& search = reader_.search();
    if (search.query().empty() && search.hits().empty() && searched_ && !searchedQuery_.isEmpty()) {
        // The session forgot the search with the last book.
        pendingStep_ = 0;
        searched_ = false;
        showMessage(QString());
    }
    emit hitsCleared(); // the rows are made again from the hits there are
    updateCounter();
    if (page_)
        page_->update();
}

// ---- Steps ------------------------------------------------------------------------

void FindBar::step(bool forward)
{
    if (edit_->text().isEmpty()) {
        // Nothing to look for yet: the bar is where to type it.
        if (reader_.search().hits().empty()) {
            open();
            return;
        }
    } else if (searchIsStale()) {
        startSearch();
    }
    pendingStep_ = forward ? 1 : -1;
    runPendingStep();
}

void FindBar::runPendingStep()
{
    if (pendingStep_ == 0)
        return;
    const BookSearch::Step s = reader_.search().step(pendingStep_ > 0);
    if (s == BookSearch::Step::Wait)
        return;
    pendingStep_ = 0;
    if (s == BookSearch::Step::Found) {
        updateCounter();
        emit currentHitChanged(reader_.search().current());
        if (page_)
            page_->update(); // the current hit's colour, also on a page that did not move
    }
}

void FindBar::goToHit(int index)
{
    if (index < 0 || !reader_.search().goToHit(uint32_t(index)))
        return;
    pendingStep_ = 0;
    updateCounter();
    emit currentHitChanged(index);
    if (page_)
        page_->update();
}

void FindBar::updateCounter()
{
    const BookSearch& search = reader_.search();
    // Nothing searched, or a pattern that could not be: no count.
    if (!searched_ || searchedQuery_.isEmpty() || (search.searchId() == 0 && search.hits().empty())) {
        counter_->clear();
        return;
    }
    if (search.hits().empty() && !search.running()) {
        counter_->setText(u8("未找到"));
        return;
    }
    // "?" only while the hit to go to is still being searched for.
    const int current = search.current();
    QString text = current >= 0 ? QString::number(current + 1) : QStringLiteral("?");
    text += QLatin1Char('/') + QString::number(search.hits().count());
    if (search.running())
        text += QChar(0x2026); // …: more may come
    counter_->setText(text);
}

void FindBar::showMessage(const QString& text)
{
    message_->setText(text);
    message_->setToolTip(text);
    placeMessage();
}

void FindBar::placeMessage()
{
    const bool shown = isVisible() && !message_->text().isEmpty();
    if (shown) {
        // Just above the bar, from its left edge; as wide as the text, at
        // most as wide as the bar.
        const QSize wanted = message_->sizeHint();
        const QPoint at = message_->parentWidget() == this ? QPoint(0, 0) : pos();
        message_->setGeometry(at.x(), at.y() - wanted.height(), std::min(wanted.width(), width()), wanted.height());
        message_->raise();
    }
    message_->setVisible(shown);
}

void FindBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeMessage();
}

void FindBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    placeMessage();
}

void FindBar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeMessage();
}

void FindBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMessage();
}
