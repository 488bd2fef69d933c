// The game's records: for each, a table of bodies (good, longer than the
// record, short, with a chair outside the table, with names and texts at
// the edges of their fields) and the fields read or the rule that refused
// the body.

#include "game/FriendGameRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kChairs = 4;

// A body of `size` zero bytes with words and texts written at their offsets.
class Body {
public:
    explicit Body(size_t size)
        : m_bytes(size, 0)
    {
    }
    Body& Int(size_t offset, int32_t value)
    {
        for (size_t i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return *this;
    }
    Body& Text(size_t offset, const std::string& text)
    {
        std::memcpy(m_bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

struct Case {
    const char* name;
    Body body;
    std::string outcome;
};

template <class Record>
void Check(const std::vector<Case>& cases, const std::function<std::string(const Record&)>& fields)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& bytes = c.body.Bytes();
        const auto parsed = Record::Parse(bytes.data(), bytes.size(), kChairs);
        EXPECT_EQ(parsed ? fields(*parsed) : "refused: " + parsed.Fault().Describe(), c.outcome);
    }
}

std::string N(int value)
{
    return std::to_string(value);
}

TEST(FriendGameRecords, RoundStartResultAndStateTakeWholeRecordsOnly)
{
    Check<game::RoundStart>(
        {
            { "start", Body(216).Int(32, 3).Int(52, 2).Int(80, 41).Int(188, 95).Int(196, 1),
                "round 3 banker 2 first card 41 flip 95 friend 1" },
            { "longer", Body(300).Int(32, 4), "round 4 banker 0 first card 0 flip 0 friend 0" },
            { "short", Body(215).Int(32, 3), "refused: 215 bytes, 216 needed" },
            { "empty", Body(0), "refused: 0 bytes, 216 needed" },
        },
        std::function([](const game::RoundStart& r) {
            return "round " + N(r.info.roundCount) + " banker " + N(r.info.banker) + " first card "
                + N(r.info.cards[0]) + " flip " + N(r.info.calledCard) + " friend " + N(r.info.friendChair);
        }));
    Check<game::RoundResult>(
        {
            { "result", Body(1408).Int(160, -20).Int(432, 2).Int(452, 7).Int(1372, 3), "kind 2 change -20 left 7 friend 3" },
            { "short", Body(1407).Int(432, 2), "refused: 1407 bytes, 1408 needed" },
        },
        std::function([](const game::RoundResult& r) {
            return "kind " + N(r.result.teamResult) + " change " + N(r.result.base.scoreChange[0]) + " left "
                + N(r.result.cardsLeft[0][0]) + " friend " + N(r.result.friendChair);
        }));
    Check<game::TableStateSent>(
        {
            { "state", Body(5488).Int(52, 1).Int(216, 3).Int(4036, 2).Int(5040 + 108 + 56, 5),
                "banker 1 last 3 revealed 2 chair 1 bonus 5" },
            { "short", Body(5487), "refused: 5487 bytes, 5488 needed" },
        },
        std::function([](const game::TableStateSent& r) {
            return "banker " + N(r.state.header.banker) + " last " + N(r.state.lastPlayChair) + " revealed "
                + N(r.state.friendRevealed) + " chair 1 bonus " + N(r.state.chair[1][table::kChairScore]);
        }));
}

TEST(FriendGameRecords, AwardsCutTheirNamesToTheField)
{
    Check<game::BonusCounts>(
        {
            { "counts", Body(24).Int(8, 1).Int(12, 0).Int(16, -2).Int(20, 9), "1 0 -2 9" },
            { "short", Body(23), "refused: 23 bytes, 24 needed" },
        },
        std::function([](const game::BonusCounts& r) {
            return N(r.counts[0]) + " " + N(r.counts[1]) + " " + N(r.counts[2]) + " " + N(r.counts[3]);
        }));
    Check<game::WinStreakAward>(
        {
            { "streak", Body(36).Text(0, "南家老王").Int(32, 7), "南家老王 7" },
            { "short", Body(35).Text(0, "南家老王"), "refused: 35 bytes, 36 needed" },
        },
        std::function([](const game::WinStreakAward& r) { return r.name + " " + N(r.rounds); }));
    // A name without its zero stops at 31 bytes; one whose 31st byte would
    // split a two-byte character stops before it.
    const std::string split = std::string(30, 'A') + "王";
    Check<game::SilverAward>(
        {
            { "award", Body(48).Text(4, "西家").Int(36, 12).Int(40, 500).Int(44, 3), "西家 12 500 3" },
            { "longer", Body(52).Text(4, "北家").Int(36, 300).Int(40, 1000).Int(44, 5), "北家 300 1000 5" },
            { "unterminated name", Body(48).Text(4, std::string(32, 'A')).Int(36, 1), std::string(31, 'A') + " 1 0 0" },
            { "name split at the field's end", Body(48).Text(4, split), std::string(30, 'A') + " 0 0 0" },
            { "short", Body(47), "refused: 47 bytes, 48 needed" },
        },
        std::function([](const game::SilverAward& r) {
            return r.name + " " + N(r.count) + " " + N(r.silver) + " " + N(r.doubleRounds);
        }));
}

TEST(FriendGameRecords, ChatLinesAndTheQrTextRunToTheEndOfTheBody)
{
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
    Check<game::TableChatLine>(
        {
            { "line", Body(40).Int(0, 1001).Int(8, 8).Text(36, "好"), "1001 kind 8|好" },
            { "any kind", Body(36).Int(0, 7).Int(8, 3), "7 kind 3|" },
            { "short", Body(35), "refused: 35 bytes, 36 needed" },
        },
        std::function([](const game::TableChatLine& r) { return N(r.userId) + " kind " + N(r.kind) + "|" + r.text; }));
    Check<game::QrCodeText>(
        {
            { "text", Body(48).Text(32, "http://q.cn/7"), "http://q.cn/7" },
            { "one byte", Body(33).Text(32, "a"), "a" },
            { "empty text", Body(40), "" },
            { "no text", Body(32), "refused: 32 bytes, 33 needed" },
        },
        std::function([](const game::QrCodeText& r) { return r.text; }));
}

TEST(FriendGameRecords, SeatEventsNameChairsOfTheTable)
{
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
            return (r.chair ? "chair " + N(*r.chair) : std::string("nobody")) + (r.forced ? " forced " : " ")
                + N(r.scoreChange) + " " + N(r.silverChange);
        }));
}

} // namespace
