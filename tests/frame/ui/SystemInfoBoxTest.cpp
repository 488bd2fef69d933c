// The frame's message boxes in the headless host window, driven by injected
// mouse and key messages and the settable clock: each route to an answer,
// the countdowns, the one-answer rule, nested boxes, the layout of the
// buttons and the request boxes.

#include "frame/ui/SystemInfoBox.h"

#include "engine/controls/richtext/RichEdit.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/GameCore.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/GameFrameCalls.h"
#include "platform/WindowMessages.h"
#include "tests/engine/objects/HostFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace engine;
using namespace frame;

namespace {

// The two answer codes differ so that a received event shows which answer the box gave; both
// events target the owner's id.
constexpr int kOkCode = 7001;
constexpr int kCancelCode = 7002;
// Set as the font-size property before any box opens; the layout checks scale with it, e.g. the
// text block is 17 * 8 = 136 pixels wide.
constexpr int kFont = 8;
// The OK and Cancel pictures have different widths, so a button's width shows which picture it was
// built from.
constexpr int kOkWidth = 20;
constexpr int kCancelWidth = 24;
constexpr int kButtonHeight = 10;
// The close button is square; the placement test puts its X at the box's right minus 7 minus 8 /
// 2, i.e. 11 pixels in.
constexpr int kCloseSize = 8;

// Receives the boxes' answers; onEvent runs inside the delivery.
class Owner : public BoundObject {
public:
    // Records every event in arrival order, then runs the optional hook while the delivery is
    // still in progress, so a test can react, for example by opening another box, before the
    // delivery returns.
    int OnEvent(const EngineEvent& event) override
    {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
        return 1;
    }
    std::vector<EngineEvent> events;
    std::function<void(const EngineEvent&)> onEvent;
};

class Boxes : public objectstest::HostEngine {
protected:
    // Nothing below runs if the base host skipped or failed.
    void SetUp() override
    {
        HostEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        core().SetIntProperty(PROP_FONT_SIZE, kFont);
        // The box answers are addressed to this object's id.
        owner = static_cast<Owner*>(root->RegisterObject(std::make_unique<Owner>()));
        ASSERT_NE(owner, nullptr);
        // A frame with a 20-pixel title band, a 3-pixel border elsewhere
        // and a transparent inside, then the button pictures, each a width
        // of its own so a button tells which picture it was made from.
        for (const char* name : { "系统信息框模板", "系统通知框模板" })
            host.AddPicture(name, 12, 28, 2, 0, [](int, int x, int y) -> uint32_t {
                const bool inside = x >= 3 && x < 9 && y >= 20 && y < 25;
                return inside ? 0 : CanvasObject::MakePixel(0x808080, kNoColourKey);
            });
        // These pictures are named after the buttons they are for; the two request-box pictures
        // have their own widths, 22 and 26, which the view-cards test checks.
        Button("系统信息框_确定", kOkWidth);
        Button("系统信息框_取消", kCancelWidth);
        Button("同意", 22);
        Button("拒绝", 26);
        Button("系统信息框_关闭", kCloseSize, kCloseSize);
        MakePicture("head", 16, 16, 0x00ff00, 2);
        MakePicture("系统通知框_头像背景", 18, 18, 0x0000ff);
        Frame();
    }
    // The height defaults to kButtonHeight; only the close button passes its own square size.
    void Button(const char* name, int width, int height = kButtonHeight)
    {
        MakePicture(name, width, height, 0xff0000, 4, 0);
    }

    // Ok and Cancel carry different trailing numbers, so an equality check tells the two answers
    // apart.
    EngineEvent Ok() const { return EngineEvent(owner->GetId(), kOkCode, 11, 12); }
    EngineEvent Cancel() const { return EngineEvent(owner->GetId(), kCancelCode, 21, 22); }

