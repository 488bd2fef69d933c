/*
 * Drives the input module through a game core that also loads an object module, and checks which
 * events reach engine objects, in what order and with what input state. A recording InputPlatform
 * stands between the module and the screen: tests set the cursor and window rectangle in its
 * Shared block and read back the cursor and display count the module set. Raw input calls such as
 * OnMouseMove only queue posted events. Deliver runs the frames that hand them to each Target,
 * which logs the code and a copy of the input state. Time comes from a pinned tick, so hover and
 * double-click windows are exact sums of frame lengths.
 */
#include "engine/modules/InputModule.h"

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureData.h"
#include "engine/core/PictureRef.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

#include "tests/platform/SdlEvents.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Writes every call into a Shared block owned by the test, through a raw pointer, so the block
// must outlive the input module that owns this object.
class FakeInputPlatform final : public InputPlatform {
public:
    struct Shared {
        platform::CursorHandle setCursor = nullptr;
        int cursorSets = 0;
        int displayCount = 0;
        // Starts at -1,-1, which lies outside the default window rectangle, so the cursor begins
        // outside the window.
        Point cursor { -1, -1 };
        // Returned by WindowScreenRect as its success flag; the rectangle is copied out either
        // way.
        bool hasWindow = true;
        Rect window { 100, 100, 900, 700 };
    };
    explicit FakeInputPlatform(Shared* shared)
        : m_shared(shared)
    {
    }
    platform::CursorHandle ArrowCursor() override { return Arrow(); }
    void SetSystemCursor(platform::CursorHandle cursor) override
    {
        m_shared->setCursor = cursor;
        ++m_shared->cursorSets;
    }
    // Keeps a running count, up on show and down on hide, and returns the new value.
    // CursorObjectDrawsItsOwnCursor checks that it drops below 0 and then comes back to 0 or more.
    int ShowSystemCursor(bool show) override { return m_shared->displayCount += show ? 1 : -1; }
    Point CursorScreenPos() override { return m_shared->cursor; }
    bool WindowScreenRect(Rect& out) override
    {
        out = m_shared->window;
        return m_shared->hasWindow;
    }
    // The handles are the addresses of two distinct static ints, so they stay stable and compare
    // unequal; nothing here dereferences them.
    static platform::CursorHandle Arrow() { return reinterpret_cast<platform::CursorHandle>(&kArrowTag); }
    static platform::CursorHandle Hand() { return reinterpret_cast<platform::CursorHandle>(&kHandTag); }

private:
    static inline const int kArrowTag = 1;
    static inline const int kHandTag = 2;
    Shared* m_shared;
};

// A shown, input-enabled rectangle that records every event it gets, with
// the input state copy of input events.
class Target : public EngineObject {
public:
    // Builds a one-frame w by h picture with 4 bytes per pixel, every byte 0xFF; for 40x20 that is
    // 3200 bytes. The descriptor points at the member record, so the picture lives exactly as long
    // as the object.
    Target(int w, int h)
    {
        m_record.serial = 2;
        m_record.frameWidth = static_cast<uint16_t>(w);
        m_record.frameHeight = static_cast<uint16_t>(h);
        m_record.frameCount = 1;
        m_record.framesPerRow = 1;
        m_record.pixels.assign(static_cast<size_t>(w) * h * 4, 0xFF);
        PictureDesc desc;
        desc.serial = 2;
        desc.record = &m_record;
        desc.width = w;
        desc.height = h;
        m_ref.SetDesc(desc);
        SetSize(w, h);
    }
    PictureRef* GetPicture() override { return &m_ref; }
    // Pushes one state for every code, and a default state when there is no input record, so
    // codes[i] and states[i] always describe the same event. The return value comes from the base
    // class.
    int OnEvent(const EngineEvent& event) override
    {
        codes.push_back(event.code);
        if (IsInputCode(event.code) && event.data)
            states.push_back(*FromWord<const InputState>(event.data));
        else
            states.push_back(InputState {});
        return EngineObject::OnEvent(event);
    }
    // Subscribes the object to each code, delivered back to itself.
    void Want(std::initializer_list<int> wanted)
    {
        // Each code goes through SubscribeSelf, so the object receives the event under its own
        // code.
        for (int code : wanted)
            SubscribeSelf(code);
    }
    std::vector<int> codes;
    std::vector<InputState> states;

private:
    PictureData m_record;
    PictureRef m_ref;
};

