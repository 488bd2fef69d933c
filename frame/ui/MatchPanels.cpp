/*
 * Drives the match overlays drawn over the game table: the waiting animation, the pre-start
 * countdown, the sign-up and give-up buttons with the fee text, the round title and
 * tables-remaining line, the begin and end banners, and the result panel with its mask. Callers
 * reach it through notice methods such as OnMatchEnterReply, ShowTablesRemaining and
 * QueueMatchResult, and through the event codes that OnEvent dispatches. End and result notices
 * are posted through an event sequencer, and OnEvent takes them off one at a time. Values come
 * from the application's match records, read by byte offset through IntAt, and both the countdown
 * and the result write back into those records. Parts stay null until Create makes them, and
 * Layout places each part from the host's table rectangle.
 */
#include "frame/ui/MatchPanels.h"

#include "engine/controls/richtext/RichText.h"
#include "engine/controls/widgets/EventSequencer.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageFont.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/core/EngineObject.h"
#include "engine/core/TimedAction.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/FormatLine.h"
#include "frame/core/GameConnection.h"
#include "frame/core/WireReader.h"
#include "frame/ui/PanelParts.h"

#include <algorithm>
#include <memory>

namespace frame {

namespace {

using engine::EngineEvent;
using engine::ImageButton;
using engine::ImageFont;
using engine::PictureDesc;
using engine::SpriteObject;

constexpr uint32_t kFontFlags = 0x12;
constexpr int kGlyphWidth = 40;
constexpr int kGlyphHeight = 42;
constexpr uint32_t kFeeLinkFlags = 0x180A3;
constexpr uint32_t kButtonSpriteFlags = 4;
constexpr uint32_t kButtonPause = 5000;
constexpr uint32_t kRoundTitleMs = 2000;
constexpr uint32_t kRoundCheckMs = 15000;
constexpr double kBannerDepth = 52000;
constexpr double kMaskDepth = 50000;
constexpr double kResultDepth = 60000;

// Each font can draw only the glyphs added here plus the digits, so a new character in
// CountdownText or in the fee lines must also be added to these sets.
constexpr const char* kCountdownGlyphs = "比赛倒计时:天时分秒小";
constexpr const char* kFeeGlyphs = "比赛倒计时:天时分秒小报名费银两通宝";
constexpr const char* kDigits = "0123456789";
constexpr const char* kCountdownWords = "word_waitmatchstart";
constexpr const char* kCountdownDigits = "digit_waitmatchstart";
// Chat markup whose three <c=%d> slots and two %lld values are filled in order, so the arguments
// in ShowMatchWelcome must keep this order and pass long long for the two numbers.
constexpr const char* kWelcome = " <z=qh系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%lld段位分<c=%d>升入<z=bit_Duan,%lld><m=vkf加油>\r\n";

// Byte offsets of the values read from the application's match records.
constexpr size_t kStateSecondsLeft = 32;
constexpr size_t kStateThreshold = 36;
constexpr size_t kInfoFeeKind = 1232;
constexpr size_t kInfoFee = 1236;
constexpr size_t kRoomRound = 224;
constexpr size_t kSeatLevel = 96;
constexpr size_t kSeatRankPoints = 100;
constexpr size_t kSeatWord264 = 264;
// The first ranking entry's fields sit at the entry start plus the kEntry offsets; for example,
// its ranking key is at 24 + 12 = 36.
constexpr size_t kRankingFirstEntry = 24;
constexpr size_t kEntryStatus = 16;
constexpr size_t kEntryRankingKey = 12;

// The result notice.
constexpr size_t kResultUser = 12;
constexpr size_t kResultWord16 = 16;
constexpr size_t kResultPlace = 20;
constexpr size_t kResultRankPoints = 24;
constexpr size_t kResultCoupons = 28;
constexpr size_t kResultSilver = 32;
constexpr size_t kResultAwardId = 36;
// The award text takes 128 bytes from offset 44, so it ends at 172, before the level at 180.
constexpr size_t kResultAwardText = 44;
constexpr size_t kResultAwardTextSize = 128;
constexpr size_t kResultLevel = 180;
constexpr size_t kResultSeatPoints = 184;
constexpr size_t kResultSeatWord264 = 188;

// Reads a little-endian 32-bit value at offset. An offset whose four bytes would run past N yields
// 0 instead. With N = 40, offset 36 reads bytes 36..39, while offset 37 gives 0.
template <size_t N>
int32_t IntAt(const std::array<uint8_t, N>& bytes, size_t offset)
{
    return offset + 4 <= N ? static_cast<int32_t>(LoadLe32(bytes.data() + offset)) : 0;
}

// Writes value little-endian at offset. As with IntAt, a write that would not fit in N bytes is
// dropped without notice.
template <size_t N>
void SetIntAt(std::span<uint8_t, N> bytes, size_t offset, int32_t value)
{
    if (offset + 4 <= N)
        StoreLe32(bytes.data() + offset, static_cast<uint32_t>(value));
}

// Has no bounds check. Callers pass a result notice, which QueueMatchResult only posts when it
// holds kMatchResultNoticeSize bytes.
int32_t NoticeInt(const uint8_t* notice, size_t offset)
{
    return static_cast<int32_t>(LoadLe32(notice + offset));
}

} // namespace

// Keeps references only. The view registers and owns the engine objects made here, and the host
// supplies the table rectangle, chat, system board and table messages, so both must outlive this
// object.
MatchPanels::MatchPanels(engine::GameObject& view, MatchPanelsHost& host)
    : m_view(view)
    , m_host(host)
{
}

MatchPanels::~MatchPanels() = default;

// Every placement reads the rectangle again from the host, so a moved table is picked up at the
// next Layout.
engine::Rect MatchPanels::Table() const
{
    return m_host.GetTableRect();
}

// Registers a new image font with the view and loads the given glyph set from picture. It always
// adds the ten digits from the countdown digit picture as well, so any number formatted into its
// text can be drawn. The font's depth is one step above the view's.
ImageFont* MatchPanels::MakeFont(std::string_view glyphs, const char* picture)
{
    auto* font = static_cast<ImageFont*>(m_view.RegisterObject(std::make_unique<ImageFont>()));
    if (!font)
        return nullptr;
    font->Create(kGlyphWidth, kGlyphHeight, kFontFlags);
    font->AddGlyphs(glyphs, picture);
    font->AddGlyphs(kDigits, kCountdownDigits);
    font->SetZ(m_view.GetZ() + 1);
    return font;
}

// The button is built hidden; callers show it only when its state calls for it.
ImageButton* MatchPanels::MakeButton(const char* picture, int code)
{
    ImageButton* button = MakeSkinButton(m_view, picture, code, kButtonSpriteFlags);
    if (!button)
        return nullptr;
    button->SetZ(m_view.GetZ() + 1);
    button->Hide();
    return button;
}

// The countdown and fee fonts are made only when there is no application or its match kind is
// below 500. Otherwise they stay null, and the methods that use them check for that.
void MatchPanels::Create()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    const bool beforeStart = !app || app->IsMatchKindBelow500();

