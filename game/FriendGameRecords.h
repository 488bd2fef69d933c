#pragma once
// This game's own server notifications as typed records, beside the card
// layer's (cards/CardRecords.h, whose fault and result types they share).
//
// Each notification is read once, by the game's handler where it arrives,
// through the bounded reader; the game data, the views, the side pane and
// the application take the record and never see the bytes. Every field has
// one rule, applied here and nowhere else; a field without a rule below is
// taken as sent (its users decide what a value means). A refused body is
// logged and dropped by the handler.
//
// Offsets below are in bytes, of little-endian 32-bit words.

#include "cards/CardRecords.h"
#include "frame/core/FrameRecords.h"
#include "table/FriendCardRules.h"
#include "table/FriendRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace game {

// 211040 (216), and the bytes behind the seat list of 211028: the round's
// start record, which becomes the head of the table state. Rule: the body
// holds the whole record.
struct RoundStart {
    static constexpr size_t kSize = table::FriendStartInfo::kWireSize;
    table::FriendStartInfo info;
    static Parsed<RoundStart> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211080 (1408): the round's result, and its first 432 bytes as the frame's
// seat records take them. Rule: the body holds the whole record.
struct RoundResult {
    static constexpr size_t kSize = table::FriendResultInfo::kWireSize;
    table::FriendResultInfo result;
    frame::RoundResult common {};
    static Parsed<RoundResult> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211160 (5488): the whole table state. Rule: the body holds the whole
// record.
struct TableStateSent {
    static constexpr size_t kSize = table::FriendTableState::kWireSize;
    table::FriendTableState state;
    static Parsed<TableStateSent> Parse(const uint8_t* body, size_t length, int chairs);
};

// 402000 (24): +8 the bomb-bonus count of each of the four chairs.
struct BonusCounts {
    static constexpr size_t kSize = 8 + 4 * table::kFriendChairs;
    std::array<int, table::kFriendChairs> counts {};
    static Parsed<BonusCounts> Parse(const uint8_t* body, size_t length, int chairs);
};

// The awards a player's name heads: the name is a field of 32 bytes, cut on
// a character boundary to at most 31.
// 404000 (36): +0 name, +32 rounds won in a row.
struct WinStreakAward {
    static constexpr size_t kSize = 36;
    std::string name;
    int rounds = 0;
    static Parsed<WinStreakAward> Parse(const uint8_t* body, size_t length, int chairs);
};

// 406001 and 406004 (48): +4 name, +36 the count the award is for (bonuses
// played, or rounds played), +40 silver, +44 rounds of double score.
struct SilverAward {
    static constexpr size_t kSize = 48;
    std::string name;
    int count = 0;
    int silver = 0;
    int doubleRounds = 0;
    static Parsed<SilverAward> Parse(const uint8_t* body, size_t length, int chairs);
};

// 201210 (48 + text): +12 the chair that spoke, a chair of the table; +48
// the text to the end of the body.
struct SeatChatLine {
    static constexpr size_t kHead = 48;
    int chair = -1;
    std::string text;
    static Parsed<SeatChatLine> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211200 (36 + text): +0 the sender's user id, +8 the line's kind, +36 the
// text to the end of the body.
struct TableChatLine {
    static constexpr size_t kHead = 36;
    int userId = 0;
    int kind = 0;
    std::string text;
    static Parsed<TableChatLine> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211920 (33 or more): +32 the text to the end of the body, at least one
// byte of it. The text may still be empty (a zero first byte).
struct QrCodeText {
    static constexpr size_t kText = 32;
    std::string text;
    static Parsed<QrCodeText> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211010 (36): +0 the user who left, +4 his chair, a chair of the table;
// +32 the other players agreed to his leaving.
struct PlayerLeft {
    static constexpr size_t kSize = 36;
    int userId = 0;
    int chair = -1;
    bool agreed = false;
    static Parsed<PlayerLeft> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211000 (28): +4 the chair that left, +8 forced exit, +20 score change,
// +24 silver change. The chair is kept only when it is one of the table's
// (the notice then names nobody); any other value is no fault.
struct GameAborted {
    static constexpr size_t kSize = 28;
    std::optional<int> chair;
    bool forced = false;
    int scoreChange = 0;
    int silverChange = 0;
    static Parsed<GameAborted> Parse(const uint8_t* body, size_t length, int chairs);
};

} // namespace game