// The default subscription set for Add. Besides mouse codes it covers keys, characters, focus and
// window entry. It leaves out EVT_DBLCLICK, so a second quick press arrives as an ordinary press
// unless a test subscribes to the double click.
const std::initializer_list<int> kAllMouse = { EVT_MOUSE_ENTER, EVT_MOUSE_LEAVE, EVT_MOUSE_MOVE, EVT_LBUTTON_DOWN,
    EVT_LBUTTON_UP, EVT_CLICK, EVT_DRAG, EVT_RDRAG, EVT_RBUTTON_DOWN, EVT_RBUTTON_UP, EVT_RCLICK, EVT_BUTTON_RELEASE,
    EVT_HOVER, EVT_HOVER_END, EVT_RELEASE_ALL, EVT_FIRST_PRESS, EVT_FOCUS, EVT_BLUR, EVT_KEY_DOWN, EVT_KEY_UP,
    EVT_CHAR, EVT_WHEEL_UP, EVT_WHEEL_DOWN, EVT_WINDOW_ENTER, EVT_WINDOW_LEAVE };

// Loads the object module first and the input module second, both into one core with no host. It
// sets an 800x600 view centred on 400,300 and runs one 101 ms frame before each test body.
class InputEngine : public ::testing::Test {
protected:
    InputEngine()
    {
        SetTick(5000);
        core.Init(nullptr);
        auto om = std::make_unique<ObjectModule>();
        objects = om.get();
        EXPECT_EQ(core.LoadModule(std::move(om), true, false), ORBITVANE_RETURN_OK);
        auto in = std::make_unique<InputModule>(std::make_unique<FakeInputPlatform>(&fake));
        input = in.get();
        EXPECT_EQ(core.LoadModule(std::move(in), true, true), ORBITVANE_RETURN_OK);
        objects->SetViewCentre(400, 300);
        objects->SetViewSize(800, 600);
        Frame(101);
    }
    // Unpins the tick so that later tests in the binary see the real clock again.
    ~InputEngine() override { platform::SetFixedTick(std::nullopt); }

    void SetTick(uint32_t tick)
    {
        m_tick = tick;
        platform::SetFixedTick(tick);
    }
    // One engine frame after `ms` milliseconds.
    void Frame(uint32_t ms = 11)
    {
        SetTick(m_tick + ms);
        core.RunFrame();
    }
    // Lets the object module deliver what was posted and the input module
    // take its records back.
    void Deliver()
    {
        Frame(11);
        Frame(101);
    }
    // Show and SetInputEnabled come before Invalidate. Until Invalidate, the draw list that point
    // lookup walks does not reflect the new position or visibility.
    Target* Add(int x, int y, int w, int h, std::initializer_list<int> wanted = kAllMouse)
    {
        auto object = std::make_unique<Target>(w, h);
        Target* raw = object.get();
        objects->AddObject(std::move(object), nullptr);
        raw->MoveTo(x, y);
        raw->SetInputEnabled(true);
        raw->Show();
        raw->Invalidate();
        raw->Want(wanted);
        return raw;
    }
    // Both vectors are cleared together so their indices stay aligned.
    void Clear(std::initializer_list<Target*> targets)
    {
        for (Target* t : targets) {
            t->codes.clear();
            t->states.clear();
        }
    }

    uint32_t m_tick = 0;
    // Declared before core, so it is destroyed after the core and the modules that point into it.
    FakeInputPlatform::Shared fake;
    GameCore core;
    ObjectModule* objects = nullptr;
    InputModule* input = nullptr;
};

using Codes = std::vector<int>;

