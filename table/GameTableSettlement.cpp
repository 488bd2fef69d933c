// Result reports, the settlement of a single leaving player, loss relief and
// placeholder players of the generic table.

#include "table/Cards.h"
#include "table/GameTable.h"
#include "table/Random.h"
#include "platform/Bytes.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace table {

using platform::LoadI32;
using platform::StoreI32;

// --- Reports ---

int GameTable::BuildPlayerResults(const ResultRecord& result, int value, std::vector<PlayerResultItem>& items) const
{
    int seconds = 0;
    int minutes = 0;
    GetElapsedTime(&seconds, &minutes);
    items.clear();
    for (int c = 0; c < m_chairCount; ++c) {
        const TablePlayer* p = m_players[c];
        if (!p)
            continue;
        PlayerResultItem item;
        item.userId = p->userId;
        item.tableNumber = m_tableNumber;
        item.roomNumber = m_roomNumber;
        item.chair = c;
        item.value = value;
        item.baseScore = result.baseScore;
        item.baseSilver = result.baseSilver;
        item.scoreBefore = result.scoreBefore[c];
        item.silverBefore = result.silverBefore[c];
        item.minutes = minutes;
        item.seconds = seconds;
        int change = result.scoreChange[c];
        // A result of kind 2 makes every row a draw. Otherwise the score change alone decides, and
        // win, loss and draw are exclusive.
        item.draw = result.kind == 2 || change == 0 ? 1 : 0;
        item.win = !item.draw && change > 0 ? 1 : 0;
        item.loss = !item.draw && change < 0 ? 1 : 0;
        item.scoreChange = result.scoreChange[c];
        item.silverChange = result.silverChange[c];
        item.level = result.levelAfter[c];
        std::memcpy(item.title, result.title[c], sizeof item.title);
        // Forces termination even if the source title filled all 16 bytes.
        item.title[15] = 0;
        item.fee = result.fee[c];
        items.push_back(item);
    }
    return static_cast<int>(items.size());
}

int GameTable::BuildPlayerResultsEx(const ResultRecord& result, int value, std::vector<PlayerResultItem>& items) const
{
    BuildPlayerResults(result, value, items);
    // Builds every seated row, then drops the players who were not counted, so the count returned
    // covers counted players only.
    items.erase(std::remove_if(items.begin(), items.end(), [&](const PlayerResultItem& item) {
        return !IsCountedChair(item.chair);
    }),
        items.end());
    return static_cast<int>(items.size());
}

int GameTable::BuildResultHeader(const ResultRecord& result, int value, ResultHeader& header,
    std::vector<PlayerResultItem>& items) const
{
    header = ResultHeader {};
    // The header count is the chair count, which can differ from the number of rows returned.
    header.count = m_chairCount;
    header.tableNumber = m_tableNumber;
    header.value = value;
    header.creationTick = m_createTick;
    if (NotAllOption4())
        header.flags[0] |= 0x1;
    if (ReachedLimit(result))
        header.flags[0] |= 0x2;
    return BuildPlayerResults(result, value, items);
}

int GameTable::BuildResultHeaderEx(const ResultRecord& result, int value, ResultHeader& header,
    std::vector<PlayerResultItem>& items) const
{
    int n = BuildPlayerResultsEx(result, value, items);
    header = ResultHeader {};
    header.count = n;
    header.tableNumber = m_tableNumber;
    header.value = value;
    header.creationTick = m_createTick;
    bool allBit4 = true;
    for (int c = 0; c < m_chairCount; ++c) {
        // With no counted chair, the flag is set, because the test holds for all of none.
        if (IsCountedChair(c) && (m_optionA[c] & 0x4) == 0)
            allBit4 = false;
    }
    if (allBit4)
        header.flags[0] |= 0x1;
    if (m_resultHeader[0] != 0)
        header.flags[1] |= 0x2;
    return n;
}

void GameTable::AddPlayerStats(const std::vector<PlayerResultItem>& items)
{
    for (const PlayerResultItem& item : items)
        AddPlayerStat(item);
}

