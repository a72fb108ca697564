// The clock of automatic page turning: the interval it starts with, the steps
// of + and −, and the countdown across the wrap of the 32-bit clock.

#include "session/AutoTurn.h"

#include <gtest/gtest.h>

TEST(AutoTurn, StartingInterval)
{
    const struct {
        int chosen;
        int64_t speed; // characters per minute
        int pageUnits;
        int expected;
        const char* what;
    } cases[] = {
        {45, 600, 500, 45, "the chosen interval wins over the speed"},
        {0, 600, 500, 50, "500 characters at 600 a minute"},
        {0, 600, 505, 51, "rounded to the nearest second"},
        {0, 0, 500, 30, "speed unknown: the default"},
        {0, 600, 0, 30, "an empty page: the default"},
        {0, 100000, 500, 1, "a fast reader: at least a second"},
        {0, 1, 5000, 600, "a slow reader: at most ten minutes"},
        {9999, 0, 0, 600, "a chosen value out of range is brought into it"},
        {-5, 0, 0, 30, "a negative choice counts as none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutoTurn::startSeconds(c.chosen, c.speed, c.pageUnits), c.expected) << c.what;
}

TEST(AutoTurn, StepsStayWithinTheBounds)
{
    EXPECT_EQ(AutoTurn::faster(30), 27);
    EXPECT_EQ(AutoTurn::slower(30), 33);
    EXPECT_EQ(AutoTurn::faster(5), 4) << "at least a second";
    EXPECT_EQ(AutoTurn::slower(5), 6);
    EXPECT_EQ(AutoTurn::faster(1), 1);
    EXPECT_EQ(AutoTurn::slower(600), 600);
    EXPECT_EQ(AutoTurn::slower(590), 600);
    // Every step from anywhere in the range lands in it and moves unless at a bound.
    for (int s = AutoTurn::kMinSeconds; s <= AutoTurn::kMaxSeconds; ++s) {
        const int f = AutoTurn::faster(s), w = AutoTurn::slower(s);
        ASSERT_TRUE((f >= AutoTurn::kMinSeconds && f < s) || s == AutoTurn::kMinSeconds) << s;
        ASSERT_TRUE((w <= AutoTurn::kMaxSeconds && w > s) || s == AutoTurn::kMaxSeconds) << s;
    }
}

TEST(AutoTurn, CountdownAcrossTheClockWrapPauseAndNewInterval)
{
    AutoTurn turn;
    const uint32_t start = 0xFFFFF000u; // 4096 ms before the clock wraps
    turn.start(10, start);
    EXPECT_TRUE(turn.running());
    EXPECT_EQ(turn.msLeft(start), 10000u);
    EXPECT_FALSE(turn.due(start + 9999u));
    EXPECT_TRUE(turn.due(start + 10000u)) << "past the wrap";
    // A shorter interval counts the time already waited.
    turn.restartCountdown(start);
    turn.setSeconds(5);
    EXPECT_EQ(turn.msLeft(start + 3000u), 2000u);
    EXPECT_TRUE(turn.due(start + 6000u));
    // Paused, it is never due; resumed, the countdown starts afresh.
    turn.pause();
    EXPECT_EQ(turn.state(), AutoTurn::State::Paused);
    EXPECT_FALSE(turn.due(start + 6000u));
    turn.resume(start + 7000u);
    EXPECT_EQ(turn.msLeft(start + 7000u), 5000u);
    turn.stop();
    turn.resume(start + 8000u);
    EXPECT_EQ(turn.state(), AutoTurn::State::Off) << "only a paused mode resumes";
}
