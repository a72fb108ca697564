#pragma once
// The reading view as assistive technology (a screen reader over AT-SPI) sees
// it: a read-only document whose text is the page on screen, its display lines
// as laid out joined by line feeds, with a caret that a page change puts back
// at the top. An empty page (no book, the end of the book) reads as the
// message it shows. Character boxes come from the layout's own glyph widths,
// so they match where the lines are drawn.

#include <QAccessibleWidget>

class CPaivoView;
class PageRenderer;

class PaivoViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PaivoViewAccessible(CPaivoView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    // Text: the page, read-only, no selection.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {} // the whole page is always in view
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    // The renderer of the view's reader.
    const PageRenderer& shownPage() const;
    // Index of the display line holding offset (its line feed included), or -1.
    int lineAt(int offset) const;
    // Offset of the first unit of display line i.
    int lineStart(int i) const;

    int caret_ = 0;
};

// Makes Qt give every reading view the interface above; once per process.
void installReadingViewAccessibility();
