/*
 * Builds the card table's objects when the view is created, sends engine events to the card,
 * button and table handlers, converts between server chairs and screen positions counted from the
 * player's own chair, and lays everything out again when the view's rectangle changes. Two small
 * link classes give the hand logic and the drawn parts a narrow view of this object. The hand and
 * its link are made on the first call to Hand(). OnRectChanged must set the size properties before
 * anything that reads them is placed.
 */
#include "cards/CardTableView.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/controls/widgets/ToolTip.h"
#include "engine/core/InputState.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/GameState.h"
#include "frame/ui/GameFrame.h"
#include "cards/CardGameApp.h"
#include "cards/CardPlayerBoard.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace cards {

// ---- the links the view lends its parts -------------------------------------------------

// What the hand logic asks of the view.
class CardTableView::HandLink : public CardHandHost {
public:
    // Holds only a reference to the view. The view keeps this link in m_handLink, so the view
    // outlives it.
    explicit HandLink(CardTableView& view)
        : m_view(view)
    {
    }
    std::span<CardSprite* const> Cards() const override
    {
        // The span covers only the first m_cardCount slots, the ones CreateCards has filled. It is
        // built on every call, so cards created later are included.
        return { m_view.m_cards.data(), static_cast<size_t>(m_view.m_cardCount) };
    }
    int OwnChair() const override { return m_view.OwnChair(); }
    int ChairCount() const override { return m_view.ChairCount(); }
    bool IsLookerOn() const override { return m_view.IsLookerOn(); }
    int LevelRank() const override
    {
        // With no current app the level rank is 0.
        const CardGameApp* app = m_view.GetApp();
        return app ? app->GetLevelRank() : 0;
    }
    int LastPlayChair() const override { return m_view.GetLastPlayChair(); }
    const table::PlayRecord& LastPlayRecord() const override { return m_view.m_lastPlay; }
    bool IsOppositeChair(int chair) const override { return m_view.IsOppositeChair(chair); }
    void SetThrowEnabled(bool enabled) override
    {
        // The button and the view's selection callback change together, so the view hears about
        // every change the hand makes to the throw button.
        m_view.m_buttons.SetEnabled(kThrowButton, enabled);
        m_view.OnSelectionChecked(enabled);
    }
    void SelectionCleared() override { m_view.OnSelectionCleared(); }
    void PlaySound(std::string_view name) override { m_view.PlayTableSound(name); }

private:
    CardTableView& m_view;
};

// What the drawn parts ask of the view: its canvases and pictures, for the
// information box its fading, its rectangle and the program's mode, and
// for the waiting animation its sprite and frames.
class CardTableView::InfoBoxLink : public InfoBoxHost {
public:
    explicit InfoBoxLink(CardTableView& view)
        : m_view(view)
    {
    }
    engine::CanvasObject* MakeCanvas(int width, int height) override
    {
        // Every canvas is keyed on engine::kTransparentKey, as the CardTableCanvas contract
        // promises.
        return m_view.CreateCanvas(width, height, engine::kTransparentKey);
    }
    void LookupPicture(engine::PictureDesc& out, std::string_view name, int frame) override
    {
        m_view.LookupPicture(&out, name, frame);
    }
    // Opacity goes from 0.1 to 1.0.
    void FadeIn(engine::CanvasObject& box) override { m_view.FadeOpacity(&box, 0.1, 1.0, 0, nullptr); }
    CardArea TableArea() const override
    {
        return m_view.TableArea();
    }
    bool IsMatchMode() const override
    {
        // This check and the replay check below both answer false when there is no app.
        const CardGameApp* app = m_view.GetApp();
        return app && app->IsMatchMode();
    }
    bool IsReplayMode() const override
    {
        const CardGameApp* app = m_view.GetApp();
        return app && app->IsReplayMode();
    }

private:
    CardTableView& m_view;
};

CardTableView::CardTableView()
    : m_infoBoxLink(std::make_unique<InfoBoxLink>(*this))
    , m_infoBox(*m_infoBoxLink)
    , m_resultPanel(m_tableHost)
    , m_waitSolo(m_tableHost)
{
}

CardTableView::~CardTableView() = default;

