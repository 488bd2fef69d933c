#include "game/FriendTableView.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/WireReader.h"
#include "cards/CardGameApp.h"
#include "game/FriendCardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendHand.h"
#include "game/FriendPlayerBoard.h"
#include "game/FriendRules.h"
#include "game/FriendTableText.h"
#include "cards/TableRecorder.h"
#include "frame/ui/ReplayRecorder.h"
#include "game/GameSettings.h"
#include "table/FriendRecords.h"
#include "table/GameTable.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace game {
using namespace cards;

namespace {

using TS = table::FriendTableState;

constexpr int kAutoPlayFlag = 0x10;
constexpr int kMatchInfoBoxSize = 150;

constexpr uint32_t kRestoreLink = 0x180A2;
constexpr uint32_t kSloganLink = 0x1980A2;
constexpr int kWideTable = 1200;

struct GameButtonSpec {
    FriendTableView::GameButton which;
    const char* picture;
    int code;
    const char* toolTip;
};

constexpr GameButtonSpec kArrangeButtons[] = {
    { FriendTableView::kArrangeButton, "btn_SortCustomer", EVT_ARRANGE_SELECTED, "选牌放左边" },
    { FriendTableView::kRestoreButton, "btn_CancelCustomer", EVT_RESTORE_ARRANGEMENT, "理牌恢复" },
    { FriendTableView::kBonusViewButton, "觅友", EVT_SHOW_BONUS_FRAMES, "查看觅友" },
};

// A chair's status word (auto play, offline); 0 outside the eight words.
int ChairStatus(const TS& state, int chair)
{
    return chair >= 0 && chair < static_cast<int>(std::size(state.chairFlags)) ? state.chairFlags[chair] : 0;
}

void Place(engine::EngineObject* object, int x, int y)
{
    if (object) {
        object->MoveTo(x, y);
        object->Invalidate();
    }
}

} // namespace

FriendTableView::FriendTableView()
    : m_marquee(TableHost())
{
    ClockPart().SetRule(m_clockRule);
}

FriendTableView::~FriendTableView() = default;

// ---- construction --------------------------------------------------------------------

int FriendTableView::OnCreate()
{
    CardTableView::OnCreate();
    const CardGameApp* app = GetApp();
    if (!app || !app->IsReplayMode()) {
        m_gameButtons[kCardCounterButton] = CreateImageButton("btn_Cardmaster", EVT_TOGGLE_CARD_COUNTER, "记牌器", true);
        m_cardCounter = static_cast<CardCounterPanel*>(RegisterObject(std::make_unique<CardCounterPanel>(m_counterSeats)));
        // Opened by its button.
        if (m_cardCounter)
            m_cardCounter->Hide();
    }
    // At a table the card counter's and the bonus frames' buttons come with
    // the play buttons (ShowPlayButtons), not before; a replay keeps the
    // bonus frames' button throughout.
    if (!app || !app->IsReplayMode()) {
        SetShown(m_gameButtons[kCardCounterButton], false);
        SetShown(m_gameButtons[kBonusViewButton], false);
    }
    if (IsLookerOn())
        SetShown(GetButtons().Get(kStartButton), false);
    CreateReplayRecorder();
    m_marquee.Create(800, 21, 14, 400);
    engine::PictureDesc slogan;
    LookupPicture(&slogan, "slogan", 0);
    m_slogan = CreateSprite(slogan);
    if (engine::ImageButton* start = GetButtons().Get(kStartButton); m_slogan && start) {
        m_slogan->MoveTo(start->GetX(), start->GetY() + start->GetHeight() + 10);
        start->AddChild(m_slogan, kSloganLink);
    }
    UpdateArrangeButtons();
    return 0;
}

void FriendTableView::CreateClock()
{
    CardTableView::CreateClock();
    if (!m_bigClock) {
        m_bigClock = static_cast<engine::ImageNumber*>(RegisterObject(std::make_unique<engine::ImageNumber>()));
        if (m_bigClock) {
            m_bigClock->CreateDigits("digiti_Clock_Big", 2);
            m_bigClock->SetZ(kTableDigitDepth);
            m_bigClock->Hide();
            m_bigClock->Invalidate();
        }
    }
    ChooseClock();
}

void FriendTableView::ChooseClock()
{
    const bool wide = TableArea().width > kWideTable && m_bigClock;
    m_clockInUse = wide ? m_bigClock : GetClock().Digits();
}

void FriendTableView::CreateScorePens()
{
    CardTableView::CreateScorePens();
    if (!m_turnScore) {
        m_turnScore = static_cast<engine::ImageNumber*>(RegisterObject(std::make_unique<engine::ImageNumber>()));
        if (m_turnScore) {
            m_turnScore->CreateDigits("digit_turnScore", 4);
            m_turnScore->Invalidate();
        }
    }
    if (!m_settingsPanel) {
        m_settingsPanel = RegisterObject(std::make_unique<GameSettingsPanel>(dynamic_cast<GameSettingsHost*>(GetApp())));
        if (m_settingsPanel)
            m_settingsPanel->Hide();
    }
    m_fireworks.Create();
}

