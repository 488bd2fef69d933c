#pragma once
// This game's table view, the engine object "MainGame" of the game's main
// view: the card layer's view narrowed to four seats and 108 cards. It
// deals the cards in play order, announces the banker, reveals the banker's
// hidden friend when he plays the friend's card, rebuilds a running round
// from the table state, and at a round's end writes the result lines and
// shows every hand, the result box and the bonus frames.
//
// The view is made of parts, each an object with its own state and rules
// in its own file (and its own test); the operations named after them stay
// on the view, which places what they show (its rectangle, its boards, its
// properties) and does their work through them:
//   DealSequence     the deal, card after card, its end and the banker's turn
//   FriendReveal     the flip card and the marks on the own copies of it,
//                    beside the friend's rules it shows (FriendRules.h)
//   SeatChat         chat lines and emoticons at the seats
//   ResultBox        the result box of a round's end
//   BonusFrames      the bombs and jokers beside each seat
//   BonusFireworks   the fireworks of a rising bonus count
//   ReadyCountdown   the countdown to press start
//   ClockWatchdog    the watchdog of the turn clock's ticks
//   AwardMarquee     the award lines scrolling across the top
// What stays the view's own: the game's buttons and the hand arrangement,
// the big clock and the clock in use, the card counter, the information
// box, the settings panel, the slogan, the voices and the music, the
// replay's table, and the round's flow that ties the parts together.
//
// The plays and turns, the voices and seat chat, and the ready countdown
// and rewards keep hooks here (OnClockWatchdogTick, OnReadyCountdownTick, …)
// that the layers above may fill.
//
// User-interface thread only; the engine owns every child object.

#include "game/AwardMarquee.h"
#include "game/BonusFireworks.h"
#include "game/BonusFrames.h"
#include "cards/CardCounterPanel.h"
#include "cards/CardTableView.h"
#include "game/ClockWatchdog.h"
#include "game/DealSequence.h"
#include "game/FriendClockRule.h"
#include "game/FriendReveal.h"
#include "game/FriendTableCalls.h"
#include "game/ObjectShown.h"
#include "game/ReadyCountdown.h"
#include "game/ResultBox.h"
#include "game/SeatChat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class CanvasObject;
class ImageButton;
class ImageNumber;
class SpriteObject;
} // namespace engine

namespace table {
struct FriendTableState;
} // namespace table

namespace game {
using namespace cards;

class FriendCardSprite;
class FriendGameData;
class FriendPlayerBoard;

// The game's own events of the view.
inline constexpr int EVT_TOGGLE_CARD_COUNTER = 80000147;
inline constexpr int EVT_BEGIN_PLAY = 80000148;
inline constexpr int EVT_SEAT_CHAT_ENDED = 80000151;
inline constexpr int EVT_DEAL_END = 80000157;
inline constexpr int EVT_FIREWORKS_ENDED = 80000164;
inline constexpr int EVT_SEAT_EMOTICON_ENDED = 80000165;
inline constexpr int EVT_CLOCK_WATCHDOG = 80000166;
inline constexpr int EVT_ARRANGE_SELECTED = 80000167;
inline constexpr int EVT_RESTORE_ARRANGEMENT = 80000168;
inline constexpr int EVT_SHOW_BONUS_FRAMES = 80000169;
inline constexpr int EVT_HIDE_BONUS_FRAMES = 80000170;
inline constexpr int EVT_READY_COUNTDOWN = 80000174;
inline constexpr int EVT_MARQUEE_STEP = 80000175;

inline constexpr int kGameCards = 108;
inline constexpr int kGameSeats = 4;
inline constexpr int kInfoBoxWidth = 220;
inline constexpr int kInfoBoxHeight = 150;
inline constexpr double kSettingsPanelDepth = 80000.0;

class FriendTableView : public CardTableView, public FriendTableCalls {
public:
    // The game's buttons beside the card layer's.
    enum GameButton {
        kArrangeButton,
        kRestoreButton,
        kBonusViewButton,
        kCardCounterButton,
        kGameButtonCount
    };

    FriendTableView();
    ~FriendTableView() override;

    int OnCreate() override;
    int OnEvent(const engine::EngineEvent& event) override;
    void OnRectChanged() override;
    void OnTableArranged() override;
    void OnRefresh() override;

    int GetCardCount() const override { return kGameCards; }
    void LoadCardBackSizes() override;
    void CreateBoards(int count) override;
    void CreateCards() override;
    void CreateButtons() override;
    void CreateClock() override;
    void CreateScorePens() override;
    void LayoutPlayerBoards() override;
    // The waiting animation at the table's centre.
    void PlaceWaitSolo() override;