std::unique_ptr<CardHand> CardTableView::MakeHand(CardHandHost& host) const
{
    // Hand() calls this factory only once. The result is bound to the host it is given.
    return std::make_unique<CardHand>(host);
}

CardHand& CardTableView::Hand()
{
    // The link is made before the hand because the hand is built holding a reference to it. Later
    // calls return the same hand.
    if (!m_hand) {
        m_handLink = std::make_unique<HandLink>(*this);
        m_hand = MakeHand(*m_handLink);
    }
    return *m_hand;
}

const CardHand& CardTableView::Hand() const
{
    // Casting away const lets a const caller trigger the first-use creation too.
    return const_cast<CardTableView*>(this)->Hand();
}

// ---- construction --------------------------------------------------------------------

int CardTableView::OnCreate()
{
    Show();
    engine::PictureDesc pattern;
    LookupPicture(&pattern, "bit_BkgPattern", 0);
    // The background pattern is optional. If no sprite could be made, the rest of creation goes on
    // without it.
    m_backgroundPattern = CreateSprite(pattern);
    if (m_backgroundPattern) {
        m_backgroundPattern->SetZ(kBackgroundPatternDepth);
        m_backgroundPattern->Show();
    }
    CreateClock();
    CreateScorePens();
    CreateClickLayer();
    CreateBoards(ChairCount());
    CreateCards();
    // Buttons must exist before the next lines hide or assign them.
    CreateButtons();
    // The play buttons and the pass hint show only on the player's turn;
    // automatic play belongs to the players at the table and asking to see
    // the cards to the lookers-on, and the two share their corner.
    HidePlayButtons();
    m_buttons.KeepCornerOf(IsLookerOn());
    if (m_passHint)
        m_passHint->Hide();
    // A view created while a round is being played keeps its round state. It is reset only when
    // there is no game state or nothing is being played.
    const GameState* state = GetGameState();
    if (!state || !state->IsPlaying())
        ResetRoundState();
    ApplySoundSettings();
    return 0;
}

void CardTableView::CreateBoards(int count)
{
    // The count is clamped to 0..kMaxBoards, so a count of 10 makes 8 boards. Each chair's board
    // goes to that chair's view position, so position 0 is always the own chair's board.
    m_boardCount = std::clamp(count, 0, kMaxBoards);
    for (int chair = 0; chair < m_boardCount; ++chair)
        CreatePlayerBoard(chair, ChairToView(chair));
}

std::unique_ptr<CardPlayerBoard> CardTableView::MakePlayerBoard(int position, CardArea table) const
{
    return std::make_unique<CardPlayerBoard>(position, table);
}

void CardTableView::CreatePlayerBoard(int /*chair*/, int position)
{
    // Positions out of range, including the -1 that ChairToView returns for an unknown chair, are
    // ignored. So are positions that already have a board, so repeated calls never make a second
    // board.
    if (position < 0 || position >= kMaxBoards || GetBoard(position))
        return;
    const CardArea a = TableArea();
    // The board receives a copy of the current rectangle. LayoutPlayerBoards passes it the new
    // rectangle after each resize.
    SetBoard(position, RegisterObject(MakePlayerBoard(position, { a.left, a.top, a.width, a.height })));
}

void CardTableView::LayoutPlayerBoards()
{
    const CardArea a = TableArea();
    for (int position = 0; position < m_boardCount; ++position)
        if (CardPlayerBoard* board = GetPlayerBoard(position)) {
            board->SetTableArea(a);
            board->PlaceBoard();
        }
}

bool CardTableView::BoardShowsCharacter(int position) const
{
    const CardPlayerBoard* board = GetPlayerBoard(position);
    return board && board->IsCharacterFigureShown();
}

bool CardTableView::GetBoardClockPosition(int position, bool noLastPlay, CardPoint& out) const
{
    const CardPlayerBoard* board = GetPlayerBoard(position);
    if (!board)
        return false;
    // The board's clock position index is 1 when there is no last play and 0 otherwise.
    out = board->GetClockPosition(noLastPlay ? 1 : 0);
    return true;
}

CardPlayerBoard* CardTableView::GetPlayerBoard(int position) const
{
    // Null when the slot is empty or holds an object that is not a CardPlayerBoard.
    return dynamic_cast<CardPlayerBoard*>(GetBoard(position));
}

