// Message boxes on a real X server (run under xvfb-run; skipped without a
// display): the box is found by its window class, says its text in its
// property and answers clicks, keys and the window manager's close
// request. While it is up, its owner's timers run on but the owner takes
// no input; a box goes with its owner; the blocking box runs the owner's
// loop and ends at a quit message, which it passes on.

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/SdlVideo.h"
#include "platform/Window.h"

#include "tests/platform/SdlEvents.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using platform::MessageLoop;

constexpr uint32_t kTickTimer = 1;
// A one-button box has its button centred at the bottom, this far above
// the box's lower edge.
constexpr int kButtonAboveBottom = 27;

class MessageBoxX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name || !(m_display = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
        m_owner.SetEventHandler([this](const platform::WindowEvent& e) {
            if (e.message == platform::kWmLButtonDown)
                ++m_ownerClicks;
        });
        ASSERT_TRUE(m_owner.Create("owner", 320, 200));
        m_owner.Show(platform::ShowCommand::kShow);
        ASSERT_TRUE(m_owner.SetTimer(kTickTimer, 20, [this](uint32_t) { ++m_ticks; }));
    }
    void TearDown() override
    {
        m_owner.Destroy();
        if (m_display)
            XCloseDisplay(m_display);
    }

    // Runs the loop until done() or the limit; false at the limit.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + testsupport::Timeout(std::chrono::seconds(60));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            MessageLoop::PumpOnce(10);
        }
        return true;
    }

    // The viewable top-level windows of class "kbzn-box".
    std::vector<Window> Boxes() const
    {
        std::vector<Window> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint {};
            if (!XGetClassHint(m_display, children[i], &hint))
                continue;
            XWindowAttributes attributes {};
            if (std::string(hint.res_name) == "kbzn-box" && XGetWindowAttributes(m_display, children[i], &attributes)
                && attributes.map_state == IsViewable)
                found.push_back(children[i]);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (children)
            XFree(children);
        return found;
    }

    std::string Property(Window window, const char* name) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 4096, False,
                AnyPropertyType, &type, &format, &items, &after, &data)
                == Success
            && data) {
            out.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        return out;
    }

    XWindowAttributes Attributes(Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes(m_display, window, &attributes);
        return attributes;
    }

    void SendKey(Window box, KeySym key)
    {
        XEvent e {};
        e.xkey.type = KeyPress;
        e.xkey.display = m_display;
        e.xkey.window = box;
        e.xkey.root = DefaultRootWindow(m_display);
        e.xkey.keycode = XKeysymToKeycode(m_display, key);
        e.xkey.same_screen = True;
        XSendEvent(m_display, box, True, KeyPressMask, &e);
        XFlush(m_display);
    }

    void SendClick(Window box, int x, int y)
    {
        for (int type : { ButtonPress, ButtonRelease }) {
            XEvent e {};
            e.xbutton.type = type;
            e.xbutton.display = m_display;
            e.xbutton.window = box;
            e.xbutton.root = DefaultRootWindow(m_display);
            e.xbutton.button = Button1;
            e.xbutton.x = x;
            e.xbutton.y = y;
            e.xbutton.same_screen = True;
            XSendEvent(m_display, box, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
        }
        XFlush(m_display);
    }

    void SendClose(Window box)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.window = box;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        XSendEvent(m_display, box, False, NoEventMask, &e);
        XFlush(m_display);
    }

    Display* m_display = nullptr;
    platform::Window m_owner;
    int m_ticks = 0;
    int m_ownerClicks = 0;
};

