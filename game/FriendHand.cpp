/*
 * Fits the card layer's hand to this game. FriendHandRules gives the hand a fresh FriendCardRules
 * table and this game's play mask. FriendHand then changes a few of the base hand's steps: it
 * moves arranged groups to the front after the base ordering, keeps grouped cards out of the count
 * sort, selects jokers only as a full set of two small and two big, narrows a selection that is
 * not a play, and picks how a turn opens from the searches for a beating play.
 */
#include "game/FriendHand.h"

#include "game/FriendCardSprite.h"
#include "table/FriendCardRules.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace game {

std::unique_ptr<table::CardTable> FriendHandRules::MakeTable() const
{
    return std::make_unique<table::FriendCardRules>();
}

int FriendHandRules::PlayMask() const
{
    return table::kFriendPlayMask;
}

FriendHand::FriendHand(CardHandHost& host)
    : CardHand(host, std::make_unique<FriendHandRules>())
{
}

// The base sorts first by `mode`. Then the own chair's hand cards are sorted again, stably, by
// group, with ties broken by the base's order. For example, cards in groups 1, 0 and none end up
// as group 0, then group 1, then the ungrouped cards in the base's order.
void FriendHand::OrderHand(int mode)
{
    CardHand::OrderHand(mode);
    std::vector<FriendCardSprite*> hand;
    for (CardSprite* card : Host().Cards())
        if (auto* own = dynamic_cast<FriendCardSprite*>(card);
            own && own->state == kCardInHand && own->ownerChair == Host().OwnChair())
            hand.push_back(own);
    std::stable_sort(hand.begin(), hand.end(), [](const FriendCardSprite* a, const FriendCardSprite* b) {
        // An ungrouped card gets INT_MAX, so it sorts after every group.
        const int ga = a->HasGroup() ? a->GetGroup() : INT_MAX;
        const int gb = b->HasGroup() ? b->GetGroup() : INT_MAX;
        return ga != gb ? ga < gb : a->order < b->order;
    });
    // The order values are renumbered 0..n-1, but only over the own chair's hand cards.
    for (size_t k = 0; k < hand.size(); ++k)
        hand[k]->order = static_cast<int>(k);
}

bool FriendHand::CountsInSort(const CardSprite& card) const
{
    const auto* own = dynamic_cast<const FriendCardSprite*>(&card);
    return !own || !own->HasGroup();
}

// Counts the small and big jokers among `ids`; negative ids are skipped. The jokers are selected
// only when at least two of each kind are held and `select` is set, so three jokers select
// nothing. It returns true either way.
bool FriendHand::HintSearch(const int* ids, int n, int /*typeMask*/, bool select)
{
    // Clears the selection first, so a hand without the full set ends with nothing selected.
    DeselectAll();
    std::vector<int> jokers;
    int small = 0;
    int big = 0;
    for (int i = 0; ids && i < n; ++i) {
        const int value = table::CardValue(ids[i]);
        if (ids[i] < 0 || (value != table::kSmallJokerValue && value != table::kBigJokerValue))
            continue;
        jokers.push_back(ids[i]);
        (value == table::kSmallJokerValue ? small : big) += 1;
    }
    if (small >= 2 && big >= 2 && select)
        SelectCards(jokers.data(), static_cast<int>(jokers.size()));
    UpdateThrowButton();
    return true;
}

void FriendHand::ReplaceWithLongestGroup(const std::vector<int>& selected)
{
    // A selection that already forms a play is left unchanged.
    if (Rules().ChoosePlay(Host().OwnChair(), selected.data(), static_cast<int>(selected.size()), nullptr))
        return;
    static constexpr int kTypes[] = { table::CT_PAIR_RUN, table::CT_STRAIGHT };
    ReplaceWithBestPlayOf(selected, kTypes);
}

TurnStart FriendHand::CheckTurnStart()
{
    if (IsLeading())
        return TurnStart::kLeading;
    const std::vector<int> hand = GetHandCards();
    const int n = static_cast<int>(hand.size());
    const table::PlayRecord& last = Host().LastPlayRecord();
    table::PlayRecord found;
    // An empty hand counts as able to play. The search runs first with the last argument false,
    // then with it true.
    const bool beats = n == 0 || Rules().FindBeatingPlay(hand.data(), n, last, found, Rules().PlayMask(), false)
        || Rules().FindBeatingPlay(hand.data(), n, last, found, Rules().PlayMask(), true);
    ClearHintCursors();
    if (beats)
        return TurnStart::kCanPlay;
    // The player sees why the turn passes before it does.
    return n < kAutoPassBelow ? TurnStart::kPassHintThenPass : TurnStart::kShowPassHint;
}

} // namespace game
