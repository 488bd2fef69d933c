#include "bench/client/FrameTimes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using clientbench::ParseFrameTimes;
using clientbench::SitDownWake;

// Frame-times files as the client writes them: "<at ms> <cpu us> <wall us>
// <before us> <shown pixels> <window pixels> <entry us> <faults> <decoded>".
// The server deals at 10000 ms in each; the first turn's pictures come after
// the deal's show, a second later.

struct SitDownCase {
    const char* name;
    std::string lines;
    std::optional<long long> wakeAt; // the start of the wake picked; none: no sit-down wake
    long long faults = -1;
    int wakes = 0;
};

const SitDownCase kSitDownCases[] = {
    { "OneDecodeWakeSoonAfterTheDeal",
        // The entry (its pictures decoded ahead), a wake for a timer, the
        // wake that decodes the portraits and the information box, and the
        // first turn's.
        "9800 40000 42000 300000 786432 786432 46000 2469 0\n"
        "9990 800 900 1200 20000 786432 0 12 0\n"
        "10030 5200 5600 3000 120000 786432 0 150 11\n"
        "10040 300 350 100 4000 786432 0 0 0\n"
        "11010 1800 2000 4000 240000 786432 0 263 2\n",
        10030, 150, 1 },
    { "SeatRecordsDrawnOverTwoWakes",
        // The entry's frame still runs as the server deals: the player's own
        // portrait and ready sign are decoded in the wake after it, the
        // others' portraits and the information box in the next.
        "9990 20000 250000 300000 2073600 2073600 180000 4176 0\n"
        "10257 2600 8000 3000 74880 2073600 0 3 2\n"
        "10275 6700 50000 7000 179034 2073600 0 130 10\n"
        "10300 300 400 100 15396 2073600 0 0 0\n"
        "11010 2000 8000 6000 248576 2073600 0 268 2\n",
        10275, 130, 2 },
    { "DecodeWakeLongAfterTheDeal",
        // The entry's frame runs from before the deal until 380 ms after
        // it; the wake after it decodes nothing; the seat's records waited
        // behind it and are drawn 400 ms after the deal, a quarter of a
        // second past any fixed window.
        "9980 380000 400000 300000 2073600 2073600 410000 4177 0\n"
        "10385 400 500 200 8000 2073600 0 3 0\n"
        "10400 7000 8000 4000 300000 2073600 0 135 10\n"
        "10420 300 400 100 15396 2073600 0 0 0\n"
        "11020 900 1000 300 50000 2073600 0 263 2\n",
        10400, 135, 1 },
    { "OwnSeatDecodedInTheEntrysFrame",
        // The seat reply was handled before the entry's first frame, which
        // decoded the player's own portrait; the others follow in the next.
        "9800 3000 4000 500000 67604 786432 240000 4178 2\n"
        "9821 8700 20000 12000 201370 786432 0 136 10\n"
        "9900 300 400 100 15396 786432 0 0 0\n"
        "11600 1800 2000 200 73808 786432 0 0 1\n",
        9821, 136, 1 },
    { "EntryRunsPastTheDealsShow",
        // The sit-down and the first turn wait behind the entry together
        // and are drawn in two wakes one after the other; a later decode
        // is not the sit-down's.
        "9990 1150000 1200000 300000 2073600 2073600 1180000 4177 0\n"
        "11195 9000 10000 5000 400000 2073600 0 390 12\n"
        "11210 2000 2500 400 240000 2073600 0 263 2\n"
        "11250 300 400 100 15396 2073600 0 0 0\n"
        "11300 1000 1200 400 60000 2073600 0 40 1\n",
        11195, 390, 2 },
    { "WakeWithMostFaultsIsNotTheDecodeWake",
        // A wake that backs memory of its own (a buffer grown for the
        // deal's cards) but decodes no picture, before the one that does.
        "9800 40000 42000 300000 786432 786432 46000 2469 0\n"
        "10010 2000 2100 500 30000 786432 0 400 0\n"
        "10050 5200 5600 3000 120000 786432 0 150 11\n",
        10050, 150, 1 },
    { "NoDecodeWakeAfterTheEntry",
        // No wake after the entry decodes a picture, and none stands in
        // for the one that would.
        "9800 40000 42000 300000 786432 786432 46000 2600 11\n"
        "10010 800 900 1200 20000 786432 0 12 0\n"
        "10050 900 950 1000 20000 786432 0 30 0\n",
        std::nullopt },
    { "ClientWithoutDecodeCounts",
        // An older client's lines end at the faults: which wake decoded
        // is unknown, so none is picked.
        "9800 40000 42000 300000 786432 786432 46000 2469\n"
        "10030 5200 5600 3000 120000 786432 0 150\n",
        std::nullopt },
};

TEST(BenchSitDownWake, PicksTheWakeThatDecodesTheSitDownsPictures)
{
    for (const SitDownCase& c : kSitDownCases) {
        SCOPED_TRACE(c.name);
        const auto frames = ParseFrameTimes(c.lines);
        const auto sitDown = SitDownWake(frames);
        EXPECT_EQ(sitDown.has_value(), c.wakeAt.has_value());
        if (!sitDown || !c.wakeAt)
            continue;
        EXPECT_EQ(frames[sitDown->wake].at, *c.wakeAt);
        EXPECT_EQ(frames[sitDown->wake].faults, c.faults);
        EXPECT_EQ(sitDown->wakes, c.wakes);
    }
}

TEST(BenchFrameTimes, ReadsEveryFieldAndKeepsDefaultsOfOlderClients)
{
    const auto frames = ParseFrameTimes("10400 7000 8000 4000 300000 2073600 0 135 7\n"
                                        "not a frame line\n"
                                        "10030 5200 5600 3000 120000 786432 46000 150\n"
                                        "11000 900 1000\n");
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].at, 10400);
    EXPECT_DOUBLE_EQ(frames[0].cpuMs, 7.0);
    EXPECT_DOUBLE_EQ(frames[0].wallMs, 8.0);
    EXPECT_DOUBLE_EQ(frames[0].beforeMs, 4.0);
    EXPECT_EQ(frames[0].shownPixels, 300000);
    EXPECT_EQ(frames[0].windowPixels, 2073600);
    EXPECT_EQ(frames[0].faults, 135);
    EXPECT_EQ(frames[0].decoded, 7);
    EXPECT_DOUBLE_EQ(frames[1].entryMs, 46.0);
    EXPECT_EQ(frames[1].faults, 150);
    EXPECT_EQ(frames[1].decoded, -1);
    EXPECT_EQ(frames[2].faults, -1);
    EXPECT_EQ(frames[2].decoded, -1);
}

} // namespace