    // Fills a request whose ok and cancel members point at events local to this function.
    SystemInfoBox* Open(uint32_t flags, int seconds, BoxServices services = {}, std::string link = {})
    {
        const EngineEvent okEvent = Ok();
        const EngineEvent cancelEvent = Cancel();
        InfoBoxRequest request;
        request.text = "来自服务器的一条消息";
        request.ok = &okEvent;
        request.cancel = &cancelEvent;
        request.seconds = seconds;
        request.flags = flags;
        request.link = std::move(link);
        SystemInfoBox* box = OpenSystemInfoBox(*root, request, std::move(services));
        // EXPECT rather than ASSERT, since googletest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_NE(box, nullptr);
        Frame();
        return box;
    }

    // Injects one window message, then runs two frames so the message is handled before the caller
    // checks anything.
    void Send(uint32_t message, int x, int y, uint32_t key = 0)
    {
        WindowInput(message, x, y, key);
        Frames(2);
    }
    // A move, a press and a release, all at the part's X and Y. A null part ends the calling
    // test's step through the failed ASSERT.
    void Click(const EngineObject* part)
    {
        ASSERT_NE(part, nullptr);
        const int x = static_cast<int>(part->GetX());
        const int y = static_cast<int>(part->GetY());
        Send(platform::kWmMouseMove, x, y);
        Send(platform::kWmLButtonDown, x, y);
        Send(platform::kWmLButtonUp, x, y);
    }
    void PressEsc() { Send(platform::kWmKeyDown, 0, 0, platform::kVkEscape); }
    // Moves the clock on by whole seconds, in frames of 100 ms.
    void Seconds(int n) { Frames(10 * n, 100); }
    // Reports false when there is no object set; otherwise the id is looked up under root.
    bool Exists(int id) { return objects && root->FindObjectById(id) != nullptr; }

    Owner* owner = nullptr;
};

// ---- answers ----------------------------------------------------------

enum class Route { OkButton, CancelButton, CloseButton, Esc, Countdown };

// One answer route: name becomes the test-name suffix, and answersOk picks whether Ok() or
// Cancel() is expected.
struct InfoAnswerCase {
    const char* name;
    uint32_t flags;
    int seconds;
    Route route;
    bool answersOk;
};

class BoxAnswers : public Boxes, public ::testing::WithParamInterface<InfoAnswerCase> { };

TEST_P(BoxAnswers, AnswerOnceThenHideAndGoAway)
{
    const InfoAnswerCase& c = GetParam();
    SystemInfoBox* box = Open(c.flags, c.seconds);
    ASSERT_NE(box, nullptr);
    const int id = box->GetId();
    ImageButton* okButton = box->GetOkButton();
    // The OK button's position is kept so the test can later click where the button was after the
    // box is gone.
    const int okX = static_cast<int>(okButton->GetX());
    const int okY = static_cast<int>(okButton->GetY());
    switch (c.route) {
    case Route::OkButton:
        Click(okButton);
        break;
    case Route::CancelButton:
        Click(box->GetCancelButton());
        break;
    case Route::CloseButton:
        Click(box->GetCloseButton());
        break;
    case Route::Esc:
        PressEsc();
        break;
    case Route::Countdown:
        // One second more than the countdown, because the answer comes on the tick after zero is
        // shown. OneButtonExpires, for example, waits 6 seconds.
        Seconds(c.seconds + 1);
        break;
    }
    // Exactly one answer, whatever the route.
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], c.answersOk ? Ok() : Cancel());

    // Nothing answers again: not the countdown, not the keys, not a click
    // where the button was; and the box is deleted on a later turn.
    Seconds(c.seconds + 5);
    PressEsc();
    Send(platform::kWmMouseMove, okX, okY);
    Send(platform::kWmLButtonDown, okX, okY);
    Send(platform::kWmLButtonUp, okX, okY);
    EXPECT_EQ(owner->events.size(), 1u);
    EXPECT_FALSE(Exists(id));
}

