// The host window: modules in order, frame timer, sizes, paints, copied
// data and input reaching the engine through real SDL events.

#include "HostFixture.h"

#include "engine/modules/MusicModule.h"

#include "platform/MessageLoop.h"

#include "tests/platform/SdlEvents.h"
#include "tests/support/FileText.h"
#include "tests/support/ScopedEnv.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

using namespace engine;
using namespace objectstest;

namespace {

class Clicked : public BoundObject {
public:
    int OnEvent(const EngineEvent& event) override
    {
        codes.push_back(event.code);
        return 1;
    }
    std::vector<int> codes;
};

using Host = HostEngine;

// A stand-in music module that records what the sound services ask of it.
class FakeMusic final : public ModuleBase {
public:
    int Init() override { return 1; }
    void Shutdown() override { }
    void Update() override { DrainMessages(); }
    int GetId() const override { return MODULE_MUSIC; }
    const char* GetName() const override { return "MusicModule"; }
    int OnMessage(int, MessageWord, MessageWord) override { return ORBITVANE_RETURN_OK; }
    std::vector<std::string> calls;
};

TEST_F(Host, ModulesLoadedInOrderAndRootLaidOut)
{
    EXPECT_NE(core().FindModule(MODULE_RESOURCE), nullptr);
    EXPECT_NE(core().FindModule(MODULE_OBJECT), nullptr);
    EXPECT_NE(core().FindModule(MODULE_PAINT), nullptr);
    // The engine's own music module, on SDL's dummy audio output.
    EXPECT_NE(dynamic_cast<MusicModule*>(core().FindModule(MODULE_MUSIC)), nullptr);
    EXPECT_NE(core().FindModule(MODULE_INPUT), nullptr);
    EXPECT_EQ(host.GetRootObject(), root);
    EXPECT_EQ(root->rectChanges, 1);
    engine::Rect rect;
    root->GetRect(&rect);
    EXPECT_EQ(rect, (engine::Rect { 0, 0, kWidth, kHeight })); // the root lays itself out over the client
    EXPECT_EQ(paint->GetWidth(), kWidth);
    EXPECT_GE(host.GetTimerId(), kFirstFrameTimerId);
}

TEST_F(Host, WithoutAMusicModuleSoundsAreOff)
{
    COrbitVaneWnd silent;
    silent.SetMusicModule(nullptr, SoundCalls {});
    ASSERT_TRUE(silent.Create("silent", 60, 60));
    auto owned = std::make_unique<Root>();
    Root* r = owned.get();
    ASSERT_TRUE(silent.Init(std::move(owned)));
    EXPECT_EQ(silent.GetCore().FindModule(MODULE_MUSIC), nullptr);
    EXPECT_EQ(silent.GetCore().ModuleCount(), 4u);
    EXPECT_EQ(r->PlaySound("ding", 1, nullptr), 0);
}

TEST_F(Host, SecondWindowTakesTheNextTimerId)
{
    COrbitVaneWnd second;
    ASSERT_TRUE(second.Create("second", 50, 50));
    ASSERT_TRUE(second.Init(std::make_unique<Root>()));
    EXPECT_EQ(second.GetTimerId(), host.GetTimerId() + 1);
}

TEST_F(Host, AGivenMusicModuleIsLoadedFourthAndReachedByTheSoundServices)
{
    COrbitVaneWnd withMusic;
    SoundCalls calls;
    calls.playSound = [](ModuleBase& m, std::string_view name, int loops, const EngineEvent*) {
        static_cast<FakeMusic&>(m).calls.push_back("play " + std::string(name) + " " + std::to_string(loops));
        return 7;
    };
    calls.stopAll = [](ModuleBase& m) { static_cast<FakeMusic&>(m).calls.push_back("stop all"); };
    withMusic.SetMusicModule([] { return std::make_unique<FakeMusic>(); }, calls);
    ASSERT_TRUE(withMusic.Create("music", 60, 60));
    auto owned = std::make_unique<Root>();
    Root* r = owned.get();
    ASSERT_TRUE(withMusic.Init(std::move(owned)));
    auto* music = dynamic_cast<FakeMusic*>(withMusic.GetCore().FindModule(MODULE_MUSIC));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(withMusic.GetCore().ModuleCount(), 5u);
    EXPECT_EQ(r->PlaySound("ding", 2, nullptr), 7);
    r->StopAllSounds();
    r->PauseSound(1); // not in the table: nothing
    ASSERT_NE(r->PlaySoundLater("later", 1, nullptr), 0u);
    SetTick(200000);
    withMusic.RunFrame();
    SetTick(200050);
    withMusic.RunFrame();
    EXPECT_EQ(music->calls, (std::vector<std::string> { "play ding 2", "stop all", "play later 1" }));
}

TEST_F(Host, SizeChangesRelayoutOnlyWhenRealAndNew)
{
    host.OnSize(0, 100); // minimised
    host.OnSize(kWidth, kHeight); // unchanged
    EXPECT_EQ(root->rectChanges, 1);
    host.OnSize(300, 120);
    EXPECT_EQ(root->rectChanges, 2);
    engine::Rect rect;
    root->GetRect(&rect);
    EXPECT_EQ(rect, (engine::Rect { 0, 0, 300, 120 }));
    EXPECT_EQ(paint->GetWidth(), 300);
    EXPECT_EQ(objects->GetViewRect().right - objects->GetViewRect().left, 300);
}

TEST_F(Host, CopiedDataReachesTheRoot)
{
    const char bytes[] = "lobby";
    platform::CopyDataRecord record { 7, reinterpret_cast<const uint8_t*>(bytes), 5 };
    host.GetWindow().SendMessage(platform::kWmCopyData, 0, reinterpret_cast<intptr_t>(&record));
    ASSERT_EQ(root->copied.size(), 1u);
    EXPECT_EQ(root->copied[0], "lobby");
}

TEST_F(Host, FramesRunFromTheTimerAndPaintsPresent)
{
    platform::SetFixedTick(std::nullopt);
    CanvasObject* c = root->CreateCanvas(30, 30, 0xff0000); // blue
    c->MoveTo(50, 50);
    c->Show();
    c->Invalidate();
    host.GetWindow().Show(platform::ShowCommand::kShow);
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetTicks() - start < 200)
        platform::MessageLoop::PumpOnce(5);
    EXPECT_EQ(Pixel(50, 50), 0x0000ffu);
    std::vector<uint32_t> shown;
    int w = 0;
    int h = 0;
    if (host.GetWindow().ReadPixels(shown, w, h) && w == kWidth) {
        EXPECT_EQ(shown[50 * w + 50] & 0xffffff, 0x0000ffu);
    }
}