    PictureDesc wait;
    m_view.LookupPicture(&wait, "animation_WaitArrangeTable", 0);
    // The waiting sprite anchors the sign-up button, the tables line and the state animations.
    // Most methods that show those return early when the sprite is missing.
    m_wait = m_view.CreateSprite(wait);
    if (m_wait) {
        m_wait->SetTopmost();
        m_wait->SetZ(m_view.GetZ() + 1);
        m_wait->Hide();
    }
    m_queue = static_cast<engine::EventSequencer*>(m_view.RegisterObject(std::make_unique<engine::EventSequencer>()));
    if (beforeStart)
        m_countdown = MakeFont(kCountdownGlyphs, kCountdownWords);
    m_signUp = MakeButton("btn_signup", EVT_MATCH_SIGN_UP);
    m_giveUp = MakeButton("btn_giveup", EVT_MATCH_GIVE_UP);
    if (beforeStart && m_signUp) {
        m_fee = MakeFont(kFeeGlyphs, kCountdownWords);
        if (m_fee)
            m_signUp->AddChild(m_fee, kFeeLinkFlags);
    }
    m_roundTitle = MakeFont("定局淘汰第轮", "word_washturn");
    m_tables = MakeFont("还有桌游戏中前名晋级，", "word_resttable");
    // All text parts start hidden; SetFontText shows each one when it gets text.
    for (engine::EngineObject* part : { static_cast<engine::EngineObject*>(m_countdown),
             static_cast<engine::EngineObject*>(m_fee), static_cast<engine::EngineObject*>(m_roundTitle),
             static_cast<engine::EngineObject*>(m_tables) })
        if (part)
            part->Hide();
    Layout();
    // This placement comes after Layout because the line sits above the waiting sprite's top,
    // which needs the sprite centred first.
    if (m_tables && m_wait)
        m_tables->MoveTo(m_wait->GetX(), m_wait->GetTop() - m_tables->GetHeight() / 2 - 10);
}

// MoveTo takes a centre: the give-up button adds half its width to the left edge. With a table at
// (0,0)-(600,450), cx is 300 and cy is 225, the banner goes to y 150, the sign-up button to y 300
// and the result panel to y 270.
void MatchPanels::Layout()
{
    const engine::Rect r = Table();
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int cx = r.left + w / 2;
    const int cy = r.top + h / 2;
    for (engine::EngineObject* part : { static_cast<engine::EngineObject*>(m_wait),
             static_cast<engine::EngineObject*>(m_countdown), static_cast<engine::EngineObject*>(m_roundTitle) })
        if (part)
            part->MoveTo(cx, cy);
    if (m_tables && m_wait)
        m_tables->MoveTo(m_wait->GetX(), m_wait->GetTop() - m_tables->GetHeight() / 2 - 5);
    if (m_banner)
        m_banner->MoveTo(cx, r.top + h / 3);
    if (m_signUp) {
        // Once ShowNotSignedUp has set the flag, later layouts keep the button under the animation
        // instead of two thirds down the table.
        if (m_signUpUnderAnimation)
            PlaceSignUpUnderAnimation();
        else
            m_signUp->MoveTo(cx, r.top + h * 2 / 3);
    }
    // The give-up button is kept in the table's bottom-left corner.
    if (m_giveUp)
        m_giveUp->MoveTo(r.left + m_giveUp->GetWidth() / 2, r.top + h - m_giveUp->GetHeight() / 2);
    PlaceFeeText(m_feeGap);
    // A hidden result panel or mask is left where it is; ShowMatchResult places them itself when
    // it shows them.
    if (m_resultPanel && m_resultPanel->IsShown())
        m_resultPanel->MoveTo(cx, r.top + h * 3 / 5);
    if (m_mask && m_mask->IsShown())
        m_mask->MoveTo(cx, cy);
}

