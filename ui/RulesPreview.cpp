#include "ui/RulesPreview.h"

#include <vector>

namespace {

// Collects runs of units of one kind and writes each as one span.
class HtmlRuns {
public:
    enum Kind { Kept, PutIn, TakenOut };

    void add(char16_t unit, Kind kind)
    {
        if (kind != kind_)
            flush();
        kind_ = kind;
        run_ += QChar(unit);
    }
    // A line is a paragraph of its own; its blanks (indents of U+3000)
    // are kept as they are.
    void lineBreak()
    {
        flush();
        html_ += QStringLiteral("</p><p style=\"margin: 0; white-space: pre-wrap;\">");
    }
    QString finish()
    {
        flush();
        return QStringLiteral("<p style=\"margin: 0; white-space: pre-wrap;\">") + html_ + QStringLiteral("</p>");
    }

private:
    void flush()
    {
        if (run_.isEmpty())
            return;
        const QString escaped = run_.toHtmlEscaped();
        if (kind_ == Kept)
            html_ += escaped;
        else
            html_ += QStringLiteral("<span style=\"%1\">%2</span>")
                         .arg(QString::fromLatin1(kind_ == PutIn ? kPutInStyle : kTakenOutStyle), escaped);
        run_.clear();
    }

    QString html_;
    QString run_;
    Kind kind_ = Kept;
};

// One line: the shown units in the order of the book units they stand for;
// a book unit no shown unit stands for as itself is struck through, units a
// replacement put in come before the book unit where their match began.
void addLine(const ReplaceRules& rules, const char16_t* line, uint32_t n, HtmlRuns& out)
{
    ConvertedText shown;
    std::vector<bool> putIn;
    rules.apply(line, n, shown, &putIn);
    const uint32_t count = shown.text.length();
    uint32_t k = 0;
    for (uint32_t p = 0; p <= n; ++p) {
        while (k < count && (shown.source[k] < p || (shown.source[k] == p && putIn[k]))) {
            out.add(shown.text[k], putIn[k] ? HtmlRuns::PutIn : HtmlRuns::Kept);
            ++k;
        }
        if (p == n)
            break;
        if (k < count && shown.source[k] == p) {
            out.add(shown.text[k], HtmlRuns::Kept);
            ++k;
        } else {
            out.add(line[p], HtmlRuns::TakenOut);
        }
    }
}

} // namespace

QString cleanedHtml(const ReplaceRules& rules, const char16_t* text, uint32_t n)
{
    HtmlRuns out;
    for (uint32_t start = 0; start < n;) {
        uint32_t end = start;
        while (end < n && text[end] != u'\n')
            ++end;
        uint32_t last = end;
        if (last > start && text[last - 1] == u'\r')
            --last;
        addLine(rules, text + start, last - start, out);
        if (end < n)
            out.lineBreak();
        start = end + 1;
    }
    return out.finish();
}
