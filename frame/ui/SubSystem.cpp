/*
 * The side pane of the game window: it creates its bars, stacks them from top to bottom, and turns
 * table and server events into chat lines and bar updates. In match mode it makes a match list;
 * otherwise it makes a background canvas, an advert bar and a user list. The chat box and the
 * input bar are made in both cases. Bars that come from the factory functions may be missing, so
 * each use goes through a handle's Get and skips a null. OnRectChanged places the operate bar, the
 * advert block, the user list or match list, then the chat box in whatever height LayoutBars
 * leaves, and the input bar at the bottom. Application data comes through
 * CGameFrameApp::Current(), and each use falls back to an empty or zero value when there is none.
 */
#include "frame/ui/SubSystem.h"

#include "frame/ui/OperateBar.h"

#include "engine/controls/richtext/RichText.h"
#include "engine/objects/CanvasObject.h"
#include "engine/text/GbkCut.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/CGameFrameWnd.h"
#include "frame/core/FrameRecords.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameState.h"
#include "frame/core/PlayerNotices.h"
#include "frame/core/ScreenshotWriter.h"
#include "frame/core/WireReader.h"
#include "frame/ui/ChatBox.h"
#include "frame/ui/ChatView.h"
#include "frame/core/FormatLine.h"
#include "frame/ui/MainViewProtocol.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/OperateBar.h"
#include "platform/Clock.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace frame {

namespace {

// Colour values written into the <c=...> tags of notice and looker lines; kMemberStyle styles a
// member's chat text, and kMemberBadge is the tag put before a privileged user's own line.
constexpr int kNoticeColour = 255;
constexpr int kLookerColour = 2906200;
constexpr const char* kMemberStyle = "<c=255,e=b,s=240>";
constexpr const char* kMemberBadge = "<m=qh会员>";

// Record layouts of the notifications the pane reads.
constexpr size_t kChatInText = 48;
// Offsets into notification records: chat-in text from 48; member chat kind at 8 and text from 36;
// member notice user ids from 4 and amounts from 36, four bytes per seat for 8 seats, so the
// record is 4 + 32 + 32 = 68 bytes.
constexpr size_t kMemberChatKind = 8;
constexpr size_t kMemberChatText = 36;
constexpr size_t kMemberNoticeUsers = 4;
constexpr size_t kMemberNoticeAmounts = 36;
constexpr size_t kMemberNoticeSize = 68;
constexpr size_t kMemberNoticeSeats = 8;
// A chat text read from a record: at most what a line can hold.
constexpr size_t kChatTextMax = 255;
// JPEG quality handed to WriteScreenJpeg for screenshots.
constexpr int kScreenshotQuality = 75;

// The phrases the input bar offers for quick chat, in this order; LoadQuickPhrases hands them over
// once, when the input bar is created.
const char* const kQuickPhrases[] = {
    "快点吧，我等到花儿也谢了!",
    "我是菜鸟，大侠手下留情!",
    "小意思，这些赏你的。",
    "晕，打错牌啦!",
    "不要走，再战三百回合!",
    "555~~~你们都欺负我!",
    "这牌打的也太给力了吧!",
    "神马都是浮云，打好牌才是关键。",
    "真不好意思，我要离开一会。",
    "下次再玩，我要走了。",
};

// The helpers below answer false, an empty name or user id 0 when no application is current.
bool IsPrivileged(int userId)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app && app->IsPrivilegedUser(userId);
}

bool IsMember(int userId)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app && app->IsMemberUser(userId);
}

std::string UserName(int userId)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app ? app->GetUserName(userId) : std::string();
}

std::string DisplayName(int userId)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app ? app->GetUserDisplayName(userId) : std::string();
}

int OwnUserId()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app ? app->GetUserId() : 0;
}

// A missing chat box gives a null view, and the chat readers then stop.
engine::RichText* ChatViewOf(ChatBox* box)
{
    return box ? box->GetView() : nullptr;
}

} // namespace

SubSystem::~SubSystem() = default;

// ---- the bars ---------------------------------------------------------------------

ObjectHandle<PaneBarCalls> SubSystem::Adopt(PaneBar bar)
{
    // A factory may hand back an empty bar; no handle is made then, and the pane works without
    // that bar.
    if (!bar.object || !bar.calls)
        return {};
    engine::EngineObject* added = RegisterObject(std::move(bar.object));
    if (!added)
        return {};
    // Half a step above the pane, so bars draw over the background canvas, which DrawBackground
    // keeps at the pane's own depth.
    added->SetZ(GetZ() + 0.5);
    // Build runs only once the object is registered and raised.
    bar.calls->Build();
    return ObjectHandle<PaneBarCalls>(added, bar.calls);
}