std::string CardTableView::CharacterPictureName(int figure) const
{
    return frame::GetCharacterImageName(figure, kCharacterLargeSize);
}

frame::GameFrame* CardTableView::GetGameFrame() const
{
    const CardGameApp* app = GetApp();
    return app ? dynamic_cast<frame::GameFrame*>(app->GetMainView()) : nullptr;
}

void CardTableView::SetBoard(int position, engine::EngineObject* board)
{
    // Writes outside 0..kMaxBoards-1 are dropped, and GetBoard below answers null for them.
    if (position >= 0 && position < kMaxBoards)
        m_boards[static_cast<size_t>(position)] = board;
}

engine::EngineObject* CardTableView::GetBoard(int position) const
{
    return position >= 0 && position < kMaxBoards ? m_boards[static_cast<size_t>(position)] : nullptr;
}

std::unique_ptr<CardSprite> CardTableView::MakeCard() const
{
    return std::make_unique<CardSprite>();
}

void CardTableView::CreateCards()
{
    // The loop starts at the current count, so repeated calls only add the missing cards. For
    // example, with 3 cards already made and 5 wanted, only indices 3 and 4 are created.
    const int wanted = std::clamp(GetCardCount(), 0, CardSprite::kCardIds);
    for (int i = m_cardCount; i < wanted; ++i) {
        auto* card = static_cast<CardSprite*>(RegisterObject(MakeCard()));
        // Stopping at the first failure leaves m_cardCount at the last card that succeeded. The
        // first m_cardCount slots therefore never contain null.
        if (!card)
            break;
        // Hidden until dealt: a layout updates every card, and a new card
        // would otherwise show in the deal pile.
        card->state = kCardHidden;
        card->Hide();
        m_cards[static_cast<size_t>(i)] = card;
        m_cardCount = i + 1;
    }
}

CardSprite* CardTableView::GetCard(int index) const
{
    // Out-of-range indices give null rather than reading past the filled slots.
    return index >= 0 && index < m_cardCount ? m_cards[static_cast<size_t>(index)] : nullptr;
}

void CardTableView::CreateClickLayer()
{
    // The layer is made only once. A second call does not subscribe again, so no press is
    // delivered twice.
    if (m_clickLayer)
        return;
    m_clickLayer = CreateObject();
    if (!m_clickLayer)
        return;
    SetInputListener(m_clickLayer->GetId());
    // A right press both takes back a selection and, like a left press,
    // may end automatic play.
    m_clickLayer->SubscribeEvent(engine::EVT_RBUTTON_DOWN, GetId(), EVT_TABLE_RBUTTON, 0, 0);
    m_clickLayer->SubscribeEvent(engine::EVT_RBUTTON_DOWN, GetId(), EVT_TABLE_PRESS, 0, 0);
    m_clickLayer->SubscribeEvent(engine::EVT_LBUTTON_DOWN, GetId(), EVT_TABLE_PRESS, 0, 0);
}

void CardTableView::CreateClock()
{
    // The clock digits are made once and start hidden.
    if (m_turnClock.Digits())
        return;
    auto* digits = static_cast<engine::ImageNumber*>(RegisterObject(std::make_unique<engine::ImageNumber>()));
    if (!digits)
        return;
    digits->CreateDigits("digiti_Clock", 0);
    digits->SetZ(kTableDigitDepth);
    digits->Hide();
    m_turnClock.SetDigits(digits);
}

void CardTableView::CreateScorePens()
{
    if (!m_digitPen) {
        auto pen = std::make_unique<engine::ImageNumber>();
        pen->SetName("DigitPen");
        m_digitPen = static_cast<engine::ImageNumber*>(RegisterObject(std::move(pen)));
        if (m_digitPen) {
            m_digitPen->CreateDigits("digit_Pen", 0);
            engine::PictureDesc sign;
            // The plus and minus signs are frames 10 and 11 of the digit_Pen picture. The second
            // pen gets digits only.
            m_digitPen->AddGlyph("+", *LookupPicture(&sign, "digit_Pen", 10));
            m_digitPen->AddGlyph("-", *LookupPicture(&sign, "digit_Pen", 11));
            m_digitPen->SetZ(kTableDigitDepth);
        }
    }
    if (!m_digitPen2) {
        auto pen = std::make_unique<engine::ImageNumber>();
        pen->SetName("DigitPen2");
        m_digitPen2 = static_cast<engine::ImageNumber*>(RegisterObject(std::move(pen)));
        if (m_digitPen2) {
            m_digitPen2->CreateDigits("digit_Pen2", 0);
            m_digitPen2->SetZ(kTableDigitDepth);
        }
    }
    // The pass hint sprite is made here once. OnCreate hides it and OnRectChanged places it 28
    // below the throw button.
    if (!m_passHint) {
        engine::PictureDesc hint;
        LookupPicture(&hint, "过牌提示", 0);
        m_passHint = CreateSprite(hint);
    }
}

