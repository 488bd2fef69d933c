// The flip card and the friend marks as a live table shows them, each round
// started by its start record (211040) through the game's notification
// handler: the flip card waits on the deal's pile (face up only in a table's
// first round), stands face up beside the banker's hand at each of the four
// screen seats once the deal reaches him, follows the table when it is laid
// out anew, and goes at the deal's end; the own copies of the friend's card
// are marked at the deal's end and the marks go with the next round's start.

#include "game/FriendTableView.h"

#include "game/FriendCardSprite.h"
#include "game/FriendNotifyHandler.h"
#include "tests/game/LiveTableTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FlipCard : public friendtest::LiveTableTest {
protected:
    void SetUp() override
    {
        LiveTableTest::SetUp();
        if (!IsSkipped())
            Make();
    }
    // The deal's steps to the last card; its end comes a second later.
    void Deal()
    {
        for (int frame = 0; frame < 200 && view->IsDealing(); ++frame)
            Frame(30);
        ASSERT_FALSE(view->IsDealing());
    }
    std::vector<int> MarkedIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < game::kGameCards; ++i)
            if (view->GetGameCard(i)->IsEdgeMarkShown())
                ids.push_back(view->GetGameCard(i)->cardId);
        return ids;
    }
};

TEST_F(FlipCard, StandsBesideTheBankersHandUntilTheDealEnds)
{
    // Cards of 71 × 96 on a table of 1280 × 860, then of 1000 × 700.
    struct Case {
        int seat;
        int x;
        int y;
        int laterX;
        int laterY;
    };
    const Case cases[] = {
        { 0, 640, 616, 500, 456 },
        { 1, 216, 430, 216, 350 },
        { 2, 640, 184, 500, 184 },
        { 3, 1064, 430, 784, 350 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat);
        view->SetRect({ 0, 0, 1280, 860 });
        const int banker = view->ViewToChair(c.seat);
        Notify(game::kNotifyRoundStart, friendtest::StartBody(2, banker, 60, 5, 0));
        const game::FriendCardSprite* flip = view->GetReveal().FlipCard();
        ASSERT_NE(flip, nullptr);
        EXPECT_EQ(flip->state, cards::kCardInPile);
        EXPECT_EQ(flip->cardId, 60);
        EXPECT_EQ(flip->faceUp, 0) << "only a table's first round shows it on the pile";

        Deal();
        EXPECT_TRUE(flip->IsShown());
        EXPECT_EQ(flip->faceUp, 1);
        EXPECT_EQ(flip->GetX(), c.x);
        EXPECT_EQ(flip->GetY(), c.y);
        view->SetRect({ 0, 0, 1000, 700 });
        EXPECT_EQ(flip->GetX(), c.laterX);
        EXPECT_EQ(flip->GetY(), c.laterY);

        Run(1100);
        EXPECT_FALSE(flip->IsShown());
        EXPECT_EQ(flip->state, cards::kCardHidden);
    }

    // A table's first round turns it up on top of the pile.
    Notify(game::kNotifyRoundStart, friendtest::StartBody(1, 0, 60, 5, 0));
    EXPECT_EQ(view->GetReveal().FlipCard()->faceUp, 1);
}

TEST_F(FlipCard, EachRoundMarksTheOwnCopiesAtTheDealsEnd)
{
    // The own hand holds the ids 0 … 26: id 6 is a copy of the flip card 60.
    Notify(game::kNotifyRoundStart, friendtest::StartBody(2, 0, 60, 5, 0));
    Deal();
    EXPECT_TRUE(MarkedIds().empty()) << "not before the deal's end";
    Run(1100);
    EXPECT_EQ(MarkedIds(), std::vector<int> { 6 });

    // The next round's start takes the marks away; its flip card 30 (the
    // other copy 84) is not in the own hand.
    Notify(game::kNotifyRoundStart, friendtest::StartBody(3, 0, 30, 5, 0));
    EXPECT_TRUE(MarkedIds().empty());
    Deal();
    Run(1100);
    EXPECT_TRUE(MarkedIds().empty());
}

} // namespace
