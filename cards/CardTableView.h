#pragma once
// The card layer's table view, the engine object "MainGame" in the centre
// of the main view. It is made of parts, each an object with its own state
// and rules in its own file: the hand, the button bar, the turn clock, the
// automatic-play switch, the information box and the result panel's place
// with the character figure. What stays the view's own is what ties them
// together: the card sprites, one player board per chair, the digit fonts
// the panels find by name, the click layer that hears every press on the
// table, the mapping of chairs to screen seats (the own chair at the
// bottom, then left, top and right), the layout whenever its rectangle
// changes, and the round's flow. Button, card and mouse events arrive as
// the view's private codes (CardTableEvents.h) and become calls of its
// operations; the operations are hooks that the layers above fill, and
// those named after a part do their work through the part: what is the
// view's (its rectangle, its buttons, the order of a button's steps) here,
// the part's rules and objects there.
//
// User-interface thread only. Every child is an engine object registered
// under the view; the object module owns it.

#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/ui/GameTableView.h"
#include "cards/AutoPlaySwitch.h"
#include "cards/CardHand.h"
#include "cards/CardSprite.h"
#include "cards/CardTableCalls.h"
#include "cards/CardTableEvents.h"
#include "cards/CardTableLinks.h"
#include "cards/ObjectTableHost.h"
#include "cards/ResultPanelSlot.h"
#include "cards/TableButtons.h"
#include "cards/TableInfoBox.h"
#include "cards/WaitSoloAnimation.h"
#include "cards/TurnClock.h"
#include "table/PlayRecord.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class CanvasObject;
class EventSequencer;
class ImageButton;
class ImageNumber;
class SpriteObject;
} // namespace engine

namespace frame {
class GameFrame;
}

namespace cards {

class CardGameApp;
class CardGameConnection;
class CardPlayerBoard;

// Engine integer properties the view sets at every layout.
inline constexpr int kPropOwnChatColour = 50013;
inline constexpr int kPropNoticeChatColour = 50014;
inline constexpr int kPropGreyChatColour = 50015;
inline constexpr int kPropSmallBoardHeight = 50016;
inline constexpr int kPropBigCardWidth = 50018;
inline constexpr int kPropBigCardHeight = 50019;
inline constexpr int kPropSmallCardWidth = 50020;
inline constexpr int kPropSmallCardHeight = 50021;

inline constexpr double kTableButtonDepth = 10000.0;
inline constexpr double kTableDigitDepth = 10500.0;
inline constexpr double kBackgroundPatternDepth = -999990.0;
inline constexpr int kToolTipWidth = 120;

class CardTableView : public frame::GameTableView, public virtual CardTableCalls {
public:
    // The buttons are the button bar's; the view names them as its own.
    using Button = TableButtons::Button;
    using enum TableButtons::Button;

    CardTableView();
    ~CardTableView() override;

    // ==== the parts ==========================================================
    // Each part keeps its own state and rules in its own file; the view makes
    // their engine objects, lends each what it asks of the view and carries
    // out the operations named after it through it (the sections below):
    // - the hand (CardHand): selection, sorting, hints and the seats' cards;
    // - the button bar (TableButtons): the buttons and their rows;
    // - the turn clock (TurnClock): its digits, seconds and ticks;
    // - the automatic-play switch (AutoPlaySwitch): on or off, its cool-down
    //   and pace;
    // - the information box (TableInfoBox);
    // - the result panel's place and the character figure beside it
    //   (ResultPanelSlot);
    // - the waiting animation (WaitSoloAnimation).
    CardHand& Hand();
    const CardHand& Hand() const;
    // Each part to read; what it tells is in its own header.
    const TableButtons& GetButtons() const { return m_buttons; }
    const TurnClock& GetClock() const { return m_turnClock; }
    const AutoPlaySwitch& GetAutoPlay() const { return m_autoPlay; }
    const TableInfoBox& GetTableInfoBox() const { return m_infoBox; }
    // The game's result panel (the game makes it and hands it over) and the
    // character figure beside it.
    const ResultPanelSlot& GetResultSlot() const { return m_resultPanel; }
    const WaitSoloAnimation& GetWaitSoloAnimation() const { return m_waitSolo; }
    // The waiting animation, made on first use.
    engine::SpriteObject* MakeWaitSolo();

    // ==== what is the view's own =============================================
    int OnCreate() override;
    int OnEvent(const engine::EngineEvent& event) override;
    void OnRectChanged() override;
    void OnRefresh() override;

