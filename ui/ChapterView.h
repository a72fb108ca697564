#pragma once
// CChapterView: the chapter pane. The current book's title at the root and
// one item per chapter under it. A selection in the list moves the reader to
// that chapter; after every page layout the pane selects the chapter that
// holds the page's end. Each direction would set off the other, so each side
// ignores the other once, for 200 ms, after it acted.

#include "platform/qt/PaneFrame.h"
#include "session/ReaderEvents.h"

#include <cstdint>
#include <utility>
#include <vector>

class Reader;
class CViewTree;
class QTreeWidget;
class QTreeWidgetItem;

class CChapterView : public PaneFrame, private ReaderListener {
    Q_OBJECT
public:
    // The items of the context menu (the action's data). None of them does
    // anything in this pane.
    enum Command : int {
        Open = 136,
        OpenWith = 137,
        Compile = 138,
        Cut = 57635,
        Copy = 57634,
        Delete = 57632,
        Properties = 135,
    };

    // How long each side ignores the other after it acted.
    static constexpr uint32_t kGuardMs = 200;
    // Chapter items made at once; a longer list is filled in steps of this
    // many, each in an event of its own.
    static constexpr uint32_t kFillStep = 5000;

    explicit CChapterView(Reader& reader, QWidget* parent = nullptr);
    ~CChapterView() override;

    // Rebuilds the tree from the current book's title and chapter list; no
    // item is selected afterwards.
    void FillChapters();
    // Selects the last chapter that starts before position while a later one
    // starts at or after it (position is the page's end). Leaves the
    // selection alone when the page lies in the last chapter.
    void SelectChapterAt(int position);
    // Day or night colours of the tree.
    void applyColours(bool night);

    QTreeWidget* tree() const;

protected:
    // A click on the pane's border around the tree does nothing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    Reader& reader_;

    // The list follows the book and its chapter rules; the selection follows
    // the page.
    void bookOpened() override;
    void chaptersChanged() override { FillChapters(); }
    void positionChanged() override;
    void onCurrentItemChanged(QTreeWidgetItem* current);
    void showContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    // Appends items for the next count chapters under root.
    void addChapterItems(QTreeWidgetItem* root, uint32_t count);
    // The next step of a fill in steps, unless a newer fill replaced it.
    void continueFill(uint64_t generation);
    // Frees a list taken out of the tree a slice per pass of the event loop:
    // a hundred thousand items take tens of milliseconds.
    static void disposeInSteps(QTreeWidgetItem* root);

    CViewTree* tree_ = nullptr;
    // One entry per chapter item in chapter order: (start offset, item), so
    // the follow step finds its chapter by a binary search.
    std::vector<std::pair<int, QTreeWidgetItem*>> chapterItems_;
    bool followGuard_ = false; // the pane selected an item to follow the reader
    uint32_t followTime_ = 0;
    bool jumpGuard_ = false; // a selection in the list moved the reader
    uint32_t jumpTime_ = 0;
    uint64_t fillGeneration_ = 0; // counts the fills
    int pendingFollow_ = -1;      // a follow waiting for its chapter's item
};
