// The game's records kept typed; bytes go in and out only through the
// records' bounded readers and writers.

#include "game/FriendGameData.h"

#include "frame/core/WireReader.h"
#include "net/DailyLog.h"
#include "table/GameTable.h"

#include <algorithm>
#include <iterator>

namespace game {

namespace {

// Chairs 0 to 7 name the 8 flag words; for any other chair GetChairFlags returns 0 and the setters
// do nothing, so no offset is ever formed outside the table information.
bool IsFlagChair(int chair)
{
    return chair >= 0 && chair < FriendGameData::kChairFlagWords;
}

// Each chair has one 4-byte little-endian word: chair 3 gives 20 + 4 * 3 = 32, so bytes 32 to 35
// of the table information.
size_t FlagOffset(int chair)
{
    return FriendGameData::kChairFlagsOffset + 4 * static_cast<size_t>(chair);
}

// The result a table holds before any round ended: every word zero.
table::FriendResultInfo NoResult()
{
    const std::array<uint8_t, FriendGameData::kResultSize> zero {};
    table::FriendResultInfo result;
    table::FriendResultInfo::Read(zero, result);
    return result;
}

} // namespace

// m_result starts as the zero result, m_tableInfo as zero bytes from its initialiser, and the
// table state is initialised by InitTable.
FriendGameData::FriendGameData()
    : m_result(NoResult())
{
    InitTable();
}

FriendGameData::~FriendGameData() = default;

void FriendGameData::InitTable()
{
    table::InitTableState(&m_state);
}

bool FriendGameData::IsPlaying() const
{
    return (GetStatus() & table::kStatusPlaying) != 0;
}

bool FriendGameData::IsChairReady(int chair) const
{
    return (GetChairFlags(chair) & table::kChairReady) != 0;
}

void FriendGameData::ResetTable()
{
    InitTable();
}

void FriendGameData::SetChairReady(int chair)
{
    if (IsFlagChair(chair))
        SetChairFlags(chair, GetChairFlags(chair) | table::kChairReady);
}

void FriendGameData::ResetFlags()
{
    GameState::ResetFlags();
    // Only the ready bit is cleared; any other bits in each chair's flag word are kept.
    for (int chair = 0; chair < kChairFlagWords; ++chair)
        SetChairFlags(chair, GetChairFlags(chair) & ~table::kChairReady);
}

int FriendGameData::GetChairFlags(int chair) const
{
    if (!IsFlagChair(chair))
        return 0;
    return static_cast<int>(frame::LoadLe32(m_tableInfo.data() + FlagOffset(chair)));
}

void FriendGameData::SetChairFlags(int chair, int value)
{
    if (IsFlagChair(chair))
        frame::StoreLe32(m_tableInfo.data() + FlagOffset(chair), static_cast<uint32_t>(value));
}

std::vector<uint8_t> FriendGameData::TableStateBytes() const
{
    std::vector<uint8_t> bytes(kTableStateSize);
    m_state.Write(bytes);
    return bytes;
}

size_t FriendGameData::LoadTableState(std::span<const uint8_t> bytes)
{
    // The bytes taken are capped at the state's wire size: 6000 bytes give n = 5488, and 100 bytes
    // give n = 100.
    const size_t n = std::min(bytes.size(), kTableStateSize);
    if (n == 0)
        return 0;
    // The current state's own bytes are the base, so an input shorter than the state replaces only
    // its leading bytes and the rest keeps its current values.
    std::vector<uint8_t> state = TableStateBytes();
    std::copy_n(bytes.begin(), n, state.begin());
    table::FriendTableState laid;
    table::FriendTableState::Read(state, laid);
    // The check is given n as the length it reports; on a fault m_state is left unchanged and 0 is
    // returned.
    if (const auto fault = TableStateSent::Check(laid, table::kFriendChairs, n)) {
        net::LogMessage("table state from the enter reply: %s; ignored", fault->Describe().c_str());
        return 0;
    }
    m_state = laid;
    return n;
}

void FriendGameData::SetLastPlay(int chair, const table::PlayRecord& play)
{
    m_state.lastPlayChair = chair;
    m_state.lastPlay = play;
}

void FriendGameData::SetBonusLists(const table::FriendTableState& state, int chair)
{
    // A chair outside the table's chairs is ignored, which keeps the three array indexes below in
    // range.
    if (chair < 0 || chair >= table::kFriendChairs)
        return;
    m_state.bombListed[chair] = state.bombListed[chair];
    m_state.jokerListed[chair] = state.jokerListed[chair];
    std::copy(std::begin(state.lists[chair]), std::end(state.lists[chair]), std::begin(m_state.lists[chair]));
}

void FriendGameData::BeginRound(const RoundStart& start)
{
    // Ready marks and exit requests are cleared first; then the start record replaces the head of
    // the table state, and the previous result is dropped.
    ResetFlags();
    m_state.header = start.info;
    m_result = NoResult();
}

void FriendGameData::EndRound(const RoundResult& result)
{
    m_result = result.result;
    // Status 0 clears kStatusPlaying, so IsPlaying is false until the next start record sets it
    // again.
    SetStatus(0);
}

} // namespace game