void MatchPanels::PlaceSignUpUnderAnimation()
{
    if (!m_signUp || !m_wait)
        return;
    // The button's centre sits one full button height below the animation's bottom, which leaves
    // half a button height of space between them.
    m_signUp->MoveTo(m_wait->GetX(), m_wait->GetBottom() + m_signUp->GetHeight());
}

void MatchPanels::PlaceFeeText(int gap)
{
    if (!m_fee || !m_signUp)
        return;
    // Puts the fee text's left edge gap pixels to the right of the button's right edge, level with
    // the button's centre. ShowMatchSelfCancel sets the gap to 5.
    m_fee->MoveTo(m_signUp->GetRight() + m_fee->GetWidth() / 2 + gap, m_signUp->GetY());
}

// The text is recorded in shown even when there is no font, so the record always holds the last
// request; a present font is then shown and redrawn.
void MatchPanels::SetFontText(ImageFont* font, const std::string& text, std::string& shown)
{
    shown = text;
    if (!font)
        return;
    font->SetText(text);
    font->Show();
    font->Invalidate();
}

// ---- entering, welcome and countdown -------------------------------------------------

void MatchPanels::OnMatchEnterReply()
{
    // The countdown starts first. The give-up button is offered only for match kinds below 500,
    // and Layout puts it in its corner before it is redrawn.
    StartMatchCountdown();
    CGameFrameApp* app = CGameFrameApp::Current();
    if (m_giveUp && app && app->IsMatchKindBelow500()) {
        m_giveUp->SetEnabled(true);
        m_giveUp->Show();
        Layout();
        m_giveUp->Invalidate();
    }
}

// Writes a chat line with the ranking points that separate the player's seat record from the match
// threshold, and the level that follows. Nothing is written without an application or the player's
// seat.
void MatchPanels::ShowMatchWelcome()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!app)
        return;
    const MatchSeatRecord* seat = app->FindMatchSeat(app->GetUserId());
    if (!seat)
        return;
    // For example, a threshold of 1000 with 850 rank points gives needed 150; a player already
    // past the threshold gets a negative number.
    const int threshold = IntAt(app->GetMatchStateBlock().Bytes(), kStateThreshold);
    // Both numbers are the server's: worked out wide, never overflowing.
    const long long needed = static_cast<long long>(threshold) - IntAt(seat->Bytes(), kSeatRankPoints);
    const long long nextLevel = OneUp(IntAt(seat->Bytes(), kSeatLevel));
    m_host.AddChatLine(FormatLine(kWelcome, 527845, 0xFF0000, needed, 527845, nextLevel));
}

// Splits s into days, hours, minutes and seconds, and drops only the leading zero units. For
// example, 3725 gives 1 hour, 2 minutes and 5 seconds with no day part, and 45 gives only seconds.
// 86405 gives 1 day, then keeps 0 hours and 0 minutes because a larger unit precedes them, then 5
// seconds.
std::string MatchPanels::CountdownText(int s)
{
    const int d = s / 86400;
    const int hh = s % 86400 / 3600;
    const int mm = s % 3600 / 60;
    const int ss = s % 60;
    std::string text = "比赛倒计时:";
    if (d > 0)
        text += FormatLine("%d天", d);
    if (hh > 0 || d > 0)
        text += FormatLine("%d小时", hh);
    if (mm > 0 || d > 0 || hh > 0)
        text += FormatLine("%d分", mm);
    text += FormatLine("%d秒", ss);
    return text;
}

// Runs only with a countdown font and a match kind below 500. With 10 seconds left, the first tick
// at once shows 9, and then a repeat of 9 ticks one second apart counts down to 0. With nothing
// left, the fixed zero text is shown instead.
void MatchPanels::StartMatchCountdown()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!m_countdown || !app || !app->IsMatchKindBelow500())
        return;
    const int left = IntAt(app->GetMatchStateBlock().Bytes(), kStateSecondsLeft);
    if (left > 0) {
        TickMatchCountdown();
        // With nothing left after the first tick the repeat runs until the
        // next tick stops it (a count of 0 repeats until cancelled).
        const int after = IntAt(app->GetMatchStateBlock().Bytes(), kStateSecondsLeft);
        const EngineEvent tick(m_view.GetId(), EVT_MATCH_TICK);
        // The action id is kept so that StopMatchCountdown can cancel the repeat.
        m_countdownAction = m_view.RepeatEvent(1000, after, &tick);
    } else {
        SetFontText(m_countdown, "比赛倒计时:0时0分0秒", m_countdownShown);
    }
}

