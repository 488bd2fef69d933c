// The local hand: sort modes, click and drag selection with its timing,
// completion of a selection to its play, and the throw check.

#include "HandFixture.h"

#include <gtest/gtest.h>

namespace {

using cards::CardHand;
using cards::testing::HandTest;

// Drives CardHand through the HandTest fixture. Deal places named cards in a chair's row. The fake
// host supplies the level, the own chair and the looker-on flag, and records whether the throw
// button is on. Selected and HandLeftToRight read the outcome back as card names. Most tests deal,
// optionally call LastPlay so the hand follows instead of leading, then feed press, drag and
// release events or call a query directly. The parameterised suites hold one row per case and
// build each case's name from its hands.
TEST(CardHandMasks, CompletionTriesTypesInItsOrder)
{
    EXPECT_EQ(cards::UniquePlayMasks(true, table::kCardTablePlayMask),
        (std::vector<int> { 0x20, 0x200, 0x40, 0x400, 0x80000 }));
    EXPECT_EQ(cards::UniquePlayMasks(false, table::kCardTablePlayMask),
        (std::vector<int> { 0x1, 0x100, 0x1000, 0x2, 0x20, 0x200, 0x4, 0x40, 0x400, 0x80000 }));
}

TEST_F(HandTest, SortModesOrderTheHandByTheirKeys)
{
    struct Case {
        int mode;
        int level;
        const char* leftToRight;
    };
    // Mode 1 runs from high to low and mode 4 from low to high. In mode 5 the 7d and BJ each stand
    // alone, so they come before the two kings and the three threes. Level 6 lifts the sevens
    // above the kings, and mode 0 leaves the dealt order as it is.
    const Case cases[] = {
        { 1, 0, "BJ Kb Ka 7d 3c 3b 3a" },
        { 4, 0, "3a 3b 3c 7d Ka Kb BJ" },
        { 3, 0, "BJ 7d 3c Kb 3b Ka 3a" }, // grouped by suit
        { 5, 0, "7d BJ Ka Kb 3a 3b 3c" }, // fewest of a value first
        { 6, 0, "3c 3b 3a Kb Ka BJ 7d" },
        { 1, 6, "BJ 7d Kb Ka 3c 3b 3a" }, // the level's sevens rank above the ace
        { 0, 0, "3a Kb 3c BJ 7d Ka 3b" }, // unknown mode keeps the order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The lists are emptied before each case so that the previous deal and sort cannot leak
        // into it.
        host.cards.clear();
        host.owned.clear();
        host.level = c.level;
        Deal("3a Kb 3c BJ 7d Ka 3b");
        auto others = Deal("2a 2b", 1);
        hand.SortHand(c.mode);
        EXPECT_EQ(HandLeftToRight(), c.leftToRight);
        // updates counts refreshes per card: one for a card in the sorted row, none for chair 1's
        // cards.
        EXPECT_EQ(Card("3a")->updates, 1);
        EXPECT_EQ(others[0]->updates, 0); // another chair's hand is left alone
    }
}

TEST_F(HandTest, DragSelectsTheSameRangeInEitherDirection)
{
    // Ten cards, left to right; the pointer is placed inside a card's
    // visible strip.
    auto cards = Deal("3a 4a 5a 6a 7a 8a 9a Ta Ja Qa");
    // Position is the card's centre, so centre minus half the width plus 4 lands 4 units inside
    // its left edge, on the strip that overlapping cards leave visible.
    auto over = [&](int order) {
        const auto* c = cards[order];
        return c->GetHandPosition().x - c->GetHandWidth() / 2 + 4;
    };
    const std::string expected = "5a 6a 7a 8a";

    // The first drag goes from 5a forward, passing 7a on the way to 8a. The second goes from 8a
    // back to 5a. Both must give the same four cards.
    ASSERT_TRUE(hand.OnCardPress(*cards[2]));
    hand.OnCardDrag(*cards[2], over(4));
    hand.OnCardDrag(*cards[2], over(5));
    hand.OnCardRelease(*cards[2], 1000);
    EXPECT_EQ(Selected(), expected);

    hand.OnEmptyRightPress();
    EXPECT_EQ(Selected(), "");

    ASSERT_TRUE(hand.OnCardPress(*cards[5]));
    hand.OnCardDrag(*cards[5], over(2));
    hand.OnCardRelease(*cards[5], 2000);
    EXPECT_EQ(Selected(), expected);
    // A drag selection is stamped with the release time, and the range mark is cleared once the
    // drag ends.
    EXPECT_EQ(cards[3]->selectionTime, 2000u);
    EXPECT_EQ(cards[3]->rangeMark, 0);
}

TEST_F(HandTest, DragOffTheCardsRunsToTheEndOnThatSide)
{
    auto cards = Deal("3a 4a 5a 6a 7a 8a");
    hand.OnCardPress(*cards[3]);
    // An x of 2000 lies past the last card and -50 before the first; each range includes the
    // pressed card.
    hand.OnCardDrag(*cards[3], 2000);
    hand.OnCardRelease(*cards[3], 10);
    EXPECT_EQ(Selected(), "6a 7a 8a");
    hand.OnEmptyRightPress();
    hand.OnCardPress(*cards[3]);
    hand.OnCardDrag(*cards[3], -50);
    hand.OnCardRelease(*cards[3], 10);
    EXPECT_EQ(Selected(), "3a 4a 5a 6a");
}

TEST_F(HandTest, ClickTogglesAndOnlyTheOwnHandAnswers)
{
    auto mine = Deal("3a 9b Kc");
    auto theirs = Deal("4a 5a", 1);
    hand.OnCardPress(*mine[1]);
    hand.OnCardRelease(*mine[1], 10);
    EXPECT_EQ(Selected(), "9b");
    hand.OnCardPress(*mine[1]);
    hand.OnCardRelease(*mine[1], 20);
    EXPECT_EQ(Selected(), "");

    // Another chair's card is refused. Once the looker-on flag is set, press, drag and release all
    // return false and the selection stays unchanged.
    EXPECT_FALSE(hand.OnCardPress(*theirs[0]));
    host.lookerOn = true;
    EXPECT_FALSE(hand.OnCardPress(*mine[0]));
    EXPECT_FALSE(hand.OnCardDrag(*mine[0], 500));
    EXPECT_FALSE(hand.OnCardRelease(*mine[0], 30));
    EXPECT_EQ(Selected(), "");
}

TEST_F(HandTest, HoverRaisesACardOnlyAfterTheDelaySinceItsSelection)
{
    auto cards = Deal("3a 4b 5c");
    hand.OnCardPress(*cards[0]);
    hand.OnCardRelease(*cards[0], 1000);

    // The card was selected at 1000. Entering at 1300 is refused and 1301 is accepted, so hovering
    // must come more than 300 after selection. The call returns true even when nothing is raised.
    EXPECT_TRUE(hand.OnCardEnter(*cards[0], 1300)); // exactly the delay: too early
    EXPECT_EQ(cards[0]->hovered, 0);
    hand.OnCardLeave(*cards[0]);
    hand.OnCardEnter(*cards[0], 1301);
    EXPECT_EQ(cards[0]->hovered, 1);

    // Raising cards[1] lowers cards[0], which was raised at 1301.
    hand.OnCardEnter(*cards[1], 1400); // never selected: its time is long past
    EXPECT_EQ(cards[1]->hovered, 1);
    EXPECT_EQ(cards[0]->hovered, 0); // only one card is raised at a time
}

struct Completion {
    const char* hand;
    const char* last;   // "" while leading
    const char* clicks; // cards clicked one after another
    const char* selected;
};

class CompletionTest : public HandTest, public ::testing::WithParamInterface<Completion> { };

TEST_P(CompletionTest, ClickCompletesToTheOnlyPlayItCanBelongTo)
{
    const Completion& c = GetParam();
    Deal(c.hand);
    // The hand is sorted low to high before the clicks, and every click is released at time 100.
    hand.SortHand(4);
    if (*c.last)
        LastPlay(c.last);
    for (int id : cards::testing::Cards(c.clicks)) {
        auto* card = Card(cards::testing::CardName(id));
        hand.OnCardPress(*card);
        hand.OnCardRelease(*card, 100);
    }
    EXPECT_EQ(Selected(), c.selected);
}

// Completion adds cards only when exactly one play holds the clicked card. In the third row the
// seven sits in both a pair and a bomb, so it stays alone. In the last row 333 55 9c is not one
// play, so 5a stays alone.
INSTANTIATE_TEST_SUITE_P(CardHand, CompletionTest,
    ::testing::Values(
        // Following a pair: the only beating pair holding a seven.
        Completion { "3a 7a 7b 9c Kd", "5a 5b", "7a", "7a 7b" },
        // The chosen seven stays in the play; another seven joins it.
        Completion { "3a 7a 7b 7c 9d", "5a 5b", "7c", "7b 7c" },
        // A pair and a bomb both hold the seven: nothing is added.
        Completion { "3a 7a 7b 7c 7d", "5a 5b", "7a", "7a" },
        // A single that beats is a play by itself.
        Completion { "3a 7a 9b", "5c", "7a", "7a" },
        // Leading with a hand that is one play: the whole hand.
        Completion { "3a 3b 3c 5a 5b", "", "5a", "3a 3b 3c 5a 5b" },
        Completion { "3a 4b 5c 6d 7a", "", "4b", "3a 4b 5c 6d 7a" },
        Completion { "3a 3b 3c 5a 5b 9c", "", "5a", "5a" }),
    [](const auto& info) {
        return cards::testing::NameHand(info.param.hand, info.param.last) + "_Click"
            + cards::testing::NameCards(info.param.clicks);
    });

TEST_F(HandTest, LongDragWhileLeadingKeepsThePlayWithMostValues)
{
    // 33 44 55 6 7 is no play; inside it the straight 3-7 (5 values) beats
    // the pair run 33 44 55 (3 values).
    auto cards = Deal("3a 3b 4a 4b 5a 5b 6a 7a 9c Kd");
    hand.OnCardPress(*cards[0]);
    // Dragging to x 5000 reaches the right end of the row. The second drag pulls back to 7a,
    // leaving eight cards, 3a to 7a, from which the five-value straight is kept.
    hand.OnCardDrag(*cards[0], 5000);
    hand.OnCardDrag(*cards[0], cards[7]->GetHandPosition().x - cards[7]->GetHandWidth() / 2 + 2);
    hand.OnCardRelease(*cards[0], 100);
    const std::string selected = Selected();
    EXPECT_EQ(hand.CountSelected(), 5) << selected;
    EXPECT_EQ(CardHand::CountDistinctValues(hand.GetSelectedCards().data(), 5), 5) << selected;
    EXPECT_TRUE(host.throwEnabled);
}

TEST_F(HandTest, LongDragAddedToAnEarlierSelectionIsKeptAsItIs)
{
    auto cards = Deal("3a 3b 4a 4b 5a 5b 6a 7a 9c Kd");
    // Clicking Kd first makes the drag add to a selection. The nine cards are kept whole, and
    // since they form no play the throw stays off.
    hand.OnCardPress(*cards[9]);
    hand.OnCardRelease(*cards[9], 50);
    hand.OnCardPress(*cards[0]);
    hand.OnCardDrag(*cards[0], cards[7]->GetHandPosition().x - cards[7]->GetHandWidth() / 2 + 2);
    hand.OnCardRelease(*cards[0], 100);
    EXPECT_EQ(Selected(), "3a 3b 4a 4b 5a 5b 6a 7a Kd");
    EXPECT_FALSE(host.throwEnabled);
}

TEST_F(HandTest, LongDragWhileFollowingKeepsThePlayThatBeatsTheLastOne)
{
    auto cards = Deal("4a 5a 6a 7b 8c 9d Kd");
    LastPlay("3a 4b 5c 6d 7a");
    hand.OnCardPress(*cards[0]);
    // The drag covers the six cards 4a to 9d, and of them the straight 4 to 8 is kept.
    hand.OnCardDrag(*cards[0], cards[5]->GetHandPosition().x - cards[5]->GetHandWidth() / 2 + 2);
    hand.OnCardRelease(*cards[0], 100);
    EXPECT_EQ(Selected(), "4a 5a 6a 7b 8c");
    EXPECT_TRUE(host.throwEnabled);
}

struct ThrowCheck {
    const char* hand;
    const char* selection;
    const char* last;
    bool enabled;
};

class ThrowCheckTest : public HandTest, public ::testing::WithParamInterface<ThrowCheck> { };

TEST_P(ThrowCheckTest, ThrowIsEnabledOnlyForAPlayThatMayGoNow)
{
    const ThrowCheck& c = GetParam();
    Deal(c.hand);
    if (*c.last)
        LastPlay(c.last);
    Select(c.selection);
    // The flag is preset to the opposite answer, so the check must write it for the next line to
    // pass.
    host.throwEnabled = !c.enabled;
    EXPECT_EQ(hand.UpdateThrowButton(), c.enabled);
    EXPECT_EQ(host.throwEnabled, c.enabled);
    // The check never changes how many cards are selected.
    EXPECT_EQ(hand.GetSelectedCount(), static_cast<int>(cards::testing::Cards(c.selection).size()));
}

// Rows include a non-play (3 4), a pair too low to beat 5 5 and a single offered against a pair.
// Rows that pass include a four-card bomb over a pair, four jokers over a four-card bomb, and a
// higher straight. An empty selection turns the throw off.
INSTANTIATE_TEST_SUITE_P(CardHand, ThrowCheckTest,
    ::testing::Values(ThrowCheck { "3a 3b 9c", "3a 3b", "", true }, ThrowCheck { "3a 4b 9c", "3a 4b", "", false },
        ThrowCheck { "7a 7b 3a", "7a 7b", "5a 5b", true }, ThrowCheck { "3a 3b 9c", "3a 3b", "5a 5b", false },
        ThrowCheck { "3a 3b 3c 3d", "3a 3b 3c 3d", "5a 5b", true }, ThrowCheck { "9a 3b", "9a", "5a 5b", false },
        ThrowCheck { "SJ SJ2 BJ BJ2 3a", "SJ SJ2 BJ BJ2", "9a 9b 9c 9d", true },
        ThrowCheck { "3a 4b 5c 6d 7a 8a", "4b 5c 6d 7a 8a", "3b 4c 5d 6a 7b", true },
        ThrowCheck { "3a", "", "", false }),
    [](const auto& info) {
        return cards::testing::NameHand(info.param.hand, info.param.last) + "_Select"
            + cards::testing::NameCards(info.param.selection);
    });

TEST_F(HandTest, ThrowCheckWithoutSelectionForgetsTheValueButton)
{
    Deal("3a 3b 9c");
    Select("3a 3b");
    hand.SetLastValueButton(cards::kSelectPairsCode);
    hand.DeselectAll();
    hand.UpdateThrowButton();
    // With nothing selected, the remembered value button falls back to 0.
    EXPECT_EQ(hand.GetLastValueButton(), 0);

    host.lookerOn = true;
    host.throwEnabled = true;
    Select("3a 3b");
    EXPECT_FALSE(hand.UpdateThrowButton());
    EXPECT_TRUE(host.throwEnabled); // a looker-on's buttons are not touched
}

TEST_F(HandTest, QueriesOverTheHand)
{
    auto cards = Deal("3a 3b 5c 9d 9a Kb");
    Deal("4a", 2);
    // The selected flags are set directly, so no click events run.
    cards[2]->selected = 1;
    cards[4]->selected = 1;
    // Rightmost first.
    EXPECT_EQ(hand.GetHandCards(), cards::testing::Cards("Kb 9a 9d 5c 3b 3a"));
    EXPECT_EQ(hand.GetSelectedCards(), cards::testing::Cards("9a 5c"));
    // With 2, the pairs 9 9 and 3 3 come back, while the single 5c and Kb do not.
    EXPECT_EQ(hand.GetHandCardsOfValue(2), cards::testing::Cards("9a 9d 3b 3a"));
    // Chair -1 counts every chair: six cards here plus one in chair 2.
    EXPECT_EQ(hand.CountCards(-1, cards::kCardInHand), 7);
    EXPECT_EQ(hand.CountCards(2, cards::kCardInHand), 1);
    EXPECT_EQ(hand.CountSelected(), 2);

    std::vector<int> ids = cards::testing::Cards("3a Kb 9d 3b");
    ids.push_back(-1);
    ids.insert(ids.begin(), -1);
    // The -1 entries are moved to the end, and the return value is the count of real ids, sorted
    // highest first like the hand.
    EXPECT_EQ(hand.SortIdsByOrder(ids.data(), static_cast<int>(ids.size())), 4);
    std::vector<int> expected = cards::testing::Cards("Kb 9d 3b 3a");
    expected.push_back(-1);
    expected.push_back(-1);
    EXPECT_EQ(ids, expected);
}

TEST_F(HandTest, OppositeChairIsTwoStepsBack)
{
    struct Case {
        int own;
        int chairs;
        int opposite;
    };
    struct Host3 : cards::testing::HandHost {
        int chairs = 4;
        int ChairCount() const override { return chairs; }
    };
    // The opposite chair is own minus 2, wrapped into the chair count. For example, (1 - 2 + 4) %
    // 4 = 3, and with three chairs (0 - 2 + 3) % 3 = 1.
    const Case cases[] = { { 0, 4, 2 }, { 1, 4, 3 }, { 3, 4, 1 }, { 0, 3, 1 } };
    for (const Case& c : cases) {
        Host3 h;
        h.own = c.own;
        h.chairs = c.chairs;
        CardHand cardHand(h);
        for (int chair = 0; chair < c.chairs; ++chair)
            EXPECT_EQ(cardHand.IsOppositeChair(chair), chair == c.opposite) << c.own << " " << chair;
    }
}

TEST_F(HandTest, LayoutOrdersOtherHandsAndCountsEveryHand)
{
    auto mine = Deal("9a 3b Kc");
    auto theirs = Deal("Kd 3a 9b 2c", 1);
    // The return value and each card's count equal the size of the row laid out.
    EXPECT_EQ(hand.LayoutSeatCards(0), 3);
    EXPECT_EQ(mine[0]->order, 0); // the own row keeps its sorted order
    EXPECT_EQ(mine[1]->order, 1);
    EXPECT_EQ(mine[2]->count, 3);
    EXPECT_EQ(hand.LayoutSeatCards(1), 4);
    // Other rows are ordered low to high: 2c, 3a, 9b, then Kd.
    EXPECT_EQ(theirs[3]->order, 0); // the two is the lowest card
    EXPECT_EQ(theirs[1]->order, 1);
    EXPECT_EQ(theirs[2]->order, 2);
    EXPECT_EQ(theirs[0]->order, 3);
    EXPECT_EQ(theirs[0]->count, 4);
}

TEST_F(HandTest, LookersOnSeeAShownHandUntilThePermissionIsWithdrawn)
{
    host.lookerOn = true;
    host.own = 1; // the watched chair
    auto hidden = Deal("3a 3b 3c", 1);
    for (auto* card : hidden)
        card->cardId = -1;
    std::vector<int> two = cards::testing::Cards("9c Kb");
    // Two ids for a three-card hidden hand are rejected and nothing gets marked.
    EXPECT_FALSE(hand.SetSeatCards(1, two.data(), 2)); // not the hand's count
    EXPECT_FALSE(hand.HasMarkedCard());

    std::vector<int> shown = cards::testing::Cards("3a Kb 9c");
    shown.push_back(-1);
    // The three real ids plus a trailing -1 are accepted. The hidden cards take the ids in hand
    // order, turn face up and count as marked.
    ASSERT_TRUE(hand.SetSeatCards(1, shown.data(), 4));
    EXPECT_EQ(HandLeftToRight(), "Kb 9c 3a");
    EXPECT_EQ(hidden[0]->faceUp, 1);
    EXPECT_EQ(hidden[2]->count, 3);
    EXPECT_TRUE(hand.HasMarkedCard());

    // Hiding returns the number of cards it turned back, and their ids return to -1.
    EXPECT_EQ(hand.HideShownCards(), 3);
    EXPECT_FALSE(hand.HasMarkedCard());
    EXPECT_EQ(hidden[1]->cardId, -1);
}

} // namespace