template <class Bar>
ObjectHandle<Bar> SubSystem::AdoptOwn(std::unique_ptr<Bar> bar)
{
    // The typed pointer is taken before the move, since the unique_ptr is empty afterwards.
    Bar* typed = bar.get();
    engine::EngineObject* added = bar ? RegisterObject(std::move(bar)) : nullptr;
    if (!added)
        return {};
    added->SetZ(GetZ() + 0.5);
    return ObjectHandle<Bar>::Of(typed);
}

int SubSystem::OnCreate()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // In match mode m_background stays null, and LayoutSideBars then stops before the user list
    // and the background.
    if (app && app->IsMatchMode()) {
        CreateMatchListBar();
    } else {
        m_background = CreateCanvas(100, 100, engine::kTransparentKey);
        CreateAdvertBar();
        CreateUserListBar();
    }
    // The chat box comes before the input bar, because CreateInputBar hands the faces button to
    // the chat box.
    CreateChatBox();
    CreateInputBar();
    return 0;
}

void SubSystem::CreateAdvertBar()
{
    PaneBar bar = MakeAdvertBar();
    // The page pointer is read before the bar is moved into Adopt.
    AdvertPageCalls* page = bar.page;
    m_advertBar = Adopt(std::move(bar));
    engine::EngineObject* made = m_advertBar.GetObject(*this);
    // The advert bar is attached only when the app, the registered object and its page all exist.
    if (CGameFrameApp* app = CGameFrameApp::Current(); app && made && page)
        app->AttachAdvertBar(*made, *page);
}

void SubSystem::CreateOperateBar()
{
    m_operateBar = Adopt(MakeOperateBar());
}

void SubSystem::CreateUserListBar()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    m_userListBar = Adopt(MakeUserListBar(app && app->IsSilverRoom()));
    if (engine::EngineObject* made = m_userListBar.GetObject(*this); app && made)
        app->AttachUserListBar(*made);
}

void SubSystem::CreateMatchListBar()
{
    m_matchListBar = Adopt(MakeMatchListBar());
}

void SubSystem::CreateChatBox()
{
    m_chatBox = AdoptOwn(std::make_unique<ChatBox>());
}

void SubSystem::CreateInputBar()
{
    m_inputBar = AdoptOwn(std::make_unique<InputBar>());
    // The attach, the pane link and the operate buttons happen only when the input bar registered;
    // LoadQuickPhrases checks again on its own.
    if (InputBar* bar = GetInputBar()) {
        if (CGameFrameApp* app = CGameFrameApp::Current())
            app->AttachInputBar(*bar);
        bar->SetPane(*this);
        // The operate buttons are created on this pane, each added to the input bar, and the safe
        // box button given to it; the faces button goes to the chat box.
        const OperateButtons buttons = MakeOperateButtons(*this, *bar);
        if (ChatBox* chat = GetChatBox())
            chat->SetFaceButton(buttons.faces);
    }
    LoadQuickPhrases();
}

void SubSystem::LoadQuickPhrases()
{
    if (InputBar* bar = GetInputBar()) {
        std::vector<std::string_view> phrases(std::begin(kQuickPhrases), std::end(kQuickPhrases));
        bar->AddQuickPhrases(phrases);
    }
}

// ---- layout ---------------------------------------------------------------------

int SubSystem::PictureHeight(const char* name)
{
    engine::PictureDesc desc;
    LookupPicture(&desc, name, 0);
    return desc.height;
}

int SubSystem::Property(int id)
{
    return GetIntProperty(id);
}

int SubSystem::ChatColour(int id)
{
    // The table view sets the chat's colours; before it does (or in the
    // frame alone) the chat uses the same ones.
    const int colour = GetIntProperty(id);
    // A property below 0 counts as unset, and the fixed colour for that id is used instead.
    if (colour >= 0)
        return colour;
    switch (id) {
    case kOwnChatColourProperty:
        return 0x408000;
    case kOtherNameColourProperty:
        return 0xF67130;
    default:
        return 0x404040;
    }
}

