// The CRC's progress-window form: a worker thread reports the bar's range
// and positions to the progress window and the CRC to its parent, through
// the windows' message queues.

#include "net/Crc32.h"

#include "platform/MessageLoop.h"
#include "platform/Window.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct PostedToWindow {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const PostedToWindow&) const = default;
};

class Crc32ProgressTest : public ::testing::Test {
protected:
    testsupport::ScopedEnv m_videoDriver { "SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes };

    void SetUp() override
    {
        net::Crc32BuildTable(table);
        progress.SetMessageHandler([this](uint32_t m, uintptr_t w, intptr_t l) {
            toProgress.push_back({ m, w, l });
            return intptr_t { 0 };
        });
        parent.SetMessageHandler([this](uint32_t m, uintptr_t w, intptr_t l) {
            if (m == net::kCrc32Done)
                done = PostedToWindow { m, w, l };
            return intptr_t { 0 };
        });
        if (!parent.Create("parent", 64, 64) || !progress.Create("progress", 64, 16))
            GTEST_SKIP() << "no video driver";
    }

    // Handles the windows' messages until the worker's end arrives.
    bool PumpUntilDone()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::TimeoutMs(30000));
        while (!done) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::MessageLoop::PumpOnce(10);
        }
        // What the worker posted before its end is queued ahead of it.
        for (int i = 0; i < 3; ++i)
            platform::MessageLoop::PumpOnce(0);
        return true;
    }

    uint32_t table[256];
    platform::Window parent;
    platform::Window progress;
    std::vector<PostedToWindow> toProgress;
    std::optional<PostedToWindow> done;
};

TEST_F(Crc32ProgressTest, TheWorkerReportsEachStepAndTheCrcToTheParent)
{
    // Three whole steps and a short last one.
    std::vector<uint8_t> data(3 * net::kCrc32ProgressStep + 5);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const uint32_t expected = static_cast<uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));

    net::Crc32Run run = net::Crc32Compute(table, data.data(), data.size(), progress.Handle(), parent.Handle());
    ASSERT_NE(run.worker, nullptr);
    const uint32_t workerId = run.worker->ThreadId();
    EXPECT_NE(workerId, 0u);
    // The worker has a copy: the caller's buffer may change or go at once.
    std::vector<uint8_t>().swap(data);

    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(*done, (PostedToWindow { net::kCrc32Done, workerId, static_cast<intptr_t>(expected) }));
    const std::vector<PostedToWindow> steps {
        { net::kProgressSetRange, 0, 100 },
        { net::kProgressSetPosition, 0, 0 },
        { net::kProgressSetPosition, 0, 0 },
        { net::kProgressSetPosition, 33, 0 },
        { net::kProgressSetPosition, 66, 0 },
        { net::kProgressSetPosition, 99, 0 },
    };
    EXPECT_EQ(toProgress, steps);
    run.worker.reset(); // joins the finished worker
}

TEST_F(Crc32ProgressTest, WithoutAProgressWindowTheCrcComesAtOnce)
{
    const char* check = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(check);
    const platform::WindowHandle gone = [] {
        platform::Window window;
        return window.Create("gone", 16, 16) ? window.Handle() : 0;
    }();
    for (platform::WindowHandle window : { platform::WindowHandle { 0 }, gone }) {
        net::Crc32Run run = net::Crc32Compute(table, bytes, 9, window, parent.Handle());
        EXPECT_EQ(run.worker, nullptr);
        EXPECT_EQ(run.crc, 0xCBF43926u);
    }
    // Nothing to compute: no worker, whatever the window.
    net::Crc32Run empty = net::Crc32Compute(table, bytes, 0, progress.Handle(), parent.Handle());
    EXPECT_EQ(empty.worker, nullptr);
    EXPECT_EQ(empty.crc, 0u);
    for (int i = 0; i < 3; ++i)
        platform::MessageLoop::PumpOnce(0);
    EXPECT_TRUE(toProgress.empty());
    EXPECT_FALSE(done.has_value());
}

} // namespace
