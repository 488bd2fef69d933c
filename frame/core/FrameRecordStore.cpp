/*
 * Keeps the client's table records: the lobby's arguments, room and table info, the seat records
 * by chair, the looker-on slots, match seats, score history, the last round result and the room
 * texts. Loaders read server bytes through a WireReader and check the block size first. The
 * seat-list loaders parse into locals and check that a seated own user keeps his seat and a
 * looker-on stays off every chair. Only after those checks pass do they set the own chair and
 * table number, clear the seats and refill them. Accessors return null, 0, kNoChair or an empty
 * string for chairs, slots or users they cannot find.
 */
#include "frame/core/FrameRecordStore.h"

#include "frame/core/PlayerNotices.h"
#include "frame/core/WireReader.h"
#include "net/DailyLog.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace frame {

namespace {

// "No chair": SetOwnChair accepts it, and SeatedOwnChair and GetUserChair return it when there is
// no chair to give.
constexpr int kNoChair = -1;

// Bounds the storage arrays (kSeats), not the table's own chair count, so it is the check used
// before indexing m_seats or m_matchSeats by a server value.
bool IsSeatChair(int chair)
{
    return chair >= 0 && chair < FrameRecordStore::kSeats;
}

// Seat list of notification 211028.
namespace seat_list {
// Table number at 4, the listed count at 8, one 4-byte user id per chair from 12, and the player
// records from 64.
constexpr size_t kTableNo = 4;
constexpr size_t kCount = 8;
constexpr size_t kUserIds = 12;
constexpr size_t kRecords = 64;
} // namespace seat_list

// Seat list at the start of reply 210210.
namespace other_seats {
// Count at 8 and records from 60; the own chair's record in this list is skipped when loaded.
constexpr size_t kCount = 8;
constexpr size_t kRecords = 60;
} // namespace other_seats

// Seat list of notification 211700.
namespace chair_list {
// Unlike the seat list, this list names the own chair directly at 12 and gives each record its
// chair inside the record.
constexpr size_t kTableNo = 8;
constexpr size_t kOwnChair = 12;
constexpr size_t kCount = 16;
constexpr size_t kRecords = 68;
} // namespace chair_list

// The per-chair name entries of notification 211910.
constexpr size_t kNameEntrySize = 52;

// {user id, chair, value} of notifications 211430 and 211440.
namespace player_change {
// Twelve bytes of three 4-byte ints; SetPlayerPortrait reads the value as a figure,
// SetPlayerPrivileged as an on/off flag.
constexpr size_t kUserId = 0;
constexpr size_t kChair = 4;
constexpr size_t kValue = 8;
constexpr size_t kSize = 12;
} // namespace player_change

// A replay's ordinary table block.
namespace replay_table {
// Both options words are read with Word(), like the lobby's options A and B from the command line.
constexpr size_t kRoomId = 0;
constexpr size_t kTableNo = 4;
constexpr size_t kSeatCount = 8;
constexpr size_t kOptionsA = 16;
constexpr size_t kOptionsB = 64;
} // namespace replay_table

// A replay's ordinary seat block: a copy of a player record's fields.
namespace replay_seat {
// Offsets into a replay seat block; texts are read with the record's own name, nickname and
// level-title sizes.
constexpr size_t kUserId = 0;
constexpr size_t kFlags = 4;
constexpr size_t kStatus = 8;
constexpr size_t kChair = 12;
constexpr size_t kWord68 = 16;
constexpr size_t kWord72 = 20;
constexpr size_t kFigure = 24;
constexpr size_t kName = 28;
constexpr size_t kNickname = 60;
constexpr size_t kSilver = 76;
constexpr size_t kLevel = 80;
constexpr size_t kLevelTitle = 84;
constexpr size_t kScore = 100;
constexpr size_t kDisconnects = 104;
constexpr size_t kWon = 108;
constexpr size_t kLost = 112;
constexpr size_t kDrawn = 116;
constexpr size_t kPlayed = 120;
constexpr size_t kExperienceSeconds = 124;
} // namespace replay_seat

// Bytes of a player record that a match seat leaves zero (looker-on flag
// and the words after it).
constexpr size_t kMatchClearedFrom = 148;
// The half-open range [148, 172), 24 bytes, zeroed in every match seat's player record.
constexpr size_t kMatchClearedTo = 172;

// Counts from the server into 0..limit: with limit 4, a count of 9 gives 4 and -2 gives 0.
int32_t ClampCount(int32_t count, int32_t limit)
{
    return std::clamp<int32_t>(count, 0, limit);
}

// A round counter (from the server) one up; one at the top of the range
// stays there instead of turning negative.
int32_t CountUp(int32_t count)
{
    // At INT32_MAX the count stays at INT32_MAX instead of wrapping to INT32_MIN.
    return count < std::numeric_limits<int32_t>::max() ? count + 1 : count;
}

// Adds one finished round to a record's counters: played, and won, lost
// or drawn by the sign of the chair's change.
void CountRound(PlayerRecord& player, int32_t change)
{
    // Played always goes up; a change of exactly zero counts as drawn, so a round with no gain or
    // loss is a draw.
    player.SetPlayed(CountUp(player.Played()));
    if (change > 0)
        player.SetWon(CountUp(player.Won()));
    else if (change < 0)
        player.SetLost(CountUp(player.Lost()));
    else
        player.SetDrawn(CountUp(player.Drawn()));
}

} // namespace