// The frame timer: an engine with nothing to do sleeps (kIdleFrameMs at
// most), a timed step brings the next frame when it is due, and input or a
// posted message brings back the usual pace.
TEST_F(Host, AnIdleEngineSleepsUntilItsNextStepAndInputOrAMessageWakesIt)
{
    // The clock moves on by the frame timer's interval and the loop runs
    // the frame it fires.
    auto timerFrame = [&] {
        SetTick(Tick() + host.GetFrameTimerInterval());
        platform::MessageLoop::PumpOnce(0);
    };
    auto frameUntil = [&](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            timerFrame();
        return done();
    };
    auto asleep = [&] { return host.GetFrameTimerInterval() == kIdleFrameMs; };
    EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs);
    ASSERT_TRUE(frameUntil(asleep));

    WindowInput(platform::kWmMouseMove, 10, 10);
    EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs);
    ASSERT_TRUE(frameUntil(asleep)) << "the cursor rests, its hover is raised, then nothing is due";

    // A step every 200 ms, begun where the program begins them: in a
    // handler of something that reached the window.
    const EngineEvent tick(root->GetId(), 77);
    ASSERT_NE(root->RepeatEvent(200, 0, &tick), 0u);
    ASSERT_TRUE(host.GetWindow().PostMessage(0x0401, 0, 0));
    platform::MessageLoop::PumpOnce(0);
    EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs);
    // Short waits while the object module's turn comes round and takes the
    // step on, then the step's own interval.
    uint32_t longest = 0;
    ASSERT_TRUE(frameUntil([&] {
        if (host.GetFrameTimerInterval() == 200u)
            return true;
        longest = std::max(longest, host.GetFrameTimerInterval());
        return false;
    }));
    EXPECT_LT(longest, 200u) << "no sleep past the step";
    const size_t steps = root->events.size();
    timerFrame();
    EXPECT_GT(root->events.size(), steps) << "the step came with the frame that woke for it";
    EXPECT_EQ(host.GetFrameTimerInterval(), 200u);

    // A message from another thread wakes the sleeping engine too.
    std::thread([&] { host.GetWindow().PostMessage(0x0402, 0, 0); }).join();
    platform::MessageLoop::PumpOnce(0);
    EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs);
}

// A frame shows again only the part of the window that changed: what lies
// outside it on the screen stays as it was.
TEST_F(Host, OnlyThePartThatChangedIsShownAgain)
{
    CanvasObject* c = root->CreateCanvas(30, 30, 0xff0000); // blue
    c->MoveTo(50, 50);
    c->Show();
    c->Invalidate();
    host.GetWindow().Show(platform::ShowCommand::kShow);
    ShowFrame();
    if (!ReadShown())
        GTEST_SKIP() << "the driver keeps no window pixels";
    auto at = [&](int x, int y) { return ShownPixel(x, y); };
    EXPECT_EQ(at(60, 60), 0x0000ffu);

    // Something else on the screen, then the canvas moves right.
    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight * 4, 0x40);
    ASSERT_TRUE(host.GetWindow().Present(grey.data(), kWidth, kHeight, kWidth * 4));
    c->MoveTo(100, 50);
    c->Invalidate();
    ShowFrame();
    ASSERT_TRUE(ReadShown());
    EXPECT_EQ(at(110, 60), 0x0000ffu) << "its new place";
    EXPECT_EQ(at(60, 60), Pixel(60, 60)) << "its old place, drawn again";
    EXPECT_NE(Pixel(60, 60), 0x404040u);
    EXPECT_EQ(at(10, 10), 0x404040u) << "outside what changed";
    EXPECT_EQ(at(110, 100), 0x404040u) << "below what changed";
}

