#include "ui/RuleCounts.h"

#include <QMetaObject>

RuleCounts::RuleCounts(QObject* parent) : QObject(parent) {}

RuleCounts::~RuleCounts() { stop(); }

void RuleCounts::stop()
{
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
    stop_ = false;
}

bool RuleCounts::finished() const
{
    for (const Count& c : counts_)
        if (!c.done)
            return false;
    return true;
}

void RuleCounts::start(const std::vector<ReplaceRule>& rules, const char16_t* text, uint32_t n)
{
    stop();
    const uint64_t generation = ++generation_;
    counts_.assign(rules.size(), Count());
    if (rules.empty())
        return;
    // Two threads: a second core halves a long count, and the reader's
    // machine keeps the rest for the page.
    worker_ = std::thread([this, rules, text, n, generation] {
        countRules(
            rules, text, n, kThreads,
            [this, generation](size_t i, const RuleCount& c) {
                Count count;
                count.done = true;
                count.failed = c.failed;
                count.places = c.places;
                count.units = c.units;
                // Delivered on the UI thread; dropped with this object.
                QMetaObject::invokeMethod(
                    this, [this, generation, i, count] { arrived(generation, int(i), count); }, Qt::QueuedConnection);
            },
            &stop_);
    });
}

void RuleCounts::arrived(uint64_t generation, int rule, Count count)
{
    if (generation != generation_ || rule < 0 || size_t(rule) >= counts_.size())
        return;
    counts_[size_t(rule)] = count;
    emit counted(rule);
}