    // ---- seat mapping (n = the application's chair count) ---------------
    // The screen seat of a chair, counted from the own chair round the
    // table; -1 for a chair not at the table.
    virtual int ChairToView(int chair) const;
    virtual int ViewToChair(int position) const;
    // Play passes from a chair to the one before it.
    virtual int NextChair(int chair) const;
    virtual int PrevChair(int chair) const;
    // Whether the chair plays on the own side (automatic play lets its
    // play stand): the partner seat two chairs back; a game with other
    // sides answers for itself.
    virtual bool IsOppositeChair(int chair) const;
    virtual int NextViewPos(int position) const;
    virtual int PrevViewPos(int position) const;

    // ---- construction ------------------------------------------------------
    virtual void CreateBoards(int count);
    virtual void CreateCards();
    virtual void CreateClickLayer();
    // The button bar's buttons, each made by CreateImageButton.
    virtual void CreateButtons();
    // The turn clock's digits.
    virtual void CreateClock();
    virtual void CreateScorePens();
    virtual engine::ImageButton* CreateImageButton(std::string_view picture, int clickCode,
        std::string_view toolTip, bool handCursor);
    virtual void CreateToolTip(engine::EngineObject* target, std::string_view text);
    // 216 in the card layer; the game narrows it.
    virtual int GetCardCount() const { return CardSprite::kCardIds; }

    // ---- layout ------------------------------------------------------------
    virtual void LoadCardBackSizes();
    virtual void PlaceStartButton();
    virtual bool IsCharacterShown(int position) const;

    // ---- boards ------------------------------------------------------------
    // Where the player boards plug in: their creation at a seat, their
    // placement, the figure query and the turn clock's place beside them.
    virtual void CreatePlayerBoard(int chair, int position);
    virtual void LayoutPlayerBoards();
    // The board at the bottom shows the player of the own chair.
    virtual void BindOwnBoard(int chair);
    virtual bool BoardShowsCharacter(int position) const;
    // False when no board tells where the clock goes.
    virtual bool GetBoardClockPosition(int position, bool noLastPlay, CardPoint& out) const;

    // The board at a screen seat; null without one (or another kind).
    CardPlayerBoard* GetPlayerBoard(int position) const;
    CardPlayerBoard* GetChairBoard(int chair) const { return GetPlayerBoard(ChairToView(chair)); }

    // ---- the hand (the hand answers; the view carries it out) -------------
    // Card events 80000109-80000115 and the right press on the bare table.
    virtual void OnCardEvent(const engine::EngineEvent& event);
    virtual void OnButtonEvent(int code);
    virtual void OnAutoPassEvent() { OnPassClicked(); }
    virtual void SelectSingles(int code);
    virtual void SelectPairs(int code);
    virtual void SelectTriples(int code);
    virtual void SelectBombs(int code);
    virtual void ToggleSortBySize();
    virtual void ToggleSortByCount();
    virtual void ToggleSortMode3();
    virtual void SortHand(int mode);
    virtual bool UpdateThrowButton();
    // The hand checked its selection (the throw button is enabled when it
    // may be thrown now).
    virtual void OnSelectionChecked(bool /*throwable*/) { }
    // The hand deselected every card (a pass, a hint, a sort button...).
    virtual void OnSelectionCleared() { }
    // Lays out a chair's hand and shows its count beside the board.
    virtual void LayoutSeatCards(int chair);
    virtual void ShowSeatCardCount(int chair, int count);

    // ---- plays -------------------------------------------------------------
    virtual void OnThrowClicked();
    // Sends the play these ids form; 10100 when they form none (nothing
    // is sent then) or the request failed.
    virtual uint32_t SendThrow(const int* ids, int n);
    virtual void OnPassClicked();
    virtual void OnHintClicked();
    void OnCardsThrown(const ThrownPlay& thrown) override;
    void OnPassed(const PassedTurn& pass) override;
    virtual void PlayThrowSound(int type, int count);
    // The sound of a chair's pass.
    virtual void PlayPassSound(int chair);
    // flag 0x20000000 shows "不出" on the chair's board.
    virtual void ShowPassMark(int chair, int flag);
    // The played cards of a chair (-1: every chair) leave the table.
    virtual void ClearPlayedCards(int chair);
    virtual void ShowPlayAnimation();
    virtual void SendPlayOption(int option, int value);
    // The last play of the trick's chair; -1 while the trick is open.
    virtual int GetLastPlayChair() const { return m_lastPlayChair; }
    const table::PlayRecord& GetLastPlay() const { return m_lastPlay; }
    void SetLastPlay(int chair, const table::PlayRecord& play);