int SubSystem::CalcBoardHeight()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // At least four chairs are counted, even with fewer seats or no app; with 3 chairs the height
    // is row + 4 × seat row + gap + scroll height + 1.
    const int chairs = std::max(app ? app->GetChairCount() : 4, 4);
    return Property(kSideRowProperty) + Property(kSideSeatRowProperty) * chairs + Property(kSideGapProperty)
        + Property(kHorzScrollHeightProperty) + 1;
}

int SubSystem::PlaceOperateBar()
{
    // Zero without an operate bar, so the bars below move up into its place.
    return m_operateBar.Get(*this) ? PictureHeight("SystemOperateBar") : 0;
}

int SubSystem::PlaceMatchListBar()
{
    return PictureHeight("SystemMatchListBar");
}

int SubSystem::PlaceUserListBlock()
{
    return PictureHeight("UserListBlock");
}

int SubSystem::PlaceUserListBar()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    const bool twoRows = app && app->IsRoomOptionB08() && !app->IsLookOn();
    // Two block rows in a B08 room for a seated player; otherwise one per chair plus one, so 4
    // chairs give 5 blocks, and no app counts as 4 chairs.
    const int rows = twoRows ? 2 : (app ? app->GetChairCount() : 4) + 1;
    return PictureHeight("SystemUserListBar") + Property(kHorzScrollHeightProperty) + PlaceUserListBlock() * rows;
}

int SubSystem::PlaceInputBar()
{
    return PictureHeight(InputBar::kBarPicture);
}

// Returns the height left for the chat box, which can be zero or negative; in match mode a
// 600-pixel pane with bars of 30, 200 and 40 leaves 330.
int SubSystem::LayoutBars()
{
    engine::Rect r;
    GetRect(&r);
    const int height = r.bottom - r.top;
    CGameFrameApp* app = CGameFrameApp::Current();
    if (app && app->IsMatchMode())
        return height - PlaceOperateBar() - PlaceMatchListBar() - PlaceInputBar();
    return height - CalcBoardHeight() - PlaceOperateBar() - PlaceUserListBar() - PlaceInputBar() - 1;
}

void SubSystem::OnRectChanged()
{
    engine::Rect r;
    GetRect(&r);
    const int left = r.left;
    const int top = r.top;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // An empty rect leaves every bar where it was.
    if (width < 1 || height < 1)
        return;
    const int op = PlaceOperateBar();
    const bool match = CGameFrameApp::Current() && CGameFrameApp::Current()->IsMatchMode();
    // No advert block in match mode, so the match list starts right under the operate bar.
    const int ad = match ? 0 : CalcBoardHeight();
    const int centreX = left + width / 2;
    LayoutSideBars(left, top, width, op, ad);

    const int ib = PlaceInputBar();
    const int ch = LayoutBars();
    if (ChatBox* chat = GetChatBox()) {
        if (ch >= 1) {
            chat->SetZ(GetZ() + 0.5);
            // MoveTo takes the centre, so the chat box ends just above the input bar; (width + 1)
            // / 2 rounds up for odd widths.
            chat->MoveTo(left + (width + 1) / 2, top + height - ib - ch / 2.0);
            chat->ScaleTo(width, ch);
            chat->Show();
            chat->Invalidate();
            chat->Layout();
        } else {
            chat->Hide();
            chat->Invalidate();
        }
    }
    if (InputBar* input = GetInputBar()) {
        input->SetZ(GetZ() + 0.5);
        input->ScaleTo(width + 1, ib);
        // One pixel wider than the pane, centred on the pane's bottom edge by half its height.
        input->MoveTo(centreX, r.bottom - ib / 2.0);
        input->Show();
        input->Invalidate();
        input->Layout();
    }
}

void SubSystem::LayoutSideBars(int left, int top, int width, int op, int ad)
{
    const int centreX = left + width / 2;
    // The operate bar spans the top op pixels; the advert bar starts at the top too, is ad high
    // and is inset one pixel on each side.
    if (PaneBarCalls* calls = m_operateBar.Get(*this)) {
        calls->SetRect(left, top, left + width, top + op);
        calls->Layout();
    }
    if (PaneBarCalls* calls = m_advertBar.Get(*this)) {
        calls->SetRect(left + 1, top, left + width - 1, top + ad);
        calls->Layout();
    }
    if (engine::EngineObject* bar = m_matchListBar.GetObject(*this)) {
        // Centred by its own current height below the operate bar, then scaled to the match list
        // picture's height.
        bar->MoveTo(centreX, static_cast<int>(top + bar->GetHeight() / 2 + op));
        bar->ScaleTo(width, PlaceMatchListBar());
        bar->Show();
        bar->Invalidate();
        if (PaneBarCalls* calls = m_matchListBar.Get(*this))
            calls->Layout();
    }
    // A null background means match mode: no user list and no background.
    if (!m_background)
        return;
    const int ul = PlaceUserListBar();
    if (PaneBarCalls* calls = m_userListBar.Get(*this)) {
        // The user list sits below the operate bar and the advert block, inset one pixel on each
        // side.
        calls->SetRect(left + 1, top + op + ad, left + width - 1, top + op + ad + ul);
        calls->Layout();
    }
    DrawBackground(left, top, width, op, ad, ul);
}