void FriendTableView::CreateBoards(int /*count*/)
{
    CardTableView::CreateBoards(kGameSeats);
}

std::unique_ptr<CardPlayerBoard> FriendTableView::MakePlayerBoard(int position, CardArea table) const
{
    return std::make_unique<FriendPlayerBoard>(position, table);
}

std::unique_ptr<CardHand> FriendTableView::MakeHand(CardHandHost& host) const
{
    return std::make_unique<FriendHand>(host);
}

void FriendTableView::LayoutPlayerBoards()
{
    CardTableView::LayoutPlayerBoards();
    for (int chair = 0; chair < kGameSeats; ++chair)
        LayoutDealtCards(chair);
}

bool FriendTableView::GetBoardClockPosition(int position, bool noLastPlay, CardPoint& out) const
{
    if (!CardTableView::GetBoardClockPosition(position, noLastPlay, out))
        return false;
    // Beside the own board the clock stands in the row of the play buttons.
    if (const engine::ImageButton* pass = GetButtons().Get(kPassButton); position == 0 && pass)
        out.y = static_cast<int>(pass->GetY());
    return true;
}

std::unique_ptr<CardSprite> FriendTableView::MakeCard() const
{
    return std::make_unique<FriendCardSprite>();
}

void FriendTableView::CreateCards()
{
    CardTableView::CreateCards();
    for (int i = 0; i < kGameCards; ++i)
        if (CardSprite* card = GetCard(i)) {
            m_gameCards[static_cast<size_t>(i)] = dynamic_cast<FriendCardSprite*>(card);
            card->Invalidate();
        }
    if (!m_reveal.FlipCard()) {
        auto* flip = static_cast<FriendCardSprite*>(RegisterObject(std::make_unique<FriendCardSprite>()));
        if (flip) {
            flip->state = kCardHidden;
            flip->Hide();
        }
        m_reveal.SetFlipCard(flip);
    }
}

void FriendTableView::CreateButtons()
{
    CardTableView::CreateButtons();
    for (const GameButtonSpec& spec : kArrangeButtons)
        if (!m_gameButtons[spec.which])
            m_gameButtons[spec.which] = CreateImageButton(spec.picture, spec.code, spec.toolTip, true);
    if (m_gameButtons[kArrangeButton] && m_gameButtons[kRestoreButton])
        m_gameButtons[kArrangeButton]->AddChild(m_gameButtons[kRestoreButton], kRestoreLink);
}

// ---- events ----------------------------------------------------------------------------

int FriendTableView::OnEvent(const engine::EngineEvent& event)
{
    const int param = event.ParamInt();
    switch (event.code) {
    case EVT_OPEN_SETTINGS:
        if (m_settingsPanel) {
            if (m_settingsPanel->IsShown()) {
                m_settingsPanel->Hide();
            } else {
                m_settingsPanel->SetZ(kSettingsPanelDepth);
                m_settingsPanel->Show();
            }
            m_settingsPanel->Invalidate();
        }
        break;
    case EVT_DEAL_STEP: DealSteps(param); break;
    case EVT_TOGGLE_CARD_COUNTER: ToggleCardCounter(); break;
    case EVT_BEGIN_PLAY:
        m_deal.PlayFired();
        BeginPlay();
        break;
    case EVT_SEAT_CHAT_ENDED: m_seatChat.OnTextEnded(param); break;
    case EVT_DEAL_END:
        m_deal.EndFired();
        EndDeal();
        break;
    case EVT_FIREWORKS_ENDED: m_fireworks.OnEnded(); break;
    case EVT_SEAT_EMOTICON_ENDED: m_seatChat.OnEmoticonEnded(param); break;
    case EVT_CLOCK_WATCHDOG: OnClockWatchdogTick(); break;
    case EVT_ARRANGE_SELECTED: ArrangeSelected(); break;
    case EVT_RESTORE_ARRANGEMENT: RestoreArrangement(); break;
    case EVT_SHOW_BONUS_FRAMES: ShowBonusFrames(); break;
    case EVT_HIDE_BONUS_FRAMES: HideBonusFrames(); break;
    case EVT_READY_COUNTDOWN: OnReadyCountdownTick(); break;
    case EVT_MARQUEE_STEP: m_marquee.Step(); break;
    default: return CardTableView::OnEvent(event);
    }
    return 1;
}

void FriendTableView::OnTableArranged()
{
    CardTableView::OnTableArranged();
    if (m_cardCounter)
        m_cardCounter->RefreshMenuNames();
    const CardArea a = TableArea();
    for (int position = 0; position < SeatChat::kSeats; ++position)
        PlaceSeatChat(position, a.width, a.height);
}

void FriendTableView::OnRefresh()
{
    CardTableView::OnRefresh();
    RestoreReplayTable();
    BindOwnBoard(MyChair());
}

std::unique_ptr<engine::EngineObject> FriendTableView::MakeReplayRecorder(bool matchMode)
{
    CardGameApp* app = GetApp();
    return app ? MakeTableRecorder(*app, matchMode) : nullptr;
}

