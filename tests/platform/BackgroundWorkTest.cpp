// The background work that the program's end stops: transfers in flight
// end at its request, every thread is joined (its per-thread state freed)
// before End answers, a job that does not stop is reported and kept, and
// nothing starts once the end has begun.

#include "platform/BackgroundWork.h"

#include "platform/FtpUpload.h"
#include "platform/HttpGet.h"
#include "platform/Socket.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Takes connections and never says a word: a transfer to it waits until
// something ends it.
class MuteListener {
public:
    MuteListener()
        : m_listen(platform::ListenTcp("127.0.0.1", 0, 8))
    {
    }
    uint16_t Port() const { return platform::LocalPort(m_listen.Fd()); }
    // Waits for the next connection and holds it open; false at the limit.
    bool Hold()
    {
        pollfd p { m_listen.Fd(), POLLIN, 0 };
        if (poll(&p, 1, testsupport::TimeoutMs(30000)) != 1)
            return false;
        m_held.push_back(platform::AcceptTcp(m_listen.Fd()));
        return m_held.back().Valid();
    }

private:
    platform::Socket m_listen;
    std::vector<platform::Socket> m_held;
};

// Set by a thread's exit, when its thread-local state is freed (as the
// libraries' per-thread state is): a thread only counts as joined then.
std::atomic<int> g_threadsGone { 0 };
struct ThreadExitMark {
    bool armed = false;
    ~ThreadExitMark()
    {
        if (armed)
            ++g_threadsGone;
    }
};
thread_local ThreadExitMark t_exitMark;

struct Transfer {
    const char* name;
    bool (*run)(uint16_t port, const std::function<bool()>& stopRequested);
};

bool RunHttp(uint16_t port, const std::function<bool()>& stopRequested)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/notify/game/7.txt";
    return platform::HttpGet(
        url, [](const char*, size_t) { return true; }, 600, stopRequested);
}

bool RunFtp(uint16_t port, const std::function<bool()>& stopRequested)
{
    const std::string file = (std::filesystem::temp_directory_path() / "kbzn-background-upload.txt").string();
    std::ofstream(file) << "replay";
    const bool uploaded = platform::FtpUpload("127.0.0.1", port, "user", "password", file, "up/r.qhrep", stopRequested);
    std::remove(file.c_str());
    return uploaded;
}

class BackgroundWorkTransferTest : public ::testing::TestWithParam<Transfer> { };

TEST_P(BackgroundWorkTransferTest, EndStopsATransferInFlightAndJoinsItsThread)
{
    platform::BackgroundWork work;
    // Goes first: a transfer that ignored the stop request ends when the
    // peer closes.
    MuteListener peer;
    std::atomic<bool> started { false };
    std::atomic<int> result { -1 };
    const int goneBefore = g_threadsGone;
    const Transfer transfer = GetParam();
    ASSERT_TRUE(work.Start([&](const platform::BackgroundWork::StopTest& stopRequested) {
        t_exitMark.armed = true;
        started = true;
        result = transfer.run(peer.Port(), stopRequested) ? 1 : 0;
    }));
    ASSERT_TRUE(peer.Hold()) << transfer.name << ": the transfer never connected";
    // The transfer now waits for a peer that says nothing; only the stop
    // request ends it within the limit (its own time-outs are far longer).
    EXPECT_TRUE(work.End(testsupport::Timeout(std::chrono::milliseconds(20000)))) << transfer.name;
    EXPECT_TRUE(started);
    EXPECT_EQ(result, 0) << transfer.name << ": the stopped transfer counts as failed";
    EXPECT_EQ(g_threadsGone, goneBefore + 1) << transfer.name << ": End answered before the thread had ended";
}

INSTANTIATE_TEST_SUITE_P(Transfers, BackgroundWorkTransferTest,
    ::testing::Values(Transfer { "http", RunHttp }, Transfer { "ftp", RunFtp }),
    [](const ::testing::TestParamInfo<Transfer>& info) { return std::string(info.param.name); });

TEST(BackgroundWorkTest, AJobThatDoesNotStopIsReportedAndKeptUntilItEnds)
{
    platform::BackgroundWork work;
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    ASSERT_TRUE(work.Start([&](const platform::BackgroundWork::StopTest&) {
        std::unique_lock guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; }); // deaf to the stop request
    }));
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, testsupport::Timeout(std::chrono::milliseconds(10000)), [&] {
            return entered;
        }));
    }
    // Short on purpose: the job cannot end while it is held.
    EXPECT_FALSE(work.End(std::chrono::milliseconds(50)));
    {
        std::lock_guard guard(lock);
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(work.End(testsupport::Timeout(std::chrono::milliseconds(10000))));
}

TEST(BackgroundWorkTest, NothingStartsOnceTheEndHasBegun)
{
    platform::BackgroundWork work;
    EXPECT_TRUE(work.End(std::chrono::milliseconds(0)));
    std::atomic<bool> ran { false };
    EXPECT_FALSE(work.Start([&](const platform::BackgroundWork::StopTest&) { ran = true; }));
    EXPECT_TRUE(work.End(std::chrono::milliseconds(0)));
    EXPECT_FALSE(ran);
}

} // namespace
