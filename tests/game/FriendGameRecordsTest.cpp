// The game's records: for each, a table of bodies (good, longer than the
// record, short, with a chair outside the table, with names and texts at
// the edges of their fields) and the fields read or the rule that refused
// the body.

#include "game/FriendGameRecords.h"

#include "tests/game/FriendBodies.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using friendtest::Body;
using friendtest::ResultOf;
using friendtest::StartOf;
using friendtest::StateOf;

// Passed to every Parse below as the table's chair count, so chairs 0 to 3 are taken and 4 or -1
// are refused wherever a field names a chair.
constexpr int kTableChairs = 4;

// One body and its expected outcome: either the text the check's lambda makes from the parsed
// fields, or "refused: " followed by the fault's description; the name goes to SCOPED_TRACE so a
// failing row is identified.
struct RecordCase {
    const char* name;
    Body body;
    std::string outcome;
};

// Parses each case's bytes and reduces both outcomes to one string, so a single EXPECT_EQ covers
// taking and refusing, and a body wrongly taken shows the fields it read in the failure message.
template <class Record>
void Check(const std::vector<RecordCase>& cases, const std::function<std::string(const Record&)>& fields)
{
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& bytes = c.body.Bytes();
        // The parser judges the body by this size alone, so the short cases are just bodies built
        // one byte short of the record.
        const auto parsed = Record::Parse(bytes.data(), bytes.size(), kTableChairs);
        // The fields lambda runs only when parsing succeeded; otherwise the fault is described
        // instead.
        EXPECT_EQ(parsed ? fields(*parsed) : "refused: " + parsed.Fault().Describe(), c.outcome);
    }
}

// Shorthand that keeps the formatting lambdas short; negative values keep their sign, as in
// "change -20".
std::string N(int value)
{
    return std::to_string(value);
}

// A start needs 216 bytes, a result 1408 and a state 5488; one byte fewer is refused with both
// counts in the message, while longer bodies are taken and their extra bytes ignored.
TEST(FriendGameRecords, RoundStartResultAndStateTakeWholeRecordsOnly)
{
    // Offsets: 32 round, 52 banker, 80 first own card, 188 called card, 196 friend's chair; the
    // "longer" row shows what the StartOf body holds where nothing is set.
    Check<game::RoundStart>(
        {
            { "start", StartOf().Int(32, 3).Int(52, 2).Int(80, 41).Int(188, 95).Int(196, 1),
                "round 3 banker 2 first card 41 flip 95 friend 1" },
            { "longer", StartOf(300).Int(32, 4), "round 4 banker 0 first card -1 flip 0 friend 0" },
            { "short", StartOf(215).Int(32, 3), "refused: 215 bytes, 216 needed" },
            { "empty", Body(0), "refused: 0 bytes, 216 needed" },
        },
        std::function([](const game::RoundStart& r) {
            // The called card is printed under the label "flip".
            return "round " + N(r.info.roundCount) + " banker " + N(r.info.banker) + " first card "
                + N(r.info.cards[0]) + " flip " + N(r.info.calledCard) + " friend " + N(r.info.friendChair);
        }));
    // Offsets: 160 first chair's score change, 432 team result, 452 first card left in the first
    // hand, 1372 friend's chair.
    Check<game::RoundResult>(
        {
            { "result", ResultOf().Int(160, -20).Int(432, 2).Int(452, 7).Int(1372, 3),
                "kind 2 change -20 left 7 friend 3" },
            { "short", ResultOf(1407).Int(432, 2), "refused: 1407 bytes, 1408 needed" },
        },
        std::function([](const game::RoundResult& r) {
            return "kind " + N(r.result.teamResult) + " change " + N(r.result.base.scoreChange[0]) + " left "
                + N(r.result.cardsLeft[0][0]) + " friend " + N(r.result.friendChair);
        }));
    // The banker sits at 52 as in the start record; chair 1's score is at 5040 + 108 + 56, that
    // is, chair blocks of 108 bytes from 5040 with the score 56 bytes in.
    Check<game::TableStateSent>(
        {
            { "state", StateOf().Int(52, 1).Int(216, 3).Int(4036, 2).Int(5040 + 108 + 56, 5),
                "banker 1 last 3 revealed 2 chair 1 bonus 5" },
            { "short", StateOf(5487), "refused: 5487 bytes, 5488 needed" },
        },
        std::function([](const game::TableStateSent& r) {
            return "banker " + N(r.state.header.banker) + " last " + N(r.state.lastPlayChair) + " revealed "
                + N(r.state.friendRevealed) + " chair 1 bonus " + N(r.state.chair[1][table::kChairScore]);
        }));
}

