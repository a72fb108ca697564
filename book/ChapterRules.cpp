// Building a chapter list under the rules a reader chose, on a loaded text.

#include "book/ChapterRules.h"

#include "book/ChapterMgr.h"
#include "book/ChapterSmart.h"
#include "book/Regex.h"
#include "book/TextLines.h"

#include <string>
#include <utility>

namespace {

// Cancellation and progress are looked at after this many units of text.
constexpr uint32_t kProgressStep = 1u << 20;

// Looks at the cancel flag and reports progress once every kProgressStep
// units of text.
class Pacer {
public:
    Pacer(const ChapterJob& job, uint32_t total) : job_(job), total_(total) {}

    // False once the job is cancelled.
    bool at(uint32_t offset)
    {
        if (offset < next_)
            return true;
        next_ = offset + kProgressStep;
        if (cancelled())
            return false;
        if (job_.progress)
            job_.progress(offset, total_);
        return true;
    }
    bool cancelled() const { return job_.cancel && job_.cancel->load(std::memory_order_relaxed); }
    void done() const
    {
        if (job_.progress)
            job_.progress(total_, total_);
    }

private:
    const ChapterJob& job_;
    uint32_t total_;
    uint32_t next_ = 0;
};

void append(bs::wstring& s, const std::string& ascii)
{
    for (char c : ascii)
        s.append(char16_t(c));
}

ChapterBuild buildBasic(const char16_t* text, uint32_t n, ChapterEntries& out, const ChapterJob& job)
{
    // The loader's own detector, shown the same lines the loader shows it.
    ChapterMgr basic;
    basic.resetKindCounts();
    Pacer pacer(job, n);
    bool cancelled = false;
    textlines::forEachLine(text, n, [&](uint32_t offset, uint32_t length) {
        if (!pacer.at(offset)) {
            cancelled = true;
            return false;
        }
        if (length > 0 && length < ChapterMgr::kBasicLineLimit)
            basic.examineLine(text + offset, length, int(offset));
        return true;
    });
    if (cancelled || pacer.cancelled())
        return ChapterBuild::Cancelled;
    basic.buildChapterList();
    out = basic.chapterList();
    pacer.done();
    return ChapterBuild::Built;
}

ChapterBuild buildSmart(const char16_t* text, uint32_t n, ChapterEntries& out, const ChapterJob& job,
                        const FamilyChoices* choices, HeadingFamilyReports* report)
{
    // The lines the loader would show the second stage, in the same order.
    SmartChapters smart;
    Pacer pacer(job, n);
    bool cancelled = false;
    textlines::forEachLine(text, n, [&](uint32_t offset, uint32_t length) {
        if (!pacer.at(offset)) {
            cancelled = true;
            return false;
        }
        smart.examineLine(text + offset, length, int(offset));
        return true;
    });
    if (cancelled || pacer.cancelled())
        return ChapterBuild::Cancelled;
    smart.build(text, n, out, choices, report);
    pacer.done();
    return ChapterBuild::Built;
}

ChapterBuild buildCustom(const char16_t* text, uint32_t n, const bs::wstring& pattern, ChapterEntries& out,
                         bs::wstring& message, const ChapterJob& job)
{
    Regex regex;
    if (!regex.compile(pattern.data(), pattern.length(), false)) {
        message = u"规则不是有效的正则表达式：";
        message.append(regex.error());
        return ChapterBuild::Refused;
    }
    Pacer pacer(job, n);
    ChapterBuild result = ChapterBuild::Built;
    uint32_t lineNumber = 0;
    textlines::forEachLine(text, n, [&](uint32_t offset, uint32_t length) {
        ++lineNumber;
        if (!pacer.at(offset)) {
            result = ChapterBuild::Cancelled;
            return false;
        }
        uint32_t start = 0, end = 0;
        switch (regex.find(text + offset, length, 0, start, end)) {
        case Regex::Found: {
            ChapterEntry entry;
            entry.offset = int32_t(offset);
            entry.titleStart = offset;
            entry.titleLength = length;
            out.append(entry);
            return true;
        }
        case Regex::NotFound:
            return true;
        case Regex::Failed:
            message = u"规则太复杂，已停止：第 ";
            append(message, std::to_string(lineNumber));
            message.append(u" 行，");
            message.append(regex.error());
            result = ChapterBuild::Refused;
            return false;
        }
        return true;
    });
    if (result == ChapterBuild::Built && pacer.cancelled())
        result = ChapterBuild::Cancelled;
    if (result != ChapterBuild::Built)
        out.clear();
    else
        pacer.done();
    return result;
}

} // namespace

ChapterBuild buildChapters(const char16_t* text, uint32_t n, const ChapterRules& rules, ChapterEntries& out,
                           bs::wstring& message, const ChapterJob& job, const FamilyChoices* choices,
                           HeadingFamilyReports* report)
{
    out.clear();
    message.clear();
    ChapterBuild result;
    switch (rules.kind) {
    case ChapterRules::Basic:
        result = buildBasic(text, n, out, job);
        break;
    case ChapterRules::Custom:
        result = buildCustom(text, n, rules.pattern, out, message, job);
        break;
    default:
        result = buildSmart(text, n, out, job, choices, report);
        break;
    }
    if (result != ChapterBuild::Built)
        out.clear();
    return result;
}

void installChapters(ChapterMgr& mgr, const ChapterEntries& entries)
{
    ChapterEntries copy(entries);
    installChapters(mgr, std::move(copy));
}

void installChapters(ChapterMgr& mgr, ChapterEntries&& entries)
{
    bool parts = !entries.empty();
    for (const ChapterEntry& e : entries)
        parts = parts && e.isPart;
    mgr.setChapters(std::move(entries), parts);
}