// The seconds count lives in the application's match state block, not in this object. Each tick
// decrements it there, so other readers of the block see the same value.
void MatchPanels::TickMatchCountdown()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // Stops rather than just returning, so the repeating action is cancelled once the font or the
    // match kind no longer fits.
    if (!app || !m_countdown || !app->IsMatchKindBelow500()) {
        StopMatchCountdown();
        return;
    }
    MatchStateBlock& state = app->GetMatchStateBlock();
    const int left = IntAt(state.Bytes(), kStateSecondsLeft);
    if (left <= 0) {
        StopMatchCountdown();
        return;
    }
    const int s = left - 1;
    SetIntAt(state.MutableBytes(), kStateSecondsLeft, s);
    SetFontText(m_countdown, CountdownText(s), m_countdownShown);
    // From 60 seconds left on, the give-up button is hidden, and the countdown never shows it
    // again.
    if (s <= 60 && m_giveUp)
        m_giveUp->Hide();
}

// Can be called when no countdown runs: a zero action id is skipped, and the id is cleared so that
// a second call leaves the view alone.
void MatchPanels::StopMatchCountdown()
{
    if (m_countdownAction) {
        m_view.CancelAction(m_countdownAction);
        m_countdownAction = 0;
    }
    if (m_countdown)
        m_countdown->Hide();
}

// ---- sign-up and give-up ----------------------------------------------------------------

void MatchPanels::DisableForAWhile(ImageButton* button)
{
    if (!button)
        return;
    // The button is disabled now, and an EVT_ENABLED event addressed to it is delayed by
    // kButtonPause (5000 ms), so clicks within those five seconds send no second request.
    button->SetEnabled(false);
    const EngineEvent enable(button->GetId(), engine::EVT_ENABLED);
    m_view.Delay(kButtonPause, &enable);
}

void MatchPanels::OnSignUpClicked()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // The request goes out only when there is an application with a connection; the button is
    // paused either way.
    if (GameConnection* connection = app ? app->GetConnection() : nullptr)
        connection->Request201231();
    DisableForAWhile(m_signUp);
}

void MatchPanels::OnGiveUpClicked()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (GameConnection* connection = app ? app->GetConnection() : nullptr)
        connection->Request201232();
    DisableForAWhile(m_giveUp);
}

void MatchPanels::OnSignUpOk()
{
    // Sign-up success and withdrawal both clear the panel, put a notice on the system board and
    // enter the match room again.
    HideSignUpPanel();
    m_host.ShowSystemBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->EnterMatchRoom();
}

void MatchPanels::OnWithdrawn()
{
    HideSignUpPanel();
    m_host.ShowSystemBoard("您已退赛！", 0xFFFFFF, 16);
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->EnterMatchRoom();
}

void MatchPanels::HideSignUpPanel()
{
    if (m_signUp)
        m_signUp->Hide();
    if (m_giveUp)
        m_giveUp->Hide();
    if (m_wait) {
        // The waiting sprite's running actions are cancelled so that its animation stops along
        // with the hide.
        m_view.CancelActionsOf(m_wait->GetId());
        m_wait->Hide();
    }
    m_host.HideSystemBoard();
    if (m_fee)
        m_fee->Hide();
    if (m_tables)
        m_tables->Hide();
    StopMatchCountdown();
}

// Swaps the waiting sprite to picture. Any frame play still running on the sprite is cancelled
// first, then the new picture's frames play.
void MatchPanels::ShowAnimation(std::string_view picture)
{
    if (!m_wait)
        return;
    m_view.CancelActionsOf(m_wait->GetId());
    PictureDesc desc;
    m_view.LookupPicture(&desc, picture, 0);
    m_wait->SetPicture(desc, true);
    m_wait->Show();
    m_wait->Invalidate();
    m_view.PlayFrames(m_wait, 0, -1, 0, 0, nullptr);
}

void MatchPanels::ShowNotSignedUp()
{
    if (!m_wait)
        return;
    ShowAnimation("animation_NoSignUp");
    if (m_signUp) {
        m_signUp->SetEnabled(true);
        m_signUp->Show();
        // This flag keeps the button under the animation on every later Layout.
        m_signUpUnderAnimation = true;
        PlaceSignUpUnderAnimation();
        m_signUp->Invalidate();
    }
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!m_fee || !app)
        return;
    const auto& info = app->GetMatchInfo().Bytes();
    const int fee = IntAt(info, kInfoFee);
    // A zero fee shows no fee text. Kind 1 and kind 2 pick between the two fee wordings, and any
    // other kind leaves the text empty.
    if (fee == 0)
        return;
    const int kind = IntAt(info, kInfoFeeKind);
    std::string text;
    if (kind == 1)
        text = FormatLine("报名费%d两\r\n", fee);
    else if (kind == 2)
        text = FormatLine("报名费%d通宝\r\n", fee);
    SetFontText(m_fee, text, m_feeShown);
    PlaceFeeText(m_feeGap);
}

// Reuses the not-signed-up screen with a 5-pixel fee gap that later layouts keep, then swaps in
// its own picture. The button and fee are placed again because the new picture can have a
// different bottom edge.
void MatchPanels::ShowMatchSelfCancel()
{
    if (!m_wait)
        return;
    StopMatchCountdown();
    m_feeGap = 5;
    ShowNotSignedUp();
    ShowAnimation("bit_SelfCancel");
    PlaceSignUpUnderAnimation();
    PlaceFeeText(m_feeGap);
}