void SubSystem::DrawBackground(int left, int top, int width, int op, int ad, int ul)
{
    // The background covers the advert block and the user list plus 2 pixels, drawn from frames 0,
    // 1 and 2 of the background picture.
    const int height = ad + ul + 2;
    if (height < 1)
        return;
    m_background->Clear();
    m_background->ScaleTo(width, height);
    m_background->ResizeBuffer(width, height);
    engine::PictureDesc parts[3];
    for (int i = 0; i < 3; ++i)
        LookupPicture(&parts[i], kBackgroundPicture, i);
    m_background->DrawVertical3(parts[0], parts[1], parts[2]);
    m_background->SetZ(GetZ());
    // Centred so that its top edge lies just under the operate bar.
    m_background->MoveTo(left + width / 2.0, top + op + height / 2.0);
    m_background->Show();
    m_background->Invalidate();
}

// ---- refresh and notices ---------------------------------------------------------------

bool SubSystem::ShowsTableNumber() const
{
    // The table number is left out only in a B08 room for a seated player, the same case in which
    // the user list has two rows.
    CGameFrameApp* app = CGameFrameApp::Current();
    return !(app && app->IsRoomOptionB08() && !app->IsLookOn());
}

void SubSystem::AddSystemLine(const std::string& text)
{
    // When this pane is the app's system pane, the line goes through the app; otherwise, or
    // without an app, it goes straight into this chat box.
    if (CGameFrameApp* app = CGameFrameApp::Current(); app && app->GetSystemPane() == this)
        app->AddSystemChatLine(text);
    else if (ChatBox* chat = GetChatBox())
        chat->AddLine(text);
}

void SubSystem::OnRefresh()
{
    if (PaneBarCalls* bar = m_matchListBar.Get(*this))
        bar->DrawPortrait();
    if (PaneBarCalls* bar = m_userListBar.Get(*this))
        bar->Refresh();
    if (PaneBarCalls* bar = m_matchListBar.Get(*this))
        bar->DrawMatchName();
    if (PaneBarCalls* bar = m_advertBar.Get(*this))
        bar->DrawHistory();
    // Without a chat box there is no welcome line and no notice download.
    if (!GetChatBox())
        return;
    CGameFrameApp* app = CGameFrameApp::Current();
    const std::string room = app ? app->GetRoomName() : std::string();
    const std::string place = app ? app->GetLocationName() : std::string();
    if (ShowsTableNumber()) {
        AddSystemLine(FormatLine(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%lld桌\r\n", kWelcomeColour,
            room.c_str(), place.c_str(), OneUp(app ? app->GetTableNo() : 0)));
    } else {
        AddSystemLine(FormatLine(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", kWelcomeColour, room.c_str(),
            place.c_str()));
    }
    // After the welcome, the room's notice file; it comes back to the chat
    // as its own event.
    if (CGameFrameWnd* window = app ? app->GetFrameWindow() : nullptr)
        window->StartNotifyDownload();
}

void SubSystem::OpenComplaintPage()
{
    if (CGameFrameApp* app = CGameFrameApp::Current())
        frame::OpenComplaintPage(*app);
}

void SubSystem::OnPlayerEnterText(const PlayerRecord& record)
{
    const std::string name = DisplayName(record.UserId());
    if (ShowsTableNumber())
        AddSystemLine(
            FormatLine(" <c=%d>%s进入第%lld桌 \r\n", kNoticeColour, name.c_str(), OneUp(record.TableNo())));
    else
        AddSystemLine(FormatLine(" <c=%d>%s进入 \r\n", kNoticeColour, name.c_str()));
    if (PaneBarCalls* bar = m_advertBar.Get(*this))
        bar->RefreshHistory();
}