// With one button, close and Esc answer OK; with two, they answer Cancel. A countdown answers OK
// unless SIB_EXPIRE_CANCEL is set.
INSTANTIATE_TEST_SUITE_P(Routes, BoxAnswers,
    ::testing::Values(InfoAnswerCase { "OneButtonOk", 0, 0, Route::OkButton, true },
        InfoAnswerCase { "OneButtonClose", 0, 0, Route::CloseButton, true },
        InfoAnswerCase { "OneButtonEsc", 0, 0, Route::Esc, true },
        InfoAnswerCase { "OneButtonExpires", 0, 5, Route::Countdown, true },
        InfoAnswerCase { "TwoButtonsOk", SIB_TWO_BUTTONS, 8, Route::OkButton, true },
        InfoAnswerCase { "TwoButtonsCancel", SIB_TWO_BUTTONS, 8, Route::CancelButton, false },
        InfoAnswerCase { "TwoButtonsClose", SIB_TWO_BUTTONS, 0, Route::CloseButton, false },
        InfoAnswerCase { "TwoButtonsEsc", SIB_TWO_BUTTONS, 3, Route::Esc, false },
        InfoAnswerCase { "TwoButtonsExpireOk", SIB_TWO_BUTTONS, 2, Route::Countdown, true },
        InfoAnswerCase { "ExpireCancel", SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL, 10, Route::Countdown, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The loop sees 11 values, 10 down to 0, one second apart, with no answer yet. The final
// Seconds(1), run after 0 is shown, is the eleventh second and brings the Cancel.
TEST_F(Boxes, CountdownShowsEverySecondDownToZeroAndAnswersOnTheTickAfter)
{
    SystemInfoBox* box = Open(SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL, 10);
    ASSERT_NE(box->GetCountdownLabel(), nullptr);
    for (int shown = 10; shown >= 0; --shown) {
        EXPECT_EQ(box->GetSecondsLeft(), shown);
        EXPECT_TRUE(owner->events.empty()) << "answered early with " << shown << " left";
        Seconds(1);
    }
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], Cancel());
}

// Zero seconds means no label, and even after 40 seconds the box is still shown with no answer.
TEST_F(Boxes, NoSecondsNoCountdownAndNoAnswerByItself)
{
    SystemInfoBox* box = Open(SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL, 0);
    EXPECT_EQ(box->GetCountdownLabel(), nullptr);
    Seconds(40);
    EXPECT_TRUE(owner->events.empty());
    EXPECT_TRUE(box->IsShown());
}

// Three answers in one turn, called directly: the box is at once answered and hidden, and three
// frames later only the first, Cancel, has reached the owner.
TEST_F(Boxes, TwoAnswersInOneTurnSendOnlyTheFirst)
{
    SystemInfoBox* box = Open(SIB_TWO_BUTTONS, 3);
    box->OnCancel();
    box->OnOk();
    box->OnCountdownTick();
    EXPECT_TRUE(box->IsAnswered());
    EXPECT_FALSE(box->IsShown());
    Frames(3);
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], Cancel());
}

TEST_F(Boxes, AnAnswerMayOpenTheNextBoxWhichAnswersOnItsOwn)
{
    SystemInfoBox* second = nullptr;
    // The guard on second makes the hook open just one box, during the delivery of the first box's
    // OK.
    owner->onEvent = [&](const EngineEvent& e) {
        if (e.code == kOkCode && !second) {
            const EngineEvent okEvent = Ok();
            const EngineEvent cancelEvent = Cancel();
            InfoBoxRequest request;
            request.text = "second";
            request.ok = &okEvent;
            request.cancel = &cancelEvent;
            request.flags = SIB_TWO_BUTTONS;
            second = OpenSystemInfoBox(*root, request);
        }
    };
    // The popup counter before opening fixes the Z: with a counter of 0 the box gets 90000 + 2 * 1
    // = 90002, and a negative counter is treated as 0.
    const int before = core().GetIntProperty(kPopupCounterProperty);
    SystemInfoBox* first = Open(0, 0);
    const int firstId = first->GetId();
    EXPECT_EQ(first->GetZ(), 90000 + 2.0 * (std::max(before, 0) + 1));
    Click(first->GetOkButton());
    ASSERT_NE(second, nullptr);
    // A box opened during the answer stacks two above the first.
    EXPECT_EQ(second->GetZ(), first->GetZ() + 2);
    Frames(3);
    // After three frames the first box is deleted while the second is still shown.
    EXPECT_FALSE(Exists(firstId));
    EXPECT_TRUE(second->IsShown());

    // The second box has two buttons, so Esc answers it with Cancel.
    PressEsc(); // the newer box has the focus
    ASSERT_EQ(owner->events.size(), 2u);
    EXPECT_EQ(owner->events[0], Ok());
    EXPECT_EQ(owner->events[1], Cancel());
}