// Shows picture on the waiting sprite and, kCloseDelay seconds later, sends EVT_MATCH_CLOSE_CLIENT
// to the view.
void MatchPanels::ShowFinalState(const char* picture)
{
    if (!m_wait)
        return;
    ShowAnimation(picture);
    const EngineEvent close(m_view.GetId(), EVT_MATCH_CLOSE_CLIENT);
    m_view.Delay(kCloseDelay * 1000, &close);
}

void MatchPanels::ShowWashout() { ShowFinalState("bit_Washout"); }
void MatchPanels::ShowMatchEnded() { ShowFinalState("bit_MatchEnd"); }
void MatchPanels::ShowMatchLate() { ShowFinalState("bit_MatchLate"); }
void MatchPanels::ShowWaitSignUpCheck() { ShowFinalState("bit_WaitSignUpCheck"); }
void MatchPanels::ShowMatchRejected() { ShowFinalState("bit_SystemRejected"); }
void MatchPanels::ShowMatchStarted() { ShowFinalState("bit_MatchStarted"); }

void MatchPanels::ShowMatchSystemCancel()
{
    if (!m_wait)
        return;
    StopMatchCountdown();
    // Unlike the other final states, this one stops the countdown first.
    ShowFinalState("bit_SystemCancel");
}

// ---- the match running -----------------------------------------------------------------

void MatchPanels::SetMatchWaitAnimation(int kind)
{
    if (!m_wait)
        return;
    const char* picture = nullptr;
    // Kinds 1, 3 and 4 pick an animation. Any other kind only cancels the sprite's running actions
    // and leaves its current picture and visibility as they are.
    switch (kind) {
    case 1: picture = "animation_WaitArrangeTable"; break;
    case 3: picture = "animation_WaitCaclRank"; break;
    case 4: picture = "animation_WaitFinal"; break;
    default: break;
    }
    if (picture) {
        ShowAnimation(picture);
    } else {
        m_view.CancelActionsOf(m_wait->GetId());
    }
}

// Creates the banner sprite on first use. Later calls reuse it with the new picture and full
// opacity, because an earlier fade may have left it transparent.
void MatchPanels::PlayMatchBanner(std::string_view name)
{
    PictureDesc desc;
    m_view.LookupPicture(&desc, name, 0);
    if (!m_banner) {
        m_banner = m_view.CreateSprite(desc);
        if (!m_banner)
            return;
        m_banner->SetTopmost();
        m_banner->SetZ(kBannerDepth);
    } else {
        m_banner->SetPicture(desc, true);
        m_banner->SetOpacity(1.0);
    }
    const engine::Rect r = Table();
    m_banner->MoveTo(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 3);
    m_banner->Show();
    m_banner->Invalidate();
    m_view.PlayFrames(m_banner, 0, 1, 0, 0, nullptr);
}

void MatchPanels::HideMatchBanner()
{
    if (!m_banner)
        return;
    m_view.CancelActionsOf(m_banner->GetId());
    // Opacity is restored here too, so that a banner hidden in mid-fade comes back opaque.
    m_banner->SetOpacity(1.0);
    m_banner->Hide();
}

void MatchPanels::OnMatchBegin()
{
    if (!m_wait)
        return;
    m_host.BringToFront();
    HideSignUpPanel();
    SetMatchWaitAnimation(1);
    // The wait animation is set and then hidden at once; the last stage of the group shows it
    // again after the banner fade.
    m_wait->Hide();
    if (m_tables)
        m_tables->Hide();
    m_view.PlaySound("Snd_GameStart", 1, nullptr);

    // A stage's id is read while the stage is surely alive: the object
    // module has not yet taken it in.
    auto id = [](const engine::ActionGroup* stage) { return stage ? stage->id : 0; };
    // The start sequence is one action group of three stages: the banner animation, then the
    // banner fade whose end posts EVT_MATCH_BANNER_FADED, then the waiting sprite shown again.
    // QueueMatchEnd cancels through these kept ids.
    m_beginStages[0] = id(m_view.BeginActionGroup());
    PlayMatchBanner("animation_MatchBegin");
    m_beginStages[1] = id(m_view.NextActionGroup());
    const EngineEvent faded(m_view.GetId(), EVT_MATCH_BANNER_FADED);
    if (m_banner)
        m_view.FadeOpacity(m_banner, -0.02, 0.0, 30, &faded);
    m_beginStages[2] = id(m_view.NextActionGroup());
    m_view.ShowLater(m_wait, true, nullptr);
    m_view.EndActionGroup();
}

void MatchPanels::OnMatchNextRound()
{
    // Between rounds the panels and banner are cleared. A positive round number from the room
    // record is shown until an EVT_HIDE delayed by kRoundTitleMs (2 s) reaches the title. After
    // kRoundCheckMs (15 s), EVT_MATCH_ROUND_CHECK leads to RequestRoundCheck.
    HideMatchPanels();
    HideMatchBanner();
    CGameFrameApp* app = CGameFrameApp::Current();
    const int round = app ? IntAt(app->GetMatchRoomInfo().Bytes(), kRoomRound) : 0;
    if (m_roundTitle && round > 0) {
        // The round title's text is not recorded, so a local string takes it.
        std::string shown;
        SetFontText(m_roundTitle, FormatLine("定局淘汰第%d轮", round), shown);
        const EngineEvent hide(m_roundTitle->GetId(), engine::EVT_HIDE);
        m_view.Delay(kRoundTitleMs, &hide);
    }
    m_host.SendToTable(80000002, 0);
    const EngineEvent check(m_view.GetId(), EVT_MATCH_ROUND_CHECK);
    m_view.Delay(kRoundCheckMs, &check);
}

