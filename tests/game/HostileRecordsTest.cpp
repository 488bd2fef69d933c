// Records from the server whose fields no table can hold, through the
// assembled table: the game's application with its table view on the
// headless host, every body through the game's notification handler. Each
// record is refused whole (one log line), the table keeps what it showed
// and held before it, and the engine runs on without a fault, including
// through the play that would have used the refused values next.

#include "game/FriendTableView.h"

#include "game/FriendCardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "table/Cards.h"
#include "table/FriendCardRules.h"
#include "table/FriendRecords.h"
#include "table/GameTable.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using HostileState = table::FriendTableState;
using HostileResult = table::FriendResultInfo;

constexpr int kHostileBanker = 2;
constexpr int kHostileFlip = 100;
constexpr int kBigJokerOfChairThree = 107;

// What the table holds and shows: the game data's records, whether a game
// runs, the seat records the result changes and every card sprite.
struct HeldTable {
    std::vector<uint8_t> state;
    std::vector<uint8_t> result;
    bool inGame = false;
    std::vector<int> seats;
    std::vector<int> cards;
    int dealt = 0;
    bool dealing = false;
};

class HostileRecords : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (!IsSkipped())
            Make();
    }

    HeldTable Held() const
    {
        HeldTable held;
        const game::FriendGameData& data = const_cast<friendtest::LiveTableApp&>(app).GetGameData();
        held.state = data.TableStateBytes();
        held.result.resize(HostileResult::kWireSize);
        data.GetResultRecord().Write(held.result);
        held.inGame = app.IsInGame();
        for (int chair = 0; chair < 4; ++chair) {
            const frame::PlayerRecord* seat = const_cast<friendtest::LiveTableApp&>(app).GetSeatPlayer(chair);
            held.seats.push_back(seat->Score());
            held.seats.push_back(seat->Silver());
        }
        for (int i = 0; i < game::kGameCards; ++i) {
            const game::FriendCardSprite* card = view->GetGameCard(i);
            held.cards.insert(held.cards.end(),
                { card->cardId, card->ownerChair, card->state, card->faceUp, card->order, card->count });
        }
        held.dealt = view->GetDeal().Count();
        held.dealing = view->IsDealing();
        return held;
    }
    void ExpectKept(const HeldTable& before)
    {
        const HeldTable after = Held();
        EXPECT_TRUE(after.state == before.state) << "the table state changed";
        EXPECT_TRUE(after.result == before.result) << "the result changed";
        EXPECT_EQ(after.inGame, before.inGame);
        EXPECT_EQ(after.seats, before.seats);
        EXPECT_EQ(after.cards, before.cards);
        EXPECT_EQ(after.dealt, before.dealt);
        EXPECT_EQ(after.dealing, before.dealing);
    }

    // A running round in its play phase as a table state (211160): chair c
    // holds 27c .. 27c + 26, the banker to play.
    static HostileState Running()
    {
        HostileState state = friendtest::RunningState(kHostileBanker, kHostileBanker, kHostileFlip, kOwn);
        state.header.roundCount = 2;
        return state;
    }
    void RunRound()
    {
        Notify(game::kNotifyTableState, friendtest::Bytes(Running()));
        Run(300);
        ASSERT_TRUE(app.GetGameData().IsPlaying()) << "the sound state was taken";
    }
    // The start of round 2 (211040) with the banker at chair 2 and the own
    // hand 27 .. 53.
    static table::FriendStartInfo Start()
    {
        const std::vector<uint8_t> body = friendtest::StartBody(2, kHostileBanker, kHostileFlip, 5, 27);
        table::FriendStartInfo info;
        table::FriendStartInfo::Read(body, info);
        return info;
    }
    static std::vector<uint8_t> StartBytes(const table::FriendStartInfo& info)
    {
        std::vector<uint8_t> body(table::FriendStartInfo::kWireSize);
        info.Write(body);
        return body;
    }
    // The result of round 2: places in chair order, no cards left, every
    // chair's score before it 1000.
    static HostileResult Result()
    {
        const std::vector<uint8_t> body = friendtest::ResultBody(2);
        HostileResult result;
        HostileResult::Read(body, result);
        for (int c = 0; c < 4; ++c) {
            result.base.scoreBefore[c] = 1000;
            result.base.silverBefore[c] = 1000;
            std::strcpy(result.base.title[c], "new");
        }
        return result;
    }
    static std::vector<uint8_t> ResultBytes(const HostileResult& result)
    {
        std::vector<uint8_t> body(HostileResult::kWireSize);
        result.Write(body);
        return body;
    }
};

