#pragma once
// The page on screen as text: what assistive technology reads, and what the
// view announces when it changes.

#include <QString>

class PageRenderer;

// The page's lines joined by line feeds; the centred message when the page
// has no lines.
QString shownPageText(const PageRenderer& renderer);