void GameTable::AddPlayerStat(const PlayerResultItem& item)
{
    auto it = m_users.find(item.userId);
    // Users absent from m_users are ignored.
    if (it != m_users.end())
        it->second->minutes += item.minutes;
}

int GameTable::GetPlayerField48(int userId) const
{
    auto it = m_users.find(userId);
    return it == m_users.end() ? 0 : it->second->seeds[1];
}

int GameTable::BuildPlayerList(std::vector<PlayerListEntry>& out, const TitleMap* titles) const
{
    out.clear();
    for (int c = 0; c < m_chairCount; ++c) {
        // Any chair without kChairPresent returns 0 with an empty list.
        if ((m_chairFlags[c] & kChairPresent) == 0)
            return 0;
    }
    for (int c = 0; c < m_chairCount; ++c) {
        const TablePlayer* p = m_players[c];
        // Empty chairs still get a row, with only the chair number set.
        PlayerListEntry entry;
        entry.chair = c;
        if (p) {
            entry.userId = p->userId;
            entry.score = p->score;
            entry.silver = p->silver;
            entry.level = p->level;
            FindMapTitle(titles, p->level, entry.title);
        }
        out.push_back(entry);
    }
    return static_cast<int>(out.size());
}

// --- Settlement of one player ---

void GameTable::GetExtraValues(int* three) const
{
    three[0] = three[1] = three[2] = 0;
}

void GameTable::ApplyFeeC(Settlement& s) const
{
    const int kind = m_params[kParamFeeKind];
    // Kind 6 uses the same tiers as ApplyFeeA, applied to one player.
    if (kind == 6 && s.silverChange > 100) {
        int64_t hundreds = s.silverChange / 100;
        int64_t fee = hundreds * m_params[kParamFeeRate6];
        if (s.silverChange > 10000 && s.silverChange <= 100000)
            fee *= CeilDiv(s.silverChange, 20000);
        else if (s.silverChange > 100000)
            fee *= 5;
        s.fee = ClampToInt(std::clamp<int64_t>(fee, 0, GetFeeRate() * hundreds));
        s.silverChange -= s.fee;
    } else if (kind == 1) {
        // Kind 1 takes up to the fixed fee from what the player will hold. Any shortfall is not
        // passed to other players here.
        int64_t can = static_cast<int64_t>(s.silver) + s.silverChange;
        s.fee = ClampToInt(std::clamp<int64_t>(can, 0, std::max(m_params[kParamFixedFee], 0)));
        s.silverChange -= s.fee;
    }
}

void GameTable::ApplyFeeD(Settlement& s, int* balance) const
{
    const int kind = m_params[kParamFeeKind];
    int64_t b = std::max(*balance, 0);
    int64_t fee = 0;
    if (kind == 7)
        fee = std::min<int64_t>(std::max(m_params[kParamFixedFee], 0), b);
    else if ((kind == 8 || kind == 9) && b >= m_params[kParamFeeThreshold])
        fee = std::min<int64_t>(CeilDiv(b * m_params[kParamFeeRate10000], 10000), b);
    s.fee = ClampToInt(std::max<int64_t>(fee, 0));
    *balance -= s.fee;
}

void GameTable::ClampToDeposit(Settlement& s, int balance) const
{
    // Example: balance 80 with change -200 becomes -80. A negative balance allows no loss.
    if (static_cast<int64_t>(balance) + s.silverChange < 0)
        s.silverChange = -std::max(balance, 0);
}

void GameTable::CheckZeroPair(Settlement& s) const
{
    // Voids both values if the pair would pay out more than it takes in.
    if (static_cast<int64_t>(s.silverChange) + s.fee > 0)
        s.silverChange = s.fee = 0;
}

