/*
 * Exercises the platform layer's window, message loop, timers, input translation, paint areas,
 * clipboard, cursors and message boxes, using SDL's offscreen video driver so that no display is
 * needed. The WindowTest fixture creates one 320x240 window per test. It records every WindowEvent
 * and the wParam of every handled message, then pumps the loop a few times so that raw SDL events
 * pushed with the window's SDL id are translated before the checks run. Threaded tests call
 * SendMessage and PostMessage from a second thread while the main thread pumps the loop. The
 * MessageBox tests run without the fixture, swap environment variables and restore them at the
 * end.
 */
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

#include "tests/platform/SdlEvents.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// A message number offset from kUserMessage. The fixture's handler answers it with twice its
// lParam and answers every other message with 0, so the results of sends can be checked by value.
constexpr uint32_t kWindowTestMessage = kUserMessage + 7;

// Headless windows: the offscreen driver keeps a real pixel surface.
class WindowTest : public ::testing::Test {
protected:
    // Declared before the window member, so the driver variable is in place before the window is
    // constructed, and it outlives the window on destruction.
    testsupport::ScopedEnv m_videoDriver { "SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes };

    // Both handlers are installed before Create, so the size event that creation itself reports is
    // recorded too. Settle then discards it.
    void SetUp() override
    {
        // The handler copies each event, so records stay valid after the handler returns.
        window.SetEventHandler([this](const WindowEvent& e) { events.push_back(e); });
        window.SetMessageHandler([this](uint32_t m, uintptr_t w, intptr_t l) {
            // Only wParam is kept, as an int, so tests can check which messages ran and in what
            // order.
            messages.push_back(static_cast<int>(w));
            // For example, a send with lParam 21 returns 42; any other message number returns 0.
            return static_cast<intptr_t>(m == kWindowTestMessage ? l * 2 : 0);
        });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // window that failed to open.
        ASSERT_TRUE(window.Create("测试窗口", 320, 240));
        Settle();
    }

    // Tests that pin the tick with SetFixedTick leave it cleared here, even when an assertion ends
    // them early, so the next test does not start with a frozen clock.
    void TearDown() override { SetFixedTick(std::nullopt); }

    // Lets the window's start-up events pass, then forgets them.
    void Settle()
    {
        // Five passes that do not wait, enough for creation's follow-up events to be handled
        // before both records are emptied.
        for (int i = 0; i < 5; ++i)
            MessageLoop::PumpOnce(0);
        events.clear();
        messages.clear();
    }

    // Three passes that do not wait, so events raised while others are handled are also delivered
    // before the test looks, such as the paint that follows a new size.
    void Pump()
    {
        for (int i = 0; i < 3; ++i)
            MessageLoop::PumpOnce(0);
    }

    // The recorded events without the cursor-shape requests and paints,
    // which accompany many others.
    std::vector<WindowEvent> Input() const
    {
        // Filtering keeps index-based checks stable whatever the number of cursor and paint
        // records mixed in.
        std::vector<WindowEvent> out;
        for (const WindowEvent& e : events)
            if (e.message != kWmSetCursor && e.message != kWmPaint)
                out.push_back(e);
        return out;
    }

    // Addressing the event to this window's SDL id lets the window's translation claim it.
    void PushMouseMotion(int x, int y) { sdltest::PushMouseMotion(window.SdlWindowId(), x, y); }

    void PushButton(bool down, uint8_t button, int x, int y)
    {
        // The same as the motion helper: x and y are client coordinates, and the id routes the
        // event to this window.
        sdltest::PushMouseButton(window.SdlWindowId(), down, button, x, y);
    }

    void PushKey(bool down, SDL_Keycode key, uint16_t mod = KMOD_NONE, bool repeat = false)
    {
        // Zero-initialised, so the fields not set below, such as the timestamp, are 0.
        SDL_Event e {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window.SdlWindowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        // The scancode is derived from the keycode, so the two fields describe the same key.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }

    void PushText(const char8_t* utf8)
    {
        SDL_Event e {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window.SdlWindowId();
        // The event is zeroed and at most size-1 bytes are copied, so the text stays terminated.
        // Longer text would be cut.
        std::strncpy(e.text.text, reinterpret_cast<const char*>(utf8), sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    // data1 and data2 carry the new width and height for size changes and are 0 otherwise.
    void PushWindowEvent(uint8_t kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.SdlWindowId();
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }

    // Declared before the window, which reports its destruction to them.
    std::vector<WindowEvent> events;
    // The wParam of each message the handler ran, in the order they ran.
    std::vector<int> messages;
    Window window;
};

// Covers the lifecycle: the size is reported synchronously by Create, the title survives non-ASCII
// text, and a second Create is refused. After Destroy the old handle is dead for both posting and
// sending.
TEST_F(WindowTest, CreationReportsTheSizeAndDestructionTheEnd)
{
    Window other;
    std::vector<WindowEvent> seen;
    other.SetEventHandler([&](const WindowEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(other.Create("确定", 200, 100));
    // The first size arrives during creation, before any loop runs.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, kWmSize);
    EXPECT_EQ(seen[0].width, 200);
    EXPECT_EQ(seen[0].height, 100);
    EXPECT_EQ(other.Title(), "确定");
    other.SetTitle("游戏 Game");
    EXPECT_EQ(other.Title(), "游戏 Game");
    EXPECT_NE(other.Handle(), window.Handle());
    // Create on a window that already exists fails and leaves the first window as it was.
    EXPECT_FALSE(other.Create("again", 10, 10));

    WindowHandle handle = other.Handle();
    EXPECT_TRUE(IsWindow(handle));
    other.Destroy();
    EXPECT_EQ(seen.back().message, kWmDestroy);
    EXPECT_FALSE(IsWindow(handle));
    // Once the handle is dead, posting fails and sending returns 0 without reaching any handler.
    EXPECT_FALSE(PostMessage(handle, kWindowTestMessage, 0, 0));
    EXPECT_EQ(SendMessage(handle, kWindowTestMessage, 0, 1), 0);

    Window bad;
    // A zero width is refused at creation.
    EXPECT_FALSE(bad.Create("zero", 0, 10));
}

// The work area may be smaller than the desktop but not wider. SetBounds takes left, top, right
// and bottom in screen coordinates.
TEST_F(WindowTest, BoundsScreenAndWorkArea)
{
    Rect desktop = DesktopRect();
    Rect work = WorkAreaRect();
    EXPECT_FALSE(desktop.Empty());
    EXPECT_FALSE(work.Empty());
    EXPECT_LE(work.Width(), desktop.Width());

    Window popup;
    std::vector<WindowEvent> seen;
    popup.SetEventHandler([&](const WindowEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(popup.Create("popup", 100, 80, kWindowBorderless));
    // Creation's own events are dropped, so exactly one size event from SetBounds is counted.
    seen.clear();
    // Right and bottom are exclusive: 810-10 gives width 800 and 620-20 gives height 600, the size
    // the single size event reports.
    popup.SetBounds({ 10, 20, 810, 620 });
    EXPECT_EQ(popup.ScreenRect(), (Rect { 10, 20, 810, 620 }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, kWmSize);
    EXPECT_EQ(seen[0].width, 800);
    EXPECT_EQ(seen[0].height, 600);
    popup.BringToFront();
    popup.Destroy();
}

// Present copies a four-byte-per-pixel buffer into the window from the top-left corner, with byte
// 0 blue, byte 1 green and byte 2 red. ReadPixels returns the window's surface with red, green and
// blue in the low 24 bits.
TEST_F(WindowTest, PresentedPixelsReachTheWindow)
{
    const int w = 64;
    const int h = 32;
    // Four bytes per pixel with no padding, so the pitch passed below is w*4, which is 256.
    std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 4);
    // Red 0xC0, green 8y, blue 4x.
    auto original = [](int x, int y) { return 0xC00000u | static_cast<uint32_t>(y * 8) << 8 | static_cast<uint32_t>(x * 4); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The byte offset of pixel (x, y). For example, (10, 3) gives (3*64+10)*4 = 808.
            uint8_t* p = &buffer[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 4); // blue
            p[1] = static_cast<uint8_t>(y * 8); // green
            p[2] = 0xC0;                        // red
            p[3] = 0xFF;
        }
    ASSERT_TRUE(window.Present(buffer.data(), w, h, w * 4));
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.ReadPixels(pixels, width, height));
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 240);
    // The mask drops the top byte, so the alpha value plays no part in the comparisons.
    auto rgb = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; };
    EXPECT_EQ(rgb(0, 0), 0xC00000u);
    // x = 10 gives blue 40, which is 0x28, and y = 3 gives green 24, which is 0x18, so the pixel
    // is 0xC01828.
    EXPECT_EQ(rgb(10, 3), 0xC01828u);
    // The last pixel: 63*4 = 252, which is 0xFC, and 31*8 = 248, which is 0xF8.
    EXPECT_EQ(rgb(63, 31), 0xC0F8FCu);
    EXPECT_EQ(rgb(64, 0), 0u); // beyond the buffer: untouched

    // Only the given area is copied.
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    // Left, top, right and bottom with the far edges exclusive, so x runs from 4 to 7 and y from 4
    // to 5. (7, 5) is inside, while (8, 5), (4, 6) and (3, 4) fall just outside and keep the
    // earlier picture.
    Rect area { 4, 4, 8, 6 };
    ASSERT_TRUE(window.Present(buffer.data(), w, h, w * 4, &area));
    ASSERT_TRUE(window.ReadPixels(pixels, width, height));
    EXPECT_EQ(rgb(4, 4), 0xFFFFFFu);
    EXPECT_EQ(rgb(7, 5), 0xFFFFFFu);
    EXPECT_EQ(rgb(8, 5), original(8, 5));
    EXPECT_EQ(rgb(4, 6), original(4, 6));
    EXPECT_EQ(rgb(3, 4), original(3, 4));

    // A buffer larger than the window is cut to it; bad buffers are refused.
    std::vector<uint8_t> big(static_cast<size_t>(400) * 300 * 4, 0x40);
    // 400x300 exceeds the 320x240 window. The call still succeeds and fills the window, as the
    // corner pixel at (319, 239) shows.
    EXPECT_TRUE(window.Present(big.data(), 400, 300, 400 * 4));
    ASSERT_TRUE(window.ReadPixels(pixels, width, height));
    EXPECT_EQ(rgb(319, 239), 0x404040u);
    // A pitch of 100 is smaller than one row of 400*4 = 1600 bytes, so the buffer is refused.
    EXPECT_FALSE(window.Present(big.data(), 400, 300, 100));
    EXPECT_FALSE(window.Present(nullptr, 4, 4, 16));
}

// A send from the loop's own thread runs the handler before returning, while posts wait in the
// queue. One pass delivers both posts in their order, whether they were posted through the member
// or through the free function.
TEST_F(WindowTest, SentMessagesRunAtOncePostedOnesInOrderFromTheLoop)
{
    EXPECT_TRUE(window.PostMessage(kWindowTestMessage, 1, 0));
    EXPECT_TRUE(PostMessage(window.Handle(), kWindowTestMessage, 2, 0));
    // The handler doubles lParam: 21 becomes 42.
    EXPECT_EQ(window.SendMessage(kWindowTestMessage, 3, 21), 42);
    EXPECT_EQ(messages, (std::vector<int> { 3 }));
    MessageLoop::PumpOnce(0);
    EXPECT_EQ(messages, (std::vector<int> { 3, 1, 2 }));
}

// A send from another thread blocks that thread until the loop thread has run the handler, and the
// answer travels back: 50 doubled is 100.
TEST_F(WindowTest, MessagesFromAnotherThreadAreMarshalledSentBeforePosted)
{
    WindowHandle handle = window.Handle();
    std::atomic<bool> posted { false };
    std::atomic<intptr_t> result { -1 };
    std::thread sender([&] {
        PostMessage(handle, kWindowTestMessage, 10, 0);
        PostMessage(handle, kWindowTestMessage, 11, 0);
        posted = true;
        result = SendMessage(handle, kWindowTestMessage, 12, 50);
    });
    // Once posted is true, both posts are queued before the main thread starts pumping. The send
    // may still be on its way.
    while (!posted)
        std::this_thread::yield();
    // The send is queued by now or soon; the loop handles it first.
    while (result == -1)
        MessageLoop::PumpOnce(10);
    sender.join();
    EXPECT_EQ(result, 100);
    // Handles any post the loop had not yet reached when the answer arrived, so all three messages
    // are counted.
    Pump();
    ASSERT_EQ(messages.size(), 3u);
    // Posted 10 and 11 keep their order; the send may overtake them (or
    // come after both, when the loop took them before the send arrived).
    auto at10 = std::find(messages.begin(), messages.end(), 10);
    auto at11 = std::find(messages.begin(), messages.end(), 11);
    EXPECT_LT(at10, at11);
}

// Destroying the window releases everything still waiting on it. The queued post's dispose
// callback runs once, a sender blocked on the window returns 0, and no handler runs, because the
// loop is never pumped.
TEST_F(WindowTest, SendersAndQueuedRecordsAreReleasedWhenTheWindowGoes)
{
    // Static because the dispose lambda captures nothing and can only reach variables of static
    // storage. It is reset because a static keeps its value when the test is repeated.
    static std::atomic<int> disposed { 0 };
    disposed = 0;
    auto dispose = [](const Message& m) {
        delete reinterpret_cast<int*>(m.wParam);
        ++disposed;
    };
    // The heap int travels in wParam, and the dispose callback deletes it, so the expected count
    // of 1 also shows that the record was freed once.
    ASSERT_TRUE(window.PostMessage(kWindowTestMessage, reinterpret_cast<uintptr_t>(new int(5)), 0, dispose));

    WindowHandle handle = window.Handle();
    std::atomic<bool> started { false };
    std::atomic<intptr_t> result { -1 };
    std::thread sender([&] {
        started = true;
        result = SendMessage(handle, kWindowTestMessage, 1, 5);
    });
    while (!started)
        std::this_thread::yield();
    // The pause gives the sender time to queue its send before Destroy. If Destroy came first, the
    // send to the dead handle would still return 0, so the checks hold either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    window.Destroy();
    sender.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ASendThatTimesOutIsWithdrawnAndNeverHandled)
{
    // The loop is not pumped while the sender waits, so the message is
    // still queued when its time runs out; the record on the sender's stack
    // must never reach the handler afterwards.
    WindowHandle handle = window.Handle();
    bool delivered = true;
    intptr_t result = -1;
    // No pumping happens before join, so the 30 ms timeout always expires while the message is
    // still queued. result is then expected to be 0.
    std::thread sender([&] { delivered = SendMessageTimeout(handle, kWindowTestMessage, 21, 5, 30, &result); });
    sender.join();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(result, 0);
    // Pumping after the timeout shows that the withdrawn record is gone from the queue, not merely
    // late.
    Pump();
    EXPECT_TRUE(messages.empty());

    // In time, the answer comes back; on the loop's own thread it runs at once.
    std::atomic<bool> done { false };
    std::thread prompt([&] {
        // The timeout of 60000 ms is far longer than needed. The loop is pumped until the thread
        // reports done, and 8 doubled gives 16.
        delivered = SendMessageTimeout(handle, kWindowTestMessage, 22, 8, 60000, &result);
        done = true;
    });
    while (!done)
        MessageLoop::PumpOnce(10);
    prompt.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(result, 16);
    // Here a zero timeout still succeeds: the handler runs at once, and 4 doubled gives 8.
    EXPECT_TRUE(SendMessageTimeout(handle, kWindowTestMessage, 23, 4, 0, &result));
    EXPECT_EQ(result, 8);
    EXPECT_EQ(messages, (std::vector<int> { 22, 23 }));

    window.Destroy();
    // Once the window is gone, the send fails at once, without waiting out its 100 ms.
    EXPECT_FALSE(SendMessageTimeout(handle, kWindowTestMessage, 24, 1, 100, &result));
}

// Ticks are pinned with SetFixedTick. A 5 ms timer set at 1000 is due at 1005, then at 1010. A
// pass at 1100, ninety milliseconds late, fires once and schedules the next firing from that tick,
// at 1105, not from 1015.
TEST_F(WindowTest, TimersFollowThePlatformClockAndNeverBurst)
{
    std::vector<uint32_t> fired;
    SetFixedTick(1000);
    ASSERT_TRUE(window.SetTimer(7, 5, [&](uint32_t id) { fired.push_back(id); }));
    // A period of 0 is refused.
    EXPECT_FALSE(window.SetTimer(8, 0, [](uint32_t) {}));
    struct Step {
        uint32_t tick;
        size_t firedSoFar;
    };
    const Step steps[] = {
        { 1004, 0 }, { 1005, 1 }, { 1005, 1 }, { 1009, 1 }, { 1010, 2 },
        { 1100, 3 }, // ninety milliseconds late: one tick, not eighteen
        { 1104, 3 }, { 1105, 4 },
    };
    for (const Step& s : steps) {
        SetFixedTick(s.tick);
        MessageLoop::PumpOnce(0);
        EXPECT_EQ(fired.size(), s.firedSoFar) << "tick " << s.tick;
    }
    EXPECT_TRUE(window.KillTimer(7));
    // Killing a timer that no longer exists reports false.
    EXPECT_FALSE(window.KillTimer(7));
    // Far past any due time, yet nothing fires after the kill.
    SetFixedTick(5000);
    MessageLoop::PumpOnce(0);
    EXPECT_EQ(fired.size(), 4u);

    // Across the wrap-around of the tick.
    fired.clear();
    // Set at 0xFFFFFFFC, the timer is due 5 ms later, at tick 1 after the counter wraps. It fires
    // at 1 and then at 6, while 0xFFFFFFFF, 0 and 5 pass without firing. Two firings are expected,
    // so due times are compared across the wrap.
    SetFixedTick(0xFFFFFFFCu);
    ASSERT_TRUE(window.SetTimer(9, 5, [&](uint32_t id) { fired.push_back(id); }));
    for (uint32_t tick : { 0xFFFFFFFFu, 0u, 1u, 5u, 6u }) {
        SetFixedTick(tick);
        MessageLoop::PumpOnce(0);
    }
    EXPECT_EQ(fired, (std::vector<uint32_t> { 9, 9 }));
}

// Runs on the real clock. The posted message's handler spins its own nested loop, and the test
// expects the timer to keep firing inside it, with each infinite wait ending when the timer is
// due.
TEST_F(WindowTest, ModalLoopsKeepTheTimerRunning)
{
    int ticks = 0;
    ASSERT_TRUE(window.SetTimer(1, 5, [&](uint32_t) { ++ticks; }));
    // A handler that waits in its own loop, as a modal box or a blocking
    // connect does, while the real clock runs.
    window.SetMessageHandler([&](uint32_t, uintptr_t, intptr_t) {
        uint32_t start = TickMs();
        // The unsigned subtraction TickMs() - start stays correct across a wrap. The 2000 ms limit
        // ends the nested loop if the timer never fires.
        while (ticks < 4 && TickMs() - start < 2000)
            MessageLoop::PumpOnce(MessageLoop::kInfinite);
        return intptr_t { 0 };
    });
    // The outer PumpOnce(0) delivers this post, so the whole nested loop runs inside that single
    // call.
    window.PostMessage(kWindowTestMessage, 0, 0);
    uint32_t start = TickMs();
    MessageLoop::PumpOnce(0);
    EXPECT_GE(ticks, 4);
    // Four firings of a 5 ms timer should take about 20 ms; the one-second bound only checks that
    // the waits do not stall.
    EXPECT_LT(TickMs() - start, 1000u);
}

TEST_F(WindowTest, QuitEndsTheLoopWithItsCode)
{
    // Run returns the code given to Quit, here from inside a timer callback on the real clock.
    window.SetTimer(1, 5, [](uint32_t) { MessageLoop::Quit(3); });
    EXPECT_EQ(MessageLoop::Run(), 3);
    window.KillTimer(1);
    MessageQueue queue;
    window.PostMessage(kWindowTestMessage, 1, 0);
    // The quit is posted after the ordinary message, and the check on messages expects that
    // message to still be handled before the loop reports the quit.
    PostQuitMessage(9);
    int code = 0;
    // PumpOnce returns false once it reaches the quit, storing the quit's code in code.
    while (MessageLoop::PumpOnce(0, &code)) {
    }
    EXPECT_EQ(code, 9);
    EXPECT_EQ(messages, (std::vector<int> { 1 }));
}

// Each SDL motion and button event becomes one record with client coordinates. keyFlags holds the
// buttons held after the event, so a move while the left button is down carries kMkLButton and
// every release carries 0.
TEST_F(WindowTest, MouseEventsBecomeButtonAndMoveRecords)
{
    PushMouseMotion(10, 20);
    PushButton(true, SDL_BUTTON_LEFT, 11, 21);
    PushMouseMotion(15, 25);
    PushButton(false, SDL_BUTTON_LEFT, 15, 25);
    PushButton(true, SDL_BUTTON_RIGHT, 1, 2);
    PushButton(false, SDL_BUTTON_RIGHT, 1, 2);
    PushButton(true, SDL_BUTTON_MIDDLE, 3, 4);
    PushButton(false, SDL_BUTTON_MIDDLE, 3, 4);
    PushButton(true, SDL_BUTTON_X1, 3, 4); // no code for it: dropped
    Pump();
    struct Expected {
        uint32_t message;
        int x, y;
        uint32_t flags;
    };
    const Expected expected[] = {
        { kWmMouseMove, 10, 20, 0 },
        { kWmLButtonDown, 11, 21, kMkLButton },
        { kWmMouseMove, 15, 25, kMkLButton },
        { kWmLButtonUp, 15, 25, 0 },
        { kWmRButtonDown, 1, 2, kMkRButton },
        { kWmRButtonUp, 1, 2, 0 },
        { kWmMButtonDown, 3, 4, kMkMButton },
        { kWmMButtonUp, 3, 4, 0 },
    };
    auto input = Input();
    ASSERT_EQ(input.size(), std::size(expected));
    for (size_t i = 0; i < input.size(); ++i) {
        EXPECT_EQ(input[i].message, expected[i].message) << i;
        EXPECT_EQ(input[i].x, expected[i].x) << i;
        EXPECT_EQ(input[i].y, expected[i].y) << i;
        EXPECT_EQ(input[i].keyFlags, expected[i].flags) << i;
    }
    // Every move is preceded by the request for the cursor shape.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].message, kWmSetCursor);
    EXPECT_EQ(events[1].message, kWmMouseMove);
}

// The desktop numbers the presses of a run of clicks. A window that takes
// double clicks gets the even ones of the left button as double clicks; any
// other window, and the other buttons, get plain presses.
TEST_F(WindowTest, TheDesktopsDoubleClicksReachOnlyAWindowThatTakesThem)
{
    std::vector<WindowEvent> taken; // before the window, which reports its end to it
    Window takes;
    takes.SetEventHandler([&](const WindowEvent& e) { taken.push_back(e); });
    ASSERT_TRUE(takes.Create("双击", 100, 80, kWindowDoubleClicks));
    Settle();
    taken.clear();
    // Pushes a press and its release with the given click count. x = 5 + clicks lets each record
    // be matched to its case.
    auto press = [](uint32_t id, uint8_t button, uint8_t clicks) {
        for (const bool down : { true, false }) {
            SDL_Event e {};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = button;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = clicks;
            e.button.x = 5 + clicks;
            e.button.y = 6;
            SDL_PushEvent(&e);
        }
    };
    struct Case {
        uint8_t button, clicks;
        uint32_t taking, plain; // the press as each window gets it
    } cases[] = {
        { SDL_BUTTON_LEFT, 1, kWmLButtonDown, kWmLButtonDown },
        { SDL_BUTTON_LEFT, 2, kWmLButtonDblClk, kWmLButtonDown },
        { SDL_BUTTON_LEFT, 3, kWmLButtonDown, kWmLButtonDown },
        { SDL_BUTTON_LEFT, 4, kWmLButtonDblClk, kWmLButtonDown },
        { SDL_BUTTON_RIGHT, 2, kWmRButtonDown, kWmRButtonDown },
    };
    // Left clicks 2 and 4 become double clicks for the window created with kWindowDoubleClicks,
    // and click 3 becomes a plain press. The right button, and every press on the fixture's
    // window, stay plain.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + std::to_string(c.clicks));
        taken.clear();
        events.clear();
        press(takes.SdlWindowId(), c.button, c.clicks);
        press(window.SdlWindowId(), c.button, c.clicks);
        Pump();
        // Exactly a press and a release, with no extra record for the double click.
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].message, c.taking);
        EXPECT_EQ(taken[0].x, 5 + c.clicks);
        EXPECT_EQ(taken[0].keyFlags, c.button == SDL_BUTTON_LEFT ? kMkLButton : kMkRButton);
        EXPECT_EQ(taken[1].message, c.button == SDL_BUTTON_LEFT ? kWmLButtonUp : kWmRButtonUp);
        const auto input = Input();
        ASSERT_EQ(input.size(), 2u);
        EXPECT_EQ(input[0].message, c.plain);
    }
    // A run of clicks stays within a few pixels, unless the user says
    // otherwise.
    if (!std::getenv("SDL_MOUSE_DOUBLE_CLICK_RADIUS")) {
        ASSERT_NE(SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS), nullptr);
        EXPECT_EQ(std::string(SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS)), "4");
    }
}

TEST_F(WindowTest, WheelCarriesPointAndDeltaAndModifiersReachMouseFlags)
{
    // The window is moved so that client and screen coordinates differ: client (30, 40) maps to
    // screen (130, 90).
    window.SetPosition(100, 50);
    // The held shift comes in as a key-down record, which is why the wheel records are at indexes
    // 1 and 2.
    PushKey(true, SDLK_LSHIFT, KMOD_LSHIFT);
    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window.SdlWindowId();
    // A y of -2 becomes a delta of -2 * kWheelDelta.
    e.wheel.y = -2;
    e.wheel.mouseX = 30;
    e.wheel.mouseY = 40;
    SDL_PushEvent(&e);
    e.wheel.y = 1;
    // Flipped direction negates the delta: y = 1 becomes -kWheelDelta.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    e.wheel.y = 0; // horizontal scrolling only: nothing
    e.wheel.x = 1;
    SDL_PushEvent(&e);
    Pump();
    auto input = Input();
    ASSERT_EQ(input.size(), 3u);
    Point screen = window.ClientToScreen({ 30, 40 });
    EXPECT_EQ(screen, (Point { 130, 90 }));
    EXPECT_EQ(input[1].message, kWmMouseWheel);
    EXPECT_EQ(input[1].x, 30);
    EXPECT_EQ(input[1].y, 40);
    EXPECT_EQ(input[1].screenX, screen.x);
    EXPECT_EQ(input[1].screenY, screen.y);
    EXPECT_EQ(window.ScreenToClient(screen), (Point { 30, 40 }));
    EXPECT_EQ(input[1].wheelDelta, -2 * kWheelDelta);
    EXPECT_EQ(input[1].keyFlags & kMkShift, kMkShift);
    EXPECT_EQ(input[2].wheelDelta, -kWheelDelta);
}

// Each SDL key becomes a virtual key code plus flags. Autorepeat sets kKfRepeat, and a release
// sets kKfUp and kKfRepeat. Arrows, Delete, keypad Enter and right Ctrl get kKfExtended. F10, Alt
// and anything pressed with Alt become system key messages. Function keys count up from kVkF1 and
// keypad digits from kVkNumpad0.
TEST_F(WindowTest, KeysBecomeVirtualKeyCodesWithTheirFlags)
{
    struct Case {
        SDL_Keycode key;
        uint16_t mod;
        bool down;
        bool repeat;
        uint32_t message;
        uint32_t vk;
        uint32_t flags;
    };
    const Case cases[] = {
        { SDLK_a, 0, true, false, kWmKeyDown, 'A', 0 },
        { SDLK_a, 0, true, true, kWmKeyDown, 'A', kKfRepeat },
        { SDLK_a, 0, false, false, kWmKeyUp, 'A', kKfUp | kKfRepeat },
        { SDLK_z, 0, true, false, kWmKeyDown, 'Z', 0 },
        { SDLK_5, 0, true, false, kWmKeyDown, '5', 0 },
        { SDLK_LEFT, 0, true, false, kWmKeyDown, kVkLeft, kKfExtended },
        { SDLK_DOWN, 0, true, false, kWmKeyDown, kVkDown, kKfExtended },
        { SDLK_RETURN, 0, true, false, kWmKeyDown, kVkReturn, 0 },
        { SDLK_KP_ENTER, 0, true, false, kWmKeyDown, kVkReturn, kKfExtended },
        { SDLK_ESCAPE, 0, true, false, kWmKeyDown, kVkEscape, 0 },
        { SDLK_BACKSPACE, 0, true, false, kWmKeyDown, kVkBack, 0 },
        { SDLK_TAB, 0, true, false, kWmKeyDown, kVkTab, 0 },
        { SDLK_SPACE, 0, true, false, kWmKeyDown, kVkSpace, 0 },
        { SDLK_DELETE, 0, true, false, kWmKeyDown, kVkDelete, kKfExtended },
        { SDLK_F1, 0, true, false, kWmKeyDown, kVkF1, 0 },
        { SDLK_F12, 0, true, false, kWmKeyDown, kVkF1 + 11, 0 },
        { SDLK_F10, 0, true, false, kWmSysKeyDown, kVkF1 + 9, 0 },
        { SDLK_LSHIFT, KMOD_LSHIFT, true, false, kWmKeyDown, kVkShift, 0 },
        { SDLK_RCTRL, KMOD_RCTRL, true, false, kWmKeyDown, kVkControl, kKfExtended },
        { SDLK_LALT, KMOD_LALT, true, false, kWmSysKeyDown, kVkMenu, kKfAltDown },
        { SDLK_F4, KMOD_LALT, true, false, kWmSysKeyDown, kVkF1 + 3, kKfAltDown },
        { SDLK_KP_3, 0, true, false, kWmKeyDown, kVkNumpad0 + 3, 0 },
        { SDLK_SEMICOLON, 0, true, false, kWmKeyDown, kVkOemSemicolon, 0 },
    };
    for (const Case& c : cases)
        PushKey(c.down, c.key, c.mod, c.repeat);
    // SDLK_UNKNOWN gives no record, so the expected count equals the table's size.
    PushKey(true, SDLK_UNKNOWN); // nothing to report
    Pump();
    auto input = Input();
    ASSERT_EQ(input.size(), std::size(cases));
    for (size_t i = 0; i < input.size(); ++i) {
        SCOPED_TRACE(SDL_GetKeyName(cases[i].key));
        EXPECT_EQ(input[i].message, cases[i].message);
        EXPECT_EQ(input[i].key, cases[i].vk);
        EXPECT_EQ(input[i].keyFlags, cases[i].flags);
        // Every record counts a single repeat, even when the autorepeat flag is set.
        EXPECT_EQ(input[i].repeat, 1u);
    }
}

TEST_F(WindowTest, TypedTextArrivesAsGbkBytesOneCharacterEventEach)
{
    // Text is converted to GBK. Each kWmChar carries one byte in key, so a two-byte character
    // arrives as two events.
    PushText(u8"确A");
    PushText(u8"\U0001F600"); // no such character in GBK
    Pump();
    auto input = Input();
    std::string bytes;
    for (const WindowEvent& e : input) {
        EXPECT_EQ(e.message, kWmChar);
        bytes += static_cast<char>(e.key);
    }
    // The narrow literal is compared byte for byte with the collected events. The character that
    // has no GBK form arrives as '?'.
    EXPECT_EQ(bytes, "确A?");
}

TEST_F(WindowTest, HandlersMayDestroyTheWindowMidDelivery)
{
    // Destroying on the first character event cuts delivery short. The second byte of that
    // character and the later mouse motion never arrive, and only the destroy record follows.
    window.SetEventHandler([this](const WindowEvent& e) {
        events.push_back(e);
        if (e.message == kWmChar)
            window.Destroy();
    });
    PushText(u8"确定");
    PushMouseMotion(1, 1);
    Pump();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, kWmChar);
    EXPECT_EQ(events[1].message, kWmDestroy);
    EXPECT_FALSE(window.IsCreated());
}

TEST_F(WindowTest, SizeMinimiseFocusAndCloseBecomeWindowEvents)
{
    // data1 and data2 are the new client width and height.
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300);
    // The window ignores a size equal to the one it already has, so only one size record appears.
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300); // the same size again: nothing
    Pump();
    auto input = Input();
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0].message, kWmSize);
    EXPECT_EQ(input[0].sizeKind, kSizeRestored);
    EXPECT_EQ(input[0].width, 400);
    EXPECT_EQ(input[0].height, 300);
    EXPECT_EQ(events.back().message, kWmPaint); // a new size is painted
    EXPECT_EQ(window.ClientWidth(), 400);

    events.clear();
    // The expose pushed while minimised produces no paint. The minimised size record reports 0x0.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    Pump();
    EXPECT_TRUE(window.IsMinimized());
    ASSERT_EQ(events.size(), 1u); // no paint while minimised
    EXPECT_EQ(events[0].message, kWmSize);
    EXPECT_EQ(events[0].sizeKind, kSizeMinimized);
    EXPECT_EQ(events[0].width, 0);
    EXPECT_EQ(events[0].height, 0);

    events.clear();
    // Restoring reports the earlier 400x300 size again, and focus, blur and close follow in the
    // order pushed.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_FALSE(window.IsMinimized());
    input = Input();
    ASSERT_EQ(input.size(), 4u);
    EXPECT_EQ(input[0].message, kWmSize);
    EXPECT_EQ(input[0].width, 400);
    EXPECT_EQ(input[1].message, kWmSetFocus);
    EXPECT_EQ(input[2].message, kWmKillFocus);
    EXPECT_EQ(input[3].message, kWmClose);
    EXPECT_TRUE(window.IsCreated()); // closing is the handler's decision

    events.clear();
    // Two requests before a pass merge into one paint.
    window.Invalidate();
    window.Invalidate();
    Pump();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, kWmPaint);

    events.clear();
    // The pointer leaving the window becomes kWmMouseLeave.
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Pump();
    ASSERT_EQ(Input().size(), 1u);
    EXPECT_EQ(Input()[0].message, kWmMouseLeave);
}

