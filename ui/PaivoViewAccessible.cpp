/*
 * Exposes the reading view to assistive technology as a read-only, multi-line document. A factory,
 * installed once, builds the interface for each CPaivoView widget, and every answer is read afresh
 * from the renderer of the view's reader. Text offsets count each shown line's units plus one for
 * the line feed after it; lineStart and lineAt turn offsets into lines and back, and the
 * line-boundary queries are built on them. Geometry goes from offsets to screen rectangles through
 * the renderer's line space and back again. The caret is kept here, and the selection is always
 * reported as empty.
 */
#include "ui/PaivoViewAccessible.h"

#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "ui/PageText.h"
#include "ui/PaivoView.h"

#include <algorithm>

namespace {

// The accessible name reported for QAccessible::Name.
const char kName[] = "正文";

// Answers only for widgets whose class name is CPaivoView; returning nullptr lets Qt fall back to
// its other factories.
QAccessibleInterface* readingViewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CPaivoView") && object && object->isWidgetType())
        return new PaivoViewAccessible(static_cast<CPaivoView*>(object));
    return nullptr;
}

} // namespace

void installReadingViewAccessibility()
{
    // The flag keeps the factory from being installed more than once, however often this is
    // called.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(readingViewFactory);
}

PaivoViewAccessible::PaivoViewAccessible(CPaivoView* view) : QAccessibleWidget(view, QAccessible::Document) {}

const PageRenderer& PaivoViewAccessible::shownPage() const
{
    // The cast holds because the factory creates this interface only for CPaivoView widgets.
    return static_cast<CPaivoView*>(widget())->reader().renderer();
}

void* PaivoViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The object itself serves as the text interface, so screen readers can read the page; other
    // interface types go to the widget base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State PaivoViewAccessible::state() const
{
    // Keeps the widget's own state and marks it read-only, multi-line and focusable, as a text
    // document.
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.focusable = true;
    return s;
}

QString PaivoViewAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return QString::fromUtf8(kName);
    case QAccessible::Description: {
        // Progress, title and chapter: the reading status line.
        const PageRenderer& renderer = shownPage();
        // With no lines on the page, the description is empty rather than a status line for
        // nothing.
        return renderer.lines.empty() ? QString() : toQString(renderer.statusText());
    }
    default:
        return QAccessibleWidget::text(type);
    }
}

// ---- Text ------------------------------------------------------------------------

QString PaivoViewAccessible::text(int startOffset, int endOffset) const
{
    // Start is clamped to [0, size], a negative end means the end of the page, and end never falls
    // before start; with 10 characters, (8, -1) gives characters 8 and 9, and (12, 3) gives an
    // empty string.
    const QString page = shownPageText(shownPage());
    const int from = std::clamp(startOffset, 0, int(page.size()));
    const int to = endOffset < 0 ? int(page.size()) : std::clamp(endOffset, from, int(page.size()));
    return page.mid(from, to - from);
}

// Builds the page text anew on each call, so the count follows the page as it changes.
int PaivoViewAccessible::characterCount() const { return int(shownPageText(shownPage()).size()); }

// With the lines "ab" and "cde", lineStart gives 0, 3 and 7 for i = 0, 1 and 2; any i past the
// last line gives the total.
int PaivoViewAccessible::lineStart(int i) const
{
    const auto& lines = shownPage().lines;
    int start = 0;
    for (int j = 0; j < i && j < int(lines.count()); ++j)
        start += int(lines[uint32_t(j)].text.length()) + 1;
    return start;
}

int PaivoViewAccessible::lineAt(int offset) const
{
    const auto& lines = shownPage().lines;
    if (lines.empty() || offset < 0)
        return -1;
    int start = 0;
    for (uint32_t i = 0; i < lines.count(); ++i) {
        start += int(lines[i].text.length()) + 1; // past the line feed
        if (offset < start)
            return int(i);
    }
    return offset == start - 1 ? int(lines.count()) - 1 : -1; // the end of the text
}