void FriendTableView::SetReplayMaxGap(engine::EngineObject* recorder, uint32_t ms)
{
    frame::SetReplayMaxGap(recorder, ms);
}

void FriendTableView::OpenReplayFile(engine::EngineObject* recorder, const std::string& path)
{
    if (auto* panel = dynamic_cast<frame::ReplayPanel*>(recorder))
        panel->OpenFile(path);
}

void FriendTableView::RestoreReplayTable()
{
    // The replay's header names the game, the recording user and chair;
    // its table block the round, banker, base score and base silver.
    CardGameApp* app = GetApp();
    const auto* panel = dynamic_cast<const frame::ReplayPanel*>(GetReplayRecorder());
    FriendGameData* data = GetGameData();
    if (!app || !app->IsReplayMode() || !panel)
        return;
    const std::span<const uint8_t> header = panel->GetHeader();
    const frame::WireReader head(header.data(), header.size());
    if (head.Has(76)) {
        frame::HallLaunchArgs& args = app->GetHallArgs();
        args.gameId = head.Int(16);
        args.userId = head.Int(68);
        args.chair = head.Int(72);
        args.lookOn = 0;
        args.reenter = 0;
        args.serverHost = "127.0.0.1";
        args.title = "觅友";
    }
    const std::span<const uint8_t> block = panel->GetTableBlock();
    const frame::WireReader table(block.data(), block.size());
    if (data && table.Has(64)) {
        table::FriendStartInfo& header = data->GetTableState().header;
        header.roundCount = table.Int(28);
        header.banker = table.Int(32);
        header.baseScore = table.Int(56);
        header.baseSilver = table.Int(60);
    }
    for (int chair = 0; chair < kGameSeats; ++chair)
        if (FriendPlayerBoard* board = GetGameChairBoard(chair)) {
            board->SetSeat(ChairToView(chair));
            board->UpdatePlayer(chair);
            // The file's first record already began the round, whose header
            // put the figures away; binding the seats again must not bring
            // them back over the dealt hands.
            if (data && data->IsPlaying())
                board->HideCharacterFigure();
        }
}

bool FriendTableView::ShowReplayHands()
{
    // The replay's snapshot holds each chair's 27 dealt ids (108 bytes a
    // chair); the hands are shown face up and playback pauses on them.
    const CardGameApp* app = GetApp();
    auto* panel = dynamic_cast<frame::ReplayPanel*>(GetReplayRecorder());
    if (!app || !app->IsReplayMode() || !panel)
        return false;
    const std::span<const uint8_t> snapshot = panel->GetSnapshot();
    const frame::WireReader reader(snapshot.data(), snapshot.size());
    for (int chair = 0; chair < kGameSeats; ++chair) {
        const size_t at = 108 * static_cast<size_t>(chair);
        if (!reader.Has(at, 108))
            break;
        int ids[table::kFriendHandSize];
        for (int i = 0; i < table::kFriendHandSize; ++i)
            ids[i] = reader.Int(at + 4 * static_cast<size_t>(i));
        Hand().SetSeatCards(chair, ids, table::kFriendHandSize);
        LayoutDealtCards(chair);
    }
    panel->OnDealShown();
    return true;
}

// ---- layout ------------------------------------------------------------------------------

void FriendTableView::LoadCardBackSizes()
{
    CardTableView::LoadCardBackSizes();
    const int sizeClass = FriendSizeClassForWidth(TableArea().width);
    engine::PictureDesc big;
    LookupPicture(&big, CardPictureName(false, FriendBigSizePart(sizeClass)), 0);
    SetIntProperty(kPropBigCardWidth, big.width);
    SetIntProperty(kPropBigCardHeight, big.height);
    engine::PictureDesc small;
    LookupPicture(&small, CardPictureName(false, FriendSmallSizePart(sizeClass)), 0);
    SetIntProperty(kPropSmallCardWidth, small.width);
    SetIntProperty(kPropSmallCardHeight, small.height);
}

void FriendTableView::OnRectChanged()
{
    const CardArea a = TableArea();
    const bool framesShown = m_bonusFrames.AnyShown();
    CardTableView::OnRectChanged();
    if (framesShown)
        m_bonusFrames.ShowAll(TableState(), BonusFramePlaces());
    Place(m_settingsPanel, a.left + a.width / 2, a.top + a.height / 2);
    PlacePlayButtons(a);
    PlaceClockInUse(a);
    PlaceGameButton(kArrangeButton, a.left + a.width - 30, a.top + a.height - 74);
    PlaceGameButton(kBonusViewButton, a.left + a.width - 30, a.top + a.height - 47);
    PlaceGameButton(kCardCounterButton, a.left + a.width - 197, a.top + a.height - 17);
    // A looker-on's ask-to-view button, in the corner a player's
    // automatic-play button takes, stands 45 pixels in.
    Place(GetButtons().Get(kAskViewButton), a.left + 45, a.top + a.height - 20);
    engine::ImageButton* hint = GetButtons().Get(kHintButton);
    if (GetPassHint() && hint)
        Place(GetPassHint(), static_cast<int>(hint->GetX()), static_cast<int>(hint->GetY()) + 28);
    Place(m_turnScore, a.width - 5, a.top + 30);
    // The information box stands in the table's top-left corner.
    if (engine::EngineObject* box = GetTableInfoBox().Canvas())
        Place(box, a.left + static_cast<int>(box->GetWidth()) / 2, a.top + static_cast<int>(box->GetHeight()) / 2);
    if (m_cardCounter)
        m_cardCounter->PlaceAll();
    if (m_reveal.IsFlipCardShown())
        PlaceFlipCard();
    m_marquee.OnResize();
    RedrawAll();
}