// The listener receives the move but no enter, and later no click. Enter and click go only to the
// hovered object; the listener gets the raw press, release and button-release codes.
TEST_F(InputEngine, ClickReachesObjectAndListenerInOrderAndRecordsComeBack)
{
    Target* button = Add(100, 100, 40, 20);
    Target* listener = Add(700, 500, 10, 10);
    input->SetListener(listener->GetId());
    input->OnMouseMove(100, 100, 0);
    Deliver();
    EXPECT_EQ(button->codes, (Codes { EVT_MOUSE_ENTER, EVT_MOUSE_MOVE }));
    EXPECT_EQ(listener->codes, (Codes { EVT_MOUSE_MOVE }));
    Clear({ button, listener });

    input->OnLButtonDown(100, 100);
    input->OnLButtonUp(100, 100);
    Deliver();
    EXPECT_EQ(button->codes,
        (Codes { EVT_FIRST_PRESS, EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_CLICK, EVT_BUTTON_RELEASE, EVT_MOUSE_MOVE }));
    EXPECT_EQ(listener->codes, (Codes { EVT_FIRST_PRESS, EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_BUTTON_RELEASE }));
    // Each event carries the state at the time it was raised.
    ASSERT_EQ(button->states.size(), 6u);
    // states[1] belongs to EVT_LBUTTON_DOWN and still has the left button held; states[2] belongs
    // to EVT_LBUTTON_UP and has it cleared.
    EXPECT_TRUE(button->states[1].stateFlags & kInputLeftHeld);
    EXPECT_FALSE(button->states[2].stateFlags & kInputLeftHeld);
    EXPECT_EQ(button->states[1].hoveredId, button->GetId());
    EXPECT_EQ(button->states[1].x, 100);
    // Zero means every input record posted during the click has come back to the input module
    // after Deliver.
    EXPECT_EQ(input->EventsInFlight(), 0u);
}

TEST_F(InputEngine, EventsGoOnlyToSubscribersWithTheirStoredEvent)
{
    Target* plain = Add(100, 100, 40, 20, {});
    Target* other = Add(500, 500, 10, 10, {});
    // The click on `plain` is delivered to `other` under the stored code 80000123. `plain` itself
    // logs nothing, because Add subscribed it to no codes.
    plain->SubscribeEvent(EVT_CLICK, other->GetId(), 80000123, 7, 0);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100);
    input->OnLButtonUp(100, 100);
    Deliver();
    EXPECT_TRUE(plain->codes.empty());
    ASSERT_EQ(other->codes, (Codes { 80000123 }));
    EXPECT_EQ(input->EventsInFlight(), 0u);
}

TEST_F(InputEngine, DragOntoAnotherObjectGivesNoClickAndHoverMovesAfterRelease)
{
    Target* a = Add(100, 100, 40, 40);
    Target* b = Add(300, 100, 40, 40);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100);
    input->OnMouseMove(200, 100, platform::kMkLButton);
    input->OnMouseMove(300, 100, platform::kMkLButton);
    // Each move that changes the point while the button is held raises one EVT_DRAG, so the two
    // real steps give two drags. The release over b gives a its EVT_LBUTTON_UP and EVT_MOUSE_LEAVE
    // with no click, and only then does b get enter and move.
    input->OnMouseMove(300, 100, platform::kMkLButton); // no step: no drag
    input->OnLButtonUp(300, 100);
    Deliver();
    EXPECT_EQ(a->codes,
        (Codes { EVT_MOUSE_ENTER, EVT_MOUSE_MOVE, EVT_FIRST_PRESS, EVT_LBUTTON_DOWN, EVT_DRAG, EVT_DRAG,
            EVT_LBUTTON_UP, EVT_MOUSE_LEAVE }));
    EXPECT_EQ(b->codes, (Codes { EVT_MOUSE_ENTER, EVT_MOUSE_MOVE }));
}

