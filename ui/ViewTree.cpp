#include "ui/ViewTree.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolTip>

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

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
}

void CViewTree::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Forward keys are the reader's alone: the tree never sees them.
        emit pageKeyPressed(1);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Back keys turn the page and then still move the tree's selection,
        // which acts like any selection in the pane.
        emit pageKeyPressed(-1);
        break;
    case Qt::Key_Escape:
        emit pageKeyPressed(0);
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void CViewTree::focusInEvent(QFocusEvent* event)
{
    // An item view that gets the focus without a current item makes its first
    // item current. Here a new current item opens a book or moves the reader,
    // so the focus alone must not make one.
    if (currentItem()) {
        QTreeWidget::focusInEvent(event);
        return;
    }
    const QSignalBlocker quiet(selectionModel());
    QTreeWidget::focusInEvent(event);
    selectionModel()->clearCurrentIndex();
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
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect shown = visualRect(index).intersected(viewport()->rect());
    if (index.isValid() && sizeHintForIndex(index).width() > shown.width())
        QToolTip::showText(help->globalPos(), plainTip(index.data(Qt::DisplayRole).toString()), viewport(), shown);
    else
        QToolTip::hideText();
    return true;
}
