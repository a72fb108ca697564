#include "ui/SearchResultsView.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/BookSearch.h"
#include "session/Reader.h"
#include "ui/FindBar.h"
#include "ui/TreeColours.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>

#include <algorithm>

namespace {

// Room between the chapter and the context, and the most of a row the
// chapter takes (in tenths).
constexpr int kGap = 8;
constexpr int kChapterTenths = 4;
constexpr int kRowPadding = 4;

// A piece of a row as the page would show it.
QString shownPart(const PageRenderer& renderer, const QString& text)
{
    if (renderer.script() == Script::Original || text.isEmpty())
        return text;
    return toQString(renderer.shownText(toWide(text)));
}

} // namespace

// ---- Model -----------------------------------------------------------------------

int SearchResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

const SearchResultsModel::Row& SearchResultsModel::rowAt(int row) const
{
    if (last_.row == row)
        return last_;
    const bs::array<SearchHit>& hits = reader_.search().hits();
    last_ = Row();
    if (row < 0 || uint32_t(row) >= hits.count())
        return last_; // the search was cleared before the rows
    const SearchHit& hit = hits[uint32_t(row)];
    const BookText& book = reader_.book();
    const PageRenderer& shown = reader_.renderer();
    const HitContext context = shown.layout().shownContext(hit); // as the replacement rules show it
    last_.row = row;
    last_.chapter = toQString(shown.shownText(trimmedTitle(book.chapters().chapterTitleAt(int(hit.offset)))));
    // The indent of a paragraph (full-width spaces) is no part of what the
    // row shows.
    QString text = toQString(context.text);
    int lead = 0;
    while (lead < int(context.hitStart) && text.at(lead).isSpace())
        ++lead;
    qsizetype tail = text.size();
    while (tail > qsizetype(context.hitStart) + context.hitLength && text.at(tail - 1).isSpace())
        --tail;
    // In the script the page is shown in: the hit and the text either side
    // are converted each on its own, so that the hit keeps its bounds.
    const int hitEnd = int(context.hitStart) + int(context.hitLength);
    const QString before = shownPart(shown, text.mid(lead, int(context.hitStart) - lead));
    const QString hitText = shownPart(shown, text.mid(int(context.hitStart), int(context.hitLength)));
    last_.context = before + hitText + shownPart(shown, text.mid(hitEnd, tail - hitEnd));
    last_.hitStart = int(before.size());
    last_.hitLength = int(hitText.size());
    return last_;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return QVariant();
    const bs::array<SearchHit>& hits = reader_.search().hits();
    if (uint32_t(index.row()) >= hits.count())
        return QVariant();
    switch (role) {
    case OffsetRole:
        return int(hits[uint32_t(index.row())].offset);
    case Qt::DisplayRole: {
        const Row& r = rowAt(index.row());
        return r.chapter.isEmpty() ? r.context : r.chapter + QStringLiteral("  ") + r.context;
    }
    case Qt::ToolTipRole: {
        // The whole row, for a narrow pane; escaped, since a tooltip takes
        // text that looks like markup as markup.
        const Row& r = rowAt(index.row());
        QString tip = r.chapter.toHtmlEscaped();
        if (!tip.isEmpty())
            tip += QStringLiteral("<br>");
        tip += r.context.left(r.hitStart).toHtmlEscaped() + QStringLiteral("<b>") +
               r.context.mid(r.hitStart, r.hitLength).toHtmlEscaped() + QStringLiteral("</b>") +
               r.context.mid(r.hitStart + r.hitLength).toHtmlEscaped();
        return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip);
    }
    case ChapterRole:
        return rowAt(index.row()).chapter;
    case ContextRole:
        return rowAt(index.row()).context;
    case HitStartRole:
        return rowAt(index.row()).hitStart;
    case HitLengthRole:
        return rowAt(index.row()).hitLength;
    default:
        return QVariant();
    }
}

void SearchResultsModel::addNewHits()
{
    const int count = int(reader_.search().hits().count());
    if (count < rows_) {
        reset(); // the hits were replaced without a reset
        return;
    }
    if (count == rows_)
        return;
    beginInsertRows(QModelIndex(), rows_, count - 1);
    rows_ = count;
    endInsertRows();
}

void SearchResultsModel::textsChanged()
{
    last_ = Row();
    if (rows_ > 0)
        emit dataChanged(index(0), index(rows_ - 1));
}

void SearchResultsModel::reset()
{
    beginResetModel();
    rows_ = int(reader_.search().hits().count());
    last_ = Row();
    endResetModel();
}

// ---- Delegate ----------------------------------------------------------------------