    // ---- notifications (FriendTableCalls) -----------------------------
    void OnCardsThrown(const ThrownPlay& thrown) override;
    void ShowRoundHeader() override;
    void ShowRoundResultLines() override;
    void ResetRoundState() override;
    // Both the card layer's and the game's calls name it; the card layer's
    // binds the boards and rebuilds the round.
    void RefreshSeatedBoards() override { CardTableView::RefreshSeatedBoards(); }
    // Rebuilds a running round from the table state.
    void OnRoundStart() override;

    // ---- dealing, banker and friend (DealSequence, FriendReveal) ------------
    void BeginDeal() override;
    void DealStep() override;
    // `steps` cards of the deal, each hand they went to laid out once.
    void DealSteps(int steps);
    // The next card of the deal handed to its chair (not laid out); the
    // chair, or none when no card is left.
    std::optional<int> DealNextCard();
    // At most `most` cards handed out (not laid out): the chairs they went
    // to, and whether the last card of the deal was among them.
    struct DealtCards {
        std::array<bool, kGameSeats> to {};
        bool last = false;
    };
    DealtCards DealCards(int most);
    // After the last card: the boards' counts shown, the hand settled and
    // the pause before the deal's end begun.
    void SettleDealtHands();
    void OnDealFinished() override;
    void BeginPlay();
    // The flip card hidden, the own friend card marked, the deal finished.
    void EndDeal();
    // A deal still running (or its end, or the banker's turn, still to
    // come) is carried out at once; nothing otherwise. Without the turn
    // the banker's turn is dropped (the round is over).
    void FinishDeal(bool withTurn = true);
    // The deal's timers stopped without dealing further.
    void CancelDeal();
    void LayoutDealtCards(int chair);
    void PlaceFlipCard();
    void HideFlipCard();
    void MarkFriendCards();
    void ClearFriendMarks();
    // A play (notification 221170) by another chair than the banker that
    // holds the other copy of the flip card reveals the friend, once.
    void RevealFriend(const ThrownPlay& thrown);
    // Whether the chair plays on the own side (banker and friend against
    // the other two).
    bool IsOppositeChair(int chair) const override;
    void ShowGameInfoBox() override;
    void ShowMatchInfoBox() override;
    // The clock in use follows the card layer's turn clock.
    void SetTurn(int chair, int seconds) override;
    void OnClockTick() override;

    // ---- round header, results and bonus frames (ResultBox, BonusFrames) ---
    virtual void ShowResultBox();
    void OnCheckResultClicked() override;
    void CloseResultPanel() override;
    void StackDealPile();
    void ShowBonusFramesAtEnd();
    void ShowBonusFrames();
    void HideBonusFrames();
    // Where the bonus frame of a screen seat stands.
    CardPoint BonusFramePosition(int position);

    // ---- structure -----------------------------------------------------------
    void ChooseClock();
    void ToggleCardCounter();
    void UpdateArrangeButtons();
    void ArrangeSelected();
    void RestoreArrangement();
    void ClearGroups();
    bool IsDealing() const { return m_deal.IsDealing(); }

    // ---- access ----------------------------------------------------------------------
    FriendGameData* GetGameData() const;
    FriendCardSprite* GetGameCard(int index) const;
    FriendPlayerBoard* GetGameBoard(int position) const;
    FriendPlayerBoard* GetGameChairBoard(int chair) const;
    engine::ImageButton* GetGameButton(GameButton which) const { return m_gameButtons[which]; }
    engine::ImageNumber* GetBigClock() const { return m_bigClock; }
    engine::ImageNumber* GetClockInUse() const { return m_clockInUse; }
    engine::SpriteObject* GetSlogan() const { return m_slogan; }
    CardCounterPanel* GetCardCounter() const { return m_cardCounter; }
    AwardMarquee& GetMarquee() { return m_marquee; }
    // Each part to read; what it tells is in its own header.
    const DealSequence& GetDeal() const { return m_deal; }
    const FriendReveal& GetReveal() const { return m_reveal; }
    const ResultBox& GetResultBox() const { return m_resultBox; }
    const BonusFrames& GetBonusFrames() const { return m_bonusFrames; }
    const BonusFireworks& GetBonusFireworks() const { return m_fireworks; }
    const ReadyCountdown& GetReadyCountdown() const { return m_readyCountdown; }
    const ClockWatchdog& GetWatchdog() const { return m_clockWatchdog; }

