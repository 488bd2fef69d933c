#pragma once
// The bodies of the game's play (221170), pass (223100) and round result
// (211080) notifications as the server sends them, and the table state of a
// running round, for the table view's tests.

#include "table/FriendCardRules.h"
#include "table/FriendRecords.h"
#include "tests/cards/RecordBodies.h"
#include "tests/support/LeBytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace friendtest {

using testsupport::Body;
using testsupport::PutLe32;

// 221170: +12 chair, +20 next chair, +24 finish place, +28 seconds, +48
// type, +60 count (the ids' count unless given), +64 ids.
inline std::vector<uint8_t> Play(int chair, int next, int type, const std::vector<int>& ids, int count = -1)
{
    std::vector<uint8_t> body(64 + 4 * ids.size(), 0);
    PutLe32(body, 12, chair);
    PutLe32(body, 20, next);
    PutLe32(body, 28, 20);
    PutLe32(body, 48, type);
    PutLe32(body, 60, count < 0 ? static_cast<int>(ids.size()) : count);
    for (size_t i = 0; i < ids.size(); ++i)
        PutLe32(body, 64 + 4 * i, ids[i]);
    return body;
}

// 223100: +8 chair, +16 next chair, +20 the trick ends, +32 seconds.
inline std::vector<uint8_t> Pass(int chair, int next, bool clears)
{
    std::vector<uint8_t> body(36, 0);
    PutLe32(body, 8, chair);
    PutLe32(body, 16, next);
    PutLe32(body, 20, clears ? 1 : 0);
    PutLe32(body, 32, 20);
    return body;
}

// A round in its play phase: chair c holds the cards 27c .. 27c + 26, the
// own chair's ids known and everyone else's hidden.
inline table::FriendTableState RunningState(int banker, int turnChair, int flipCard, int own)
{
    table::FriendTableState state;
    table::InitTableState(&state);
    state.header.banker = banker;
    state.header.currentChair = turnChair;
    state.header.status = 0x101;
    state.header.calledCard = flipCard;
    for (int i = 0; i < 108; ++i) {
        table::CardRecord& r = state.cards[i];
        r.owner = i / 27;
        r.state = table::kCardInHand;
        r.id = r.owner == own ? i : -1;
        r.position = i % 27;
        r.extra = 27;
    }
    return state;
}

// 211040: a round's start. The own hand holds the 27 ids from `firstOwnId`;
// the banker gets his (place + 1)-th card as the one he shows.
inline std::vector<uint8_t> StartBody(int round, int banker, int flipCard, int place, int firstOwnId)
{
    table::FriendTableState state;
    table::InitTableState(&state);
    state.header.roundCount = round;
    state.header.banker = banker;
    state.header.currentChair = banker;
    state.header.baseScore = 20;
    state.header.calledCard = flipCard;
    state.header.calledRound = place;
    state.header.constant20 = 20;
    for (int i = 0; i < table::kFriendHandSize; ++i)
        state.header.cards[i] = firstOwnId + i;
    std::vector<uint8_t> bytes(table::FriendTableState::kWireSize);
    state.Write(bytes);
    bytes.resize(table::FriendStartInfo::kWireSize);
    return bytes;
}

// The table state's bytes as sent, cut to `size`.
inline std::vector<uint8_t> Bytes(const table::FriendTableState& state,
    size_t size = table::FriendTableState::kWireSize)
{
    std::vector<uint8_t> bytes(table::FriendTableState::kWireSize);
    state.Write(bytes);
    bytes.resize(size);
    return bytes;
}

// 211080: places in chair order, the friend at chair 2, each chair's
// cards left as given.
inline std::vector<uint8_t> ResultBody(int kind, const std::vector<std::vector<int>>& left = {})
{
    table::FriendResultInfo result;
    result.teamResult = kind;
    result.friendChair = 2;
    for (int c = 0; c < 4; ++c) {
        result.place[c] = c + 1;
        for (int i = 0; i < 27; ++i)
            result.cardsLeft[c][i] = c < static_cast<int>(left.size()) && i < static_cast<int>(left[c].size())
                ? left[c][static_cast<size_t>(i)]
                : -1;
    }
    std::vector<uint8_t> body(table::FriendResultInfo::kWireSize);
    result.Write(body);
    return body;
}

// 402000: +8 + 4c the bonus count of chair c.
inline std::vector<uint8_t> BonusBody(const std::array<int, 4>& counts)
{
    std::vector<uint8_t> body(24, 0);
    for (size_t c = 0; c < counts.size(); ++c)
        PutLe32(body, 8 + 4 * c, counts[c]);
    return body;
}

// A round's start (211040), result (211080) and table state (211160) with
// nothing in them: every card place empty (-1), as the server leaves them,
// where zero would name card 0 again and again.
inline Body StartOf(size_t size = 216)
{
    return Body(size).Ints(80, 27, -1);
}

inline Body ResultOf(size_t size = 1408)
{
    return Body(size).Ints(452, 4 * 27, -1).Ints(940, 4 * 27, -1);
}

inline Body StateOf(size_t size = 5488)
{
    return Body(size).Ints(80, 27, -1);
}

} // namespace friendtest
