#pragma once
// PageRenderer: lays out and paints the page of the current book and keeps the
// reading position. (Layout and painting arrive with the renderer; for now it
// holds the position that opening a book resets and restores.)

#include "foundation/bs/String.h"

class PageRenderer {
public:
    bs::wstring windowTitle;
    int pageStart = 0;
    int pageEnd = 0;
    float progress = 0.0f;

    void resetPosition();
    void layoutPage(bool advance);
};

PageRenderer& pageRenderer();
void releasePageRenderer();
