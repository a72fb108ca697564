#include "ui/BookmarkView.h"

#include "platform/qt/QtText.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "ui/TreeColours.h"

#include <QDateTime>
#include <QInputDialog>
#include <QMenu>
#include <QTreeWidget>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

} // namespace

CBookmarkView::CBookmarkView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    reader_.events().subscribe(this);
    tree_ = new QTreeWidget;
    tree_->setObjectName("bookmarkTree");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(false);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    setChild(tree_);
    if (reader_.config().nightMode)
        applyColours(true);
    // A click goes there, also on the row already selected.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        reader_.session().goToBookmark(size_t(item->data(0, Qt::UserRole).toInt()));
    });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        reader_.session().goToBookmark(size_t(item->data(0, Qt::UserRole).toInt()));
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, &CBookmarkView::showContextMenu);
    refresh();
}

CBookmarkView::~CBookmarkView() { reader_.events().unsubscribe(this); }

void CBookmarkView::applyColours(bool night) { applyTreeColours(tree_, night); }

void CBookmarkView::refresh()
{
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    const std::vector<Bookmark>& marks = reader_.session().bookmarks();
    for (size_t i = 0; i < marks.size(); ++i) {
        const Bookmark& mark = marks[i];
        const QString title = toQString(mark.name.empty() ? mark.excerpt : mark.name);
        auto* item = new QTreeWidgetItem(QStringList(title));
        item->setData(0, Qt::UserRole, int(i));
        // Shown as text, never as markup: it comes from the book.
        item->setToolTip(0, QStringLiteral("%1\n%2")
                                .arg(toQString(mark.chapter), QDateTime::fromSecsSinceEpoch(mark.time).toString(
                                                                  QStringLiteral("yyyy-MM-dd hh:mm")))
                                .toHtmlEscaped());
        tree_->addTopLevelItem(item);
    }
}

void CBookmarkView::showContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (!item)
        return;
    const size_t index = size_t(item->data(0, Qt::UserRole).toInt());
    QMenu menu(this);
    menu.setObjectName("bookmarkMenu");
    QAction* rename = menu.addAction(u8("重命名"));
    QAction* remove = menu.addAction(u8("删除"));
    QAction* chosen = menu.exec(tree_->viewport()->mapToGlobal(pos));
    if (chosen == rename) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, u8("重命名书签"), u8("名称:"), QLineEdit::Normal,
                                                   item->text(0), &ok);
        if (ok)
            reader_.session().renameBookmark(index, toWide(name.trimmed()));
    } else if (chosen == remove) {
        reader_.session().removeBookmark(index);
    }
}