TEST_F(InputEngine, DoubleClicksNeedTheSamePointWithinTheWindow)
{
    struct Case {
        const char* what;
        uint32_t gap; // ms of frames between the presses
        int secondX;
        bool doubleClick;
    };
    // The loop below runs gap / 101 frames of 101 ms between the releases. For example, 202 gives
    // 2 frames and 606 gives 6 frames. A double click needs the same point, and the window lies
    // between 404 and 606 ms.
    const Case cases[] = {
        { "same point, 202 ms", 202, 100, true },
        { "same point, 404 ms", 404, 100, true },
        { "same point, 606 ms", 606, 100, false },
        { "one pixel away", 101, 101, false },
    };
    for (const Case& c : cases) {
        Target* t = Add(100, 100, 40, 40, {});
        t->Want({ EVT_DBLCLICK, EVT_LBUTTON_DOWN });
        Target* plain = Add(100, 100, 40, 40, {});
        // Both objects cover the same square; one step lower in z keeps `t` the hovered object, so
        // only `t` can see the double click.
        plain->SetZ(t->GetZ() - 1); // behind: not hovered
        input->SetListener(plain->GetId());
        plain->Unsubscribe(EVT_DBLCLICK);
        plain->Want({ EVT_LBUTTON_DOWN });
        // Puts the cursor on the pair before the first press.
        input->OnMouseMove(c.secondX == 100 ? 100 : 100, 100, 0);
        input->OnLButtonDown(100, 100);
        input->OnLButtonUp(100, 100);
        for (uint32_t passed = 0; passed + 101 <= c.gap; passed += 101)
            Frame(101);
        input->OnLButtonDown(c.secondX, 100);
        input->OnLButtonUp(c.secondX, 100);
        Deliver();
        // On a double click, the second press reaches `t` as EVT_DBLCLICK in place of a second
        // EVT_LBUTTON_DOWN.
        Codes expected = c.doubleClick ? Codes { EVT_LBUTTON_DOWN, EVT_DBLCLICK } : Codes { EVT_LBUTTON_DOWN, EVT_LBUTTON_DOWN };
        EXPECT_EQ(t->codes, expected) << c.what;
        // Without a double-click subscription the second press is a press.
        EXPECT_EQ(plain->codes, (Codes { EVT_LBUTTON_DOWN, EVT_LBUTTON_DOWN })) << c.what;
        // Clears out both objects and the listener, then moves the cursor away, so the next case's
        // first press is not joined to this case's presses.
        objects->RemoveObject(t->GetId());
        objects->RemoveObject(plain->GetId());
        input->SetListener(0);
        Deliver();
        input->OnMouseMove(700, 500, 0); // away, and the next press starts afresh
        Deliver();
    }
    EXPECT_EQ(input->EventsInFlight(), 0u);
}

TEST_F(InputEngine, HoverAfterItsDelayOnceAndEndsOnMove)
{
    Target* t = Add(100, 100, 40, 40);
    input->OnMouseMove(100, 100, 0);
    // The sums traced here are as follows. After this Deliver the cursor has rested 112 ms. The
    // two frames and the Deliver below bring it to 426 ms, under the 500 ms delay. The next frame
    // reaches 527 ms and raises the hover.
    Deliver(); // 112 ms at rest
    Clear({ t });
    Frame(101);
    Frame(101);
    Deliver();
    EXPECT_TRUE(t->codes.empty()) << "not yet: less than 500 ms";
    Frame(101);
    Deliver();
    ASSERT_EQ(t->codes, (Codes { EVT_HOVER }));
    InputState s;
    input->CopyInputState(s);
    EXPECT_TRUE(s.stateFlags & kInputHoverRaised);
    Frame(101);
    Frame(101);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_HOVER })) << "raised once";

    // Moving even one pixel raises EVT_HOVER_END before the move itself.
    input->OnMouseMove(101, 100, 0);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_HOVER, EVT_HOVER_END, EVT_MOUSE_MOVE }));

    // A press ends it silently.
    for (int i = 0; i < 6; ++i)
        Frame(101);
    // The six frames of 606 ms plus this Deliver leave the cursor at rest past the delay, so a
    // hover is raised again before the press below.
    Deliver();
    Clear({ t });
    input->OnLButtonDown(101, 100);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_FIRST_PRESS, EVT_LBUTTON_DOWN }));
}

TEST_F(InputEngine, HoverDelayIsSettable)
{
    Target* t = Add(100, 100, 40, 40, { EVT_HOVER });
    // With a 200 ms delay, the three frames of 303 ms suffice. Under the default delay, the same
    // sequence would still fall short at the point where the hover is raised.
    input->SetHoverDelay(200);
    input->OnMouseMove(100, 100, 0);
    Frame(101);
    Frame(101);
    Frame(101);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_HOVER }));
}