void MatchPanels::RequestRoundCheck()
{
    // The request is sent only while the application reports being in a game, and its text
    // argument is passed empty.
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!app || !app->IsInGame())
        return;
    if (GameConnection* connection = app->GetConnection()) {
        std::string text;
        connection->Request201161(text);
    }
}

void MatchPanels::ShowTablesRemaining(const uint8_t* data, size_t size)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // Nothing is shown for match kinds 600 and up, or without a waiting sprite.
    if (!m_wait || (app && app->IsMatchKind600Plus()))
        return;
    // The notice holds a flag at 16, the table count at 20, the promoted count at 24 and text from
    // 28 to the end. With the flag set, the text names an animation picture, which is shown
    // centred on the table; otherwise non-empty text goes to the chat.
    const WireReader notice(data, size);
    if (!notice.Has(28))
        return;
    // The text takes what remains after byte 28, so a 40-byte notice gives 12 bytes.
    const std::string text = notice.Text(28, size > 28 ? size - 28 : 0);
    if (notice.Int(16)) {
        const engine::Rect r = Table();
        ShowAnimation(text);
        m_wait->MoveTo(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    } else if (!text.empty()) {
        m_host.AddChatLine(" <z=qh系统通知><c=255> " + text);
    }
    const int tables = notice.Int(20);
    const int promoted = notice.Int(24);
    // A zero or negative table count leaves the tables line as it was. With a promoted count of 0
    // or less, the line leaves out the promotion part.
    if (tables > 0) {
        SetFontText(m_tables,
            promoted > 0 ? FormatLine(" 还有%d桌游戏中，前%d名晋级", tables, promoted) : FormatLine("还有%d桌游戏中", tables),
            m_tablesShown);
        // Layout puts the line just above the waiting sprite, whose picture may have just changed.
        Layout();
    }
}

// Unlike HideSignUpPanel, this leaves the countdown, the fee text and the system board alone.
void MatchPanels::HideMatchPanels()
{
    if (!m_wait)
        return;
    m_view.CancelActionsOf(m_wait->GetId());
    m_wait->Hide();
    if (m_tables)
        m_tables->Hide();
    if (m_signUp)
        m_signUp->Hide();
    if (m_giveUp)
        m_giveUp->Hide();
}

// ---- results and the end ---------------------------------------------------------------

void MatchPanels::QueueMatchEnd(const uint8_t* data, size_t size)
{
    // Whichever stage still runs is cancelled with those after it; the ids
    // of stages that have run name nothing.
    for (uint64_t& stage : m_beginStages) {
        m_view.CancelActionGroup(stage);
        stage = 0;
    }
    // A short notice is queued padded with zeros: the copy is never read.
    std::array<uint8_t, kMatchEndNoticeSize> copy {};
    if (data)
        std::copy_n(data, std::min(size, copy.size()), copy.begin());
    // Posted through the sequencer instead of shown at once. OnEvent takes each delivered notice,
    // advances the queue and frees the delivered block.
    if (m_queue)
        m_queue->Post(m_view.GetId(), EVT_MATCH_SHOW_END, copy.data(), static_cast<int>(copy.size()));
}

void MatchPanels::QueueMatchResult(const uint8_t* data, size_t size)
{
    // Every field is read from the whole notice; a short one is refused.
    if (!data || size < kMatchResultNoticeSize || !m_queue)
        return;
    // Only the first kMatchResultNoticeSize bytes are posted; any extra bytes are dropped.
    m_queue->Post(m_view.GetId(), EVT_MATCH_SHOW_RESULT, data, static_cast<int>(kMatchResultNoticeSize));
}

void MatchPanels::ShowMatchEnd()
{
    HideMatchPanels();
    HideMatchBanner();
    m_view.PlaySound("Snd_GameWin", 1, nullptr);
    PlayMatchBanner("animation_MatchEnd");
}

int MatchPanels::GetLastAwardId() const
{
    // Reads m_lastResult, which ShowMatchResult overwrites with every result, including one that
    // arrives while the panel is already up.
    return IntAt(m_lastResult, kResultAwardId);
}

// Copies the result into the application's records. The notice's word at 16 and its place go into
// the first ranking entry. The level, the seat points and the word at 188 go into the seat of the
// notice's user, when that seat exists.
void MatchPanels::ApplyResultToRecords(const uint8_t* notice)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!app)
        return;
    MatchRanking& ranking = app->GetMatchRanking();
    const auto bytes = ranking.MutableBytes();
    SetIntAt(bytes, kRankingFirstEntry + kEntryStatus, NoticeInt(notice, kResultWord16));
    SetIntAt(bytes, kRankingFirstEntry + kEntryRankingKey, NoticeInt(notice, kResultPlace));
    if (MatchSeatRecord* seat = app->FindMatchSeat(NoticeInt(notice, kResultUser))) {
        const auto seatBytes = seat->MutableBytes();
        SetIntAt(seatBytes, kSeatLevel, NoticeInt(notice, kResultLevel));
        SetIntAt(seatBytes, kSeatRankPoints, NoticeInt(notice, kResultSeatPoints));
        SetIntAt(seatBytes, kSeatWord264, NoticeInt(notice, kResultSeatWord264));
    }
}

