#pragma once
// The trees of the bookshelf and chapter panes. Page keys pressed in either
// are handed on (pageKeyPressed) to turn the page of the reading view and
// give that view the focus back, so that the reader never has to click into
// the page to read on. An item cut off at the pane's edge shows its whole
// text in a tooltip, which, like every tooltip, stays above the other
// windows. The focus alone never makes an item current.
//
// CViewTree (the bookshelf) is a tree that holds its items; CChapterList is
// a list over a model, so that a book of a hundred thousand chapters costs
// the pane no object, and next to no memory, per chapter.

#include <QListView>
#include <QTreeWidget>

#include <functional>

namespace panetree {

// A key pressed in a pane's tree: emits the page step it stands for through
// step, then hands it to the tree (base) unless it is the reader's alone.
void keyPress(QKeyEvent* event, const std::function<void(int)>& step, const std::function<void()>& base);
// The tree gets the focus (base): without a current item it makes none.
void focusIn(QAbstractItemView* view, const std::function<void()>& base);
// A tooltip event on view's viewport: the item under it shows its whole text
// when the pane cuts it off, and no tooltip otherwise.
void showCutOffText(QAbstractItemView* view, QHelpEvent* help);

} // namespace panetree

class CViewTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CViewTree(QWidget* parent = nullptr);

    // The bookshelf's way with the mouse: a left click on an entry asks for it
    // to be opened (entryClicked), also when it is the current one already;
    // the right button never selects; a double click adds nothing to the click
    // before it, whose open may already have rebuilt the tree under the
    // pointer.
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

// The chapter pane's list: the keys, tooltips and menus of CViewTree over a
// model, with the plain view's selection by mouse. Rows from the second on
// are indented under the first, as a tree shows items under their root.
class CChapterList : public QListView {
    Q_OBJECT
public:
    explicit CChapterList(QWidget* parent = nullptr);

signals:
    void pageKeyPressed(int step);
    // index: the row under the mouse; invalid for the keyboard's menu key or
    // below the rows.
    void contextMenuAsked(const QModelIndex& index, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
