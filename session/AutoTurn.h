#pragma once
// AutoTurn: the clock of automatic page turning. It holds the mode (off,
// running, paused), the interval between turns and when the page on screen
// began its countdown; the window asks it how long is left and turns the page
// itself when nothing is. Times are readings of platform::tickCount, compared
// by their unsigned difference, so the wrap of the 32-bit clock does no harm
// and tests drive it with the injectable clock.

#include "store/DisplayPrefs.h"

#include <cstdint>

class AutoTurn {
public:
    enum class State {
        Off,
        Running,
        Paused, // the reader took over; the mode waits to be resumed
    };

    // The bounds of the interval, as display.cfg keeps it.
    static constexpr int kMinSeconds = DisplayPrefs::kMinTurnSeconds;
    static constexpr int kMaxSeconds = DisplayPrefs::kMaxTurnSeconds;
    // Without a chosen interval and without a known reading speed.
    static constexpr int kDefaultSeconds = 30;

    // The interval to start with: the one the reader chose (0: none yet),
    // else the time the page's characters take at the reading speed
    // (characters per minute, 0: not known), else kDefaultSeconds; always
    // within kMinSeconds..kMaxSeconds.
    static int startSeconds(int chosen, int64_t speed, int pageUnits);
    // One step of + (turning faster: a shorter interval) and of − (slower):
    // a tenth of the interval, at least a second, within the bounds.
    static int faster(int seconds);
    static int slower(int seconds);

    State state() const { return state_; }
    bool running() const { return state_ == State::Running; }
    int seconds() const { return seconds_; }

    // Running from now with an interval (brought within the bounds).
    void start(int seconds, uint32_t now);
    // Running: waits for resume(). Other states stay.
    void pause();
    // Paused: running again, the page's countdown starting afresh at now.
    void resume(uint32_t now);
    void stop();
    // A new interval at once: the time the page has waited counts, so a
    // shorter one can be due straight away.
    void setSeconds(int seconds);
    // The page changed: its countdown starts at now.
    void restartCountdown(uint32_t now);

    // Milliseconds left at now before the page turns; 0 when it is due. Only
    // meaningful while running.
    uint32_t msLeft(uint32_t now) const;
    bool due(uint32_t now) const { return running() && msLeft(now) == 0; }

private:
    State state_ = State::Off;
    int seconds_ = kDefaultSeconds;
    uint32_t since_ = 0; // when the countdown of the page on screen began
};