    // ---- sounds and voices (the view's own), chat at the seats (SeatChat) ----------
    // Effects mute, background music on or off, from the player's settings.
    void ApplySoundSettings() override;
    // 211200: a table chat line in the speaker's board bubble, spoken when
    // it is a quick-chat phrase.
    void OnTableChatLine(const TableChatLine& chat) override;
    // 201210: a chat line at the speaker's seat, as text or emoticon.
    void ShowChatLine(const SeatChatLine& chat) override;
    void ShowSeatText(int position);
    // The seat's bubble and text in a table of the size (at every layout).
    void PlaceSeatChat(int position, int width, int height);
    void CreateSeatChat(int position);
    // Where a seat's emoticon stands.
    CardPoint EmoticonPosition(int position) const;
    const SeatChat& GetSeatChat() const { return m_seatChat; }
    // The game's settings panel once made (hidden until opened).
    engine::EngineObject* GetSettingsPanel() const { return m_settingsPanel; }
    // Whether the background music already plays.
    virtual bool IsMusicPlaying();

private:
    bool IsDialectMuted() const;
    std::string ChairVoicePrefix(int chair) const;
    // The board canvas of a screen seat, which its emoticon stands beside.
    const engine::EngineObject* BoardPlate(int position) const;
    uint32_t m_musicChannel = 0;

protected:
    std::unique_ptr<CardSprite> MakeCard() const override;
    std::unique_ptr<CardPlayerBoard> MakePlayerBoard(int position, CardArea table) const override;
    std::unique_ptr<CardHand> MakeHand(CardHandHost& host) const override;
    bool GetBoardClockPosition(int position, bool noLastPlay, CardPoint& out) const override;
    // Replay mode: the frame's replay panel plays the file named on the
    // command line.
    std::unique_ptr<engine::EngineObject> MakeReplayRecorder(bool matchMode) override;
    // The panel's longest pause between two records, which the frame sets
    // when it makes the recorder.
    void SetReplayMaxGap(engine::EngineObject* recorder, uint32_t ms) override;
    void OpenReplayFile(engine::EngineObject* recorder, const std::string& path) override;

    // Hooks of the plays, voices, countdown and rewards.
    virtual void OnClockWatchdogTick();
    virtual void ShowSeatEmoticon(int chair, std::string_view code);

private:
    int MyChair() const;
    std::string ChairName(int chair) const;
    // The game data's table state; null while the view has no game data.
    const table::FriendTableState* TableState() const;
    int RoundNumber() const;
    // The id of the own hand's card at this place of the deal; -1 for none.
    int OwnDealtCard(int order) const;
    int Banker() const;
    int FlipCard() const;
    bool IsSilverRoom() const;
    void SortOwnHand();
    void ShowDealingOnBoards(bool dealing);
    void SyncClockInUse();
    void PlaceGameButton(GameButton which, int x, int y);
    void PlaceClockInUse(const CardArea& a);
    void PlacePlayButtons(const CardArea& a);
    void SetTeamMark(int chair);
    void DrawInfoNumber(engine::CanvasObject& canvas, int x, int y, int value, std::string_view unit);
    void CreateResultPanel();
    void ShowChairCards(int chair, const std::vector<int>& ids);
    // One hidden frame per chair, made when missing.
    void CreateBonusFrames();
    // Where each chair's bonus frame stands, by its screen seat.
    BonusFrames::Places BonusFramePlaces();
    void PlayResultSound();
    void RestoreReplayTable();
    bool ShowReplayHands();

    // ---- the view's parts (see the list above) ----------------------------------------
    std::array<FriendCardSprite*, kGameCards> m_gameCards {};
    DealSequence m_deal { TableHost(), kGameCards, kGameSeats, { EVT_DEAL_STEP, EVT_DEAL_END, EVT_BEGIN_PLAY } };
    FriendReveal m_reveal { m_gameCards };
    SeatChat m_seatChat { TableHost(), { EVT_SEAT_CHAT_ENDED, EVT_SEAT_EMOTICON_ENDED } };
    ResultBox m_resultBox { TableHost() };
    BonusFrames m_bonusFrames { TableHost(), EVT_HIDE_BONUS_FRAMES };
    BonusFireworks m_fireworks { TableHost(), EVT_FIREWORKS_ENDED };
    ReadyCountdown m_readyCountdown { TableHost(), EVT_READY_COUNTDOWN };
    ClockWatchdog m_clockWatchdog { TableHost(), EVT_CLOCK_WATCHDOG };
    FriendClockRule m_clockRule { *this };
    AwardMarquee m_marquee;

    // ---- the view's own objects -------------------------------------------------------
    AppCounterSeats m_counterSeats;
    std::array<engine::ImageButton*, kGameButtonCount> m_gameButtons {};
    engine::ImageNumber* m_bigClock = nullptr;
    engine::ImageNumber* m_clockInUse = nullptr;
    engine::ImageNumber* m_turnScore = nullptr;
    engine::EngineObject* m_settingsPanel = nullptr;
    engine::SpriteObject* m_slogan = nullptr;
    CardCounterPanel* m_cardCounter = nullptr;

