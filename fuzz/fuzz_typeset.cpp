// The typeset layout (Typeset.cpp) on arbitrary text, metrics, options and
// moves: the input (TypesetInput.h) gives the page as fuzz_layout's does, the
// typesetting options and the script, a starting position and a list of
// moves (next, back, the line holding some offset, forgetting the pages paged
// over), then the text, whose headings are found as the loader finds them.
// After every move the page must hold together: lines in text order inside
// the text, each unit standing for an offset inside its line, in order,
// nothing of the text skipped but what the layout hides (line feeds, U+0000,
// carriage returns, leading blanks under the normalised indent), every line
// inside the page's height and no wider than the line (a hanging mark may
// use the margin; a lone character wider than the line is let through), no
// line break inside a surrogate pair or a converted phrase, no continued
// line starting with closing punctuation where the line above had a better
// place to break. A move back lands before where it started, and back right
// after forward returns to where forward started.
//
// The book and its chapter list are made afresh for every input, and so is
// the renderer in the original script. A renderer in another script lives
// for the whole run, one per script, because loading OpenCC's dictionaries
// takes longer than the rest of an input; between inputs it forgets the book
// and its position, and its cache of converted paragraphs only ever answers
// for the same units.

#include "FuzzSupport.h"
#include "TypesetInput.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "render/ShownParagraph.h"

#include <memory>

namespace {

constexpr char16_t kLineFeed = 0x000A;

bool isBlank(char16_t u) { return u == u' ' || u == u'\t' || u == 0x3000 || u == 0x00A0; }
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The closing punctuation no continued line may start with.
bool closesPhrase(char16_t u)
{
    static const char16_t kMarks[] = u"，。、；：？！）」』”…．﹐﹑﹒﹔﹕﹖﹗》〉】〕］｝’,.;:?!)]}";
    for (const char16_t* m = kMarks; *m; ++m)
        if (*m == u)
            return true;
    return false;
}

// The opening punctuation no continued line may end with.
bool opensPhrase(char16_t u)
{
    static const char16_t kMarks[] = u"“‘《〈「『（【〔［｛([{";
    for (const char16_t* m = kMarks; *m; ++m)
        if (*m == u)
            return true;
    return false;
}

// Whether a line may begin at unit k of a line's units: not inside a
// surrogate pair, nor inside a phrase whose units share one offset.
bool breakableAt(const CLine& line, uint32_t k)
{
    return k == 0 || (!(isLowSurrogate(line.text[k]) && isHighSurrogate(line.text[k - 1])) &&
                      line.offsets[k] != line.offsets[k - 1]);
}

class PageCheck {
public:
    PageCheck(const PageRenderer& r, const bs::wstring& text) : r_(r), text_(text) {}

    // Scrolling: the page starts with its first line, scrolled up by less
    // than that line's height, and ends inside the text after it; its lines
    // follow each other down the column.
    void runScrolled() const
    {
        const PageRenderer& r = r_;
        const int64_t length = text_.length();
        fuzz::check(r.scrollY >= 0, "the view is never above the page");
        if (r.lines.empty())
            return;
        if (r.pageStart >= 0 && r.pageStart < length) {
            fuzz::check(r.lines[0].start >= r.pageStart, "the page's lines from its start");
            fuzz::check(r.pageEnd > r.pageStart && r.pageEnd <= length, "a view inside the text moves on");
        }
        if (r.lines.count() > 1)
            fuzz::check(r.scrollY < r.lines[1].y - r.lines[0].y, "scrolled less than the first line");
        for (uint32_t i = 0; i < r.lines.count(); ++i) {
            const CLine& line = r.lines[i];
            fuzz::check(line.start < line.end && line.end <= length, "lines lie inside the text");
            if (i > 0)
                fuzz::check(line.start >= r.lines[i - 1].end && line.y > r.lines[i - 1].y,
                            "lines follow each other down the column");
        }
    }

