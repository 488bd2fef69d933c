// The ready countdown on its own: one countdown running at a time through
// the view's timers, the warnings at 15, 10 and 5 seconds, the seconds shown,
// one expiry, and when another chair's start shortens it.

#include "game/ReadyCountdown.h"

#include "tests/cards/FakeTableHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using game::ReadyCountdown;

constexpr int kCountdownTick = 5151;

TEST(ReadyCountdown, OneCountdownRunsAtATime)
{
    cards::testing::FakeTableHost timers;
    ReadyCountdown countdown(timers, kCountdownTick);
    EXPECT_FALSE(countdown.Stop()) << "nothing ran: the clock stays as it is";
    countdown.Start(30);
    countdown.Start(15); // replaces the running one
    // Each Start asks for one timer, so two Starts leave two.
    EXPECT_EQ(timers.Codes(), (std::vector<int> { kCountdownTick, kCountdownTick }));
    // Each timer is asked for at 1000 ms, one tick per second.
    for (const auto& timer : timers.timers)
        EXPECT_EQ(timer.ms, 1000u);
    // The second Start cancelled the first timer, id 1, before scheduling its own.
    EXPECT_EQ(timers.cancelled, std::vector<uint64_t> { 1 });
    EXPECT_TRUE(countdown.IsRunning());
    EXPECT_EQ(countdown.Seconds(), 15);
    EXPECT_TRUE(countdown.Stop());
    // Stop cancels the running timer, id 2, and returns true because something ran.
    EXPECT_EQ(timers.cancelled, (std::vector<uint64_t> { 1, 2 }));
    EXPECT_FALSE(countdown.IsRunning());
    // A tick queued before the stop asks for nothing.
    const ReadyCountdown::Step late = countdown.Tick();
    EXPECT_EQ(late.warnSeconds, 0);
    EXPECT_EQ(late.shownSeconds, -1);
    EXPECT_FALSE(late.expired);
}

TEST(ReadyCountdown, WarnsAtFifteenTenAndFiveAndExpiresOnce)
{
    cards::testing::FakeTableHost timers;
    ReadyCountdown countdown(timers, kCountdownTick);
    countdown.Start(16);
    std::vector<int> warnings;
    std::vector<int> shown;
    int expiries = 0;
    // Seventeen ticks on a 16-second start: index 0 shows 15, index 15 shows 0, and the extra tick
    // at index 16 finds the countdown over and shows -1.
    for (int second = 0; second < 17; ++second) {
        const ReadyCountdown::Step step = countdown.Tick();
        if (step.warnSeconds)
            warnings.push_back(step.warnSeconds);
        shown.push_back(step.shownSeconds);
        expiries += step.expired ? 1 : 0;
    }
    EXPECT_EQ(warnings, (std::vector<int> { 15, 10, 5 }));
    EXPECT_EQ(shown.front(), 15);
    EXPECT_EQ(shown[15], 0);
    EXPECT_EQ(shown.back(), -1);
    // Expiry is reported on one tick only, not again on the extra one.
    EXPECT_EQ(expiries, 1);
}

TEST(ReadyCountdown, AnotherChairsStartShortensOnlyALongCountdown)
{
    cards::testing::FakeTableHost timers;
    ReadyCountdown countdown(timers, kCountdownTick);
    EXPECT_EQ(ReadyCountdown::StartSeconds(true), 15);
    EXPECT_EQ(ReadyCountdown::StartSeconds(false), 30);
    // With no countdown running, ShortensFor is false.
    EXPECT_FALSE(countdown.ShortensFor(true)) << "none runs";
    const struct {
        int seconds;
        bool othersReady;
        bool shortens;
    } cases[] = { { 30, true, true }, { 16, true, true }, { 15, true, false }, { 30, false, false } };
    for (const auto& c : cases) {
        countdown.Start(c.seconds);
        EXPECT_EQ(countdown.ShortensFor(c.othersReady), c.shortens) << c.seconds << " " << c.othersReady;
    }
}

} // namespace
