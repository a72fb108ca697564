#pragma once
// CChapterView: the chapter pane, the current book's chapters as a tree that
// follows the reader and jumps on selection.

#include "ui/PaneFrame.h"

class QTreeWidget;

class CChapterView : public PaneFrame {
    Q_OBJECT
public:
    explicit CChapterView(QWidget* parent = nullptr);

    // Rebuilds the tree from the current book's title and chapter list.
    void FillChapters();
    // Selects the chapter that holds a text offset.
    void SelectChapterAt(int position);
    // Day or night colours of the tree.
    void applyColours(bool night);

    QTreeWidget* tree() const { return tree_; }

private:
    QTreeWidget* tree_ = nullptr;
};