// The upper two-button box takes the first Esc and answers Cancel; only then does the lower
// one-button box answer Ok.
TEST_F(Boxes, EscAnswersTheTopBoxThenTheOneBelow)
{
    SystemInfoBox* lower = Open(0, 0);
    SystemInfoBox* upper = Open(SIB_TWO_BUTTONS, 0);
    EXPECT_GT(upper->GetZ(), lower->GetZ());
    PressEsc();
    EXPECT_TRUE(upper->IsAnswered());
    EXPECT_FALSE(lower->IsAnswered());
    PressEsc();
    ASSERT_EQ(owner->events.size(), 2u);
    EXPECT_EQ(owner->events[0], Cancel());
    EXPECT_EQ(owner->events[1], Ok());
}

// With no events in the request, the one-second countdown still ends the box, and neither the
// owner nor root receives anything.
TEST_F(Boxes, NullEventsOnlyClose)
{
    InfoBoxRequest request;
    request.text = "x";
    request.flags = SIB_TWO_BUTTONS;
    request.seconds = 1;
    SystemInfoBox* box = OpenSystemInfoBox(*root, request);
    ASSERT_NE(box, nullptr);
    const int id = box->GetId();
    Seconds(3);
    EXPECT_TRUE(owner->events.empty());
    EXPECT_TRUE(root->events.empty());
    EXPECT_FALSE(Exists(id));
}

TEST_F(Boxes, LinkOpensBeforeOkAndNeverOnCancel)
{
    std::vector<std::string> log;
    owner->onEvent = [&](const EngineEvent& e) { log.push_back(e.code == kOkCode ? "ok" : "cancel"); };
    BoxServices services;
    services.title = "标题";
    // The log marks a link opened with the signed flag by appending " signed".
    services.openLink = [&](const std::string& address, bool signedLink) {
        log.push_back(address + (signedLink ? " signed" : ""));
    };
    SystemInfoBox* box = Open(SIB_TWO_BUTTONS, 0, services, "http://a.example/pay");
    // The flag is set after opening, and the first log entry shows it used.
    box->SetLink("http://a.example/pay", true);
    Click(box->GetOkButton());
    // The link opens before the OK event arrives.
    EXPECT_EQ(log, (std::vector<std::string> { "http://a.example/pay signed", "ok" }));

    log.clear();
    // This second box has no SetLink call, and Cancel opens nothing.
    box = Open(SIB_TWO_BUTTONS, 0, services, "http://a.example/pay");
    Click(box->GetCancelButton());
    EXPECT_EQ(log, (std::vector<std::string> { "cancel" }));
}

// ---- layout ---------------------------------------------------------------

