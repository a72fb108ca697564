#pragma once
// CViewTree: the tree of the bookshelf and chapter panes. Page keys pressed in
// it turn the page of the reading view and give that view the focus back, so
// that the reader never has to click into the page to read on. An item cut
// off at the pane's edge shows its whole text in a tooltip, which, like every
// tooltip, stays above the other windows.

#include <QTreeWidget>

class CViewTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CViewTree(QWidget* parent = nullptr);

signals:
    // A context menu was asked for at globalPos. item is the item on the row
    // under the mouse; none for the keyboard's menu key or below the items.
    void contextMenuAsked(QTreeWidgetItem* item, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