// Two small changes far apart are shown as two small parts, not as the box
// that holds both: what lies between them on the screen stays as it was.
TEST_F(Host, TwoChangesFarApartAreShownAsTwoParts)
{
    CanvasObject* left = root->CreateCanvas(10, 10, 0xff0000); // blue
    CanvasObject* right = root->CreateCanvas(10, 10, 0x00ff00); // green
    left->MoveTo(5, 5);
    right->MoveTo(kWidth - 15, kHeight - 15);
    left->Show();
    right->Show();
    left->Invalidate();
    right->Invalidate();
    host.GetWindow().Show(platform::ShowCommand::kShow);
    ShowFrame();
    if (!ReadShown())
        GTEST_SKIP() << "the driver keeps no window pixels";
    auto at = [&](int x, int y) { return ShownPixel(x, y); };

    std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight * 4, 0x40);
    ASSERT_TRUE(host.GetWindow().Present(grey.data(), kWidth, kHeight, kWidth * 4));
    left->MoveTo(6, 6);
    left->Invalidate();
    right->MoveTo(kWidth - 16, kHeight - 16);
    right->Invalidate();
    ShowFrame();
    ASSERT_TRUE(ReadShown());
    // (A canvas's place is its centre.)
    EXPECT_EQ(at(6, 6), 0x0000ffu) << "the one change";
    EXPECT_EQ(at(kWidth - 16, kHeight - 16), 0x00ff00u) << "the other";
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), 0x404040u) << "between them";
    EXPECT_EQ(at(kWidth - 10, 8), 0x404040u);
    EXPECT_EQ(at(8, kHeight - 10), 0x404040u);
}

TEST_F(Host, InjectedMouseReachesSubscribersAndWheelPointStaysInTheClient)
{
    host.GetWindow().SetPosition(300, 200);
    auto* control = static_cast<Clicked*>(root->RegisterObject(std::make_unique<Clicked>()));
    CanvasObject* face = control->CreateCanvas(40, 40, 0);
    control->Bind(face, LINK_STANDARD);
    control->MoveTo(60, 60);
    control->Show();
    control->SetInputEnabled(true);
    for (int code : { EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_CLICK, EVT_WHEEL_DOWN })
        face->SubscribeEvent(code, control->GetId(), code, 0, 0);
    face->SetFocusable(true);
    Frame();
    root->SetFocus(face->GetId());

    platform::WindowEvent e;
    e.x = 60;
    e.y = 60;
    const platform::Point screen = host.GetWindow().ClientToScreen(platform::Point { 60, 60 });
    e.screenX = screen.x;
    e.screenY = screen.y;
    e.message = platform::kWmMouseMove;
    host.OnEvent(e);
    e.message = platform::kWmLButtonDown;
    host.OnEvent(e);
    e.message = platform::kWmLButtonUp;
    host.OnEvent(e);
    e.message = platform::kWmMouseWheel;
    e.wheelDelta = -platform::kWheelDelta;
    host.OnEvent(e);
    Frames(3);
    EXPECT_EQ(control->codes, (std::vector<int> { EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_CLICK, EVT_WHEEL_DOWN }));
    InputState state;
    root->GetInputState(&state);
    EXPECT_EQ(state.x, 60);
    EXPECT_EQ(state.y, 60);
}

TEST_F(Host, RealSdlEventsReachABoundControlThroughTheWindow)
{
    auto* control = static_cast<Clicked*>(root->RegisterObject(std::make_unique<Clicked>()));
    CanvasObject* face = control->CreateCanvas(40, 40, 0);
    control->Bind(face, LINK_STANDARD);
    control->MoveTo(100, 70);
    control->Show();
    control->SetInputEnabled(true);
    face->SetFocusable(true);
    for (int code : { EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_CLICK, EVT_CHAR })
        face->SubscribeEvent(code, control->GetId(), code, 0, 0);
    Frame();

    const uint32_t id = host.GetWindow().SdlWindowId();
    sdltest::PushMouseMotion(id, 100, 70);
    sdltest::PushMouseButton(id, true, SDL_BUTTON_LEFT, 100, 70);
    sdltest::PushMouseButton(id, false, SDL_BUTTON_LEFT, 100, 70);
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    std::strncpy(text.text.text, reinterpret_cast<const char*>(u8"牌"), sizeof text.text.text - 1);
    SDL_PushEvent(&text);
    for (int i = 0; i < 5; ++i)
        platform::MessageLoop::PumpOnce(0);
    Frames(3);
    // The press gave the window the focus and the capture, the release took
    // the capture back; the two bytes of the character came as one event.
    EXPECT_FALSE(host.GetWindow().HasCapture());
    EXPECT_EQ(control->codes, (std::vector<int> { EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_CLICK, EVT_CHAR }));
}

TEST_F(Host, WithoutTheInputModuleAPressTakesNeitherFocusNorCapture)
{
    core().UnloadModule(MODULE_INPUT);
    platform::WindowEvent e;
    e.message = platform::kWmLButtonDown;
    e.x = 10;
    e.y = 10;
    host.OnEvent(e);
    EXPECT_FALSE(host.GetWindow().HasCapture());
}

TEST_F(Host, LosingTheFocusReleasesHeldButtons)
{
    platform::WindowEvent e;
    e.x = 20;
    e.y = 20;
    e.message = platform::kWmLButtonDown;
    host.OnEvent(e);
    InputState state;
    root->GetInputState(&state);
    EXPECT_TRUE(state.stateFlags & kInputLeftHeld);
    e.message = platform::kWmKillFocus;
    host.OnEvent(e);
    root->GetInputState(&state);
    EXPECT_FALSE(state.stateFlags & kInputLeftHeld);
}

// Input that reaches a sleeping engine: the frame timer is the window's
// real one, the clock the settable one, and the input goes in as window
// messages at some point of a sleep. A sleep can last a second, so times
// taken from the engine's last turn would be that much out.
class InputDuringSleep : public HostEngine {
protected:
    // Records each event it hears with the clock at its delivery.
    class StampedControl : public BoundObject {
    public:
        int OnEvent(const EngineEvent& event) override
        {
            heard.push_back({ event.code, platform::TickMs() });
            return 1;
        }
        std::vector<int> Codes() const
        {
            std::vector<int> codes;
            for (const Heard& h : heard)
                codes.push_back(h.code);
            return codes;
        }
        struct Heard {
            int code;
            uint32_t tick;
        };
        std::vector<Heard> heard;
    };