// Every field a view takes as a chair, a place, a count, a card, seconds or
// a text, one case a rule: the record is refused with the rule it broke.
TEST(FriendGameRecords, RoundStartResultAndStateRefuseWhatNoTableHolds)
{
    // These rows only ask whether the body passes, so the lambda ignores the fields.
    const auto start = std::function([](const game::RoundStart&) { return std::string("taken"); });
    // Limits traced by the rows: banker and current chair from -1 to 3, round from 0, turn seconds
    // up to 3600, shown card's place up to 26, cards 0 to 107 and each named once; a body of 216
    // zero bytes fails on the duplicate check, not on a range.
    Check<game::RoundStart>(
        {
            { "sound", StartOf().Int(52, 3).Int(56, -1).Int(64, 3600).Int(192, 26).Int(188, 107), "taken" },
            { "banker 2^31 - 1", StartOf().Int(52, INT32_MAX), "refused: banker 2147483647 out of range" },
            { "banker -2", StartOf().Int(52, -2), "refused: banker -2 out of range" },
            { "current chair 4", StartOf().Int(56, 4), "refused: current chair 4 out of range" },
            { "friend 4", StartOf().Int(196, 4), "refused: friend's chair 4 out of range" },
            { "round -1", StartOf().Int(32, -1), "refused: round -1 out of range" },
            { "turn of an hour and a second", StartOf().Int(64, 3601), "refused: turn seconds 3601 out of range" },
            { "shown card's place 27", StartOf().Int(192, 27), "refused: shown card's place 27 out of range" },
            { "called card 108", StartOf().Int(188, 108), "refused: card 108 is no card of the decks" },
            { "own card -2", StartOf().Int(84, -2), "refused: card -2 is no card of the decks" },
            { "own card twice", StartOf().Int(80, 9).Int(120, 9), "refused: card 9 named twice" },
            { "a hand of zeros", Body(216), "refused: card 0 named twice" },
        },
        start);
    // As at 336, only acceptance is compared.
    const auto result = std::function([](const game::RoundResult&) { return std::string("taken"); });
    // The words at 96 and 160 for the same chair are added and must fit in 32 bits (INT32_MAX + 1
    // gives 2147483648), likewise silver at 128 and 192; titles are 16-byte fields that must hold
    // their end; bonus counts go up to 108 and places up to 4. In the sound row card 5 sits both
    // at 452 and at 940, so cards left and cards dealt are checked for repeats apart.
    Check<game::RoundResult>(
        {
            { "sound", ResultOf().Int(96, INT32_MAX).Int(160, -1).Int(452, 5).Int(940, 5).Int(900, 108), "taken" },
            { "score past 2^31 - 1", ResultOf().Int(96 + 8, INT32_MAX).Int(160 + 8, 1),
                "refused: score 2147483648 out of range" },
            { "silver below -2^31", ResultOf().Int(128 + 28, INT32_MIN).Int(192 + 28, -1),
                "refused: silver -2147483649 out of range" },
            { "a title without its end", ResultOf().Text(288 + 16 * 5, std::string(16, 'A')),
                "refused: title without its end" },
            { "bonus 2^31 - 1", ResultOf().Int(900 + 8, INT32_MAX), "refused: bonus count 2147483647 out of range" },
            { "place 5", ResultOf().Int(436, 5), "refused: place 5 out of range" },
            { "friend 4", ResultOf().Int(1372, 4), "refused: friend's chair 4 out of range" },
            { "cards left -1 in number", ResultOf().Int(884, -1), "refused: cards left -1 out of range" },
            { "seconds to clear -1", ResultOf().Int(932, -1), "refused: seconds to clear -1 out of range" },
            { "a card left in two hands", ResultOf().Int(452, 7).Int(452 + 108 * 3, 7), "refused: card 7 named twice" },
            { "a card left 1000", ResultOf().Int(452 + 4, 1000), "refused: card 1000 is no card of the decks" },
            { "a card dealt twice", ResultOf().Int(940, 3).Int(940 + 4 * 30, 3), "refused: card 3 named twice" },
        },
        result);
    // Card records from +532, 32 bytes each: id, value, suit, face, state,
    // owner, position, count.
    auto card = [](size_t index, size_t field) { return 532 + 32 * index + 4 * field; };
    // As at 336, only acceptance is compared.
    const auto state = std::function([](const game::TableStateSent&) { return std::string("taken"); });
    // Ranges by row: card owner and state 0 to 3, position up to 107, count up to 27; the last
    // play's chair is at 216, its count at 232 and its cards from 236. Each chair's lists take 112
    // bytes from 4576, with the bomb count at 4544 and the joker count at 4560; with 20 bomb
    // entries a joker count of 9 is refused, since 20 + 9 exceeds the 28 four-byte slots of 112
    // bytes. The last row writes chair 1's card to the final slot of its area.
    Check<game::TableStateSent>(
        {
            { "sound, a table not yet dealt", StateOf(), "taken" },
            { "sound, cards dealt", StateOf().Int(card(0, 0), 40).Int(card(0, 4), 1).Int(card(0, 6), 107)
                .Int(card(1, 0), 41).Int(card(1, 4), 3).Int(card(1, 7), 27), "taken" },
            { "the head's banker 4", StateOf().Int(52, 4), "refused: banker 4 out of range" },
            { "a card dealt twice", StateOf().Int(card(0, 0), 40).Int(card(0, 4), 1).Int(card(5, 0), 40)
                .Int(card(5, 4), 2), "refused: card 40 named twice" },
            { "a card 108", StateOf().Int(card(3, 0), 108), "refused: card 108 is no card of the decks" },
            { "an owner 4", StateOf().Int(card(3, 5), 4), "refused: card owner 4 out of range" },
            { "a state 4", StateOf().Int(card(3, 4), 4), "refused: card state 4 out of range" },
            { "a position 108", StateOf().Int(card(3, 6), 108), "refused: card position 108 out of range" },
            { "a count 28", StateOf().Int(card(3, 7), 28), "refused: card count 28 out of range" },
            { "a last play's chair 4", StateOf().Int(216, 4), "refused: last play's chair 4 out of range" },
            { "a last play of 28 cards", StateOf().Int(220 + 12, 28), "refused: last play's count 28 out of range" },
            { "a last play's card twice", StateOf().Int(232, 2).Int(236, 6).Int(240, 6), "refused: card 6 named twice" },
            { "seconds spent -2^31", StateOf().Int(4540, INT32_MIN), "refused: seconds spent -2147483648 out of range" },
            { "a revealed friend 4", StateOf().Int(4036, 4), "refused: revealed friend 4 out of range" },
            { "a bomb count 109", StateOf().Int(3988 + 4, 109), "refused: bonus count 109 out of range" },
            { "a place 5", StateOf().Int(4020, 5), "refused: place 5 out of range" },
            { "cards in hand 28", StateOf().Int(5040 + 12, 28), "refused: cards in hand 28 out of range" },
            { "a bomb list of 2^31 - 1", StateOf().Int(4544, INT32_MAX), "refused: bomb list count 2147483647 out of range" },
            { "lists that overlap", StateOf().Int(4544, 20).Int(4560, 9),
                "refused: joker list count 9 out of range" },
            { "a listed card -1", StateOf().Int(4544, 1).Int(4576, -1), "refused: card -1 is no card of the decks" },
            { "a card in two chairs' lists", StateOf().Int(4544, 1).Int(4576, 8).Int(4560 + 4, 1)
                .Int(4576 + 112 * 2 - 4, 8), "refused: card 8 named twice" },
        },
        state);
}

