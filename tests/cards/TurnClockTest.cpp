// The turn clock on its own: its ticks started, restarted and ended through
// the view's timers, the seconds each chair was given, and the digits counted
// down second by second with what each second asks for.

#include "cards/TurnClock.h"

#include "engine/controls/widgets/ImageNumber.h"

#include "tests/cards/FakeTableHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kTick = 4242;

TEST(TurnClock, TicksRunOnceAtATimeAndEndWithTheRoundOrTheStop)
{
    cards::testing::FakeTableHost timers;
    timers.lastId = 100;
    cards::TurnClock clock(timers, kTick);
    clock.StopTicks(); // nothing runs: nothing to cancel
    EXPECT_TRUE(timers.cancelled.empty());

    clock.Start();
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers[0].code, kTick);
    EXPECT_EQ(timers.timers[0].ms, 1000u);
    EXPECT_TRUE(timers.timers[0].repeats);
    EXPECT_EQ(clock.Action(), 101u);

    // Restarting never leaves the old ticks running beside the new ones.
    clock.RestartTicks();
    EXPECT_EQ(timers.cancelled, std::vector<uint64_t> { 101 });
    EXPECT_EQ(clock.Action(), 102u);

    clock.Stop();
    EXPECT_EQ(timers.cancelled, (std::vector<uint64_t> { 101, 102 }));
    EXPECT_EQ(clock.Action(), 0u);

    clock.Start();
    clock.SetSeatSeconds(2, 15);
    clock.ResetRound();
    EXPECT_EQ(timers.cancelled.back(), 103u);
    EXPECT_EQ(clock.Action(), 0u);
    EXPECT_EQ(clock.SeatSeconds(2), 0);
}

TEST(TurnClock, KeepsTheSecondsOfEachChairOfTheTable)
{
    cards::testing::FakeTableHost timers;
    timers.lastId = 100;
    cards::TurnClock clock(timers, kTick);
    for (int chair = -1; chair <= cards::kMaxBoards; ++chair)
        clock.SetSeatSeconds(chair, 10 + chair);
    const struct {
        int chair;
        int seconds;
    } cases[] = { { -1, 0 }, { 0, 10 }, { 3, 13 }, { cards::kMaxBoards - 1, 10 + cards::kMaxBoards - 1 },
        { cards::kMaxBoards, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(clock.SeatSeconds(c.chair), c.seconds) << c.chair;
}

TEST(TurnClock, CountsTheDigitsDownAndMovesForThePlayerOnceAtZero)
{
    cards::testing::FakeTableHost timers;
    timers.lastId = 100;
    cards::TurnClock clock(timers, kTick);
    EXPECT_FALSE(clock.Tick(true, true).countDown) << "no digits, no seconds";

    engine::ImageNumber digits;
    clock.SetDigits(&digits);
    clock.ShowSeconds(2);
    clock.ShowSeconds(-1); // a turn that keeps the number
    EXPECT_EQ(digits.GetValue(), 2);

    cards::ClockStep step = clock.Tick(true, true);
    EXPECT_TRUE(step.countDown);
    EXPECT_TRUE(step.turnTimeout);
    EXPECT_EQ(digits.GetValue(), 1);
    EXPECT_FALSE(clock.Tick(true, false).turnTimeout); // a looker-on never moves
    EXPECT_EQ(digits.GetValue(), 0);

    std::vector<int> plays;
    for (int second = 1; second <= 4; ++second)
        if (clock.Tick(false, true).playForMe)
            plays.push_back(second);
    EXPECT_EQ(plays, std::vector<int> { 1 });
    EXPECT_EQ(digits.GetValue(), 0);
    EXPECT_EQ(clock.ZeroSeconds(), 4);

    // A player back on turn sees the seconds the turn gave.
    clock.SetSeatSeconds(1, 9);
    clock.Reappear(1, false);
    EXPECT_EQ(digits.GetValue(), 0);
    clock.Reappear(1, true);
    EXPECT_EQ(digits.GetValue(), 9);
    EXPECT_TRUE(clock.Tick(false, true).countDown);
    EXPECT_EQ(clock.ZeroSeconds(), 0);
}

TEST(TurnClock, AtZeroPlaysOnceAndTellsTheTableFromTheThirdSecond)
{
    int zero = 0;
    cards::ClockStep step = cards::TurnClockTick(2, zero, true, true);
    EXPECT_TRUE(step.countDown);
    EXPECT_TRUE(step.turnTimeout);
    step = cards::TurnClockTick(1, zero, true, false);
    EXPECT_FALSE(step.turnTimeout); // a looker-on never moves
    EXPECT_FALSE(cards::TurnClockTick(1, zero, false, true).turnTimeout);

    std::vector<int> plays;
    std::vector<int> notices;
    for (int second = 1; second <= 25; ++second) {
        step = cards::TurnClockTick(0, zero, false, true);
        EXPECT_FALSE(step.countDown);
        if (step.playForMe)
            plays.push_back(second);
        if (step.sendTimeoutNotice)
            notices.push_back(second);
    }
    EXPECT_EQ(plays, std::vector<int> { 1 });
    EXPECT_EQ(notices, (std::vector<int> { 3, 13, 23 }));
    cards::TurnClockTick(5, zero, false, true); // new seconds start over
    EXPECT_TRUE(cards::TurnClockTick(0, zero, false, true).playForMe);
}

} // namespace
