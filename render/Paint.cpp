// Painting the page and publishing the status line. Positions come
// from margin and lineHeight only: nothing is measured while painting,
// except the runs of a line that holds search hits or text being read aloud
// (see paintMarkedLine).

#include "render/PageRenderer.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "book/Search.h"
#include "render/PageObserver.h"

#include <climits>
#include <cstdlib>
#include <cstdio>

namespace {

const char16_t kEndMessage[] = u"这个TXT结束了";
const char16_t kOpenMessage[] = u"<点击打开TXT>";
// The message cell the design centres, whatever the message and the font.
constexpr int kMessageWidth = 242;
constexpr int kMessageHeight = 36;

const char16_t kStatusProgress[] = u"进度:";
const char16_t kStatusTitle[] = u",  书名:";
const char16_t kStatusChapter[] = u",  章节名:";

int saturate(int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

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

} // namespace

int PageRenderer::lineX(const CLine& line) const
{
    return saturate(int64_t(margin) + line.x);
}

int PageRenderer::lineY(const CLine& line, uint32_t index) const
{
    return saturate(int64_t(margin) + (line.y >= 0 ? int64_t(line.y) : int64_t(index) * lineHeight));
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
        return;
    }
    dc->selectFont(bodyFont);
    const bool spoken = spokenStart < spokenEnd && book_;
    if ((!highlights_ || highlights_->empty() || !book_) && !spoken) {
        for (uint32_t i = 0; i < lines.count(); ++i) {
            const CLine& line = lines[i];
            dc->textOut(lineX(line), lineY(line, i), line.text.data(), line.text.length());
        }
    } else {
        const bs::array<SearchHit>& hits = this->hits();
        // The first hit that ends after the page's start: a hit can begin on
        // the line above (wrapped) and go on at the top of the page.
        uint32_t h = firstHitAtOrAfter(hits, uint32_t(lines[0].start));
        if (h > 0 && uint64_t(hits[h - 1].offset) + hits[h - 1].length > uint64_t(uint32_t(lines[0].start)))
            --h;
        for (uint32_t i = 0; i < lines.count(); ++i) {
            const CLine& line = lines[i];
            const int y = lineY(line, i);
            while (h < hits.count() && int64_t(hits[h].offset) + hits[h].length <= line.start)
                ++h;
            const bool lineHasHit = h < hits.count() && int64_t(hits[h].offset) < line.end;
            const bool lineSpoken = spoken && spokenStart < line.end && spokenEnd > line.start;
            if (lineHasHit || lineSpoken)
                paintMarkedLine(*dc, line, y, h);
            else
                dc->textOut(lineX(line), y, line.text.data(), line.text.length());
        }
    }
    const bs::wstring figure = percentText(progress);
    dc->textOut(margin, saturate(int64_t(clientRect.bottom) - fontHeight - margin), figure.data(), figure.length());
}

const bs::array<SearchHit>& PageRenderer::hits() const
{
    static const bs::array<SearchHit> kNoHits;
    return highlights_ ? *highlights_ : kNoHits;
}