// Default port and version are fixed here; the default port stands in whenever the lobby's line
// gives port 0.
FrameRecordStore::FrameRecordStore(std::string gameName, int defaultPort, int versionMajor, int versionMinor)
    : m_gameName(std::move(gameName))
    , m_versionMajor(versionMajor)
    , m_versionMinor(versionMinor)
    , m_defaultPort(defaultPort)
{
}

// A replay forces stand-alone, so ParseHallArgs accepts any line; turning replay off leaves
// stand-alone as it was.
void FrameRecordStore::SetReplayMode(int on)
{
    m_replayMode = on;
    if (on)
        m_standAlone = true;
}

// ---- Lobby argument -----------------------------------------------------

bool FrameRecordStore::ParseHallArgs(std::string_view commandLine)
{
    // Stand-alone runs keep whatever lobby arguments they already hold and report success.
    if (m_standAlone)
        return true;
    HallArgsLine line;
    // On a refused line nothing is stored: the arguments and the room options keep their old
    // values.
    if (frame::ParseHallArgs(commandLine, m_defaultPort, line) != HallArgsStatus::Ok)
        return false;
    m_hallArgs = std::move(line.args);
    m_roomInfo.SetOptionsA(line.roomOptionsA);
    m_roomInfo.SetOptionsB(line.roomOptionsB);
    m_roomInfo.SetOptionsC(line.roomOptionsC);
    return true;
}

// Changes the stored arguments as well as the line: after this call reenter stays 1 and look-on
// stays 0.
std::string FrameRecordStore::BuildRelaunchLine()
{
    m_hallArgs.reenter = 1;
    m_hallArgs.lookOn = 0;
    HallArgsLine line { m_hallArgs, GetRoomOptionsA(), GetRoomOptionsB(), GetRoomOptionsC() };
    return FormatHallArgs(line);
}

int FrameRecordStore::GetServerPort() const
{
    // A port of 0 from the lobby means "use the default".
    return m_hallArgs.serverPort != 0 ? m_hallArgs.serverPort : m_defaultPort;
}

// ---- Player records and the server's form of them -----------------------

void FrameRecordStore::PlayerToWire(const PlayerRecord& player, VizeRidavuRecord& wire) const
{
    // The level title and the experience minutes are not copied into the wire record.
    wire.SetUserId(player.UserId());
    wire.SetFlags(player.Flags());
    wire.SetStatus(player.Status());
    wire.SetTableNo(player.TableNo());
    wire.SetChair(player.Chair());
    wire.SetWord20(player.Word68());
    wire.SetWord24(player.Word72());
    wire.SetNetSpeed(player.NetSpeed());
    wire.SetFigure(player.Figure());
    wire.SetName(player.Name());
    wire.SetNickname(player.Nickname());
    wire.SetSilver(player.Silver());
    wire.SetLevel(player.Level());
    wire.SetScore(player.Score());
    wire.SetDisconnects(player.Disconnects());
    wire.SetWon(player.Won());
    wire.SetLost(player.Lost());
    wire.SetDrawn(player.Drawn());
    wire.SetPlayed(player.Played());
    wire.SetExperienceSeconds(player.ExperienceSeconds());
}

// The level title comes from the room texts keyed by level (empty when the room has no text for
// it), and minutes are derived by integer division: 125 seconds gives 2 minutes.
void FrameRecordStore::WireToPlayer(PlayerRecord& player, const VizeRidavuRecord& wire) const
{
    player.SetUserId(wire.UserId());
    player.SetFlags(wire.Flags());
    player.SetStatus(wire.Status());
    player.SetTableNo(wire.TableNo());
    player.SetChair(wire.Chair());
    player.SetWord68(wire.Word20());
    player.SetWord72(wire.Word24());
    player.SetNetSpeed(wire.NetSpeed());
    player.SetFigure(wire.Figure());
    player.SetName(wire.Name());
    player.SetNickname(wire.Nickname());
    player.SetSilver(wire.Silver());
    player.SetLevel(wire.Level());
    player.SetLevelTitle(GetRoomText(wire.Level()));
    player.SetScore(wire.Score());
    player.SetDisconnects(wire.Disconnects());
    player.SetWon(wire.Won());
    player.SetLost(wire.Lost());
    player.SetDrawn(wire.Drawn());
    player.SetPlayed(wire.Played());
    player.SetExperienceSeconds(wire.ExperienceSeconds());
    player.SetExperienceMinutes(wire.ExperienceSeconds() / 60);
}

// Empties every storage seat, including those past the table's chair count.
void FrameRecordStore::ClearSeatPlayers()
{
    for (PlayerRecord& seat : m_seats)
        seat.Clear();
}

// The lobby arguments and the table info each hold the table number; this keeps them equal.
void FrameRecordStore::SetTableNo(int tableNo)
{
    m_hallArgs.tableNo = tableNo;
    m_tableInfo.SetTableNo(tableNo);
}

// The table's chair count fitted to the storage: 0 when negative, kSeats when larger.
int FrameRecordStore::TableChairs() const
{
    return std::clamp(GetChairCount(), 0, kSeats);
}