TEST_F(Boxes, ButtonsAndCloseButtonPlacement)
{
    SystemInfoBox* one = Open(0, 0);
    EXPECT_EQ(one->GetCancelButton(), nullptr);
    // With one button, the OK button's X matches the box's X.
    EXPECT_EQ(one->GetOkButton()->GetX(), one->GetX());
    ImageButton* close = one->GetCloseButton();
    ASSERT_NE(close, nullptr);
    // Close X is right - 7 - 4 and Y is top + 1 + 4.
    EXPECT_EQ(close->GetX(), one->GetRight() - 7 - kCloseSize / 2);
    EXPECT_EQ(close->GetY(), one->GetTop() + 1 + kCloseSize / 2);
    // The text block: 17 columns, at least four rows.
    EXPECT_EQ(one->GetTextWidth(), 17 * kFont);
    EXPECT_GE(one->GetTextHeight(), 4 * kFont);
    // Esc answers the one-button box before the two-button box opens.
    PressEsc();

    SystemInfoBox* two = Open(SIB_TWO_BUTTONS, 0);
    ImageButton* okButton = two->GetOkButton();
    ImageButton* cancelButton = two->GetCancelButton();
    ASSERT_NE(cancelButton, nullptr);
    EXPECT_EQ(okButton->GetWidth(), kOkWidth);
    EXPECT_EQ(cancelButton->GetWidth(), kCancelWidth);
    EXPECT_EQ(okButton->GetY(), cancelButton->GetY());
    // A 20-pixel gap centred on the box.
    EXPECT_EQ(cancelButton->GetLeft() - okButton->GetRight(), 20);
    // The OK button's right edge is 10 pixels left of the box's X, half the 20-pixel gap.
    EXPECT_EQ(okButton->GetRight() + 10, two->GetX());
    EXPECT_GT(okButton->GetTop(), two->GetTextCanvas()->GetBottom());
    EXPECT_LT(cancelButton->GetBottom(), two->GetBottom());
}

TEST_F(Boxes, HeadPictureStandsLeftOfTheTextAndNarrowsTheRightMargin)
{
    // A BoxEvent with the same fields converts to an event equal to Ok().
    const BoxEvent okBox { static_cast<uint32_t>(owner->GetId()), kOkCode, 11, 12 };
    const EngineEvent okEvent = ToEngineEvent(okBox);
    EXPECT_EQ(okEvent, Ok());
    // 8 * 3 / 2 = 12 pixels.
    const int marginX = kFont * 3 / 2;
    struct Case {
        uint32_t flags;
        const char* head;
        int clientWidth;
        bool hasHead;
    };
    // Without the head flag the width is 136 + 24 = 160. With the flag but an empty name there is
    // no sprite and the width is 136 + 12 + 6 = 154. With a head it is 16 + 154 = 170.
    const Case cases[] = {
        { 0, "head", 17 * kFont + 2 * marginX, false },
        { SIB_HEAD_PICTURE, "", 17 * kFont + marginX + marginX / 2, false },
        { SIB_HEAD_PICTURE, "head", 16 + 17 * kFont + marginX + marginX / 2, true },
        { SIB_HEAD_PICTURE | SIB_HEAD_ANIMATED, "head", 16 + 17 * kFont + marginX + marginX / 2, true },
    };
    for (const Case& c : cases) {
        InfoBoxRequest request;
        request.text = "t";
        request.ok = &okEvent;
        request.flags = c.flags;
        request.head = c.head;
        SystemInfoBox* box = OpenSystemInfoBox(*root, request);
        ASSERT_NE(box, nullptr);
        Frame();
        const Rect client = box->GetClientRect();
        EXPECT_EQ(client.right - client.left, c.clientWidth) << c.flags << " " << c.head;
        ASSERT_EQ(box->GetHeadSprite() != nullptr, c.hasHead) << c.flags;
        if (c.hasHead) {
            SpriteObject* head = box->GetHeadSprite();
            EXPECT_LT(head->GetRight(), box->GetTextCanvas()->GetLeft());
            // The head stands half a margin, 6 pixels, inside the client area's left edge.
            EXPECT_EQ(head->GetLeft(), box->GetLeft() + client.left + marginX / 2);
        }
        // Each box is answered, so the four cases give four events.
        box->OnOk();
    }
    EXPECT_EQ(owner->events.size(), std::size(cases));
}

TEST_F(Boxes, CountdownLabelSitsInTheButtonRowAtTheTextColumnsEnd)
{
    SystemInfoBox* box = Open(0, 12);
    CanvasObject* label = box->GetCountdownLabel();
    ASSERT_NE(label, nullptr);
    // 2 * 8 / 2 = 8 pixels wide.
    EXPECT_EQ(label->GetWidth(), 2 * kFont / 2);
    // The label's right edge lines up with the text canvas's right edge.
    EXPECT_EQ(label->GetX(), box->GetTextCanvas()->GetRight() - label->GetWidth());
    EXPECT_EQ(label->GetY(), box->GetOkButton()->GetY());
}

