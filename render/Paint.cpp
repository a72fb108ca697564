// Painting the page with its decorations, and publishing the status line.
// Positions come from margin and lineHeight only: nothing is measured while
// painting, except the runs of a line that a decoration marks (see
// paintMarkedLine).

#include "render/PageRenderer.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/Decorations.h"
#include "render/PageObserver.h"

#include <algorithm>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

const char16_t kEndMessage[] = u"这个TXT结束了";
const char16_t kOpenMessage[] = u"<点击打开TXT>";
// A book whose page waits for its text to load (read again in another
// encoding, or its place not loaded yet): not its end.
const char16_t kLoadingMessage[] = u"正在载入…";
// The message cell the design centres, whatever the message and the font.
constexpr int kMessageWidth = 242;
constexpr int kMessageHeight = 36;

const char16_t kStatusProgress[] = u"进度:";
const char16_t kStatusTitle[] = u",  书名:";
const char16_t kStatusChapter[] = u",  章节名:";

int saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v); }

// "%4.2f%%" of a progress value, as UTF-16 (the figure is ASCII).
bs::wstring percentText(float progress)
{
    char ascii[64];
    const int n = std::snprintf(ascii, sizeof ascii, "%4.2f%%", double(progress));
    bs::wstring text;
    for (int i = 0; i < n && i < int(sizeof ascii) - 1; ++i)
        text.append(char16_t(ascii[i]));
    return text;
}

using MarkLayers = std::vector<std::vector<TextMark>>;

// Moves each layer's cursor past the marks that end at or before from (they
// are behind for good) and tells whether a mark then starts before `before`.
bool marksMeet(const MarkLayers& layers, std::vector<size_t>& cursors, int64_t from, int64_t before)
{
    bool meet = false;
    for (size_t d = 0; d < layers.size(); ++d) {
        while (cursors[d] < layers[d].size() && layers[d][cursors[d]].end <= from)
            ++cursors[d];
        meet = meet || (cursors[d] < layers[d].size() && layers[d][cursors[d]].start < before);
    }
    return meet;
}

// The cell colour of text offset p: that of the last layer marking it, else
// back. Offsets are asked for in increasing order: the cursors only move on.
platform::ColorRef cellAt(const MarkLayers& layers, std::vector<size_t>& cursors, int64_t p, platform::ColorRef back)
{
    platform::ColorRef cell = back;
    for (size_t d = 0; d < layers.size(); ++d) {
        size_t& c = cursors[d];
        while (c < layers[d].size() && layers[d][c].end <= p)
            ++c;
        if (c < layers[d].size() && layers[d][c].start <= p)
            cell = layers[d][c].cell;
    }
    return cell;
}

// Draws a line's units in runs of one cell colour each, told each unit's
// colour in turn.
class RunWriter {
public:
    // xs: the line's placing (CLine::xs), or null when its units stand one
    // after the other.
    RunWriter(platform::DeviceContext& dc, const bs::wstring& units, const int* xs, int x, int y,
              platform::ColorRef back)
        : dc_(dc), units_(units), xs_(xs), x_(x), y_(y), cell_(back)
    {
    }
    void unit(platform::ColorRef cell)
    {
        if (cell != cell_) {
            flush(next_);
            cell_ = cell;
        }
        ++next_;
    }
    void finish() { flush(units_.length()); }

private:
    void flush(uint32_t runEnd)
    {
        if (runEnd == runStart_)
            return;
        const char16_t* run = units_.data() + runStart_;
        const uint32_t n = runEnd - runStart_;
        dc_.setBackgroundColor(cell_);
        if (xs_) {
            dc_.textOutPlaced(x_, y_, run, n, xs_ + runStart_);
            runStart_ = runEnd;
            return;
        }
        dc_.textOut(x_, y_, run, n);
        // The next run starts where this one's glyphs end as drawn: the sum
        // of the layout's per-unit widths can differ from the shaped advance
        // (a character from another face, kerning).
        if (runEnd < units_.length())
            x_ = saturate(int64_t(x_) + dc_.textExtent(run, n).cx);
        runStart_ = runEnd;
    }