// A looker-on or user 0 is never seated. Otherwise the own chair counts when its record names the
// own user, or when it is the chair remembered by KeepLeftOwnChair after the record was cleared.
int FrameRecordStore::SeatedOwnChair() const
{
    const int chair = GetChair();
    if (IsLookOn() || GetUserId() == 0 || !IsTableChair(chair))
        return kNoChair;
    return GetChairUserId(chair) == GetUserId() || chair == m_leftOwnChair ? chair : kNoChair;
}

// Remembers the own chair only while it is seated, so a later list still treats the user as seated
// there; SetOwnChair forgets it.
void FrameRecordStore::KeepLeftOwnChair(int chair)
{
    if (chair != kNoChair && chair == SeatedOwnChair())
        m_leftOwnChair = chair;
}

// Chairs outside the table are refused except kNoChair; any accepted chair also drops the
// remembered left chair.
bool FrameRecordStore::SetOwnChair(int chair)
{
    if (chair != kNoChair && !IsTableChair(chair))
        return false;
    m_hallArgs.chair = chair;
    m_leftOwnChair = kNoChair;
    return true;
}

namespace {

constexpr uint32_t kSeatListId = 211028;
constexpr uint32_t kChairListId = 211700;

// The own chair a seat list names: one of the table's or none.
bool OwnChairFits(uint32_t id, int chair, int chairs)
{
    // A list may name no own chair, or one of the table's chairs; anything else is logged and
    // refuses the whole list.
    if (chair == kNoChair || (chair >= 0 && chair < chairs))
        return true;
    net::LogMessage("notification %u: own chair %d outside the table's %d; refused", id, chair, chairs);
    return false;
}

// The user ids a seat list seats, by chair: the id list's and the
// records' for the chairs the list fills (the records become the seats).
struct ListedUsers {
    // Indexed by chair: ids from the list's id array, records from the first `seated` records;
    // entries past `listed` and `seated` stay 0.
    std::array<int32_t, FrameRecordStore::kSeats> ids {};
    std::array<int32_t, FrameRecordStore::kSeats> records {};
    size_t listed = 0; // ids read
    size_t seated = 0; // records taken
};

// A seat list keeps the seated own user in his seat: his id is on it once,
// and the one record naming him is the record of that chair. Anything else
// would hand his seat to another user's record, list him twice or leave
// him off his table.
bool SeatListKeepsOwnSeat(const ListedUsers& list, int32_t userId)
{
    // Counts the own id in the id list and keeps the first chair naming it. With ids {9, 7} and
    // user 7, chair is 1 and named is 1; with {7, 9, 7}, named is 2 and the list is refused.
    size_t named = 0;
    size_t chair = 0;
    for (size_t i = 0; i < list.listed; ++i) {
        if (list.ids[i] == userId && named++ == 0)
            chair = i;
    }
    if (named != 1) {
        net::LogMessage("notification %u: the seated own user %d listed %zu times; refused", kSeatListId, userId, named);
        return false;
    }
    // Each taken record must name the own user exactly at that chair: records {9, 7} pass for
    // chair 1, while {7, 9} fail at chair 0.
    for (size_t i = 0; i < list.seated; ++i) {
        if ((list.records[i] == userId) != (i == chair)) {
            net::LogMessage("notification %u: chair %zu's record is user %d, the own user %d listed at chair %zu; refused",
                kSeatListId, i, list.records[i], userId, chair);
            return false;
        }
    }
    return true;
}

// A chair list keeps the seated own user in a seat of the table: it names
// a chair of the table as his, that chair's record is his, and no other
// chair's is.
bool ChairListKeepsOwnSeat(int ownChair, std::span<const int32_t> seats, int32_t userId)
{
    // A seated own user must get a chair of the table, so kNoChair (-1) refuses the list here.
    if (ownChair < 0 || static_cast<size_t>(ownChair) >= seats.size()) {
        net::LogMessage("notification %u: own chair %d for the seated own user %d; refused", kChairListId, ownChair, userId);
        return false;
    }
    // The own user must sit at the own chair and nowhere else; empty chairs are 0 and never match
    // a nonzero user.
    for (size_t chair = 0; chair < seats.size(); ++chair) {
        if ((seats[chair] == userId) != (chair == static_cast<size_t>(ownChair))) {
            net::LogMessage("notification %u: chair %zu seats user %d, the own user %d given chair %d; refused",
                kChairListId, chair, seats[chair], userId, ownChair);
            return false;
        }
    }
    return true;
}

// A looker-on is on no seat list: a list naming him at a chair would seat
// him while he watches, listed twice and in another player's place.
bool LeavesLookerOut(uint32_t id, std::span<const int32_t> users, int32_t userId)
{
    // The first chair naming the looker-on is logged, as an offset from the start of the span.
    const auto named = std::find(users.begin(), users.end(), userId);
    if (named == users.end())
        return true;
    net::LogMessage("notification %u: the looker-on %d named at chair %td; refused", id, userId, named - users.begin());
    return false;
}

} // namespace

