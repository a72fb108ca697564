#include "ui/FileView.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "store/BookList.h"
#include "ui/Dialogs.h"
#include "ui/TreeColours.h"
#include "ui/ViewTree.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace {

const char* const kFavouritesBranch = "我的收藏";
const char* const kHistoryBranch = "打开记录";
const char* const kMenuTitle = "左键菜单";

QString u8(const char* s) { return QString::fromUtf8(s); }

int entryIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

} // namespace

CFileView::CFileView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    reader_.events().subscribe(this);
    tree_ = new CViewTree;
    tree_->setObjectName("bookshelfTree");
    setChild(tree_);
    // Day mode keeps the system colours until the first switch.
    if (reader_.config().nightMode)
        applyColours(true);
    tree_->setOpensOnClick(true);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CFileView::onCurrentItemChanged);
    connect(tree_, &CViewTree::entryClicked, this, &CFileView::openEntry);
    connect(tree_, &CViewTree::contextMenuAsked, this, &CFileView::showContextMenu);
    reader_.shelf().loadBookList();
    refresh();
}

CFileView::~CFileView() { reader_.events().unsubscribe(this); }

QTreeWidget* CFileView::tree() const { return tree_; }

void CFileView::applyColours(bool night) { applyTreeColours(tree_, night); }

void CFileView::refresh()
{
    const QIcon branchIcon(QStringLiteral(":/icons/branch.png"));
    const QIcon bookIcon(QStringLiteral(":/icons/book.png"));
    auto addBranch = [&](const char* text, const bs::listQ<BOOKLST>& entries) {
        auto* branch = new QTreeWidgetItem(QStringList(u8(text)));
        branch->setIcon(0, branchIcon);
        branch->setData(0, Qt::UserRole, 0);
        QFont bold = branch->font(0);
        bold.setBold(true);
        branch->setFont(0, bold);
        for (auto* n = entries.head(); n; n = n->next) {
            auto* item = new QTreeWidgetItem(branch, QStringList(toQString(n->value.title)));
            item->setIcon(0, bookIcon);
            item->setData(0, Qt::UserRole, n->value.id);
        }
        tree_->addTopLevelItem(branch);
        return branch;
    };
    // A rebuild is no selection: the tree's signals stay quiet meanwhile.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    const BookList& list = reader_.shelf();
    QTreeWidgetItem* favourites = addBranch(kFavouritesBranch, list.favourites);
    QTreeWidgetItem* history = addBranch(kHistoryBranch, list.history);
    favourites->setExpanded(true);
    history->setExpanded(true);
}

void CFileView::onCurrentItemChanged(QTreeWidgetItem* current) { openEntry(current); }

void CFileView::openEntry(QTreeWidgetItem* item)
{
    const int id = entryIdOf(item);
    if (id <= 0)
        return; // nothing selected, or a branch
    const bs::wstring path = reader_.shelf().pathForId(id);
    if (path.empty())
        return;
    // Opened once the tree has finished with the selection: a successful open
    // rebuilds this tree, which must not happen under the tree's own feet.
    QTimer::singleShot(0, this, [this, path] { reader_.book().startOpening(path); });
}

// ---- Context menu -----------------------------------------------------------------

void CFileView::showContextMenu(QTreeWidgetItem* item, const QPoint& globalPos)
{
    // The item under the mouse is remembered for the commands, not selected.
    menuItem_ = item ? QPersistentModelIndex(tree_->indexFromItem(item)) : QPersistentModelIndex();
    tree_->setFocus(Qt::PopupFocusReason);

    QMenu menu(u8(kMenuTitle), this);
    menu.setObjectName("bookshelfMenu");
    const bool hasItem = menuItem_.isValid();
    struct Entry {
        const char* text;
        Command id;
        void (CFileView::*slot)();
        bool needsItem;
    };
    const Entry entries[] = {
        {"添加新书", AddBook, &CFileView::addBookCommand, false},
        {"收藏", MakeFavourite, &CFileView::favouriteCommand, true},
        {"删除", Remove, &CFileView::removeCommand, true},
        {"文件信息", FileInfo, &CFileView::fileInfoCommand, true},
        {"清空记录", ClearHistory, &CFileView::clearHistoryCommand, false},
        {"清空收藏", ClearFavourites, &CFileView::clearFavouritesCommand, false},
    };
    for (const Entry& e : entries) {
        QAction* a = menu.addAction(u8(e.text), this, e.slot);
        a->setData(int(e.id));
        a->setEnabled(hasItem || !e.needsItem);
    }
    menu.exec(globalPos);
}

int CFileView::menuEntryId() const { return menuItem_.isValid() ? menuItem_.data(Qt::UserRole).toInt() : 0; }

void CFileView::showNoItemMessage() { QMessageBox::information(this, u8("提示"), u8("没有选中项"), QMessageBox::Ok); }

// ---- Commands -------------------------------------------------------------------

void CFileView::addBookCommand()
{
    const QString path = QFileDialog::getOpenFileName(this, u8("打开书籍"), QString(), QStringLiteral("(*.txt *.btx)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        reader_.book().startOpening(toWide(path));
}

void CFileView::favouriteCommand()
{
    if (!menuItem_.isValid())
        return showNoItemMessage();
    const int id = menuEntryId();
    if (id <= BookList::kFirstHistoryId)
        return; // a favourite already, or a branch
    reader_.shelf().addToFavourites(reader_.shelf().pathForId(id));
    refresh();
}

void CFileView::removeCommand()
{
    if (!menuItem_.isValid())
        return showNoItemMessage();
    const int id = menuEntryId();
    if (id <= 0)
        return;
    BookList& list = reader_.shelf();
    const bs::wstring path = list.pathForId(id);
    if (id >= BookList::kFirstHistoryId)
        list.removeFromHistory(path);
    else
        list.removeFromFavourites(path);
    // Only this row goes; the rest of the tree stays as it is. Should the row
    // be the current one, the tree's move to a neighbour opens nothing.
    const QSignalBlocker quiet(tree_);
    delete tree_->itemFromIndex(menuItem_);
}

void CFileView::fileInfoCommand()
{
    if (!menuItem_.isValid())
        return showNoItemMessage();
    const int id = menuEntryId();
    if (id > 0)
        showFileInfoDialog(reader_, this, reader_.shelf().pathForId(id));
}

void CFileView::clearHistoryCommand()
{
    reader_.shelf().clearHistory();
    refresh();
}

void CFileView::clearFavouritesCommand()
{
    reader_.shelf().clearFavourites();
    refresh();
}