    // ---- game flow ---------------------------------------------------------
    void OnTableArranged() override;
    void OnTableReset() override;
    virtual void OnRandomSeat();
    virtual void OnTableChanged();
    virtual void RefreshMyBoard();
    virtual void RedrawMyBoard();
    virtual void RefreshBoards();
    virtual void RefreshSeatedBoards();
    virtual void OnPlayerEnter(engine::MessageWord record);
    virtual void OnPlayerLeave(engine::MessageWord record);
    virtual void OnLookerEnter(engine::MessageWord /*record*/) { }
    virtual void OnLookerLeave(engine::MessageWord /*record*/) { }
    virtual void ShowMatchRanks();
    void OnPlayerStarted(int chair) override;
    void OnPlayerNotice(const uint8_t* data, size_t size) override;
    void OnWaitSolo() override;
    virtual void ShowStartButton();
    virtual void OnStartClicked();
    // The server refused the start request (201160): the card layer shows
    // the server's text and closes.
    virtual void OnStartRefused(const std::string& text);
    virtual void ContinueGame();
    virtual void RequestChangeTable();
    // The chat header of a new round, then the round's reset and boxes.
    virtual void ShowRoundHeader();
    virtual void ResetRoundState();
    // The deal ended: the clock runs and the turn begins.
    virtual void OnDealFinished();
    void OnRoundStart() override;
    void ResetCards() override;
    virtual void DealStep() { }
    virtual void BeginDeal() { }
    void OnTurn(const TurnNotice& turn) override;
    void OnTurnSync() override;
    virtual void OnMyTurn();
    virtual void OnRoundCleared();
    // The side pane's advertisement page refreshes its match ranking,
    // while the application holds an advertisement.
    void RefreshAdvertRanking();

    // ---- table messages, offline, card viewing ------------------------------
    // 10 once the message was handed to the socket, 10100 otherwise.
    virtual uint32_t SendTableMessage(int kind, const uint8_t* payload, uint32_t length);
    void OnTableMessage(const TableMessage& message) override;
    void OnPlayerOffline(int userId) override;
    virtual void OnPlayerBack(int chair);
    virtual void AskViewCards();
    void OnViewCardsRequest(const ViewCardsRequest& request) override;
    virtual void AnswerViewCards(engine::MessageWord requester, engine::MessageWord allow);
    void OnViewCardsAnswer(const ViewCardsAnswer& answer) override;
    void OnShowCards(const ShownCards& shown) override;
    virtual void ApplySoundSettings();
    // Table events go to the replay recorder while it records.
    void OnServerNotify(uint32_t id, const uint8_t* body, size_t length) override;

    // ==== the operations named after the parts ================================
    // ---- the button bar ----------------------------------------------------
    virtual void HidePlayButtons();
    virtual void ShowPlayButtons(int flag);

    // ---- the turn clock ----------------------------------------------------
    // Gives the turn to a chair; negative seconds keep the clock's number.
    // A chair outside the table is refused.
    virtual void SetTurn(int chair, int seconds);
    virtual void StartTurnClock();
    virtual void StopTurnClock();
    virtual void OnClockTick();

    // ---- automatic play ----------------------------------------------------
    virtual void OnAutoPlayClicked();
    virtual void SetAutoPlayButton(bool on);
    virtual void OnAutoPlayOn(int chair);
    virtual void OnAutoPlayOff(int chair);
    virtual void OnTurnTimeout();
    virtual void PlayForMe();

    // ---- the information box -----------------------------------------------
    virtual void ShowGameInfoBox();
    // A match program's information box: the round, base score and the
    // match's kind and description, for a player who holds a match seat.
    virtual void ShowMatchInfoBox();
    // The information box of the room: the match's in a match program.
    void ShowInfoBox();
    // The match information's lines on the box; nothing without a match
    // seat of our own. A knockout kind gets the round's title above lines
    // that start at `titled`; the others start at `plain`. Lines are 20
    // pixels apart.
    void DrawMatchInfo(engine::CanvasObject& box, CardPoint titled, CardPoint plain) const;

    // ---- the result panel ----------------------------------------------------
    virtual void CloseResultPanel();
    virtual void OnCheckResultClicked();

    // ---- the waiting animation -------------------------------------------------
    virtual void PlaceWaitSolo();
    virtual void ShowWaitSolo();
    virtual void HideWaitSolo();