TEST_F(MessageBoxX11Test, OpenBoxAnswersWhileItsOwnerRunsWithoutInput)
{
    enum class Press { kClick, kClose, kKeys };
    const struct {
        const char* name;
        uint32_t type;
        Press press;
        std::vector<KeySym> keys;
        int answer;
    } cases[] = {
        { "OK box, its button clicked", platform::kMbOk, Press::kClick, {}, platform::kIdOk },
        { "OK box, closed by the window manager", platform::kMbOk, Press::kClose, {}, platform::kIdOk },
        { "Yes/No box, Esc", platform::kMbYesNo, Press::kKeys, { XK_Escape }, platform::kIdNo },
        { "OK/Cancel box, Tab then Enter", platform::kMbOkCancel, Press::kKeys, { XK_Tab, XK_Return },
            platform::kIdCancel },
        { "Yes/No/Cancel box, Right Right Left then space", platform::kMbYesNoCancel, Press::kKeys,
            { XK_Right, XK_Right, XK_Left, XK_space }, platform::kIdNo },
        { "Yes/No/Cancel box, Enter", platform::kMbYesNoCancel, Press::kKeys, { XK_Return }, platform::kIdYes },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<int> answer;
        platform::OpenMessageBox(&m_owner, "服务器通知：本桌将在十分钟后维护。\r\n第二行", "KbZn", c.type,
            [&](int a) { answer = a; });
        ASSERT_FALSE(answer) << "answered before the player did";
        EXPECT_EQ(platform::OpenMessageBoxCount(), 1u);
        EXPECT_FALSE(m_owner.IsInputEnabled());

        std::vector<Window> boxes;
        ASSERT_TRUE(PumpUntil([&] { return !(boxes = Boxes()).empty(); })) << "no box on the screen";
        ASSERT_EQ(boxes.size(), 1u);
        const Window box = boxes.front();
        EXPECT_EQ(Property(box, "_KBZN_TEXT"), platform::Gbk::ToUtf8("服务器通知：本桌将在十分钟后维护。\r\n第二行"));
        EXPECT_EQ(Property(box, "_NET_WM_NAME"), "KbZn");

        // Behind the box the owner's timers run, but a click on the owner
        // goes nowhere.
        const int ticks = m_ticks;
        sdltest::PushMouseButton(m_owner.SdlWindowId(), true, SDL_BUTTON_LEFT, 10, 10);
        sdltest::PushMouseButton(m_owner.SdlWindowId(), false, SDL_BUTTON_LEFT, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return m_ticks >= ticks + 3; })) << "the owner's timer stopped";
        EXPECT_EQ(m_ownerClicks, 0);
        EXPECT_FALSE(answer);

        const XWindowAttributes at = Attributes(box);
        switch (c.press) {
        case Press::kClick:
            SendClick(box, at.width / 2, at.height - kButtonAboveBottom);
            break;
        case Press::kClose:
            SendClose(box);
            break;
        case Press::kKeys:
            for (KeySym key : c.keys)
                SendKey(box, key);
            break;
        }
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); })) << "the box did not answer";
        EXPECT_EQ(*answer, c.answer);
        EXPECT_EQ(platform::OpenMessageBoxCount(), 0u);
        EXPECT_TRUE(m_owner.IsInputEnabled());
        ASSERT_TRUE(PumpUntil([&] { return Boxes().empty(); })) << "the box stayed on the screen";

        // The owner takes clicks again.
        sdltest::PushMouseButton(m_owner.SdlWindowId(), true, SDL_BUTTON_LEFT, 10, 10);
        sdltest::PushMouseButton(m_owner.SdlWindowId(), false, SDL_BUTTON_LEFT, 10, 10);
        ASSERT_TRUE(PumpUntil([&] { return m_ownerClicks == 1; }));
        m_ownerClicks = 0;
    }
}

// Two boxes over one owner: the owner takes input again only when both are
// answered.
TEST_F(MessageBoxX11Test, OwnerWaitsForItsLastBox)
{
    std::vector<int> answers;
    platform::OpenMessageBox(&m_owner, "一", "KbZn", platform::kMbOk, [&](int a) { answers.push_back(a); });
    platform::OpenMessageBox(&m_owner, "二", "KbZn", platform::kMbOkCancel, [&](int a) { answers.push_back(a); });
    std::vector<Window> boxes;
    ASSERT_TRUE(PumpUntil([&] { return (boxes = Boxes()).size() == 2; }));
    Window second = 0;
    for (Window box : boxes)
        if (Property(box, "_KBZN_TEXT") == platform::Gbk::ToUtf8("二"))
            second = box;
    ASSERT_NE(second, 0u);
    SendKey(second, XK_Escape);
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], platform::kIdCancel);
    EXPECT_FALSE(m_owner.IsInputEnabled()) << "the first box is still up";
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
    SendKey(Boxes().front(), XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], platform::kIdOk);
    EXPECT_TRUE(m_owner.IsInputEnabled());
}

// A box whose owner goes is closed unanswered (0), and the window's
// destruction leaves nothing of the box behind.
TEST_F(MessageBoxX11Test, BoxGoesWithItsOwner)
{
    platform::Window other;
    ASSERT_TRUE(other.Create("other", 200, 100));
    other.Show(platform::ShowCommand::kShow);
    std::optional<int> answer;
    platform::OpenMessageBox(&other, "连接断开", "KbZn", platform::kMbOk, [&](int a) { answer = a; });
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; }));
    other.Destroy();
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
    EXPECT_EQ(platform::OpenMessageBoxCount(), 0u);
    EXPECT_TRUE(PumpUntil([&] { return Boxes().empty(); }));
    EXPECT_TRUE(m_owner.IsInputEnabled());
}

