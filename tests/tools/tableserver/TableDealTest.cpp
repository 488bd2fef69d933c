// The table server's deals offline: robots play whole deals among
// themselves, every move checked against the rules' own view of the hands,
// the policy's promises kept, the scores summed and settled; forged moves
// are refused without changing the table.

#include "tools/tableserver/TableDeal.h"
#include "tools/tableserver/TableRobot.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace table;
using tools::Deal;
using tools::MoveResult;
using tools::RoomRules;

// One move as logged: the chair, whether it passed, and the cards in the order played; the
// defaulted equality lets two runs' whole logs be compared.
struct LoggedMove {
    int chair = -1;
    bool passed = false;
    std::vector<int> cards;
    bool operator==(const LoggedMove&) const = default;
};

// GetHandCards fills the buffer and returns the count; sorting makes hands comparable regardless
// of order and is what std::set_difference in PlayOut needs.
std::vector<int> HandOf(const Deal& deal, int chair)
{
    int hand[kMaxPlayCards];
    int n = deal.Rules().GetHandCards(chair, hand);
    std::vector<int> out(hand, hand + n);
    std::sort(out.begin(), out.end());
    return out;
}

// Seats every chair from 0 to kFriendChairs - 1 with user ids 900 upward and the room's starting
// score and silver. A failed ASSERT here ends only this helper, not the calling test.
void SeatFour(Deal& deal, const RoomRules& room)
{
    for (int c = 0; c < kFriendChairs; ++c)
        ASSERT_TRUE(deal.Seat(c, 900 + c, room.startScore, room.startSilver));
}

class TableDealTest : public ::testing::Test {
protected:
    // Pins the wall clock and the tick so anything the deal reads from them is the same on every
    // run.
    void SetUp() override
    {
        platform::SetFixedLocalTime(platform::LocalTime { 2026, 12, 10, 12, 0, 0, 0 });
        platform::SetFixedTick(5000);
    }
    // Setting nullopt releases both pins, so later tests, including the clock test outside this
    // fixture, see a running clock.
    void TearDown() override
    {
        platform::SetFixedLocalTime(std::nullopt);
        platform::SetFixedTick(std::nullopt);
    }

    // Runs the deal to its end with automatic moves, checking each against
    // the hands as they were; returns the moves.
    std::vector<LoggedMove> PlayOut(Deal& deal)
    {
        std::vector<LoggedMove> log;
        // The cap of 1000 steps keeps a deal that never ends from looping forever; the EXPECT on
        // Over after the loop then fails instead.
        for (int step = 0; step < 1000 && !deal.Over(); ++step) {
            const int chair = deal.CurrentChair();
            const FriendTableState& state = deal.Rules().State();
            // A negative lastPlayChair means nobody has played in the current round, so the mover
            // leads; this and lastChair must be read before the move changes the state.
            const bool leading = state.lastPlayChair < 0;
            const int lastChair = state.lastPlayChair;
            // The partner counts as known once the friend is revealed, or when the mover is the
            // chair GetFriendChair names.
            const bool partnerKnown = state.friendRevealed != -1 || chair == deal.Rules().GetFriendChair();
            const std::vector<int> before = HandOf(deal, chair);
            MoveResult r = deal.PlayAutomatically(chair);
            EXPECT_TRUE(r.accepted) << "chair " << chair << " step " << step;
            // A refused automatic move would be refused again, so the loop stops rather than spin
            // to the cap.
            if (!r.accepted)
                break;
            LoggedMove move { chair, r.passed, {} };
            for (int i = 0; i < r.play.count; ++i)
                move.cards.push_back(r.play.cards[i]);
            if (r.passed) {
                EXPECT_FALSE(leading) << "a leader passed";
            } else {
                // The cards left the hand, and only they.
                std::vector<int> after = HandOf(deal, chair);
                std::vector<int> played = move.cards;
                std::sort(played.begin(), played.end());
                std::vector<int> expected;
                // Both vectors are sorted, so this yields the hand minus the played cards; e.g.
                // before {3,5,9} and played {5} give {3,9}.
                std::set_difference(before.begin(), before.end(), played.begin(), played.end(),
                    std::back_inserter(expected));
                EXPECT_EQ(after, expected);
                // set_difference silently skips a played card that was not held: before {3,5} and
                // played {7} still give {3,5}, and the sizes 2 + 1 ≠ 2 expose it.
                EXPECT_EQ(expected.size() + played.size(), before.size()) << "played a card not held";
                // Never over a known partner.
                if (!leading && partnerKnown) {
                    // lastChair is the chair whose play this move beats, so it must not be the
                    // mover's partner.
                    EXPECT_NE(lastChair, deal.Rules().GetPartnerChair(chair)) << "beat the own partner";
                }
                // Only non-passing moves reach here, and a leader may not pass, so every lead is
                // checked.
                if (leading)
                    CheckLowestGroupLead(before, move.cards, deal.Rules().GetLevel());
            }
            log.push_back(move);
        }
        EXPECT_TRUE(deal.Over());
        return log;
    }