void SubSystem::OnPlayerLeaveText(PlayerRecord& record)
{
    const std::string name = DisplayName(record.UserId());
    if (ShowsTableNumber())
        AddSystemLine(
            FormatLine(" <c=%d>%s离开第%lld桌 \r\n", kNoticeColour, name.c_str(), OneUp(record.TableNo())));
    else
        AddSystemLine(FormatLine(" <c=%d>%s离开 \r\n", kNoticeColour, name.c_str()));
    // The record is cleared only after its name has gone into the line.
    record.Clear();
    PaneBarCalls* advert = m_advertBar.Get(*this);
    // The score history is cleared only when an advert bar is there to show it again.
    if (CGameFrameApp* app = CGameFrameApp::Current(); app && advert)
        app->ClearScoreHistory();
    if (advert)
        advert->RefreshHistory();
}

void SubSystem::OnLookerEnterText(const PlayerRecord& record)
{
    // Members join as lookers without a line; when they leave they still get no line but are
    // dropped from the user list.
    if (IsMember(record.UserId()))
        return;
    AddSystemLine(FormatLine(" <c=%d>%s进入旁观 \r\n", kLookerColour, DisplayName(record.UserId()).c_str()));
}

void SubSystem::OnLookerLeaveText(const PlayerRecord& record)
{
    if (!IsMember(record.UserId()))
        AddSystemLine(FormatLine(" <c=%d>%s退出旁观 \r\n", kLookerColour, DisplayName(record.UserId()).c_str()));
    if (PaneBarCalls* list = m_userListBar.Get(*this))
        list->DropLooker(record.UserId());
}

void SubSystem::OnRandomTableText()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (ShowsTableNumber())
        AddSystemLine(FormatLine(" <c=255>您已经被随机分配到第%lld桌\r\n", OneUp(app ? app->GetTableNo() : 0)));
    else
        AddSystemLine(" <c=255>随机分桌成功，游戏开始\r\n");
    if (PaneBarCalls* advert = m_advertBar.Get(*this)) {
        if (app)
            app->ClearScoreHistory();
        advert->RefreshHistory();
    }
}

void SubSystem::OnTableChangedText()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    AddSystemLine(FormatLine(" <c=255>您已经被换到第%lld桌\r\n", OneUp(app ? app->GetTableNo() : 0)));
    if (PaneBarCalls* advert = m_advertBar.Get(*this)) {
        if (app)
            app->ClearScoreHistory();
        advert->RefreshHistory();
    }
}

void SubSystem::OnSilverNotice(const uint8_t* body, size_t size)
{
    // The lines name the base silver too: a body without it shows none.
    const auto notice = SilverNotice::Parse(body, size);
    // An unparsed body or one without base silver gives no line at all.
    if (!notice || !notice->baseSilver)
        return;
    const std::string name = UserName(notice->userId);
    const int amount = notice->amount;
    const int now = notice->silver;
    switch (notice->kind) {
    case SilverNotice::kTakenOut:
        AddSystemLine(FormatLine(" <z=qh系统通知> <c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
            name.c_str(), amount, now));
        break;
    case SilverNotice::kDeposited:
        AddSystemLine(FormatLine(" <z=qh系统通知> <c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
            name.c_str(), amount, now));
        break;
    case SilverNotice::kAllowance:
        AddSystemLine(FormatLine(" <z=qh系统通知> <c=255>%s<>领取了低保到%s，共<c=255>%d<>两银子 \r\n", name.c_str(),
            "游戏", amount));
        break;
    // An unknown kind adds an empty line, and the base line below may still follow.
    default:
        AddSystemLine("");
        break;
    }
    const int base = *notice->baseSilver;
    CGameFrameApp* app = CGameFrameApp::Current();
    GameState* state = app ? app->GetGameState() : nullptr;
    // The base line appears only when the base is positive and differs from the table's value (or
    // no state exists): a base of 100 on a table at 100 adds nothing.
    if (base > 0 && (!state || base != state->GetTableWord36()))
        AddSystemLine(FormatLine(" <z=qh系统通知> 当前基础银为<c=255>%d<>两 \r\n", base));
}

// ---- chat lines -------------------------------------------------------------------

