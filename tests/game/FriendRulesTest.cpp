// The friend's rules without a view: who a play reveals as the friend,
// the sides, and where the deal starts and shows the banker's card.

#include "game/FriendRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Card ids: 0-51 four suits of 13 (spades 0..12 …), 52 and 53 the jokers;
// the other deck repeats them from 54.
constexpr int kOtherDeck = 54;

TEST(FriendReveal, OnlyTheOtherCopyPlayedByAnotherChairRevealsOnce)
{
    constexpr int kBanker = 1;
    constexpr int kFlip = 5;            // the banker holds this one
    constexpr int kCopy = kOtherDeck + 5;
    struct Case {
        const char* what;
        int known;
        int chair;
        std::vector<int> ids;
        int revealed;
    };
    const Case cases[] = {
        { "the other copy by another chair", -1, 3, { 7, kCopy, 9 }, 3 },
        { "the other copy alone", -1, 0, { kCopy }, 0 },
        { "the banker plays the other copy", -1, kBanker, { kCopy }, -1 },
        { "the flip card's own id", -1, 3, { kFlip }, -1 },
        { "same face, other suit", -1, 3, { kFlip + 13, kOtherDeck + kFlip + 13 }, -1 },
        { "friend already known", 2, 3, { kCopy }, -1 },
        { "no cards", -1, 3, {}, -1 },
        { "hidden ids", -1, 3, { -1, -1 }, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::RevealedFriend(c.known, kBanker, kFlip, c.chair, c.ids), c.revealed) << c.what;
    // Jokers: the small joker's copy is the small joker of the other deck,
    // not the big one.
    EXPECT_EQ(game::RevealedFriend(-1, kBanker, 52, 2, std::vector { kOtherDeck + 53 }), -1);
    EXPECT_EQ(game::RevealedFriend(-1, kBanker, 52, 2, std::vector { kOtherDeck + 52 }), 2);
    EXPECT_EQ(game::RevealedFriend(-1, kBanker, kOtherDeck + 52, 2, std::vector { 52 }), 2);
    EXPECT_EQ(game::RevealedFriend(-1, kBanker, -1, 2, std::vector { 52 }), -1);
}

TEST(FriendReveal, FriendCardsAreBothCopiesOfTheFlipCard)
{
    const struct {
        int id;
        int flip;
        bool copy;
    } cases[] = {
        { 5, 5, true },                       // the flip card's own id
        { kOtherDeck + 5, 5, true },          // the other deck's copy
        { 5, kOtherDeck + 5, true },
        { 5 + 13, 5, false },                 // same face, other suit
        { 6, 5, false },
        { kOtherDeck + 52, 52, true },        // the small joker's copy
        { kOtherDeck + 53, 52, false },       // the big joker
        { -1, 5, false },                     // a hidden card
        { 5, -1, false },                     // no flip card
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::IsFriendCard(c.id, c.flip), c.copy) << c.id << " / " << c.flip;
}

TEST(FriendSides, TheBankerAndHisFriendAgainstTheOtherTwo)
{
    EXPECT_TRUE(game::IsSameSide(3, 1, 0, 2));
    EXPECT_FALSE(game::IsSameSide(2, 1, 0, 2));
    EXPECT_TRUE(game::IsSameSide(2, 0, 0, 2));
    EXPECT_FALSE(game::IsSameSide(3, 0, 0, 2));
}

TEST(FriendDealStart, FirstChairAndBankerShowStep)
{
    EXPECT_EQ(game::FirstDealChair(1, 3), 0);
    EXPECT_EQ(game::FirstDealChair(2, 3), 3);
    EXPECT_TRUE(game::IsBankerShowStep(4 * 7 + 2, 1, 1, 7));
    EXPECT_FALSE(game::IsBankerShowStep(4 * 7 + 2, 0, 1, 7));
    EXPECT_FALSE(game::IsBankerShowStep(4 * 8, 1, 1, 7));
}

} // namespace
