#include "render/PageRenderer.h"

namespace {
PageRenderer* instance = nullptr;
}

PageRenderer& pageRenderer()
{
    if (!instance)
        instance = new PageRenderer;
    return *instance;
}

void releasePageRenderer()
{
    delete instance;
    instance = nullptr;
}

void PageRenderer::resetPosition()
{
    progress = 0.0f;
    pageStart = 0;
    pageEnd = 0;
}

void PageRenderer::layoutPage(bool advance)
{
    if (advance)
        pageStart = pageEnd;
}
