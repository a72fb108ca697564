// Scrolling: the typeset layout's page used as a window onto one column of
// lines that runs on through the whole text. The page starts at the line at
// the view's top, with scrollY pixels of it above the view, and holds lines
// down to the view's foot and one line's height more. Moving down lays the
// page out again from the line the view's top reached; moving up walks the
// lines above the page's first, paragraph by paragraph, as paging back does,
// and lays the page out from the line found. Nothing else is laid out, so a
// move costs a page's layout whatever the book's size.

#include "render/PageLayout.h"

#include "book/BookText.h"
#include "render/ShownParagraph.h"

#include <algorithm>
#include <climits>

void PageLayout::setVisibleEnd()
{
    const uint32_t n = page_.lines.count();
    if (n == 0)
        return;
    const int64_t foot = int64_t(page_.scrollY) + metrics_.viewHeight;
    const int64_t base = page_.lines[0].y;
    uint32_t k = 0; // the last line shown whole (the first one at least)
    while (k + 1 < n && int64_t(page_.lines[k + 1].y) - base + metrics_.lineHeight <= foot)
        ++k;
    page_.pageEnd = k + 1 < n ? page_.lines[k + 1].start : laidEnd_;
}

void PageLayout::relayoutScrolled()
{
    // The page is asked for at a line start: no earlier place asked for
    // applies.
    snappedFrom_ = snappedTo_ = -1;
    scrolledFrom_ = page_.pageStart;
    layoutPage(false);
}

int64_t PageLayout::walkUp(int from, int64_t want, int& top) const
{
    const int64_t gap = int64_t(typeset_.paragraphSpacing) * metrics_.lineHeight / 10;
    int64_t above = 0;
    int pos = from;
    ShownParagraph par;
    while (pos > 0 && above < want) {
        shownParagraphAt(pos - 1, par);
        uint32_t i = par.lineAt(pos - 1) + 1;
        while (i-- > 0 && above < want) {
            const ShownLine& l = par.lines[i];
            if (l.empty())
                continue;
            // The paragraph's last line has the spacing below it.
            const bool spaceBelow = i + 1 == par.lines.size() && par.endsParagraph;
            above += metrics_.lineHeight + (spaceBelow ? gap : 0);
            top = l.start;
        }
        pos = par.start;
    }
    return above;
}

void PageLayout::settleScrolled()
{
    for (;;) {
        const uint32_t n = page_.lines.count();
        if (n < 2)
            return;
        const int64_t base = page_.lines[0].y;
        uint32_t k = 0;
        while (k + 1 < n && int64_t(page_.lines[k + 1].y) - base <= page_.scrollY)
            ++k;
        if (k == 0)
            return;
        page_.scrollY -= int(int64_t(page_.lines[k].y) - base);
        page_.pageStart = page_.lines[k].start;
        relayoutScrolled();
    }
}

int64_t PageLayout::scrollUp(int64_t want)
{
    if (want <= page_.scrollY) {
        page_.scrollY = int(page_.scrollY - want);
        return -want;
    }
    const int first = page_.lines[0].start;
    const int64_t was = page_.scrollY;
    int top = first;
    const int64_t above = walkUp(first, want - was, top);
    int64_t y = 0; // where the view's top goes, from the new first line
    int64_t oldTop = 0;
    if (above > 0) {
        page_.pageStart = top;
        page_.scrollY = 0;
        relayoutScrolled();
        // Where the line that was first stands now.
        oldTop = above;
        for (uint32_t j = 0; j < page_.lines.count(); ++j)
            if (page_.lines[j].start >= first) {
                oldTop = int64_t(page_.lines[j].y) - page_.lines[0].y;
                break;
            }
        y = std::max<int64_t>(0, oldTop + was - want);
    }
    page_.scrollY = int(std::min<int64_t>(y, INT_MAX));
    settleScrolled();
    return y - (oldTop + was);
}

int64_t PageLayout::scrollBy(int64_t pixels)
{
    if (!metrics_.scrolling || pixels == 0)
        return 0;
    const int64_t length = text().length();
    if (page_.lines.empty()) {
        // From the end page only back up, to the text's last lines.
        if (pixels < 0 && page_.pageStart >= length && length > 0) {
            const int end = page_.pageStart;
            typesetPreviousPage();
            return page_.pageStart < end ? -int64_t(metrics_.viewHeight) : 0;
        }
        return 0;
    }
    // The view's foot below the text's last line once it is laid out
    // (negative: above it).
    const auto pastEnd = [this, length]() -> int64_t {
        const uint32_t n = page_.lines.count();
        if (laidEnd_ < length || n == 0)
            return INT64_MIN;
        const int64_t bottom = int64_t(page_.lines[n - 1].y) - page_.lines[0].y + metrics_.lineHeight;
        return int64_t(page_.scrollY) + metrics_.viewHeight - bottom;
    };
    int64_t moved = 0;
    if (pixels > 0) {
        int64_t left = pixels;
        while (left > 0 && !page_.lines.empty()) {
            // At most to the last line laid out (laid out again from there,
            // the page reaches further), and once the text's last line is
            // laid out, until it stands at the view's foot.
            const uint32_t n = page_.lines.count();
            const int64_t lastTop = int64_t(page_.lines[n - 1].y) - page_.lines[0].y;
            int64_t take = std::min(left, lastTop - page_.scrollY);
            const int64_t past = pastEnd();
            if (past != INT64_MIN)
                take = std::min(take, -past);
            if (take <= 0)
                break;
            page_.scrollY = int(page_.scrollY + take);
            moved += take;
            left -= take;
            settleScrolled();
            // Laid out from further down, the text may end above the foot:
            // the view goes back up until it does not.
            const int64_t over = pastEnd();
            if (over > 0) {
                moved += scrollUp(std::min(over, moved));
                break;
            }
        }
    } else {
        moved = scrollUp(pixels == INT64_MIN ? INT64_MAX : -pixels);
    }
    setVisibleEnd();
    pageLaidOut();
    return moved;
}
