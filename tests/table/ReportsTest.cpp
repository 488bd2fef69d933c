/*
 * Checks GameTable's reporting paths through a subclass that turns relief on and writes its
 * protected parameters, bases and all-have entries directly. Every test seats four players with
 * user ids 50 to 53, score 100 times the chair and silver 300 plus 1000 times the chair, under a
 * fixed tick and local time, so clock-driven output repeats from run to run. Results go from a
 * ResultRecord into per-player items and a header, then into wire bytes and back into player
 * stats. Settlements, loss relief, placeholder records and stored names are checked the same way.
 * TearDown clears the fixed clock so later suites see real time.
 */
#include "table/GameTable.h"
#include "platform/Bytes.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace table {

using platform::LoadI32;
using platform::StoreI32;
namespace {

class ReliefTable : public GameTable {
public:
    // The first two arguments come back as header.tableNumber 9 and each item's roomNumber 21 in
    // the first test.
    ReliefTable()
        : GameTable(GameTableArgs { 9, 21, 1, 4, 0, 0, 0 })
    {
    }
    // Returning true lets GetReliefOdds and ApplyLossRelief act on this table.
    bool IsReliefEnabled() const override { return true; }
    void SetParam(int index, int value) { m_params[index] = value; }
    void SetBases(int score, int silver)
    {
        m_baseScore = score;
        m_baseSilver = silver;
    }
    // Sets entry 1 of m_allHave, the entry that SettlementRules::SetAllHave names bit4.
    void SetAllBit4() { m_allHave[1] = 1; }
};

class ReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetFixedTick(777u);
        platform::SetFixedLocalTime(platform::LocalTime { 2026, 12, 10, 12, 0, 5, 0 });
        // Chair 0 holds 300 silver, which caps the loss in the settlement test, and chair 3 holds
        // 3300, which the player list reports.
        for (int c = 0; c < 4; ++c) {
            auto p = std::make_unique<TablePlayer>();
            p->userId = 50 + c;
            p->chair = c;
            p->score = 100 * c;
            p->silver = 300 + 1000 * c;
            // Read back by GetPlayerField48, which looks up a player by user id: user 52 is chair
            // 2, so it returns 4002.
            p->seeds[1] = 4000 + c;
            m_table.AddPlayer(p);
        }
    }
    void TearDown() override
    {
        platform::SetFixedTick(std::nullopt);
        platform::SetFixedLocalTime(std::nullopt);
    }

    ReliefTable m_table;
};

TEST_F(ReportsTest, PlayerResultsAndHeaders)
{
    // Chair 0 wins 20, chair 1 loses 20 and chair 2 has no change, which gives one win, one loss
    // and one draw. Chair 3 is marked not counted so that the Ex variant drops it.
    ResultRecord result;
    result.kind = 1;
    result.baseScore = 5;
    result.scoreChange[0] = 20;
    result.scoreChange[1] = -20;
    result.silverChange[0] = 200;
    result.fee[0] = 4;
    result.levelAfter[2] = 3;
    GameTable::CopyTitle(result.title[2], "员外");
    m_table.PlayerAt(3)->notCounted = 1;

    std::vector<PlayerResultItem> items;
    ResultHeader header;
    // The return value and header.count both cover every seated player, counted or not. The value
    // 66 lands in header.value and at byte 16 of each item.
    ASSERT_EQ(m_table.BuildResultHeader(result, 66, header, items), 4);
    EXPECT_EQ(header.count, 4);
    EXPECT_EQ(header.tableNumber, 9);
    EXPECT_EQ(header.value, 66);
    EXPECT_EQ(header.flags[0] & 0x1, 0x1); // not every player has option A bit 4
    EXPECT_EQ(items[0].win, 1);
    EXPECT_EQ(items[1].loss, 1);
    EXPECT_EQ(items[2].draw, 1);
    EXPECT_EQ(items[0].fee, 4);
    EXPECT_EQ(items[0].roomNumber, 21);
    EXPECT_EQ(items[2].level, 3);
    EXPECT_EQ(std::string(items[2].title), "员外");

    ASSERT_EQ(m_table.BuildResultHeaderEx(result, 66, header, items), 3); // counted players only
    EXPECT_EQ(header.count, 3);

    // These offsets pin the item wire layout: the words at 64 and 92 match chair 0's score change
    // of 20 and its fee of 4.
    std::vector<uint8_t> bytes(PlayerResultItem::kWireSize);
    ASSERT_TRUE(items[0].Write(bytes));
    EXPECT_EQ(LoadI32(bytes, 16), 66);
    EXPECT_EQ(LoadI32(bytes, 44), 1);
    EXPECT_EQ(LoadI32(bytes, 52), 1);
    EXPECT_EQ(LoadI32(bytes, 64), 20);
    EXPECT_EQ(LoadI32(bytes, 92), 4);
    std::vector<uint8_t> head(ResultHeader::kWireSize);
    ASSERT_TRUE(header.Write(head));
    EXPECT_EQ(head[17], 0);
    EXPECT_EQ(LoadI32(head, 8), 66);

    // AddPlayerStats copies an item's minutes back onto the matching player.
    items[0].minutes = 7;
    m_table.AddPlayerStats(items);
    EXPECT_EQ(m_table.PlayerAt(0)->minutes, 7);
    EXPECT_EQ(m_table.GetPlayerField48(52), 4002);
    EXPECT_EQ(m_table.GetPlayerField48(99), 0);

    std::vector<GameTable::PlayerListEntry> list;
    // The list stays empty and returns 0 until every chair carries kChairPresent.
    EXPECT_EQ(m_table.BuildPlayerList(list, nullptr), 0); // chairs not all present
    for (int c = 0; c < 4; ++c)
        m_table.SetChairFlags(c, kChairPresent);
    // Titles are keyed by level. Every seated player is at level 0 here, so chair 0 gets the
    // level-0 title.
    TitleMap titles { { 0, "新手" } };
    ASSERT_EQ(m_table.BuildPlayerList(list, &titles), 4);
    EXPECT_EQ(list[3].silver, 3300);
    EXPECT_EQ(std::string(list[0].title), "新手");
}