QString PaivoViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                          int* endOffset) const
{
    // Only line boundaries on a page with lines are answered here; the others use Qt's default
    // walk over text().
    if (boundary != QAccessible::LineBoundary || shownPage().lines.empty())
        return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    // Both outputs are already -1, so a miss reports no range.
    const int line = lineAt(offset);
    if (line < 0)
        return QString();
    // A line reaches over its line feed, as display lines do in text widgets.
    *startOffset = lineStart(line);
    *endOffset = std::min(lineStart(line + 1), characterCount());
    // The end is capped at characterCount, so the range never reaches past the page text.
    return text(*startOffset, *endOffset);
}

QString PaivoViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                              int* endOffset) const
{
    if (boundary != QAccessible::LineBoundary || shownPage().lines.empty())
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    const int line = lineAt(offset);
    // The first line, or an offset on no line, has nothing before it.
    return line > 0 ? textAtOffset(lineStart(line - 1), boundary, startOffset, endOffset) : QString();
}

QString PaivoViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                                             int* endOffset) const
{
    if (boundary != QAccessible::LineBoundary || shownPage().lines.empty())
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    const int line = lineAt(offset);
    // The last line, or an offset on no line, has nothing after it.
    if (line < 0 || line + 1 >= int(shownPage().lines.count()))
        return QString();
    return textAtOffset(lineStart(line + 1), boundary, startOffset, endOffset);
}

// The page may have shrunk since the caret was set, so the caret is capped at the current length.
int PaivoViewAccessible::cursorPosition() const { return std::min(caret_, characterCount()); }

void PaivoViewAccessible::setCursorPosition(int position) { caret_ = std::clamp(position, 0, characterCount()); }

// Reports an empty range at 0 for any index; the view's own selection is not passed on here.
void PaivoViewAccessible::selection(int, int* startOffset, int* endOffset) const { *startOffset = *endOffset = 0; }

QString PaivoViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // One run without attributes over the whole page.
    const int count = characterCount();
    // The offset equal to count, the end of the text, still belongs to the run.
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

// ---- Geometry ----------------------------------------------------------------------

QRect PaivoViewAccessible::characterRect(int offset) const
{
    const PageRenderer& renderer = shownPage();
    const int line = lineAt(offset);
    if (line < 0)
        return QRect();
    const CLine& shown = renderer.lines[uint32_t(line)];
    const bs::wstring& units = shown.text;
    const int column = offset - lineStart(line);
    // An offset on the line feed is clamped to the line's length, which gives a zero-width
    // rectangle at the line's end.
    const uint32_t k = column < int(units.length()) ? uint32_t(column) : units.length();
    const int x = renderer.unitX(shown, k);
    const int width = k < units.length() ? renderer.unitX(shown, k + 1) - x : 0;
    const int top = renderer.lineY(shown, uint32_t(line));
    // Built in line space from unit x-positions and the line's top, then turned into view space
    // and finally into global screen coordinates.
    const platform::Rect r = renderer.toViewSpace(platform::Rect{x, top, x + width, top + renderer.lineHeight});
    return QRect(widget()->mapToGlobal(QPoint(r.left, r.top)), QSize(r.right - r.left, r.bottom - r.top));
}

int PaivoViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const PageRenderer& renderer = shownPage();
    QPoint local = widget()->mapFromGlobal(point);
    int lx = local.x(), ly = local.y();
    renderer.toLineSpace(lx, ly); // vertical columns as lines across the page
    local = QPoint(lx, ly);
    // Points above the margin, on an empty page or with no line height hit no character.
    if (renderer.lines.empty() || renderer.lineHeight <= 0 || local.y() < renderer.margin)
        return -1;
    // The line whose band holds the point (typeset lines may stand apart).
    int line = -1;
    const int column = renderer.columnAtX(local.x());
    // Only lines in the point's column are tested, so lines in other columns with the same y are
    // not matched.
    for (uint32_t i = 0; i < renderer.lines.count(); ++i) {
        if (renderer.columnOf(renderer.lines[i]) != column)
            continue;
        const int top = renderer.lineY(renderer.lines[i], i);
        if (local.y() >= top && local.y() < top + renderer.lineHeight) {
            line = int(i);
            break;
        }
    }
    if (line < 0)
        return -1;
    const CLine& shown = renderer.lines[uint32_t(line)];
    const int unit = renderer.unitAtX(shown, local.x());
    // A point past the last unit of a line, which would fall on the line feed, gives -1.
    return unit >= 0 && unit < int(shown.text.length()) ? lineStart(line) + unit : -1;
}