void SubSystem::ShowOwnChat(std::string_view text)
{
    const int self = OwnUserId();
    const bool privileged = IsPrivileged(self);
    const bool member = IsMember(self);
    // Privileged users may send longer lines.
    const size_t limit = privileged ? kPrivilegedLineLimit : kOwnLineLimit;
    // Cut at the first NUL, then GbkCutLength trims to the limit without ending inside a two-byte
    // character; an empty result sends nothing.
    text = text.substr(0, text.find('\0'));
    const std::string line(text.substr(0, engine::GbkCutLength(text, limit)));
    if (line.empty())
        return;
    CGameFrameApp* app = CGameFrameApp::Current();
    const bool standAlone = app && app->IsStandAlone();
    // Members and stand-alone play skip the flood wait; the first line always passes, since the
    // stored time starts at 0. The unsigned difference stays correct across a tick wraparound.
    if (!member && !standAlone) {
        const uint32_t now = platform::TickMs();
        if (m_lastChatTime != 0 && now - m_lastChatTime < kFloodMs)
            return;
        m_lastChatTime = now;
    }
    // The input is cleared before the filter runs, so a filtered line is also gone from the input.
    if (InputBar* input = GetInputBar())
        input->ClearInput();
    // A nonzero filter result drops the line unsent and unshown.
    if (app && app->FilterChatText(line) != 0)
        return;
    if (GameConnection* connection = app ? app->GetConnection() : nullptr)
        connection->SendChat(line);
    // Without a server nothing echoes the line back: show it here.
    if (!app || standAlone) {
        const int colour = ChatColour(kOwnChatColourProperty);
        // A member's text gets the member style, anyone else's the own-chat colour.
        const std::string style = member ? kMemberStyle : FormatLine("<c=%d>", colour);
        const std::string badge = privileged ? kMemberBadge : " ";
        if (ChatBox* chat = GetChatBox())
            chat->AddLine(FormatLine("%s<c=%d>我说: %s%s<><>\r\n", badge.c_str(), colour, style.c_str(), line.c_str()));
    }
}

namespace {

// The chat text that runs from offset to the record's end, at most what a
// line holds, never ending inside a character.
std::string ChatTextAt(const WireReader& record, size_t offset)
{
    // Reads up to 256 bytes, then cuts back to at most 255 so that the line never ends inside a
    // character.
    const std::string text = record.Text(offset, kChatTextMax + 1);
    return text.substr(0, engine::GbkCutLength(text, kChatTextMax));
}

} // namespace

void SubSystem::ShowChatIn(const uint8_t* body, size_t size)
{
    const WireReader record(body, size);
    engine::RichText* view = ChatViewOf(GetChatBox());
    // Records shorter than 48 bytes are ignored; the user id is at offset 0.
    if (!view || !record.Has(kChatInText))
        return;
    const int userId = record.Int(0);
    const std::string text = ChatTextAt(record, kChatInText);
    // A privileged sender gets the badge; the name takes the other-name colour, and a member's
    // text the member style.
    const std::string prefix = std::string(IsPrivileged(userId) ? " <m=qh会员>" : " ")
        + FormatLine("<c=%d>", ChatColour(kOtherNameColourProperty));
    const std::string style
        = IsMember(userId) ? std::string(kMemberStyle) : FormatLine("<c=%d>", ChatColour(kOtherChatColourProperty));
    view->AppendText(FormatLine("%s%s说: %s%s\n", prefix.c_str(), UserName(userId).c_str(), style.c_str(), text.c_str()));
    view->ScrollToEnd();
}

void SubSystem::ShowMemberChat(const uint8_t* body, size_t size)
{
    const WireReader record(body, size);
    engine::RichText* view = ChatViewOf(GetChatBox());
    if (!view || !record.Has(kMemberChatText))
        return;
    const int userId = record.Int(0);
    const std::string text = ChatTextAt(record, kMemberChatText);
    // Kind 2 appends the bare text, kind 8 a named line, and any other kind is dropped without
    // scrolling.
    switch (record.Int(kMemberChatKind)) {
    case 2:
        view->AppendText(text);
        break;
    case 8: {
        const std::string name = UserName(userId);
        // An unknown sender's line is dropped.
        if (name.empty())
            return;
        const char* badge = IsPrivileged(userId) ? " <m=qh会员>" : " ";
        const char* style = IsMember(userId) ? kMemberStyle : "";
        if (userId == OwnUserId())
            view->AppendText(FormatLine("%s<c=%d>我说: %s%s", badge, ChatColour(kOwnChatColourProperty), style, text.c_str()));
        else
            view->AppendText(FormatLine("%s<c=%d>%s说: %s%s", badge, ChatColour(kOtherNameColourProperty), name.c_str(),
                style, text.c_str()));
        break;
    }
    default:
        return;
    }
    view->ScrollToEnd();
}