TEST_F(ReportsTest, SettlementOfOneLeavingPlayer)
{
    m_table.SetAllBit4();
    // Fee kind 6 at rate 2 with bases 2 and 10. For this leaving player the fee comes out as 0.
    m_table.SetBases(2, 10);
    m_table.SetParam(kParamFeeKind, 6);
    m_table.SetParam(kParamFeeRate6, 2);
    GameTable::Settlement s;
    s.scoreChange = -30;
    s.silverChange = -500; // more than the 300 held
    // With the flag false the settlement is applied at once. The loss is capped at the 300 chair 0
    // holds, so its silver drops to 0 and its score to -30.
    ASSERT_EQ(m_table.BuildSettlement(s, 0, false, nullptr), 1);
    EXPECT_EQ(s.silverChange, -300);
    EXPECT_EQ(s.fee, 0);
    EXPECT_EQ(m_table.PlayerAt(0)->silver, 0);
    EXPECT_EQ(m_table.PlayerAt(0)->score, -30);
    EXPECT_EQ(s.level, 0);

    // Kinds 7 to 9 take the fee from the silver first.
    m_table.SetParam(kParamFeeKind, 7);
    m_table.SetParam(kParamFixedFee, 100);
    GameTable::Settlement t;
    t.silverChange = -2000;
    // Chair 1 holds 1300. The fixed fee of 100 is taken first, so only 1200 is left to lose, and
    // the reported change adds the fee back on top of that loss.
    ASSERT_EQ(m_table.BuildSettlement(t, 1, true, nullptr), 1);
    EXPECT_EQ(t.fee, 100);
    EXPECT_EQ(t.silverChange, -1200 - 100); // what is left after the fee, then the fee
    EXPECT_EQ(m_table.PlayerAt(1)->silver, 1300); // only prepared

    ResultHeader header;
    PlayerResultItem item;
    // Chair 0 gets option word 0x4 before a one-player header and item are built for chair 1 from
    // the prepared settlement t.
    m_table.SetOptionWords(0, 0x4, 0);
    m_table.BuildSingleResultHeader(1, 5, t, header, item);
    EXPECT_EQ(header.count, 1);
    EXPECT_EQ(header.flags[0], 0x1);
    EXPECT_EQ(header.flags[1], 0x1);
    EXPECT_EQ(item.loss, 1);
    EXPECT_EQ(item.silverChange, t.silverChange);
    EXPECT_EQ(m_table.BuildSettlement(t, 7, false, nullptr), 0); // no such player
}

