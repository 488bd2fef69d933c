// This game's scoring: the running bomb and joker bonuses, the final bonus,
// the team score, score and silver changes with the mobile doubling period,
// the round history and this game's result record.

#include "table/FriendCardRules.h"

#include "net/DailyLog.h"
#include "platform/Bytes.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>

namespace table {

using platform::LoadI32;
using platform::StoreI32;
using platform::LoadI32Array;
using platform::StoreI32Array;

namespace {

// Suits 0 and 2 form one colour group, 1 and 3 the other.
int ColourGroup(int suit)
{
    // The two colour groups come out as 0 and 1 only for suits 0 to 3. Callers count jokers apart
    // and skip invalid ids before calling, because suit 5 or -1 would not land in either group.
    return suit % 2;
}

} // namespace

// --- Result record ---

FriendResultInfo::FriendResultInfo()
{
    // Every place in both hand tables starts as -1 (kNoCard), so a hand shorter than the array
    // reads as ended where its cards stop.
    for (auto& hand : cardsLeft)
        FillMinusOne(hand, kFriendHandSize);
    for (auto& hand : dealt)
        FillMinusOne(hand, kFriendHandSize);
}

// The size check comes before any load, so every fixed offset below stays inside the buffer. The
// base record takes the bytes before 432. With four chairs of 27 cards, each hand table is 108
// ints: 452 + 108 × 4 = 884, and 940 + 432 = 1372.
bool FriendResultInfo::Read(std::span<const uint8_t> bytes, FriendResultInfo& out)
{
    if (bytes.size() < kWireSize)
        return false;
    ResultRecord::Read(bytes, out.base);
    out.teamResult = LoadI32(bytes, 432);
    LoadI32Array(bytes, 436, out.place, kFriendChairs);
    LoadI32Array(bytes, 452, &out.cardsLeft[0][0], kFriendChairs * kFriendHandSize);
    LoadI32Array(bytes, 884, out.leftCount, kFriendChairs);
    LoadI32Array(bytes, 900, out.bonus, kFriendChairs);
    out.constant5 = LoadI32(bytes, 932);
    out.baseAmount = LoadI32(bytes, 936);
    LoadI32Array(bytes, 940, &out.dealt[0][0], kFriendChairs * kFriendHandSize);
    out.friendChair = LoadI32(bytes, 1372);
    out.prepared = LoadI32(bytes, 1392);
    return true;
}

// The zero fill runs before any field is stored, so the bytes no field covers (916 to 932 and 1376
// to 1392) go out as zero and not as stale buffer contents.
bool FriendResultInfo::Write(std::span<uint8_t> bytes) const
{
    if (bytes.size() < kWireSize)
        return false;
    std::fill(bytes.begin(), bytes.begin() + kWireSize, uint8_t { 0 });
    base.Write(bytes);
    StoreI32(bytes, 432, teamResult);
    StoreI32Array(bytes, 436, place, kFriendChairs);
    StoreI32Array(bytes, 452, &cardsLeft[0][0], kFriendChairs * kFriendHandSize);
    StoreI32Array(bytes, 884, leftCount, kFriendChairs);
    StoreI32Array(bytes, 900, bonus, kFriendChairs);
    StoreI32(bytes, 932, constant5);
    StoreI32(bytes, 936, baseAmount);
    StoreI32Array(bytes, 940, &dealt[0][0], kFriendChairs * kFriendHandSize);
    StoreI32(bytes, 1372, friendChair);
    StoreI32(bytes, 1392, prepared);
    return true;
}

// --- Running score ---

namespace {

// Points of one bomb level's update; marks[level - 4] tells whether the
// level's bonus has started (levels 4 to 7 only).
int LevelUpdate(int level, int n, int* marks)
{
    // Any call at levels 4 to 7 marks its level as started, even when it scores nothing. Only the
    // call that starts a level gets the larger first amount. Level 8 has no mark and always pays
    // its fixed amounts. For example, level 5 with n = 4 pays 5 if it is the first call and 3
    // after that.
    bool first = level <= 7 && marks[level - 4] == 0;
    int points = 0;
    switch (level) {
    case 4:
        if (n >= 3)
            points = first ? n - 2 : 1;
        break;
    case 5:
        if (n == 2 || n == 3)
            points = first ? n - 1 : 1;
        else if (n == 4)
            points = first ? 5 : 3;
        else if (n == 5)
            points = first ? 10 : 5;
        break;
    case 6:
        if (n == 1)
            points = 1;
        else if (n == 2)
            points = first ? 4 : 3;
        else if (n == 3)
            points = first ? 10 : 6;
        else if (n == 4)
            points = first ? 20 : 10;
        break;
    case 7:
        if (n == 1)
            points = 5;
        else if (n == 2)
            points = first ? 12 : 7;
        else if (n == 3)
            points = first ? 20 : 8;
        break;
    case 8:
        if (n == 1)
            points = 10;
        else if (n == 2)
            points = 15;
        else if (n == 3)
            points = 25;
        break;
    default:
        break;
    }
    if (level <= 7)
        marks[level - 4] = 1;
    return points;
}

} // namespace

// Updates the chair's running counters for one play and returns only this play's points. The same
// points are also added to the chair's total.
int FriendCardRules::ScorePlay(int chair, const PlayRecord& play)
{
    if (chair < 0 || chair >= kFriendChairs)
        return 0;
    int* record = m_state->chair[chair];
    int wild = 0;
    int group[2] = {};
    // Wildcards are counted apart and are not added to a colour group. Jokers that are not
    // wildcards fall in neither group.
    for (int i = 0; i < kMaxPlayCards; ++i) {
        int id = play.cards[i];
        if (!IsValidCard(id))
            continue;
        if (IsWildcard(id))
            ++wild;
        else if (!IsJoker(id))
            ++group[ColourGroup(CallCardSuit(id))];
    }
    int points = 0;
    // k is the bomb's size without wildcards. Only bombs of 4 to 8 real cards take part in the
    // bomb scoring.
    const int k = play.count - wild;
    if (play.type == CT_BOMB && k > 3 && k <= 8) {
        // A same-colour bomb needs exactly four cards of one group and a size of 4 to 6. For
        // example, a 5-card bomb split 4 and 1 between the groups counts.
        if ((group[0] == 4 || group[1] == 4) && k != 7 && k != 8) {
            ++record[kSameColourBombs];
            ++points;
        }
        // The exact-size counter goes up for k only, while the at-least counters go up for every
        // size up to k. A 6-card bomb raises exact[6] and at-least 4, 5 and 6.
        ++record[kBombsExactly4 + k - 4];
        for (int s = 4; s <= k; ++s)
            ++record[kBombsAtLeast4 + s - 4];
        int* marks = &record[kBonusStarted4];
        // Only levels below k that have already started are brought up to date. A level that has
        // not started waits for a bomb of its own size. For example, after three 5-card bombs, a
        // 4-card bomb starts level 4 with a count of 4 and scores 4 - 2 = 2 at once.
        for (int s = 4; s < k; ++s) {
            if (s <= 7 && marks[s - 4])
                points += LevelUpdate(s, record[kBombsAtLeast4 + s - 4], marks);
        }
        points += LevelUpdate(k, record[kBombsAtLeast4 + k - 4], marks);
    }
    // Crossing three wildcards played gives 1 point. Crossing four gives 1 point, or 4 points plus
    // the all-four flag when all four come in this one play. From 0, playing 4 jumps past 3 and
    // scores only the 4.
    if (wild > 0) {
        int before = record[kJokersPlayed];
        int after = before + wild;
        record[kJokersPlayed] = after;
        if (before < 3 && after == 3)
            points += 1;
        if (before < 4 && after == 4) {
            if (wild == 4) {
                points += 4;
                record[kAllFourJokers] = 1;
            } else {
                points += 1;
            }
        }
    }
    record[kChairScore] += points;
    return points;
}

// --- Final bonus ---

void FriendCardRules::ListHand(int chair)
{
    // Rebuilds the chair's lists from the hand it holds now. Jokers go to the back and every card
    // of a value held four or more times goes to the front. ListCard drops entries once the shared
    // places are full.
    int hand[kMaxPlayCards];
    int n = GetHandCards(chair, hand);
    int count[kHistogramSize] = {};
    for (int i = 0; i < n; ++i) {
        if (!IsJoker(hand[i]))
            ++count[CardValue(hand[i])];
    }
    for (int i = 0; i < n; ++i) {
        if (IsJoker(hand[i]))
            ListCard(chair, hand[i], false);
        else if (count[CardValue(hand[i])] >= 4)
            ListCard(chair, hand[i], true);
    }
}

int FriendCardRules::ScoreChair(int chair)
{
    if (chair < 0 || chair >= kFriendChairs)
        return 0;
    const FriendTableState& s = *m_state;
    const int* record = s.chair[chair];
    int score = 0;

    // Runs of three or more consecutive bomb values, played or held.
    bool bombValue[14] = {};
    // The front of the list holds cards played in bombs (from ApplyPlay) and held bomb cards (from
    // ListHand), so the run check covers both. Only values 1 to 13 are kept.
    for (int i = 0; i < s.bombListed[chair] && i < kChairListSize; ++i) {
        int value = CardValue(s.lists[chair][i]);
        if (value >= 1 && value <= 13)
            bombValue[value] = true;
    }
    // v runs to 14 so that a run ending at the king is still closed and counted. For example,
    // values 11, 12 and 13 score one point at v = 14. Any run of three or more scores one point,
    // whatever its length.
    for (int v = 1, run = 0; v <= 14; ++v) {
        if (v <= 13 && bombValue[v]) {
            ++run;
        } else {
            if (run >= 3)
                ++score;
            run = 0;
        }
    }

    // The hand as it is at the end.
    int hand[kMaxPlayCards];
    int n = GetHandCards(chair, hand);
    int held[14] = {};
    int groups[14][2] = {};
    int jokersHeld = 0;
    for (int i = 0; i < n; ++i) {
        if (IsJoker(hand[i])) {
            ++jokersHeld;
            continue;
        }
        int value = CardValue(hand[i]);
        ++held[value];
        ++groups[value][ColourGroup(CardSuit(hand[i]))];
    }
    // Each value held 4 to 6 times with at least four cards of one colour group scores one point.
    // Same-colour bombs already played come from the record on the next line.
    for (int v = 1; v <= 13; ++v) {
        if (held[v] >= 4 && held[v] <= 6 && (groups[v][0] >= 4 || groups[v][1] >= 4))
            ++score;
    }
    score += record[kSameColourBombs];

    // All four wildcards in one play score 4, the same bonus ScorePlay gave. Otherwise, 3 or 4
    // jokers between the hand and the played count score 1.
    int jokerPart = 0;
    if (record[kAllFourJokers])
        jokerPart = 4;
    else if (jokersHeld + record[kJokersPlayed] == 3 || jokersHeld + record[kJokersPlayed] == 4)
        jokerPart = 1;

    // Bombs of each size, held or played; N_k counts those of size k or more.
    int c[9] = {};
    int N[9] = {};
    // c[k] counts the bombs of exactly k cards: each held value with exactly k copies, plus the
    // played bombs of that size.
    for (int k = 4; k <= 8; ++k) {
        for (int v = 1; v <= 13; ++v)
            c[k] += held[v] == k ? 1 : 0;
        c[k] += record[kBombsExactly4 + k - 4];
    }
    // N[k] is c[k] plus N of the next larger size that has any bombs. A size with no bombs keeps N
    // at 0. For example, with c4 = 1, c6 = 2 and the others 0: N6 = 2, N5 = 0 and N4 = 3. That
    // scores 4 - 2 = 1 at level 4, plus kN6[2] = 4.
    N[8] = c[8];
    for (int k = 7; k >= 4; --k) {
        if (c[k] == 0)
            continue;
        int larger = 0;
        for (int j = k + 1; j <= 8; ++j) {
            if (c[j] > 0) {
                larger = N[j];
                break;
            }
        }
        N[k] = c[k] + larger;
    }
    static constexpr int kN5[6] = { 0, 0, 1, 2, 5, 10 };
    static constexpr int kN6[5] = { 0, 1, 4, 10, 20 };
    static constexpr int kN7[4] = { 0, 5, 12, 20 };
    static constexpr int kN8[4] = { 0, 10, 25, 50 };
    // A count past a table's end scores 0 at that size (N5 = 6 adds nothing). Level 4 has no
    // table: it scores N4 - 2 with no cap.
    auto from = [](const int* table, int size, int count) { return count >= 0 && count < size ? table[count] : 0; };
    score += jokerPart;
    if (N[4] >= 3)
        score += N[4] - 2;
    score += from(kN5, 6, N[5]) + from(kN6, 5, N[6]) + from(kN7, 4, N[7]) + from(kN8, 4, N[8]);

    // This replaces the running score that ApplyPlay mirrored from the chair's play total.
    m_state->runningScore[chair] = score;
    return score;
}

// --- Team score and changes ---

int FriendCardRules::ComputeScores(ResultRecord& result, int, int, int* values)
{
    FriendTableState& s = *m_state;
    // The first-place chair's team wins 4 points if the partner came second, 2 if third, and 0 if
    // fourth, with team results 1, 2 and 3. The two winners gain the points and the other two lose
    // them, so the sum stays zero. A chair with no partner leaves points at 0.
    if (result.kind == 1) {
        int first = ChairOfPlace(1);
        int partner = GetPartnerChair(first);
        int points = 0;
        int teamResult = 3;
        if (partner >= 0 && s.place[partner] == 2) {
            points = 4;
            teamResult = 1;
        } else if (partner >= 0 && s.place[partner] == 3) {
            points = 2;
            teamResult = 2;
        }
        for (int c = 0; c < kFriendChairs; ++c)
            values[c] = (c == first || c == partner) ? points : -points;
        // m_filling is set only while FillFriendResult runs. Each chair's bonus is taken from
        // every other chair: a bonus of 2 gains 6 and costs each other chair 2.
        if (m_filling) {
            m_filling->teamResult = teamResult;
            for (int c = 0; c < kFriendChairs; ++c) {
                int bonus = m_filling->bonus[c];
                for (int o = 0; o < kFriendChairs; ++o) {
                    if (o == c)
                        continue;
                    values[c] += bonus;
                    values[o] -= bonus;
                }
            }
        }
        // A non-zero sum over the seated chairs is logged, and every value is set to 0 rather than
        // applying unbalanced scores.
        int sum = 0;
        for (int c = 0; c < m_chairCount; ++c)
            sum += values[c];
        if (sum != 0) {
            net::LogMessage("错误的记分错误，记分总和不为0!");
            for (int c = 0; c < m_chairCount; ++c)
                values[c] = 0;
        }
    } else if (m_filling) {
        for (int c = 0; c < kFriendChairs; ++c)
            m_filling->place[c] = c;
    }
    return 1;
}

int FriendCardRules::MobileDoubleFactor() const
{
    // Read for every round, so a changed period applies at once.
    std::optional<platform::IniSnapshot> own;
    // During FinishFriendRound the round's snapshot is lent through m_rulesFile. Any other caller
    // opens its own snapshot of the server ini file.
    if (!m_rulesFile)
        own.emplace(GetServerIniPath());
    const platform::IniSnapshot& ini = m_rulesFile ? *m_rulesFile : *own;
    // The default begin equals the default end, so with no settings the period covers only that
    // single minute.
    std::string begin = ini.GetString("MobileDoubleScore", "BeginTime", "2014-03-10-00-00");
    std::string end = ini.GetString("MobileDoubleScore", "EndTime", "2014-03-10-00-00");
    int factor = ini.GetInt("MobileDoubleScore", "Double", 1);
    int b[5];
    int e[5];
    // A period that cannot be read doubles nothing.
    if (std::sscanf(begin.c_str(), "%d-%d-%d-%d-%d", &b[0], &b[1], &b[2], &b[3], &b[4]) != 5
        || std::sscanf(end.c_str(), "%d-%d-%d-%d-%d", &e[0], &e[1], &e[2], &e[3], &e[4]) != 5 || factor < 1)
        return 0;
    platform::LocalTime now = platform::LocalNow();
    // The tuples compare field by field from year down to minute. Both ends are inclusive to the
    // minute, and a time outside the period returns 0, which ComputeChanges reads as no doubling.
    auto at = std::make_tuple(now.year, now.month, now.day, now.hour, now.minute);
    auto from = std::make_tuple(b[0], b[1], b[2], b[3], b[4]);
    auto to = std::make_tuple(e[0], e[1], e[2], e[3], e[4]);
    return from <= at && at <= to ? factor : 0;
}

int FriendCardRules::ComputeChanges(ResultRecord& result, int, int* scoreChanges, int* silverChanges)
{
    const int factor = MobileDoubleFactor();
    for (int c = 0; c < kFriendChairs; ++c) {
        int value = result.teamPoints[c];
        // The base times the team points is worked in 64 bits and then clamped to int. Only a gain
        // for a player flagged as mobile is multiplied, and that chair's bit is set in
        // doubledMask. For example, base 100, 4 points and a factor of 2 give 800.
        int64_t score = static_cast<int64_t>(m_baseScore) * value;
        if (score > 0 && factor >= 1 && m_players[c] && (m_players[c]->flags & kPlayerMobile)) {
            score *= factor;
            result.doubledMask |= 1 << c;
        }
        scoreChanges[c] = ClampToInt(score);
        m_lastSign[c] = score > 0 ? 1 : (score < 0 ? -1 : 0);
        // Silver changes are written only when the table has a silver base. Otherwise the silver
        // array is left as the caller passed it.
        if (m_baseSilver != 0)
            silverChanges[c] = ClampToInt(static_cast<int64_t>(m_baseSilver) * value);
    }
    // The history keeps the last 30 rounds: when full, the oldest goes.
    if (m_historyCount >= kHistoryRounds) {
        for (int c = 0; c < kFriendChairs; ++c) {
            // The oldest entry leaves the running total before the shift, so the total stays the
            // sum of the entries kept.
            m_historyTotal[c] -= m_history[c][0];
            std::memmove(&m_history[c][0], &m_history[c][1], sizeof(int) * (kHistoryRounds - 1));
        }
        m_historyCount = kHistoryRounds - 1;
    }
    for (int c = 0; c < kFriendChairs; ++c) {
        // A silver table records silver in the history, and any other table records score.
        int entry = m_baseSilver != 0 ? silverChanges[c] : scoreChanges[c];
        m_history[c][m_historyCount] = entry;
        m_historyTotal[c] += entry;
    }
    ++m_historyCount;
    return 0;
}

int FriendCardRules::FillFriendResult(FriendResultInfo& result, int a, int b)
{
    // Resetting the record makes both hand tables -1 before they are filled.
    result = FriendResultInfo {};
    for (int c = 0; c < kFriendChairs; ++c) {
        // ListHand must run before ScoreChair, so that bomb values still held are in the list when
        // runs are counted.
        ListHand(c);
        result.bonus[c] = ScoreChair(c);
        result.place[c] = m_state->place[c];
        result.leftCount[c] = GetHandCards(c, result.cardsLeft[c]);
        std::copy(m_dealt[c], m_dealt[c] + kFriendHandSize, result.dealt[c]);
    }
    result.constant5 = 5;
    result.friendChair = m_friendChair;
    // While the base result fill runs, ComputeScores can see the bonuses through m_filling and
    // write the team result into this record.
    m_filling = &result;
    GameTable::FillResult(result.base, a, b);
    m_filling = nullptr;
    // The newest history entry is replaced by the final silver change, and the total moves by the
    // difference. For example, if the entry was 300 and the final change is 250, the total drops
    // by 50.
    if (m_baseSilver != 0 && m_historyCount >= 1 && m_historyCount <= kHistoryRounds) {
        for (int c = 0; c < kFriendChairs; ++c) {
            int& last = m_history[c][m_historyCount - 1];
            m_historyTotal[c] += result.base.silverChange[c] - last;
            last = result.base.silverChange[c];
        }
    }
    return 1;
}

int FriendCardRules::FinishFriendRound(FriendResultInfo& result, int a, int b, bool prepareOnly,
    const TitleMap* titles)
{
    // One snapshot serves the whole round. Its pointer is cleared before any later step, so it
    // never outlives this local.
    const platform::IniSnapshot rulesFile(GetServerIniPath());
    m_rulesFile = &rulesFile;
    FillFriendResult(result, a, b);
    m_rulesFile = nullptr;
    // A prepare-only call marks the record prepared and does not apply it to the players.
    if (prepareOnly)
        result.prepared = 1;
    else
        ApplyResults(result.base);
    FillPlayerNames(result.base, titles);
    SetResultBaseScore(result.base);
    result.baseAmount = GetBaseScore(0);
    // A positive value for this table number in the basescore section overrides the amount
    // reported.
    int fixed = rulesFile.GetInt("basescore", std::to_string(m_tableNumber), 0);
    if (fixed > 0)
        result.baseAmount = fixed;
    return 1;
}

std::string FriendCardRules::GetServerIniPath() const
{
    return platform::ExecutableDir() + "KbZnSvr" + ".ini";
}

} // namespace table