TEST_F(InputEngine, FocusMovesToFocusableAncestorWithFlag)
{
    Target* box = Add(100, 100, 100, 100);
    box->SetFocusable(true);
    Target* inner = Add(100, 100, 20, 20);
    box->AddChild(inner, 0);
    Target* edit = Add(400, 100, 40, 40);
    edit->SetFocusable(true);
    Target* plain = Add(600, 100, 40, 40);

    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100);
    input->OnLButtonUp(100, 100);
    // Checked before any Deliver, so focus changes at once inside OnLButtonDown and goes to the
    // focusable ancestor `box`, not to the clicked child.
    EXPECT_TRUE(box->GetFlags() & ObjectFlags::kHasFocus);
    InputState s;
    input->CopyInputState(s);
    EXPECT_EQ(s.focusId, box->GetId());

    input->OnMouseMove(400, 100, 0);
    input->OnLButtonDown(400, 100);
    EXPECT_FALSE(box->GetFlags() & ObjectFlags::kHasFocus);
    EXPECT_TRUE(edit->GetFlags() & ObjectFlags::kHasFocus);
    input->OnLButtonUp(400, 100);
    // Returns 0 when the object already has the focus.
    EXPECT_EQ(input->SetFocusObject(edit->GetId()), 0) << "no change";

    // Keys and characters go to the focus.
    input->OnKeyDown(platform::kVkReturn, 1, 0x1C);
    input->OnKeyUp(platform::kVkReturn, 1, 0x1C | platform::kKfUp);
    // A plain object without a focusable ancestor takes the focus away.
    input->OnMouseMove(600, 100, 0);
    input->OnLButtonDown(600, 100);
    Deliver();
    // Counts rather than comparing whole lists, because hover, move and button codes are mixed in
    // with the focus codes.
    auto count = [](const Target* t, int code) { return std::count(t->codes.begin(), t->codes.end(), code); };
    EXPECT_EQ(count(box, EVT_FOCUS), 1);
    EXPECT_EQ(count(box, EVT_BLUR), 1);
    EXPECT_EQ(count(inner, EVT_FOCUS), 0);
    EXPECT_EQ(count(edit, EVT_FOCUS), 1);
    EXPECT_EQ(count(edit, EVT_KEY_DOWN), 1);
    EXPECT_EQ(count(edit, EVT_KEY_UP), 1);
    EXPECT_EQ(count(edit, EVT_BLUR), 1);
    EXPECT_EQ(count(plain, EVT_FOCUS), 0);
    input->CopyInputState(s);
    EXPECT_EQ(s.focusId, 0);

    // A focus object that goes away is dropped on the next update.
    input->SetFocusObject(edit->GetId());
    edit->Hide();
    // The hidden focus object is dropped during the input module's update in this frame, without a
    // Deliver.
    Frame(101);
    input->CopyInputState(s);
    EXPECT_EQ(s.focusId, 0);
}

TEST_F(InputEngine, CharactersAreJoinedIntoGbkPairs)
{
    Target* edit = Add(100, 100, 40, 40, { EVT_CHAR });
    edit->SetFocusable(true);
    input->SetFocusObject(edit->GetId());
    // The expected list below holds four character events: 'a', one for each multi-byte character,
    // and one for 0x7F joined with 'b'. The tab and carriage return raise none.
    const std::string typed = "a确\t\r定";
    for (unsigned char byte : typed)
        input->OnChar(byte, 1, 0);
    input->OnChar(0x7F, 1, 0); // held as a lead byte
    input->OnChar('b', 1, 0);
    Deliver();
    ASSERT_EQ(edit->codes, (Codes { EVT_CHAR, EVT_CHAR, EVT_CHAR, EVT_CHAR }));
    const std::string que = "确";
    const std::string ding = "定";
    auto pair = [](const std::string& s) {
        // A joined pair puts the lead byte in the low 8 bits and the following byte in the next 8
        // bits.
        return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8;
    };
    EXPECT_EQ(edit->states[0].character, uint32_t('a'));
    EXPECT_EQ(edit->states[1].character, pair(que));
    EXPECT_EQ(edit->states[2].character, pair(ding));
    EXPECT_EQ(edit->states[3].character, 0x7Fu | uint32_t('b') << 8);
}

TEST_F(InputEngine, KeyReleaseKeepsButtonFlags)
{
    Target* t = Add(100, 100, 40, 40);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100);
    input->OnKeyDown('A', 1, 0x1E);
    InputState s;
    input->CopyInputState(s);
    EXPECT_EQ(s.stateFlags & (kInputKeyDown | kInputLeftHeld), kInputKeyDown | kInputLeftHeld);
    EXPECT_EQ(s.lastKeyDown, uint32_t('A'));
    input->OnKeyUp('A', 1, 0x1E | platform::kKfUp);
    input->CopyInputState(s);
    // The key release clears only kInputKeyDown and lastKeyDown; the held left button and
    // lastKeyUp remain.
    EXPECT_EQ(s.stateFlags & (kInputKeyDown | kInputLeftHeld), kInputLeftHeld);
    EXPECT_EQ(s.lastKeyDown, 0u);
    EXPECT_EQ(s.lastKeyUp, uint32_t('A'));
    (void)t;
}

