#include "ui/ChapterView.h"

#include "store/AppConfig.h"
#include "ui/TreeColours.h"

#include <QTreeWidget>

CChapterView::CChapterView(QWidget* parent) : PaneFrame(parent)
{
    tree_ = new QTreeWidget;
    tree_->setObjectName("chapterTree");
    tree_->setHeaderHidden(true);
    setChild(tree_);
    applyColours(appConfig().nightMode != 0);
}

void CChapterView::FillChapters() {}

void CChapterView::SelectChapterAt(int) {}

void CChapterView::applyColours(bool night) { applyTreeColours(tree_, night); }
