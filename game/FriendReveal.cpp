#include "game/FriendReveal.h"

#include "game/FriendCardSprite.h"
#include "game/FriendRules.h"

namespace game {

namespace {

// The pile's place of a first round's flip card: the foot of its second
// stack of 54; a later round's lies at the foot of the first.
constexpr int kFlipPileOrder = 54;

} // namespace

void FriendReveal::PileFlipCard(int id, bool firstRound)
{
    if (!m_flipCard)
        return;
    m_flipCard->LoadImages();
    m_flipCard->faceUp = firstRound ? 1 : 0;
    m_flipCard->state = kCardInPile;
    m_flipCard->cardId = id;
    m_flipCard->order = firstRound ? kFlipPileOrder : 0;
    m_flipCard->Update();
}

CardPoint FriendReveal::FlipCardPosition(CardArea table, int seat, int cardWidth, int cardHeight)
{
    // Measured from the table's edges; the card's height keeps it clear of
    // the hand's cards.
    const int l = table.left;
    const int t = table.top;
    const int w = table.width;
    const int h = table.height;
    const int cw = cardWidth;
    const int ch = cardHeight;
    switch (seat) {
    case 1: return { l + cw / 2 + ch + 85, t + h / 2 };
    case 2: return { l + w / 2, t + ch / 2 + ch + 40 };
    case 3: return { l + w - cw / 2 - ch - 85, t + h / 2 };
    default: return { l + w / 2, t + h - ch / 2 - ch - 100 };
    }
}

void FriendReveal::ShowFlipCard(CardArea table, int bankerSeat)
{
    if (!m_flipCard)
        return;
    const CardPoint at
        = FlipCardPosition(table, bankerSeat, m_flipCard->GetSmallWidth(), m_flipCard->GetSmallHeight());
    m_flipCard->MoveTo(at.x, at.y);
    if (!m_flipCard->faceUp) {
        m_flipCard->faceUp = 1;
        m_flipCard->RefreshPilePicture();
    }
    m_flipCard->Show();
    m_flipCard->Invalidate();
}

bool FriendReveal::IsFlipCardShown() const
{
    return m_flipCard && m_flipCard->IsShown();
}

void FriendReveal::MarkCopies(int ownChair, int flipId)
{
    for (FriendCardSprite* card : m_cards) {
        if (!card || card->state != kCardInHand || card->ownerChair != ownChair)
            continue;
        card->SetEdgeMark(IsFriendCard(card->cardId, flipId));
    }
}

} // namespace game