TEST_F(InputEngine, ModalFilterKeepsOutsideObjectsUnhovered)
{
    Target* panel = Add(100, 100, 100, 100);
    Target* inside = Add(100, 100, 20, 20);
    panel->AddChild(inside, 0);
    Target* outside = Add(400, 100, 40, 40);
    input->SetModalObject(panel->GetId());
    // With a modal object set, the move over `outside` raises nothing. Only `panel` and its child
    // `inside` can be hovered.
    input->OnMouseMove(400, 100, 0);
    input->OnMouseMove(100, 100, 0);
    Deliver();
    EXPECT_TRUE(outside->codes.empty());
    EXPECT_EQ(inside->codes, (Codes { EVT_MOUSE_ENTER, EVT_MOUSE_MOVE }));
    // A hidden modal object is cleared on the next check.
    panel->Hide();
    // The check itself clears the hidden modal object, so the outside object passes and the modal
    // id reads 0.
    EXPECT_EQ(input->PassesModalFilter(outside->GetId()), 1);
    EXPECT_EQ(input->GetModalObject(), 0);
}

TEST_F(InputEngine, LosingFocusWhileDraggingReleasesEverything)
{
    Target* t = Add(100, 100, 40, 40);
    t->SetFocusable(true);
    input->OnMouseMove(100, 100, 0);
    input->OnLButtonDown(100, 100);
    input->OnMouseMove(110, 100, platform::kMkLButton);
    Deliver();
    Clear({ t });
    input->ReleaseAll();
    Deliver();
    // ReleaseAll raises EVT_RELEASE_ALL first, then releases the held button, drops the hover and
    // removes the focus. Afterwards every state flag and id reads 0.
    EXPECT_EQ(t->codes, (Codes { EVT_RELEASE_ALL, EVT_LBUTTON_UP, EVT_MOUSE_LEAVE, EVT_BLUR }));
    InputState s;
    input->CopyInputState(s);
    EXPECT_EQ(s.stateFlags, 0u);
    EXPECT_EQ(s.hoveredId, 0);
    EXPECT_EQ(s.focusId, 0);
    EXPECT_FALSE(t->GetFlags() & ObjectFlags::kHasFocus);
    // The first press after a reset is raised again.
    input->OnMouseMove(100, 100, 0);
    Deliver();
    Clear({ t });
    input->OnLButtonDown(100, 100);
    Deliver();
    // A reset clears whatever marks the first press, so the next press raises EVT_FIRST_PRESS
    // again.
    EXPECT_EQ(t->codes.front(), EVT_FIRST_PRESS);
}

TEST_F(InputEngine, DisabledInputRaisesOnlyTheFirstPress)
{
    Target* t = Add(100, 100, 40, 40);
    input->OnMouseMove(100, 100, 0);
    core.PostModuleMessage(MODULE_INPUT, MODMSG_INPUT_DISABLE, 0, 0);
    Deliver();
    Clear({ t });
    input->OnLButtonDown(100, 100);
    input->OnLButtonUp(100, 100);
    input->OnMouseMove(120, 100, 0);
    input->OnKeyDown('A', 1, 0);
    Deliver();
    // While input is disabled, only the first press is raised; the release, move and key are
    // swallowed.
    EXPECT_EQ(t->codes, (Codes { EVT_FIRST_PRESS }));
    core.PostModuleMessage(MODULE_INPUT, MODMSG_INPUT_ENABLE, 0, 0);
    Deliver();
    EXPECT_TRUE(input->IsInputEnabled());
}