QSize SearchHitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    QFont bold = option.font;
    bold.setBold(true);
    return QSize(200, std::max(option.fontMetrics.height(), QFontMetrics(bold).height()) + kRowPadding);
}

void SearchHitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear(); // the style draws the row's background, selection and focus only
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor textColour = opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                          : QPalette::Text);
    QColor mutedColour = textColour;
    mutedColour.setAlpha(150);

    const QFont normal = opt.font;
    QFont bold = normal;
    bold.setBold(true);
    const QFontMetrics fm(normal);
    const QFontMetrics fb(bold);
    const int baseline = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();

    painter->save();
    painter->setClipRect(area);
    int x = area.left();
    const int right = area.right() + 1;

    const QString chapter = index.data(SearchResultsModel::ChapterRole).toString();
    if (!chapter.isEmpty()) {
        const QString shown = fm.elidedText(chapter, Qt::ElideRight, area.width() * kChapterTenths / 10);
        painter->setFont(normal);
        painter->setPen(mutedColour);
        painter->drawText(QPoint(x, baseline), shown);
        x += fm.horizontalAdvance(shown) + kGap;
    }

    const QString context = index.data(SearchResultsModel::ContextRole).toString();
    const int hitStart = index.data(SearchResultsModel::HitStartRole).toInt();
    const int hitLength = index.data(SearchResultsModel::HitLengthRole).toInt();
    const QString hit = context.mid(hitStart, hitLength);
    const int hitWidth = fb.horizontalAdvance(hit);
    // The text before the hit gives way (from its left) so that the hit and
    // a little after it stay in view.
    QString before = context.left(hitStart);
    const int room = right - x - hitWidth - fm.averageCharWidth() * 4;
    if (fm.horizontalAdvance(before) > room)
        before = fm.elidedText(before, Qt::ElideLeft, std::max(room, 0));
    painter->setPen(textColour);
    painter->setFont(normal);
    painter->drawText(QPoint(x, baseline), before);
    x += fm.horizontalAdvance(before);
    painter->setFont(bold);
    painter->drawText(QPoint(x, baseline), hit);
    x += hitWidth;
    painter->setFont(normal);
    const QString after = fm.elidedText(context.mid(hitStart + hitLength), Qt::ElideRight, std::max(right - x, 0));
    painter->drawText(QPoint(x, baseline), after);
    painter->restore();
}

// ---- Pane ----------------------------------------------------------------------------

namespace {

constexpr int kLayoutBatch = 20000;

} // namespace

SearchResultsView::SearchResultsView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    list_ = new QListView;
    list_->setObjectName("searchResults");
    // Every row one line of the same height: a hundred thousand rows lay out
    // and scroll without measuring each.
    list_->setUniformItemSizes(true);
    // Millions of rows (a character found everywhere) are laid out a batch
    // per pass of the event loop, not in one pass that holds the window.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(kLayoutBatch);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    model_ = new SearchResultsModel(reader_, this);
    list_->setModel(model_);
    list_->setItemDelegate(new SearchHitDelegate(list_));
    setChild(list_);
    if (reader_.config().nightMode)
        applyColours(true);

    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!following_ && current.isValid())
            emit hitChosen(current.row());
    });
    // A click on the row chosen before goes there again when the page has
    // moved on since; a click on another row made it current, above.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        const PageRenderer& page = reader_.renderer();
        const int offset = index.data(SearchResultsModel::OffsetRole).toInt();
        if (index.row() != reader_.search().current() || offset < page.pageStart || offset >= page.pageEnd)
            emit hitChosen(index.row());
    });
}

void SearchResultsView::applyColours(bool night) { applyTreeColours(list_, night); }

void SearchResultsView::listSearchesOf(const FindBar& bar)
{
    connect(&bar, &FindBar::hitsCleared, this, &SearchResultsView::hitsCleared);
    connect(&bar, &FindBar::hitsAdded, this, &SearchResultsView::hitsAdded);
    connect(&bar, &FindBar::currentHitChanged, this, &SearchResultsView::followHit);
}

void SearchResultsView::hitsCleared() { model_->reset(); }

void SearchResultsView::hitsAdded() { model_->addNewHits(); }

void SearchResultsView::scriptChanged()
{
    model_->textsChanged();
    list_->viewport()->update();
}

void SearchResultsView::followHit(int index)
{
    model_->addNewHits();
    if (index < 0 || index >= model_->rowCount())
        return;
    const QModelIndex row = model_->index(index);
    following_ = true;
    list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    following_ = false;
    list_->scrollTo(row);
}
