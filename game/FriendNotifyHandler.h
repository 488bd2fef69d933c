#pragma once
// This game's layer of the notification dispatcher: the game's own ids
// (round start, round result, table state, the award notifications) become
// calls on the game data (FriendGameData) and on the game's table view
// (FriendTableCalls); a few of the frame's ids get the game's handling
// (chat at the seats, the end of a game when a player leaves, a player who
// left, the QR-code text, the round start behind the seat list); every
// other id goes down to the card layer and the frame.
//
// Bodies come from the server: each handler reads its body once into its
// record (FriendGameRecords.h, beside the card layer's CardRecords.h), whose
// rules refuse a short body and a chair outside the table; a refused body is
// logged and dropped before anything reaches the game data or the views.
//
// User-interface thread only.

#include "cards/CardNotifyHandler.h"
#include "game/FriendTableCalls.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace game {
using namespace cards;

class FriendGameData;

// The game's notification ids.
constexpr uint32_t kNotifyRoundStart = 211040;
constexpr uint32_t kNotifyRoundResult = 211080;
constexpr uint32_t kNotifyTableState = 211160;
constexpr uint32_t kNotifyBonusCounts = 402000;
constexpr uint32_t kNotifyWinStreakAward = 404000;
constexpr uint32_t kNotifyBonusAward = 406001;
constexpr uint32_t kNotifyRoundsAward = 406004;

class FriendNotifyHandler : public CardNotifyHandler {
public:
    // The ids the game handles itself, in the order of its dispatch.
    static std::span<const uint32_t> GameIds();

    // The application's calls of both layers are taken from the class it is
    // made with.
    template <std::derived_from<CGameFrameApp> App>
    explicit FriendNotifyHandler(App& app)
        : FriendNotifyHandler(app, CallsOf<CardAppCalls>(app), CallsOf<FriendAppCalls>(app))
    {
    }
    FriendNotifyHandler(CGameFrameApp& app, CardAppCalls* appCalls, FriendAppCalls* gameCalls);
    ~FriendNotifyHandler() override;

    void Dispatch(uint32_t id, const uint8_t* body, size_t length) override;

    // Each reads its record (layouts in FriendGameRecords.h) and hands it
    // on.
    // 201210: the frame's chat line to the side pane, then the chat at the
    // seat (SeatChatLine).
    void OnChatText(const uint8_t* body, size_t length) override;
    // 211000 (GameAborted): the frame ends the table; the game says why.
    void OnGameAborted(const uint8_t* body, size_t length) override;
    // 211200 (TableChatLine): the table view's line, then the side pane's.
    void OnChatText2(const uint8_t* body, size_t length) override;
    // 211920 (QrCodeText): a text becomes a QR-code picture.
    void On211920(const uint8_t* body, size_t length) override;
    // 211010 (PlayerLeft): replaces the frame's handling.
    void OnPlayerLeft(const uint8_t* body, size_t length) override;
    // The bytes behind the seat list of 211028 are a round-start record.
    void OnSeatPlayersTail(const uint8_t* tail, size_t length) override;

    // 211040 (RoundStart): the round's start record.
    virtual void OnRoundStart(const uint8_t* body, size_t length);
    // 211080 (RoundResult): the round's result, taken only while a round
    // runs (refused with a log line otherwise).
    virtual void OnRoundResult(const uint8_t* body, size_t length);
    // 211160 (TableStateSent): the whole table state.
    virtual void OnTableState(const uint8_t* body, size_t length);

protected:
    FriendTableCalls* FriendCalls() const;
    FriendGameData* GameData() const;

private:
    // The body read into its record and, when it holds one, handed to the
    // table view's call.
    template <class Record>
    void ToView(uint32_t id, const uint8_t* body, size_t length, void (FriendTableCalls::*call)(const Record&));
    // name: the chair's display name as it was before the leave was taken.
    void ShowLeaveNotices(int chair, const std::string& name, bool agreed);
    void BringMainWindowToFront() const;

    FriendAppCalls* m_gameCalls; // the application's, or null: the exit flag and the views
};

} // namespace game
