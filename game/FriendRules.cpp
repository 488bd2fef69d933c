/*
 * Plain functions over chair numbers and card ids, with no engine objects: the side test compares
 * the banker and friend chairs, and the copy test compares suit and face through the table's card
 * helpers.
 */
#include "game/FriendRules.h"

#include "table/Cards.h"
#include "table/FriendRecords.h"

namespace game {

bool IsSameSide(int chair, int own, int banker, int friendChair)
{
    // A friendChair that matches no chair leaves the banker alone on his side.
    const bool ownWithBanker = own == banker || own == friendChair;
    const bool chairWithBanker = chair == banker || chair == friendChair;
    return ownWithBanker == chairWithBanker;
}

bool IsFriendCard(int id, int flipCard)
{
    return id >= 0 && flipCard >= 0 && table::CallCardSuit(id) == table::CallCardSuit(flipCard)
        && table::CallCardFace(id) == table::CallCardFace(flipCard);
}

int RevealedFriend(int knownFriend, int banker, int flipCard, int playChair, std::span<const int> ids)
{
    if (knownFriend != -1 || playChair == banker || flipCard < 0)
        return -1;
    // Skipping id == flipCard means only the other copy of the card reveals the player.
    for (const int id : ids)
        if (id != flipCard && IsFriendCard(id, flipCard))
            return playChair;
    return -1;
}

int FirstDealChair(int round, int banker)
{
    return round == 1 ? 0 : banker;
}

bool IsBankerShowStep(int step, int dealChair, int banker, int place)
{
    // step / kFriendChairs counts full rounds of the deal; for example, with 4 chairs and place 2,
    // steps 8 to 11 match.
    return dealChair == banker && step / table::kFriendChairs == place;
}

} // namespace game