TEST_F(InputEngine, RightButtonAndWheel)
{
    Target* t = Add(100, 100, 40, 40);
    t->SetFocusable(true);
    input->OnMouseMove(100, 100, 0);
    input->OnRButtonDown(100, 100);
    // A move with the right button held raises EVT_RDRAG.
    input->OnMouseMove(105, 100, platform::kMkRButton);
    input->OnRButtonUp(105, 100);
    input->SetFocusObject(t->GetId());
    input->OnMouseWheel(100, 100, 120, 0);
    input->OnMouseWheel(100, 100, -120, 0);
    // A zero wheel delta raises nothing; positive is up and negative is down.
    input->OnMouseWheel(100, 100, 0, 0);
    Deliver();
    EXPECT_EQ(t->codes,
        (Codes { EVT_MOUSE_ENTER, EVT_MOUSE_MOVE, EVT_RBUTTON_DOWN, EVT_RDRAG, EVT_RBUTTON_UP, EVT_RCLICK,
            EVT_BUTTON_RELEASE, EVT_FOCUS, EVT_WHEEL_UP, EVT_WHEEL_DOWN }));
}

TEST_F(InputEngine, WindowEnterAndLeaveFollowTheCursor)
{
    Target* listener = Add(700, 500, 10, 10);
    input->SetListener(listener->GetId());
    fake.cursor = Point { 150, 150 };
    // The window state comes from polling the cursor position during frames. Entering also sets
    // the arrow cursor.
    Frame(101);
    EXPECT_TRUE(input->IsCursorInside());
    EXPECT_EQ(fake.setCursor, FakeInputPlatform::Arrow());
    fake.cursor = Point { 50, 150 };
    Frame(101);
    EXPECT_FALSE(input->IsCursorInside());
    Deliver();
    EXPECT_EQ(listener->codes, (Codes { EVT_WINDOW_ENTER, EVT_WINDOW_LEAVE }));
}

TEST_F(InputEngine, CursorObjectDrawsItsOwnCursor)
{
    input->SetCursor(FakeInputPlatform::Hand());
    EXPECT_EQ(fake.setCursor, FakeInputPlatform::Hand());
    int sets = fake.cursorSets;
    Target* drawn = Add(10, 10, 4, 4, {});
    drawn->SetName("object_cursor");
    // For an object named "object_cursor", the update is sent straight to that object and no
    // system cursor is set, so the set count stays the same.
    input->UpdateCursor();
    EXPECT_EQ(drawn->codes, (Codes { EVT_CURSOR_UPDATE })) << "delivered at once";
    EXPECT_EQ(fake.cursorSets, sets);

    // Hidden: no updates; showing again steps the display count back to 0.
    input->ShowCursor(0);
    EXPECT_LT(fake.displayCount, 0);
    input->UpdateCursor();
    EXPECT_EQ(drawn->codes.size(), 1u);
    input->ShowCursor(1);
    EXPECT_GE(fake.displayCount, 0);
}

TEST_F(InputEngine, ObjectsChangingUnderAStillCursorRefreshHover)
{
    Target* t = Add(100, 100, 40, 40);
    input->OnMouseMove(100, 100, 0);
    Deliver();
    Clear({ t });
    t->Hide();
    t->Invalidate();
    Frame(101);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_MOUSE_LEAVE }));
    t->Show();
    t->Invalidate();
    Frame(101);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_MOUSE_LEAVE, EVT_MOUSE_ENTER, EVT_MOUSE_MOVE }));
}

// Real input through the platform window (SDL's dummy driver), translated by
// the window layer and handed over by DispatchWindowInput.
TEST_F(InputEngine, WheelPointsArriveAsClientPoints)
{
    testsupport::ScopedEnv video("SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes);
    platform::Window window;
    if (!window.Create("input", 800, 600, false))
        GTEST_SKIP() << "no video driver";
    window.SetPosition(300, 200);
    Target* t = Add(100, 100, 40, 40, { EVT_WHEEL_DOWN });
    t->SetFocusable(true);
    input->SetFocusObject(t->GetId());
    // Window events carry both the client point and the screen point; the state check below
    // expects the client point.
    platform::Point screen = window.ClientToScreen(platform::Point { 100, 100 });
    platform::WindowEvent wheel;
    wheel.message = platform::kWmMouseWheel;
    wheel.x = 100; // the client point, as the window layer gives it
    wheel.y = 100;
    wheel.screenX = screen.x;
    wheel.screenY = screen.y;
    wheel.wheelDelta = -platform::kWheelDelta;
    // True for input the module handled. Losing focus counts as handled, while a paint message
    // returns false.
    EXPECT_TRUE(DispatchWindowInput(*input, wheel));
    InputState s;
    input->CopyInputState(s);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 100);
    Deliver();
    EXPECT_EQ(t->codes, (Codes { EVT_WHEEL_DOWN }));

    platform::WindowEvent typed;
    typed.message = platform::kWmKillFocus;
    EXPECT_TRUE(DispatchWindowInput(*input, typed));
    platform::WindowEvent paint;
    paint.message = platform::kWmPaint;
    EXPECT_FALSE(DispatchWindowInput(*input, paint));
}