void SubSystem::ShowMemberNotice(const uint8_t* body, size_t size)
{
    const WireReader record(body, size);
    ChatBox* chat = GetChatBox();
    // Needs all 68 bytes and the low bit of the first word set.
    if (!chat || !record.Has(kMemberNoticeSize) || (record.Word(0) & 1) == 0)
        return;
    CGameFrameApp* app = CGameFrameApp::Current();
    // Seats read are the chair count clamped to 0..8; with 4 chairs, users come from 4, 8, 12, 16
    // and amounts from 36, 40, 44, 48.
    const size_t chairs = std::min(static_cast<size_t>(std::max(app ? app->GetChairCount() : 0, 0)), kMemberNoticeSeats);
    const int nameColour = ChatColour(kOtherNameColourProperty);
    for (size_t i = 0; i < chairs; ++i) {
        const int userId = record.Int(kMemberNoticeUsers + 4 * i);
        const int amount = record.Int(kMemberNoticeAmounts + 4 * i);
        // Only privileged users with a positive amount get a line.
        if (!IsPrivileged(userId) || amount <= 0)
            continue;
        chat->AddLine(FormatLine(" <m=qh会员><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", nameColour,
            UserName(userId).c_str(), nameColour, kNoticeColour, amount));
    }
}

void SubSystem::AppendNoticeText(std::string_view text)
{
    if (ChatBox* chat = GetChatBox())
        chat->AddNotice(text);
}

void SubSystem::PassToInputBar(std::string_view code, bool insert)
{
    InputBar* input = GetInputBar();
    if (!input)
        return;
    // A right-face code, or any code while the player is typing, goes into the input; otherwise it
    // is sent at once as the player's own chat, which needs a chat box.
    if (insert || input->HasInputText())
        input->InsertText(code);
    else if (GetChatBox())
        ShowOwnChat(code);
}

// ---- buttons ------------------------------------------------------------------------

void SubSystem::RefreshMatchList()
{
    if (PaneBarCalls* bar = m_matchListBar.Get(*this))
        bar->ResumeClock();
}

void SubSystem::ClearChat()
{
    if (ChatBox* chat = GetChatBox())
        chat->Clear();
}

bool SubSystem::WriteScreenshot(const std::string& path)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // False without an app.
    return app && WriteScreenJpeg(path, kScreenshotQuality, app->GetMainWindow());
}

void SubSystem::SaveScreenshot()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // Returns the folder on success and an empty string on failure; the file itself is written by
    // WriteScreenshot through the callback.
    const std::string directory = frame::SaveScreenshot(app ? app->GetExeDir() : std::string(),
        app ? app->GetGameName() : std::string(), app ? app->GetUserId() : 0, platform::LocalNow(),
        [this](const std::string& path) { return WriteScreenshot(path); });
    ChatBox* chat = GetChatBox();
    if (!chat)
        return;
    // Only a written file is announced, and only this link may open a
    // local folder from the chat.
    if (!directory.empty())
        chat->AddFolderLine(
            FormatLine(" <z=qh系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n", directory.c_str()),
            directory);
    else
        chat->AddLine(" <z=qh系统通知><c=255> 游戏截图没有保存成功\r\n");
}

void SubSystem::OpenFacePicker()
{
    if (ChatBox* chat = GetChatBox())
        chat->ToggleFacePicker();
}

void SubSystem::OnSafeBoxButton()
{
    ShowSilverMenu();
}

void SubSystem::ShowSilverMenu()
{
    if (InputBar* input = GetInputBar()) {
        // Presets are loaded before the menu is created and refreshed, and only then is it shown.
        input->LoadDepositPresets();
        input->CreateSilverMenu(100, 20);
        input->RefreshSilverMenu();
        input->ToggleSilverMenu(true);
    }
}

// ---- events -------------------------------------------------------------------------