void CardTableView::CreateButtons()
{
    // Only buttons not yet held in m_buttons are created, so existing ones keep their state.
    for (const TableButtons::Spec& spec : TableButtons::Specs())
        if (!m_buttons.Get(spec.which))
            m_buttons.Set(spec.which, CreateImageButton(spec.picture, spec.code, spec.toolTip, spec.handCursor));
}

engine::ImageButton* CardTableView::CreateImageButton(std::string_view picture, int clickCode,
    std::string_view toolTip, bool handCursor)
{
    auto* button = static_cast<engine::ImageButton*>(RegisterObject(std::make_unique<engine::ImageButton>()));
    if (!button)
        return nullptr;
    engine::PictureDesc desc;
    LookupPicture(&desc, picture, 0);
    // A click sends the view its own event clickCode, which OnEvent routes by code range.
    const engine::EngineEvent click(GetId(), clickCode, 0, 0);
    button->Create(desc, &click, 0, 0);
    button->SetSound(1, "SndTouchButton");
    button->SetSound(2, "SndHitButton");
    button->SetZ(kTableButtonDepth);
    button->SetHandCursor(handCursor);
    button->Show();
    // A tooltip is attached only when there is text for it.
    if (!toolTip.empty())
        CreateToolTip(button, toolTip);
    return button;
}

void CardTableView::CreateToolTip(engine::EngineObject* target, std::string_view text)
{
    auto* tip = static_cast<engine::ToolTip*>(RegisterObject(std::make_unique<engine::ToolTip>()));
    if (tip)
        tip->Attach(target, text, kToolTipWidth);
}

engine::SpriteObject* CardTableView::MakeWaitSolo()
{
    // The sprite is made and placed once. Later calls return the same sprite.
    if (!m_waitSolo.Sprite()) {
        m_waitSolo.Make();
        PlaceWaitSolo();
    }
    return m_waitSolo.Sprite();
}

// ---- events ----------------------------------------------------------------------------

int CardTableView::OnEvent(const engine::EngineEvent& event)
{
    const int code = event.code;
    // The card and button ranges are checked before the switch, so codes in those ranges never
    // reach its cases. Handled events return 1, and anything else goes to GameTableView.
    if (code >= EVT_CARD_FIRST && code <= EVT_CARD_LAST) {
        OnCardEvent(event);
        return 1;
    }
    if (code >= EVT_BUTTON_FIRST && code <= EVT_BUTTON_LAST) {
        OnButtonEvent(code);
        return 1;
    }
    switch (code) {
    case EVT_AUTO_PASS: OnAutoPassEvent(); break;
    case EVT_TABLE_ARRANGED: OnTableArranged(); break;
    case EVT_TABLE_RESET: OnTableReset(); break;
    case EVT_START_CLICKED: OnStartClicked(); break;
    case EVT_ANSWER_VIEW_CARDS: AnswerViewCards(event.param, event.data); break;
    case EVT_REFRESH_BOARDS: RefreshBoards(); break;
    case EVT_REFRESH_SEATED_LOOK_ON:
    case EVT_REFRESH_SEATED_ALT: RefreshSeatedBoards(); break;
    case EVT_PLAYER_ENTER: OnPlayerEnter(event.param); break;
    case EVT_PLAYER_LEAVE: OnPlayerLeave(event.param); break;
    case EVT_LOOKER_ENTER: OnLookerEnter(event.param); break;
    case EVT_LOOKER_LEAVE: OnLookerLeave(event.param); break;
    case EVT_RANDOM_SEAT: OnRandomSeat(); break;
    case EVT_TABLE_CHANGED: OnTableChanged(); break;
    case EVT_MATCH_RANKS: ShowMatchRanks(); break;
    case EVT_REFRESH_MY_BOARD: RefreshMyBoard(); break;
    case EVT_REDRAW_MY_BOARD: RedrawMyBoard(); break;
    case EVT_STOP_TURN_CLOCK: StopTurnClock(); break;
    // Counted as handled even though this view does nothing with it.
    case EVT_OPEN_SETTINGS: break; // the game's settings panel takes it
    case EVT_SOUND_SETTINGS: ApplySoundSettings(); break;
    case EVT_CHANGE_TABLE: RequestChangeTable(); break;
    case EVT_NEW_TABLE: RequestNewTable(); break;
    case EVT_DEAL_STEP: DealStep(); break;
    case EVT_CLOCK_TICK: OnClockTick(); break;
    case EVT_DRAG_RESULT_PANEL: MoveResultPanel(event); break;
    case EVT_ROUND_CLEARED: OnRoundCleared(); break;
    case EVT_TABLE_PRESS: OnTablePress(event); break;
    case EVT_SHOW_CHARACTER: ShowCharacter(event.param); break;
    case EVT_HIDE_CHARACTER: m_resultPanel.HideFigure(); break;
    default: return GameTableView::OnEvent(event);
    }
    return 1;
}