// Everything is parsed and checked before any state changes, so a refused list leaves the own
// chair, table number and seats as they were.
bool FrameRecordStore::LoadSeatPlayers(const uint8_t* data, size_t size)
{
    WireReader body(data, size);
    if (!body.Has(seat_list::kRecords))
        return false;
    // The listed count as the reader bounds it by kSeats and by the records the body holds past
    // offset 64.
    const size_t listed = body.CountFitting(seat_list::kRecords, VizeRidavuRecord::kSize, body.Int(seat_list::kCount), kSeats);
    // Only the table's chairs are seats; the own user named past them
    // would leave the table, which no list may do.
    const int chairs = TableChairs();
    // Only the table's chairs get records; ids past them are still read for the own-user and
    // looker-on checks.
    const size_t count = std::min(listed, static_cast<size_t>(chairs));
    // The own chair is the first id matching the own user; with no match, or user 0, the current
    // chair is kept.
    int ownChair = GetChair();
    for (size_t i = 0; i < listed && GetUserId() != 0; ++i) {
        if (body.Int(seat_list::kUserIds + 4 * i) == GetUserId()) {
            ownChair = static_cast<int>(i);
            break;
        }
    }
    // Only a changed chair is checked, so a kept chair that is already outside the table does not
    // refuse the list.
    if (ownChair != GetChair() && !OwnChairFits(kSeatListId, ownChair, chairs))
        return false;
    std::array<VizeRidavuRecord, kSeats> wires;
    ListedUsers users;
    users.listed = listed;
    users.seated = count;
    for (size_t i = 0; i < count; ++i) {
        wires[i].Load(data + seat_list::kRecords + i * VizeRidavuRecord::kSize, VizeRidavuRecord::kSize);
        users.records[i] = wires[i].UserId();
    }
    for (size_t i = 0; i < listed; ++i)
        users.ids[i] = body.Int(seat_list::kUserIds + 4 * i);
    if (SeatedOwnChair() != kNoChair && !SeatListKeepsOwnSeat(users, GetUserId()))
        return false;
    if (IsLookOn() && GetUserId() != 0
        && !(LeavesLookerOut(kSeatListId, std::span(users.ids).first(listed), GetUserId())
            && LeavesLookerOut(kSeatListId, std::span(users.records).first(count), GetUserId())))
        return false;
    // The result is ignored because the chair was checked above or is unchanged.
    SetOwnChair(ownChair);
    SetTableNo(body.Int(seat_list::kTableNo));
    m_tableInfo.SetPlayerCount(static_cast<int32_t>(count));
    // Clearing first empties any chair past the new count that an older list had filled.
    ClearSeatPlayers();
    for (size_t i = 0; i < count; ++i)
        WireToPlayer(m_seats[i], wires[i]);
    return true;
}

// Records fill seats by their position in the list, not by the chair in the record. Seats are not
// cleared first, and a record carrying the own chair is skipped so the own seat keeps its record.
bool FrameRecordStore::LoadOtherSeatPlayers(const uint8_t* data, size_t size)
{
    WireReader body(data, size);
    if (!body.Has(other_seats::kRecords))
        return false;
    size_t count = body.CountFitting(other_seats::kRecords, VizeRidavuRecord::kSize, body.Int(other_seats::kCount),
        static_cast<size_t>(TableChairs()));
    for (size_t i = 0; i < count; ++i) {
        VizeRidavuRecord wire;
        wire.Load(data + other_seats::kRecords + i * VizeRidavuRecord::kSize, VizeRidavuRecord::kSize);
        if (wire.Chair() != GetChair())
            WireToPlayer(m_seats[i], wire);
    }
    return true;
}

bool FrameRecordStore::LoadPlayersByChair(const uint8_t* data, size_t size)
{
    WireReader body(data, size);
    if (!body.Has(chair_list::kRecords))
        return false;
    // The own chair indexes the seats everywhere; a value that is neither
    // a chair of the table nor "none" makes the whole list suspect.
    const int ownChair = body.Int(chair_list::kOwnChair);
    if (!OwnChairFits(kChairListId, ownChair, TableChairs()))
        return false;
    size_t count = body.CountFitting(chair_list::kRecords, VizeRidavuRecord::kSize, body.Int(chair_list::kCount), kSeats);
    std::array<VizeRidavuRecord, kSeats> wires;
    // One entry per table chair, 0 meaning empty; for two records with the same chair, the later
    // one wins.
    std::vector<int32_t> seats(static_cast<size_t>(TableChairs()), 0); // the user each chair of the table gets
    for (size_t i = 0; i < count; ++i) {
        wires[i].Load(data + chair_list::kRecords + i * VizeRidavuRecord::kSize, VizeRidavuRecord::kSize);
        // Records for chairs outside the table are dropped here and again when the seats are
        // filled.
        if (IsTableChair(wires[i].Chair()))
            seats[static_cast<size_t>(wires[i].Chair())] = wires[i].UserId();
    }
    if (SeatedOwnChair() != kNoChair && !ChairListKeepsOwnSeat(ownChair, seats, GetUserId()))
        return false;
    if (IsLookOn() && GetUserId() != 0 && !LeavesLookerOut(kChairListId, seats, GetUserId()))
        return false;
    SetOwnChair(ownChair);
    SetTableNo(body.Int(chair_list::kTableNo));
    ClearSeatPlayers();
    int seated = 0;
    for (size_t i = 0; i < count; ++i) {
        if (IsTableChair(wires[i].Chair())) {
            WireToPlayer(m_seats[static_cast<size_t>(wires[i].Chair())], wires[i]);
            ++seated;
        }
    }
    // The count of records placed, not the list's count field.
    m_tableInfo.SetPlayerCount(seated);
    return true;
}