// The blocking box over an owner is a modal loop: the owner's timers run
// inside it, and a quit message ends the box (answer 0) and still ends the
// outer loop with its code.
TEST_F(MessageBoxX11Test, BlockingBoxRunsTheOwnersLoopUntilQuit)
{
    std::optional<int> answer;
    int ticksInBox = 0;
    bool inBox = false;
    ASSERT_TRUE(m_owner.SetTimer(2, 10, [&](uint32_t) {
        if (inBox && ++ticksInBox == 3)
            MessageLoop::Quit(7);
    }));
    ASSERT_TRUE(m_owner.SetTimer(3, 10, [&](uint32_t) {
        m_owner.KillTimer(3);
        inBox = true;
        answer = platform::MessageBox(&m_owner, "等待", "KbZn", platform::kMbOk);
        inBox = false;
    }));
    int code = 0;
    const auto end = std::chrono::steady_clock::now() + testsupport::Timeout(std::chrono::seconds(60));
    bool running = true;
    while (running && std::chrono::steady_clock::now() < end)
        running = MessageLoop::PumpOnce(10, &code);
    EXPECT_FALSE(running) << "the quit message did not reach the outer loop";
    EXPECT_EQ(code, 7);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ticksInBox, 3);
    EXPECT_TRUE(m_owner.IsInputEnabled());
    EXPECT_EQ(platform::OpenMessageBoxCount(), 0u);
}

// A text of any size gives a box within the screen: the box takes the text
// only up to its bounds and shows the cut with "…", so its button stays on
// the screen and answers a click, and its window and pixels stay small.
TEST_F(MessageBoxX11Test, AnOversizedTextGivesABoxWithinTheScreenWithItsCutShown)
{
    auto repeated = [](std::string_view piece, size_t bytes) {
        std::string text;
        text.reserve(bytes + piece.size());
        while (text.size() < bytes)
            text += piece;
        return text;
    };
    std::string shortLines;
    for (int n = 1; n <= 20000; ++n)
        shortLines += "第" + std::to_string(n) + "行\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        { "64 KB of Chinese", repeated("服务器通知：本桌将在十分钟后维护。", 64 * 1024) },
        { "20,000 short lines", shortLines },
        { "4 MB of words, never a line break", repeated("服务器消息 server message ", 4 * 1024 * 1024) },
    };
    const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    const int screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
    const std::string cutMark = platform::Gbk::ToUtf8("…");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<int> answer;
        platform::OpenMessageBox(&m_owner, c.text, "KbZn", platform::kMbOk, [&](int a) { answer = a; });
        std::vector<Window> boxes;
        ASSERT_TRUE(PumpUntil([&] { return !(boxes = Boxes()).empty(); })) << "no box on the screen";
        const Window box = boxes.front();

        const XWindowAttributes at = Attributes(box);
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, box, DefaultRootWindow(m_display), 0, 0, &left, &top, &child);
        EXPECT_LE(at.width, screenWidth);
        EXPECT_LE(at.height, screenHeight);
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(left + at.width, screenWidth);
        EXPECT_LE(top + at.height, screenHeight);

        // The box says where it was cut, and what it says is the text's
        // beginning.
        const std::string said = Property(box, "_KBZN_TEXT");
        ASSERT_GT(said.size(), cutMark.size());
        EXPECT_EQ(said.substr(said.size() - cutMark.size()), cutMark) << said;
        const std::string whole = platform::Gbk::ToUtf8(c.text);
        EXPECT_EQ(whole.compare(0, said.size() - cutMark.size(), said, 0, said.size() - cutMark.size()), 0)
            << said;

        // Its button is where a one-button box has it, on the screen.
        SendClick(box, at.width / 2, at.height - kButtonAboveBottom);
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); })) << "the button did not answer";
        EXPECT_EQ(*answer, platform::kIdOk);
        ASSERT_TRUE(PumpUntil([&] { return Boxes().empty(); }));
    }
}