void CardTableView::OnButtonEvent(int code)
{
    switch (code) {
    case EVT_THROW: OnThrowClicked(); break;
    case EVT_PASS: OnPassClicked(); break;
    case EVT_HINT: OnHintClicked(); break;
    case EVT_ASK_VIEW_CARDS:
    case EVT_ASK_VIEW_CARDS2: AskViewCards(); break;
    case EVT_CHECK_RESULT: OnCheckResultClicked(); break;
    case EVT_CLOSE_RESULT: CloseResultPanel(); break;
    case EVT_CONTINUE_GAME: ContinueGame(); break;
    // Each selection handler gets its own code, so a second press of the same button can be
    // recognised and undone.
    case EVT_SELECT_SINGLES: SelectSingles(code); break;
    case EVT_SELECT_PAIRS: SelectPairs(code); break;
    case EVT_SELECT_TRIPLES: SelectTriples(code); break;
    case EVT_SELECT_BOMBS: SelectBombs(code); break;
    case EVT_SORT_BY_SIZE: ToggleSortBySize(); break;
    case EVT_SORT_BY_COUNT: ToggleSortByCount(); break;
    case EVT_SORT_MODE3: ToggleSortMode3(); break;
    case EVT_AUTO_PLAY: OnAutoPlayClicked(); break;
    case EVT_CLOSE_WINDOW:
        if (const CardGameApp* app = GetApp())
            platform::PostMessage(app->GetMainWindowHandle(), platform::kWmClose, 0, 0);
        break;
    case EVT_PLAY_OPTION_OFF: SendPlayOption(1, 0); break;
    default:
        if (code >= EVT_PLAY_OPTION_1 && code <= EVT_PLAY_OPTION_3)
            SendPlayOption(0, code - (EVT_PLAY_OPTION_1 - 1));
        break;
    }
}

void CardTableView::OnTablePress(const engine::EngineEvent& event)
{
    // While automatic play is on, a press on the bare table turns it off.
    const auto* input = event.DataAs<const engine::InputState>();
    // A press counts only while automatic play is on, with input data present and nothing hovered.
    if (!m_autoPlay.IsOn() || !input || input->hoveredId != 0)
        return;
    const CardArea a = TableArea();
    // The rectangle is half-open. With left 0 and width 800, x = 799 is inside and x = 800 is
    // outside.
    if (input->x >= a.left && input->x < a.left + a.width && input->y >= a.top && input->y < a.top + a.height)
        OnAutoPlayClicked();
}

void CardTableView::ShowCharacter(engine::MessageWord figure)
{
    // The figure is shown only while a result panel exists.
    if (m_resultPanel.Panel())
        m_resultPanel.ShowFigure(CharacterPictureName(static_cast<int>(figure)));
}