    // A lead with ordinary groups of one to three cards in hand takes the
    // whole group of the lowest such value.
    static void CheckLowestGroupLead(const std::vector<int>& hand, const std::vector<int>& lead, int level)
    {
        // Counts cards per value, leaving out every value from kSmallJokerValue upward.
        std::map<int, int> countByValue;
        for (int id : hand)
            if (CardValue(id) < kSmallJokerValue)
                ++countByValue[CardValue(id)];
        int lowestValue = -1;
        for (const auto& [value, count] : countByValue) {
            // Groups of four or more are skipped; the lowest group is chosen by MapOrderValue for
            // the deal's level, not by raw value.
            if (count < 4 && (lowestValue < 0 || MapOrderValue(value, level) < MapOrderValue(lowestValue, level)))
                lowestValue = value;
        }
        // A hand with only jokers and groups of four or more sets no rule for the lead.
        if (lowestValue < 0)
            return;
        ASSERT_FALSE(lead.empty());
        // The lead must be the whole group: if two 5s are the lowest group, the lead is exactly
        // those two cards.
        EXPECT_EQ(static_cast<int>(lead.size()), countByValue[lowestValue]);
        for (int id : lead)
            EXPECT_EQ(CardValue(id), lowestValue);
    }
};

TEST_F(TableDealTest, RobotsPlayWholeDealsLegallyAndTheScoresSettle)
{
    RoomRules room;
    // One Deal serves all 40 seeds, so scores and silver carry from deal to deal; hence the
    // snapshot before each one.
    Deal deal(room, "");
    SeatFour(deal, room);
    int revealed = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        int scoreBefore[4], silverBefore[4];
        for (int c = 0; c < 4; ++c) {
            scoreBefore[c] = deal.Player(c)->score;
            silverBefore[c] = deal.Player(c)->silver;
        }
        ASSERT_EQ(deal.Start(seed, false), kStartOk);
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(HandOf(deal, c).size(), 27u);
        PlayOut(deal);
        // Counts the deals in which the friend was revealed; at least one of the 40 must be.
        revealed += deal.Rules().State().friendRevealed != -1;
        const FriendResultInfo& result = deal.Finish();
        EXPECT_FALSE(deal.Running());
        // The places must be 1 to 4, each exactly once.
        EXPECT_EQ(std::set<int>(result.place, result.place + 4), (std::set<int> { 1, 2, 3, 4 }));
        int sumPoints = 0, sumScore = 0;
        for (int c = 0; c < 4; ++c) {
            sumPoints += result.base.teamPoints[c];
            sumScore += result.base.scoreChange[c];
            // Each chair's score change is the base times its team points, and both the points and
            // the changes sum to zero across the four chairs.
            EXPECT_EQ(result.base.scoreChange[c], result.base.baseScore * result.base.teamPoints[c]);
            EXPECT_EQ(deal.Player(c)->score, scoreBefore[c] + result.base.scoreChange[c]);
            // Silver is floored at zero, so a loss larger than the holding leaves 0.
            EXPECT_EQ(deal.Player(c)->silver, std::max(0, silverBefore[c] + result.base.silverChange[c]));
        }
        EXPECT_EQ(sumPoints, 0);
        EXPECT_EQ(sumScore, 0);
    }
    EXPECT_GT(revealed, 0);
}

TEST_F(TableDealTest, TheSameSeedDealsAndPlaysTheSameDeal)
{
    RoomRules room;
    auto run = [&](uint32_t seed, std::vector<std::vector<int>>& hands) {
        Deal deal(room, "");
        SeatFour(deal, room);
        EXPECT_EQ(deal.Start(seed, false), kStartOk);
        hands.clear();
        for (int c = 0; c < 4; ++c)
            hands.push_back(HandOf(deal, c));
        return PlayOut(deal);
    };
    std::vector<std::vector<int>> first, second, other;
    auto a = run(11, first);
    // Another moment: the seed, not the clock, makes the deal.
    platform::SetFixedTick(987654);
    platform::SetFixedLocalTime(platform::LocalTime { 2026, 12, 10, 12, 0, 33, 0 });
    auto b = run(11, second);
    auto c = run(12, other);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a, b);
    // A different seed must deal different hands.
    EXPECT_NE(first, other);
}

