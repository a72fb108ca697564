#pragma once
// CRightWebView: the recommended-books pane, pages of the book service for the
// current title.

#include "ui/PaneFrame.h"

class CRightWebView : public PaneFrame {
    Q_OBJECT
public:
    explicit CRightWebView(QWidget* parent = nullptr);

    // Loads the search page of the current book (title, pane width, colour
    // mode), when a book is open.
    void refreshForCurrentBook();
};
