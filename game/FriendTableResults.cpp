// The game table's round header, result lines, result box and bonus frames.

#include "engine/controls/widgets/EventSequencer.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/core/EngineEvent.h"
#include "frame/core/WireReader.h"
#include "platform/WindowAttention.h"
#include "cards/CardGameApp.h"
#include "game/FriendCardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendPlayerBoard.h"
#include "game/FriendTableText.h"
#include "game/FriendTableView.h"
#include "table/FriendRecords.h"

#include <algorithm>
#include <vector>

namespace game {
using namespace cards;

namespace {

using TS = table::FriendTableState;

// The knockout round of a match program (the match table's word at 224).
int KnockoutRound(const CardGameApp& app)
{
    const auto& bytes = app.GetMatchRoomInfo().Bytes();
    return frame::WireReader(bytes.data(), bytes.size()).Int(224);
}

} // namespace

// ---- round header ---------------------------------------------------------------------

void FriendTableView::ShowRoundHeader()
{
    // The round has begun, whether or not this player pressed start (a
    // server may deal the moment everyone sits): the start button would
    // lie over the deal.
    StopReadyCountdown();
    SetShown(GetButtons().Get(kStartButton), false);
    if (IsLookerOn()) {
        SetShown(GetResultSlot().Panel(), false);
        m_bonusFrames.Hide();
    }
    for (int position = 0; position < kGameSeats; ++position)
        if (FriendPlayerBoard* board = GetGameBoard(position))
            board->HideCharacterFigure();
    const CardGameApp* app = GetApp();
    const int knockout = app ? KnockoutRound(*app) : 0;
    if (app && !app->IsReplayMode() && app->IsMatchMode() && knockout > 0)
        AddChatLine(KnockoutHeaderLine(knockout));
    else if (app && !app->IsReplayMode()) {
        const FriendGameData* data = GetGameData();
        const table::FriendStartInfo* header = data ? &data->GetTableState().header : nullptr;
        AddChatLine(RoundHeaderLine(header ? header->roundCount : 0, IsSilverRoom(), header ? header->baseSilver : 0,
            header ? header->baseScore : 0));
    }
    ResetRoundState();
    if (app && app->IsMatchMode())
        ShowMatchInfoBox();
    else
        ShowGameInfoBox();
    HideWaitSolo();
    StackDealPile();
    BeginDeal();
    RefreshAdvertRanking();
}

void FriendTableView::StackDealPile()
{
    for (int i = 0; i < kGameCards; ++i)
        if (FriendCardSprite* card = GetGameCard(i)) {
            card->state = kCardInPile;
            card->order = i;
            card->count = kGameCards;
            card->Update();
        }
}

void FriendTableView::ResetRoundState()
{
    CardTableView::ResetRoundState();
    CancelDeal();
    ClearPlayRecords();
    // The start record leaves the last round's friend in the state; left
    // there it would keep this round's friend from being revealed.
    // Each chair's seat record starts the round with its hand count and its
    // bonus count at 0, so the round's first bonus counts as a rise.
    if (FriendGameData* data = GetGameData()) {
        TS& state = data->GetTableState();
        state.friendRevealed = -1;
        for (int chair = 0; chair < kGameSeats; ++chair) {
            state.chair[chair][table::kCardsInHand] = 0;
            state.chair[chair][table::kChairScore] = 0;
        }
    }
    ClearFriendMarks();
    ClearGroups();
    HideFlipCard();
    for (int position = 0; position < kGameSeats; ++position)
        if (FriendPlayerBoard* board = GetGameBoard(position)) {
            board->SetTeamMark(0);
            board->HideFinishRank();
        }
}

// ---- result lines ------------------------------------------------------------------------

void FriendTableView::ShowRoundResultLines()
{
    m_bonusFrames.CancelHide();
    FinishDeal(false);
    FriendGameData* data = GetGameData();
    if (!data)
        return;
    // Tables that start on their own give the seated players 30 seconds.
    if (const CardGameApp* app = GetApp(); app && app->IsRoomOptionB40() && app->IsRoomOptionB80() && !IsLookerOn())
        StartReadyCountdown(30);
    const table::FriendResultInfo& result = data->GetResultRecord();
    if (result.prepared == 1) {
        CloseResultPanel();
        return;
    }
    const int banker = Banker();
    if (data->GetTableState().friendRevealed == -1) {
        const int friendChair = result.friendChair;
        if (friendChair >= 0 && friendChair < kGameSeats) {
            data->GetTableState().friendRevealed = friendChair;
            SetTeamMark(friendChair);
            AddChatLine(FriendLine(ChairName(banker), ChairName(friendChair), true));
        }
    }
    if (!IsLookerOn())
        platform::FlashMainWindowCaption();
    StopTurnClock();
    SetShown(m_bigClock, false);
    HidePlayButtons();
    ShowPlayButtons(0);
    AddChatLine("\r\n");
    AddChatLine(" <c=0><size=14>======本局结束======\r\n");
    const bool silver = IsSilverRoom();
    for (int chair = 0; chair < kGameSeats; ++chair) {
        std::vector<int> ids;
        for (const int id : result.cardsLeft[chair])
            if (id >= 0 && id < kGameCards)
                ids.push_back(id);
        ShowChairCards(chair, ids);
        if (FriendPlayerBoard* board = GetGameChairBoard(chair)) {
            board->HideAutoPlay();
            if (silver)
                board->PlaceSilver();
        }
        AddChatLine(ResultLine(ChairName(chair), chair == MyChair(), result.base.scoreChange[chair], silver,
            result.base.silverChange[chair]));
    }
    AddChatLine("\r\n");
    ShowBonusFramesAtEnd();
    ShowResultBox();
    PlayResultSound();
    m_resultBox.ShowResultPanel(true);
    // A match program clears the table itself after the seconds the result
    // gives (at most an hour, whatever the record holds).
    RefreshAdvertRanking();
    // The match panels wait until the table is cleared: a round result
    // or the match end shown now would cover this round's result.
    const CardGameApp* app = GetApp();
    if (app && app->IsMatchMode() && !app->IsReplayMode() && !IsLookerOn()) {
        if (engine::EventSequencer* queue = GetViewEventQueue())
            queue->Stop();
        const int seconds = std::clamp(result.constant5, 0, 3600);
        const engine::EngineEvent clear(GetId(), EVT_ROUND_CLEARED, 0, 0);
        Delay(static_cast<uint32_t>(seconds) * 1000, &clear);
    }
}

void FriendTableView::ShowChairCards(int chair, const std::vector<int>& ids)
{
    // The chair's remaining hand face up, in the order the result gives;
    // the sprites it held keep their places, the rest go hidden.
    size_t next = 0;
    for (FriendCardSprite* card : m_gameCards) {
        if (!card || card->ownerChair != chair || card->state != kCardInHand)
            continue;
        if (next < ids.size()) {
            card->cardId = ids[next++];
            card->faceUp = 1;
        } else {
            card->state = kCardHidden;
        }
        card->Update();
    }
    LayoutDealtCards(chair);
}

void FriendTableView::PlayResultSound()
{
    const FriendGameData* data = GetGameData();
    if (!data)
        return;
    const table::FriendResultInfo& result = data->GetResultRecord();
    if (result.teamResult == 3) {
        // A draw sounds its own tune, then the win's, one after the other.
        BeginActionGroup();
        PlaySoundLater("Snd_GameResultPeace", 1, nullptr);
        Delay(kGameSeats * GetMinActionInterval(), nullptr);
        NextActionGroup();
        PlaySoundLater("Snd_GameWin", 1, nullptr);
        EndActionGroup();
        return;
    }
    const int own = MyChair();
    const bool lost = own >= 0 && own < kGameSeats && result.base.scoreChange[own] < 0;
    PlayTableSound(lost ? "Snd_GameLose" : "Snd_GameWin");
}

// ---- result box (the result box part) --------------------------------------------------------

void FriendTableView::CreateResultPanel()
{
    const CardGameApp* app = GetApp();
    m_resultBox.CreateResultPanel(IsSilverRoom(), app && app->IsMatchMode() ? EVT_CLOSE_RESULT : EVT_CONTINUE_GAME,
        [this](std::string_view picture, int code) { return CreateImageButton(picture, code, "", true); });
}

void FriendTableView::ShowResultBox()
{
    CreateResultPanel();
    const FriendGameData* data = GetGameData();
    if (!m_resultBox.Panel() || !data)
        return;
    const table::FriendResultInfo& result = data->GetResultRecord();
    ResultBox::Seats seats;
    seats.own = MyChair();
    seats.lookerOn = IsLookerOn();
    seats.banker = Banker();
    seats.friendChair = data->GetTableState().friendRevealed;
    const CardGameApp* app = GetApp();
    for (int chair = 0; chair < kGameSeats; ++chair) {
        const frame::PlayerRecord* player = app ? app->GetSeatPlayer(chair) : nullptr;
        seats.names[static_cast<size_t>(chair)] = ChairName(chair);
        seats.figures[static_cast<size_t>(chair)] = player ? player->Figure() : 0;
        // The boards show the bombs the box lists.
        if (const int bonus = result.bonus[chair]; bonus >= 1)
            if (FriendPlayerBoard* board = GetGameChairBoard(chair))
                board->SetBombCount(bonus);
    }
    m_resultBox.ShowResultBox(result, IsSilverRoom(), seats);
    // The card layer's slot (the results button, the drag, the large
    // figure) has a box once a result is drawn on it; the box made ahead,
    // as the deal ends, has nothing to show before.
    ResultSlotPart().SetPanel(m_resultBox.Panel());
}

void FriendTableView::OnCheckResultClicked()
{
    // The card layer's slot shows or hides the panel, none before the first
    // result; a panel shown again offers to continue only between rounds,
    // to a seated player.
    const CardGameApp* app = GetApp();
    if (ResultSlotPart().Toggle())
        m_resultBox.PlaceResultButtons(app && !app->IsInGame() && !IsLookerOn());
}

void FriendTableView::CloseResultPanel()
{
    SetShown(GetResultSlot().Panel(), false);
    m_bonusFrames.Hide();
    const CardGameApp* app = GetApp();
    if (app && app->IsInGame())
        return;
    // The table is cleared first: its reset stops the turn clock, which may
    // be the clock the ready countdown shows at the start button.
    ResetCards();
    // The start button keeps the countdown the round's end started: closing
    // the box gives no one more time.
    if (!IsLookerOn() && !(app && app->IsMatchMode())) {
        m_readyCountdown.SetStartOnClose(true);
        ShowStartButton();
        m_readyCountdown.SetStartOnClose(false);
    }
    ShowReadyMarks();
}

// ---- bonus frames (the bonus frames part) ----------------------------------------------------

BonusFrames::Places FriendTableView::BonusFramePlaces()
{
    BonusFrames::Places places {};
    for (int chair = 0; chair < kGameSeats; ++chair)
        places[static_cast<size_t>(chair)] = BonusFramePosition(ChairToView(chair));
    return places;
}

void FriendTableView::CreateBonusFrames()
{
    for (int chair = 0; chair < BonusFrames::kSeats; ++chair) {
        if (m_bonusFrames.Frame(chair))
            continue;
        engine::CanvasObject* frame = TableHost().MakeCanvas(BonusFrames::kWidth, BonusFrames::kHeight);
        if (!frame)
            continue;
        frame->Hide();
        m_bonusFrames.SetFrame(chair, frame);
    }
}

// Each frame stands beside its seat's board, toward the table's middle;
// the divisions are whole pixels.
CardPoint FriendTableView::BonusFramePosition(int position)
{
    const CardArea a = TableArea();
    const int g = GetIntProperty(kPropSmallBoardHeight);
    const int L = a.left;
    const int T = a.top;
    const int W = a.width;
    const int H = a.height;
    switch (position) {
    case 0: return { L + W / 10 + W / 19, T + H - H / 8 - g };
    case 1: return { L + W / 12 + W / 20, T + H / 8 + H / 10 };
    case 2: return { L + 8 * W / 10 - W / 10, T + H / 8 + g };
    default: return { L + W - W / 13 - g, T + H - 5 * H / 16 };
    }
}

void FriendTableView::ShowBonusFramesAtEnd()
{
    // The bombs (values held four times or more) and the jokers still in
    // the hands count with those played.
    for (int chair = 0; chair < kGameSeats; ++chair)
        RecordBonusCards(chair);
    CreateBonusFrames();
    m_bonusFrames.ShowAll(TableState(), BonusFramePlaces());
}

// The bonus button: every frame for five seconds, the button off meanwhile;
// nothing while it is off.
void FriendTableView::ShowBonusFrames()
{
    engine::ImageButton* button = m_gameButtons[kBonusViewButton];
    if (button && !button->IsInputEnabled())
        return;
    CreateBonusFrames();
    m_bonusFrames.ShowAll(TableState(), BonusFramePlaces());
    if (button) {
        button->SetInputEnabled(false);
        button->Invalidate();
    }
    m_bonusFrames.HideAfterShowTime();
}

void FriendTableView::HideBonusFrames()
{
    m_bonusFrames.ClearAll();
    if (engine::ImageButton* button = m_gameButtons[kBonusViewButton]) {
        button->SetInputEnabled(true);
        button->Invalidate();
    }
}

} // namespace game