int GameTable::BuildSettlement(Settlement& out, int chair, bool prepareOnly, const TitleMap* titles)
{
    TablePlayer* p = PlayerAt(chair);
    if (!p)
        return 0;
    out.userId = p->userId;
    out.chair = chair;
    out.roundCount = m_roundCount;
    out.baseScore = m_baseScore;
    // scoreChange and silverChange are not set here. They are used as they already stand in out.
    out.baseSilver = m_baseSilver;
    out.score = p->score;
    out.silver = p->silver;
    GetExtraValues(out.extra);
    out.fee = 0;
    if (IsSilverTable()) {
        const int kind = m_params[kParamFeeKind];
        if (kind >= 7 && kind <= 9) {
            // Kinds 7..9 take the fee from the balance first, cap the loss at what is left, then
            // subtract the fee, as FillResult does.
            int balance = out.silver;
            ApplyFeeD(out, &balance);
            ClampToDeposit(out, balance);
            out.silverChange -= out.fee;
        } else {
            if (static_cast<int64_t>(out.silver) + out.silverChange < 0)
                out.silverChange = -std::max(out.silver, 0);
            ApplyFeeC(out);
            CheckZeroPair(out);
        }
    }
    // The level is derived from the new score even when prepareOnly leaves the player unchanged.
    out.level = GetLevelIndex(ClampToInt(static_cast<int64_t>(out.score) + out.scoreChange), m_levelScale);
    if (!prepareOnly) {
        p->score = ClampToInt(static_cast<int64_t>(out.score) + out.scoreChange);
        p->level = out.level;
        if (IsSilverTable())
            p->silver = ClampToInt(std::max<int64_t>(0, static_cast<int64_t>(out.silver) + out.silverChange));
    }
    if (!TestKind1())
        FindMapTitle(titles, out.level, out.title);
    return 1;
}

int GameTable::BuildSingleResultHeader(int chair, int value, const Settlement& s, ResultHeader& header,
    PlayerResultItem& item) const
{
    header = ResultHeader {};
    header.count = 1;
    header.tableNumber = m_tableNumber;
    header.value = value;
    header.creationTick = m_createTick;
    // Only chairs below the settled chair are checked for option A bit 0x4.
    for (int c = 0; c < chair && c < m_chairCount; ++c) {
        if (m_optionA[c] & 0x4) {
            header.flags[0] |= 0x1;
            break;
        }
    }
    // flags[1] bit 0x1 marks a header built for a single player.
    header.flags[1] |= 0x1;
    item = PlayerResultItem {};
    item.userId = s.userId;
    item.tableNumber = m_tableNumber;
    item.roomNumber = m_roomNumber;
    item.chair = chair;
    item.value = value;
    item.baseScore = s.baseScore;
    item.baseSilver = s.baseSilver;
    item.scoreBefore = s.score;
    item.silverBefore = s.silver;
    GetElapsedTime(&item.seconds, &item.minutes);
    // A single settlement is always reported as a loss.
    item.loss = 1;
    item.scoreChange = s.scoreChange;
    item.silverChange = s.silverChange;
    item.level = s.level;
    std::memcpy(item.title, s.title, sizeof item.title);
    item.fee = s.fee;
    return 1;
}

// --- Loss relief ---

int GameTable::GetReliefOdds(int* chance, int* odds, int* shares, int n) const
{
    if (chance)
        *chance = 55;
    // The four-entry tables are written only when the caller declares room for more than three.
    if (n > 3 && odds && shares) {
        const int kOdds[4] = { 84, 12, 4, 0 };
        const int kShares[4] = { 10, 50, 100, 0 };
        std::copy(kOdds, kOdds + 4, odds);
        std::copy(kShares, kShares + 4, shares);
    }
    return 55;
}

int GameTable::RollLossRelief(int loss)
{
    int chance = 0;
    int odds[4] = {};
    int shares[4] = {};
    GetReliefOdds(&chance, odds, shares, 4);
    // A roll above the chance gives no relief. With the chance of 55, rolls 0..55 pass.
    if (NextRandom() % 100 > chance)
        return 0;
    int r = NextRandom() % 100;
    // A second roll below 84 returns 10 percent. Below 96 it returns 50 percent, and otherwise 100
    // percent. Example: a loss of 1000 gives back 100, 500 or 1000.
    int share = r < odds[0] ? shares[0] : (r < odds[0] + odds[1] ? shares[1] : shares[2]);
    int64_t back = static_cast<int64_t>(loss) * share / 100;
    // A granted relief is at least 1.
    return ClampToInt(std::max<int64_t>(back, 1));
}

