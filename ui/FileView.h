#pragma once
// CFileView: the bookshelf pane. Favourites "我的收藏" and the history
// "打开记录" as two branches of a tree, newest first; selecting a book opens it.
// The context menu "左键菜单" adds a book, makes a history entry a favourite,
// removes an entry, clears either list and shows an entry's file information.

#include "platform/qt/PaneFrame.h"
#include "session/ReaderEvents.h"

#include <QPersistentModelIndex>

class Reader;
class CViewTree;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class CFileView : public PaneFrame, private ReaderListener {
    Q_OBJECT
public:
    // Context menu commands (the action's data).
    enum Command : int {
        AddBook = 32780,
        MakeFavourite = 32781,
        Remove = 32782,
        ClearHistory = 32783,
        ClearFavourites = 32784,
        FileInfo = 32796,
    };

    // Loads the book list and shows it.
    explicit CFileView(Reader& reader, QWidget* parent = nullptr);
    ~CFileView() override;

    // Rebuilds the tree from the book list; no item is selected afterwards.
    void refresh();
    // Day or night colours of the tree.
    void applyColours(bool night);

    QTreeWidget* tree() const;

public slots:
    void addBookCommand();
    void favouriteCommand();
    void removeCommand();
    void fileInfoCommand();
    void clearHistoryCommand();
    void clearFavouritesCommand();

private:
    Reader& reader_;

    // A book opened is in the history now.
    void bookOpened() override { refresh(); }
    void onCurrentItemChanged(QTreeWidgetItem* current);
    // Opens the entry of item once the tree has finished with the event.
    void openEntry(QTreeWidgetItem* item);
    void showContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    // The entry identifier of the item the last context menu was opened on;
    // 0 when there is none (menu key, no item, or the item is gone).
    int menuEntryId() const;
    // "没有选中项", for an item command without an item.
    void showNoItemMessage();

    CViewTree* tree_ = nullptr;
    // Follows the item across nothing: a rebuild or the delete command makes
    // it invalid, so a command never reaches a deleted item.
    QPersistentModelIndex menuItem_;
};
