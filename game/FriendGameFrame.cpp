/*
 * Builds the game's main view on top of GameFrame. It loads the game's resource packs, adding the
 * replay pack only in replay mode. It creates the side pane and the table view and hands each to
 * the application only when the frame accepts it, and it paints the logo centred over the table.
 * It also keeps one image-font round caption centred on the table: the caption is made once after
 * the base OnCreate and placed again on every rect change, and ShowMatchRoundTitle stores its text
 * even when no caption exists.
 */
#include "game/FriendGameFrame.h"

#include "engine/controls/widgets/ImageFont.h"
#include "engine/core/EngineFiles.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/ui/SubSystem.h"
#include "game/FriendGameApp.h"
#include "game/FriendSubSystem.h"
#include "game/FriendTableView.h"

#include <cstdio>

namespace game {

namespace {

constexpr int kCaptionGlyphWidth = 40;
constexpr int kCaptionGlyphHeight = 42;
constexpr uint32_t kCaptionFontFlags = 0x12;
// Above the table view and its cards, below the boxes.
constexpr double kCaptionAbove = 2000;

// The frame's borders and buttons, the side pane (tabs, score history, user
// list, chat, input bar), the table view (clock, score pens, settings box,
// player boards, card backs, play buttons, card master), the table's
// background and the window's icon.
constexpr std::string_view kEntryPictures[] = { "ScrollBar_HorzBack", "Frame_Top", "Frame_Left", "Frame_Right",
    "Frame_Bottom", "btnFrameClose", "btnFrameFit", "btnFrameMin", "btnHelp2", "btnSet2", "btnShop2", "箭头右",
    "btnAdvertTab", "btnScoreTab", "ScrollBar_HorzBtn", "ScrollBar_HorzPattern", "ScrollBar_HorzLeftBtn",
    "ScrollBar_HorzRightBtn", "bitHistoryTitle", "jf_line", "SystemUserListBar", "UserListBlock",
    "ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
    "ScrollBar_VertDownBtn", "SystemDivide", "滚动角", "SystemInputBar", "InputBoxBkg", "btnQuickChat",
    "btnSendChat", "btnFace", "qh清屏按钮", "qh截屏按钮", "qh投诉按钮", "bit_BkgPattern", "digiti_Clock",
    "digiti_Clock_Big", "digit_Pen", "digit_Pen2", "过牌提示", "digit_turnScore", "bit_gamesetboard", "复选框",
    "btn_gameset_ok", "btn_gameset_cancel", "她比烟花更多情", "PlayerBoardSmall", "警灯", "digit_basescore",
    "str_分", "str_两", "digit_restcard", "word_zhang", "animation_AutoPlay", "牌背面_71_96", "牌背面_50_68",
    "btn_StartGame", "btnThrow", "btnPass", "btnRemaind", "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb",
    "btn_SortBig", "btn_SortType", "btn_AutoPlay", "btn_CheckResult", "btn_AskCardView", "btn_SortCustomer",
    "btn_CancelCustomer", "觅友", "btn_Cardmaster", "bit_cardmaster", "btn_redcross", "btn_popmenu", "slogan",
    "word_washturn", "digit_waitmatchstart", "bit_SystemBar", "SystemChatBox1", "SystemChatBox2",
    "左右分隔条_bg", "牌背面71x96", "牌背面50x68", "牌背面_98_132", "牌背面_82_110", "TablePatten",
    "TableHalo", "TableCornerLT", "TableCornerRT", "TableCornerLB", "TableCornerRB", "logo", "FramePatternLeft",
    "FramePatternRight", "FramePatternMiddle", "GameIcon" };

} // namespace

FriendGameFrame::FriendGameFrame(int workAreaWidth, FriendGameApp* app)
    : GameFrame(workAreaWidth)
    , m_app(app)
{
}

FriendGameFrame::~FriendGameFrame() = default;

std::vector<std::string> FriendGameFrame::SkinPacks(bool replayMode)
{
    std::vector<std::string> packs { "skins\\frame.vkr", "skins\\common.vkr", "skins\\peiyin.vkr",
        "skins\\cardmaster.vkr", "skins\\聊天框资源包.vkr", "skins\\vkface_bobo.vkr", "skins\\vkfaces_bobo.vkr" };
    // The replay pack is added after every other pack, so a picture that an earlier pack also
    // names is taken from the earlier pack.
    if (replayMode)
        packs.emplace_back("skins\\replay.vkr");
    return packs;
}

std::span<const std::string_view> FriendGameFrame::EntryPictures()
{
    // The span covers a static array, so it stays valid for the whole run of the program.
    return kEntryPictures;
}

bool FriendGameFrame::IsReplayMode() const
{
    // Without a running application the frame counts as not in replay mode and loads no replay
    // pack.
    const CGameFrameApp* app = CGameFrameApp::Current();
    return app && app->IsReplayMode();
}

void FriendGameFrame::LoadSkinPacks()
{
    // A missing pack is no error: its pictures are simply absent.
    for (const std::string& pack : SkinPacks(IsReplayMode()))
        LoadResourcePack(engine::AppPath(pack));
}

int FriendGameFrame::OnCreate()
{
    // The caption is made after the base OnCreate so that PlaceRoundCaption can centre it on the
    // table view if one exists by then; it is made whatever the base returned.
    const int result = GameFrame::OnCreate();
    MakeRoundCaption();
    return result;
}

void FriendGameFrame::OnRectChanged()
{
    // The computed width is set as both the normal and the current side width before the base lays
    // out the children; the caption is then centred on the table's new rect.
    const int side = CalcSidePanelWidth();
    SetNormalSidePanelWidth(side);
    SetSidePanelWidth(side);
    GameFrame::OnRectChanged();
    PlaceRoundCaption();
}

void FriendGameFrame::CreateChildren()
{
    // The raw pointer is taken before the move empties `pane`, and it is used only when
    // SetSubSystem reports that it accepted the pane.
    auto pane = std::make_unique<FriendSubSystem>();
    FriendSubSystem* madePane = pane.get();
    if (SetSubSystem(std::move(pane)) && m_app)
        m_app->AttachFriendPane(*madePane, *madePane);
    std::unique_ptr<FriendTableView> table = CreateTableView();
    FriendTableView* madeTable = table.get();
    // The same table view is attached to the application twice, once as the card table and once as
    // the friend table.
    if (SetMainGame(std::move(table), madeTable) && m_app) {
        m_app->AttachCardTable(*madeTable, *madeTable);
        m_app->AttachFriendTable(*madeTable, *madeTable);
    }
}

std::unique_ptr<FriendTableView> FriendGameFrame::CreateTableView()
{
    return std::make_unique<FriendTableView>();
}

void FriendGameFrame::DrawTableBackground(int width, int height)
{
    GameFrame::DrawTableBackground(width, height);
    engine::RectObject* table = GetMainGame();
    engine::PictureDesc logo;
    LookupPicture(&logo, kTableLogoPicture, 0);
    // No table, or a picture with no size because the lookup found none, leaves only the base
    // background.
    if (!table || logo.width <= 0 || logo.height <= 0)
        return;
    engine::Rect r;
    table->GetRect(&r);
    // Centres the logo: with a table rect from 0 to 800 by 0 to 600 and a 200 by 100 logo, it is
    // drawn at (300, 250).
    PaintImage(logo, (r.left + r.right) / 2 - logo.width / 2, (r.top + r.bottom) / 2 - logo.height / 2, logo.width,
        logo.height, 0);
}

void FriendGameFrame::MakeRoundCaption()
{
    // At most one caption is made, so repeated calls do nothing.
    if (m_roundCaption)
        return;
    // The object module owns the font and the frame keeps only a pointer; if registration returns
    // null, the caption stays absent and every later caption call does nothing.
    auto* font = static_cast<engine::ImageFont*>(RegisterObject(std::make_unique<engine::ImageFont>()));
    if (!font)
        return;
    font->Create(kCaptionGlyphWidth, kCaptionGlyphHeight, kCaptionFontFlags);
    font->AddGlyphs(kRoundCaptionGlyphs, kRoundCaptionPicture);
    font->AddGlyphs("0123456789", kRoundCaptionDigits);
    font->SetZ(GetZ() + kCaptionAbove);
    // The caption starts hidden and is shown only by ShowMatchRoundTitle.
    font->Hide();
    m_roundCaption = font;
    PlaceRoundCaption();
}

void FriendGameFrame::PlaceRoundCaption()
{
    if (!m_roundCaption)
        return;
    engine::Rect r;
    // Uses the centre of the table view's rect, or of the frame's own rect when there is no table
    // view; a rect from 100 to 900 gives x = 500.
    if (engine::RectObject* table = GetMainGame())
        table->GetRect(&r);
    else
        GetRect(&r);
    m_roundCaption->MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void FriendGameFrame::ShowMatchRoundTitle()
{
    char text[32];
    // The round number passed is the constant 1, and snprintf cuts the text off at the 32-byte
    // buffer.
    std::snprintf(text, sizeof text, "定局淘汰第%d轮", 1);
    // The text is stored before the caption check, so GetRoundCaptionText reports it even when no
    // caption was made.
    m_roundCaptionText = text;
    if (!m_roundCaption)
        return;
    m_roundCaption->SetText(text);
    // The caption is placed again after its text changes, then shown and invalidated so that it is
    // repainted.
    PlaceRoundCaption();
    m_roundCaption->Show();
    m_roundCaption->Invalidate();
}

} // namespace game