    void run() const
    {
        const PageRenderer& r = r_;
        const int64_t length = text_.length();
        if (r.scrolling) {
            runScrolled();
            return;
        }
        const bool original = r.script() == Script::Original;
        const TypesetOptions& o = r.typesetOptions();
        const bool room = r.linesPerPage >= 1 && r.lineWidth >= PageRenderer::MinLineWidth;
        const int64_t height = int64_t(r.linesPerPage) * r.lineHeight;
        const int64_t gap = int64_t(o.paragraphSpacing) * r.lineHeight / 10;
        fuzz::check(r.lines.empty() || room, "no lines without room for one");
        fuzz::check(r.lines.count() <= uint32_t(r.linesPerPage > 0 ? r.linesPerPage : 0) * uint32_t(r.columns),
                    "at most linesPerPage lines a page of the spread");
        if (room && r.pageStart >= 0 && r.pageStart < length)
            fuzz::check(r.pageEnd > r.pageStart && r.pageEnd <= length, "a page inside the text moves on");

        int64_t previousEnd = r.pageStart;
        int64_t walked = r.pageStart; // text units before this are accounted for
        for (uint32_t i = 0; i < r.lines.count(); ++i) {
            const CLine& line = r.lines[i];
            fuzz::check(line.start >= previousEnd && line.start < line.end && line.end <= length,
                        "lines lie inside the text, in order, from pageStart on");
            fuzz::check(!line.text.empty() && line.offsets.count() == line.text.length(),
                        "a line shows units, each with its offset");
            const int column = r.columnOf(line);
            const int x = line.x - column * r.columnStep;
            fuzz::check(x >= 0 && (x == 0 || o.indent == TypesetOptions::IndentNormalised),
                        "only the normalised indent moves a line in");
            fuzz::check(line.y >= 0 && int64_t(line.y) + r.lineHeight <= height,
                        "a line lies inside the page's height");
            if (i > 0)
                fuzz::check(column >= r.columnOf(r.lines[i - 1]), "the pages of a spread in reading order");
            if (i == 0 || column != r.columnOf(r.lines[i - 1]))
                fuzz::check(line.y == 0, "the first line of a page at the top");
            else
                fuzz::check(line.y - int64_t(r.lines[i - 1].y) == r.lineHeight ||
                                line.y - int64_t(r.lines[i - 1].y) == r.lineHeight + gap,
                            "a line's height apart, or that and the paragraph spacing");

            for (uint32_t k = 0; k < line.offsets.count(); ++k) {
                const int at = line.offsets[k];
                fuzz::check(at >= line.start && at < line.end, "a unit stands for an offset inside its line");
                if (k > 0)
                    fuzz::check(original ? at > line.offsets[k - 1] : at >= line.offsets[k - 1],
                                "a line's offsets are in text order");
                if (original) {
                    const char16_t u = text_[uint32_t(at)];
                    fuzz::check(line.text[k] == u || (line.text[k] == u' ' && u == kLineFeed),
                                "a shown unit is its text unit, or a space for a joined line feed");
                    skipHidden(walked, at);
                    walked = at + 1;
                }
            }
            checkWidth(line);
            if (i > 0)
                checkBreak(r.lines[i - 1], line, gap);
            previousEnd = line.end;
        }
        if (original && room && r.pageStart >= 0 && r.pageStart < length)
            skipHidden(walked, r.pageEnd);
        if (!r.lines.empty())
            fuzz::check(r.pageEnd >= previousEnd, "pageEnd lies after the last line");
        fuzz::check(r.progress >= 0.0f && r.progress <= 100.0f, "progress is a percentage");
    }

    // lineStartAt puts the page's first offset and its last line's last
    // offset where the lines begin. (Each call lays out a paragraph: the two
    // ends of the page stand for the rest.)
    void checkLineStarts() const
    {
        if (r_.lines.empty())
            return;
        const CLine& first = r_.lines[0];
        const CLine& last = r_.lines[r_.lines.count() - 1];
        fuzz::check(r_.lineStartAt(first.start) == first.start, "lineStartAt of a line's start is that start");
        fuzz::check(r_.lineStartAt(last.end - 1) == last.start, "lineStartAt of a line's last offset is its start");
    }

private:
    // The units of [from, to) shown by no line: only line feeds, U+0000,
    // carriage returns, and blanks at the start of a text line under the
    // normalised indent or where lines are joined (a line of blanks inside a
    // sentence is joined over).
    void skipHidden(int64_t from, int64_t to) const
    {
        const bool blanksHidden = r_.typesetOptions().indent == TypesetOptions::IndentNormalised ||
                                  r_.typesetOptions().join != TypesetOptions::JoinOff;
        bool lineStart = false;
        if (blanksHidden && from < to) {
            int64_t p = from;
            while (p > 0 && isBlank(text_[uint32_t(p - 1)]))
                --p;
            lineStart = p == 0 || text_[uint32_t(p - 1)] == kLineFeed;
        }
        for (int64_t p = from; p < to; ++p) {
            const char16_t u = text_[uint32_t(p)];
            if (u == kLineFeed) {
                lineStart = true;
                continue;
            }
            if (u == 0 || u == u'\r')
                continue;
            fuzz::check(blanksHidden && lineStart && isBlank(u), "no unit of the text goes missing");
        }
    }