// ---- Score history ------------------------------------------------------

void FrameRecordStore::ClearScoreHistory()
{
    // Clears every recorded round of scores.
    m_scoreHistory.Clear();
}

void FrameRecordStore::AddRoundScores(std::span<const int32_t, kSeats> values)
{
    // The history takes all kSeats values and the table's chair count to know how many of them
    // count.
    m_scoreHistory.AddRound(values, GetChairCount());
}

// ---- Room rules ---------------------------------------------------------

bool FrameRecordStore::CanRequestForcedQuit() const
{
    // Refused when room option B02 is set or more than one exit request has been made.
    return !IsRoomOptionB02() && GetExitRequestCount() <= 1;
}

bool FrameRecordStore::IsSafeBoxTransferAllowed() const
{
    // A silver room with the transfer option, and never for a looker-on.
    return !IsLookOn() && IsSilverRoom() && (GetRoomOptionsB() & RoomInfo::kOptionBSafeBoxTransfer) != 0;
}

// ---- Match table --------------------------------------------------------

void FrameRecordStore::ApplyMatchRoomInfo()
{
    // Copies the match room info into the room and table records; the seat count is limited to
    // 0..kSeats.
    m_roomInfo.SetRoomId(m_matchRoomInfo.RoomId());
    SetTableNo(m_matchRoomInfo.TableNo());
    m_tableInfo.SetPlayerCount(ClampCount(m_matchRoomInfo.SeatCount(), kSeats));
    m_matchId = m_matchRoomInfo.MatchId();
}

// Level, score, status and level title are not set from a match seat; the chair and table come
// from the caller.
void FrameRecordStore::MatchSeatToPlayer(PlayerRecord& player, const MatchSeatRecord& seat, int chair, int table)
{
    player.SetUserId(seat.UserId());
    player.SetFlags(seat.Flags());
    player.SetName(seat.Name());
    player.SetNickname(seat.Nickname());
    player.SetWord68(seat.Word8());
    player.SetWord72(seat.Word12());
    player.SetFigure(seat.Figure());
    player.SetSilver(seat.Silver());
    player.SetWon(seat.Won());
    player.SetLost(seat.Lost());
    player.SetDrawn(seat.Drawn());
    player.SetPlayed(seat.Played());
    player.SetDisconnects(seat.Disconnects());
    player.SetExperienceSeconds(seat.ExperienceSeconds());
    player.SetTableNo(table);
    player.SetChair(chair);
    std::span<uint8_t> bytes = player.MutableBytes();
    // Clears the looker-on flag and the words after it, which a match seat has no values for.
    std::fill(bytes.begin() + kMatchClearedFrom, bytes.begin() + kMatchClearedTo, uint8_t { 0 });
    // The own user's seat also sets the own chair and the table number, clearing any remembered
    // left chair.
    if (seat.UserId() != 0 && seat.UserId() == GetUserId()) {
        SetOwnChair(chair);
        SetTableNo(table);
    }
}

// The room info is loaded first because its seat count, limited by the table's chairs and the body
// size, decides how many seats follow. Match seats past that count keep their old values.
bool FrameRecordStore::LoadMatchTable(const uint8_t* data, size_t size)
{
    WireReader body(data, size);
    if (!body.Has(MatchRoomInfo::kSize))
        return false;
    m_matchRoomInfo.Load(data, size);
    size_t count = body.CountFitting(MatchRoomInfo::kSize, MatchSeatRecord::kSize, m_matchRoomInfo.SeatCount(),
        static_cast<size_t>(TableChairs()));
    ApplyMatchRoomInfo();
    ClearSeatPlayers();
    for (size_t i = 0; i < count; ++i) {
        m_matchSeats[i].Load(data + MatchRoomInfo::kSize + i * MatchSeatRecord::kSize, MatchSeatRecord::kSize);
        MatchSeatToPlayer(m_seats[i], m_matchSeats[i], static_cast<int>(i), GetTableNo());
    }
    return true;
}

// ---- Round results ------------------------------------------------------

bool FrameRecordStore::ApplyRoundResult(const uint8_t* data, size_t size)
{
    RoundResult result;
    if (!result.Load(data, size))
        return false;
    ApplyRoundResult(result);
    return true;
}