TEST_F(InputEngine, InjectedSdlInputReachesSubscribers)
{
    testsupport::ScopedEnv video("SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes);
    platform::Window window;
    window.SetEventHandler([this](const platform::WindowEvent& e) { DispatchWindowInput(*input, e); });
    ASSERT_TRUE(window.Create("input", 800, 600, false));
    // Pumps the loop a few times so the window's startup events are processed before the test
    // events are pushed.
    for (int i = 0; i < 5; ++i)
        platform::MessageLoop::PumpOnce(0);
    Target* edit = Add(100, 100, 40, 40);
    edit->SetFocusable(true);
    Target* listener = Add(700, 500, 10, 10, { EVT_CHAR, EVT_KEY_DOWN });
    input->SetListener(listener->GetId());

    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    // Every pushed event names this window's SDL id, so the window layer routes it to the handler
    // set above.
    const uint32_t id = window.SdlWindowId();
    sdltest::PushMouseMotion(id, 100, 100);
    sdltest::PushMouseButton(id, true, SDL_BUTTON_LEFT, 100, 100);
    sdltest::PushMouseButton(id, false, SDL_BUTTON_LEFT, 100, 100);
    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    push(key);
    SDL_Event text {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id;
    // The text event carries two characters, and they arrive as two EVT_CHAR events: a joined byte
    // pair first, then 'a'.
    std::strncpy(text.text.text, reinterpret_cast<const char*>(u8"确a"), sizeof text.text.text - 1);
    push(text);
    for (int i = 0; i < 5; ++i)
        platform::MessageLoop::PumpOnce(0);
    Deliver();

    // Removes every EVT_MOUSE_MOVE, so the expected list holds only the other codes.
    auto without = [](const Codes& codes, int dropped) {
        Codes out;
        for (int c : codes)
            if (c != dropped)
                out.push_back(c);
        return out;
    };
    EXPECT_EQ(without(edit->codes, EVT_MOUSE_MOVE),
        (Codes { EVT_MOUSE_ENTER, EVT_FIRST_PRESS, EVT_LBUTTON_DOWN, EVT_FOCUS, EVT_LBUTTON_UP, EVT_CLICK,
            EVT_BUTTON_RELEASE, EVT_KEY_DOWN, EVT_CHAR, EVT_CHAR }));
    ASSERT_EQ(listener->codes, (Codes { EVT_KEY_DOWN, EVT_CHAR, EVT_CHAR }));
    const std::string que = "确";
    EXPECT_EQ(listener->states[1].character,
        static_cast<uint32_t>(static_cast<uint8_t>(que[0])) | static_cast<uint32_t>(static_cast<uint8_t>(que[1])) << 8);
    EXPECT_EQ(listener->states[2].character, uint32_t('a'));
    // The key state carries the key code 'A' for SDLK_a.
    EXPECT_EQ(listener->states[0].lastKeyDown, uint32_t('A'));
}

TEST(InputModuleAlone, WorksWithoutObjectModuleAndFreesForeignRecordsSafely)
{
    FakeInputPlatform::Shared fake;
    InputModule input(std::make_unique<FakeInputPlatform>(&fake));
    // Init returns 1 with no core and no object module loaded.
    EXPECT_EQ(input.Init(), 1);
    EXPECT_EQ(input.GetInterval(), kInputModuleInterval);
    input.OnMouseMove(5, 5, 0);
    input.OnLButtonDown(5, 5);
    input.OnChar('x', 1, 0);
    input.ReleaseAll();
    // Returns 0 here, with no object module to take the event.
    EXPECT_EQ(input.SendInputEvent(EVT_CLICK, 3), 0);
    EngineEvent foreign;
    // Passing FreeEvent a record the module did not create, or a null pointer, is expected to
    // leave it alone.
    input.FreeEvent(&foreign); // not ours: left alone
    input.FreeEvent(nullptr);
    // An unknown message id still returns 1.
    EXPECT_EQ(input.OnMessage(12345, 0, 0), 1);
    input.Shutdown();
}

} // namespace