    platform::DeviceContext& dc_;
    const bs::wstring& units_;
    const int* xs_;
    int x_;
    const int y_;
    platform::ColorRef cell_;
    uint32_t runStart_ = 0;
    uint32_t next_ = 0;
};

} // namespace

platform::ColorRef PageRenderer::markCell(const std::vector<std::vector<TextMark>>& layers,
                                          std::vector<size_t>& cursors, int64_t p) const
{
    return cellAt(layers, cursors, p, backColor);
}

int PageRenderer::lineX(const CLine& line) const { return saturate(int64_t(margin) + line.x); }

int PageRenderer::columnOf(const CLine& line) const
{
    return columns > 1 && columnStep > 0 ? std::min(columns - 1, std::max(0, line.x / columnStep)) : 0;
}

int PageRenderer::columnAtX(int x) const
{
    if (columns < 2 || columnStep <= 0)
        return 0;
    // The gutter's middle divides the pages.
    const int64_t gutter = int64_t(columnStep) - lineWidth;
    const int64_t from = int64_t(x) - margin + gutter / 2;
    return int(std::min<int64_t>(columns - 1, std::max<int64_t>(0, from / columnStep)));
}

const int* PageRenderer::placed(const CLine& line)
{
    return line.xs.count() == line.text.length() + 1 ? line.xs.begin() : nullptr;
}

int PageRenderer::unitX(const CLine& line, uint32_t k) const
{
    if (const int* xs = placed(line))
        return saturate(int64_t(lineX(line)) + xs[k <= line.text.length() ? k : line.text.length()]);
    int64_t x = lineX(line);
    for (uint32_t i = 0; i < k && i < line.text.length(); ++i)
        x += glyphWidth(line.text[i]);
    return saturate(x);
}

int PageRenderer::unitAtX(const CLine& line, int x) const
{
    int64_t right = lineX(line);
    if (x < right)
        return -1;
    const int* xs = placed(line);
    for (uint32_t i = 0; i < line.text.length(); ++i) {
        right = xs ? int64_t(lineX(line)) + xs[i + 1] : right + glyphWidth(line.text[i]);
        if (x < right)
            return int(i);
    }
    return int(line.text.length());
}

void PageRenderer::drawLine(platform::DeviceContext& dc, const CLine& line, int y) const
{
    if (const int* xs = placed(line))
        dc.textOutPlaced(lineX(line), y, line.text.data(), line.text.length(), xs);
    else
        dc.textOut(lineX(line), y, line.text.data(), line.text.length());
}

int PageRenderer::lineY(const CLine& line, uint32_t index) const
{
    return saturate(int64_t(margin) + (line.y >= 0 ? int64_t(line.y) : int64_t(index) * lineHeight) - scrollY);
}

void PageRenderer::addDecoration(const PageDecoration* decoration)
{
    if (decoration && std::find(decorations_.begin(), decorations_.end(), decoration) == decorations_.end())
        decorations_.push_back(decoration);
}

void PageRenderer::removeDecoration(const PageDecoration* decoration)
{
    decorations_.erase(std::remove(decorations_.begin(), decorations_.end(), decoration), decorations_.end());
}

std::vector<std::vector<TextMark>> PageRenderer::pageMarks() const
{
    std::vector<std::vector<TextMark>> layers;
    if (!book_ || lines.empty())
        return layers;
    const int64_t from = lines[0].start;
    const int64_t to = lines[lines.count() - 1].end;
    for (const PageDecoration* decoration : decorations_) {
        std::vector<TextMark> marks;
        decoration->marks(from, to, backColor, marks);
        if (!marks.empty())
            layers.push_back(std::move(marks));
    }
    return layers;
}

