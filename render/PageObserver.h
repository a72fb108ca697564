#pragma once
// What a PageRenderer tells the layer above it: a page was laid out (the
// status line and the chapter selection follow it), and a new body font was
// chosen (the settings are saved). The session implements it; tools and tests
// may leave it unset.

class PageRenderer;

class PageObserver {
public:
    virtual ~PageObserver() = default;
    // After a page with lines was laid out; renderer.statusText() is its
    // status line.
    virtual void pageLaidOut(const PageRenderer& renderer) = 0;
    // After the reader accepted a new body font.
    virtual void fontChosen(const PageRenderer& renderer) = 0;
};