void CardTableView::MoveResultPanel(const engine::EngineEvent& event)
{
    if (const auto* input = event.DataAs<const engine::InputState>())
        m_resultPanel.Drag(input->dx, input->dy);
}

void CardTableView::OnRefresh()
{
    // The own board is bound on every refresh. The replay recorder is opened and centred only in
    // replay mode.
    BindOwnBoard(OwnChair());
    const CardGameApp* app = GetApp();
    engine::EngineObject* recorder = GetReplayRecorder();
    if (!app || !app->IsReplayMode() || !recorder)
        return;
    OpenReplayFile(recorder, app->GetReplayPath());
    const CardArea a = TableArea();
    recorder->MoveTo(a.left + a.width / 2, a.top + a.height / 2);
    recorder->Invalidate();
}

void CardTableView::BindOwnBoard(int chair)
{
    if (CardPlayerBoard* board = GetPlayerBoard(0))
        board->UpdatePlayer(chair);
}

// ---- seat mapping ------------------------------------------------------------------------

int CardTableView::ChairCount() const
{
    const CardGameApp* app = GetApp();
    // The lower bound of 1 keeps the modulo in the chair arithmetic from dividing by zero. Without
    // an app the count is 4.
    return app ? std::clamp(app->GetChairCount(), 1, kMaxBoards) : 4;
}

int CardTableView::OwnChair() const
{
    const CardGameApp* app = GetApp();
    return app ? app->GetChair() : 0;
}

int CardTableView::ChairToView(int chair) const
{
    const int n = ChairCount();
    const int own = OwnChair();
    // Position k shows chair (own + k) mod n. With n = 4 and own chair 2, chair 1 is found at k =
    // 3. Chairs outside 0..n-1 give -1.
    for (int k = 0; k < n; ++k)
        if (((own + k) % n + n) % n == chair)
            return k;
    return -1;
}

int CardTableView::ViewToChair(int position) const
{
    const int n = ChairCount();
    if (position < 0 || position >= n)
        return -1;
    // This is the inverse of ChairToView. With n = 4 and own chair 2, position 3 is chair 1. The
    // added n keeps the result non-negative.
    return ((OwnChair() + position) % n + n) % n;
}

int CardTableView::NextChair(int chair) const
{
    const int n = ChairCount();
    // Both neighbours wrap around. With n = 4, the next chair after 3 is 0, and the previous chair
    // before 0 is 3.
    return ((chair + 1) % n + n) % n;
}

int CardTableView::PrevChair(int chair) const
{
    const int n = ChairCount();
    return ((chair + n - 1) % n + n) % n;
}

bool CardTableView::IsOppositeChair(int chair) const
{
    // The chair two steps behind the own chair. With n = 4 and own chair 0, that is chair 2.
    return chair == PrevChair(PrevChair(OwnChair()));
}

int CardTableView::NextViewPos(int position) const
{
    // Goes from position to chair, to the neighbouring chair, and back to a position. An invalid
    // position gives -1.
    const int chair = ViewToChair(position);
    return chair < 0 ? -1 : ChairToView(NextChair(chair));
}

int CardTableView::PrevViewPos(int position) const
{
    const int chair = ViewToChair(position);
    return chair < 0 ? -1 : ChairToView(PrevChair(chair));
}

// ---- layout ------------------------------------------------------------------------------

CardArea CardTableView::TableArea() const
{
    return m_tableHost.TableArea();
}

int CardTableView::PictureHeight(std::string_view name)
{
    engine::PictureDesc desc;
    LookupPicture(&desc, name, 0);
    return desc.height;
}

void CardTableView::LoadCardBackSizes()
{
    // Chat colours and measured sizes are stored as view properties. The layout calls below, and
    // the parts reading ViewProperty, take their sizes from these.
    SetIntProperty(kPropOwnChatColour, 0x408000);
    SetIntProperty(kPropNoticeChatColour, 0xf67130);
    SetIntProperty(kPropGreyChatColour, 0x404040);
    SetIntProperty(kPropSmallBoardHeight, PictureHeight("PlayerBoardSmall"));
    engine::PictureDesc big;
    LookupPicture(&big, CardPictureName(false, CardBigSizePart(1)), 0);
    SetIntProperty(kPropBigCardWidth, big.width);
    SetIntProperty(kPropBigCardHeight, big.height);
    engine::PictureDesc small;
    LookupPicture(&small, CardPictureName(false, CardSmallSizePart(1)), 0);
    SetIntProperty(kPropSmallCardWidth, small.width);
    SetIntProperty(kPropSmallCardHeight, small.height);
}