    // No wider than the line, its trailing blanks aside (they show nothing),
    // plus the margin for a hanging mark; over that only a single character
    // (or unbreakable phrase) that does not fit at all.
    void checkWidth(const CLine& line) const
    {
        const PageRenderer& r = r_;
        uint32_t n = line.text.length();
        while (n > 0 && isBlank(line.text[n - 1]))
            --n;
        // A justified line is as wide as it is placed (marks that meet may
        // give up half their cells).
        int64_t width = 0;
        if (line.xs.count() == line.text.length() + 1) {
            width = line.xs[n] - line.xs[0];
        } else {
            for (uint32_t k = 0; k < n; ++k)
                width += r.glyphWidth(line.text[k]);
        }
        const int64_t room = int64_t(r.lineWidth) - (line.x - r.columnOf(line) * r.columnStep);
        const int64_t hang = r.typesetOptions().lineStartPunctuation && r.margin > 0 ? r.margin : 0;
        if (width <= room + hang)
            return;
        bool single = width > room;
        for (uint32_t k = 1; k < line.text.length() && single; ++k)
            single = !breakableAt(line, k);
        fuzz::check(single, "a line fits the line width (a mark may hang into the margin)");
    }

    // Between two lines of the page: never inside a surrogate pair or a
    // phrase, and with line-start punctuation on, a line continuing the one
    // above starts with a closing mark only when the line above had no
    // other place to break.
    void checkBreak(const CLine& above, const CLine& line, int64_t gap) const
    {
        const uint32_t last = above.text.length() - 1;
        // (Units of neighbouring offsets: a lone surrogate before a line
        // feed is no pair with one after it.)
        if (line.offsets[0] == above.offsets[last] + 1)
            fuzz::check(!(isHighSurrogate(above.text[last]) && isLowSurrogate(line.text[0])),
                        "no line break inside a surrogate pair");
        fuzz::check(above.offsets[last] != line.offsets[0], "no line break inside a phrase");
        if (r_.script() == Script::Original) {
            const int at = line.offsets[0];
            fuzz::check(!(isLowSurrogate(text_[uint32_t(at)]) && at > 0 && isHighSurrogate(text_[uint32_t(at - 1)])),
                        "no line starts inside a surrogate pair");
        }
        if (!r_.typesetOptions().lineStartPunctuation || line.start != above.end)
            return;
        if (!closesPhrase(line.text[0])) {
            // Nor ends with opening punctuation, where it had another place
            // to break.
            if (!opensPhrase(lastShown(above)) || !continuedBy(above, line, gap))
                return;
            for (uint32_t k = 1; k < above.text.length(); ++k)
                fuzz::check(!(breakableAt(above, k) && !closesPhrase(above.text[k]) && !isBlank(above.text[k]) &&
                              endsWell(above, k)),
                            "no continued line ends with opening punctuation");
            return;
        }
        if (!continuedBy(above, line, gap))
            return;
        // A run of marks and blanks too long for a piece of a long
        // paragraph to carry may start the next piece.
        int run = 0;
        for (int p = line.offsets[0] - 1; p >= 0 && run < ShownParagraph::kPieceCarry; --p, ++run) {
            const char16_t u = text_[uint32_t(p)];
            if (!closesPhrase(u) && !isBlank(u) && u != 0 && u != u'\r')
                break;
        }
        if (run >= ShownParagraph::kPieceCarry)
            return;
        for (uint32_t k = 1; k < above.text.length(); ++k) {
            const char16_t u = above.text[k];
            fuzz::check(!(breakableAt(above, k) && !closesPhrase(u) && !isBlank(u) && endsWell(above, k)),
                        "no continued line starts with closing punctuation");
        }
    }

    // The same paragraph: no paragraph spacing between them, or without
    // spacing no line feed between their units.
    bool continuedBy(const CLine& above, const CLine& line, int64_t gap) const
    {
        if (gap > 0)
            return int64_t(line.y) == int64_t(above.y) + r_.lineHeight;
        for (int p = above.offsets[above.text.length() - 1] + 1; p < line.offsets[0]; ++p)
            if (text_[uint32_t(p)] == kLineFeed)
                return false;
        return true;
    }

    // The last unit of a line that is no blank (the line's last if all are).
    static char16_t lastShown(const CLine& line)
    {
        uint32_t n = line.text.length();
        while (n > 1 && isBlank(line.text[n - 1]))
            --n;
        return line.text[n - 1];
    }

    // A line may end before unit k: the unit before it, past blanks, opens
    // nothing.
    static bool endsWell(const CLine& line, uint32_t k)
    {
        while (k > 0 && isBlank(line.text[k - 1]))
            --k;
        return k == 0 || !opensPhrase(line.text[k - 1]);
    }