// Not the fixture, so nothing pins the clock here; Start is called with true, and the seed alone
// must still give equal hands in both deals.
TEST(TableDealClockTest, ASeededDealPinsTheClockOnlyWhileDealing)
{
    RoomRules room;
    std::vector<std::vector<int>> hands[2];
    for (auto& h : hands) {
        Deal deal(room, "");
        SeatFour(deal, room);
        ASSERT_EQ(deal.Start(77, true), kStartOk);
        for (int c = 0; c < 4; ++c)
            h.push_back(HandOf(deal, c));
    }
    EXPECT_EQ(hands[0], hands[1]);
    // The clock runs again afterwards.
    const uint32_t t0 = platform::TickMs();
    bool moved = false;
    // Up to 1000 sleeps of one millisecond; the tick must change within them, proving the deal
    // left the clock running.
    for (int i = 0; i < 1000 && !moved; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        moved = platform::TickMs() != t0;
    }
    EXPECT_TRUE(moved);
}

TEST_F(TableDealTest, ForgedMovesAreRefusedAndChangeNothing)
{
    RoomRules room;
    Deal deal(room, "");
    SeatFour(deal, room);
    ASSERT_EQ(deal.Start(3, false), kStartOk);
    FriendCardRules& rules = deal.Rules();
    // Just after Start nobody has played, so the current chair is the leader; other is the next
    // chair round the table.
    const int me = deal.CurrentChair();
    const int other = (me + 1) % 4;
    const std::vector<int> mine = HandOf(deal, me);
    const std::vector<int> theirs = HandOf(deal, other);

    // Builds a claim for one card through the robot's own reading, so the claim matches what the
    // rules accept.
    auto single = [&](int chair, int id) {
        tools::RobotMove dummy;
        PlayRecord r;
        int cards[1] = { id };
        (void)dummy;
        EXPECT_TRUE(tools::Robot::ReadPlay(rules, chair, cards, 1, r));
        return r;
    };
    // Two cards of different values, claimed as a pair of the first.
    int a = -1, b = -1;
    // Takes the first non-joker card as a and the first later card of a different value as b; the
    // ASSERT stops the test if no such pair exists.
    for (int id : mine) {
        if (CardValue(id) >= kSmallJokerValue)
            continue;
        if (a < 0)
            a = id;
        else if (CardValue(id) != CardValue(a)) {
            b = id;
            break;
        }
    }
    ASSERT_GE(b, 0);
    PlayRecord badShape(CT_PAIR, CT_PAIR, CardOrder(a, rules.GetLevel()), 2);
    badShape.cards[0] = a;
    badShape.cards[1] = b;
    PlayRecord notHeld = single(me, a);
    // A valid reading of a with its card swapped for one from the other chair's hand.
    notHeld.cards[0] = theirs[0];
    PlayRecord twice(CT_PAIR, CT_PAIR, CardOrder(a, rules.GetLevel()), 2);
    twice.cards[0] = twice.cards[1] = a;
    PlayRecord wrongValue = single(me, a);
    // The cards are right but the claimed value is one above their reading.
    wrongValue.value += 1;
    PlayRecord wrongCount = single(me, a);
    // Claims two cards while only the first is filled.
    wrongCount.count = 2;
    PlayRecord empty(CT_SINGLE, CT_SINGLE, 0, 0);

    struct Case {
        const char* name;
        int chair;
        PlayRecord claim;
    } cases[] = {
        { "cards not held", me, notHeld },
        { "illegal shape", me, badShape },
        { "one card twice", me, twice },
        { "claim not the cards' reading", me, wrongValue },
        { "count not the cards'", me, wrongCount },
        { "no cards", me, empty },
        { "out of turn", other, single(other, theirs[0]) },
        { "chair outside the table", 7, single(me, a) },
    };
    // Every refusal must leave both hands, the turn and the empty round as they were.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveResult r = deal.Play(c.chair, c.claim);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(HandOf(deal, me), mine);
        EXPECT_EQ(HandOf(deal, other), theirs);
        EXPECT_EQ(deal.CurrentChair(), me);
        EXPECT_EQ(rules.State().lastPlayChair, -1);
    }
    // The leader may not pass, nor anyone else out of turn.
    EXPECT_FALSE(deal.Pass(me).accepted);
    EXPECT_FALSE(deal.Pass(other).accepted);
    EXPECT_FALSE(deal.PlayAutomatically(other).accepted);

    // A real play goes through; then a weaker single no longer beats it.
    MoveResult played = deal.Play(me, single(me, mine.back()));
    ASSERT_TRUE(played.accepted);
    EXPECT_EQ(played.nextChair, deal.CurrentChair());
    const int next = deal.CurrentChair();
    EXPECT_FALSE(deal.Pass(me).accepted) << "passing out of turn";
    int weakest = HandOf(deal, next).front();
    for (int id : HandOf(deal, next))
        if (CardOrder(id, rules.GetLevel()) < CardOrder(weakest, rules.GetLevel()))
            weakest = id;
    // A weaker single is tried only when one exists, i.e. its order does not exceed the played
    // value.
    if (CardOrder(weakest, rules.GetLevel()) <= played.play.value) {
        PlayRecord weak(CT_SINGLE, CT_SINGLE, CardOrder(weakest, rules.GetLevel()), 1);
        weak.cards[0] = weakest;
        EXPECT_FALSE(deal.Play(next, weak).accepted);
    }
    // The next chair does not lead, so it may pass.
    EXPECT_TRUE(deal.Pass(next).accepted);
}

