// The game's notifications: each handler reads its body once into its
// record (FriendGameRecords), logs and drops a body the record refuses, and
// hands the record to the game data, the views, the side pane and the
// application.

#include "game/FriendNotifyHandler.h"

#include "engine/core/EngineObject.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameFrameCalls.h"
#include "game/FriendGameData.h"
#include "game/FriendGameRecords.h"
#include "game/FriendTableCalls.h"
#include "net/DailyLog.h"

#include <algorithm>
#include <array>
#include <string>

namespace game {

namespace {

constexpr uint32_t kNotifyGameAborted = 211000;
constexpr uint32_t kNotifyPlayerLeft = 211010;
constexpr uint32_t kNotifyQrCodeText = 211920;
constexpr uint32_t kNotifyChatText = 201210;
constexpr uint32_t kNotifyChatText2 = 211200;

constexpr std::array kGameIds = { kNotifyRoundStart, kNotifyRoundResult, kNotifyTableState, kNotifyBonusCounts,
    kNotifyWinStreakAward, kNotifyBonusAward, kNotifyRoundsAward };

// The boxes of players leaving: picture head, animated.
constexpr uint32_t kSorryFlags = frame::SIB_HEAD_PICTURE | frame::SIB_HEAD_ANIMATED;
constexpr const char* kSorryHead = "vkf抱歉";

// The amount the player lost, as a positive number (the wire sends the
// change), wide enough for the most negative change.
int64_t Deduction(int32_t change)
{
    return -int64_t { change };
}

} // namespace

std::span<const uint32_t> FriendNotifyHandler::GameIds()
{
    return kGameIds;
}

FriendNotifyHandler::FriendNotifyHandler(CGameFrameApp& app, CardAppCalls* appCalls, FriendAppCalls* gameCalls)
    : CardNotifyHandler(app, appCalls)
    , m_gameCalls(gameCalls)
{
}

FriendNotifyHandler::~FriendNotifyHandler() = default;

void FriendNotifyHandler::Dispatch(uint32_t id, const uint8_t* body, size_t length)
{
    if (!body)
        length = 0;
    switch (id) {
    case kNotifyRoundStart: OnRoundStart(body, length); break;
    case kNotifyRoundResult: OnRoundResult(body, length); break;
    case kNotifyTableState: OnTableState(body, length); break;
    case kNotifyBonusCounts: ToView<BonusCounts>(id, body, length, &FriendTableCalls::OnBonusCounts); break;
    case kNotifyWinStreakAward: ToView<WinStreakAward>(id, body, length, &FriendTableCalls::OnWinStreakAward); break;
    case kNotifyBonusAward: ToView<SilverAward>(id, body, length, &FriendTableCalls::OnBonusAward); break;
    case kNotifyRoundsAward: ToView<SilverAward>(id, body, length, &FriendTableCalls::OnRoundsAward); break;
    default: CardNotifyHandler::Dispatch(id, body, length); return;
    }
    ForwardToRecorder(id, body, length);
}

template <class Record>
void FriendNotifyHandler::ToView(uint32_t id, const uint8_t* body, size_t length,
    void (FriendTableCalls::*call)(const Record&))
{
    const auto record = Read<Record>(id, body, length);
    if (FriendTableCalls* view = FriendCalls(); view && record)
        (view->*call)(*record);
}

FriendTableCalls* FriendNotifyHandler::FriendCalls() const
{
    return m_gameCalls ? App().MainViewChild(m_gameCalls->FriendTable()) : nullptr;
}

FriendGameData* FriendNotifyHandler::GameData() const
{
    return dynamic_cast<FriendGameData*>(App().GetGameState());
}

void FriendNotifyHandler::BringMainWindowToFront() const
{
    if (engine::COrbitVaneWnd* window = App().GetMainWindow())
        window->GetWindow().BringToFront();
}

// ---- rounds and the table state -------------------------------------------------------

void FriendNotifyHandler::OnRoundStart(const uint8_t* body, size_t length)
{
    const auto start = Read<RoundStart>(kNotifyRoundStart, body, length);
    if (!start)
        return;
    App().BeginGame();
    if (FriendGameData* data = GameData())
        data->BeginRound(*start);
    if (FriendTableCalls* view = FriendCalls())
        view->ShowRoundHeader();
}

void FriendNotifyHandler::OnSeatPlayersTail(const uint8_t* tail, size_t length)
{
    // A seat list without a start record behind it starts no round.
    if (length > 0)
        OnRoundStart(tail, length);
}

void FriendNotifyHandler::OnRoundResult(const uint8_t* body, size_t length)
{
    const auto result = Read<RoundResult>(kNotifyRoundResult, body, length);
    if (!result)
        return;
    // A result settles the round that runs, started here or laid in from a
    // table state; one with no round running (a repeat of the last, or
    // before any start) would settle a round twice and end the next one
    // with the old result.
    const FriendGameData* data = GameData();
    if (!App().IsInGame() && !(data && data->IsPlaying())) {
        net::LogMessage("notification %u: no round running at the table; refused", kNotifyRoundResult);
        return;
    }
    App().EndGame();
    if (FriendGameData* game = GameData())
        game->EndRound(*result);
    // The frame's seat records take the result's common part.
    App().ApplyRoundResult(result->common);
    if (FriendTableCalls* view = FriendCalls())
        view->ShowRoundResultLines();
}

void FriendNotifyHandler::OnTableState(const uint8_t* body, size_t length)
{
    const auto sent = Read<TableStateSent>(kNotifyTableState, body, length);
    if (!sent)
        return;
    FriendTableCalls* view = FriendCalls();
    if (view)
        view->ResetRoundState();
    if (FriendGameData* data = GameData())
        data->SetTableState(sent->state);
    if (FriendPaneCalls* pane = m_gameCalls ? App().MainViewChild(m_gameCalls->FriendPane()) : nullptr) {
        if (App().IsMatchMode())
            pane->RefreshMatchList();
        else
            pane->RefreshScores();
    }
    if (view)
        view->RefreshSeatedBoards();
}

// ---- chat and texts -----------------------------------------------------------------------

void FriendNotifyHandler::OnChatText(const uint8_t* body, size_t length)
{
    GameNotifyHandler::OnChatText(body, length);
    ToView<SeatChatLine>(kNotifyChatText, body, length, &FriendTableCalls::ShowChatLine);
}

void FriendNotifyHandler::OnChatText2(const uint8_t* body, size_t length)
{
    ToView<TableChatLine>(kNotifyChatText2, body, length, &FriendTableCalls::OnTableChatLine);
    GameNotifyHandler::OnChatText2(body, length);
}

void FriendNotifyHandler::On211920(const uint8_t* body, size_t length)
{
    const auto qr = Read<QrCodeText>(kNotifyQrCodeText, body, length);
    if (!qr || qr->text.empty())
        return;
    if (FriendTableCalls* view = FriendCalls())
        view->BuildQrCodePicture(qr->text);
}

// ---- players leaving ------------------------------------------------------------------------

void FriendNotifyHandler::OnGameAborted(const uint8_t* body, size_t length)
{
    // The table ends whatever the body holds; only the notice needs it.
    GameNotifyHandler::OnGameAborted(body, length);
    BringMainWindowToFront();
    // The link is closed already: the player is told even when the body
    // does not say who left (no name then) or how.
    std::string text = "已经离开，游戏结束。";
    if (const auto aborted = Read<GameAborted>(kNotifyGameAborted, body, length)) {
        const std::string name = aborted->chair ? App().GetChairDisplayName(*aborted->chair) + " " : "";
        text = aborted->forced
            ? name + "已经强行退出，游戏结束。(扣除" + std::to_string(Deduction(aborted->silverChange)) + "两,"
                + std::to_string(Deduction(aborted->scoreChange)) + "分)"
            : name + text;
    }
    App().ShowNoticeBox(text, 10, kSorryFlags, kSorryHead);
}

void FriendNotifyHandler::OnPlayerLeft(const uint8_t* body, size_t length)
{
    const auto left = Read<PlayerLeft>(kNotifyPlayerLeft, body, length);
    if (!left)
        return;
    const int chair = left->chair;
    // Named before the main view is told: its handling clears the record
    // the name comes from.
    const std::string name = App().GetChairDisplayName(chair);
    App().KeepLeftOwnChair(chair);
    frame::PlayerRecord& seat = *App().GetSeatPlayer(chair);
    if (App().IsChairOccupied(chair)) {
        if (frame::GameFrameCalls* view = App().GetMainViewCalls())
            view->OnPlayerLeave(seat);
    }
    if (FriendTableCalls* view = FriendCalls())
        view->OnOwnExitAgreed(*left);
    ShowLeaveNotices(chair, name, left->agreed);
    seat.Clear();
    // A leave the table did not count (repeated, or before the count
    // arrived) must not make the count negative.
    frame::TableInfo& table = App().GetTableInfo();
    table.SetPlayerCount(std::max(table.PlayerCount(), 1) - 1);
}

void FriendNotifyHandler::ShowLeaveNotices(int chair, const std::string& name, bool agreed)
{
    CGameFrameApp& app = App();
    const bool own = chair == app.GetChair();
    if (own && app.IsLookOn())
        app.ShowNoticeBox(name + " 已经离开，旁观结束。", 30, frame::SIB_TWO_BUTTONS, "");
    if (!own && agreed)
        app.ShowMessageBox(name + "已经离开！", nullptr, nullptr, 5, kSorryFlags, kSorryHead);
    if (own && agreed && app.IsRoomOptionB40() && app.IsRoomOptionB80()) {
        BringMainWindowToFront();
        app.ShowNoticeBox("其他玩家同意您退出游戏！", 10, kSorryFlags, kSorryHead);
        if (m_gameCalls)
            m_gameCalls->SetExitAgreed();
    }
}

} // namespace game