    // A 40 x 40 control at (60, 60) taking the given events.
    StampedControl* AddControl(std::initializer_list<int> codes)
    {
        auto* control = static_cast<StampedControl*>(root->RegisterObject(std::make_unique<StampedControl>()));
        CanvasObject* face = control->CreateCanvas(40, 40, 0);
        control->Bind(face, LINK_STANDARD);
        control->MoveTo(60, 60);
        control->Show();
        control->SetInputEnabled(true);
        for (int code : codes)
            face->SubscribeEvent(code, control->GetId(), code, 0, 0);
        return control;
    }
    // The clock moves on by the frame timer's interval, or to `tick` when
    // that comes first, and the loop runs whatever is due.
    void RunUntilTick(uint32_t tick)
    {
        for (int i = 0; i < 5000 && static_cast<int32_t>(tick - Tick()) > 0; ++i) {
            SetTick(Tick() + std::min(host.GetFrameTimerInterval(), tick - Tick()));
            platform::MessageLoop::PumpOnce(0);
        }
    }
    // Frames from the timer until the engine has nothing to do and sleeps
    // its longest sleep, which begins now.
    bool FallAsleep()
    {
        for (int i = 0; i < 2000 && host.GetFrameTimerInterval() != kIdleFrameMs; ++i)
            RunUntilTick(Tick() + host.GetFrameTimerInterval());
        return host.GetFrameTimerInterval() == kIdleFrameMs;
    }
    void Click(int x, int y)
    {
        WindowInput(platform::kWmLButtonDown, x, y);
        WindowInput(platform::kWmLButtonUp, x, y);
    }

    static constexpr uint32_t kPointsOfASleep[] = { 0, 300, 700, 900 };
};

TEST_F(InputDuringSleep, TwoQuickPressesAreADoubleClickWhereverTheSleepWas)
{
    StampedControl* control = AddControl({ EVT_LBUTTON_DOWN, EVT_DBLCLICK });
    WindowInput(platform::kWmMouseMove, 70, 70);
    for (uint32_t into : kPointsOfASleep) {
        SCOPED_TRACE(testing::Message() << into << " ms into a sleep");
        ASSERT_TRUE(FallAsleep());
        control->heard.clear();
        SetTick(Tick() + into);
        const uint32_t first = Tick();
        Click(70, 70);
        RunUntilTick(first + 120);
        Click(70, 70);
        RunUntilTick(Tick() + 100);
        EXPECT_EQ(control->Codes(), (std::vector<int> { EVT_LBUTTON_DOWN, EVT_DBLCLICK }));
    }
}

TEST_F(InputDuringSleep, TheHoverComesAfterItsDelayFromWhereThePointerCameToRest)
{
    StampedControl* control = AddControl({ EVT_MOUSE_ENTER, EVT_HOVER });
    for (uint32_t into : kPointsOfASleep) {
        SCOPED_TRACE(testing::Message() << into << " ms into a sleep");
        WindowInput(platform::kWmMouseMove, 10, 10); // off the control
        ASSERT_TRUE(FallAsleep());
        control->heard.clear();
        SetTick(Tick() + into);
        const uint32_t rest = Tick();
        WindowInput(platform::kWmMouseMove, 70, 70);
        auto hovered = [&] {
            return std::find_if(control->heard.begin(), control->heard.end(),
                [](const auto& h) { return h.code == EVT_HOVER; });
        };
        for (int i = 0; i < 1000 && hovered() == control->heard.end(); ++i)
            RunUntilTick(Tick() + host.GetFrameTimerInterval());
        ASSERT_NE(hovered(), control->heard.end());
        EXPECT_EQ(control->heard.front().code, EVT_MOUSE_ENTER);
        const uint32_t waited = hovered()->tick - rest;
        EXPECT_GE(waited, kDefaultHoverDelay);
        // Within one turn of the input module after the delay (and the frame
        // that delivers it).
        EXPECT_LE(waited, kDefaultHoverDelay + kInputModuleInterval + 2 * kFrameIntervalMs);
    }
}

// A looping animation wakes the sleeping host when its next frame is due,
// not at the shortest step's pace: a frame shown for 300 ms costs one or two
// wake-ups, not ten. The clock is the settable one; each turn of the loop
// moves it on by the frame timer's interval and counts as one wake-up.
TEST_F(InputDuringSleep, ALoopingAnimationWakesTheHostForItsFramesOnly)
{
    constexpr uint32_t kDelay = 300;
    constexpr int kFrames = 4;
    SpriteObject* sprite = root->CreateSprite(MakePicture("slow frames", 8, 8, 0xff, kFrames, kDelay));
    ASSERT_NE(sprite, nullptr);
    sprite->Show();
    ASSERT_TRUE(FallAsleep());
    // Begun where the program begins them: in a handler of something that
    // reached the window.
    ASSERT_NE(root->PlayFrames(sprite, 0, -1, 0, 0, nullptr), 0u);
    ASSERT_TRUE(host.GetWindow().PostMessage(0x0401, 0, 0));
    int wakes = 0;
    auto wake = [&] {
        ++wakes;
        SetTick(Tick() + host.GetFrameTimerInterval());
        platform::MessageLoop::PumpOnce(0);
    };
    for (int i = 0; i < 1000 && sprite->GetFrame() != 1; ++i)
        wake();
    ASSERT_EQ(sprite->GetFrame(), 1);
    // Two rounds of the animation from its second frame.
    wakes = 0;
    int changes = 0;
    const uint32_t from = Tick();
    for (int shown = sprite->GetFrame(); changes < 2 * kFrames && wakes < 1000;) {
        wake();
        if (sprite->GetFrame() != shown) {
            ++changes;
            shown = sprite->GetFrame();
        }
    }
    ASSERT_EQ(changes, 2 * kFrames);
    EXPECT_GE(Tick() - from, 2 * kFrames * kDelay) << "no frame came early";
    EXPECT_LE(wakes, 2 * changes) << "wake-ups for " << changes << " frames over " << Tick() - from << " ms";
}