void FriendTableView::PlaceWaitSolo()
{
    // The waiting animation stands where the result panel shows, at the
    // table's centre, from its first showing on.
    const CardArea a = TableArea();
    Place(GetWaitSoloAnimation().Sprite(), a.left + a.width / 2, a.top + a.height / 2);
}

void FriendTableView::PlaceGameButton(GameButton which, int x, int y)
{
    Place(m_gameButtons[which], x, y);
}

void FriendTableView::PlacePlayButtons(const CardArea& a)
{
    engine::ImageButton* pass = GetButtons().Get(kPassButton);
    if (!pass)
        return;
    const int y = static_cast<int>(pass->GetY());
    const int cx = a.left + a.width / 2;
    Place(GetButtons().Get(kHintButton), cx, y);
    Place(GetButtons().Get(kThrowButton), GetLastPlayChair() != -1 ? cx + 80 : cx, y);
}

void FriendTableView::PlaceClockInUse(const CardArea& a)
{
    engine::ImageNumber* small = GetClock().Digits();
    engine::ImageNumber* old = m_clockInUse;
    if (old) {
        if (small && small != old)
            small->SetValue(old->GetValue());
        if (m_bigClock && m_bigClock != old)
            m_bigClock->SetValue(old->GetValue());
    }
    ChooseClock();
    if (old && m_clockInUse && old != m_clockInUse) {
        SetShown(m_clockInUse, old->IsShown());
        SetShown(old, false);
    }
    (void)a;
    if (!m_clockInUse)
        return;
    const engine::ImageButton* start = GetButtons().Get(kStartButton);
    const FriendGameData* data = GetGameData();
    if (m_readyCountdown.IsRunning() && start && data && !data->IsChairReady(MyChair())) {
        Place(m_clockInUse, static_cast<int>(start->GetX()), static_cast<int>(start->GetY()) - 45);
        return;
    }
    CardPoint at;
    if (data && GetBoardClockPosition(ChairToView(data->GetTableWord56()), GetLastPlayChair() == -1, at))
        Place(m_clockInUse, at.x, at.y);
}

// ---- card counter and hand arrangement ---------------------------------------------------

void FriendTableView::ToggleCardCounter()
{
    if (!m_cardCounter)
        return;
    if (m_cardCounter->IsShown()) {
        SetShown(m_cardCounter, false);
        return;
    }
    const CardArea a = TableArea();
    const engine::ImageButton* button = m_gameButtons[kCardCounterButton];
    const int buttonHeight = button ? static_cast<int>(button->GetHeight()) : 0;
    const int w = static_cast<int>(m_cardCounter->GetWidth());
    const int h = static_cast<int>(m_cardCounter->GetHeight());
    m_cardCounter->MoveTo(a.left + a.width - w / 2, a.top + a.height - buttonHeight - h / 2);
    m_cardCounter->Redraw();
    SetShown(m_cardCounter, true);
}

void FriendTableView::UpdateArrangeButtons()
{
    if (IsLookerOn())
        return;
    int held = 0;
    int selected = 0;
    for (const FriendCardSprite* card : m_gameCards)
        if (card && card->state == kCardInHand && card->ownerChair == MyChair()) {
            ++held;
            selected += card->selected != 0;
        }
    SetShown(m_gameButtons[kArrangeButton], held > 0 && selected > 0);
    SetShown(m_gameButtons[kRestoreButton], held > 0 && selected == 0);
}

void FriendTableView::ArrangeSelected()
{
    std::vector<FriendCardSprite*> hand;
    for (FriendCardSprite* card : m_gameCards)
        if (card && card->state == kCardInHand && card->ownerChair == MyChair())
            hand.push_back(card);
    std::sort(hand.begin(), hand.end(), [](const CardSprite* a, const CardSprite* b) { return a->order < b->order; });
    int group = 0;
    bool any = false;
    for (const FriendCardSprite* card : hand) {
        group = std::max(group, card->GetGroup());
        any = any || card->selected != 0;
    }
    if (!any)
        return;
    for (FriendCardSprite* card : hand)
        if (card->selected != 0)
            card->SetGroup(++group);
    SortOwnHand();
    Hand().DeselectAll();
    UpdateArrangeButtons();
}

