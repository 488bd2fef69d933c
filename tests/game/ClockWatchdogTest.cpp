// The turn clock's watchdog on its own: its seconds started and ended
// through the view's timers, and the clock's ticks restarted only after two
// watchdog seconds without a clock tick.

#include "game/ClockWatchdog.h"

#include "tests/cards/FakeTableHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kTick = 6161;

TEST(ClockWatchdog, RunsOneTimerAtATime)
{
    cards::testing::FakeTableHost timers;
    game::ClockWatchdog watchdog(timers, kTick);
    watchdog.Stop();
    EXPECT_TRUE(timers.cancelled.empty());
    watchdog.Start();
    watchdog.Start();
    EXPECT_EQ(timers.cancelled, std::vector<uint64_t> { 1 });
    EXPECT_EQ(watchdog.Action(), 2u);
    for (const auto& timer : timers.timers) {
        EXPECT_EQ(timer.code, kTick);
        EXPECT_EQ(timer.ms, 1000u);
    }
    watchdog.Stop();
    EXPECT_EQ(timers.cancelled, (std::vector<uint64_t> { 1, 2 }));
    EXPECT_EQ(watchdog.Action(), 0u);
}

TEST(ClockWatchdog, RestartsTheClockAfterTwoSecondsWithoutATick)
{
    cards::testing::FakeTableHost timers;
    game::ClockWatchdog watchdog(timers, kTick);
    int restarts = 0;
    const auto restart = [&restarts] { ++restarts; };

    // Clock ticks between the watchdog's seconds keep it quiet.
    for (int second = 0; second < 5; ++second) {
        watchdog.Tick(restart);
        watchdog.ClockTicked();
    }
    EXPECT_EQ(restarts, 0);

    watchdog.Tick(restart);
    EXPECT_EQ(watchdog.Ticks(), 1);
    watchdog.Tick(restart);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(watchdog.Ticks(), 0) << "the restarted clock gets two seconds again";
    watchdog.Tick(restart);
    EXPECT_EQ(restarts, 1);

    // The clock's start counts as a tick.
    bool started = false;
    watchdog.ClockStarts([&started] { started = true; });
    EXPECT_TRUE(started);
    watchdog.Tick(restart);
    EXPECT_EQ(restarts, 1);
}

} // namespace