void MatchPanels::MakeResultPanel()
{
    PictureDesc back;
    m_view.LookupPicture(&back, "MatchResultDlg", 0);
    // The panel takes the background picture's size, but at least 1 x 1, so a missing picture
    // still yields a canvas; the background is drawn only when the picture was found.
    m_resultPanel = m_view.CreateCanvas(std::max(back.width, 1), std::max(back.height, 1), engine::kTransparentKey);
    if (!m_resultPanel)
        return;
    if (back.record)
        m_resultPanel->BlitPicture(back, 0, 0, back.width, back.height, 0, 1.0);
    m_resultPanel->SetTopmost();
    m_resultPanel->SetDraggable(true);

    m_rankDigits = static_cast<engine::ImageNumber*>(m_view.RegisterObject(std::make_unique<engine::ImageNumber>()));
    if (m_rankDigits) {
        m_rankDigits->CreateDigits("digit_MatchRank", 2);
        // Adds the two glyphs that the place text in ShowMatchResult puts around the number.
        for (const char* glyph : { "第", "名" }) {
            PictureDesc desc;
            m_view.LookupPicture(&desc, std::string("char_") + glyph, 0);
            m_rankDigits->AddGlyph(glyph, desc);
        }
    }
    m_reward = static_cast<engine::RichText*>(m_view.RegisterObject(std::make_unique<engine::RichText>()));
    if (m_reward) {
        m_reward->Create(220, 100, 0x409, 0x200);
        m_reward->SetBackgroundColour(engine::kTransparentKey);
        m_reward->SetMaxFontSize(30);
        m_reward->SetFontSize(12);
        m_reward->SetTextColour(0xFFFFFF);
    }
}

void MatchPanels::PlaceResultButtons(int awardId)
{
    // The cross and the award button are made once and kept: a new pair
    // for every result would pile up buttons on the panel.
    if (!m_cross) {
        m_cross = MakeButton("btn_redcrossEx", EVT_MATCH_CLOSE_CLIENT);
        if (m_cross)
            m_resultPanel->AddChild(m_cross, engine::LINK_STANDARD);
    }
    // A positive award id gives the button for the award page, and any other id gives the exchange
    // button. The old button is removed only when the kind changes, for example on an award after
    // a result without one.
    const int awardCode = awardId > 0 ? EVT_MATCH_AWARD_PAGE : EVT_MATCH_EXCHANGE_PAGE;
    if (!m_award || m_awardCode != awardCode) {
        if (m_award)
            m_view.RemoveObject(m_award, 1);
        m_award = MakeButton(awardId > 0 ? "btn_Award" : "btn_ExChange", awardCode);
        m_awardCode = awardCode;
        if (m_award)
            m_resultPanel->AddChild(m_award, engine::LINK_STANDARD);
    }
    // The buttons' depth is 0.01 above the reward text's, which in turn is 0.01 above the panel's.
    const double depth = m_resultPanel->GetZ() + 0.02;
    if (m_cross) {
        // The cross goes 20 pixels in from the panel's top-right corner; the award button is
        // centred with its bottom 10 pixels above the panel's bottom.
        m_cross->MoveTo(m_resultPanel->GetRight() - 20, m_resultPanel->GetTop() + 20);
        m_cross->SetZ(depth);
        m_cross->Show();
        m_cross->Invalidate();
    }
    if (m_award) {
        m_award->MoveTo(m_resultPanel->GetX(), m_resultPanel->GetBottom() - m_award->GetHeight() / 2 - 10);
        m_award->SetZ(depth);
        m_award->Show();
        m_award->Invalidate();
    }
}