TEST_F(Host, DestroyUnloadsEverything)
{
    host.GetWindow().Destroy();
    EXPECT_EQ(core().ModuleCount(), 0u);
    EXPECT_EQ(host.GetRootObject(), nullptr);
}

} // namespace

namespace {

// A window that derives from the host as the game frame's window does: its
// own messages, timers and close handling, then the base where it keeps the
// engine's behaviour.
class DerivedHost final : public COrbitVaneWnd {
public:
    static constexpr uint32_t kOwnMessage = platform::kUserMessage + 0x31;

    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log.push_back("message " + std::to_string(wParam));
        return message == kOwnMessage ? lParam + 1 : 0;
    }
    void OnTimer(uint32_t timerId) override
    {
        log.push_back("timer " + std::to_string(timerId));
        if (onTimer)
            onTimer();
    }
    void OnClose() override
    {
        log.push_back("close");
        if (allowClose)
            COrbitVaneWnd::OnClose();
    }
    void OnCopyData(const platform::CopyDataRecord& record) override
    {
        log.push_back("copy " + std::to_string(record.id));
        COrbitVaneWnd::OnCopyData(record);
    }
    void OnDestroy() override
    {
        log.push_back(std::string("destroy, engine ") + (GetCore().FindModule(MODULE_PAINT) ? "loaded" : "gone"));
        COrbitVaneWnd::OnDestroy();
    }

    bool allowClose = false;
    std::vector<std::string> log;
    std::function<void()> onTimer;
};

class DerivedHostTest : public ::testing::Test {
protected:
    testsupport::HeadlessDrivers m_drivers;

    void SetUp() override
    {
        if (!host.Create("derived", 120, 90))
            GTEST_SKIP() << "no video driver";
        auto r = std::make_unique<Root>();
        root = r.get();
        host.SetMusicModule(nullptr, SoundCalls {});
        ASSERT_TRUE(host.Init(std::move(r)));
    }
    void TearDown() override { platform::SetFixedTick(std::nullopt); }

    DerivedHost host;
    Root* root = nullptr;
};

TEST_F(DerivedHostTest, OwnMessagesAndCopiedDataReachTheDerivedHandlersThenTheRoot)
{
    EXPECT_EQ(host.GetWindow().SendMessage(DerivedHost::kOwnMessage, 5, 41), 42);
    ASSERT_TRUE(host.GetWindow().PostMessage(DerivedHost::kOwnMessage, 6, 0));
    platform::MessageLoop::PumpOnce(0);

    const char bytes[] = "seat";
    platform::CopyDataRecord record { 13, reinterpret_cast<const uint8_t*>(bytes), 4 };
    EXPECT_EQ(host.GetWindow().SendMessage(platform::kWmCopyData, 0, reinterpret_cast<intptr_t>(&record)), 1);
    EXPECT_EQ(host.log, (std::vector<std::string> { "message 5", "message 6", "copy 13" }));
    EXPECT_EQ(root->copied, (std::vector<std::string> { "seat" }));
}

TEST_F(DerivedHostTest, TimersOfTheWindowReachOnTimerAndTheFrameTimerStaysTheEngines)
{
    platform::SetFixedTick(500000);
    ASSERT_TRUE(host.SetTimer(5, 1000));
    EXPECT_FALSE(host.SetTimer(host.GetTimerId(), 1000));
    EXPECT_FALSE(host.KillTimer(host.GetTimerId()));
    platform::SetFixedTick(501000);
    platform::MessageLoop::PumpOnce(0);
    EXPECT_EQ(host.log, (std::vector<std::string> { "timer 5" }));
    ASSERT_TRUE(host.KillTimer(5));
    platform::SetFixedTick(503000);
    platform::MessageLoop::PumpOnce(0);
    EXPECT_EQ(host.log.size(), 1u);
}

// A timer of the window wakes the sleeping engine only for what its handler
// asked of it: a handler that leaves the engine alone costs no frame, one
// that changes an object gets its frame at the usual pace.
TEST_F(DerivedHostTest, ATimerWakesTheSleepingEngineOnlyForWhatItsHandlerChanged)
{
    // The clock held where it is: the frame timer was set on it.
    uint32_t tick = platform::TickMs();
    platform::SetFixedTick(tick);
    auto turn = [&](uint32_t ms) {
        tick += ms;
        platform::SetFixedTick(tick);
        platform::MessageLoop::PumpOnce(0);
    };
    auto fallAsleep = [&] {
        for (int i = 0; i < 2000 && host.GetFrameTimerInterval() != kIdleFrameMs; ++i)
            turn(host.GetFrameTimerInterval());
        return host.GetFrameTimerInterval() == kIdleFrameMs;
    };
    CanvasObject* canvas = root->CreateCanvas(10, 10, 0xff0000);
    ASSERT_NE(canvas, nullptr);
    canvas->Show();
    ASSERT_TRUE(host.SetTimer(5, 300));
    ASSERT_TRUE(fallAsleep());
    host.log.clear();
    turn(300);
    turn(300);
    EXPECT_EQ(host.log, (std::vector<std::string> { "timer 5", "timer 5" }));
    EXPECT_EQ(host.GetFrameTimerInterval(), kIdleFrameMs) << "still asleep";

    host.onTimer = [&] {
        canvas->MoveTo(20, 20);
        canvas->Invalidate();
    };
    turn(300);
    EXPECT_EQ(host.log.size(), 3u);
    EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs) << "a frame comes for the change";
    ASSERT_TRUE(host.KillTimer(5));
}

