#pragma once
// The rules of the hidden friend as the table view asks them of the table
// state, without any engine object: which chairs play on the own side,
// which cards are copies of the flip card, who a play reveals as the
// banker's friend, where the deal starts and when it hands the banker the
// card he shows. The flip card itself and the marks on the own copies are
// FriendReveal's.

#include <span>

namespace game {

// Whether a chair plays on the own side: the banker and his friend are one
// side, the other two the other side.
bool IsSameSide(int chair, int own, int banker, int friendChair);

// Whether a card is a copy of the flip card: the same suit and face (the
// flip card's own id included); no hidden id (-1) is.
bool IsFriendCard(int id, int flipCard);

// The chair a play reveals as the friend, or -1: nobody once the friend is
// known, nobody when the banker plays, otherwise the player when one of his
// ids is the other copy of the flip card (same suit and face, another id).
int RevealedFriend(int knownFriend, int banker, int flipCard, int playChair, std::span<const int> ids);

// The chair that gets the first card of the deal: chair 0 in a table's
// first round, the banker afterwards.
int FirstDealChair(int round, int banker);
// Whether deal step k (0 … 107) hands the banker the card he shows: his
// (place + 1)-th card.
bool IsBankerShowStep(int step, int dealChair, int banker, int place);

} // namespace game