void MatchPanels::ShowMatchResult(const uint8_t* notice)
{
    // The notice is stored and the table told before the shown-panel check. A result arriving
    // while the panel is up therefore changes only the stored award id, not the records or the
    // panel.
    std::copy_n(notice, m_lastResult.size(), m_lastResult.begin());
    HideMatchPanels();
    m_host.SendToTable(EVT_CHILD_MATCH_RESULT, 0);
    if (m_resultPanel && m_resultPanel->IsShown())
        return;
    ApplyResultToRecords(notice);
    if (!m_resultPanel)
        MakeResultPanel();
    if (!m_resultPanel)
        return;

    CGameFrameApp* app = CGameFrameApp::Current();
    if (app) {
        if (const PlayerRecord* self = app->GetSeatPlayer(app->GetChair())) {
            PictureDesc figure;
            m_view.LookupPicture(&figure, m_host.GetCharacterImageName(self->Figure(), 2), 0);
            if (figure.record) {
                // The central 48 x 48 pixels of the picture.
                const int x = 15 - (figure.width - 48) / 2;
                const int y = 15 - (figure.height - 48) / 2;
                m_resultPanel->BlitPicture(figure, x, y, figure.width, figure.height, 0, 1.0);
            }
        }
    }
    const int place = NoticeInt(notice, kResultPlace);
    if (m_rankDigits)
        m_rankDigits->DrawText(*m_resultPanel, 165, 30, FormatLine("第%d名", place), 2);

    const int awardId = NoticeInt(notice, kResultAwardId);
    const int silver = NoticeInt(notice, kResultSilver);
    const int coupons = NoticeInt(notice, kResultCoupons);
    const int points = NoticeInt(notice, kResultRankPoints);
    // The reward text is built as the award text from its fixed 128-byte field (only with an award
    // id), then the silver and coupon lines when they are non-zero, a blank line, and the
    // rank-point line only when points are positive.
    std::string text = "\r\n";
    if (awardId > 0)
        text += FormatLine("  <c=%d>", 0xFFFF)
            + WireReader(notice, kMatchResultNoticeSize).Text(kResultAwardText, kResultAwardTextSize) + "\r\n";
    if (silver != 0)
        text += FormatLine("  银两   +%d\r\n", silver);
    if (coupons != 0)
        text += FormatLine("  奖券   +%d\r\n", coupons);
    text += "\r\n";
    if (points > 0)
        text += FormatLine("  <c=%d>段位分   +%d", 0xFFFF00, points);
    m_rewardShown = text;

    const engine::Rect r = Table();
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    m_resultPanel->MoveTo(r.left + w / 2, r.top + h * 3 / 5);
    m_resultPanel->SetZ(kResultDepth);
    m_resultPanel->Show();
    m_resultPanel->Invalidate();
    // The reward list is cleared before the append, so a later result does not add to the last
    // one, and it is linked to the panel only once.
    if (m_reward) {
        m_reward->Clear();
        m_reward->MoveTo(m_resultPanel->GetLeft() + 140, m_resultPanel->GetTop() + 140);
        m_reward->SetZ(kResultDepth + 0.01);
        if (!m_resultPanel->HasChild(m_reward->GetId()))
            m_resultPanel->AddChild(m_reward, engine::LINK_STANDARD);
        m_reward->AppendText(text);
        m_reward->Show();
    }
    PlaceResultButtons(awardId);

    // The mask is made once, at the table size of its first showing, at 0.7 opacity and with input
    // enabled; later results move and reuse it.
    if (!m_mask) {
        m_mask = m_view.CreateCanvas(std::max(w, 1), std::max(h, 1), 0);
        if (m_mask) {
            m_mask->SetOpacity(0.7);
            m_mask->SetTopmost();
            m_mask->SetInputEnabled(true);
        }
    }
    if (m_mask) {
        m_mask->MoveTo(r.left + w / 2, r.top + h / 2);
        m_mask->SetZ(kMaskDepth);
        m_mask->Show();
        m_mask->Invalidate();
    }
    // After the panel is up, the ranking is sorted, player details are requested and the table is
    // told the result is shown.
    if (app)
        app->SortMatchRanking();
    m_host.RequestPlayerDetail();
    m_host.SendToTable(EVT_CHILD_MATCH_RESULT_SHOWN, 0);
}

void MatchPanels::HideMatchResult()
{
    // Hides without destroying, so the next result reuses the panel and the mask.
    if (m_resultPanel)
        m_resultPanel->Hide();
    if (m_mask)
        m_mask->Hide();
}

void MatchPanels::OpenAwardPage()
{
    // The award page address is the application's award URL with act=lj and the stored award id
    // appended.
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->SendTextToHall(FormatLine("%s&act=lj&awardid=%d", app->GetAwardUrl().c_str(), GetLastAwardId()), 1);
}

void MatchPanels::OpenExchangePage()
{
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->SendTextToHall(app->GetAwardUrl() + "&act=dj", 1);
}

// ---- events -------------------------------------------------------------------------------

int MatchPanels::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_MATCH_SIGN_UP: OnSignUpClicked(); return 1;
    case EVT_MATCH_GIVE_UP: OnGiveUpClicked(); return 1;
    case EVT_MATCH_TICK: TickMatchCountdown(); return 1;
    case EVT_MATCH_ROUND_CHECK: RequestRoundCheck(); return 1;
    // The end of the banner fade in the start sequence sends Request201221.
    case EVT_MATCH_BANNER_FADED: {
        CGameFrameApp* app = CGameFrameApp::Current();
        if (GameConnection* connection = app ? app->GetConnection() : nullptr)
            connection->Request201221();
        return 1;
    }
    case EVT_MATCH_SHOW_END:
    case EVT_MATCH_SHOW_RESULT: {
        // The queue is advanced before the notice is shown, and param is freed with FreeEventBlock
        // in every case, including a null copy.
        if (m_queue)
            m_queue->Next();
        auto* copy = event.ParamAs<uint8_t>();
        if (copy && event.code == EVT_MATCH_SHOW_END)
            ShowMatchEnd();
        else if (copy)
            ShowMatchResult(copy);
        engine::FreeEventBlock(event.param);
        return 1;
    }
    case EVT_MATCH_AWARD_PAGE: OpenAwardPage(); return 1;
    case EVT_MATCH_EXCHANGE_PAGE: OpenExchangePage(); return 1;
    // Codes not handled here return 0; handled ones return 1.
    default: return 0;
    }
}

} // namespace frame