void CardTableView::OnRectChanged()
{
    const CardArea a = TableArea();
    // Sizes are loaded first because the placement steps below read those properties.
    LoadCardBackSizes();
    if (m_backgroundPattern) {
        m_backgroundPattern->MoveTo(a.left + a.width / 2, a.top + a.height / 2);
        m_backgroundPattern->Invalidate();
    }
    for (int i = 0; i < m_cardCount; ++i) {
        CardSprite* card = m_cards[static_cast<size_t>(i)];
        // Cards reload their pictures for the new sizes before updating their places.
        card->LoadImages();
        card->Update();
    }
    LayoutPlayerBoards();
    PlaceStartButton();
    PlaceWaitSolo();
    PlacePlayButtons(a);
    PlaceTurnClock();
    m_buttons.PlaceCorners({ a.left, a.top, a.width, a.height });
    // Placed only after PlacePlayButtons has moved the throw button, so the hint follows its new
    // spot.
    if (m_passHint && m_buttons.Get(kThrowButton))
        m_passHint->MoveTo(m_buttons.Get(kThrowButton)->GetX(), m_buttons.Get(kThrowButton)->GetY() + 28);
    m_infoBox.Place();
    m_resultPanel.Centre({ a.left, a.top, a.width, a.height });
    RedrawAll();
}

// The play row stands above the own hand and board.
void CardTableView::PlacePlayButtons(const CardArea& a)
{
    // When cards exist, the big card height is replaced by the first card's own height. For
    // example, with table top 0, height 600, card height 100 and board height 80, the row stands
    // at y = 390.
    if (m_cardCount > 0)
        SetIntProperty(kPropBigCardHeight, m_cards[0]->GetCardHeight());
    m_buttons.PlacePlayRow(a.left + a.width / 2,
        a.top + a.height - GetIntProperty(kPropBigCardHeight) - GetIntProperty(kPropSmallBoardHeight) - 30);
}

void CardTableView::PlaceTurnClock()
{
    const GameState* state = GetGameState();
    if (!m_turnClock.Digits() || !state)
        return;
    CardPoint at;
    // The clock goes to the board of the chair whose turn it is. If ChairToView gives -1, no board
    // is found and the clock stays where it was.
    if (GetBoardClockPosition(ChairToView(state->GetTableWord56()), GetLastPlayChair() == -1, at))
        m_turnClock.MoveTo(at);
}

bool CardTableView::IsCharacterShown(int position) const
{
    // Checks the range and that a board exists before asking the board whether it shows a figure.
    return position >= 0 && position < m_boardCount && GetBoard(position) && BoardShowsCharacter(position);
}

void CardTableView::PlaceStartButton()
{
    const CardArea a = TableArea();
    // Without a figure, the start button is centred at three quarters of the height. With one, it
    // moves 125 right and 135 above the small board.
    if (!IsCharacterShown(0))
        m_buttons.Place(kStartButton, a.left + a.width / 2, a.top + 3 * a.height / 4);
    else
        m_buttons.Place(kStartButton, a.left + a.width / 2 + 125, a.top + a.height - PictureHeight("PlayerBoardSmall") - 135);
}

void CardTableView::PlaceWaitSolo()
{
    if (!m_waitSolo.Sprite())
        return;
    const CardArea a = TableArea();
    std::optional<int> figureBoardHeight;
    // The height is passed only when the own board shows a figure. Otherwise it stays empty.
    if (IsCharacterShown(0))
        figureBoardHeight = PictureHeight("PlayerBoardSmall");
    m_waitSolo.Place({ a.left, a.top, a.width, a.height }, figureBoardHeight);
}

void CardTableView::HidePlayButtons()
{
    for (const Button which : { kPassButton, kThrowButton, kHintButton })
        m_buttons.SetShown(which, false);
}

CardGameApp* CardTableView::GetApp() const
{
    // The app is looked up on every call, which is why each caller here checks for null.
    return CardGameApp::Current();
}

} // namespace cards