void FriendTableView::RestoreArrangement()
{
    ClearGroups();
    SortOwnHand();
    UpdateArrangeButtons();
}

void FriendTableView::ClearGroups()
{
    for (FriendCardSprite* card : m_gameCards)
        if (card)
            card->SetGroup(0);
}

void FriendTableView::SortOwnHand()
{
    SortHand(Hand().GetSortMode());
}

// ---- access ----------------------------------------------------------------------------------

FriendGameData* FriendTableView::GetGameData() const
{
    return dynamic_cast<FriendGameData*>(GetGameState());
}

FriendCardSprite* FriendTableView::GetGameCard(int index) const
{
    return index >= 0 && index < kGameCards ? m_gameCards[static_cast<size_t>(index)] : nullptr;
}

FriendPlayerBoard* FriendTableView::GetGameBoard(int position) const
{
    return dynamic_cast<FriendPlayerBoard*>(GetPlayerBoard(position));
}

FriendPlayerBoard* FriendTableView::GetGameChairBoard(int chair) const
{
    return chair >= 0 && chair < kGameSeats ? GetGameBoard(ChairToView(chair)) : nullptr;
}

int FriendTableView::MyChair() const
{
    const CardGameApp* app = GetApp();
    return app ? app->GetChair() : 0;
}

std::string FriendTableView::ChairName(int chair) const
{
    const CardGameApp* app = GetApp();
    return app ? app->GetChairName(chair) : std::string();
}

const table::FriendTableState* FriendTableView::TableState() const
{
    const FriendGameData* data = GetGameData();
    return data ? &data->GetTableState() : nullptr;
}

int FriendTableView::RoundNumber() const
{
    const table::FriendTableState* state = TableState();
    return state ? state->header.roundCount : 0;
}

int FriendTableView::Banker() const
{
    const table::FriendTableState* state = TableState();
    return state ? state->header.banker : 0;
}

int FriendTableView::FlipCard() const
{
    const table::FriendTableState* state = TableState();
    return state ? state->header.calledCard : 0;
}

int FriendTableView::OwnDealtCard(int order) const
{
    const table::FriendTableState* state = TableState();
    if (!state || order < 0 || order >= table::kFriendHandSize)
        return -1;
    return state->header.cards[order];
}

bool FriendTableView::IsSilverRoom() const
{
    const CardGameApp* app = GetApp();
    return app && app->IsSilverRoom();
}

// ---- dealing ---------------------------------------------------------------------------------

void FriendTableView::BeginDeal()
{
    const bool firstRound = RoundNumber() == 1;
    if (firstRound)
        AddChatLine(SystemLine("第一局，翻牌决定庄家"));
    m_reveal.PileFlipCard(FlipCard(), firstRound);
    ShowDealingOnBoards(true);
    m_deal.Begin(FirstDealChair(RoundNumber(), Banker()), GetMinActionInterval());
    // The round's end draws these in one wake, often with the next deal.
    m_resultBox.DecodePicturesAhead(IsSilverRoom());
    m_bonusFrames.DecodePicturesAhead();
}

void FriendTableView::DealSteps(int steps)
{
    // The cards due at one turn of the engine (one a frame, a whole deal in
    // a frame that comes late) go out before any hand is laid out: laying a
    // hand out after each of its cards would draw its cards over again for
    // every card, the own hand three times.
    const DealtCards dealt = DealCards(steps);
    for (int chair = 0; chair < kGameSeats; ++chair)
        if (dealt.to[static_cast<size_t>(chair)])
            LayoutDealtCards(chair);
    if (dealt.last) {
        SettleDealtHands();
        return;
    }
    // Every card comes off the stacked pile, so only a card dealt to the own
    // seat changes the own hand's order; sorting it after the others' cards
    // would lay the hand out again for nothing.
    const int own = MyChair();
    if (own >= 0 && own < kGameSeats && dealt.to[static_cast<size_t>(own)])
        SortOwnHand();
}

FriendTableView::DealtCards FriendTableView::DealCards(int most)
{
    DealtCards dealt;
    for (int i = 0; i < most && !dealt.last; ++i) {
        const std::optional<int> chair = DealNextCard();
        if (!chair)
            break;
        if (*chair >= 0 && *chair < kGameSeats)
            dealt.to[static_cast<size_t>(*chair)] = true;
        dealt.last = m_deal.Dealt();
    }
    return dealt;
}

std::optional<int> FriendTableView::DealNextCard()
{
    const std::optional<DealSequence::Card> next = m_deal.Next();
    FriendCardSprite* card = next ? GetGameCard(next->index) : nullptr;
    if (!card)
        return std::nullopt;
    const int chair = next->chair;
    PlayTableSound("Snd_DealCard");
    card->ownerChair = chair;
    card->seat = ChairToView(chair);
    card->state = kCardInHand;
    card->order = next->order;
    card->faceUp = 0;
    card->cardId = -1;
    card->selected = 0;
    const int banker = Banker();
    const table::FriendTableState* state = TableState();
    if (IsBankerShowStep(next->index, chair, banker, state ? state->header.calledRound : 0)) {
        AddChatLine(BankerLine(RoundNumber() == 1, ChairName(banker), FlipCard()));
        PlaceFlipCard();
    }
    if (chair == MyChair() && !IsLookerOn()) {
        card->faceUp = 1;
        card->cardId = OwnDealtCard(next->order);
    }
    card->Update();
    return chair;
}