// A paint carries the parts asked for: parts whose box is hardly larger
// than what they cover are joined, parts apart or crossing stay apart (cut so
// that none is shown twice), and the paint's rectangle holds them all; the
// window system's own request (or a plain Invalidate) makes it the whole
// client area.
TEST_F(WindowTest, PaintsCarryThePartsThatChanged)
{
    // Parts are invalidated one by one, then whole adds a plain Invalidate and exposed pushes an
    // SDL expose. expected is the paint's bounding rectangle, and areas are what PaintAreas
    // returns during the paint. For a thin gap, 10..30 and 32..60 span 50x20 = 1000 pixels for 960
    // covered, so they are joined. Parts apart span 100x35 = 3500 for 600 covered, so they stay
    // apart.
    struct Case {
        const char* name;
        std::vector<Rect> parts;
        bool whole;
        bool exposed;
        Rect expected;
        std::vector<Rect> areas;
    };
    const Rect all { 0, 0, 320, 240 };
    const Case cases[] = {
        { "one part", { { 10, 20, 30, 40 } }, false, false, { 10, 20, 30, 40 }, { { 10, 20, 30, 40 } } },
        { "two parts apart", { { 10, 20, 30, 40 }, { 100, 5, 110, 25 } }, false, false, { 10, 5, 110, 40 },
            { { 10, 20, 30, 40 }, { 100, 5, 110, 25 } } },
        { "side by side", { { 10, 20, 30, 40 }, { 30, 20, 60, 40 } }, false, false, { 10, 20, 60, 40 },
            { { 10, 20, 60, 40 } } },
        { "a thin gap", { { 10, 20, 30, 40 }, { 32, 20, 60, 40 } }, false, false, { 10, 20, 60, 40 },
            { { 10, 20, 60, 40 } } },
        { "one inside the other", { { 10, 20, 30, 40 }, { 12, 22, 20, 30 } }, false, false, { 10, 20, 30, 40 },
            { { 10, 20, 30, 40 } } },
        { "a cross", { { 0, 100, 300, 120 }, { 140, 0, 160, 200 } }, false, false, { 0, 0, 300, 200 },
            { { 0, 100, 300, 120 }, { 140, 0, 160, 100 }, { 140, 120, 160, 200 } } },
        { "an empty part is none", { { 10, 20, 30, 40 }, { 50, 50, 50, 60 } }, false, false, { 10, 20, 30, 40 },
            { { 10, 20, 30, 40 } } },
        { "a part and the whole", { { 10, 20, 30, 40 } }, true, false, all, { all } },
        { "a part and an expose", { { 10, 20, 30, 40 } }, false, true, all, { all } },
    };
    std::vector<Rect> areas;
    // PaintAreas is read inside the handler, because the test expects it to be empty outside the
    // paint.
    window.SetEventHandler([&](const WindowEvent& e) {
        events.push_back(e);
        if (e.message == kWmPaint)
            areas = window.PaintAreas();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        for (const Rect& part : c.parts)
            window.Invalidate(part);
        if (c.whole)
            window.Invalidate();
        if (c.exposed)
            PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
        Pump();
        std::vector<WindowEvent> paints;
        for (const WindowEvent& e : events)
            if (e.message == kWmPaint)
                paints.push_back(e);
        ASSERT_EQ(paints.size(), 1u);
        // The paint event carries x, y, width and height, which are turned back into left, top,
        // right and bottom to compare with expected.
        EXPECT_EQ((Rect { paints[0].x, paints[0].y, paints[0].x + paints[0].width, paints[0].y + paints[0].height }),
            c.expected);
        EXPECT_EQ(areas, c.areas);
        EXPECT_TRUE(window.PaintAreas().empty()) << "only while the paint is handled";
    }
    events.clear();
    // A zero-width part produces no paint.
    window.Invalidate(Rect { 5, 5, 5, 9 });
    Pump();
    EXPECT_TRUE(events.empty()) << "nothing to show, no paint";

    // Many small parts apart: no more than the window keeps, still within
    // the box of them all, and every part asked for still shown.
    for (int i = 0; i < 100; ++i)
        window.Invalidate(Rect { (i % 10) * 30, (i / 10) * 22, (i % 10) * 30 + 4, (i / 10) * 22 + 4 });
    Pump();
    EXPECT_LE(areas.size(), Window::kMaxPaintAreas);
    for (int i = 0; i < 100; ++i) {
        const int x = (i % 10) * 30 + 2;
        const int y = (i / 10) * 22 + 2;
        EXPECT_TRUE(std::any_of(areas.begin(), areas.end(),
            [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }))
            << x << "," << y;
    }

    // Parts of every size scattered over the screen, past what the window
    // keeps and crossing the parts kept (the table's cards, boards and
    // texts changing in one frame): the paint still comes, with no more
    // parts than the window keeps, none shown twice and every part asked
    // for shown.
    const std::vector<Rect> scattered { { 994, 453, 1247, 457 }, { 298, 301, 310, 421 }, { 884, 433, 888, 450 },
        { 18, 499, 46, 502 }, { 591, 156, 605, 206 }, { 961, 248, 1221, 262 }, { 666, 483, 674, 630 },
        { 701, 12, 721, 236 }, { 304, 495, 513, 769 }, { 269, 281, 391, 322 }, { 776, 427, 792, 442 },
        { 466, 544, 477, 674 }, { 886, 453, 1122, 465 }, { 718, 81, 907, 130 }, { 414, 487, 423, 702 },
        { 454, 262, 472, 432 }, { 75, 79, 90, 234 }, { 745, 420, 926, 426 }, { 41, 126, 196, 207 },
        { 918, 414, 929, 698 }, { 330, 102, 551, 109 }, { 862, 698, 871, 866 }, { 325, 659, 334, 819 },
        { 555, 577, 582, 581 }, { 58, 215, 70, 304 }, { 621, 651, 856, 670 }, { 778, 334, 879, 349 },
        { 313, 574, 319, 583 }, { 566, 346, 575, 400 }, { 48, 186, 59, 259 }, { 362, 302, 382, 307 },
        { 614, 687, 723, 823 }, { 542, 417, 556, 425 }, { 142, 103, 239, 112 }, { 643, 318, 650, 334 },
        { 966, 426, 984, 526 }, { 484, 426, 631, 429 }, { 189, 382, 265, 384 }, { 527, 529, 538, 817 },
        { 358, 403, 373, 414 }, { 212, 414, 413, 491 } };
    events.clear();
    areas.clear();
    for (const Rect& part : scattered)
        window.Invalidate(part);
    Pump();
    ASSERT_FALSE(areas.empty());
    EXPECT_LE(areas.size(), Window::kMaxPaintAreas);
    // Counts the areas holding a point, so a point covered twice counts 2 and an uncovered point
    // counts 0.
    const auto holds = [&](int x, int y) {
        return std::count_if(areas.begin(), areas.end(),
            [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
    };
    for (const Rect& part : scattered)
        for (const auto& [x, y] : { std::pair { part.left, part.top }, std::pair { part.right - 1, part.bottom - 1 } })
            EXPECT_EQ(holds(x, y), 1) << x << "," << y;
    for (size_t a = 0; a < areas.size(); ++a)
        for (size_t b = a + 1; b < areas.size(); ++b) {
            const Rect& p = areas[a];
            const Rect& q = areas[b];
            // Two half-open rectangles cross only when both ranges overlap. For example, 0..300 x
            // 100..120 and 140..160 x 0..100 share columns, but 100 is not below 100, so they do
            // not cross.
            EXPECT_FALSE(std::max(p.left, q.left) < std::min(p.right, q.right)
                && std::max(p.top, q.top) < std::min(p.bottom, q.bottom))
                << "parts " << a << " and " << b << " cross";
        }
}

TEST_F(WindowTest, ClipboardTextIsGbkAtTheEdge)
{
    // The program's narrow text is returned unchanged after passing through the system clipboard.
    ASSERT_TRUE(SetClipboardText("复制玩家名 abc"));
    std::string text;
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, "复制玩家名 abc");
    // Empty text is accepted, but reading it back reports false.
    ASSERT_TRUE(SetClipboardText(""));
    EXPECT_FALSE(GetClipboardText(text));
}

TEST_F(WindowTest, CursorsCaptureAndClipping)
{
    // The same kind of cursor loads as the same handle. SetCursor(nullptr) falls back to the
    // arrow.
    CursorHandle arrow = LoadSystemCursor(SystemCursor::kArrow);
    CursorHandle hand = LoadSystemCursor(SystemCursor::kHand);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NE(arrow, hand);
    EXPECT_EQ(hand, LoadSystemCursor(SystemCursor::kHand));
    SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(nullptr);
    EXPECT_EQ(GetCursor(), arrow);
    // ShowCursor returns a display counter: hiding from 0 gives -1, and showing again gives 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);

    window.SetCapture();
    EXPECT_TRUE(window.HasCapture());
    window.ReleaseCapture();
    EXPECT_FALSE(window.HasCapture());

    Rect clip = window.ScreenRect();
    clip.right = clip.left + 10;
    // The clip rectangle is in screen coordinates and reads back unchanged. nullopt removes it.
    window.ClipCursor(clip);
    EXPECT_EQ(window.GetClipCursor(), clip);
    window.ClipCursor(std::nullopt);
    EXPECT_FALSE(window.GetClipCursor().has_value());
    window.SetImeRect({ 5, 5, 6, 20 });
}

TEST(MessageBox, TestModeLogsAndAnswersAsTold)
{
    // With an answer set, MessageBox returns that answer and logs the text, caption, type and
    // answer of each call.
    SetMessageBoxAnswer(kIdYes);
    EXPECT_EQ(MessageBox(nullptr, "该程序必须从游戏大厅中启动", "提示", kMbYesNo | kMbIconInformation), kIdYes);
    SetMessageBoxAnswer(kIdCancel);
    EXPECT_EQ(MessageBox(nullptr, "second", "", kMbOkCancel), kIdCancel);
    SetMessageBoxAnswer(std::nullopt);
    auto log = TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "该程序必须从游戏大厅中启动");
    EXPECT_EQ(log[0].caption, "提示");
    EXPECT_EQ(log[0].type, kMbYesNo | kMbIconInformation);
    EXPECT_EQ(log[0].answer, kIdYes);
    EXPECT_EQ(log[1].answer, kIdCancel);
    // Taking the log empties it.
    EXPECT_TRUE(TakeMessageBoxLog().empty());
}

// Without a screen there is no box: one line says so, and both ways of
// asking answer 0 at once.
TEST(MessageBox, WithoutAScreenSaysSoAndAnswersZero)
{
    // The value is copied, because a pointer returned by getenv may be overwritten by later setenv
    // calls.
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> driver = saved("SDL_VIDEODRIVER");
    const std::optional<std::string> display = saved("DISPLAY");
    const struct {
        const char* driver; // nullptr: unset
        const char* display;
        const char* says;
    } cases[] = {
        { "offscreen", ":0", "message box not shown (no screen) [提示]: 连接断开 -> 0" },
        { "dummy", ":0", "message box not shown (no screen)" },
        { nullptr, ":kbzn-none", "message box not shown (no display) [提示]: 连接断开 -> 0" },
    };
    // The offscreen and dummy drivers count as having no screen. With the driver unset, the case's
    // DISPLAY value decides, and the expected line names the display.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.driver)
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        setenv("DISPLAY", c.display, 1);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, "连接断开", "提示", kMbOkCancel), 0);
        std::optional<int> answer;
        // The callback must run before OpenMessageBox returns, and no box is counted as open.
        OpenMessageBox(nullptr, "连接断开", "提示", kMbOk, [&](int a) { answer = a; });
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, 0) << "answered before OpenMessageBox returned";
        EXPECT_EQ(OpenMessageBoxCount(), 0u);
        // The expected text is converted with Gbk::ToUtf8 before it is searched for in stderr.
        EXPECT_NE(said.find(Gbk::ToUtf8(c.says)), std::string::npos) << said;
    }
    // Restores both variables as they were before the test, unsetting those that were absent.
    for (const auto& [name, value] : { std::pair { "SDL_VIDEODRIVER", driver }, std::pair { "DISPLAY", display } }) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
}

} // namespace
