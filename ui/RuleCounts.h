#pragma once
// RuleCounts: how many places each replacement rule matches in a book,
// counted off the UI thread (a whole 100 MB book takes a while for a list of
// rules) and reported rule by rule as the counts arrive. Each rule is counted
// alone over the book's own text. A new start drops what an earlier one has
// still to report; the object stops and waits for its worker when destroyed.

#include "book/ReplaceRules.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class RuleCounts : public QObject {
    Q_OBJECT
public:
    struct Count {
        bool done = false;   // counted (a rule that cannot be used counts nothing)
        bool failed = false; // the match limit stopped the count
        uint64_t places = 0;
        uint64_t units = 0; // units the places cover
    };

    static constexpr unsigned kThreads = 2; // counting threads

    explicit RuleCounts(QObject* parent = nullptr);
    ~RuleCounts() override;

    // Counts the rules over text[0, n), which must stay as it is until the
    // next start or the end of this object.
    void start(const std::vector<ReplaceRule>& rules, const char16_t* text, uint32_t n);
    const std::vector<Count>& counts() const { return counts_; }
    bool finished() const;

signals:
    void counted(int rule); // counts()[rule] arrived

private:
    void stop();
    void arrived(uint64_t generation, int rule, Count count);

    std::thread worker_;
    std::atomic<bool> stop_{false};
    uint64_t generation_ = 0;
    std::vector<Count> counts_;
};