// The record is copied into m_roundResult first and read back from there. In match mode only the
// match seats change; at a table, empty chairs and chairs whose keep-mask bit is set are skipped
// (mask 0b0100 leaves chair 2 as it was).
void FrameRecordStore::ApplyRoundResult(const RoundResult& record)
{
    m_roundResult = record;
    const RoundResult& result = m_roundResult;
    bool silverRoom = IsSilverRoom();
    if (IsMatchMode()) {
        int seats = ClampCount(result.MatchSeatCount(), kSeats);
        for (int i = 0; i < seats; ++i) {
            MatchSeatRecord& seat = m_matchSeats[static_cast<size_t>(i)];
            // Both sums are clamped, so a large change cannot wrap the stored score or silver.
            seat.SetMatchScore(platform::ClampedAdd(result.ScoreBefore(i), result.ScoreChange(i)));
            // Silver is based on the silver-before column, as in a table
            // round: the score-before column holds scores, and adding a
            // silver change to a score would give neither quantity.
            seat.SetSilver(platform::ClampedAdd(result.SilverBefore(i), result.SilverChange(i)));
        }
    } else {
        for (int chair = 0; chair < kSeats; ++chair) {
            PlayerRecord& player = m_seats[static_cast<size_t>(chair)];
            if (player.UserId() == 0 || (result.KeepMask() & (1u << chair)) != 0)
                continue;
            player.SetLevel(result.Level(chair));
            player.SetLevelTitle(result.LevelTitle(chair));
            player.SetScore(platform::ClampedAdd(result.ScoreBefore(chair), result.ScoreChange(chair)));
            player.SetSilver(platform::ClampedAdd(result.SilverBefore(chair), result.SilverChange(chair)));
            // In a silver room the round is counted by the silver change: silver -50 with score
            // +10 counts as lost.
            CountRound(player, silverRoom ? result.SilverChange(chair) : result.ScoreChange(chair));
        }
    }
    // The history gets every chair's change, including empty or kept chairs, by the same
    // silver-or-score choice.
    std::array<int32_t, kSeats> changes {};
    for (int chair = 0; chair < kSeats; ++chair)
        changes[static_cast<size_t>(chair)] = silverRoom ? result.SilverChange(chair) : result.ScoreChange(chair);
    AddRoundScores(changes);
    RefreshAdvertBar();
    RefreshUserList();
    RefreshUserListAll();
    ShowSelectedPlayerDetail();
}

bool FrameRecordStore::UpdatePlayerResult(const uint8_t* data, size_t size)
{
    // A valid notice always counts one more played and one more lost round for that chair,
    // whatever its values.
    const auto result = PlayerResultNotice::Parse(data, size);
    if (!result || !IsChairOccupied(result->chair))
        return false;
    PlayerRecord& player = m_seats[static_cast<size_t>(result->chair)];
    player.SetLevel(result->level);
    player.SetLevelTitle(result->levelTitle);
    player.SetScore(result->score);
    player.SetSilver(result->silver);
    player.SetPlayed(CountUp(player.Played()));
    player.SetLost(CountUp(player.Lost()));
    RefreshUserList();
    ShowSelectedPlayerDetail();
    return true;
}

bool FrameRecordStore::UpdatePlayerMoney(const uint8_t* data, size_t size)
{
    const auto money = SilverNotice::Parse(data, size);
    // A kNoChange notice or an empty chair is refused; in match mode the silver goes into the
    // match seat and the player record is left unchanged.
    if (!money || money->kind == SilverNotice::kNoChange || !IsChairOccupied(money->chair))
        return false;
    if (IsMatchMode())
        m_matchSeats[static_cast<size_t>(money->chair)].SetSilver(money->silver);
    else
        m_seats[static_cast<size_t>(money->chair)].SetSilver(money->silver);
    RefreshUserList();
    ShowSelectedPlayerDetail();
    OnSilverNotice(data, size);
    return true;
}

bool FrameRecordStore::SetPlayerNames(const uint8_t* data, size_t size)
{
    WireReader body(data, size);
    // Fixed 52-byte entries, one per chair from offset 0, limited by the chair count, kSeats and
    // the body size; an empty body refuses the notice.
    size_t entries = body.CountFitting(0, kNameEntrySize, GetChairCount(), kSeats);
    if (entries == 0)
        return false;
    for (size_t chair = 0; chair < entries; ++chair) {
        PlayerRecord& player = m_seats[chair];
        // Empty chairs take no name, so a name for an unoccupied chair is skipped.
        if (player.UserId() != 0)
            player.SetName(body.Text(chair * kNameEntrySize, kNameEntrySize));
    }
    OnServerText(data, size);
    return true;
}

bool FrameRecordStore::SetPlayerPortrait(const uint8_t* data, size_t size)
{
    using namespace player_change;
    WireReader body(data, size);
    if (!body.Has(kSize))
        return false;
    int userId = body.Int(kUserId);
    int chair = body.Int(kChair);
    int figure = body.Int(kValue);
    // A negative figure or a chair outside the storage refuses the change before any lookup.
    if (!IsSeatChair(chair) || figure < 0)
        return false;
    PlayerRecord* player = FindPlayer(userId);
    // The user must sit at the given chair, and an unchanged figure is refused so no refresh
    // follows.
    if (player == nullptr || player->Chair() != chair || player->Figure() == figure)
        return false;
    // Where seated players are hidden from one another, only one's own
    // change, or any change seen as a looker-on, is taken.
    if (IsRoomOptionB08() && userId != GetUserId() && !IsLookOn())
        return false;
    player->SetFigure(figure);
    RefreshUserList();
    // The detail panel is redrawn only when it shows this user and he is not a looker-on.
    if (!IsLookOnUser(userId) && GetDetailPanelUserId() == userId)
        ShowSelectedPlayerDetail();
    return true;
}

