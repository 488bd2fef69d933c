#pragma once
// What this game's notifications ask of its table view, its side pane and
// its application, on top of the card layer's calls (CardTableCalls.h).
// The game's table view, side pane and application implement them; the
// application holds the view's and the pane's calls from where they were
// made (AttachFriendTable, AttachFriendPane), and the notification handler
// does nothing while there is none. Every default does nothing, so an
// implementation takes only what it shows.
//
// Each notification arrives as its record (FriendGameRecords.h), read and
// checked by the handler; no receiver sees the bytes.

#include "cards/CardTableCalls.h"
#include "game/FriendGameRecords.h"

#include <string>

namespace game {
using namespace cards;

class FriendTableCalls : public virtual CardTableCalls {
public:
    // 201210: another player's chat line, shown at the seat as well.
    virtual void ShowChatLine(const SeatChatLine& /*chat*/) { }
    // 211200: a server line for the table, before the side pane gets it.
    virtual void OnTableChatLine(const TableChatLine& /*chat*/) { }
    // 211920: the text to turn into a QR-code picture (never empty).
    virtual void BuildQrCodePicture(const std::string& /*text*/) { }
    // 211010: a player left.
    virtual void OnOwnExitAgreed(const PlayerLeft& /*left*/) { }

    // 211040 (or the tail of 211028): the game data already holds the new
    // round's start record.
    virtual void ShowRoundHeader() { }
    // 211080: the game data already holds the round's result and no game
    // is running any more.
    virtual void ShowRoundResultLines() { }
    // 211160: before the table state is replaced.
    virtual void ResetRoundState() { }
    // 211160: after the table state was replaced.
    virtual void RefreshSeatedBoards() { }

    // The award notifications.
    // 402000
    virtual void OnBonusCounts(const BonusCounts& /*counts*/) { }
    // 404000
    virtual void OnWinStreakAward(const WinStreakAward& /*award*/) { }
    // 406001
    virtual void OnBonusAward(const SilverAward& /*award*/) { }
    // 406004
    virtual void OnRoundsAward(const SilverAward& /*award*/) { }
};

// The game's side pane, after a table state arrived.
class FriendPaneCalls {
public:
    virtual ~FriendPaneCalls() = default;
    // Outside match mode: the score tab shows the new totals.
    virtual void RefreshScores() { }
    // In match mode: the match list's clock resumes.
    virtual void RefreshMatchList() { }
};

// The game's application: the flag that the other players let the own
// player leave. Once set it stays set, and failed requests are no longer
// logged (the server drops the player's requests from then on).
class FriendAppCalls {
public:
    virtual ~FriendAppCalls() = default;
    virtual bool IsExitAgreed() const { return false; }
    virtual void SetExitAgreed() { }

    // The game's table view and side pane, attached by whoever made them
    // (each registered under the main view). A handle reads null once the
    // engine deleted its object: read it through the main view's object
    // module (CGameFrameApp::MainViewChild).
    void AttachFriendTable(engine::EngineObject& view, FriendTableCalls& calls)
    {
        m_friendTable = frame::ObjectHandle<FriendTableCalls>(&view, &calls);
    }
    void AttachFriendPane(engine::EngineObject& pane, FriendPaneCalls& calls)
    {
        m_friendPane = frame::ObjectHandle<FriendPaneCalls>(&pane, &calls);
    }
    const frame::ObjectHandle<FriendTableCalls>& FriendTable() const { return m_friendTable; }
    const frame::ObjectHandle<FriendPaneCalls>& FriendPane() const { return m_friendPane; }

private:
    frame::ObjectHandle<FriendTableCalls> m_friendTable;
    frame::ObjectHandle<FriendPaneCalls> m_friendPane;
};

} // namespace game
