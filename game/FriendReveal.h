#pragma once
// The banker's friend as the table shows him: the flip card that names the
// friend's card (on the deal's pile, face up in a table's first round; face
// up beside the banker's hand once the deal reaches him; gone at
// the deal's end) and the mark on every own hand card that is a copy of it,
// so the player sees that he holds the friend's card. Who a play reveals as
// the friend and which chairs play on the own side are the friend's rules
// beside it (FriendRules.h), asked with the table state's words; the view
// marks the sides' boards.
//
// The flip card and the cards are sprites the view made (the object module
// owns them); the part decides what they show and where the flip card
// stands.

#include "cards/CardSprite.h"

#include <span>

namespace game {
using namespace cards;

class FriendCardSprite;

class FriendReveal {
public:
    // The view's card sprites; the span is read at each use, so the cards
    // may be made later.
    explicit FriendReveal(std::span<FriendCardSprite* const> cards)
        : m_cards(cards)
    {
    }
    FriendReveal(const FriendReveal&) = delete;
    FriendReveal& operator=(const FriendReveal&) = delete;

    // The flip card the view made; every operation on it does nothing
    // without.
    void SetFlipCard(FriendCardSprite* card) { m_flipCard = card; }
    FriendCardSprite* FlipCard() const { return m_flipCard; }

    // A deal begins: the flip card lies on the pile with this id, face up
    // in a table's first round, face down otherwise.
    void PileFlipCard(int id, bool firstRound);
    // The flip card face up beside the hand at the banker's screen seat.
    void ShowFlipCard(CardArea table, int bankerSeat);
    bool IsFlipCardShown() const;
    // Where a card of this size stands beside the hand at a screen seat:
    // between the hand and the middle of the table.
    static CardPoint FlipCardPosition(CardArea table, int seat, int cardWidth, int cardHeight);

    // Every hand card of the own chair that has the flip card's suit and
    // face is marked, every other one not.
    void MarkCopies(int ownChair, int flipId);

private:
    std::span<FriendCardSprite* const> m_cards;
    FriendCardSprite* m_flipCard = nullptr; // not owned
};

} // namespace game