bool FrameRecordStore::SetPlayerPrivileged(const uint8_t* data, size_t size)
{
    using namespace player_change;
    WireReader body(data, size);
    if (!body.Has(kSize))
        return false;
    int chair = body.Int(kChair);
    if (!IsSeatChair(chair))
        return false;
    PlayerRecord* player = FindPlayer(body.Int(kUserId));
    if (player == nullptr || player->Chair() != chair)
        return false;
    // Any nonzero value turns the flag on; asking for the flag's current state is refused.
    bool on = body.Int(kValue) != 0;
    if (player->IsPrivileged() == on)
        return false;
    uint32_t flags = player->Flags();
    player->SetFlags(on ? flags | PlayerRecord::kFlagPrivileged : flags & ~PlayerRecord::kFlagPrivileged);
    return true;
}

// The own entry's key is lowered by 10,000,000 and, while marking is on, each of the first
// PromotionCount positions (before sorting) by 1,000,000. An own key of 5 becomes -9,999,995, so
// the own entry moves further in key order than any promoted entry. Keys are 64-bit, so the
// subtraction cannot overflow a 32-bit ranking value.
void FrameRecordStore::SortMatchRanking()
{
    // Keys fit in 64 bits whatever the server sent: the offsets never wrap.
    constexpr int64_t kOwnOffset = 10000000;
    constexpr int64_t kPromotedOffset = 1000000;
    size_t count = m_matchRanking.Count();
    bool marking = m_matchRanking.PromotionMarking() != 0;
    int64_t promoted = m_matchRanking.PromotionCount();
    std::vector<int64_t> keys(count);
    for (size_t i = 0; i < count; ++i) {
        MatchRankingEntry entry = m_matchRanking.Entry(i);
        int64_t key = entry.RankingKey();
        if (entry.UserId() == GetUserId())
            key -= kOwnOffset;
        else if (marking && static_cast<int64_t>(i) < promoted)
            key -= kPromotedOffset;
        keys[i] = key;
    }
    m_matchRanking.SortByKeys(keys);
    OnMatchRankingSorted();
}

// ---- Replays ------------------------------------------------------------

bool FrameRecordStore::RestoreRoomFromReplay(const uint8_t* data, size_t size)
{
    using namespace replay_table;
    WireReader block(data, size);
    // Every block shorter than kReplayTableBlockSize is refused, and the room is left unchanged.
    if (!block.Has(kReplayTableBlockSize))
        return false;
    m_roomInfo.SetRoomId(block.Int(kRoomId));
    SetTableNo(block.Int(kTableNo));
    // The seat count is limited to 0..kSeats, as in the match info.
    m_tableInfo.SetPlayerCount(ClampCount(block.Int(kSeatCount), kSeats));
    m_roomInfo.SetOptionsA(block.Word(kOptionsA));
    m_roomInfo.SetOptionsB(block.Word(kOptionsB));
    return true;
}

bool FrameRecordStore::ReplaySeatToPlayer(PlayerRecord& player, const uint8_t* data, size_t size)
{
    using namespace replay_seat;
    WireReader block(data, size);
    if (!block.Has(kReplaySeatBlockSize))
        return false;
    // Table number and net speed are not set from a replay seat; experience minutes are not set
    // either.
    player.SetUserId(block.Int(kUserId));
    player.SetFlags(block.Word(kFlags));
    player.SetStatus(block.Int(kStatus));
    player.SetChair(block.Int(kChair));
    player.SetWord68(block.Int(kWord68));
    player.SetWord72(block.Int(kWord72));
    player.SetFigure(block.Int(kFigure));
    player.SetName(block.Text(kName, PlayerRecord::kNameSize));
    player.SetNickname(block.Text(kNickname, PlayerRecord::kNicknameSize));
    player.SetSilver(block.Int(kSilver));
    player.SetLevel(block.Int(kLevel));
    player.SetLevelTitle(block.Text(kLevelTitle, PlayerRecord::kLevelTitleSize));
    player.SetScore(block.Int(kScore));
    player.SetDisconnects(block.Int(kDisconnects));
    player.SetWon(block.Int(kWon));
    player.SetLost(block.Int(kLost));
    player.SetDrawn(block.Int(kDrawn));
    player.SetPlayed(block.Int(kPlayed));
    player.SetExperienceSeconds(block.Int(kExperienceSeconds));
    return true;
}

// ---- Room texts ---------------------------------------------------------

void FrameRecordStore::SetRoomTexts(const uint8_t* data, size_t size)
{
    // The whole set is replaced, so texts missing from the new block are gone.
    m_roomTexts = ParseRoomTexts(data, size);
}

std::string FrameRecordStore::GetRoomText(int key) const
{
    // A missing key gives an empty string, which WireToPlayer stores as the level title.
    auto it = m_roomTexts.find(key);
    return it == m_roomTexts.end() ? std::string() : it->second;
}

// ---- Players by chair and by user ---------------------------------------

const PlayerRecord* FrameRecordStore::GetSeatPlayer(int chair) const
{
    // Null for a chair outside 0..kSeats-1, so callers may pass any server value.
    return IsSeatChair(chair) ? &m_seats[static_cast<size_t>(chair)] : nullptr;
}

PlayerRecord* FrameRecordStore::GetSeatPlayer(int chair)
{
    return IsSeatChair(chair) ? &m_seats[static_cast<size_t>(chair)] : nullptr;
}

const PlayerRecord* FrameRecordStore::GetLookOnPlayer(int slot) const
{
    // Null outside 0..kLookOnSlots-1.
    return slot >= 0 && slot < kLookOnSlots ? &m_lookOns[static_cast<size_t>(slot)] : nullptr;
}