void PageRenderer::paint(platform::DeviceContext* dc)
{
    if (!dc)
        return;
    dc->setBackgroundColor(backColor);
    dc->fillRect(clientRect, backColor);
    dc->setTextColor(textColor);
    if (lines.empty()) {
        paintMessage(*dc);
    } else {
        dc->selectFont(bodyFont);
        const std::vector<std::vector<TextMark>> layers = pageMarks();
        std::vector<size_t> cursors(layers.size(), 0);
        const int64_t viewTop = int64_t(margin) - lineHeight;
        const int64_t viewFoot = int64_t(margin) + viewHeight;
        for (uint32_t i = 0; i < lines.count(); ++i) {
            const CLine& line = lines[i];
            const int y = lineY(line, i);
            if (scrolling && (y <= viewTop || y >= viewFoot))
                continue; // scrolled out of the view
            if (vertical)
                paintVerticalLine(*dc, line, i, layers, cursors);
            else if (layers.empty())
                drawLine(*dc, line, y);
            else
                paintMarkedLine(*dc, line, y, layers, cursors);
        }
        if (scrolling) {
            // The lines cut by the view's top and foot end at the margin and
            // at the progress figure's line.
            dc->fillRect(platform::Rect{clientRect.left, clientRect.top, clientRect.right, margin}, backColor);
            dc->fillRect(platform::Rect{clientRect.left, saturate(viewFoot), clientRect.right, clientRect.bottom},
                         backColor);
        }
        const bs::wstring figure = percentText(progress);
        dc->textOut(margin, saturate(int64_t(clientRect.bottom) - fontHeight - margin), figure.data(), figure.length());
    }
    for (const PageDecoration* decoration : decorations_)
        decoration->drawOver(*dc, clientRect);
}

void PageRenderer::paintMarkedLine(platform::DeviceContext& dc, const CLine& line, int y,
                                   const std::vector<std::vector<TextMark>>& layers, std::vector<size_t>& cursors)
{
    if (!marksMeet(layers, cursors, line.start, line.end)) {
        drawLine(dc, line, y);
        return;
    }
    // Each unit's text position p: a typeset line lists them (offsets);
    // otherwise they are those of [start, end) without line feeds and
    // without U+0000 (never placed).
    RunWriter runs(dc, line.text, placed(line), lineX(line), y, backColor);
    const uint32_t placed = line.text.length();
    if (!line.offsets.empty()) {
        for (uint32_t k = 0; k < placed && k < line.offsets.count(); ++k)
            runs.unit(cellAt(layers, cursors, line.offsets[k], backColor));
    } else {
        const bs::wstring& text = book_->text;
        const int64_t end = line.end < int64_t(text.length()) ? line.end : int64_t(text.length());
        uint32_t k = 0;
        for (int64_t p = line.start; p < end && k < placed; ++p) {
            const char16_t u = text[uint32_t(p)];
            if (u != u'\n' && u != u'\0') {
                runs.unit(cellAt(layers, cursors, p, backColor));
                ++k;
            }
        }
    }
    runs.finish();
    dc.setBackgroundColor(backColor);
}

const char16_t* PageRenderer::pageMessage() const
{
    const bool noBook = !book_ || book_->fileName.empty();
    if (noBook)
        return kOpenMessage;
    return book_->loading() ? kLoadingMessage : kEndMessage;
}

void PageRenderer::paintMessage(platform::DeviceContext& dc)
{
    const char16_t* message = pageMessage();
    const uint32_t length = bs::wstring::lengthOf(message);
    dc.selectFont(messageFont);
    // Signed division truncating toward zero: a narrow view gives -20, not -21.
    const int x = saturate((int64_t(clientRect.right) - clientRect.left - kMessageWidth) / 2);
    const int y = saturate((int64_t(clientRect.bottom) - clientRect.top - kMessageHeight) / 2);
    dc.textOut(x, y, message, length);
}

void PageRenderer::publishStatus()
{
    if (observer_)
        observer_->pageLaidOut(*this);
}

bs::wstring PageRenderer::statusText() const
{
    bs::wstring status(kStatusProgress);
    status.append(percentText(progress));
    status.append(kStatusTitle);
    if (book_)
        status.append(shownText(book_->title));
    // Before the first chapter (and where no title is known) the field is
    // left out rather than shown empty.
    const bs::wstring chapter = book_ ? trimmedTitle(book_->chapters().currentChapterTitle(pageEnd)) : bs::wstring();
    if (!chapter.empty()) {
        status.append(kStatusChapter);
        status.append(shownText(chapter));
    }
    return status;
}
