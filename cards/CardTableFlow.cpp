// The table view through a round: seating and boards, start, the round's
// header and reset, turns with their clock, the round's end; and the table
// messages between the players: automatic play (switched only by the
// server's relay, also for our own requests), the notices of players who
// drop out and come back, and lookers-on asking to see the cards.

#include "cards/CardTableView.h"

#include "engine/controls/widgets/EventSequencer.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "frame/core/FormatLine.h"
#include "frame/core/FrameRecords.h"
#include "frame/core/GameState.h"
#include "frame/core/WireReader.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/PaneBarCalls.h"
#include "frame/ui/SubSystem.h"
#include "frame/ui/SystemInfoBox.h"
#include "cards/CardGameApp.h"
#include "cards/CardGameConnection.h"
#include "cards/CardNotifyHandler.h"
#include "cards/CardPlayerBoard.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowAttention.h"
#include "platform/WindowMessages.h"
#include "table/GameTable.h"

#include <algorithm>

namespace cards {

namespace {

// OnMyTurn queues EVT_AUTO_PASS with this one-second delay when the hand's turn start says to pass
// automatically, and it still enables the pass and hint buttons before the event fires.
constexpr uint32_t kAutoPassDelayMs = 1000;
// AskViewCards re-enables its button after this 15-second pause. It does so by sending the button
// a delayed EVT_ENABLED event.
constexpr uint32_t kAskViewPauseMs = 15000;
// The frame's notifications that begin, carry and end a replay.
constexpr uint32_t kNotifyGameStart = 211040;
// In table recording, this snapshot starts a fresh replay and becomes its first record, just as
// kNotifyGameStart does.
constexpr uint32_t kNotifyTableSnapshot = 211028;
// Both recording paths record this notification, run BeforeReplaySave and then save, so the saved
// replay ends with it.
constexpr uint32_t kNotifyGameEnd = 211080;
// In match recording, only this id begins a replay, and it is not itself recorded.
constexpr uint32_t kNotifyMatchRoundStart = 211150;
// This id is recorded only into a match replay that is already running.
constexpr uint32_t kNotifyMatchRoundInfo = 211160;

} // namespace

// While GetApp returns null, every chat notice this view sends is dropped without effect.
void CardTableView::AddChatLine(const std::string& text) const
{
    if (const CardGameApp* app = GetApp())
        app->AddSystemChatLine(text);
}

// The call goes to positions 0 through m_boardCount - 1, and positions without a board are
// skipped. ResetRoundState caps m_boardCount at kMaxBoards.
void CardTableView::ForEachBoard(void (CardPlayerBoard::*call)())
{
    for (int position = 0; position < m_boardCount; ++position)
        if (CardPlayerBoard* board = GetPlayerBoard(position))
            (board->*call)();
}

// ---- seating and boards -----------------------------------------------------------------

void CardTableView::OnTableArranged()
{
    // The state's table is cleared first. ResetCards then returns the sprites and boards, and
    // OnRandomSeat rebinds the seats.
    if (GameState* state = GetGameState())
        state->ResetTable();
    ResetCards();
    OnRandomSeat();
}

void CardTableView::OnTableReset()
{
    // A reset runs exactly the same steps as an arrangement.
    OnTableArranged();
}

void CardTableView::OnRandomSeat()
{
    const CardGameApp* app = GetApp();
    // Only chairs below both the table player count and ChairCount are rebound, and none are
    // without an application. For example, 3 players at 4 chairs leaves chair 3 untouched.
    const int players = app ? std::min(app->GetTablePlayerCount(), ChairCount()) : 0;
    for (int chair = 0; chair < players; ++chair)
        if (CardPlayerBoard* board = GetChairBoard(chair)) {
            // Each chair in range is cleared and bound, whether or not it is occupied.
            board->ClearPlayer();
            board->UpdatePlayer(chair);
        }
    PlayTableSound("snd_ArrageTable");
}

void CardTableView::OnTableChanged()
{
    const CardGameApp* app = GetApp();
    // Every chair is cleared, but only occupied chairs are rebound, so a vacated chair ends blank.
    // OnRandomSeat differs: it rebinds every chair up to the player count.
    for (int chair = 0; chair < ChairCount(); ++chair)
        if (CardPlayerBoard* board = GetChairBoard(chair)) {
            board->ClearPlayer();
            if (app && app->IsChairOccupied(chair))
                board->UpdatePlayer(chair);
        }
    PlayTableSound("snd_ArrageTable");
}

void CardTableView::RefreshMyBoard()
{
    BindOwnBoard(OwnChair());
}

void CardTableView::RedrawMyBoard()
{
    // In this file, position 0 is the view's own board: the auto-play mark, our ready mark and the
    // solo match rank all go to it.
    if (CardPlayerBoard* board = GetPlayerBoard(0))
        board->Redraw();
}

void CardTableView::BindOccupiedBoards()
{
    // Occupied chairs are rebound, but nothing is cleared, so a board whose chair emptied keeps
    // its last player. OnTableChanged is the path that clears.
    const CardGameApp* app = GetApp();
    for (int chair = 0; chair < ChairCount(); ++chair)
        if (CardPlayerBoard* board = GetChairBoard(chair); board && app && app->IsChairOccupied(chair))
            board->UpdatePlayer(chair);
}

void CardTableView::RefreshBoards()
{
    // Ready marks are applied after binding, using the state's ready flags. A looker-on, or a view
    // without an application, then gets neither the start button nor the wait display.
    BindOccupiedBoards();
    const GameState* state = GetGameState();
    for (int chair = 0; chair < ChairCount(); ++chair)
        if (CardPlayerBoard* board = GetChairBoard(chair); board && state && state->IsChairReady(chair))
            board->ShowReady();
    const CardGameApp* app = GetApp();
    if (!app || app->IsLookOn())
        return;
    // With room option B02 and no game playing, the wait-for-solo display replaces the start
    // button. In every other case the start button is shown, which also arms the idle kick timer.
    if (app->IsRoomOptionB02() && !(state && state->IsPlaying()))
        ShowWaitSolo();
    else
        ShowStartButton();
}

void CardTableView::RefreshSeatedBoards()
{
    // After binding, this runs OnRoundStart, which lays out the seat cards, starts the turn clock
    // and, for a seated player, sends the present message.
    BindOccupiedBoards();
    OnRoundStart();
}

void CardTableView::OnPlayerEnter(engine::MessageWord record)
{
    // The message word carries a PlayerRecord. A null record, or a chair without a board, changes
    // nothing.
    if (const auto* player = engine::FromWord<const frame::PlayerRecord>(record))
        if (CardPlayerBoard* board = GetChairBoard(player->Chair()))
            board->UpdatePlayer(player->Chair());
}

void CardTableView::OnPlayerLeave(engine::MessageWord record)
{
    if (const auto* player = engine::FromWord<const frame::PlayerRecord>(record))
        if (CardPlayerBoard* board = GetChairBoard(player->Chair()))
            board->ClearPlayer();
}

void CardTableView::OnPlayerStarted(int chair)
{
    const CardGameApp* app = GetApp();
    // Match mode shows no start notices, and an out-of-range chair is dropped before any board is
    // looked up.
    if (!app || app->IsMatchMode() || !IsTableChair(chair))
        return;
    // Our own start gets the ready mark but no chat line.
    if (chair != OwnChair())
        AddChatLine(frame::FormatLine("<c=%d> %s 已经开始\r\n", 0x808080, app->GetChairDisplayName(chair).c_str()));
    if (CardPlayerBoard* board = GetChairBoard(chair))
        board->ShowReady();
}

// 211430 as received: +4 the chair whose portrait changed.
void CardTableView::OnPlayerNotice(const uint8_t* data, size_t size)
{
    // The chair is read from offset 4. The board is used only when the body reaches 8 bytes, so a
    // shorter body does nothing even if the chair it read is valid.
    const frame::WireReader reader(data, size);
    const int chair = reader.Int(4);
    CardPlayerBoard* board = reader.Has(8) && IsTableChair(chair) ? GetChairBoard(chair) : nullptr;
    if (!board)
        return;
    const GameState* state = GetGameState();
    const bool playing = state && state->IsPlaying();
    // The second flag is true only outside a game. In that case the start button and the wait
    // display are also placed again.
    board->Refresh(true, !playing);
    PlayTableSound("Snd_msg");
    if (!playing) {
        PlaceStartButton();
        PlaceWaitSolo();
    }
}

// ---- start and waiting ------------------------------------------------------------------------

void CardTableView::OnWaitSolo()
{
    // Ready marks are hidden on every counted board before the wait display appears.
    ForEachBoard(&CardPlayerBoard::HideReady);
    ShowWaitSolo();
}

void CardTableView::ShowWaitSolo()
{
    const GameState* state = GetGameState();
    // Nothing is shown while a game is playing or when MakeWaitSolo fails. Placing the display
    // before Show makes it appear at its computed place.
    if (state && state->IsPlaying())
        return;
    if (!MakeWaitSolo())
        return;
    PlaceWaitSolo();
    m_waitSolo.Show();
}

void CardTableView::HideWaitSolo()
{
    m_waitSolo.Hide();
}

void CardTableView::ShowStartButton()
{
    PlaceStartButton();
    // Every path that shows the start button arms the idle kick timer: a refused checked start, a
    // change of table, closing the result panel and the board refresh.
    m_buttons.SetShown(kStartButton, true);
    StartIdleKickTimer();
}

void CardTableView::OnStartClicked()
{
    // The button is hidden and the auto-play pace restarted before the playing check, so a click
    // during a game has only these two effects.
    m_buttons.SetShown(kStartButton, false);
    m_autoPlay.RestartPace();
    const GameState* state = GetGameState();
    if (state && state->IsPlaying())
        return;
    // Cards and boards are reset, and then the ready marks of chairs the state already counts as
    // ready are restored.
    ResetCards();
    for (int chair = 0; chair < ChairCount(); ++chair)
        if (CardPlayerBoard* board = GetChairBoard(chair); board && state && state->IsChairReady(chair))
            board->ShowReady();
    CardGameApp* app = GetApp();
    GameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return;
    std::string text;
    // With both B40 and B80 set, the checked request is used. If it fails, the start button simply
    // returns, with no box and no window close.
    if (app->IsRoomOptionB40() && app->IsRoomOptionB80()) {
        if (!connection->RequestStartChecked(text))
            ShowStartButton();
        return;
    }
    // If a plain start is refused, OnStartRefused shows the returned text and then closes the main
    // window.
    if (!connection->RequestStart(text))
        OnStartRefused(text);
}

void CardTableView::OnStartRefused(const std::string& text)
{
    const CardGameApp* app = GetApp();
    // Without an application, or in a stand-alone application, no box opens and the window stays
    // open.
    if (!app || app->IsStandAlone())
        return;
    // The main window's box; the window closes once it is answered, and
    // the table goes on behind it until then.
    const platform::WindowHandle main = app->GetMainWindowHandle();
    // A missing main window object passes nullptr as the box's parent. The close still goes to the
    // handle captured above.
    engine::COrbitVaneWnd* window = app->GetMainWindow();
    platform::OpenMessageBox(window ? &window->GetWindow() : nullptr, text, app->GetGameName(),
        platform::kMbOk | platform::kMbIconInformation,
        [main](int) { platform::PostMessage(main, platform::kWmClose, 0, 0); });
}

void CardTableView::ContinueGame()
{
    const GameState* state = GetGameState();
    const CardGameApp* app = GetApp();
    // Nothing happens during a game or for a looker-on. In replay mode only the result panel
    // hides. Otherwise the full start-click path runs.
    if ((state && state->IsPlaying()) || IsLookerOn())
        return;
    m_resultPanel.Hide();
    if (app && app->IsReplayMode())
        return;
    ResetCards();
    OnStartClicked();
}

void CardTableView::CloseResultPanel()
{
    m_resultPanel.Hide();
    const GameState* state = GetGameState();
    const CardGameApp* app = GetApp();
    // The start button returns only for a seated player who is outside both a game and match mode.
    if (!(state && state->IsPlaying()) && !(app && app->IsMatchMode()) && !IsLookerOn())
        ShowStartButton();
}

void CardTableView::OnCheckResultClicked()
{
    m_resultPanel.Toggle();
}

void CardTableView::RequestChangeTable()
{
    CardGameApp* app = GetApp();
    // Changing table needs B40 and B80 without B02, the same pair that makes OnStartClicked use
    // the checked start.
    if (!app || !app->IsRoomOptionB40() || !app->IsRoomOptionB80() || app->IsRoomOptionB02())
        return;
    GameConnection* connection = app->GetConnection();
    std::string text;
    // A missing connection or a failed request leaves everything as it was. On success, board 0
    // loses its ready mark and the start button returns.
    if (!connection || !connection->ChangeTable(text))
        return;
    if (CardPlayerBoard* board = GetPlayerBoard(0))
        board->HideReady();
    ShowStartButton();
}

// The match ranking on the boards: our own entry alone while the ranking
// marks no promotions, else each table player's entry on that player's
// board.
void CardTableView::ShowMatchRanks()
{
    const CardGameApp* app = GetApp();
    if (!app)
        return;
    const frame::MatchRanking& ranking = app->GetMatchRanking();
    auto show = [&](CardPlayerBoard* board, const frame::MatchRankingEntry& entry) {
        if (board)
            board->RefreshText(entry.MatchScore(), ranking.PlayersLeft());
    };
    // Entry 0 goes onto board 0 without its user id being checked.
    if (ranking.PromotionMarking() == 0) {
        show(GetPlayerBoard(0), ranking.Entry(0));
        return;
    }
    // A negative player count counts as 0. The walk covers the smaller of the player count and the
    // ranking's entries, so 4 players with 3 entries shows 3.
    const size_t players = static_cast<size_t>(std::max(0, app->GetTablePlayerCount()));
    for (size_t i = 0; i < std::min(players, ranking.Count()); ++i) {
        const frame::MatchRankingEntry entry = ranking.Entry(i);
        const int position = ChairToView(app->GetUserChair(entry.UserId()));
        // The first entry whose user maps to no view position ends the walk, so no entry after it
        // is shown.
        if (position < 0)
            break;
        show(GetPlayerBoard(position), entry);
    }
}

// ---- the round --------------------------------------------------------------------------------

void CardTableView::ShowRoundHeader()
{
    // Character figures are hidden on every counted board before the round begins.
    ForEachBoard(&CardPlayerBoard::HideCharacterFigure);
    const CardGameApp* app = GetApp();
    const GameState* state = GetGameState();
    if (app && state && !app->IsReplayMode()) {
        // The round number comes from table word 32. The base amount comes from table word 36 in a
        // silver room and from table word 40 otherwise.
        const int round = state->GetTableWord32();
        std::string block = frame::FormatLine("\r\n<c=%d><size=16><第%d桌,第%d局>\r\n", 0xff0000, app->GetTableNo(), round);
        if (app->IsSilverRoom())
            block += frame::FormatLine("\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", round, state->GetTableWord36());
        else
            block += frame::FormatLine("\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", round, state->GetTableWord40());
        AddChatLine(block);
    }
    // Replay mode skips only the chat header. The round-state reset, info box, wait-display hide,
    // deal and ranking refresh run in every case.
    ResetRoundState();
    ShowInfoBox();
    HideWaitSolo();
    BeginDeal();
    RefreshAdvertRanking();
}

void CardTableView::ShowInfoBox()
{
    const CardGameApp* app = GetApp();
    if (app && app->IsMatchMode())
        ShowMatchInfoBox();
    else
        ShowGameInfoBox();
}

void CardTableView::RefreshAdvertRanking()
{
    const CardGameApp* app = GetApp();
    // The refresh happens only when the application has advert text and the bar found by name
    // implements PaneBarCalls.
    if (!app || app->GetAdvertText().empty())
        return;
    if (auto* bar = dynamic_cast<frame::PaneBarCalls*>(FindObjectByName(frame::kAdvertBarName)))
        bar->ClickPageElement("刷新排名");
}

void CardTableView::ResetRoundState()
{
    // From here on, ForEachBoard covers at most kMaxBoards positions, even at a table with more
    // chairs.
    m_boardCount = std::min(ChairCount(), kMaxBoards);
    Hand().ResetRoundState();
    m_autoPlay.NewRound();
    // The value -1 means no chair has played this round; SetTurn reads it when it asks the board
    // for the clock position.
    m_lastPlayChair = -1;
    m_lastPlay = table::PlayRecord();
    // Each sprite is reset and given its index as its order before the boards and the turn clock
    // reset.
    for (int i = 0; i < m_cardCount; ++i) {
        CardSprite* card = m_cards[static_cast<size_t>(i)];
        card->Reset();
        card->order = i;
        card->Update();
    }
    ForEachBoard(&CardPlayerBoard::ResetRound);
    m_turnClock.ResetRound();
}

// A running round has no start button: it would lie over the throw button
// of a player who entered the round without pressing it.
void CardTableView::OnDealFinished()
{
    m_buttons.SetShown(kStartButton, false);
    if (m_autoPlay.IsOn())
        if (CardPlayerBoard* board = GetPlayerBoard(0))
            board->SetAutoPlay(1);
    StartTurnClock();
    const GameState* state = GetGameState();
    const CardGameApp* app = GetApp();
    // Table word 56 chooses the turn's chair. Without a state chair 0 is used, and without an
    // application the turn gets 0 seconds.
    SetTurn(state ? state->GetTableWord56() : 0, app ? app->GetTurnSeconds() : 0);
    OnMyTurn();
    ShowPlayButtons(1);
    m_autoPlay.RestartPace();
}

void CardTableView::OnRoundStart()
{
    m_buttons.SetShown(kStartButton, false);
    ForEachBoard(&CardPlayerBoard::HideCharacterFigure);
    // Only a seated player announces its presence when the round starts.
    if (!IsLookerOn())
        SendTableMessage(kTableMsgPresent, nullptr, 0);
    for (int chair = 0; chair < ChairCount(); ++chair)
        LayoutSeatCards(chair);
    StartTurnClock();
    const GameState* state = GetGameState();
    const CardGameApp* app = GetApp();
    SetTurn(state ? state->GetTableWord56() : 0, app ? app->GetTurnSeconds() : 0);
    ShowInfoBox();
    // The hand is sorted by descending size before the play buttons are shown and our turn is
    // checked.
    SortHand(kSortBySizeDown);
    ShowPlayButtons(1);
    OnMyTurn();
    // Without a game state the offline marks are skipped, although everything above has already
    // run.
    if (!state)
        return;
    // Who dropped out before we came shows it; a looker-on has no chair of
    // its own to leave out.
    for (int chair = 0; chair < ChairCount(); ++chair) {
        CardPlayerBoard* board = GetChairBoard(chair);
        // Either kChairAway or kChairAway2 in the chair's status marks its board offline.
        if (board && (IsLookerOn() || chair != OwnChair()) && (state->GetChairStatus(chair) & (table::kChairAway | table::kChairAway2)))
            board->SetOffline(1);
    }
}

void CardTableView::ResetCards()
{
    for (int i = 0; i < m_cardCount; ++i) {
        CardSprite* card = m_cards[static_cast<size_t>(i)];
        // Every sprite is set to state 7 and redrawn; unlike ResetRoundState, order is left
        // unchanged.
        card->state = 7;
        card->Update();
    }
    ForEachBoard(&CardPlayerBoard::HideAnimation);
    ForEachBoard(&CardPlayerBoard::ResetRound);
    m_resultPanel.Hide();
    // Play buttons are hidden first, and then the option buttons are shown with flag 0.
    frame::GameFrame::HideFromScreen(m_infoBox.Canvas());
    HidePlayButtons();
    ShowPlayButtons(0);
    // Without a game frame, the match panels and the match result stay as they are.
    if (frame::GameFrame* main = GetGameFrame()) {
        main->HideMatchPanels();
        main->HideMatchResult();
    }
}

void CardTableView::OnRoundCleared()
{
    GameState* state = GetGameState();
    // A clear that arrives during a game is ignored entirely.
    if (state && state->IsPlaying())
        return;
    // The match panels waited for the table to clear.
    if (engine::EventSequencer* queue = GetViewEventQueue())
        queue->Next();
    if (state)
        state->ResetTable();
    ResetCards();
    CardGameApp* app = GetApp();
    if (!app)
        return;
    // Positions 1 up to the table player count are cleared through GetPlayerBoard, so position 0,
    // our own board, keeps its player.
    for (int chair = 1; chair < std::min(app->GetTablePlayerCount(), ChairCount()); ++chair)
        if (CardPlayerBoard* board = GetPlayerBoard(chair))
            board->ClearPlayer();
    // Only in match mode is request 201221 sent after the table clears.
    if (GameConnection* connection = app->IsMatchMode() ? app->GetConnection() : nullptr)
        connection->Request201221();
}

engine::EventSequencer* CardTableView::GetViewEventQueue() const
{
    const frame::GameFrame* main = GetGameFrame();
    const frame::MatchPanels* panels = main ? main->GetMatchPanels() : nullptr;
    // A missing frame, match panels or queue yields null, and OnRoundCleared then skips advancing
    // the queue.
    return panels ? panels->GetEventQueue() : nullptr;
}

void CardTableView::ShowGameInfoBox()
{
    const GameState* state = GetGameState();
    // Without a state, the game info box is passed std::nullopt in place of the base amount from
    // table word 40.
    m_infoBox.ShowGame(state ? std::optional<int>(state->GetTableWord40()) : std::nullopt);
}

void CardTableView::ShowMatchInfoBox()
{
    m_infoBox.ShowMatch(MatchLines());
}

void CardTableView::DrawMatchInfo(engine::CanvasObject& box, CardPoint titled, CardPoint plain) const
{
    TableInfoBox::DrawMatchLines(box, MatchLines(), titled, plain);
}

std::optional<MatchInfoLines> CardTableView::MatchLines() const
{
    const CardGameApp* app = GetApp();
    const GameState* state = GetGameState();
    // No lines are returned unless the application, the state and our own match seat all exist.
    // The round and base come from table words 32 and 40.
    if (!app || !state || !app->FindMatchSeat(app->GetUserId()))
        return std::nullopt;
    const frame::MatchRoomInfo& match = app->GetMatchRoomInfo();
    return MatchInfoLines { match.KindText(), match.Description(), state->GetTableWord32(), state->GetTableWord40() };
}

// ---- turns and the clock ------------------------------------------------------------------------

void CardTableView::SetTurn(int chair, int seconds)
{
    // An out-of-range chair changes nothing, not even the clock's seconds.
    if (!IsTableChair(chair))
        return;
    GameState* state = GetGameState();
    m_turnClock.ShowSeconds(seconds);
    const bool playPhase = state && (state->GetStatus() & table::kStatusPlayPhase) != 0;
    CardPoint at;
    // The clock moves only when it has digits and the board gives a position. The flag is true
    // outside the play phase or before any chair has played.
    if (m_turnClock.Digits() && GetBoardClockPosition(ChairToView(chair), !playPhase || m_lastPlayChair == -1, at)) {
        m_turnClock.MoveTo(at);
        m_turnClock.Redraw();
    }
    if (playPhase && state) {
        // Every chair from the last turn to the new one plays again; the
        // walk ends after one round whatever the state held.
        int c = state->GetTableWord56();
        // The walk starts from the previous turn in table word 56 and clears each chair PrevChair
        // reaches. The new chair is cleared too, because the check follows the clearing.
        for (int step = 0; step < ChairCount(); ++step) {
            c = PrevChair(c);
            ClearPlayedCards(c);
            if (c == chair)
                break;
        }
    }
    // Word 56 is updated only after the walk, which needed the previous turn.
    m_turnClock.SetSeatSeconds(chair, seconds);
    if (state)
        state->SetTableWord56(chair);
    const CardGameApp* app = GetApp();
    // Active marks go only to chairs below the table player count. Without an application, every
    // chair gets one.
    const int players = app ? std::min(app->GetTablePlayerCount(), ChairCount()) : ChairCount();
    for (int c = 0; c < players; ++c)
        if (CardPlayerBoard* board = GetChairBoard(c))
            board->SetActive(c == chair ? 1 : 0);
}

void CardTableView::OnTurn(const TurnNotice& turn)
{
    const CardGameApp* app = GetApp();
    // The notice's chair passes through PrevChair before SetTurn, so the turn goes to the chair
    // PrevChair returns for it.
    SetTurn(PrevChair(turn.chair), app ? app->GetTurnSeconds() : 0);
}

void CardTableView::OnTurnSync()
{
    const GameState* state = GetGameState();
    const CardGameApp* app = GetApp();
    // Without a state nothing happens, and OnMyTurn does not run.
    if (!state)
        return;
    SetTurn(state->GetTableWord56(), app ? app->GetTurnSeconds() : 0);
    OnMyTurn();
}

void CardTableView::OnMyTurn()
{
    const CardGameApp* app = GetApp();
    // Replay mode, another chair's turn or a looker-on shows no buttons and flashes no caption.
    if ((app && app->IsReplayMode()) || !IsOwnTurn() || IsLookerOn())
        return;
    platform::FlashMainWindowCaption();
    // The throw button is shown disabled, and UpdateThrowButton then decides whether the current
    // selection enables it.
    m_buttons.SetShown(kThrowButton, true);
    m_buttons.SetEnabled(kThrowButton, false);
    CardHand& hand = Hand();
    const TurnStart start = hand.CheckTurnStart();
    // When we lead, pass and hint are hidden and disabled, and every played card on the table is
    // cleared (-1).
    if (start == TurnStart::kLeading) {
        m_buttons.SetShown(kPassButton, false);
        m_buttons.SetShown(kHintButton, false);
        UpdateThrowButton();
        ClearPlayedCards(-1);
        m_buttons.SetEnabled(kPassButton, false);
        m_buttons.SetEnabled(kHintButton, false);
        return;
    }
    m_buttons.SetShown(kPassButton, true);
    m_buttons.SetShown(kHintButton, true);
    UpdateThrowButton();
    // kPassHintThenPass does both things: it plays the animation, and it queues the automatic pass
    // one second later.
    if (start == TurnStart::kShowPassHint || start == TurnStart::kPassHintThenPass)
        ShowPlayAnimation();
    if (start == TurnStart::kPassAutomatically || start == TurnStart::kPassHintThenPass) {
        const engine::EngineEvent pass(GetId(), EVT_AUTO_PASS, 0, 0);
        Delay(kAutoPassDelayMs, &pass);
    }
    m_buttons.SetEnabled(kPassButton, true);
    m_buttons.SetEnabled(kHintButton, true);
}

void CardTableView::ShowPlayButtons(int flag)
{
    const CardGameApp* app = GetApp();
    // Replay mode and rooms with B08 show no option buttons.
    if (app && (app->IsReplayMode() || app->IsRoomOptionB08()))
        return;
    m_buttons.ShowOptions(IsLookerOn(), flag != 0);
}

void CardTableView::StartTurnClock()
{
    // Starting the clock, like stopping it, turns off the auto-play button and board 0's mark.
    m_turnClock.Start();
    SetAutoPlayButton(false);
    if (CardPlayerBoard* board = GetPlayerBoard(0))
        board->SetAutoPlay(0);
}

void CardTableView::StopTurnClock()
{
    m_turnClock.Stop();
    SetAutoPlayButton(false);
    if (CardPlayerBoard* board = GetPlayerBoard(0))
        board->SetAutoPlay(0);
}

void CardTableView::OnClockTick()
{
    // One tick can return several steps at once. They are handled in a fixed order: timeout, then
    // the automatic move, then the timeout notice.
    const ClockStep step = m_turnClock.Tick(m_autoPlay.IsOn(), !IsLookerOn());
    if (step.turnTimeout)
        OnTurnTimeout();
    if (step.playForMe)
        PlayForMe();
    if (step.sendTimeoutNotice)
        SendTableMessage(kTableMsgTimeout, nullptr, 0);
}

// ---- table messages and automatic play --------------------------------------------------------

uint32_t CardTableView::SendTableMessage(int kind, const uint8_t* payload, uint32_t length)
{
    CardGameConnection* connection = GetCardConnection();
    // Without a card connection, kRequestFailed is returned and nothing is sent.
    return connection ? connection->SendTableMessage(kind, payload, length, false) : kRequestFailed;
}

void CardTableView::OnTableMessage(const TableMessage& message)
{
    // A show-cards message is routed by its cards. Any other message without a chair, or with a
    // kind not listed, is ignored.
    if (message.kind == kTableMsgShowCards) {
        if (message.shown)
            OnShowCards(*message.shown);
        return;
    }
    if (!message.chair)
        return;
    switch (message.kind) {
    case kTableMsgPlayerBack: OnPlayerBack(*message.chair); break;
    case kTableMsgAutoPlayOn: OnAutoPlayOn(*message.chair); break;
    case kTableMsgAutoPlayOff: OnAutoPlayOff(*message.chair); break;
    default: break;
    }
}

void CardTableView::OnAutoPlayClicked()
{
    // A positive wait blocks the request and reports the remaining seconds, and nothing is sent.
    if (const int wait = m_autoPlay.SecondsBeforeClick(); wait > 0) {
        AddChatLine(frame::FormatLine(" <z=qh系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n", wait));
        return;
    }
    // The payload is our chair as a 4-byte little-endian word. It asks for the opposite of the
    // current auto-play state.
    uint8_t chair[4];
    frame::StoreLe32(chair, static_cast<uint32_t>(OwnChair()));
    SendTableMessage(m_autoPlay.IsOn() ? kTableMsgAutoPlayOff : kTableMsgAutoPlayOn, chair, sizeof chair);
}

void CardTableView::SetAutoPlayButton(bool on)
{
    // The state is set before the visuals. Replay mode skips the frame's animation, and the
    // picture changes only when the lookup found a record.
    m_autoPlay.Set(on);
    const CardGameApp* app = GetApp();
    if (!app || !app->IsReplayMode())
        ShowMainAutoPlay(on);
    if (engine::ImageButton* button = m_buttons.Get(kAutoPlayButton)) {
        engine::PictureDesc picture;
        LookupPicture(&picture, on ? "btn_CancelAutoPlay" : "btn_AutoPlay", 0);
        if (picture.record)
            button->SetPicture(picture, false);
        button->Invalidate();
    }
}

void CardTableView::OnAutoPlayOn(int chair)
{
    if (!IsTableChair(chair))
        return;
    // Only our own seat, and only when not looking on, changes the button and adds the chat line.
    // The chair's board mark changes in every case.
    if (chair == OwnChair() && !IsLookerOn()) {
        SetAutoPlayButton(true);
        AddChatLine(" <m=qh系统通知> #r游戏托管已启动,单击鼠标解除!\r\n");
    }
    if (CardPlayerBoard* board = GetChairBoard(chair))
        board->SetAutoPlay(1);
}

void CardTableView::OnAutoPlayOff(int chair)
{
    if (!IsTableChair(chair))
        return;
    if (chair == OwnChair() && !IsLookerOn()) {
        // SwitchedOff runs before the button change, which also calls Set(false) on the auto-play
        // state.
        m_autoPlay.SwitchedOff();
        SetAutoPlayButton(false);
        AddChatLine(" <z=qh系统通知> #b游戏托管已解除!\r\n");
    }
    if (CardPlayerBoard* board = GetChairBoard(chair))
        board->SetAutoPlay(0);
}

// A seated player's own turn while the play buttons are up (a game without
// a throw button moves all the same).
bool CardTableView::MayMoveForMe() const
{
    return !IsLookerOn() && IsOwnTurn() && m_buttons.IsThrowShown();
}

void CardTableView::OnTurnTimeout()
{
    // A timeout moves for us only when PaceSecond also agrees, and PlayForMe then checks again.
    if (MayMoveForMe() && m_autoPlay.PaceSecond())
        PlayForMe();
}

void CardTableView::PlayForMe()
{
    if (!MayMoveForMe())
        return;
    // The state is read before the move. A move made while auto-play was off then asks for
    // auto-play on, unless SecondsBeforeClick blocks it.
    const bool wasOn = m_autoPlay.IsOn();
    if (Hand().PlayForMe() == AutoMove::kThrow)
        SelectAndThrow();
    else
        OnPassClicked();
    if (!wasOn)
        OnAutoPlayClicked();
}

// The automatic move throws what the hand selected even while the throw
// button waits for the player's own selection.
void CardTableView::SelectAndThrow()
{
    // If the hand selected nothing, nothing happens and the buttons stay.
    const std::vector<int> ids = Hand().GetThrowCards();
    if (ids.empty())
        return;
    HidePlayButtons();
    SendThrow(ids.data(), static_cast<int>(ids.size()));
}

// ---- offline and return -------------------------------------------------------------------------

void CardTableView::OnPlayerOffline(int userId)
{
    const CardGameApp* app = GetApp();
    // A user who is not seated at the table is ignored.
    if (!app || !app->IsSeatedUser(userId))
        return;
    const int chair = app->GetUserChair(userId);
    // Our own offline notice is answered with a present message, and no chat line or mark is
    // shown.
    if (chair == OwnChair() && !IsLookerOn()) {
        SendTableMessage(kTableMsgPresent, nullptr, 0);
        return;
    }
    AddChatLine(frame::FormatLine(" <z=qh系统通知> <c=%d>%s掉线了!\r\n", 0x4b967d, app->GetChairName(chair).c_str()));
    if (CardPlayerBoard* board = GetChairBoard(chair))
        board->SetOffline(1);
}

void CardTableView::OnPlayerBack(int chair)
{
    CardPlayerBoard* board = IsTableChair(chair) ? GetChairBoard(chair) : nullptr;
    const CardGameApp* app = GetApp();
    // Only a board that is marked offline produces the return notice, so a second return for the
    // same chair is ignored.
    if (!board || !board->IsOffline() || !app)
        return;
    AddChatLine(frame::FormatLine(" <z=qh系统通知> <c=%d>%s重新回到了游戏!\r\n", GetIntProperty(kPropNoticeChatColour),
        app->GetChairName(chair).c_str()));
    board->SetOffline(0);
    const GameState* state = GetGameState();
    // The clock is told whether the returning chair holds the current turn, read from word 56.
    m_turnClock.Reappear(chair, state && state->GetTableWord56() == chair);
}

// ---- card viewing ---------------------------------------------------------------------------------

void CardTableView::AskViewCards()
{
    const CardGameApp* app = GetApp();
    const GameState* state = GetGameState();
    // Only a looker-on may ask, only during a game and only outside B08 rooms.
    if (!app || !IsLookerOn() || app->IsRoomOptionB08() || !state || !state->IsPlaying())
        return;
    CardGameConnection* connection = GetCardConnection();
    if (!connection || !connection->SendViewCardsRequest())
        return;
    PlayTableSound("SndHitButton");
    // After a successful send, the button is disabled and its pending actions are cancelled, so a
    // single enable event re-enables it after the pause.
    if (engine::ImageButton* ask = m_buttons.Get(kAskViewButton)) {
        ask->SetEnabled(false);
        CancelActionsOf(ask->GetId());
        const engine::EngineEvent enable(ask->GetId(), engine::EVT_ENABLED, 0, 0);
        Delay(kAskViewPauseMs, &enable);
    }
    AddChatLine(frame::FormatLine(" <c=%d>请求%s给我看牌\r\n", 0x2c5858, app->GetChairDisplayName(OwnChair()).c_str()));
}

void CardTableView::OnViewCardsRequest(const ViewCardsRequest& request)
{
    ShowViewCardsRequestBox(request.requester);
}

engine::EngineObject* CardTableView::ShowViewCardsRequestBox(int requester)
{
    const CardGameApp* app = GetApp();
    const frame::PlayerRecord* player = app ? app->FindPlayer(requester) : nullptr;
    // An unknown requester opens no box, and null is returned.
    if (!player)
        return nullptr;
    const std::string head = frame::GetCharacterImageName(player->Figure(), 1);
    // Both answers come back to this view as EVT_ANSWER_VIEW_CARDS, carrying the requester and 1
    // or 0 as the two words AnswerViewCards takes.
    const engine::EngineEvent allow(GetId(), EVT_ANSWER_VIEW_CARDS, requester, 1);
    const engine::EngineEvent refuse(GetId(), EVT_ANSWER_VIEW_CARDS, requester, 0);
    const CardArea a = TableArea();
    frame::ViewCardsRequestBox* box = frame::OpenViewCardsRequestBox(*this, player->Name(), head, allow, refuse,
        a.left + a.width / 2, a.top + a.height / 2);
    if (frame::GameFrame* main = GetGameFrame(); box && main)
        main->SlideInPopup(box);
    return box;
}

void CardTableView::ShowMainAutoPlay(bool on)
{
    if (frame::GameFrame* main = GetGameFrame())
        main->ShowAutoPlayAnimation(on);
}

// The answer is shown as the server would relay it, but only once it left.
void CardTableView::AnswerViewCards(engine::MessageWord requester, engine::MessageWord allow)
{
    CardGameApp* app = GetApp();
    GameConnection* connection = app ? app->GetConnection() : nullptr;
    // Any nonzero allow word counts as allowing.
    const int asking = static_cast<int>(requester);
    const int allowed = allow ? 1 : 0;
    // When the permission fails to send, no answer is shown locally.
    if (!connection || !connection->SetViewCardsPermission(asking, allowed))
        return;
    ViewCardsAnswer answer;
    answer.userId = app->GetUserId();
    answer.chair = app->GetChair();
    answer.requester = asking;
    answer.allowed = allowed != 0;
    OnViewCardsAnswer(answer);
}

void CardTableView::OnViewCardsAnswer(const ViewCardsAnswer& answer)
{
    const CardGameApp* app = GetApp();
    if (!app)
        return;
    AddChatLine(frame::FormatLine(" <c=%d>%s%s%s看牌 \r\n", 0x2c5858, app->GetUserName(answer.userId).c_str(),
        answer.allowed ? "允许" : "禁止", app->GetUserName(answer.requester).c_str()));
    // Shown cards are hidden only when all of these hold: the answer refuses, we are a looker-on,
    // the answering chair is ours, the requester is us, and the hand has a marked card.
    if (answer.allowed || !IsLookerOn() || answer.chair != OwnChair() || answer.requester != app->GetUserId())
        return;
    if (Hand().HasMarkedCard())
        Hand().HideShownCards();
}

void CardTableView::OnShowCards(const ShownCards& shown)
{
    const int chair = shown.chair;
    // The notice's cards replace the seat cards of its chair. When those are our chair's cards and
    // we are looking on, the ask button goes away.
    Hand().SetSeatCards(chair, shown.cards.data(), static_cast<int>(shown.cards.size()));
    LayoutSeatCards(chair);
    if (IsLookerOn() && chair == OwnChair())
        m_buttons.SetShown(kAskViewButton, false);
}

void CardTableView::ApplySoundSettings()
{
    const CardGameApp* app = GetApp();
    // Sound is muted only when an application exists and has sound off; without an application it
    // stays unmuted.
    SetMute(app && !app->IsSoundOn() ? 1 : 0);
}

// ---- replay recording ---------------------------------------------------------------------------

void CardTableView::OnServerNotify(uint32_t id, const uint8_t* body, size_t length)
{
    // Recording needs both a recorder implementing TableRecorderCalls and an application. Match
    // mode picks which ids are recorded.
    auto* recorder = dynamic_cast<TableRecorderCalls*>(GetReplayRecorder());
    const CardGameApp* app = GetApp();
    if (!recorder || !app)
        return;
    if (app->IsMatchMode())
        RecordMatchNotification(*recorder, id, body, length);
    else
        RecordTableNotification(*recorder, id, body, length);
}

void CardTableView::RecordTableNotification(TableRecorderCalls& recorder, uint32_t id, const uint8_t* body,
    size_t length)
{
    // Either id starts a fresh replay, even in the middle of one.
    if (id == kNotifyGameStart || id == kNotifyTableSnapshot) {
        recorder.StartReplay();
        recorder.RecordNotification(id, body, length);
        return;
    }
    // Every other id is recorded only while a replay is running.
    if (!recorder.RecordingNow())
        return;
    switch (id) {
    case kNotifyGameEnd: {
        recorder.RecordNotification(id, body, length);
        BeforeReplaySave();
        const std::string path = recorder.SaveReplay();
        if (path.empty())
            return;
        // The folder is the text before the last slash or backslash, so "replays\r1.rep" gives
        // "replays". A path without either separator is shown whole.
        const size_t slash = path.find_last_of("\\/");
        const std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
        AddChatLine(frame::FormatLine(" <z=qh系统通知><c=255> 游戏录像已保存到<url_text=%s,录像目录><c=255>\r\n", folder.c_str()));
        break;
    }
    // Besides the game end, only table messages, passes and throws are kept.
    case kNotifyTableMessage:
    case kNotifyPassed:
    case kNotifyCardsThrown: recorder.RecordNotification(id, body, length); break;
    default: break;
    }
}

void CardTableView::RecordMatchNotification(TableRecorderCalls& recorder, uint32_t id, const uint8_t* body,
    size_t length)
{
    if (id == kNotifyMatchRoundStart) {
        recorder.StartReplay();
        return;
    }
    // Records before a replay began belong to no replay.
    if (!recorder.RecordingNow())
        return;
    switch (id) {
    case kNotifyGameEnd:
        recorder.RecordNotification(id, body, length);
        BeforeReplaySave();
        // The saved path is not reported in match mode.
        recorder.SaveReplay();
        break;
    // Game start here adds to a running replay rather than starting one.
    case kNotifyGameStart:
    case kNotifyMatchRoundInfo:
    case kNotifyTableMessage: recorder.RecordNotification(id, body, length); break;
    default: break;
    }
}

} // namespace cards
