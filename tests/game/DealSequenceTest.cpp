// The deal as a live table runs it: a round's start record (211040) through
// the game's notification handler deals the cards on the engine's clock, one
// a turn of the deal's action to the chair before the last in play order,
// then ends (the start sound) and gives the banker his turn (the play
// phase), a second apart. Whatever overtakes a deal still being shown either
// catches it up at once (a play, a pass, the round's result) or stops it
// (the table's reset, a new round's start), and nothing of the old deal
// comes later.

#include "game/FriendTableView.h"

#include "engine/objects/CanvasObject.h"
#include "game/BonusFrames.h"
#include "game/FriendCardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "table/Cards.h"
#include "table/FriendRecords.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {

constexpr int kBanker = 2;
constexpr int kPlayPhase = 0x101;

// A round's start with the banker at chair 2; no own card is the friend's.
std::vector<uint8_t> StartBody(int round)
{
    return friendtest::StartBody(round, kBanker, 100, 5, 27);
}

// 211080: places in chair order, the friend at chair 3, no cards left.
std::vector<uint8_t> ResultBody()
{
    table::FriendResultInfo result;
    result.teamResult = 2;
    result.friendChair = 3;
    for (int c = 0; c < 4; ++c) {
        result.place[c] = c + 1;
        for (int i = 0; i < 27; ++i)
            result.cardsLeft[c][i] = -1;
    }
    std::vector<uint8_t> body(table::FriendResultInfo::kWireSize);
    result.Write(body);
    return body;
}

class Deal : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (!IsSkipped())
            Make();
    }
    int InHand() const
    {
        int n = 0;
        for (int i = 0; i < game::kGameCards; ++i)
            n += view->GetGameCard(i)->state == cards::kCardInHand;
        return n;
    }
    bool PlayPhase() { return app.GetGameData().GetStatus() == kPlayPhase; }

    // Where every card sprite stands and what it shows.
    struct CardPlace {
        double x, y, width, height, angle, z;
        bool shown;
        int state, chair, order, count, faceUp, cardId;
        bool operator==(const CardPlace&) const = default;
    };
    std::vector<CardPlace> Places() const
    {
        std::vector<CardPlace> places;
        for (int i = 0; i < game::kGameCards; ++i) {
            const game::FriendCardSprite* card = view->GetGameCard(i);
            places.push_back({ card->GetX(), card->GetY(), card->GetWidth(), card->GetHeight(), card->GetAngle(),
                card->GetZ(), card->IsShown(), card->state, card->ownerChair, card->order, card->count,
                card->faceUp, card->cardId });
        }
        return places;
    }
};

TEST_F(Deal, CardAfterCardThenTheEndAndTheBankersTurnEachASecondLater)
{
    Notify(game::kNotifyRoundStart, StartBody(3));
    // From the banker after a table's first round.
    EXPECT_EQ(view->GetDeal().FirstChair(), kBanker);
    EXPECT_EQ(view->GetDeal().Count(), 0) << "nothing before the engine runs";
    int dealtAt = 0;
    int endedAt = 0;
    int turnAt = 0;
    for (int frame = 1; frame <= 300 && !turnAt; ++frame) {
        Frame(30);
        dealtAt = dealtAt || view->IsDealing() ? dealtAt : frame;
        endedAt = endedAt || !Sounded("Snd_Start") ? endedAt : frame;
        turnAt = PlayPhase() ? frame : 0;
    }
    ASSERT_NE(turnAt, 0);
    EXPECT_EQ(view->GetDeal().Count(), 108);
    EXPECT_EQ(view->GetDeal().Action(), 0u);
    EXPECT_EQ(Sounded("Snd_DealCard"), 108);
    // A second is 33 1/3 frames of 30 ms.
    EXPECT_GE(endedAt - dealtAt, 33);
    EXPECT_LE(endedAt - dealtAt, 36);
    EXPECT_GE(turnAt - endedAt, 33);
    EXPECT_LE(turnAt - endedAt, 36);
    EXPECT_EQ(app.GetGameData().GetTableWord56(), kBanker);
    // Each card went to the chair before the last one's.
    for (int k = 0; k < 108; ++k)
        ASSERT_EQ(view->GetGameCard(k)->ownerChair, (kBanker - k % 4 + 4) % 4) << k;

    Run(3000);
    EXPECT_EQ(Sounded("Snd_DealCard"), 108);
    EXPECT_EQ(Sounded("Snd_Start"), 1);
}