int SubSystem::OnEvent(const engine::EngineEvent& event)
{
    // The record, bytes, size and text are all readings of the same event; each case uses the one
    // that fits its code, and record() reads the param again on each call.
    const auto record = [&]() -> PlayerRecord* { return event.ParamAs<PlayerRecord>(); };
    const auto* bytes = event.ParamAs<const uint8_t>();
    const auto size = static_cast<size_t>(event.data);
    const auto* text = event.ParamAs<const char>();
    switch (event.code) {
    case EVT_CHILD_PLAYER_ENTER:
        if (record())
            OnPlayerEnterText(*record());
        break;
    case EVT_CHILD_LOOKER_ENTER:
        if (record())
            OnLookerEnterText(*record());
        break;
    case EVT_CHILD_PLAYER_LEAVE:
        if (record())
            OnPlayerLeaveText(*record());
        break;
    case EVT_CHILD_LOOKER_LEAVE:
        if (record())
            OnLookerLeaveText(*record());
        break;
    case EVT_CHILD_RANDOM_SEAT:
        OnRandomTableText();
        break;
    case EVT_CHILD_USER_LIST:
        if (PaneBarCalls* bar = m_userListBar.Get(*this))
            bar->Refresh();
        break;
    case EVT_CHILD_TABLE_CHANGED:
        OnTableChangedText();
        break;
    case EVT_CHILD_SILVER:
        OnSilverNotice(bytes, size);
        break;
    case EVT_PANE_SORTED_RANKING:
        if (PaneBarCalls* bar = m_matchListBar.Get(*this))
            bar->RefreshRanking();
        break;
    case EVT_CHILD_MATCH_BEGIN:
        if (PaneBarCalls* bar = m_matchListBar.Get(*this))
            bar->StartClock();
        break;
    case EVT_PANE_MATCH_OVER:
        if (PaneBarCalls* bar = m_matchListBar.Get(*this))
            bar->StopClock();
        break;
    case EVT_CHILD_SIGNED_UP:
        if (PaneBarCalls* bar = m_matchListBar.Get(*this))
            bar->ShowSignUpCount(event.ParamInt());
        break;
    case EVT_CHILD_MATCH_ENTERED:
        OnMatchEntered();
        break;
    case EVT_PANE_CHAT_LINE:
        if (ChatBox* chat = GetChatBox(); chat && text)
            chat->AddLine(text);
        break;
    case EVT_PANE_CHAT_IN:
        ShowChatIn(bytes, size);
        break;
    case EVT_PANE_MEMBER_CHAT:
        ShowMemberChat(bytes, size);
        break;
    case EVT_PANE_ADVERT_TEXT:
        if (PaneBarCalls* bar = m_advertBar.Get(*this); bar && text)
            bar->Navigate(text);
        // The advert text block is freed after use, even without a bar or text.
        engine::FreeEventBlock(event.param);
        break;
    case EVT_PANE_MEMBER_NOTICE:
        ShowMemberNotice(bytes, size);
        break;
    case EVT_CHILD_SERVER_TEXT:
        OnServerText(bytes);
        break;
    case EVT_PANE_NOTICE_FILE:
        if (text)
            AppendNoticeText(text);
        break;
    case EVT_PANE_FACE_LEFT:
    case EVT_PANE_FACE_RIGHT:
        if (text)
            PassToInputBar(text, event.code == EVT_PANE_FACE_RIGHT);
        break;
    case EVT_PANE_SEND:
        if (InputBar* input = GetInputBar())
            input->Send();
        break;
    case EVT_PANE_SUBMIT:
        if (text)
            ShowOwnChat(text);
        // Freed after sending, whether or not there was text.
        engine::FreeEventBlock(event.param);
        break;
    case EVT_PANE_QUICK_CHAT:
        if (InputBar* input = GetInputBar())
            input->ToggleQuickPhrases();
        break;
    case EVT_PANE_PHRASE:
        if (text)
            ShowOwnChat(text);
        // The phrase menu, passed in the event's data, is hidden once a phrase is picked.
        if (auto* menu = event.DataAs<engine::EngineObject>()) {
            menu->Hide();
            menu->Invalidate();
        }
        break;
    case EVT_CHILD_PANE_MATCH_ENTERED:
        ClearChat();
        break;
    case EVT_PANE_CLEAR_CHAT:
        ClearChat();
        break;
    case EVT_PANE_FACES:
        OpenFacePicker();
        break;
    case EVT_PANE_SCREENSHOT:
        SaveScreenshot();
        break;
    case EVT_PANE_COMPLAINT:
        OpenComplaintPage();
        break;
    case EVT_PANE_SAFE_BOX:
        OnSafeBoxButton();
        break;
    case EVT_PANE_MATCH_PLAYER:
        // The request goes out only with a live connection.
        if (CGameFrameApp* app = CGameFrameApp::Current(); app && app->GetConnection())
            app->GetConnection()->Request201230(event.ParamInt());
        break;
    default:
        break;
    }
    // Returns 1 for every code, including unknown ones, so no event passes on from here.
    return 1;
}

} // namespace frame
