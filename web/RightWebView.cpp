#include "web/RightWebView.h"

CRightWebView::CRightWebView(QWidget* parent) : PaneFrame(parent)
{
    auto* page = new QWidget;
    page->setObjectName("webPage");
    setChild(page);
}

void CRightWebView::refreshForCurrentBook() {}