// The deal's pace on the engine's clock, the engine woken every 5 ms as
// the window wakes it: a card each turn of the engine's shortest action
// interval (30 ms), never ahead of it and never a turn behind, the 108
// over about 3.2 seconds.
TEST_F(Deal, OneCardATurnOfTheShortestActionIntervalAbout3Point2SecondsInAll)
{
    constexpr uint32_t kWakeMs = 5;
    constexpr uint32_t kInterval = 30;
    Notify(game::kNotifyRoundStart, StartBody(3));
    const uint32_t started = Tick();
    std::vector<uint32_t> dealtAt; // the engine's time of each card since the start
    for (int wake = 0; wake < 2000 && view->GetDeal().Count() < 108; ++wake) {
        Frame(kWakeMs);
        while (static_cast<int>(dealtAt.size()) < view->GetDeal().Count())
            dealtAt.push_back(Tick() - started);
    }
    ASSERT_EQ(dealtAt.size(), 108u);
    for (uint32_t k = 0; k < dealtAt.size(); ++k) {
        ASSERT_GE(dealtAt[k], (k + 1) * kInterval) << "card " << k << " ahead of its turn";
        ASSERT_LT(dealtAt[k], (k + 2) * kInterval) << "card " << k << " a turn late";
    }
    EXPECT_GE(dealtAt.back(), 3200u);
    EXPECT_LE(dealtAt.back(), 3300u);
    EXPECT_EQ(Sounded("Snd_DealCard"), 108);
}

