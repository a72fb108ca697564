#pragma once
// CFileView: the bookshelf pane, "我的收藏" and "打开记录" as a tree.

#include "ui/PaneFrame.h"

class QTreeWidget;

class CFileView : public PaneFrame {
    Q_OBJECT
public:
    explicit CFileView(QWidget* parent = nullptr);

    // Rebuilds the tree from the book list.
    void refresh();
    // Day or night colours of the tree.
    void applyColours(bool night);

    QTreeWidget* tree() const { return tree_; }

private:
    QTreeWidget* tree_ = nullptr;
};