// ---- the request boxes ------------------------------------------------------

TEST_F(Boxes, ViewCardsRequestFromAShortName)
{
    // For the name "abc" the text block is 12 columns by 2 rows, 96 by 16. There is no close
    // button and no countdown, the buttons come from the "同意" and "拒绝" pictures, and the head
    // takes the 16-pixel picture's width.
    ViewCardsRequestBox* box = OpenViewCardsRequestBox(*root, "abc", "head", Ok(), Cancel(), 100, 75);
    ASSERT_NE(box, nullptr);
    Frame();
    EXPECT_EQ(box->GetTextWidth(), 12 * kFont);
    EXPECT_EQ(box->GetTextHeight(), 2 * kFont);
    EXPECT_EQ(box->GetCloseButton(), nullptr);
    EXPECT_EQ(box->GetCountdownLabel(), nullptr);
    EXPECT_EQ(box->GetOkButton()->GetWidth(), 22);     // "同意"
    EXPECT_EQ(box->GetCancelButton()->GetWidth(), 26); // "拒绝"
    ASSERT_NE(box->GetHeadSprite(), nullptr);
    EXPECT_EQ(box->GetHeadWidth(), 16);

    // Neither Esc nor 40 seconds answers this box; only a click does.
    PressEsc(); // no close button: Esc does not answer
    Seconds(40);
    EXPECT_TRUE(owner->events.empty());
    Click(box->GetOkButton());
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], Ok());
}

TEST_F(Boxes, ViewCardsRequestWidensForALongName)
{
    // A 20-character name widens the text to 15 columns, 120 pixels.
    const std::string name(20, 'n');
    ViewCardsRequestBox* box = OpenViewCardsRequestBox(*root, name, "head", Ok(), Cancel(), 100, 75);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTextWidth(), 15 * kFont);
}

TEST_F(Boxes, QuitRequestRefusesByItselfOnTheThirtyFirstTick)
{
    // No label is shown, yet after exactly 30 seconds nothing has come, and the 31st second brings
    // Cancel.
    QuitRequestBox* box
        = OpenQuitRequestBox(*root, "abc", "家里有事", "head", Ok(), Cancel(), 30, 100, 75);
    ASSERT_NE(box, nullptr);
    Frame();
    EXPECT_EQ(box->GetCountdownLabel(), nullptr);
    EXPECT_EQ(box->GetReason(), "家里有事");
    EXPECT_GE(box->GetTextHeight(), 3 * kFont);
    Seconds(30);
    EXPECT_TRUE(owner->events.empty());
    Seconds(1);
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], Cancel());
}

TEST_F(Boxes, QuitRequestAgreedByClickStopsItsClock)
{
    QuitRequestBox* box = OpenQuitRequestBox(*root, "abc", "", "head", Ok(), Cancel(), 30, 100, 75);
    ASSERT_NE(box, nullptr);
    Seconds(5);
    // The click after 5 seconds stops the clock, so 40 seconds more add no Cancel.
    Click(box->GetOkButton());
    Seconds(40);
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0], Ok());
}

// ---- the forced-quit reason ---------------------------------------------------

class ReasonBox : public Boxes {
protected:
    // The typed reason is cut at 60 bytes, as the byte-limit test shows.
    ForceQuitReasonBox* OpenReason()
    {
        ForceQuitReasonBox* box
            = OpenForceQuitReasonBox(*root, "输入理由", "请求强退", Ok(), Cancel(), 3, 60, 100, 75);
        EXPECT_NE(box, nullptr);
        Frame();
        return box;
    }
    // Each byte is sent as a character message; the cast through uint8_t keeps bytes of 0x80 and
    // above from sign-extending.
    void Type(std::string_view text)
    {
        for (char c : text)
            WindowInput(platform::kWmChar, 0, 0, static_cast<uint8_t>(c));
        Frames(2);
    }
    // The reason the OK event carried; frees it as a receiver must.
    std::string TakeReason(const EngineEvent& e)
    {
        // The param word holds the reason text block; a null block reads as "<null>". The block is
        // freed once, right after it is copied.
        const auto* text = FromWord<const char>(e.param);
        std::string reason = text ? text : "<null>";
        FreeEventBlock(e.param);
        return reason;
    }
};