TEST_F(DerivedHostTest, CloseMayBeRefusedOtherwiseTheWindowGoesWithItsCleanUpFirst)
{
    platform::WindowEvent closeButton;
    closeButton.message = platform::kWmClose;
    host.OnEvent(closeButton);
    ASSERT_TRUE(host.GetWindow().PostMessage(platform::kWmClose, 0, 0));
    platform::MessageLoop::PumpOnce(0);
    EXPECT_TRUE(host.GetWindow().IsCreated());
    EXPECT_EQ(host.log, (std::vector<std::string> { "close", "close" }));

    host.allowClose = true;
    ASSERT_TRUE(host.GetWindow().PostMessage(platform::kWmClose, 0, 0));
    platform::MessageLoop::PumpOnce(0);
    EXPECT_FALSE(host.GetWindow().IsCreated());
    EXPECT_EQ(host.log.back(), "destroy, engine loaded");
    EXPECT_EQ(host.GetCore().FindModule(MODULE_PAINT), nullptr);
    EXPECT_EQ(host.GetRootObject(), nullptr);
}

} // namespace

namespace {

// The frame-times test switch (KBZN_FRAME_TIMES) the benchmarks read: the
// last field of each line counts the pictures decoded at their first use
// since the frame shown before, those nobody asked to be decoded ahead; a
// picture decoded ahead on the worker is only taken when first shown.
class FrameTimesSwitch : public HostEngine {
protected:
    FrameTimesSwitch() { std::remove(m_path.c_str()); }
    ~FrameTimesSwitch() override { std::remove(m_path.c_str()); }

    // The decoded field of each line written so far.
    std::vector<long long> Decoded() const
    {
        std::vector<long long> decoded;
        std::istringstream lines(testsupport::ReadWholeFile(m_path));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            long long field = 0;
            int count = 0;
            while (fields >> field)
                ++count;
            decoded.push_back(count == 9 ? field : -1);
        }
        return decoded;
    }
    // Runs the window's frame timer, the clock moved on by its interval at
    // each turn, until more than `lines` lines are written; their count.
    size_t ShowUntilMoreThan(size_t lines)
    {
        for (int turn = 0; turn < 2000; ++turn) {
            SetTick(Tick() + host.GetFrameTimerInterval());
            platform::MessageLoop::PumpOnce(0);
            const size_t written = Decoded().size();
            if (written > lines)
                return written;
        }
        ADD_FAILURE() << "no frame line after line " << lines;
        return lines;
    }
    long long DecodedFrom(size_t line) const
    {
        const std::vector<long long> decoded = Decoded();
        long long sum = 0;
        for (size_t i = line; i < decoded.size(); ++i) {
            EXPECT_GE(decoded[i], 0) << "line " << i << " has no decoded field";
            sum += decoded[i];
        }
        return sum;
    }

    std::string m_path = ::testing::TempDir() + "frame-times-" + std::to_string(getpid()) + ".txt";
    testsupport::ScopedEnv m_times { "KBZN_FRAME_TIMES", m_path };
};

TEST_F(FrameTimesSwitch, CountsPicturesDecodedInTheWakeAndNotThoseDecodedAhead)
{
    tools::PackWriter writer;
    const auto solid = [](int, int, int) { return 0xff3060a0u; };
    ASSERT_TRUE(writer.AddPicture("Portrait", tools::DrawPicture(8, 8, 1, solid)));
    ASSERT_TRUE(writer.AddPicture("CardFaces", tools::DrawPicture(8, 8, 1, solid)));
    const std::vector<uint8_t> pack = writer.Build();
    ASSERT_TRUE(root->LoadResourcePackFromMemory(pack.data(), pack.size()));
    host.GetWindow().Show(platform::ShowCommand::kShow);
    root->CreateCanvas(10, 10, 0x00ff00)->Show();
    size_t lines = ShowUntilMoreThan(0);
    EXPECT_EQ(DecodedFrom(0), 0);

    // Decoded where it is first looked up, as a handler does before the
    // frame that shows it.
    PictureDesc portrait;
    root->LookupPicture(&portrait, "Portrait", 0);
    SpriteObject* portraitSprite = root->CreateSprite(portrait);
    portraitSprite->MoveTo(40, 40);
    portraitSprite->Show();
    portraitSprite->Invalidate();
    const size_t portraitLine = lines;
    lines = ShowUntilMoreThan(lines);
    EXPECT_EQ(DecodedFrom(portraitLine), 1);

    root->DecodePicturesAhead({ "CardFaces" });
    PictureDesc faces;
    root->LookupPicture(&faces, "CardFaces", 0);
    SpriteObject* shown = root->CreateSprite(faces);
    shown->MoveTo(20, 20);
    shown->Show();
    shown->Invalidate();
    const size_t facesLine = lines;
    ShowUntilMoreThan(lines);
    EXPECT_EQ(DecodedFrom(facesLine), 0);
}

} // namespace