void PageRenderer::paintMarkedLine(platform::DeviceContext& dc, const CLine& line, int y, uint32_t firstHit)
{
    const bs::array<SearchHit>& hits = this->hits();
    const bs::wstring& text = book_->text;
    const int64_t end = line.end < int64_t(text.length()) ? line.end : int64_t(text.length());
    // The cell colour of each kind of run; a search hit inside the spoken
    // range stays a hit, the current hit has a colour of its own.
    enum Mark { Plain, Hit, CurrentHit, Spoken };
    const platform::ColorRef colours[] = {backColor, highlightColorFor(backColor), currentHitColorFor(backColor),
                                          spokenColorFor(backColor)};
    const int64_t current = currentHit_ ? *currentHit_ : -1;
    // k follows the text position p of each of the line's units: a typeset
    // line lists them (offsets); otherwise they are those of [start, end)
    // without line feeds and without U+0000 (never placed). A run ends where
    // the mark of p changes.
    const uint32_t placed = line.text.length();
    uint32_t h = firstHit;
    uint32_t k = 0;
    uint32_t runStart = 0;
    Mark runMark = Plain;
    int x = lineX(line);
    auto flush = [&](uint32_t runEnd) {
        if (runEnd == runStart)
            return;
        const char16_t* run = line.text.data() + runStart;
        const uint32_t n = runEnd - runStart;
        dc.setBackgroundColor(colours[runMark]);
        dc.textOut(x, y, run, n);
        // The next run starts where this one's glyphs end as drawn: the
        // sum of the layout's per-unit widths can differ from the shaped
        // advance (a character from another face, kerning).
        if (runEnd < placed)
            x = saturate(int64_t(x) + dc.textExtent(run, n).cx);
        runStart = runEnd;
    };
    // The mark of text offset p; a run ends where it changes.
    auto markUnit = [&](int64_t p) {
        while (h < hits.count() && int64_t(hits[h].offset) + hits[h].length <= p)
            ++h;
        const bool inHit = h < hits.count() && int64_t(hits[h].offset) <= p;
        const Mark mark = inHit ? (int64_t(h) == current ? CurrentHit : Hit)
                          : (p >= spokenStart && p < spokenEnd) ? Spoken
                                                                : Plain;
        if (mark != runMark) {
            flush(k);
            runMark = mark;
        }
        ++k;
    };
    if (!line.offsets.empty()) {
        // A typeset line says which offset each of its units stands for.
        while (k < placed && k < line.offsets.count())
            markUnit(line.offsets[k]);
    } else {
        for (int64_t p = line.start; p < end && k < placed; ++p) {
            const char16_t u = text[uint32_t(p)];
            if (u != u'\n' && u != u'\0')
                markUnit(p);
        }
    }
    flush(placed);
    dc.setBackgroundColor(backColor);
}

namespace {

// A mark's cell colour on a page of colour back: the light or the dark pair
// by the page's brightness, so that the text colour of either mode reads on
// it; the pair's first colour, or its other one where the page itself is
// close to the first.
struct MarkColours {
    platform::ColorRef lightFirst, lightOther, darkFirst, darkOther;
};

platform::ColorRef markColourOn(platform::ColorRef back, const MarkColours& c)
{
    const int r = platform::redOf(back);
    const int g = platform::greenOf(back);
    const int b = platform::blueOf(back);
    const bool light = r * 299 + g * 587 + b * 114 >= 128 * 1000;
    const platform::ColorRef first = light ? c.lightFirst : c.darkFirst;
    const int distance = std::abs(r - platform::redOf(first)) + std::abs(g - platform::greenOf(first)) +
                         std::abs(b - platform::blueOf(first));
    return distance < 120 ? (light ? c.lightOther : c.darkOther) : first;
}

} // namespace

platform::ColorRef PageRenderer::highlightColorFor(platform::ColorRef back)
{
    return markColourOn(back, {platform::makeColorRef(255, 214, 0), platform::makeColorRef(140, 200, 255),
                               platform::makeColorRef(140, 92, 0), platform::makeColorRef(0, 84, 140)});
}

platform::ColorRef PageRenderer::currentHitColorFor(platform::ColorRef back)
{
    // Orange (a deep red-orange on dark pages) beside the other hits' gold;
    // blue on a page of about that orange.
    return markColourOn(back, {platform::makeColorRef(255, 140, 0), platform::makeColorRef(96, 160, 255),
                               platform::makeColorRef(196, 64, 0), platform::makeColorRef(0, 64, 196)});
}

platform::ColorRef PageRenderer::spokenColorFor(platform::ColorRef back)
{
    // Pale blue (dark blue on dark pages), apart from the search hits' gold;
    // green on a page of that blue.
    return markColourOn(back, {platform::makeColorRef(204, 228, 255), platform::makeColorRef(204, 240, 204),
                               platform::makeColorRef(32, 56, 112), platform::makeColorRef(24, 88, 40)});
}

const char16_t* PageRenderer::pageMessage() const
{
    const bool noBook = !book_ || book_->fileName.empty();
    return noBook ? kOpenMessage : kEndMessage;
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