// 211040: a banker, a current chair or own cards no table holds. Each case
// is sent to a table between rounds; what the deal and the play phase after
// it would have done with the record runs on the engine's clock.
TEST_F(HostileRecords, ARoundStartWithoutItsChairsOrCardsIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(table::FriendStartInfo&)> spoil;
    };
    auto ownCards = [](std::vector<int> ids) {
        return [ids](table::FriendStartInfo& info) {
            for (size_t i = 0; i < ids.size(); ++i)
                info.cards[i] = ids[i];
        };
    };
    const Case cases[] = {
        { "a banker of 2^31 - 1 in round 2", [](auto& info) { info.banker = INT_MAX; } },
        { "a banker of -2^31 in round 2", [](auto& info) { info.banker = INT_MIN; } },
        { "a current chair of 2^31 - 1 in the play phase",
            [](auto& info) {
                info.currentChair = INT_MAX;
                info.status = table::kStatusPlaying | table::kStatusPlayPhase;
            } },
        { "nine copies of one own card", ownCards({ 30, 30, 30, 30, 30, 30, 30, 30, 30 }) },
        { "an own card 108", ownCards({ 108 }) },
        { "an own card 1000", ownCards({ 1000 }) },
        { "an own card 2^31 - 1", ownCards({ INT_MAX }) },
        { "an own card -2^31", ownCards({ INT_MIN }) },
        { "a called card 108", [](auto& info) { info.calledCard = 108; } },
        { "a friend's chair 4", [](auto& info) { info.friendChair = 4; } },
        { "the banker shows his 2^31 - 1-th card", [](auto& info) { info.calledRound = INT_MAX; } },
        { "a turn of -2^31 seconds", [](auto& info) { info.constant20 = INT_MIN; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table::FriendStartInfo info = Start();
        c.spoil(info);
        const HeldTable before = Held();
        Notify(game::kNotifyRoundStart, StartBytes(info));
        ExpectKept(before);
        // The deal, its end and the banker's (the own chair's automatic)
        // lead would come within five seconds.
        Run(6000);
        ExpectKept(before);
    }
    // The table still takes a sound start.
    Notify(game::kNotifyRoundStart, StartBytes(Start()));
    EXPECT_TRUE(app.IsInGame());
    Run(6000);
    EXPECT_EQ(view->GetDeal().Count(), 108);
}

// 211160: seconds, card places and list counts no table holds, sent to a
// running round; the joker play that lists its card next must find the
// lists as they were.
TEST_F(HostileRecords, ATableStateWithoutItsPlacesOrCountsIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(HostileState&)> spoil;
    };
    const Case cases[] = {
        { "seconds spent -2^31", [](HostileState& s) { s.turnSeconds = INT_MIN; } },
        { "seconds spent 2^31 - 1", [](HostileState& s) { s.turnSeconds = INT_MAX; } },
        { "a card position 2^31 - 1", [](HostileState& s) { s.cards[30].position = INT_MAX; } },
        { "a card position -2^31", [](HostileState& s) { s.cards[90].position = INT_MIN; } },
        { "a hand size 2^31 - 1", [](HostileState& s) { s.cards[90].extra = INT_MAX; } },
        { "a bomb list count 2^31 - 1", [](HostileState& s) { s.bombListed[3] = INT_MAX; } },
        { "a joker list count 2^31 - 1", [](HostileState& s) { s.jokerListed[3] = INT_MAX; } },
        { "list counts that overlap", [](HostileState& s) { s.bombListed[3] = s.jokerListed[3] = 20; } },
        { "a card id twice", [](HostileState& s) { s.cards[40].id = s.cards[41].id; } },
        { "a card id 1000", [](HostileState& s) { s.cards[40].id = 1000; } },
        { "a card owner 4", [](HostileState& s) { s.cards[40].owner = 4; } },
        { "a current chair 2^31 - 1", [](HostileState& s) { s.header.currentChair = INT_MAX; } },
        { "a last play's chair 9", [](HostileState& s) { s.lastPlayChair = 9; } },
        { "a last play of 65 cards", [](HostileState& s) { s.lastPlay.count = 65; } },
        { "a revealed friend 5", [](HostileState& s) { s.friendRevealed = 5; } },
        { "a bomb count 2^31 - 1", [](HostileState& s) { s.runningScore[0] = INT_MAX; } },
        { "a place 2^31 - 1", [](HostileState& s) {
             s.finished[0] = 1;
             s.place[0] = INT_MAX;
         } },
    };
    RunRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileState state = Running();
        c.spoil(state);
        const HeldTable before = Held();
        Notify(game::kNotifyTableState, friendtest::Bytes(state));
        ExpectKept(before);
        Run(1000);
        ExpectKept(before);
    }
    // The banker passes the lead on and chair 3 plays its big joker: the
    // lists take it as the sound state holds them.
    Notify(223100, friendtest::Pass(kHostileBanker, 3, false));
    Notify(221170, friendtest::Play(3, 0, table::CT_SINGLE, { kBigJokerOfChairThree }));
    Run(1000);
    const HostileState& held = app.GetGameData().GetTableState();
    EXPECT_EQ(held.jokerListed[3], 1);
    EXPECT_EQ(held.lists[3][table::kChairListSize - 1], kBigJokerOfChairThree);
}