TEST_F(TableDealTest, TheRulesFileSetsTheRoom)
{
    const std::string path = ::testing::TempDir() + "table-deal-rules.ini";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[Room]\nBaseScore=3\nBaseSilver=25\nSilver=1\nStartScore=800\nStartSilver=5000\nTurnSeconds=12\n"
                   "[basescore]\n4=9\n",
            f);
        std::fclose(f);
    }
    // The [basescore] entry keyed 4 is read from the same file; the expectations below show the
    // base still plays at 3.
    RoomRules room = RoomRules::Load(path);
    EXPECT_EQ(room.baseScore, 3);
    EXPECT_EQ(room.baseSilver, 25);
    EXPECT_EQ(room.startScore, 800);
    EXPECT_EQ(room.startSilver, 5000);
    EXPECT_EQ(room.turnSeconds, 12);
    // A missing file yields the defaults of a default-built RoomRules.
    EXPECT_EQ(RoomRules::Load(path + ".missing").baseSilver, RoomRules().baseSilver);

    Deal deal(room, path);
    SeatFour(deal, room);
    ASSERT_EQ(deal.Start(5, false), kStartOk);
    EXPECT_EQ(deal.TurnSeconds(), 12);
    PlayOut(deal);
    const FriendResultInfo& result = deal.Finish();
    EXPECT_EQ(result.base.baseScore, 3);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(result.base.scoreChange[c], 3 * result.base.teamPoints[c]);
    std::remove(path.c_str());
}

// What a result announces as the next deal's base is what the next deal
// plays at, whichever way the table's base is set: the room's fixed base,
// the table's own entry in the rules file, another table's entry (which
// changes nothing here), or no fixed base at all (the lowest level's).
TEST_F(TableDealTest, TheAnnouncedNextBaseIsTheOneTheNextDealPlays)
{
    const int byLevel = GameTable::GetLevelValue(
        GameTable::GetLevelIndex(RoomRules().startScore, FriendGameTableArgs().levelScale));
    struct Case {
        const char* what;
        const char* ini; // null: no rules file
        int base;        // the base the first deal plays at
    };
    const Case cases[] = {
        { "no rules file", nullptr, 1 },
        { "the room's base", "[Room]\nBaseScore=3\n", 3 },
        { "the table's entry", "[Room]\nBaseScore=3\n[basescore]\n1=9\n", 9 },
        { "another table's entry", "[Room]\nBaseScore=3\n[basescore]\n2=9\n", 3 },
        { "by level", "[Room]\nBaseScore=0\n", byLevel },
    };
    const std::string path = ::testing::TempDir() + "table-deal-next-base.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file so the "no rules file" case really has none.
        std::remove(path.c_str());
        if (c.ini) {
            FILE* f = std::fopen(path.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.ini, f);
            std::fclose(f);
        }
        const RoomRules room = RoomRules::Load(path);
        Deal deal(room, path);
        SeatFour(deal, room);
        ASSERT_EQ(deal.Start(5, false), kStartOk);
        PlayOut(deal);
        const FriendResultInfo first = deal.Finish();
        EXPECT_EQ(first.base.baseScore, c.base);
        // Read between Finish and the next Start, where the server reports the coming deal's
        // bases.
        const tools::DealBases next = deal.NextBases();
        ASSERT_EQ(deal.Start(6, false), kStartOk);
        // The next deal's rules must use the announced amount for the score base and the
        // recomputed silver base.
        EXPECT_EQ(deal.Rules().GetBaseScoreValue(), first.baseAmount) << "announced " << first.baseAmount;
        EXPECT_EQ(deal.Rules().GetBaseSilverValue(), first.base.baseSilverRecomputed);
        // The server's own word on the next deal, as it reports it between
        // deals, is the deal that then came.
        EXPECT_EQ(next.score, deal.PlayedBases().score);
        EXPECT_EQ(next.silver, deal.PlayedBases().silver);
        PlayOut(deal);
        EXPECT_EQ(deal.Finish().base.baseScore, first.baseAmount);
    }
    std::remove(path.c_str());
}

} // namespace