namespace {

// The stale-drawing test switch (KBZN_STALE_CHECK): after each frame that
// drew, the whole view composed anew from the objects as they stand is held
// against the frame shown, and an area the next frame did not put right is
// written to the file, with the objects there.
class StaleCheckSwitch : public HostEngine {
protected:
    StaleCheckSwitch() { std::remove(m_path.c_str()); }
    ~StaleCheckSwitch() override { std::remove(m_path.c_str()); }

    // The felt over the whole view, and a ticker that moves in the top left
    // corner before every frame (invalidated), so that every frame draws.
    void SetUp() override
    {
        HostEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SpriteObject* felt = root->CreateSprite(MakePicture("felt", kWidth, kHeight, 0x204010));
        felt->MoveTo(kWidth / 2, kHeight / 2);
        felt->SetZ(-500000);
        felt->Show();
        felt->Invalidate();
        m_ticker = root->CreateSprite(MakePicture("ticker", 6, 6, 0xffffff));
        m_ticker->MoveTo(5, 5);
        m_ticker->Show();
        m_ticker->Invalidate();
        Frame();
    }
    // Frames, the ticker moved on before each.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            m_ticker->MoveTo(m_ticker->GetX() == 5 ? 12 : 5, 5);
            m_ticker->Invalidate();
            Frame();
        }
    }
    std::string Written() const { return testsupport::ReadWholeFile(m_path); }
    // The areas written so far.
    std::vector<engine::Rect> Areas() const
    {
        std::vector<engine::Rect> areas;
        std::istringstream lines(Written());
        std::string line;
        while (std::getline(lines, line)) {
            const size_t at = line.find("stale area ");
            engine::Rect r;
            if (at != std::string::npos
                && std::sscanf(line.c_str() + at, "stale area %d,%d-%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
                areas.push_back(r);
        }
        return areas;
    }
    // A picture of two frames, the first yellow and the second blue.
    PictureDesc TwoFrames(const std::string& name, int w, int h)
    {
        return host.AddPicture(name, w, h, 2, 0, [](int frame, int, int) { return frame ? 0xff2040e0u : 0xffe0e020u; });
    }

    std::string m_path = ::testing::TempDir() + "stale-check-" + std::to_string(getpid()) + ".txt";
    testsupport::ScopedEnv m_switch { "KBZN_STALE_CHECK", m_path };
    SpriteObject* m_ticker = nullptr;
};

// A sprite that hides itself by what it reports, without a word to the
// object module.
class SelfHiding : public SpriteObject {
public:
    ObjectGeometry GetGeometry() const override
    {
        ObjectGeometry g = SpriteObject::GetGeometry();
        if (gone)
            g.shown = 0;
        return g;
    }
    bool gone = false;
};

// A module that takes its turn after the object module's, as one loaded
// later does: what it changes is drawn by the next frame's pass.
class AfterTheObjects final : public ModuleBase {
public:
    int Init() override { return 1; }
    void Shutdown() override { }
    void Update() override
    {
        DrainMessages();
        if (turns > 0 && sprite) {
            --turns;
            sprite->SetFrame(static_cast<uint16_t>(sprite->GetFrame() + 1));
            sprite->Invalidate();
        }
    }
    int GetId() const override { return 1090; }
    const char* GetName() const override { return "AfterTheObjects"; }
    int OnMessage(int, MessageWord, MessageWord) override { return ORBITVANE_RETURN_OK; }
    SpriteObject* sprite = nullptr;
    int turns = 0;
};

TEST_F(StaleCheckSwitch, AChangeNobodyInvalidatedIsWrittenOnceWhenTheNextFrameLeavesIt)
{
    // Each fault in a place of its own, the object shown and drawn first.
    struct Fault {
        const char* what;
        EngineObject* object;
        std::function<void()> make;
        const char* mark; // in the object's line
    };
    CanvasObject* canvas = root->CreateCanvas(20, 10, 0x0000ff);
    canvas->MoveTo(50, 45);
    canvas->Show();
    canvas->SetPen(0x00ff00, 1.0);
    canvas->DrawRect(0, 0, 20, 10, true);
    SpriteObject* framed = root->CreateSprite(TwoFrames("framed", 12, 12));
    framed->MoveTo(100, 46);
    framed->Show();
    framed->Invalidate();
    auto* hiding = static_cast<SelfHiding*>(root->RegisterObject(std::make_unique<SelfHiding>()));
    ASSERT_NE(hiding, nullptr);
    hiding->SetPicture(MakePicture("hiding", 16, 8, 0xc0c0c0), true);
    hiding->MoveTo(150, 44);
    hiding->Show();
    hiding->Invalidate();
    Run(3);
    ASSERT_EQ(Written(), "") << "the scene as drawn is whole";

    const Fault faults[] = {
        { "a canvas cleared without being invalidated", canvas, [&] { canvas->Clear(); }, "kind 3" },
        { "a sprite's frame set without being invalidated", framed, [&] { framed->SetFrame(1); }, "kind 2" },
        { "a sprite gone from what it reports", hiding, [&] { hiding->gone = true; }, "shown 0" },
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const size_t before = Areas().size();
        fault.make();
        Run(1);
        EXPECT_EQ(Areas().size(), before) << "one look is not enough: the change may only wait for the next pass";
        EXPECT_TRUE(host.StaleCheckWaiting());
        Run(1);
        const std::vector<engine::Rect> areas = Areas();
        ASSERT_EQ(areas.size(), before + 1) << Written();
        const ObjectGeometry g = fault.object->GetGeometry();
        const engine::Rect bounds { static_cast<int>(g.x - g.width / 2), static_cast<int>(g.y - g.height / 2),
            static_cast<int>(g.x + g.width / 2), static_cast<int>(g.y + g.height / 2) };
        EXPECT_EQ(areas.back(), bounds) << Written();
        const std::string line = "object " + std::to_string(fault.object->GetId()) + " ";
        const std::string written = Written();
        const size_t at = written.rfind(line);
        ASSERT_NE(at, std::string::npos) << written;
        EXPECT_NE(written.substr(at, written.find('\n', at) - at).find(fault.mark), std::string::npos) << written;
        Run(3);
        EXPECT_EQ(Areas().size(), before + 1) << "written once while it stays";
    }
    EXPECT_EQ(host.StaleAreas(), 3u);
}

TEST_F(StaleCheckSwitch, OnAStillScreenTheSleepingWindowFindsItWithinItsWakes)
{
    SpriteObject* framed = root->CreateSprite(TwoFrames("still", 12, 12));
    framed->MoveTo(60, 60);
    framed->Show();
    framed->Invalidate();
    // The window's own frame timer, the clock moved on by its interval.
    auto turn = [&] {
        SetTick(Tick() + host.GetFrameTimerInterval());
        platform::MessageLoop::PumpOnce(0);
    };
    for (int i = 0; i < 2000 && host.GetFrameTimerInterval() != kIdleFrameMs; ++i)
        turn();
    ASSERT_EQ(host.GetFrameTimerInterval(), kIdleFrameMs) << "asleep";

    // Nothing invalidated and nothing else to draw: only the wakes look.
    framed->SetFrame(1);
    bool waited = false;
    for (int i = 0; i < 20 && host.StaleAreas() == 0; ++i) {
        turn();
        if (host.StaleCheckWaiting()) {
            waited = true;
            EXPECT_EQ(host.GetFrameTimerInterval(), kFrameIntervalMs) << "the second look comes with the next frame";
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(Areas(), (std::vector<engine::Rect> { { 54, 54, 66, 66 } })) << Written();
}

TEST_F(StaleCheckSwitch, AMovingHidingAndAnimatedSceneDrawnAsItChangesIsNeverStale)
{
    const PictureDesc card = MakePicture("card", 24, 34, 0xf0f0f0);
    SpriteObject* mover = root->CreateSprite(card);
    mover->MoveTo(30, 100);
    mover->Show();
    SpriteObject* turned = root->CreateSprite(card);
    turned->MoveTo(120, 100);
    turned->Show();
    turned->SetOpacity(0.5);
    SpriteObject* flipped = root->CreateSprite(card);
    flipped->MoveTo(170, 110);
    flipped->Show();
    SpriteObject* played = root->CreateSprite(TwoFrames("played", 14, 14));
    played->MoveTo(80, 40);
    played->Show();
    SpriteObject* lagging = root->CreateSprite(TwoFrames("lagging", 10, 10));
    lagging->MoveTo(180, 20);
    lagging->Show();
    CanvasObject* label = root->CreateCanvas(60, 16, engine::kNoColourKey);
    label->MoveTo(60, 130);
    label->Show();
    for (SpriteObject* s : { mover, turned, flipped, played, lagging })
        s->Invalidate();
    Run(1);

    // The engine's animations, which draw each step.
    ASSERT_NE(root->MoveTowards(mover, 170, 60, 6, 0, 0, nullptr), 0u);
    ASSERT_NE(root->RotateStep(turned, 7, 150, 30, nullptr), 0u);
    ASSERT_NE(root->FadeOpacity(turned, 0.05, 1.0, 30, nullptr), 0u);
    ASSERT_NE(root->FlipOver(flipped, 30, 180, TwoFrames("back", 24, 34), 30, nullptr), 0u);
    ASSERT_NE(root->PlayFrames(played, 0, 3, 0, 40, nullptr), 0u);
    // A change made after the frames' render passes, drawn by the next.
    auto after = std::make_unique<AfterTheObjects>();
    AfterTheObjects* afterObjects = after.get();
    afterObjects->sprite = lagging;
    afterObjects->turns = 6;
    ASSERT_EQ(core().LoadModule(std::move(after), true, true), ORBITVANE_RETURN_OK);
    bool waited = false;
    for (int i = 0; i < 40; ++i) {
        // Shown, hidden and moved, and text drawn, each invalidated.
        if (i % 7 == 3) {
            label->Clear();
            label->SetPen(0xffffff, 1.0);
            label->SetFont(12, 400, "宋体");
            label->DrawText(2, 1, std::to_string(i));
            label->Invalidate();
        }
        if (i % 5 == 0) {
            played->IsShown() ? played->Hide() : played->Show();
            played->Invalidate();
        }
        if (i % 6 == 1) {
            label->MoveTo(label->GetX() + 3, label->GetY());
            label->Invalidate();
        }
        Run(1);
        waited = waited || host.StaleCheckWaiting();
    }
    Run(2);
    EXPECT_TRUE(waited) << "the change made after the pass was seen, and looked at again";
    EXPECT_EQ(Written(), "");
    EXPECT_EQ(host.StaleAreas(), 0u);
}

} // namespace
