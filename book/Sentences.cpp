// Sentence splitting for reading aloud. Nothing here looks at the whole book:
// a sentence is found by scanning forward from a place where one may begin,
// and a page's first sentence by walking back to its paragraph's start (at
// most kMaxLookBack units) and scanning forward from there. Line lengths are
// only ever measured as far as the rule that uses them needs.

#include "book/Sentences.h"

namespace {

constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kNul = 0x0000;
constexpr char16_t kFirstWideUnit = 0x2E80; // CJK radicals on: joined without a space

bool isIndentUnit(char16_t u) { return u == u' ' || u == u'\t' || u == 0x00A0 || u == 0x3000; }

bool isSpaceUnit(char16_t u) { return isIndentUnit(u) || u == u'\r'; }

// Sentence ends other than the ASCII full stop, which needs its neighbour.
bool isEndUnit(char16_t u)
{
    switch (u) {
    case 0x3002: // 。
    case 0xFF61: // ｡ half-width
    case 0xFF0E: // ． full-width full stop, used for 。 by some editions
    case 0xFE52: // ﹒ small
    case 0xFF01: // ！
    case 0xFE57: // ﹗
    case 0xFF1F: // ？
    case 0xFE56: // ﹖
    case 0xFF1B: // ；
    case 0xFE54: // ﹔
    case 0x2026: // …
    case 0x22EF: // ⋯
    case u'!':
    case u'?':
    case u';':
        return true;
    default:
        return false;
    }
}

// Closing quotes and brackets, kept with the sentence end before them.
bool isCloser(char16_t u)
{
    switch (u) {
    case 0x300D: // 」
    case 0x300F: // 』
    case 0x201D: // ”
    case 0x2019: // ’
    case 0xFF09: // ）
    case 0x300B: // 》
    case 0x3009: // 〉
    case 0x3011: // 】
    case 0x3015: // 〕
    case 0x3017: // 〗
    case 0xFE42: // ﹂
    case 0xFE44: // ﹄
    case 0xFF02: // ＂
    case 0xFF07: // ＇
    case u')':
    case u']':
    case u'"':
    case u'\'':
        return true;
    default:
        return false;
    }
}

} // namespace

bool SentenceSplitter::isPause(char16_t u)
{
    switch (u) {
    case 0xFF0C: // ，
    case 0xFE50: // ﹐
    case 0x3001: // 、
    case 0xFE51: // ﹑
    case 0xFF1A: // ：
    case 0xFE55: // ﹕
    case 0x2014: // —
    case 0x3000:
    case u',':
    case u':':
    case u' ':
        return true;
    default:
        return false;
    }
}

