#pragma once
// Day and night colours of the pane trees: black on white, or white on black.

#include <QPalette>
#include <QTreeWidget>

inline void applyTreeColours(QTreeWidget* tree, bool night)
{
    QPalette p = tree->palette();
    p.setColor(QPalette::Text, night ? Qt::white : Qt::black);
    p.setColor(QPalette::Base, night ? Qt::black : Qt::white);
    // The styles draw the expand arrows in the window-text (or button-text)
    // colour: they must stand out from the base like the text does.
    p.setColor(QPalette::WindowText, night ? Qt::white : Qt::black);
    p.setColor(QPalette::ButtonText, night ? Qt::white : Qt::black);
    tree->setPalette(p);
}
