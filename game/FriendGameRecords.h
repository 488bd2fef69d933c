#pragma once
// This game's own server notifications as typed records, beside the card
// layer's (cards/CardRecords.h, whose fault and result types they share).
//
// Each notification is read once, by the game's handler where it arrives,
// through the bounded reader; the game data, the views, the side pane and
// the application take the record and never see the bytes. Every field has
// one rule, applied here and nowhere else: each field a view takes as a
// chair, an index, a count, a card id, a place, seconds or a text is
// checked, and a field without a rule below is taken as sent (its users
// only show it). A refused body is logged and dropped by the handler, and
// the table stays as it was.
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
using namespace cards;

// The most bonuses a chair may count in a round: no more than the deal has
// cards.
inline constexpr int kMaxBonusCount = table::kFriendCards;

// The largest base score or base silver a round may name, this round's or
// the next's: seven digits, what the info box and the result box have room
// for beside their labels.
inline constexpr int kMaxRoundBase = 9999999;

// The largest count an award may name (rounds won in a row, bonuses or
// rounds played, rounds of double score): a million rounds is years of
// play.
inline constexpr int kMaxAwardCount = 1000000;

// 211040 (216), and the bytes behind the seat list of 211028: the round's
// start record, which becomes the head of the table state. Rules: the body
// holds the whole record; the banker, the chair to play and the friend are
// each a chair of the table or -1, and from the second round on the banker
// is a chair (he deals first); the round is not negative; the base score
// and base silver are 0 to kMaxRoundBase; the turn's
// seconds are 0 to an hour; the place of the banker's shown card is one of
// a hand (0 .. 26); the called card is a card of the decks or -1; the own
// cards are cards of the decks or -1, none of them twice.
struct RoundStart {
    static constexpr size_t kSize = table::FriendStartInfo::kWireSize;
    table::FriendStartInfo info;
    static Parsed<RoundStart> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211080 (1408): the round's result, and its first 432 bytes as the frame's
// seat records take them. Rules: the body holds the whole record; for each
// of the 8 chairs of the common part, score before plus score change and
// silver before plus silver change fit a 32-bit word, and the title ends
// within its 16 bytes; the friend is a chair or -1; the seconds before a
// match table is cleared are 0 to an hour; each chair's place is 0 to the
// chairs, its bonus count 0 to kMaxBonusCount and its count of cards left
// 0 to 27; the cards left and the cards dealt are each cards of the decks
// or -1, no card in two places of the cards left, nor of the cards dealt;
// the next round's base score and base silver are 0 to kMaxRoundBase.
struct RoundResult {
    static constexpr size_t kSize = table::FriendResultInfo::kWireSize;
    table::FriendResultInfo result;
    frame::RoundResult common {};
    static Parsed<RoundResult> Parse(const uint8_t* body, size_t length, int chairs);
};

// 211160 (5488): the whole table state. Rules: the body holds the whole
// record; its head as RoundStart's; the last play's chair a chair or -1,
// its count 0 to 27 and its cards distinct cards of the decks; every card
// record's id a card of the decks or -1 (hidden), no id twice, its owner a
// chair or -1, its state one of the four, its position 0 .. 107 and its
// count 0 to 27; the revealed friend a chair or -1; the seconds spent 0 to
// an hour; per chair the bomb count and the bonus count 0 to
// kMaxBonusCount, the cards in hand 0 to 27, the place 0 to the chairs,
// the bomb and joker list counts not negative and together at most the
// list, and their listed ids distinct cards of the decks.
struct TableStateSent {
    static constexpr size_t kSize = table::FriendTableState::kWireSize;
    table::FriendTableState state;
    static Parsed<TableStateSent> Parse(const uint8_t* body, size_t length, int chairs);
    // The same rules over a state from elsewhere (a looker-on's enter
    // reply); `length` is what the fault reports.
    static std::optional<RecordFault> Check(const table::FriendTableState& state, int chairs, size_t length);
};

// 402000 (24): +8 the bomb-bonus count of each of the four chairs, each 0
// to kMaxBonusCount.
struct BonusCounts {
    static constexpr size_t kSize = 8 + 4 * table::kFriendChairs;
    std::array<int, table::kFriendChairs> counts {};
    static Parsed<BonusCounts> Parse(const uint8_t* body, size_t length, int chairs);
};

// The awards a player's name heads: the name is a field of 32 bytes, cut on
// a character boundary to at most 31.
// 404000 (36): +0 name, +32 rounds won in a row, 1 to kMaxAwardCount.
struct WinStreakAward {
    static constexpr size_t kSize = 36;
    std::string name;
    int rounds = 0;
    static Parsed<WinStreakAward> Parse(const uint8_t* body, size_t length, int chairs);
};

// 406001 and 406004 (48): +4 name, +36 the count the award is for (bonuses
// played, or rounds played), +40 silver, +44 rounds of double score; the
// counts 0 to kMaxAwardCount, the silver not negative.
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
