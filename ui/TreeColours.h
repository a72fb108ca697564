#pragma once
// Day and night colours of the pane trees and lists: black on white, or white
// on black.

#include <QAbstractItemView>
#include <QPalette>

inline void applyTreeColours(QAbstractItemView* tree, bool night)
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
