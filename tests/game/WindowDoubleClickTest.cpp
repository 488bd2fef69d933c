// Double clicks on the client's window as the desktop delivers them: SDL
// events pushed to the window, through its message loop, the host window
// and the input module, to the title bar and the chat of KbZn beside its
// lobby. The desktop counts the clicks of a run (its time and distance);
// the second press of a double click rarely lands on the very pixel of the
// first.

#include "tests/game/LobbyClientHost.h"

#include "frame/ui/GameFrame.h"
#include "platform/Clipboard.h"
#include "tests/platform/SdlEvents.h"

namespace {

using clienttest::LobbyClientTest;

class WindowDoubleClick : public LobbyClientTest {
protected:
    // Each event is handled, with the frames after it, before the next.
    void Push(const std::function<void()>& push)
    {
        push();
        Run(60);
    }
    // A press and release at (x, y) that the desktop counts as the
    // clicks-th of its run, the pointer moved there first.
    void Press(int x, int y, uint8_t clicks)
    {
        const uint32_t window = app->GetMainWindow()->GetWindow().SdlWindowId();
        Push([&] { sdltest::PushMouseMotion(window, x, y); });
        Push([&] { PushButton(window, true, x, y, clicks); });
        Push([&] { PushButton(window, false, x, y, clicks); });
    }
    static void PushButton(uint32_t window, bool down, int x, int y, uint8_t clicks)
    {
        SDL_Event e {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    frame::GameFrame* View() const { return dynamic_cast<frame::GameFrame*>(app->GetMainView()); }
};

// The title bar takes a double click as the fit button: the window fills
// the work area or goes back to its own size, in turn.
TEST_F(WindowDoubleClick, ADoubleClickOnTheTitleTogglesTheWindow)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    frame::GameFrame* view = View();
    ASSERT_NE(view, nullptr);
    const engine::CanvasObject* title = view->GetTitleBar();
    ASSERT_NE(title, nullptr);
    const int x = static_cast<int>(title->GetX());
    const int y = static_cast<int>(title->GetY());
    struct Case {
        const char* what;
        int dx, dy;          // where the second press lands from the first
        uint8_t second;      // the desktop's count of the second press
        bool toggles;
    } cases[] = {
        { "a double click with a one-pixel tremor", 1, 0, 2, true },
        { "and back, the tremor downwards", 0, 1, 2, true },
        { "on the very pixel", 0, 0, 2, true },
        { "two single clicks a pixel apart", 1, 1, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool fit = view->IsFitToWorkArea();
        Run(1000); // no run of clicks goes on from the case before
        Press(x, y, 1);
        Press(x + c.dx, y + c.dy, c.second);
        EXPECT_EQ(view->IsFitToWorkArea(), c.toggles ? !fit : fit);
    }
}

// In the chat a double click picks the word under the pointer, and the
// word stays picked while the chat goes on.
TEST_F(WindowDoubleClick, ADoubleClickInTheChatPicksAWord)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    app->AddSystemChatLine(" alpha bravo charlie\r\n");
    Run(200);
    auto* box = PaneChild<frame::ChatBox>(frame::kChatBoxName);
    ASSERT_NE(box, nullptr);
    engine::RichText* chat = box->GetView();
    ASSERT_NE(chat, nullptr);
    const engine::RichTextNode* b = nullptr;
    for (const engine::RichTextNode* n = chat->GetFirstNode(); n; n = n->next)
        if (n->code == 'b' && n->next && n->next->code == 'r')
            b = n;
    ASSERT_NE(b, nullptr);
    const engine::CanvasObject* text = chat->GetTextCanvas();
    const int x = static_cast<int>(text->GetLeft()) + b->x - chat->GetScrollX() + 2;
    const int y = static_cast<int>(text->GetTop()) + b->y - chat->GetScrollY() + b->height / 2;
    Press(x, y, 1);
    Press(x + 1, y, 2);
    EXPECT_EQ(chat->SelectionText(), "bravo");
    EXPECT_FALSE(chat->IsSelecting());

    // Another player's line arrives from the server: the chat scrolls to
    // it, the word stays picked and Ctrl+C copies it.
    std::string line(64, '\0');
    line.replace(0, 4, std::string("\x12\x27\0\0", 4)); // user 10002
    line.replace(48, 5, "hello");
    const std::string before = ChatText();
    ASSERT_TRUE(server.Push(201210, line));
    ASSERT_TRUE(RunUntil([&] { return ChatText().size() > before.size(); }));
    EXPECT_NE(ChatText().find("hello"), std::string::npos);
    EXPECT_EQ(chat->SelectionText(), "bravo");
    EXPECT_TRUE(chat->GetSelectionLayer()->IsShown());
    platform::SetClipboardText("before");
    const uint32_t window = app->GetMainWindow()->GetWindow().SdlWindowId();
    SDL_SetModState(KMOD_LCTRL);
    Push([&] {
        SDL_Event e {};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_c;
        e.key.keysym.scancode = SDL_SCANCODE_C;
        e.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&e);
    });
    SDL_SetModState(KMOD_NONE);
    std::string copied;
    ASSERT_TRUE(platform::GetClipboardText(copied));
    EXPECT_EQ(copied, "bravo");
}

} // namespace