TEST_F(ReasonBox, OkCarriesTheTypedReason)
{
    ForceQuitReasonBox* box = OpenReason();
    ASSERT_NE(box->GetReasonEdit(), nullptr);
    // This box sits at Z exactly 90000, unlike the counter-based Z of the info boxes.
    EXPECT_EQ(box->GetZ(), 90000);
    Type("sorry");
    Click(box->GetOkButton());
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(owner->events[0].code, kOkCode);
    // The OK event keeps Ok()'s data, while its param carries the reason.
    EXPECT_EQ(owner->events[0].data, Ok().data);
    EXPECT_EQ(TakeReason(owner->events[0]), "sorry");
}

// Pixels of the title canvas unlike its top-left corner, which the title
// (drawn from (5, 6)) never reaches.
int TitleInk(SystemInfoBox& box)
{
    // Returns -1 when there is no title canvas, otherwise the count of differing pixels, which is
    // 0 for an untitled box.
    CanvasObject* title = box.GetTitleCanvas();
    if (!title)
        return -1;
    const auto look = [title](int x, int y) {
        // Alpha in the high 32 bits and colour in the low 32, so a pixel differing in either one
        // counts.
        return uint64_t(title->GetPixelAlpha(x, y)) << 32 | title->GetPixel(x, y);
    };
    const uint64_t corner = look(0, 0);
    int ink = 0;
    for (int y = 0; y < title->GetBufferHeight(); ++y)
        for (int x = 0; x < title->GetBufferWidth(); ++x)
            ink += look(x, y) != corner;
    return ink;
}

TEST_F(ReasonBox, TitleIsTheCallersOrTheApplications)
{
    ForceQuitReasonBox* reason = OpenReason();
    EXPECT_EQ(reason->GetTitleText(), "请求强退");
    // The reason box shows the caller's title.
    EXPECT_GT(TitleInk(*reason), 0);

    SystemInfoBox* plain = Open(0, 0);
    // With no services title the title is empty and nothing is drawn.
    EXPECT_EQ(plain->GetTitleText(), "");
    EXPECT_EQ(TitleInk(*plain), 0);

    BoxServices services;
    services.title = "游戏";
    SystemInfoBox* titled = Open(0, 0, services);
    EXPECT_EQ(titled->GetTitleText(), "游戏");
    EXPECT_GT(TitleInk(*titled), 0);
}

TEST_F(ReasonBox, ReasonIsCutAtTheByteLimitAndAnEmptyOneStillSent)
{
    ForceQuitReasonBox* box = OpenReason();
    // 70 bytes are typed and 60 kept.
    Type(std::string(70, 'x'));
    EXPECT_EQ(box->GetReasonEdit()->GetTextLength(), 60);
    Click(box->GetOkButton());
    ASSERT_EQ(owner->events.size(), 1u);
    EXPECT_EQ(TakeReason(owner->events[0]), std::string(60, 'x'));

    // An empty reason still arrives as a block holding "", not as null.
    box = OpenReason();
    Click(box->GetOkButton());
    ASSERT_EQ(owner->events.size(), 2u);
    EXPECT_EQ(TakeReason(owner->events[1]), "");
}

TEST_F(ReasonBox, CancelAndCloseSendTheCancelEvent)
{
    // The typed text does not matter; Cancel and the close button both send the plain Cancel
    // event.
    ForceQuitReasonBox* box = OpenReason();
    Type("abc");
    Click(box->GetCancelButton());
    box = OpenReason();
    Click(box->GetCloseButton());
    ASSERT_EQ(owner->events.size(), 2u);
    EXPECT_EQ(owner->events[0], Cancel());
    EXPECT_EQ(owner->events[1], Cancel());
}

} // namespace