    // ---- plays, turns and hints (ClockWatchdog) -----------------------------------
public:
    // A pass of 223100 from a chair at the table; the table state forgets
    // the last play when the trick ends.
    void OnPassed(const PassedTurn& pass) override;
    void PlayPassSound(int chair) override;
    // Following a play the throw button stands right of the hint button;
    // leading it takes the hint button's place.
    void OnMyTurn() override;
    // The game's buttons with the card layer's: the card counter only in
    // rooms that offer it (option C 0x40000), the bonus frames' button.
    void ShowPlayButtons(int flag) override;
    // Any change of the selection shows arranging or restoring.
    void OnSelectionChecked(bool throwable) override;
    void OnSelectionCleared() override;
    // The clock in use shows the seconds; a watchdog restarts its ticks
    // when two of its seconds pass without one.
    void StartTurnClock() override;
    void StopTurnClock() override;
    void StartClockWatchdog();
    void StopClockWatchdog();
    // Sorting forgets the arranged groups.
    void ToggleSortBySize() override;
    void ToggleSortByCount() override;
    // Every card hidden with the clock stopped, and the plays forgotten.
    void ResetCards() override;
    // No last play, no bombs or jokers listed.
    void ClearPlayRecords();
    // The bombs and jokers of a chair's play, or of its hand left at the
    // round's end (values held 4 times or more, every joker), added to the
    // chair's list in the table state.
    void RecordPlayBonusCards(int chair, const table::PlayRecord& play);
    void RecordBonusCards(int chair);
    // The voices of a play and of a pass (FriendTableVoices.cpp).
    virtual void PlayPlayVoice(int chair, const table::PlayRecord& play);
    virtual void PlayPassVoice(int chair);

private:
    void KeepLastPlay(int chair, const table::PlayRecord& play);
    void RestoreLastPlay(const table::FriendTableState& state);
    bool IsHeldBy(int chair, const table::PlayRecord& play) const;
    void CountPlayedCards(int chair, const table::PlayRecord& play);

    // ---- ready countdown, rewards, automatic play and seat events ----------
    // (ReadyCountdown, BonusFireworks, AwardMarquee; FriendTableReady.cpp)
public:
    // A seated player who does not press start within the seconds is sent
    // from the table, in rooms that ask for it (option B bits 0x40 and
    // 0x80). Starting replaces a running countdown.
    virtual void StartReadyCountdown(int seconds);
    virtual void StopReadyCountdown();
    // Every other chair pressed start and the own one did not.
    bool AllOthersReady() const;

    void RefreshBoards() override;
    void OnPlayerEnter(engine::MessageWord record) override;
    void OnPlayerLeave(engine::MessageWord record) override;
    void OnTableChanged() override;
    void RequestChangeTable() override;
    void OnPlayerStarted(int chair) override;
    void ShowStartButton() override;
    void OnStartClicked() override;
    void OnStartRefused(const std::string& text) override;
    void OnPlayerBack(int chair) override;
    void OnWaitSolo() override;
    void PlayForMe() override;

    void OnOwnExitAgreed(const PlayerLeft& left) override;
    void OnBonusCounts(const BonusCounts& counts) override;
    void OnWinStreakAward(const WinStreakAward& award) override;
    void OnBonusAward(const SilverAward& award) override;
    void OnRoundsAward(const SilverAward& award) override;
    // The chair's bonus count: byte 56 of its seat record in the table state.
    int GetBonusCount(int chair) const;
    // Registers the text's QR code as the picture "QRCode_Image.bmp";
    // nothing when the text cannot be encoded.
    void BuildQrCodePicture(const std::string& text) override;

protected:
    // The countdown, for the result box's close to keep it running.
    ReadyCountdown& ReadyCountdownPart() { return m_readyCountdown; }
    virtual void OnReadyCountdownTick();
    // The countdown ran out: the main window closes as the player would
    // close it.
    virtual void CloseForNotReady();

private:
    bool IsReadyCountdownRoom() const;
    bool IsInGame() const;
    void ShowReadyMarks();
    void ShowClockAtStartButton();
    void SetBonusCount(int chair, int count);
    void ShowFireworks(int chair);
};

// Adds bomb cards after those at the front of the chair's 28-id list and
// jokers from its back, as long as the list has room; a chair outside the
// table changes nothing.
void AddBonusCards(table::FriendTableState& state, int chair, std::span<const int> bombCards,
    std::span<const int> jokers);

// ---- voices --------------------------------------------------------------------------

// "man_" or "woman_" by the voice word of the chair's player record.
std::string VoicePrefix(int voiceWord);
// What the voice of a play says after the prefix; empty for a type that
// says nothing. trickOpen: the play leads the trick; bombDraw: 0 or 1, the
// voice of a bomb on top of another play.
std::string PlayVoiceSuffix(const table::PlayRecord& play, bool trickOpen, int bombDraw);
// A table chat line's text as spoken and shown: what follows the first '>'
// (the whole text without one), with the closing pair of characters taken
// off when there is one to take.
std::string CutChatVoiceText(std::string_view text);

} // namespace game
