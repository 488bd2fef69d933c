#pragma once
// This game's state at the table, as the frame, the card layer and the
// game's table view read it: the table information of the enter reply
// (1096 bytes, with the chairs' flag words), the table state
// (table::FriendTableState, 5488 bytes on the wire, whose first 216 bytes
// are each round's start record) and the last round's result
// (table::FriendResultInfo, 1408 bytes on the wire).
//
// The table state and the result are kept typed; their bytes are produced
// only where bytes are wanted (the recorder, the replay snapshot), and bytes
// from outside are loaded through the records' bounded readers. The table
// information stays the bytes of the enter reply, which the application
// copies straight in.
//
// User-interface thread only.

#include "frame/core/GameState.h"
#include "game/FriendGameRecords.h"
#include "table/FriendCardRules.h"
#include "table/FriendRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace game {

class FriendGameData : public GameState {
public:
    static constexpr size_t kTableInfoSize = 1096;
    static constexpr size_t kTableStateSize = table::FriendTableState::kWireSize;
    static constexpr size_t kStartSize = table::FriendStartInfo::kWireSize;
    static constexpr size_t kResultSize = table::FriendResultInfo::kWireSize;

    // The chairs' flag words in the table information, with the table's
    // chair flags (table::kChairReady marks a chair that pressed start).
    static constexpr size_t kChairFlagsOffset = 20;
    static constexpr int kChairFlagWords = 8;

    // The byte offset of the turn's seconds in the table state.
    static constexpr size_t kTurnSeconds = 64;

    // The table state initialised for a new table, no result.
    FriendGameData();
    ~FriendGameData() override;

    // ---- the frame's and the card layer's view ---------------------------
    bool IsPlaying() const override;
    int GetTableWord48() const override { return m_state.header.allFlag4000; }
    bool IsChairReady(int chair) const override;
    int GetStatus() const override { return m_state.header.status; }
    void SetStatus(int value) override { m_state.header.status = value; }
    int GetTableWord32() const override { return m_state.header.roundCount; }
    int GetTableWord36() const override { return m_state.header.baseSilver; }
    int GetTableWord40() const override { return m_state.header.baseScore; }
    int GetTableWord56() const override { return m_state.header.currentChair; }
    int GetTableWord52() const override { return m_state.header.banker; }
    // The table state zeroed and initialised again.
    void ResetTable() override;
    void SetTableWord56(int value) override { m_state.header.currentChair = value; }
    // A chair outside the 8 flag words is ignored.
    void SetChairReady(int chair) override;
    // Forgets the exit requests (they count within one game, and a player
    // who asked twice in the last game may ask again) and clears every
    // chair's ready mark.
    void ResetFlags() override;

    // ---- the game's view -------------------------------------------------
    int GetTableWord68() const { return m_state.header.constant90; }
    int GetTableWord72() const { return m_state.header.constant3; }
    int GetLevelRank() const { return 1; }
    int GetTurnSeconds() const { return m_state.header.constant20; }

    // A chair's flag word (0 outside the 8 words); the application sets the
    // four of notification 211700.
    int GetChairFlags(int chair) const;
    void SetChairFlags(int chair, int value);

    // The records, typed.
    const table::FriendTableState& GetTableState() const { return m_state; }
    table::FriendTableState& GetTableState() { return m_state; }
    void SetTableState(const table::FriendTableState& state) { m_state = state; }
    const table::FriendResultInfo& GetResultRecord() const { return m_result; }
    // The trick's last play (chair -1: none), and a chair's bomb and joker
    // lists as `state` holds them: a play changes nothing else.
    void SetLastPlay(int chair, const table::PlayRecord& play);
    void SetBonusLists(const table::FriendTableState& state, int chair);

    // The records as bytes.
    std::span<const uint8_t> TableInfo() const { return m_tableInfo; }
    std::vector<uint8_t> TableStateBytes() const;

    // Where the enter reply's table information goes (the application hands
    // it out).
    std::span<uint8_t> TableInfoBuffer() { return m_tableInfo; }
    // A table state from outside laid over the state's leading bytes (a
    // shorter one leaves the rest as it was, a longer one is cut); the bytes
    // taken. A state that breaks the table state's rules (TableStateSent)
    // is refused with one log line and nothing taken (0).
    size_t LoadTableState(std::span<const uint8_t> bytes);

    // ---- rounds ------------------------------------------------------------
    // 211040: ready marks cleared, the start record as the head of the table
    // state, the result zeroed.
    void BeginRound(const RoundStart& start);
    // 211080: no game running any more, the result kept.
    void EndRound(const RoundResult& result);

private:
    void InitTable();

    std::array<uint8_t, kTableInfoSize> m_tableInfo {};
    table::FriendTableState m_state;
    table::FriendResultInfo m_result;
};

} // namespace game