void FriendTableView::SettleDealtHands()
{
    ShowDealingOnBoards(false);
    ClearGroups();
    SortOwnHand();
    m_deal.PauseBeforeEnd();
}

void FriendTableView::EndDeal()
{
    HideFlipCard();
    MarkFriendCards();
    // The round's end shows the result box and the bonus frames in one
    // wake, often with the next deal: they are made here, once, while the
    // round is played (their pictures were decoded ahead as the deal
    // began), so that no result's wake makes an object or writes to memory
    // the kernel has yet to back.
    CreateResultPanel();
    CreateBonusFrames();
    OnDealFinished();
}

void FriendTableView::FinishDeal(bool withTurn)
{
    // The round went on while the deal was still being shown (a play that
    // came early, or a replay that seeks or steps back and plays the records
    // past the deal at once): the rest of the deal, its end and the banker's
    // turn come now, before the news, or the deal's timers would deal over
    // the plays later. The cards left go out together and each hand is laid
    // out once: laying a hand out after each card, as the timed deal does,
    // would lay out the whole table dozens of times in this one wake.
    const DealtCards dealt = DealCards(kGameCards);
    for (int chair = 0; chair < kGameSeats; ++chair)
        if (dealt.to[static_cast<size_t>(chair)])
            LayoutDealtCards(chair);
    if (dealt.last)
        SettleDealtHands();
    else if (std::find(dealt.to.begin(), dealt.to.end(), true) != dealt.to.end())
        SortOwnHand();
    if (m_deal.TakeEnd())
        EndDeal();
    if (m_deal.TakePlay() && withTurn)
        BeginPlay();
}

void FriendTableView::CancelDeal()
{
    m_deal.Cancel();
    ShowDealingOnBoards(false);
}

void FriendTableView::ShowDealingOnBoards(bool dealing)
{
    // The boards keep their remaining-card numbers hidden while dealing.
    for (int position = 0; position < kGameSeats; ++position)
        if (FriendPlayerBoard* board = GetGameBoard(position))
            board->SetDealing(dealing);
}

void FriendTableView::LayoutDealtCards(int chair)
{
    // The hand at the own seat keeps the order the deal gave it; the other
    // hands are ordered by card.
    LayoutSeatCards(chair);
}

void FriendTableView::OnDealFinished()
{
    // The banker's turn starts a second later (BeginPlay), not here.
    if (engine::ImageButton* start = GetButtons().Get(kStartButton)) {
        start->Hide();
        start->Invalidate();
    }
    if (!ShowReplayHands() && GetAutoPlay().IsOn())
        if (FriendPlayerBoard* own = GetGameBoard(0))
            own->SetAutoPlay(1);
    SetTeamMark(Banker());
    ShowPlayButtons(1);
    UpdateArrangeButtons();
    PlayTableSound("Snd_Start");
    // Seconds counted on automatic play in the last round's turns, when no
    // start click came between, must not shorten the first move of this one.
    AutoPlayPart().RestartPace();
    if (m_cardCounter) {
        m_cardCounter->Reset();
        for (int id = 0; id < kGameCards; ++id)
            m_cardCounter->AddCard(id);
        for (const FriendCardSprite* card : m_gameCards) {
            if (!card || card->state != kCardInHand)
                continue;
            if (card->ownerChair == MyChair() && !IsLookerOn())
                m_cardCounter->RemoveCard(card->cardId);
            else
                m_cardCounter->AddPlayedCard(card->ownerChair,
                    card->cardId == -1 ? CardCounterPanel::kUnknownCard : card->cardId);
        }
        if (m_cardCounter->IsShown())
            m_cardCounter->Redraw();
    }
    m_deal.PauseBeforePlay();
}

void FriendTableView::BeginPlay()
{
    if (FriendGameData* data = GetGameData())
        data->SetStatus(table::kStatusPlaying | table::kStatusPlayPhase);
    const int banker = Banker();
    LayoutDealtCards(banker);
    if (banker == MyChair())
        SortOwnHand();
    StartTurnClock();
    const FriendGameData* data = GetGameData();
    SetTurn(banker, data ? data->GetTurnSeconds() : 0);
    SetShown(m_clockInUse, true);
    OnMyTurn();
}

void FriendTableView::SetTurn(int chair, int seconds)
{
    CardTableView::SetTurn(chair, seconds);
    SyncClockInUse();
}

void FriendTableView::SyncClockInUse()
{
    // The card layer runs its turn clock; a wide table shows the big one
    // in its place with its number.
    engine::ImageNumber* small = GetClock().Digits();
    if (!small || !m_bigClock || m_clockInUse != m_bigClock)
        return;
    m_bigClock->SetValue(small->GetValue());
    m_bigClock->MoveTo(small->GetX(), small->GetY());
    // The small clock shown by the card layer hands its place over; once
    // hidden here it no longer says whether the clock runs.
    if (small->IsShown()) {
        SetShown(m_bigClock, true);
        SetShown(small, false);
    }
}