void GameTable::ApplyLossRelief(int* silverChanges)
{
    SeedRandom(platform::TickMs());
    for (int c = 0; c < m_chairCount; ++c) {
        // Resets every chair, so the relief list shows only this round's grants.
        m_reliefGranted[c] = 0;
        if (!IsCountedChair(c) || (m_players[c]->flags & kPlayerRelief) == 0 || silverChanges[c] >= 0)
            continue;
        // INT_MIN cannot be negated in int, so it is treated as INT_MAX.
        int loss = silverChanges[c] == INT_MIN ? INT_MAX : -silverChanges[c];
        // Capped at the loss, so relief can cancel a loss but never turn it into a gain.
        int back = std::min(RollLossRelief(loss), loss);
        m_reliefGranted[c] = back;
        silverChanges[c] += back;
    }
}

int GameTable::GetReliefList(std::vector<std::pair<int, int>>& out) const
{
    out.clear();
    for (int c = 0; c < m_chairCount; ++c) {
        const TablePlayer* p = m_players[c];
        if (p && (p->flags & kPlayerRelief) && m_reliefGranted[c] > 0)
            out.emplace_back(p->userId, m_reliefGranted[c]);
    }
    return static_cast<int>(out.size());
}

// --- Placeholder players ---

bool GameTable::MakeRobotInfo(int, std::span<uint8_t> record)
{
    if (record.size() < kRobotRecordSize)
        return false;
    // Reads the chair from offset 16 of the record.
    const int chair = LoadI32(record, 16);
    const TablePlayer* p = PlayerAt(chair);
    // The seed mixes the tick, ten times the current second, and the chair player's first seed, so
    // records made in one tick can still differ per chair.
    SeedRandom(platform::TickMs() + 10u * static_cast<uint32_t>(platform::LocalNow().second)
        + static_cast<uint32_t>(p ? p->seeds[0] : 0));
    StoreI32(record, 4, NextRandom() % 100 < 10 ? 1 : 0);
    const int sex = NextRandom() % 2;
    StoreI32(record, 20, sex);
    StoreI32(record, 24, NextRandom() % 107);
    StoreI32(record, 28, 10 + NextRandom() % 91);
    int portrait = NextRandom() % 187;
    // After the roll, a sex value of 0 never has portrait 1, and a sex value of 1 never has
    // portrait 0.
    if (portrait == 1 && sex == 0)
        portrait = 0;
    else if (portrait == 0 && sex == 1)
        portrait = 1;
    StoreI32(record, 32, portrait);
    // The name's field, cut to leave its terminating zero, and the zeroed
    // fields around the figures, through the bounded writer.
    const platform::ByteWriter out(record);
    std::array<uint8_t, 32> nameField {};
    const std::string name = GetDefaultPlayerName(chair);
    // At most 31 bytes are copied into the 32-byte field, so it stays terminated.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), nameField.size() - 1), nameField.begin());
    out.Bytes(36, nameField);
    out.Bytes(68, std::array<uint8_t, 16> {});
    StoreI32(record, 84, 1000);
    StoreI32(record, 88, GetLevelIndex(100, m_levelScale));
    StoreI32(record, 92, 100);
    out.Bytes(96, std::array<uint8_t, 24> {});
    return true;
}