namespace {

bool isAsciiAlnum(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

} // namespace

bool SentenceSplitter::isWordUnit(char16_t u)
{
    if (isAsciiAlnum(u))
        return true;
    return (u >= 0x00C0 && u <= 0x024F && u != 0x00D7 && u != 0x00F7)      // Latin letters
           || (u >= 0x0370 && u <= 0x052F)                                 // Greek, Cyrillic
           || (u >= 0x3005 && u <= 0x3007)                                 // 々〆〇
           || (u >= 0x3040 && u <= 0x30FF)                                 // kana
           || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) // Han
           || (u >= 0xAC00 && u <= 0xD7AF)                                 // hangul
           || isHighSurrogate(u)                                           // Han beyond the BMP, mostly
           || (u >= 0xF900 && u <= 0xFAFF)                                 // compatibility ideographs
           || (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

bool SentenceSplitter::endsWithSentenceEnd(const bs::wstring& spoken)
{
    uint32_t n = spoken.length();
    while (n > 0 && isCloser(spoken[n - 1]))
        --n;
    return n > 0 && (isEndUnit(spoken[n - 1]) || spoken[n - 1] == u'.');
}

bool SentenceSplitter::isSentenceEnd(int p) const
{
    const char16_t u = units_[p];
    if (u == u'.')
        return p + 1 >= length_ || !isAsciiAlnum(units_[p + 1]); // not 3.14, not a.b
    return isEndUnit(u);
}

bool SentenceSplitter::hasWords(int start, int end) const
{
    for (int p = start; p < end; ++p)
        if (isWordUnit(units_[p]))
            return true;
    return false;
}

int SentenceSplitter::lineStartOf(int p) const
{
    const int limit = p - kMaxLookBack > 0 ? p - kMaxLookBack : 0;
    while (p > limit && units_[p - 1] != kLineFeed)
        --p;
    return p;
}

int SentenceSplitter::lineEndOf(int p) const
{
    while (p < length_ && units_[p] != kLineFeed)
        ++p;
    return p;
}

bool SentenceSplitter::isDecorationLine(int lineStart) const
{
    for (int p = lineStart; p < length_ && units_[p] != kLineFeed; ++p)
        if (isWordUnit(units_[p]))
            return false;
    return true;
}

bool SentenceSplitter::joinsNextLine(int lineStart, int lineFeed) const
{
    const int next = lineFeed + 1;
    if (next >= length_ || isIndentUnit(units_[next]))
        return false;
    const int length = lineFeed - lineStart;
    if (length > kMaxWrapWidth || !hasWords(lineStart, lineFeed))
        return false;
    // The next line is measured only as far as the rule needs: a line more
    // than a third longer than this one ends the paragraph.
    const int longest = length + length / 3;
    int p = next;
    bool words = false;
    while (p < length_ && units_[p] != kLineFeed) {
        if (p - next >= longest + 1)
            return false;
        words = words || isWordUnit(units_[p]);
        ++p;
    }
    return words && 4 * length >= 3 * (p - next);
}

int SentenceSplitter::scanSentence(int start) const
{
    // The start of the line the scan is in, for the joining rule; a line
    // longer than the look-back never joins anyway.
    int lineStart = lineStartOf(start);
    int p = start;
    int lastSoft = -1;
    int count = 0;
    while (p < length_) {
        const char16_t u = units_[p];
        if (u == kLineFeed) {
            if (!joinsNextLine(lineStart, p))
                break; // the paragraph's end
            lineStart = ++p;
            continue;
        }
        if (isSentenceEnd(p)) {
            ++p;
            for (;;) {
                while (p < length_ && (isSentenceEnd(p) || isCloser(units_[p])))
                    ++p;
                // Closing quotes that a hard wrap moved to the next line.
                if (p + 1 < length_ && units_[p] == kLineFeed && isCloser(units_[p + 1])) {
                    ++p;
                    continue;
                }
                return p;
            }
        }
        ++p;
        if (isPause(u))
            lastSoft = p;
        if (++count >= kMaxSentenceUnits) {
            if (lastSoft > start)
                return lastSoft;
            if (p < length_ && isHighSurrogate(units_[p - 1]))
                ++p; // never between the halves of a pair
            return p;
        }
    }
    while (p > start && isSpaceUnit(units_[p - 1]))
        --p;
    return p;
}

bool SentenceSplitter::next(int from, Sentence& out) const
{
    int p = from > 0 ? from : 0;
    while (p < length_) {
        const char16_t u = units_[p];
        if ((p == 0 || units_[p - 1] == kLineFeed) && isDecorationLine(p)) {
            p = lineEndOf(p) + 1;
            continue;
        }
        // A sentence never begins with a closing quote (one a hard wrap
        // moved belongs to the sentence before).
        if (u == kLineFeed || u == kNul || isSpaceUnit(u) || isCloser(u)) {
            ++p;
            continue;
        }
        const int end = scanSentence(p);
        if (hasWords(p, end)) {
            out = Sentence{p, end};
            return true;
        }
        p = end > p ? end : p + 1;
    }
    return false;
}

int SentenceSplitter::paragraphStartBefore(int p) const
{
    int start = lineStartOf(p);
    while (start > 0 && p - start < kMaxLookBack) {
        const int lineFeed = start - 1;
        const int previous = lineStartOf(lineFeed);
        if (!joinsNextLine(previous, lineFeed))
            break;
        start = previous;
    }
    return start;
}

bool SentenceSplitter::firstOnPage(int pageStart, int pageEnd, Sentence& out) const
{
    if (pageStart < 0)
        pageStart = 0;
    if (pageStart >= length_)
        return false;
    if (pageEnd <= pageStart || pageEnd > length_)
        pageEnd = length_;
    Sentence s;
    int p = paragraphStartBefore(pageStart);
    while (next(p, s)) {
        if (s.end <= pageStart) {
            p = s.end;
            continue;
        }
        if (s.start >= pageStart) {
            out = s;
            return true;
        }
        // s began on the page before: the page's own first sentence, unless
        // the page lies inside s.
        Sentence after;
        const bool hasAfter = next(s.end, after);
        if (hasAfter && after.start < pageEnd) {
            out = after;
            return true;
        }
        if (hasWords(pageStart, s.end)) {
            out = Sentence{pageStart, s.end};
            return true;
        }
        if (hasAfter)
            out = after;
        return hasAfter;
    }
    return false;
}

bs::wstring SentenceSplitter::spokenText(const Sentence& sentence, std::vector<int>* offsets) const
{
    if (offsets)
        offsets->clear();
    const int start = sentence.start < 0 ? 0 : sentence.start;
    const int end = sentence.end > length_ ? length_ : sentence.end;
    bs::wstring spoken;
    if (end <= start)
        return spoken;
    spoken.setCapacity(uint32_t(end - start));
    for (int p = start; p < end; ++p) {
        const char16_t u = units_[p];
        if (u == kNul)
            continue;
        if (u == kLineFeed) {
            const bool wideBefore = p > start && units_[p - 1] >= kFirstWideUnit;
            const bool wideAfter = p + 1 < end && units_[p + 1] >= kFirstWideUnit;
            if (!wideBefore && !wideAfter) {
                spoken.append(u' ');
                if (offsets)
                    offsets->push_back(p);
            }
            continue;
        }
        spoken.append(u);
        if (offsets)
            offsets->push_back(p);
    }
    return spoken;
}