// ---- banker and friend -------------------------------------------------------------------

void FriendTableView::PlaceFlipCard()
{
    const CardArea a = TableArea();
    m_reveal.ShowFlipCard({ a.left, a.top, a.width, a.height }, ChairToView(Banker()));
}

void FriendTableView::HideFlipCard()
{
    FriendCardSprite* flip = m_reveal.FlipCard();
    if (!flip)
        return;
    flip->state = kCardHidden;
    flip->Update();
}

void FriendTableView::MarkFriendCards()
{
    if (!IsLookerOn())
        m_reveal.MarkCopies(MyChair(), FlipCard());
}

void FriendTableView::ClearFriendMarks()
{
    for (FriendCardSprite* card : m_gameCards)
        if (card)
            card->SetEdgeMark(false);
}

void FriendTableView::SetTeamMark(int chair)
{
    if (FriendPlayerBoard* board = GetGameChairBoard(chair))
        board->SetTeamMark(1);
}

void FriendTableView::RevealFriend(const ThrownPlay& thrown)
{
    const int chair = thrown.chair;
    const std::span<const int> ids(thrown.play.cards, static_cast<size_t>(thrown.play.count));
    FriendGameData* data = GetGameData();
    const int banker = Banker();
    const int revealed = RevealedFriend(data ? data->GetTableState().friendRevealed : 0, banker, FlipCard(), chair, ids);
    if (revealed < 0)
        return;
    if (data)
        data->GetTableState().friendRevealed = revealed;
    PlayTableSound("Snd_Whistler");
    SetTeamMark(revealed);
    ShowSeatEmoticon(revealed, "#握手");
    ShowSeatEmoticon(banker, "#握手");
    AddChatLine(FriendLine(ChairName(banker), ChairName(revealed), false));
}

bool FriendTableView::IsOppositeChair(int chair) const
{
    const table::FriendTableState* state = TableState();
    return IsSameSide(chair, MyChair(), Banker(), state ? state->header.friendChair : 0);
}

void FriendTableView::DrawInfoNumber(engine::CanvasObject& canvas, int x, int y, int value, std::string_view unit)
{
    for (const char c : std::to_string(value)) {
        engine::PictureDesc digit;
        LookupPicture(&digit, "digit_basescore", c == '-' ? 10 : c - '0');
        canvas.BlitPicture(digit, x, y, digit.width, digit.height, 0, 1.0);
        x += digit.width;
    }
    engine::PictureDesc glyph;
    LookupPicture(&glyph, "str_" + std::string(unit), 0);
    canvas.BlitPicture(glyph, x, y, glyph.width, glyph.height, 0, 1.0);
}

void FriendTableView::ShowGameInfoBox()
{
    engine::CanvasObject* box = InfoBoxPart().Make(kInfoBoxWidth, kInfoBoxHeight);
    if (!box)
        return;
    box->Clear();
    auto blit = [&](std::string_view name, int frame, int x, int y) {
        engine::PictureDesc picture;
        LookupPicture(&picture, name, frame);
        box->BlitPicture(picture, x, y, picture.width, picture.height, 0, 1.0);
    };
    const FriendGameData* data = GetGameData();
    const int baseScore = data ? data->GetTableState().header.baseScore : 0;
    const int baseSilver = data ? data->GetTableState().header.baseSilver : 0;
    blit("str_基础分", 0, 10, 10);
    DrawInfoNumber(*box, 75, 12, baseScore, "分");
    int y = 32;
    if (IsSilverRoom()) {
        blit("str_基础银", 0, 10, 32);
        DrawInfoNumber(*box, 75, 34, baseSilver, "两");
        y = 54;
    }
    blit("str_庄家", 0, 10, y);
    box->SetPen(0x1cffb, 1.0);
    box->SetFont(14, 700, "宋体");
    box->DrawText(78, y + 1, ChairName(Banker()));
    if (data && (data->GetStatus() & table::kStatusPlayPhase)) {
        blit("str_找朋友", 0, 10, y + 22);
        // The corner sheet holds one deck's 54 faces; the second deck's
        // copy shows the same corner.
        if (const int flip = FlipCard(); flip != -1)
            blit("牌角", ((flip % 54) + 54) % 54, 78, y + 22);
    }
    const CardArea a = TableArea();
    box->MoveTo(a.left + kInfoBoxWidth / 2, a.top + kInfoBoxHeight / 2);
    box->SetOpacity(1.0);
    box->Show();
    box->Invalidate();
}

void FriendTableView::ShowMatchInfoBox()
{
    engine::CanvasObject* box = InfoBoxPart().Make(kMatchInfoBoxSize, kMatchInfoBoxSize);
    if (!box)
        return;
    box->Clear();
    DrawMatchInfo(*box, { 20, 40 }, { 0, 15 });
    const CardArea a = TableArea();
    box->MoveTo(a.left + kMatchInfoBoxSize / 2, a.top + kMatchInfoBoxSize / 2);
    InfoBoxPart().Reveal(*box);
}