bool GameTable::StorePairInfo(int viewer, std::span<const uint8_t> list)
{
    if (!IsValidChair(viewer) || list.size() < 64)
        return false;
    const size_t chairs = static_cast<size_t>(m_chairCount);
    // Allocated once, as a chairs × chairs grid of 32-byte slots indexed by viewer, then chair.
    if (m_pairInfo.empty())
        m_pairInfo.assign(chairs * chairs * 32, 0);
    const int count = std::clamp(LoadI32(list, 8), 0, m_chairCount);
    for (int i = 0; i < count; ++i) {
        // Skips the viewer's own entry and entries whose presence word at 12 + 4×i is zero.
        if (i == viewer || LoadI32(list, 12 + 4 * static_cast<size_t>(i)) == 0)
            continue;
        size_t entry = 64 + kListEntrySize * static_cast<size_t>(i);
        // Stops at the first entry that would run past the list.
        if (entry + kListEntrySize > list.size())
            break;
        uint8_t* stored = m_pairInfo.data() + (static_cast<size_t>(viewer) * chairs + static_cast<size_t>(i)) * 32;
        // Keeps the values at offsets 20, 24 and 32 of entry i. These match the fields that
        // MakeRobotInfo writes and MakeRobotInfoEx restores.
        std::memcpy(stored, list.data() + entry + 20, 4);
        std::memcpy(stored + 4, list.data() + entry + 24, 4);
        std::memcpy(stored + 8, list.data() + entry + 32, 4);
        stored[12] = 1; // filled
    }
    return true;
}

bool GameTable::StoreNames(std::span<const uint8_t> list)
{
    constexpr size_t kName = 36, kNameSize = 32;
    if (list.size() < 64)
        return false;
    // All stored names are cleared first, so an entry skipped below leaves an empty name.
    for (auto& name : m_storedNames)
        name.fill(0);
    const int count = std::clamp(LoadI32(list, 8), 0, m_chairCount);
    for (int i = 0; i < count; ++i) {
        if (LoadI32(list, 12 + 4 * static_cast<size_t>(i)) == 0)
            continue;
        size_t entry = 64 + kListEntrySize * static_cast<size_t>(i);
        if (entry + kListEntrySize > list.size())
            break;
        const char* name = reinterpret_cast<const char*>(list.data() + entry + kName);
        // Copies at most 32 bytes from offset 36, ending on a whole character.
        std::memcpy(m_storedNames[static_cast<size_t>(i)].data(), name, WholeTextLength(name, kNameSize));
    }
    return true;
}

std::string GameTable::GetStoredName(int chair) const
{
    if (!IsValidChair(chair))
        return {};
    const auto& name = m_storedNames[static_cast<size_t>(chair)];
    return std::string(name.data(), WholeTextLength(name.data(), name.size()));
}

bool GameTable::FillRobotInfos(int viewer, std::span<uint8_t> list)
{
    if (!IsValidChair(viewer) || list.size() < 64)
        return false;
    const int count = std::clamp(LoadI32(list, 8), 0, m_chairCount);
    for (int i = 0; i < count; ++i) {
        if (i == viewer || LoadI32(list, 12 + 4 * static_cast<size_t>(i)) == 0)
            continue;
        size_t entry = 64 + kListEntrySize * static_cast<size_t>(i);
        if (entry + kListEntrySize > list.size())
            break;
        // Each present entry other than the viewer's is overwritten with a generated record.
        // StorePairInfo then runs after this, so it captures the generated values.
        MakeRobotInfo(viewer, list.subspan(entry, kRobotRecordSize));
    }
    return StorePairInfo(viewer, list);
}

bool GameTable::MakeRobotInfoEx(int viewer, std::span<uint8_t> record)
{
    if (!MakeRobotInfo(viewer, record))
        return false;
    const int chair = LoadI32(record, 16);
    // Without a stored grid or valid chairs, the freshly generated record is kept.
    if (!IsValidChair(viewer) || !IsValidChair(chair) || m_pairInfo.empty())
        return true;
    const size_t chairs = static_cast<size_t>(m_chairCount);
    const uint8_t* stored = m_pairInfo.data() + (static_cast<size_t>(viewer) * chairs + static_cast<size_t>(chair)) * 32;
    if (stored[12] == 0)
        return true;
    // Restores the three stored fields for this viewer and chair, so repeated records for the same
    // pair keep the values first stored.
    std::memcpy(record.data() + 20, stored, 4);
    std::memcpy(record.data() + 24, stored + 4, 4);
    std::memcpy(record.data() + 32, stored + 8, 4);
    return true;
}

} // namespace table
