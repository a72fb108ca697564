#pragma once
// CBookmarkView: the bookmarks pane, tabbed with the chapter pane. The
// bookmarks of the book on screen in text order, each by its name (or the
// page's first characters) with its chapter; a click goes there (a jump the
// way back returns from); its menu renames and deletes.

#include "platform/qt/PaneFrame.h"
#include "session/ReaderEvents.h"

class Reader;
class QTreeWidget;
class QTreeWidgetItem;

class CBookmarkView : public PaneFrame, private ReaderListener {
    Q_OBJECT
public:
    explicit CBookmarkView(Reader& reader, QWidget* parent = nullptr);
    ~CBookmarkView() override;

    // Rebuilds the list from the session's bookmarks.
    void refresh();
    // Day or night colours of the list.
    void applyColours(bool night);

    QTreeWidget* tree() const { return tree_; }

private:
    Reader& reader_;

    void bookOpened() override { refresh(); }
    void bookmarksChanged() override { refresh(); }
    void showContextMenu(const QPoint& pos);

    QTreeWidget* tree_ = nullptr;
};