// The box splits its text into characters as the font does: a lead byte
// whose next byte cannot end a character stands alone, and the byte after
// it (a digit here) is drawn as itself, not swallowed with it.
TEST_F(MessageBoxX11Test, TheCharacterAfterALoneLeadByteIsDrawn)
{
    constexpr uint32_t kCaptionBar = 0x2F5F9E;
    constexpr int kCaptionHeight = 26;
    // The dark pixels of the box's text, once the box is painted.
    auto ink = [&](const std::string& text) {
        std::optional<int> answer;
        platform::OpenMessageBox(&m_owner, text, "KbZn", platform::kMbOk, [&](int a) { answer = a; });
        std::vector<Window> boxes;
        EXPECT_TRUE(PumpUntil([&] { return !(boxes = Boxes()).empty(); }));
        int dark = -1;
        if (boxes.empty())
            return dark;
        const Window box = boxes.front();
        const XWindowAttributes at = Attributes(box);
        auto pixel = [&](XImage* image, int x, int y) { return XGetPixel(image, x, y) & 0xFFFFFF; };
        EXPECT_TRUE(PumpUntil([&] {
            XImage* image = XGetImage(m_display, box, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
            if (!image)
                return false;
            const bool painted = pixel(image, 4, 4) == kCaptionBar;
            if (painted) {
                dark = 0;
                // The text's rows: below the caption, above the button.
                for (int y = kCaptionHeight + 2; y < at.height - 2 * kButtonAboveBottom; ++y)
                    for (int x = 2; x < at.width - 2; ++x)
                        dark += (pixel(image, x, y) & 0xFF) < 0x80 ? 1 : 0;
            }
            XDestroyImage(image);
            return painted;
        })) << "the box was never painted";
        SendKey(box, XK_Return);
        EXPECT_TRUE(PumpUntil([&] { return answer.has_value() && Boxes().empty(); }));
        return dark;
    };
    if (ink("7") <= 0)
        GTEST_SKIP() << "no font to draw with";
    EXPECT_GT(ink("\x81" "7"), ink("\x81")) << "the digit after the lone lead byte is not drawn";
}

// Where the box's wrapped lines pass its bound, the last line shown ends in
// a "…" that reads as itself, even when that line ends in a lone lead byte
// (which the mark's first byte would otherwise end), and when the lines at
// the bound are blank the last line before them ends in it instead.
TEST_F(MessageBoxX11Test, TheWrappedCutEndsInAReadableMark)
{
    // A first line wider than the box wraps (into fewer than sixteen
    // lines at any font size), so the box has more than sixteen lines and
    // its sixteenth is one of the fifteen after the first: "y" and a lone
    // lead byte.
    std::string loneLeads(300, 'a');
    for (int n = 0; n < 15; ++n)
        loneLeads += "\ny\x81";
    // A line the box wraps, then fifteen blank lines: its sixteenth line is
    // blank.
    auto blankAtTheBound = [](const std::string& piece, const char* blank) {
        std::string text;
        for (int n = 0; n < 100; ++n)
            text += piece;
        for (int n = 0; n < 15; ++n)
            text += blank;
        return text + "tail";
    };
    const struct {
        std::string text;
        std::string ending;
    } cases[] = {
        { loneLeads, "\ny…" },
        { blankAtTheBound("W", "\n"), "W…" },
        { blankAtTheBound("W", "\r\n"), "W…" },
        { blankAtTheBound("服", "\n"), "服…" },
        { blankAtTheBound("服", "\r\n"), "服…" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        std::optional<int> answer;
        platform::OpenMessageBox(&m_owner, c.text, "KbZn", platform::kMbOk, [&](int a) { answer = a; });
        std::vector<Window> boxes;
        ASSERT_TRUE(PumpUntil([&] { return !(boxes = Boxes()).empty(); })) << "no box on the screen";
        const std::string said = Property(boxes.front(), "_KBZN_TEXT");
        const std::string ending = platform::Gbk::ToUtf8(c.ending);
        ASSERT_GE(said.size(), ending.size());
        EXPECT_EQ(said.substr(said.size() - ending.size()), ending);
        SendKey(boxes.front(), XK_Return);
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value() && Boxes().empty(); }));
    }
}

// Without a window manager nothing but the box keeps it above its owner: a
// box opened before its owner is shown stands above the owner once it is
// shown, and again once the owner is raised.
TEST_F(MessageBoxX11Test, ABoxStaysAboveItsOwnerWhenTheOwnerIsShownOrRaised)
{
    platform::Window owner;
    ASSERT_TRUE(owner.Create("late owner", 300, 200));
    const Window ownerId = platform::SdlVideo::X11WindowOf(owner.SdlWindow());
    ASSERT_NE(ownerId, 0u);
    // Where each window stands among the screen's, bottom first (-1 when
    // not among them).
    auto place = [&](Window window) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int at = -1;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                if (children[i] == window)
                    at = static_cast<int>(i);
            XFree(children);
        }
        return at;
    };
    std::optional<int> answer;
    platform::OpenMessageBox(&owner, "字体无法创建", "错误", platform::kMbOk, [&](int a) { answer = a; });
    std::vector<Window> boxes;
    ASSERT_TRUE(PumpUntil([&] { return !(boxes = Boxes()).empty(); })) << "no box on the screen";
    const Window box = boxes.front();

    owner.Show(platform::ShowCommand::kShow);
    ASSERT_TRUE(PumpUntil([&] { return Attributes(ownerId).map_state == IsViewable; }));
    EXPECT_TRUE(PumpUntil([&] { return place(box) > place(ownerId); }))
        << "the shown owner stands over its box: box " << place(box) << ", owner " << place(ownerId);

    owner.BringToFront();
    EXPECT_TRUE(PumpUntil([&] { return place(box) > place(ownerId); }))
        << "the raised owner stands over its box: box " << place(box) << ", owner " << place(ownerId);

    SendKey(box, XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
    owner.Destroy();
}

} // namespace