    // ==== access =============================================================
    CardGameApp* GetApp() const;
    CardSprite* GetCard(int index) const;
    int GetCreatedCardCount() const { return m_cardCount; }
    int GetBoardCount() const { return m_boardCount; }
    engine::EngineObject* GetBoard(int position) const;
    engine::EngineObject* GetClickLayer() const { return m_clickLayer; }
    engine::SpriteObject* GetPassHint() const { return m_passHint; }
    engine::SpriteObject* GetBackgroundPattern() const { return m_backgroundPattern; }

protected:
    // The card object of this layer; the game makes its own kind.
    virtual std::unique_ptr<CardSprite> MakeCard() const;
    // The board of this layer at a seat; the game makes its own kind.
    virtual std::unique_ptr<CardPlayerBoard> MakePlayerBoard(int position, CardArea table) const;
    // The hand logic with this layer's rules; the game gives its own.
    virtual std::unique_ptr<CardHand> MakeHand(CardHandHost& host) const;
    // The parts, for the game's view to work through.
    TurnClock& ClockPart() { return m_turnClock; }
    AutoPlaySwitch& AutoPlayPart() { return m_autoPlay; }
    TableInfoBox& InfoBoxPart() { return m_infoBox; }
    ResultPanelSlot& ResultSlotPart() { return m_resultPanel; }
    // The card connection of the running application, null without one.
    virtual CardGameConnection* GetCardConnection() const;
    // Which notifications a replay keeps, for an ordinary table and for a
    // match table; nothing is kept while the recorder does not record.
    virtual void RecordTableNotification(TableRecorderCalls& recorder, uint32_t id, const uint8_t* body,
        size_t length);
    virtual void RecordMatchNotification(TableRecorderCalls& recorder, uint32_t id, const uint8_t* body,
        size_t length);
    // Just before a replay is written (the game adds its blocks).
    virtual void BeforeReplaySave() { }
    // The main view's automatic-play animation.
    virtual void ShowMainAutoPlay(bool on);
    // The box that asks the player to let a looker-on see the cards; its
    // answer comes back as EVT_ANSWER_VIEW_CARDS. Null for a requester who
    // is not at the table.
    virtual engine::EngineObject* ShowViewCardsRequestBox(int requester);
    // The main view, null while there is none (or another kind).
    frame::GameFrame* GetGameFrame() const;
    // The main view's queue of match panels; null outside match programs.
    engine::EventSequencer* GetViewEventQueue() const;
    virtual void AddChatLine(const std::string& text) const;
    void PlayTableSound(std::string_view name);
    bool IsLookerOn() const;
    bool IsOwnTurn() const;
    bool MayMoveForMe() const;
    // The replay panel plays the file named on the command line; the panel
    // belongs to the frame's replays.
    virtual void OpenReplayFile(engine::EngineObject* /*recorder*/, const std::string& /*path*/) { }
    // The picture of a player's character figure in its large pose (size
    // 3), figure 0's when the figure has none.
    virtual std::string CharacterPictureName(int figure) const;
    // Where a board stands; the board layer fills it.
    void SetBoard(int position, engine::EngineObject* board);

    // What the view lends its parts and the game's: one host for all.
    CardTableHost& TableHost() { return m_tableHost; }
    // The view's rectangle.
    CardArea TableArea() const;

private:
    class HandLink;
    class InfoBoxLink;
    // The match lines of the information box; none without a match seat of
    // our own.
    std::optional<MatchInfoLines> MatchLines() const;
    int ChairCount() const;
    int OwnChair() const;
    bool IsTableChair(int chair) const { return chair >= 0 && chair < ChairCount(); }
    void ForEachBoard(void (CardPlayerBoard::*call)());
    void BindOccupiedBoards();
    void SelectAndThrow();
    // A value button's start: its sound and no selection; true when it was
    // the same button's second press, which leaves it so.
    bool ClearOnSecondPress(int code);
    // The value button that selects the values my hand holds k times.
    void SelectValueGroups(int code, int k);
    // The size-sort button's picture ("btn_SortBig" / "btn_SortSmall").
    void SetSortSizePicture(std::string_view name);
    int PictureHeight(std::string_view name);
    void OnTablePress(const engine::EngineEvent& event);
    void ShowCharacter(engine::MessageWord figure);
    void MoveResultPanel(const engine::EngineEvent& event);
    void PlacePlayButtons(const CardArea& a);
    void PlaceTurnClock();

    std::array<CardSprite*, CardSprite::kCardIds> m_cards {};
    std::array<engine::EngineObject*, kMaxBoards> m_boards {};
    int m_cardCount = 0;
    int m_boardCount = 0;
    engine::EngineObject* m_clickLayer = nullptr;
    engine::ImageNumber* m_digitPen = nullptr;
    engine::ImageNumber* m_digitPen2 = nullptr;
    engine::SpriteObject* m_backgroundPattern = nullptr;
    engine::SpriteObject* m_passHint = nullptr;
    int m_lastPlayChair = -1;
    table::PlayRecord m_lastPlay;

    // ---- the parts, and the host the view lends them ---------------------
    ObjectTableHost m_tableHost { *this };
    TableButtons m_buttons;
    std::unique_ptr<HandLink> m_handLink;
    std::unique_ptr<CardHand> m_hand; // made on first use (MakeHand)
    TurnClock m_turnClock { m_tableHost, EVT_CLOCK_TICK };
    AutoPlaySwitch m_autoPlay { m_tableHost };
    std::unique_ptr<InfoBoxLink> m_infoBoxLink;
    TableInfoBox m_infoBox;
    ResultPanelSlot m_resultPanel;
    WaitSoloAnimation m_waitSolo;
};

} // namespace cards
