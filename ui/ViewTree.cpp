#include "ui/ViewTree.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace {

// A tooltip takes text that looks like markup as markup; an entry's text (a
// book's title, a chapter's heading) is shown as it stands.
QString plainTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

namespace panetree {

void keyPress(QKeyEvent* event, const std::function<void(int)>& step, const std::function<void()>& base)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Forward keys are the reader's alone: the tree never sees them.
        step(1);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Back keys turn the page and then still move the tree's selection,
        // which acts like any selection in the pane.
        step(-1);
        break;
    case Qt::Key_Escape:
        step(0);
        break;
    default:
        break;
    }
    base();
}

void focusIn(QAbstractItemView* view, const std::function<void()>& base)
{
    // An item view that gets the focus without a current item makes its first
    // item current. Here a new current item opens a book or moves the reader,
    // so the focus alone must not make one.
    if (view->currentIndex().isValid()) {
        base();
        return;
    }
    const QSignalBlocker quiet(view->selectionModel());
    base();
    view->selectionModel()->clearCurrentIndex();
}

void showCutOffText(QAbstractItemView* view, QHelpEvent* help)
{
    const QModelIndex index = view->indexAt(help->pos());
    const QRect shown = view->visualRect(index).intersected(view->viewport()->rect());
    if (index.isValid() && view->sizeHintForIndex(index).width() > shown.width())
        QToolTip::showText(help->globalPos(), plainTip(index.data(Qt::DisplayRole).toString()), view->viewport(),
                           shown);
    else
        QToolTip::hideText();
}

} // namespace panetree

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
}

void CViewTree::keyPressEvent(QKeyEvent* event)
{
    panetree::keyPress(
        event, [this](int step) { emit pageKeyPressed(step); }, [&] { QTreeWidget::keyPressEvent(event); });
}

void CViewTree::focusInEvent(QFocusEvent* event)
{
    panetree::focusIn(this, [&] { QTreeWidget::focusInEvent(event); });
}

void CViewTree::mousePressEvent(QMouseEvent* event)
{
    if (!opensOnClick_) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->accept(); // the menu acts on the entry under the pointer, unselected
        return;
    }
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    {
        // The press still moves the selection, but the click alone opens:
        // a selection signal here would open the same entry a second time.
        const QSignalBlocker quiet(this);
        QTreeWidget::mousePressEvent(event);
    }
    if (item)
        emit entryClicked(item);
}

void CViewTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (opensOnClick_) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CViewTree::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse requests arrive in viewport coordinates.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Keyboard ? nullptr : itemAt(event->pos());
    emit contextMenuAsked(item, event->globalPos());
    event->accept();
}

bool CViewTree::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    panetree::showCutOffText(this, static_cast<QHelpEvent*>(event));
    return true;
}

namespace {

// Draws the rows after the first indented by a tree's indentation, and
// measures them with it, so that a cut-off row is found as in a tree. A row
// is drawn up to the pane's edge, its text cut off there with an ellipsis, as
// a tree's column does: a list would make its rows as wide as the widest.
class IndentedRows : public QStyledItemDelegate {
public:
    IndentedRows(int indent, QObject* parent) : QStyledItemDelegate(parent), indent_(indent) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        if (index.row() > 0)
            shifted.rect.setLeft(shifted.rect.left() + indent_);
        if (const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget))
            shifted.rect.setRight(std::min(shifted.rect.right(), view->viewport()->rect().right()));
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.row() > 0)
            size.rwidth() += indent_;
        return size;
    }

private:
    int indent_;
};

} // namespace

CChapterList::CChapterList(QWidget* parent) : QListView(parent)
{
    // A tree's indentation in this style: what the rows under a root take.
    const int indent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    setItemDelegate(new IndentedRows(indent > 0 ? indent : 20, this));
    // The small icons of a tree, not a list's larger ones.
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(icon, icon));
    // Rows end at the pane's edge (IndentedRows): nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CChapterList::keyPressEvent(QKeyEvent* event)
{
    panetree::keyPress(
        event, [this](int step) { emit pageKeyPressed(step); }, [&] { QListView::keyPressEvent(event); });
}

void CChapterList::focusInEvent(QFocusEvent* event)
{
    panetree::focusIn(this, [&] { QListView::focusInEvent(event); });
}

void CChapterList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = event->reason() == QContextMenuEvent::Keyboard ? QModelIndex() : indexAt(event->pos());
    emit contextMenuAsked(index, event->globalPos());
    event->accept();
}

bool CChapterList::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    panetree::showCutOffText(this, static_cast<QHelpEvent*>(event));
    return true;
}