PlayerRecord* FrameRecordStore::GetLookOnPlayer(int slot)
{
    return slot >= 0 && slot < kLookOnSlots ? &m_lookOns[static_cast<size_t>(slot)] : nullptr;
}

const MatchSeatRecord* FrameRecordStore::GetMatchSeat(int chair) const
{
    return IsSeatChair(chair) ? &m_matchSeats[static_cast<size_t>(chair)] : nullptr;
}

MatchSeatRecord* FrameRecordStore::GetMatchSeat(int chair)
{
    return IsSeatChair(chair) ? &m_matchSeats[static_cast<size_t>(chair)] : nullptr;
}

const PlayerRecord* FrameRecordStore::FindPlayer(int userId) const
{
    // User 0 marks an empty record, so it is never found; seats are searched before looker-on
    // slots, so a user in both is found at his seat.
    if (userId == 0)
        return nullptr;
    for (const PlayerRecord& seat : m_seats) {
        if (seat.UserId() == userId)
            return &seat;
    }
    for (const PlayerRecord& lookOn : m_lookOns) {
        if (lookOn.UserId() == userId)
            return &lookOn;
    }
    return nullptr;
}

PlayerRecord* FrameRecordStore::FindPlayer(int userId)
{
    // The non-const form reuses the const search and removes const from a record this object owns.
    return const_cast<PlayerRecord*>(std::as_const(*this).FindPlayer(userId));
}

int FrameRecordStore::GetChairUserId(int chair) const
{
    const PlayerRecord* player = GetSeatPlayer(chair);
    return player ? player->UserId() : 0;
}

int FrameRecordStore::GetUserChair(int userId) const
{
    const PlayerRecord* player = FindPlayer(userId);
    // A looker-on's record gives whatever chair it holds; only an unknown user gets kNoChair.
    return player ? player->Chair() : kNoChair;
}

bool FrameRecordStore::IsSeatedUser(int userId) const
{
    return userId != 0
        && std::any_of(m_seats.begin(), m_seats.end(), [&](const PlayerRecord& p) { return p.UserId() == userId; });
}

bool FrameRecordStore::IsLookOnUser(int userId) const
{
    // A user found both at a seat and in a looker-on slot counts as seated, not as a looker-on.
    return userId != 0 && !IsSeatedUser(userId)
        && std::any_of(m_lookOns.begin(), m_lookOns.end(), [&](const PlayerRecord& p) { return p.UserId() == userId; });
}

std::string FrameRecordStore::GetChairName(int chair) const
{
    const PlayerRecord* player = GetSeatPlayer(chair);
    return player ? player->Name() : std::string();
}

std::string FrameRecordStore::GetChairDisplayName(int chair) const
{
    const PlayerRecord* player = GetSeatPlayer(chair);
    return player ? player->DisplayName() : std::string();
}

std::string FrameRecordStore::GetUserDisplayName(int userId) const
{
    const PlayerRecord* player = FindPlayer(userId);
    return player ? player->DisplayName() : std::string();
}

std::string FrameRecordStore::GetUserName(int userId) const
{
    const PlayerRecord* player = FindPlayer(userId);
    return player ? player->Name() : std::string();
}

bool FrameRecordStore::IsPrivilegedUser(int userId) const
{
    const PlayerRecord* player = FindPlayer(userId);
    return player && player->IsPrivileged();
}

bool FrameRecordStore::IsMemberUser(int userId) const
{
    // The looker-on slots are checked first, so a looker-on slot's member flag wins over a seat
    // record for the same user.
    if (userId == 0)
        return false;
    for (const PlayerRecord& lookOn : m_lookOns) {
        if (lookOn.UserId() == userId)
            return lookOn.IsMember();
    }
    const PlayerRecord* player = FindPlayer(userId);
    return player && player->IsMember();
}

int FrameRecordStore::GetUserWord164(int userId) const
{
    const PlayerRecord* player = FindPlayer(userId);
    return player ? player->Word164() : 0;
}

// ---- Match accessors ----------------------------------------------------

const MatchSeatRecord* FrameRecordStore::FindMatchSeat(int userId) const
{
    if (userId == 0)
        return nullptr;
    // User 0 is never matched, as with FindPlayer.
    for (const MatchSeatRecord& seat : m_matchSeats) {
        if (seat.UserId() == userId)
            return &seat;
    }
    return nullptr;
}

MatchSeatRecord* FrameRecordStore::FindMatchSeat(int userId)
{
    return const_cast<MatchSeatRecord*>(std::as_const(*this).FindMatchSeat(userId));
}

int FrameRecordStore::GetMatchSeatWord96(int chair) const
{
    const MatchSeatRecord* seat = GetMatchSeat(chair);
    // -1 outside match mode, for a chair outside the storage, or when the seat's Word88 is 0.
    if (!IsMatchMode() || seat == nullptr || seat->Word88() == 0)
        return -1;
    return seat->Word96();
}

int FrameRecordStore::GetMatchRoomWord140() const
{
    // A replay always gives 0, whatever match room info was loaded.
    return IsReplayMode() ? 0 : m_matchRoomInfo.Word140();
}

} // namespace frame