// Unlike result titles, award names that overrun their field are cut, not refused.
TEST(FriendGameRecords, AwardsCutTheirNamesToTheField)
{
    // Four counts from offset 8, each from 0 to 108, the same bound as the result's bonus counts.
    Check<game::BonusCounts>(
        {
            { "counts", Body(24).Int(8, 1).Int(12, 0).Int(16, 108).Int(20, 9), "1 0 108 9" },
            { "negative count", Body(24).Int(16, -2), "refused: bonus count -2 out of range" },
            { "more than the deal's cards", Body(24).Int(20, 109), "refused: bonus count 109 out of range" },
            { "short", Body(23), "refused: 23 bytes, 24 needed" },
        },
        std::function([](const game::BonusCounts& r) {
            return N(r.counts[0]) + " " + N(r.counts[1]) + " " + N(r.counts[2]) + " " + N(r.counts[3]);
        }));
    // Name in the first 32 bytes, rounds at 32.
    Check<game::WinStreakAward>(
        {
            { "streak", Body(36).Text(0, "南家老王").Int(32, 7), "南家老王 7" },
            { "short", Body(35).Text(0, "南家老王"), "refused: 35 bytes, 36 needed" },
        },
        std::function([](const game::WinStreakAward& r) { return r.name + " " + N(r.rounds); }));
    // A name without its zero stops at 31 bytes; one whose 31st byte would
    // split a two-byte character stops before it.
    const std::string split = std::string(30, 'A') + "王";
    // Name at 4 in a 32-byte field, then count at 36, silver at 40 and double rounds at 44; the
    // "longer" row shows a count of 300 is taken, so count has no upper check here.
    Check<game::SilverAward>(
        {
            { "award", Body(48).Text(4, "西家").Int(36, 12).Int(40, 500).Int(44, 3), "西家 12 500 3" },
            { "longer", Body(52).Text(4, "北家").Int(36, 300).Int(40, 1000).Int(44, 5), "北家 300 1000 5" },
            { "unterminated name", Body(48).Text(4, std::string(32, 'A')).Int(36, 1), std::string(31, 'A') + " 1 0 0" },
            { "name split at the field's end", Body(48).Text(4, split), std::string(30, 'A') + " 0 0 0" },
            { "short", Body(47), "refused: 47 bytes, 48 needed" },
        },
        std::function([](const game::SilverAward& r) {
            // Fields are joined with spaces in record order.
            return r.name + " " + N(r.count) + " " + N(r.silver) + " " + N(r.doubleRounds);
        }));
}

