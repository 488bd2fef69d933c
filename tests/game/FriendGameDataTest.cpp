// The game data over its three records: the state a new table starts from,
// the words the frame and the card layer read at their offsets, the chairs'
// ready marks in the table information, the start record over the head of
// the table state and the round's result. (Short bodies never reach the
// game data: the handler's tests show that they change nothing.)

#include "game/FriendGameData.h"

#include "game/FriendGameRecords.h"

#include "frame/core/WireReader.h"
#include "tests/support/LeBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using game::FriendGameData;

namespace {

// Bytes that differ from one offset to the next, so a shifted or partial
// copy shows.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

using testsupport::PutLe32;

std::vector<uint8_t> Copy(std::span<const uint8_t> bytes)
{
    return { bytes.begin(), bytes.end() };
}

std::vector<uint8_t> ResultBytes(const FriendGameData& data)
{
    std::vector<uint8_t> bytes(FriendGameData::kResultSize);
    data.GetResultRecord().Write(bytes);
    return bytes;
}

// The records as the game data is handed them, whatever their fields hold
// (the parsers' rules are the records' tests).
game::RoundStart DataStartRecord(const std::vector<uint8_t>& bytes)
{
    game::RoundStart record;
    table::FriendStartInfo::Read(bytes, record.info);
    return record;
}

game::RoundResult DataResultRecord(const std::vector<uint8_t>& bytes)
{
    game::RoundResult record;
    table::FriendResultInfo::Read(bytes, record.result);
    return record;
}

// A state's bytes as the game data is handed them (the enter reply's rules
// are the application's tests).
void LoadState(FriendGameData& data, const std::vector<uint8_t>& state)
{
    table::FriendTableState record;
    table::FriendTableState::Read(state, record);
    data.SetTableState(record);
}

TEST(FriendGameData, NewTableIsTheInitialisedStateWithNoResult)
{
    const FriendGameData data;
    auto expected = std::make_unique<table::FriendTableState>();
    table::InitTableState(expected.get());
    std::vector<uint8_t> bytes(FriendGameData::kTableStateSize);
    expected->Write(bytes);

    EXPECT_EQ(data.TableStateBytes(), bytes);
    EXPECT_EQ(ResultBytes(data), std::vector<uint8_t>(FriendGameData::kResultSize, 0));
    EXPECT_EQ(Copy(data.TableInfo()), std::vector<uint8_t>(FriendGameData::kTableInfoSize, 0));
    EXPECT_FALSE(data.IsPlaying());
    EXPECT_EQ(data.GetTableState().lastPlayChair, -1);
    EXPECT_EQ(data.GetTableState().chair[3][table::kTimeoutLength], 20);
    EXPECT_EQ(data.GetLevelRank(), 1);
}

TEST(FriendGameData, WordsAnsweredFromTheirOffsets)
{
    FriendGameData data;
    std::vector<uint8_t> state(FriendGameData::kTableStateSize, 0);
    for (size_t offset : { 32, 36, 40, 48, 52, 56, 60, 64, 68, 72 })
        PutLe32(state, offset, static_cast<int32_t>(1000 + offset));
    LoadState(data, state);

    EXPECT_EQ(data.GetTableWord32(), 1032);
    EXPECT_EQ(data.GetTableWord36(), 1036);
    EXPECT_EQ(data.GetTableWord40(), 1040);
    EXPECT_EQ(data.GetTableWord48(), 1048);
    EXPECT_EQ(data.GetTableWord52(), 1052);
    EXPECT_EQ(data.GetTableWord56(), 1056);
    EXPECT_EQ(data.GetStatus(), 1060);
    EXPECT_EQ(data.GetTurnSeconds(), 1064);
    EXPECT_EQ(data.GetTableWord68(), 1068);
    EXPECT_EQ(data.GetTableWord72(), 1072);

    data.SetTableWord56(3);
    data.SetStatus(0x101);
    PutLe32(state, 56, 3);
    PutLe32(state, 60, 0x101);
    EXPECT_EQ(data.TableStateBytes(), state) << "setters write their word and nothing else";
}

TEST(FriendGameData, PlayingOnlyWhileTheRunningBitIsSet)
{
    FriendGameData data;
    const struct {
        int status;
        bool playing;
    } cases[] = { { 0, false }, { 0x1, true }, { 0x100, false }, { 0x101, true }, { -2, false }, { -1, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        data.SetStatus(c.status);
        EXPECT_EQ(data.IsPlaying(), c.playing);
    }
}

TEST(FriendGameData, ReadyMarksLiveInTheChairFlagWords)
{
    FriendGameData data;
    data.SetChairFlags(1, 0x5);
    data.SetChairReady(1);
    data.SetChairReady(7);
    for (int chair : { -1, 8, 1000 })
        data.SetChairReady(chair);

    const std::span<const uint8_t> info = data.TableInfo();
    EXPECT_EQ(frame::LoadLe32(info.data() + 20 + 4), 0x7u) << "chair 1's other bits stay";
    EXPECT_EQ(frame::LoadLe32(info.data() + 20 + 28), 0x2u);
    EXPECT_EQ(frame::LoadLe32(info.data() + 16), 0u) << "nothing before the first word";
    EXPECT_EQ(frame::LoadLe32(info.data() + 52), 0u) << "nothing after the last word";
    EXPECT_TRUE(data.IsChairReady(1));
    EXPECT_TRUE(data.IsChairReady(7));
    EXPECT_FALSE(data.IsChairReady(0));
    EXPECT_FALSE(data.IsChairReady(-1));
    EXPECT_FALSE(data.IsChairReady(8));

    data.ResetFlags();
    EXPECT_EQ(data.GetChairFlags(1), 0x5) << "only the ready bit is cleared";
    EXPECT_EQ(data.GetChairFlags(7), 0);
}

// Exit requests count within one game: two in the last game must not keep
// the player from asking again in the next one.
TEST(FriendGameData, NewRoundForgetsTheLastGamesExitRequests)
{
    FriendGameData data;
    data.RecordExitRequest(500);
    data.RecordExitRequest(900);
    data.BeginRound(game::RoundStart {});
    EXPECT_EQ(data.GetExitRequestCount(), 0);
    EXPECT_EQ(data.GetExitRequestTick(), 0u);
}

TEST(FriendGameData, EnterReplyBufferIsTheTableInformation)
{
    FriendGameData data;
    ASSERT_EQ(data.TableInfoBuffer().size(), FriendGameData::kTableInfoSize);
    frame::StoreLe32(data.TableInfoBuffer().data() + 20 + 8, 0x2);
    EXPECT_TRUE(data.IsChairReady(2));
}

TEST(FriendGameData, StartRecordReplacesTheHeadOfTheStateOnly)
{
    FriendGameData data;
    const std::vector<uint8_t> state = Pattern(FriendGameData::kTableStateSize, 3);
    LoadState(data, state);
    const std::vector<uint8_t> result = Pattern(FriendGameData::kResultSize, 9);
    data.EndRound(DataResultRecord(result));
    data.SetChairReady(0);
    data.SetChairReady(3);

    // A start record with something behind it: only its 200 bytes of fields
    // are taken, its last 16 (no field's) read as zero.
    std::vector<uint8_t> start = Pattern(FriendGameData::kStartSize + 40, 77);
    PutLe32(start, 32, 5);
    data.BeginRound(DataStartRecord(start));

    std::vector<uint8_t> expected(start.begin(), start.begin() + 200);
    expected.resize(FriendGameData::kStartSize, 0);
    expected.insert(expected.end(), state.begin() + FriendGameData::kStartSize, state.end());
    // The state's other bytes that belong to no field read as zero too.
    for (size_t gap : { 5024, 5472 })
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(gap), 16, uint8_t { 0 });
    EXPECT_EQ(data.TableStateBytes(), expected);
    EXPECT_EQ(data.GetTableWord32(), 5);
    EXPECT_EQ(ResultBytes(data), std::vector<uint8_t>(FriendGameData::kResultSize, 0));
    EXPECT_FALSE(data.IsChairReady(0));
    EXPECT_FALSE(data.IsChairReady(3));
}

TEST(FriendGameData, ResultKeptAndTheGameStopped)
{
    FriendGameData data;
    data.SetStatus(0x101);
    std::vector<uint8_t> result = Pattern(FriendGameData::kResultSize + 12, 1);
    PutLe32(result, 432, 2);
    PutLe32(result, 1372, 3);
    data.EndRound(DataResultRecord(result));

    EXPECT_EQ(data.GetStatus(), 0);
    EXPECT_FALSE(data.IsPlaying());
    // Every field as sent; the bytes no field covers read as zero.
    std::vector<uint8_t> expected(result.begin(), result.begin() + 1408);
    for (const auto& [gap, size] : { std::pair { 428, 4 }, { 916, 16 }, { 1376, 16 }, { 1396, 12 } })
        std::fill_n(expected.begin() + gap, size, 0);
    EXPECT_EQ(ResultBytes(data), expected);
    EXPECT_EQ(data.GetResultRecord().teamResult, 2);
    EXPECT_EQ(data.GetResultRecord().friendChair, 3);
}

TEST(FriendGameData, ParsedStateWrittenBackAndResetToTheStart)
{
    FriendGameData data;
    table::FriendTableState state = data.GetTableState();
    state.header.banker = 2;
    state.friendRevealed = 1;
    state.cards[107].id = 53;
    data.SetTableState(state);
    EXPECT_EQ(data.GetTableWord52(), 2);
    const std::vector<uint8_t> bytes = data.TableStateBytes();
    EXPECT_EQ(frame::LoadLe32(bytes.data() + table::FriendTableState::kFriendRevealedOffset), 1u);
    EXPECT_EQ(frame::LoadLe32(bytes.data() + table::FriendTableState::kCardsOffset + 107 * 32), 53u);

    const FriendGameData fresh;
    data.ResetTable();
    EXPECT_EQ(data.TableStateBytes(), fresh.TableStateBytes());
}

} // namespace