TEST_F(ReportsTest, LossReliefGivesBackAShareOfLosses)
{
    int chance = 0;
    int odds[4];
    int shares[4];
    // The return value and the odds and shares checked here follow from the table's default relief
    // parameters.
    EXPECT_EQ(m_table.GetReliefOdds(&chance, odds, shares, 4), 55);
    EXPECT_EQ(odds[0], 84);
    EXPECT_EQ(shares[2], 100);
    int granted = 0;
    // Each tick gives a different draw, so across 59 ticks at least one grant has to occur. A
    // grant is nothing, a tenth, half or the whole loss, each at least 1. For chair 1's loss of 3,
    // both the tenth and the half round to 1.
    for (uint32_t tick = 1; tick < 60; ++tick) {
        platform::SetFixedTick(tick);
        // Flags are set again every tick so that each round starts from the same eligibility.
        // Chair 3 is left ineligible.
        for (int c = 0; c < 4; ++c)
            m_table.PlayerAt(c)->flags = c == 3 ? 0 : kPlayerRelief;
        // Chair 2 is flagged but won 500, so relief leaves its change alone.
        int changes[8] = { -1000, -3, 500, -700 };
        m_table.ApplyLossRelief(changes);
        const int loss[4] = { 1000, 3, 0, 700 };
        for (int c = 0; c < 2; ++c) {
            int back = m_table.GetReliefGranted(c);
            EXPECT_TRUE(back == 0 || back == std::max(1, loss[c] / 10) || back == std::max(1, loss[c] / 2)
                || back == loss[c])
                << back;
            EXPECT_EQ(changes[c], -loss[c] + back);
            granted += back > 0;
        }
        EXPECT_EQ(changes[2], 500);
        EXPECT_EQ(changes[3], -700); // no relief flag
        std::vector<std::pair<int, int>> list;
        // Every entry in the relief list carries a positive amount.
        m_table.GetReliefList(list);
        for (auto [user, amount] : list)
            EXPECT_GT(amount, 0) << user;
    }
    EXPECT_GT(granted, 0);
}

TEST_F(ReportsTest, PlaceholderPlayers)
{
    // The 0xEE fill shows which bytes the call writes. Word 16 holds chair 3, whose default name
    // the record receives.
    std::vector<uint8_t> record(GameTable::kRobotRecordSize, 0xEE);
    StoreI32(record, 16, 3);
    ASSERT_TRUE(m_table.MakeRobotInfo(0, record));
    // The words at 4, 24, 28 and 32 are drawn from the tick, so only their ranges are checked.
    EXPECT_LE(LoadI32(record, 4), 1);
    EXPECT_LT(LoadI32(record, 24), 107);
    EXPECT_GE(LoadI32(record, 28), 10);
    EXPECT_LE(LoadI32(record, 28), 100);
    EXPECT_LT(LoadI32(record, 32), 187);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()) + 36), "游戏玩家【丁】");
    EXPECT_EQ(LoadI32(record, 84), 1000);
    EXPECT_EQ(LoadI32(record, 88), 4); // the level of 100
    EXPECT_EQ(LoadI32(record, 92), 100);
    // Terminators are written at bytes 70 and 119 even though the buffer was filled with 0xEE.
    EXPECT_EQ(record[70], 0);
    EXPECT_EQ(record[119], 0);
    // A 100-byte buffer is shorter than kRobotRecordSize, so the call fails.
    EXPECT_FALSE(m_table.MakeRobotInfo(0, std::span<uint8_t>(record.data(), 100)));

    // A list: count 4 at word 2, chairs 1 and 3 present, entries from byte 64.
    std::vector<uint8_t> list(64 + 4 * GameTable::kListEntrySize, 0);
    StoreI32(list, 8, 4);
    // The word at 12 plus 4 times the chair is its present flag. Here chairs 1 and 3 are present.
    StoreI32(list, 12 + 4, 1);
    StoreI32(list, 12 + 12, 1);
    for (int i = 0; i < 4; ++i)
        StoreI32(list, 64 + GameTable::kListEntrySize * i + 16, i);
    ASSERT_TRUE(m_table.FillRobotInfos(0, list));
    size_t entry3 = 64 + GameTable::kListEntrySize * 3;
    EXPECT_EQ(LoadI32(list, entry3 + 84), 1000);
    EXPECT_EQ(LoadI32(list, 64 + GameTable::kListEntrySize * 2 + 84), 0); // absent entry untouched
    // The stored words come back for the same viewer and chair.
    std::vector<uint8_t> again(GameTable::kRobotRecordSize, 0);
    StoreI32(again, 16, 3);
    // Moving the tick would change any fresh draw. Matching words therefore show that the values
    // were stored for this viewer and chair, not drawn again.
    platform::SetFixedTick(999999u);
    ASSERT_TRUE(m_table.MakeRobotInfoEx(0, again));
    EXPECT_EQ(LoadI32(again, 20), LoadI32(list, entry3 + 20));
    EXPECT_EQ(LoadI32(again, 24), LoadI32(list, entry3 + 24));
    EXPECT_EQ(LoadI32(again, 32), LoadI32(list, entry3 + 32));
    // 40 bytes do not even cover the 64-byte list head, so the call fails.
    EXPECT_FALSE(m_table.FillRobotInfos(0, std::span<uint8_t>(list.data(), 40)));
    // Chair 1's entry would start at byte 64 plus one entry size, past the end of these 164 bytes.
    // The call still succeeds.
    std::vector<uint8_t> shortList(64 + 100, 0);
    StoreI32(shortList, 8, 4);
    StoreI32(shortList, 12 + 4, 1);
    EXPECT_TRUE(m_table.FillRobotInfos(0, shortList)); // entries beyond the bytes are left alone
}