TEST_F(Deal, WhatOvertakesTheDealCatchesItUpOrStopsIt)
{
    struct Case {
        const char* what;
        uint32_t id; // 0: the frame's table reset
        std::vector<uint8_t> body;
        bool caughtUp;   // every card dealt and the deal ended at once
        bool bankerTurn; // the banker's turn came with it
    };
    const Case cases[] = {
        { "the banker's play", 221170, friendtest::Play(kBanker, kOwn, table::CT_SINGLE, { 5 }), true, true },
        { "a pass", 223100, friendtest::Pass(kBanker, kOwn, false), true, true },
        { "the round's result", game::kNotifyRoundResult, ResultBody(), true, false },
        { "the table's reset", 0, {}, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sounds().clear();
        Notify(game::kNotifyRoundStart, StartBody(2));
        Run(600);
        ASSERT_TRUE(view->IsDealing());
        const int dealt = view->GetDeal().Count();
        ASSERT_GT(dealt, 0);
        ASSERT_LT(dealt, 108);

        if (c.id)
            Notify(c.id, c.body);
        else
            view->OnEvent(engine::EngineEvent(0, cards::EVT_TABLE_RESET, 0, 0));
        EXPECT_FALSE(view->IsDealing());
        EXPECT_EQ(Sounded("Snd_DealCard"), c.caughtUp ? 108 : dealt);
        EXPECT_EQ(Sounded("Snd_Start"), c.caughtUp ? 1 : 0);
        EXPECT_EQ(PlayPhase(), c.bankerTurn);
        const int inHand = InHand();
        if (!c.caughtUp) {
            EXPECT_EQ(inHand, 0) << "the reset took the dealt cards away";
        }

        // Nothing of the deal comes later.
        Run(3000);
        EXPECT_EQ(Sounded("Snd_DealCard"), c.caughtUp ? 108 : dealt);
        EXPECT_EQ(Sounded("Snd_Start"), c.caughtUp ? 1 : 0);
        EXPECT_EQ(PlayPhase(), c.bankerTurn);
        EXPECT_EQ(InHand(), inHand);
    }
}

// A deal caught up at once hands out the cards left together and lays each
// hand out once; the table must end up as the deal shown to its end leaves
// it: every card in its place, turned and ordered the same.
TEST_F(Deal, ACaughtUpDealLeavesTheTableAsTheDealShownToItsEnd)
{
    const auto table = [this] { return Places(); };
    const auto dealThenPass = [&](int shownMs) {
        Notify(game::kNotifyRoundStart, StartBody(2));
        Run(shownMs);
        Notify(223100, friendtest::Pass(kBanker, kOwn, false));
        Run(3000);
        EXPECT_FALSE(view->IsDealing());
        return table();
    };

    const std::vector<CardPlace> shownToTheEnd = dealThenPass(108 * 30 + 3000);
    for (const int shownMs : { 0, 600, 1500 }) {
        SCOPED_TRACE(shownMs);
        const std::vector<CardPlace> caughtUp = dealThenPass(shownMs);
        ASSERT_EQ(caughtUp.size(), shownToTheEnd.size());
        for (size_t i = 0; i < caughtUp.size(); ++i)
            EXPECT_TRUE(caughtUp[i] == shownToTheEnd[i]) << "card " << i;
    }
}

// The cards due at one turn of the engine go out together and each hand is
// laid out once for them: a turn that comes late, or the engine's long
// turns, show every card where the deal shown a card a frame has it after
// as many cards, turned and ordered the same.
TEST_F(Deal, ALongFrameShowsTheTableAsTheDealShownFrameByFrame)
{
    // The 30-ms frames' table after each count of cards dealt (one a frame).
    std::map<int, std::vector<CardPlace>> byCount;
    Notify(game::kNotifyRoundStart, StartBody(2));
    while (view->IsDealing() || view->GetDeal().Count() == 0) {
        Frame(30);
        byCount.emplace(view->GetDeal().Count(), Places());
    }
    ASSERT_TRUE(byCount.count(108));

    for (const uint32_t frameMs : { 150u, 450u, 2000u }) {
        SCOPED_TRACE(frameMs);
        Sounds().clear();
        Notify(game::kNotifyRoundStart, StartBody(2));
        Frame(frameMs); // the deal's action starts: nothing due yet
        int frames = 0;
        while (view->IsDealing() && frames++ < 200) {
            Frame(frameMs);
            const int count = view->GetDeal().Count();
            ASSERT_TRUE(byCount.count(count)) << count;
            const std::vector<CardPlace> shown = Places();
            for (size_t i = 0; i < shown.size(); ++i)
                ASSERT_TRUE(shown[i] == byCount[count][i]) << count << " cards dealt, card " << i;
        }
        EXPECT_EQ(view->GetDeal().Count(), 108);
        EXPECT_EQ(Sounded("Snd_DealCard"), 108) << "a sound for every card";
    }
}

// The round's end shows the result box and the bonus frames in one wake,
// often with the next deal's start: they are made as a deal ends, whether
// shown to its end or caught up, and every result after shows those same
// objects, so that no result's wake makes one.
TEST_F(Deal, TheResultsObjectsAreMadeAsTheDealEndsAndKeptForEveryResult)
{
    const auto objects = [this] {
        std::vector<const void*> made { view->GetResultBox().Panel() };
        for (int chair = 0; chair < game::BonusFrames::kSeats; ++chair)
            made.push_back(view->GetBonusFrames().Frame(chair));
        return made;
    };
    for (const void* none : objects())
        EXPECT_EQ(none, nullptr) << "made before any deal";

    Notify(game::kNotifyRoundStart, StartBody(2));
    Run(108 * 30 + 3000);
    ASSERT_TRUE(PlayPhase());
    const std::vector<const void*> made = objects();
    for (const void* object : made)
        EXPECT_NE(object, nullptr) << "not made as the deal ended";
    ASSERT_NE(view->GetResultBox().Panel(), nullptr);
    EXPECT_FALSE(view->GetResultBox().Panel()->IsShown());
    Notify(game::kNotifyRoundResult, ResultBody());
    EXPECT_TRUE(view->GetResultBox().Panel()->IsShown());
    EXPECT_EQ(objects(), made);

    // The next deal caught up by a pass, then its result.
    Notify(game::kNotifyRoundStart, StartBody(3));
    Run(600);
    ASSERT_TRUE(view->IsDealing());
    Notify(223100, friendtest::Pass(kBanker, kOwn, false));
    EXPECT_FALSE(view->IsDealing());
    EXPECT_EQ(objects(), made);
    Notify(game::kNotifyRoundResult, ResultBody());
    EXPECT_EQ(objects(), made);
    EXPECT_TRUE(view->GetResultBox().Panel()->IsShown());
}

TEST_F(Deal, ANewRoundsStartDealsAgainFromItsFirstChair)
{
    Notify(game::kNotifyRoundStart, StartBody(2));
    Run(600);
    const int dealt = view->GetDeal().Count();
    ASSERT_GT(dealt, 0);

    // A table's first round deals from chair 0; the old deal's steps, end
    // and turn are gone with it.
    Notify(game::kNotifyRoundStart, StartBody(1));
    EXPECT_EQ(view->GetDeal().FirstChair(), 0);
    EXPECT_EQ(view->GetDeal().Count(), 0);
    Run(108 * 30 + 3000);
    EXPECT_EQ(Sounded("Snd_DealCard"), dealt + 108);
    EXPECT_EQ(Sounded("Snd_Start"), 1);
    EXPECT_EQ(InHand(), 108);
    for (int k = 0; k < 108; ++k)
        ASSERT_EQ(view->GetGameCard(k)->ownerChair, (4 - k % 4) % 4) << k;
}

} // namespace
