#include "bench/client/FrameTimes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using clientbench::ParseFrameTimes;
using clientbench::SitDownWake;

// Frame-times files as the client writes them: "<at ms> <cpu us> <wall us>
// <before us> <shown pixels> <window pixels> <entry us> <faults> <pictures>".
// The server deals at 10000 ms in each.
struct SitDownCase {
    const char* name;
    std::string lines;
    std::optional<long long> wakeAt; // the start of the wake picked; none: no sit-down wake
    long long faults = -1;
};

const SitDownCase kSitDownCases[] = {
    { "DecodeWakeSoonAfterTheDeal",
        // The entry, a wake for the seat reply with a few faults of its
        // own, then the wake that decodes the portraits and the
        // information box.
        "9800 40000 42000 300000 786432 786432 46000 2469 240\n"
        "9990 800 900 1200 20000 786432 0 12 0\n"
        "10030 5200 5600 3000 120000 786432 0 150 7\n"
        "10040 300 350 100 4000 786432 0 0 0\n",
        10030, 150 },
    { "DecodeWakeLongAfterTheDeal",
        // The entry's frame runs from before the deal until 380 ms after
        // it; the seat's records wait behind it and are drawn 400 ms after
        // the deal, a quarter of a second past any fixed window.
        "9980 380000 400000 300000 2073600 2073600 410000 4177 240\n"
        "10385 400 500 200 8000 2073600 0 3 0\n"
        "10400 7000 8000 4000 300000 2073600 0 135 7\n"
        "11000 900 1000 300 50000 2073600 0 20 3\n",
        10400, 135 },
    { "WakeWithMostFaultsIsNotTheDecodeWake",
        // A wake that backs memory of its own (a buffer grown for the
        // deal's cards) but files no picture, before the one that does.
        "9800 40000 42000 300000 786432 786432 46000 2469 240\n"
        "10010 2000 2100 500 30000 786432 0 400 0\n"
        "10050 5200 5600 3000 120000 786432 0 150 7\n",
        10050, 150 },
    { "NoDecodeWakeAfterTheEntry",
        // The sit-down's pictures were drawn in the entry's own frame: no
        // later wake decodes them, and none stands in for it.
        "9800 40000 42000 300000 786432 786432 46000 2600 250\n"
        "10010 800 900 1200 20000 786432 0 12 0\n"
        "10050 900 950 1000 20000 786432 0 30 0\n",
        std::nullopt },
    { "ClientWithoutPictureCounts",
        // An older client's lines end at the faults: which wake decoded
        // is unknown, so none is picked.
        "9800 40000 42000 300000 786432 786432 46000 2469\n"
        "10030 5200 5600 3000 120000 786432 0 150\n",
        std::nullopt },
    { "EntryOnly",
        "9800 40000 42000 300000 786432 786432 46000 2469 240\n",
        std::nullopt },
};

TEST(BenchSitDownWake, PicksTheFirstWakeAfterTheEntryThatDecodesPictures)
{
    for (const SitDownCase& c : kSitDownCases) {
        SCOPED_TRACE(c.name);
        const auto frames = ParseFrameTimes(c.lines);
        const std::optional<size_t> wake = SitDownWake(frames);
        EXPECT_EQ(wake.has_value(), c.wakeAt.has_value());
        if (!wake || !c.wakeAt)
            continue;
        EXPECT_EQ(frames[*wake].at, *c.wakeAt);
        EXPECT_EQ(frames[*wake].faults, c.faults);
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
    EXPECT_EQ(frames[0].pictures, 7);
    EXPECT_DOUBLE_EQ(frames[1].entryMs, 46.0);
    EXPECT_EQ(frames[1].faults, 150);
    EXPECT_EQ(frames[1].pictures, -1);
    EXPECT_EQ(frames[2].faults, -1);
    EXPECT_EQ(frames[2].pictures, -1);
}

} // namespace