// 211080: changes that leave no score, bonus counts, hands and titles no
// result holds, sent while the round runs.
TEST_F(HostileRecords, ARoundResultWithoutItsScoresHandsOrTitlesIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(HostileResult&)> spoil;
    };
    const Case cases[] = {
        { "changes that leave a score above 2^31 - 1",
            [](HostileResult& r) {
                for (int c = 0; c < 4; ++c) {
                    r.base.scoreBefore[c] = INT_MAX;
                    r.base.scoreChange[c] = 1000000;
                }
            } },
        { "a silver change that leaves silver below -2^31",
            [](HostileResult& r) {
                r.base.silverBefore[1] = INT_MIN;
                r.base.silverChange[1] = -1;
            } },
        { "a bomb count 2^31 - 1", [](HostileResult& r) { r.bonus[2] = INT_MAX; } },
        { "a bomb count -1", [](HostileResult& r) { r.bonus[2] = -1; } },
        { "27 copies of one card in every hand",
            [](HostileResult& r) {
                for (int c = 0; c < 4; ++c)
                    for (int i = 0; i < 27; ++i)
                        r.cardsLeft[c][i] = 5;
            } },
        { "one card left in two hands",
            [](HostileResult& r) {
                r.cardsLeft[0][0] = 7;
                r.cardsLeft[3][0] = 7;
            } },
        { "a card left 108", [](HostileResult& r) { r.cardsLeft[1][0] = 108; } },
        { "a dealt card 2^31 - 1", [](HostileResult& r) { r.dealt[1][0] = INT_MAX; } },
        { "titles without their end",
            [](HostileResult& r) {
                for (int c = 0; c < 8; ++c)
                    std::memset(r.base.title[c], 'A', sizeof r.base.title[c]);
            } },
        { "a place 5", [](HostileResult& r) { r.place[0] = 5; } },
        { "a friend's chair 4", [](HostileResult& r) { r.friendChair = 4; } },
    };
    Notify(game::kNotifyRoundStart, StartBytes(Start()));
    Run(6000);
    ASSERT_TRUE(app.IsInGame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostileResult result = Result();
        c.spoil(result);
        const HeldTable before = Held();
        Notify(game::kNotifyRoundResult, ResultBytes(result));
        ExpectKept(before);
        Run(1000);
        ExpectKept(before);
    }
    // The sound result ends the round.
    Notify(game::kNotifyRoundResult, ResultBytes(Result()));
    EXPECT_FALSE(app.IsInGame());
    Run(1000);
}

// 221170 and 229580: a play or a shown hand names each card at most once,
// and only cards of the decks.
TEST_F(HostileRecords, APlayOrShownHandWithoutItsCardsIsRefused)
{
    struct Case {
        const char* what;
        uint32_t id;
        std::vector<uint8_t> body;
    };
    std::vector<uint8_t> shown(12 + 4 * 2, 0);
    friendtest::PutLe32(shown, 4, 3);
    friendtest::PutLe32(shown, 8, 2);
    friendtest::PutLe32(shown, 12, 90);
    friendtest::PutLe32(shown, 16, 90);
    const Case cases[] = {
        { "one card played twice", 221170, friendtest::Play(2, 3, table::CT_PAIR, { 60, 60 }) },
        { "a card 108 played", 221170, friendtest::Play(2, 3, table::CT_SINGLE, { 108 }) },
        { "a card -2^31 played", 221170, friendtest::Play(2, 3, table::CT_SINGLE, { INT_MIN }) },
        { "a play of -2^31 seconds", 221170,
            [] {
                std::vector<uint8_t> body = friendtest::Play(2, 3, table::CT_SINGLE, { 60 });
                friendtest::PutLe32(body, 28, INT_MIN);
                return body;
            }() },
        { "a pass of 2^31 - 1 seconds", 223100,
            [] {
                std::vector<uint8_t> body = friendtest::Pass(2, 3, false);
                friendtest::PutLe32(body, 32, INT_MAX);
                return body;
            }() },
        { "a finish place 2^31 - 1", 221170,
            [] {
                std::vector<uint8_t> body = friendtest::Play(2, 3, table::CT_SINGLE, { 60 });
                friendtest::PutLe32(body, 24, INT_MAX);
                return body;
            }() },
        { "one card shown twice", 229580, shown },
    };
    RunRound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeldTable before = Held();
        Notify(c.id, c.body);
        ExpectKept(before);
        Run(1000);
        ExpectKept(before);
    }
}

} // namespace
