#include "ui/FileView.h"

#include "store/AppConfig.h"
#include "store/BookList.h"
#include "ui/TreeColours.h"

#include <QTreeWidget>

CFileView::CFileView(QWidget* parent) : PaneFrame(parent)
{
    tree_ = new QTreeWidget;
    tree_->setObjectName("bookshelfTree");
    tree_->setHeaderHidden(true);
    setChild(tree_);
    applyColours(appConfig().nightMode != 0);
    bookList().loadBookList();
}

void CFileView::refresh() {}

void CFileView::applyColours(bool night) { applyTreeColours(tree_, night); }
