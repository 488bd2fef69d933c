/*
 * Runs one table's deals on top of the friend card rules: ServerRules supplies the rules-file path
 * and the fixed base, and Deal owns it together with the start parameters and the turn length. A
 * caller seats players, calls Start (optionally seeded, with the clock pinned), feeds Play, Pass
 * or PlayAutomatically until Over(), then calls Finish to settle and reopen the table. m_running
 * and m_over carry the state between calls, and each entry point refuses work when they are wrong
 * for it.
 */
#include "tools/tableserver/TableDeal.h"

#include "tools/tableserver/TableRobot.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tools/wire/LevelTitles.h"

#include <algorithm>

namespace tools {

using namespace table;

namespace {

// Holds the process clock still while a seeded deal is made: the shuffle
// reads the tick and the time of day, and a fixed date makes the seconds
// it seeds with the same on every run.
class ClockPin {
public:
    ClockPin()
    {
        // The tick is pinned at its present value, so the reading Start takes to derive the seed
        // word equals the one the shuffle takes.
        platform::SetFixedTick(platform::TickMs());
        platform::SetFixedLocalTime(platform::LocalTime { 2026, 1, 1, 12, 0, 0, 0 });
    }
    ~ClockPin()
    {
        // Both pins are released, so the clock runs again for the rest of the process.
        platform::SetFixedTick(std::nullopt);
        platform::SetFixedLocalTime(std::nullopt);
    }
    // Copying is deleted so that exactly one object releases the pins.
    ClockPin(const ClockPin&) = delete;
    ClockPin& operator=(const ClockPin&) = delete;
};

// The results name each level as the stand-in lobby's room texts do.
TitleMap LevelTitleMap()
{
    TitleMap map;
    // Keys run from 0 to the title count minus one, each level index mapped to its title text.
    for (size_t level = 0; level < kLevelTitles.size(); ++level)
        map.emplace(static_cast<int>(level), std::string(kLevelTitles[level]));
    return map;
}

} // namespace

RoomRules RoomRules::Load(const std::string& path)
{
    RoomRules room;
    // An empty path returns the defaults without opening any file.
    if (path.empty())
        return room;
    const platform::IniSnapshot ini(path);
    room.baseScore = ini.GetInt("Room", "BaseScore", room.baseScore);
    room.baseSilver = ini.GetInt("Room", "BaseSilver", room.baseSilver);
    room.minSilver = ini.GetInt("Room", "MinSilver", room.minSilver);
    // The key is read as an int, with the default given as 1 or 0; any non-zero value makes a
    // silver room.
    room.silver = ini.GetInt("Room", "Silver", room.silver ? 1 : 0) != 0;
    room.feeKind = ini.GetInt("Room", "FeeKind", room.feeKind);
    room.feeRate = ini.GetInt("Room", "FeeRate", room.feeRate);
    room.startScore = ini.GetInt("Room", "StartScore", room.startScore);
    room.startSilver = ini.GetInt("Room", "StartSilver", room.startSilver);
    room.turnSeconds = ini.GetInt("Room", "TurnSeconds", room.turnSeconds);
    return room;
}

StartParams RoomRules::Params() const
{
    // Parameters not set here stay zero.
    StartParams params {};
    params[kParamBaseSilver] = baseSilver;
    params[kParamMinSilver] = minSilver;
    params[kParamFeeRate6] = feeRate;
    params[kParamFeeKind] = feeKind;
    params[kParamTimeCap] = 3600;
    params[kParamBaseScore] = baseScore;
    // The score floor and ceiling and both round caps are set to plus or minus one billion and are
    // not read from the file, and the time cap is fixed at 3600.
    params[kParamMinScore] = -1000000000;
    params[kParamMaxScore] = 1000000000;
    params[kParamMaxRoundsPlayer] = 1000000000;
    params[kParamMaxRoundsTable] = 1000000000;
    return params;
}

ServerRules::ServerRules(std::string rulesPath, int tableNumber, int roomNumber, int roomBase)
    : FriendCardRules(
          [&] {
              // The lambda builds the table args before the base class is constructed, overriding
              // the defaults' table and room numbers.
              GameTableArgs args = FriendGameTableArgs();
              args.tableNumber = tableNumber;
              args.roomNumber = roomNumber;
              return args;
          }(),
          FriendCardTableArgs())
    , m_rulesPath(std::move(rulesPath))
    , m_tableNumber(tableNumber)
    , m_roomBase(roomBase)
{
}

int ServerRules::FixedBase() const
{
    // A positive [basescore] entry keyed by the table number wins; otherwise the room base is
    // used, clamped at 0, so a room base of -5 gives 0, meaning no fixed base.
    if (!m_rulesPath.empty()) {
        // The file is reopened on every call, so an edit shows up at the next start.
        const platform::IniSnapshot rulesFile(m_rulesPath);
        if (const int entry = rulesFile.GetInt("basescore", std::to_string(m_tableNumber), 0); entry > 0)
            return entry;
    }
    return std::max(m_roomBase, 0);
}

int ServerRules::GetBaseScore(int a) const
{
    // Only a request of 0 or less is replaced by the fixed base; a positive request, or a table
    // with no fixed base, goes to the library's own rule.
    if (a <= 0) {
        if (const int fixed = FixedBase(); fixed > 0)
            return fixed;
    }
    return FriendCardRules::GetBaseScore(a);
}

Deal::Deal(const RoomRules& room, const std::string& rulesPath, int tableNumber, int roomNumber)
    : m_rules(rulesPath, tableNumber, roomNumber, room.baseScore)
    , m_params(room.Params())
    , m_turnSeconds(room.turnSeconds > 0 ? room.turnSeconds : 20)
    , m_silver(room.silver)
{
}

bool Deal::Seat(int chair, int userId, int score, int silver)
{
    // Seating is refused while a deal runs, for a chair outside 0 to kFriendChairs-1, and for a
    // taken chair.
    if (m_running || chair < 0 || chair >= kFriendChairs || IsSeated(chair))
        return false;
    auto player = std::make_unique<TablePlayer>();
    player->userId = userId;
    player->chair = chair;
    player->score = score;
    player->silver = silver;
    player->level = GameTable::GetLevelIndex(score, FriendGameTableArgs().levelScale);
    // A negative return from AddPlayer means the rules refused the player, and the chair stays
    // empty.
    if (m_rules.AddPlayer(player) < 0)
        return false;
    // A silver room sets option bit 0x4 for the chair; other rooms write 0.
    m_rules.SetOptionWords(chair, m_silver ? 0x4 : 0, 0);
    return true;
}

void Deal::Unseat(int chair)
{
    if (TablePlayer* p = Player(chair))
        m_rules.RemovePlayer(p->userId);
}

int Deal::Start(std::optional<uint32_t> seed, bool pinClock)
{
    if (m_running)
        return 0;
    // The round is opened before the banker is preset and the seed word is placed.
    m_rules.StartRound(nullptr, 0);
    if (m_banker >= 0 && m_banker < kFriendChairs)
        m_rules.SetPresetBanker(m_banker);
    std::optional<ClockPin> pin;
    if (seed) {
        if (pinClock)
            pin.emplace();
        // The shuffle seeds with the tick, ten times the second of the
        // minute and the first chair's seed word: the word makes up the
        // difference to the seed.
        if (TablePlayer* first = Player(0)) {
            // For example, seed 1000 with tick 400 and second 30 gives clockPart 700 and a word of
            // 300, and 400 + 300 + 300 gives back 1000. Unsigned arithmetic wraps, so a clockPart
            // above the seed still works. With no player at chair 0 the seed has no effect.
            uint32_t clockPart = platform::TickMs() + 10u * static_cast<uint32_t>(platform::LocalNow().second);
            first->seeds[0] = static_cast<int>(*seed - clockPart);
        }
    }
    // The base parameter is refreshed from the rules file at every start; 0 leaves the base to the
    // library's level rule.
    m_params[kParamBaseScore] = m_rules.FixedBase();
    int chair = -1;
    const int code = m_rules.CheckAndStart(&chair, m_params);
    // The pin is dropped right after the start, whether or not it succeeded.
    pin.reset();
    if (code != kStartOk)
        return code;
    FriendTableState& state = m_rules.MutableState();
    // The room's turn length overwrites whatever the rules put in each chair's state.
    for (int c = 0; c < kFriendChairs; ++c)
        state.chair[c][kTurnLength] = m_turnSeconds;
    m_running = true;
    m_over = false;
    return code;
}

DealBases Deal::PlayedBases() const
{
    return { m_rules.GetBaseScoreValue(), m_rules.GetBaseSilverValue() };
}

DealBases Deal::NextBases() const
{
    // Passing the fixed base (0 when there is none) lets GetBaseScore fall back to the level rule
    // for the players seated now.
    return { m_rules.GetBaseScore(m_rules.FixedBase()), m_rules.GetBaseSilver(m_params[kParamBaseSilver]) };
}

MoveResult Deal::Play(int chair, const PlayRecord& claim)
{
    MoveResult r;
    r.chair = chair;
    if (!m_running || m_over)
        return r;
    PlayMessage message;
    // The chair travels in the message head, where the rules read it.
    message.head[PlayMessage::kChairWord] = chair;
    message.play = claim;
    if (!m_rules.ValidatePlay(message))
        return r;
    m_rules.ApplyPlay(message);
    r.accepted = true;
    r.play = message.play;
    // Only a return of 1 ends the deal; the head words read below come from the rules' writes to
    // the message.
    if (m_rules.CheckChairFinished(message) == 1) {
        m_over = true;
        r.dealOver = true;
    }
    r.nextChair = message.head[PlayMessage::kWord20];
    r.finishPlace = message.head[PlayMessage::kWord24];
    return r;
}

MoveResult Deal::Pass(int chair)
{
    MoveResult r;
    r.chair = chair;
    r.passed = true;
    if (!m_running || m_over)
        return r;
    PlayMessage message;
    message.head[PlayMessage::kChairWord] = chair;
    if (m_rules.AdvanceTurn(message) == 0)
        return r;
    r.accepted = true;
    // For a pass, word 16 holds the next chair and word 20 flags a cleared trick, unlike Play,
    // where word 20 is the next chair.
    r.nextChair = message.head[PlayMessage::kWord16];
    r.tableCleared = message.head[PlayMessage::kWord20] == 1;
    return r;
}

MoveResult Deal::PlayAutomatically(int chair)
{
    // Only the chair holding the turn gets a move; any other request returns a refused result.
    if (!m_running || m_over || chair != CurrentChair()) {
        MoveResult refused;
        refused.chair = chair;
        return refused;
    }
    // The order is the robot's choice, then a pass, then the lowest single. A refused pass still
    // returns its result if the fallback finds nothing.
    RobotMove move = Robot::Choose(m_rules, chair);
    if (!move.pass) {
        MoveResult r = Play(chair, move.play);
        if (r.accepted)
            return r;
    }
    MoveResult r = Pass(chair);
    if (r.accepted)
        return r;
    // A leader cannot pass: the lowest single card always reads.
    int hand[kMaxPlayCards];
    const int n = m_rules.GetHandCards(chair, hand);
    PlayRecord single;
    PlayRecord read;
    // Beating an empty record yields a single card, and ReadPlay turns it into a claim that Play
    // checks like any client's.
    if (Robot::FindBeating(m_rules, hand, n, PlayRecord(), single, false, false)
        && Robot::ReadPlay(m_rules, chair, single.cards, single.count, read))
        return Play(chair, read);
    return r;
}

const FriendResultInfo& Deal::Finish()
{
    // Settlement happens once per finished deal; any other call returns the last result unchanged.
    if (m_running && m_over) {
        m_result = FriendResultInfo();
        const TitleMap titles = LevelTitleMap();
        m_rules.FinishFriendRound(m_result, 0, 0, false, &titles);
        m_rules.StopPlaying();
        // The ready flag is cleared on every chair, so each player must ready again before the
        // next start.
        for (int c = 0; c < kFriendChairs; ++c)
            m_rules.SetChairFlags(c, m_rules.GetChairFlags(c) & ~kChairReady);
        m_running = false;
        m_over = false;
    }
    return m_result;
}

} // namespace tools
