#pragma once
// CViewTree: the tree of the bookshelf and chapter panes. Page keys pressed in
// it are handed on (pageKeyPressed) to turn the page of the reading view and
// give that view the focus back, so that the reader never has to click into
// the page to read on. An item cut
// off at the pane's edge shows its whole text in a tooltip, which, like every
// tooltip, stays above the other windows.

#include <QTreeWidget>

class CViewTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CViewTree(QWidget* parent = nullptr);

    // The bookshelf's way with the mouse: a left click on an entry asks for it
    // to be opened (entryClicked), also when it is the current one already;
    // the right button never selects; a double click adds nothing to the click
    // before it, whose open may already have rebuilt the tree under the
    // pointer. The chapter pane keeps the plain tree's selection by mouse.
    void setOpensOnClick(bool on) { opensOnClick_ = on; }

signals:
    // A page key was pressed in the tree: step +1 for the next page, -1 for
    // the one before, 0 to give the page the focus back.
    void pageKeyPressed(int step);
    // With opensOnClick: the left button went down on item.
    void entryClicked(QTreeWidgetItem* item);
    // A context menu was asked for at globalPos. item is the item on the row
    // under the mouse; none for the keyboard's menu key or below the items.
    void contextMenuAsked(QTreeWidgetItem* item, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool opensOnClick_ = false;
};