    const PageRenderer& r_;
    const bs::wstring& text_;
};

// The renderer of an input: a fresh one in the original script, else the
// run's renderer of that script.
PageRenderer& rendererFor(Script script, std::unique_ptr<PageRenderer>& fresh)
{
    static std::unique_ptr<PageRenderer> converting[kScriptCount];
    std::unique_ptr<PageRenderer>& slot = script == Script::Original ? fresh : converting[int(script)];
    if (!slot) {
        slot = std::make_unique<PageRenderer>();
        slot->setScript(script);
    }
    return *slot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader in(data, size);
    const fuzz::TypesetHeader h = fuzz::readTypesetHeader(in);

    ChapterMgr chapters;
    BookText book(chapters);
    bs::wstring& text = book.text;
    text.setCapacity(uint32_t(in.restSize() / 2 + 1));
    for (size_t i = 0; i + 1 < in.restSize(); i += 2)
        text.append(char16_t(in.rest()[i] | in.rest()[i + 1] << 8));
    const int length = int(text.length());
    // Headings as the loader finds them: every line short enough is shown.
    chapters.resetKindCounts();
    for (int start = 0; start < length;) {
        int end = start;
        while (end < length && text[uint32_t(end)] != kLineFeed)
            ++end;
        if (end > start && uint32_t(end - start) <= ChapterMgr::kLineLimit)
            chapters.showLine(text.data() + start, uint32_t(end - start), start);
        start = end + 1;
    }
    chapters.buildChapterList();

    std::unique_ptr<PageRenderer> fresh;
    PageRenderer& r = rendererFor(h.script, fresh);
    r.attach(&book);
    r.resetPosition();
    r.setTypeset(h.options);
    TwoPages two;
    two.mode = h.twoPages ? TwoPages::Always : TwoPages::Never;
    r.setTwoPages(two);
    ReadingMode mode;
    mode.mode = h.scroll ? ReadingMode::Scroll : h.vertical ? ReadingMode::Vertical : ReadingMode::Pages;
    r.setReadingMode(mode);
    fuzz::InputMetrics metrics(h.page);
    fuzz::applyLayoutHeader(r, h.page, metrics);
    const bool room = r.linesPerPage >= 1 && r.lineWidth >= PageRenderer::MinLineWidth;
    const PageCheck check(r, text);
    r.layoutPage(false);
    check.run();

    // Where the last move forward started, while back has not been asked
    // since: back returns there.
    int forwardFrom = -1;
    for (uint8_t move : h.page.moves) {
        const int parameter = move >> fuzz::kTypesetMoveBits;
        const int before = r.pageStart;
        const int beforeEnd = r.pageEnd;
        const int from = forwardFrom;
        forwardFrom = -1;
        const int kind = move & ((1 << fuzz::kTypesetMoveBits) - 1);
        if (r.scrolling && (kind == fuzz::TypesetNext || kind == fuzz::TypesetPrevious)) {
            const int64_t pixels = int64_t(parameter + 1) * 37;
            const int64_t moved = r.scrollBy(kind == fuzz::TypesetNext ? pixels : -pixels);
            fuzz::check(kind == fuzz::TypesetNext ? moved >= 0 && moved <= pixels : moved <= 0,
                        "the view moves the way asked, no further down than asked");
            check.run();
            r.paint(&metrics);
            continue;
        }
        switch (kind) {
        case fuzz::TypesetNext:
            r.layoutPage(true);
            fuzz::checkNextPage(r, before, beforeEnd, length);
            if (room && before >= 0 && before < r.pageStart)
                forwardFrom = before;
            break;
        case fuzz::TypesetPrevious:
            r.previousPage();
            fuzz::checkPreviousPage(r, before, length, room);
            if (from >= 0)
                fuzz::check(r.pageStart == from, "back after forward returns where forward started");
            break;
        case fuzz::TypesetLineStart: {
            const int offset = int(int64_t(length) * parameter / fuzz::kTypesetMoveParameterMax);
            const int start = r.lineStartAt(offset);
            const int inside = offset < length ? offset : length - 1;
            fuzz::check(start >= 0 && start <= (inside > 0 ? inside : 0), "a line starts at or before its offset");
            r.pageStart = start;
            r.layoutPage(false);
            if (room && start < length) {
                fuzz::check(r.pageStart == start, "a page laid out from a line start starts there");
                if (!r.lines.empty() && r.lines[0].start == start)
                    fuzz::check(inside < r.lines[0].end, "the line of an offset holds it");
            }
            break;
        }
        case fuzz::TypesetForget:
            r.forgetText();
            break;
        }
        check.run();
        check.checkLineStarts();
        r.paint(&metrics);
    }
    r.attach(nullptr);
    return 0;
}