// The text starts at a fixed offset and runs to the body's end or its first zero, so only the
// fixed part counts toward the size needed.
TEST(FriendGameRecords, ChatLinesAndTheQrTextRunToTheEndOfTheBody)
{
    // Chair at 12, text from 48; a 48-byte body is taken with no text, and a zero ends the text
    // even when bytes follow it.
    Check<game::SeatChatLine>(
        {
            { "line", Body(52).Int(12, 3).Text(48, "你好"), "3|你好" },
            { "text stops at its zero", Body(56).Int(12, 0).Text(48, "hi").Text(51, "x"), "0|hi" },
            { "no text", Body(48).Int(12, 2), "2|" },
            { "chair beyond the table", Body(52).Int(12, 4), "refused: chair 4 outside the table" },
            { "negative chair", Body(52).Int(12, -1), "refused: chair -1 outside the table" },
            { "short", Body(47).Int(12, 1), "refused: 47 bytes, 48 needed" },
        },
        std::function([](const game::SeatChatLine& r) { return N(r.chair) + "|" + r.text; }));
    // User id at 0, kind at 8, text from 36; any kind is taken.
    Check<game::TableChatLine>(
        {
            { "line", Body(40).Int(0, 1001).Int(8, 8).Text(36, "好"), "1001 kind 8|好" },
            { "any kind", Body(36).Int(0, 7).Int(8, 3), "7 kind 3|" },
            { "short", Body(35), "refused: 35 bytes, 36 needed" },
        },
        std::function([](const game::TableChatLine& r) { return N(r.userId) + " kind " + N(r.kind) + "|" + r.text; }));
    // Text from 32; the QR record needs at least one text byte, so 33 bytes is its minimum.
    Check<game::QrCodeText>(
        {
            { "text", Body(48).Text(32, "http://q.cn/7"), "http://q.cn/7" },
            { "one byte", Body(33).Text(32, "a"), "a" },
            { "empty text", Body(40), "" },
            { "no text", Body(32), "refused: 32 bytes, 33 needed" },
        },
        std::function([](const game::QrCodeText& r) { return r.text; }));
}

// User id at 0 and chair at 4 in both records; the player-left notice refuses a chair outside the
// table, the abort notice does not.
TEST(FriendGameRecords, SeatEventsNameChairsOfTheTable)
{
    // The agreed flag is at 32; a 40-byte body is taken as in the other records.
    Check<game::PlayerLeft>(
        {
            { "agreed", Body(36).Int(0, 1003).Int(4, 3).Int(32, 1), "1003@3 agreed" },
            { "not agreed", Body(40).Int(0, 1000).Int(4, 0), "1000@0" },
            { "chair beyond the table", Body(36).Int(4, 4), "refused: chair 4 outside the table" },
            { "negative chair", Body(36).Int(4, -1), "refused: chair -1 outside the table" },
            { "short", Body(35).Int(4, 1), "refused: 35 bytes, 36 needed" },
        },
        std::function(
            [](const game::PlayerLeft& r) { return N(r.userId) + "@" + N(r.chair) + (r.agreed ? " agreed" : ""); }));
    // A chair outside the table is no fault here: the notice names nobody.
    Check<game::GameAborted>(
        {
            { "forced", Body(28).Int(4, 2).Int(8, 1).Int(20, -3).Int(24, -120), "chair 2 forced -3 -120" },
            { "plain", Body(28).Int(4, 0), "chair 0 0 0" },
            { "chair beyond the table", Body(28).Int(4, 4).Int(8, 1), "nobody forced 0 0" },
            { "negative chair", Body(28).Int(4, -1), "nobody 0 0" },
            { "short", Body(27), "refused: 27 bytes, 28 needed" },
        },
        std::function([](const game::GameAborted& r) {
            // The chair is optional: a chair outside the table leaves it empty rather than
            // refusing the body, and the forced flag at 8 is still read then.
            return (r.chair ? "chair " + N(*r.chair) : std::string("nobody")) + (r.forced ? " forced " : " ")
                + N(r.scoreChange) + " " + N(r.silverChange);
        }));
}

} // namespace