// Each present entry's name is kept for its chair, whatever bytes follow it
// in the entry, and never with half a character.
TEST_F(ReportsTest, StoredNamesFollowTheLatestList)
{
    // Builds a list filled with 0xEE and with every chair absent. Each named chair is marked
    // present and gets a zeroed 32-byte name field at byte 36 of its entry, with the name cut to
    // 32 bytes.
    auto listOf = [](std::initializer_list<std::pair<int, std::string>> names) {
        std::vector<uint8_t> list(64 + 4 * GameTable::kListEntrySize, 0xEE);
        StoreI32(list, 8, 4);
        for (int c = 0; c < 4; ++c)
            StoreI32(list, 12 + 4 * static_cast<size_t>(c), 0);
        for (const auto& [chair, name] : names) {
            StoreI32(list, 12 + 4 * static_cast<size_t>(chair), 1);
            uint8_t* field = list.data() + 64 + GameTable::kListEntrySize * static_cast<size_t>(chair) + 36;
            std::fill(field, field + 32, 0);
            std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 32), field);
        }
        return list;
    };
    // Chair 3's name fills its field with no zero and ends in a lead byte.
    std::string full(31, 'x');
    full += "\xB0";
    ASSERT_TRUE(m_table.StoreNames(listOf({ { 0, "东方不败" }, { 2, "player2" }, { 3, full } })));
    EXPECT_EQ(m_table.GetStoredName(0), "东方不败");
    EXPECT_EQ(m_table.GetStoredName(1), "");
    EXPECT_EQ(m_table.GetStoredName(2), "player2");
    // The lone trailing byte is dropped, leaving the 31 single-byte characters.
    EXPECT_EQ(m_table.GetStoredName(3), std::string(31, 'x'));
    // Chair 8 is beyond the four chairs and has no name.
    EXPECT_EQ(m_table.GetStoredName(8), "");

    // A later list replaces the names: a chair it leaves out keeps none.
    ASSERT_TRUE(m_table.StoreNames(listOf({ { 1, "新来的" } })));
    EXPECT_EQ(m_table.GetStoredName(0), "");
    EXPECT_EQ(m_table.GetStoredName(1), "新来的");

    // A count beyond the chairs, or entries beyond the bytes, read nothing
    // outside the list.
    std::vector<uint8_t> list = listOf({ { 0, "甲" }, { 3, "丁" } });
    StoreI32(list, 8, 1000);
    // Two entries remain, so chair 3's entry lies past the bytes and its name is not stored, even
    // though its present flag is set.
    list.resize(64 + 2 * GameTable::kListEntrySize);
    ASSERT_TRUE(m_table.StoreNames(list));
    EXPECT_EQ(m_table.GetStoredName(0), "甲");
    EXPECT_EQ(m_table.GetStoredName(3), "");
    // A 40-byte list cannot hold the head, so StoreNames fails.
    EXPECT_FALSE(m_table.StoreNames(std::span<const uint8_t>(list.data(), 40)));
}

} // namespace
} // namespace table