// ---- rebuilding a running round --------------------------------------------------------------

// The trick under way when the round is rebuilt: pass and hint answer it and
// a throw has to beat it. A last play the table could not have taken (a
// chair outside the table, no cards or more than a hand) leaves the trick
// open.
void FriendTableView::RestoreLastPlay(const table::FriendTableState& state)
{
    const int chair = state.lastPlayChair;
    const table::PlayRecord& play = state.lastPlay;
    const bool taken = chair >= 0 && chair < kGameSeats && play.type != 0 && play.count > 0
        && play.count <= table::kFriendHandSize;
    SetLastPlay(taken ? chair : -1, taken ? play : table::PlayRecord());
    KeepLastPlay(taken ? chair : -1, taken ? play : table::PlayRecord());
}

void FriendTableView::OnRoundStart()
{
    const FriendGameData* data = GetGameData();
    const CardGameApp* app = GetApp();
    // Only a running round is rebuilt; between rounds the table keeps what
    // the last result showed.
    if (!data || !data->IsPlaying())
        return;
    const TS state = data->GetTableState();
    if (app && app->IsInGame())
        for (int position = 0; position < kGameSeats; ++position)
            if (FriendPlayerBoard* board = GetGameBoard(position))
                board->HideCharacterFigure();
    if (engine::ImageButton* start = GetButtons().Get(kStartButton)) {
        start->Hide();
        start->Invalidate();
    }
    if (!IsLookerOn()) {
        uint8_t own[4];
        frame::StoreLe32(own, static_cast<uint32_t>(MyChair()));
        if (ChairStatus(state, MyChair()) & kAutoPlayFlag)
            SendTableMessage(kTableMsgAutoPlayOff, own, sizeof own);
        SendTableMessage(kTableMsgPresent, nullptr, 0);
    }
    for (int i = 0; i < kGameCards; ++i) {
        FriendCardSprite* card = GetGameCard(i);
        if (!card)
            continue;
        const table::CardRecord& record = state.cards[i];
        card->Reset();
        const bool atTable = record.owner >= 0 && record.owner < kGameSeats;
        card->ownerChair = atTable ? record.owner : -1;
        card->seat = atTable ? ChairToView(record.owner) : -1;
        card->cardId = record.id >= 0 && record.id < kGameCards ? record.id : -1;
        card->faceUp = card->cardId != -1;
        // A record from the server names a state; one the sprite does not
        // know stays hidden.
        card->state = atTable && record.state >= kCardInPile && record.state <= kCardPlayed ? record.state : kCardHidden;
        card->order = record.position;
        card->count = record.extra;
        card->selected = 0;
        card->Update();
    }
    for (int chair = 0; chair < kGameSeats; ++chair) {
        LayoutDealtCards(chair);
        FriendPlayerBoard* board = GetGameChairBoard(chair);
        if (!board)
            continue;
        board->SetBombCount(state.runningScore[chair]);
        if (state.finished[chair] && state.place[chair] >= 1 && state.place[chair] <= kGameSeats)
            board->ShowFinishRank(state.place[chair] - 1);
    }
    const int banker = state.header.banker;
    SetTeamMark(banker);
    if (state.friendRevealed >= 0 && state.friendRevealed < kGameSeats)
        SetTeamMark(state.friendRevealed);
    RestoreLastPlay(state);
    StartTurnClock();
    const int turnSeconds = data->GetTurnSeconds();
    const int64_t left = int64_t { turnSeconds } - state.turnSeconds;
    const int seconds = static_cast<int>(std::clamp<int64_t>(left, 1, std::max(1, turnSeconds)));
    // The turn does not move: of the cards on the table only the current
    // chair's own last play goes, as when its turn came; the others' plays,
    // the one to answer among them, stay.
    if (GameState* turn = GetGameState(); turn && state.header.currentChair >= 0 && state.header.currentChair < kGameSeats)
        turn->SetTableWord56(NextChair(state.header.currentChair));
    // SetTurn refuses a chair outside the table.
    SetTurn(state.header.currentChair, seconds);
    if (app && app->IsMatchMode())
        ShowMatchInfoBox();
    else
        ShowGameInfoBox();
    SortHand(kSortBySizeDown);
    ShowPlayButtons(1);
    OnMyTurn();
    UpdateArrangeButtons();
    if (!IsLookerOn())
        for (int chair = 0; chair < kGameSeats; ++chair) {
            FriendPlayerBoard* board = GetGameChairBoard(chair);
            if (chair == MyChair() || !board)
                continue;
            const int flags = ChairStatus(state, chair);
            if (flags & kAutoPlayFlag)
                board->SetAutoPlay(1);
            if (flags & (table::kChairAway | table::kChairAway2))
                board->SetOffline(1);
        }
    MarkFriendCards();
}

} // namespace game
