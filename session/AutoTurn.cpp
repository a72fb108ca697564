#include "session/AutoTurn.h"

namespace {

int bounded(int64_t seconds)
{
    if (seconds < AutoTurn::kMinSeconds)
        return AutoTurn::kMinSeconds;
    if (seconds > AutoTurn::kMaxSeconds)
        return AutoTurn::kMaxSeconds;
    return int(seconds);
}

// A tenth of the interval, rounded, at least one second.
int step(int seconds)
{
    const int tenth = (seconds + 5) / 10;
    return tenth < 1 ? 1 : tenth;
}

} // namespace

int AutoTurn::startSeconds(int chosen, int64_t speed, int pageUnits)
{
    if (chosen > 0)
        return bounded(chosen);
    if (speed > 0 && pageUnits > 0) {
        // Rounded to the nearest second: characters * 60 / characters per minute.
        return bounded((int64_t(pageUnits) * 60 + speed / 2) / speed);
    }
    return kDefaultSeconds;
}

int AutoTurn::faster(int seconds)
{
    const int s = bounded(seconds);
    return bounded(int64_t(s) - step(s));
}

int AutoTurn::slower(int seconds)
{
    const int s = bounded(seconds);
    return bounded(int64_t(s) + step(s));
}

void AutoTurn::start(int seconds, uint32_t now)
{
    seconds_ = bounded(seconds);
    state_ = State::Running;
    since_ = now;
}

void AutoTurn::pause()
{
    if (state_ == State::Running)
        state_ = State::Paused;
}

void AutoTurn::resume(uint32_t now)
{
    if (state_ != State::Paused)
        return;
    state_ = State::Running;
    since_ = now;
}

void AutoTurn::stop() { state_ = State::Off; }

void AutoTurn::setSeconds(int seconds) { seconds_ = bounded(seconds); }

void AutoTurn::restartCountdown(uint32_t now) { since_ = now; }

uint32_t AutoTurn::msLeft(uint32_t now) const
{
    const uint32_t waited = now - since_; // unsigned: right across the clock's wrap
    const uint32_t interval = uint32_t(seconds_) * 1000u;
    return waited >= interval ? 0 : interval - waited;
}
