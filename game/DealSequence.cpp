/*
 * Begin resets the count and chairs and starts the batched step timer. Next names the card, and
 * Dealt moves on to the chair before and stops the steps after the last card. The end and play
 * timers are one-shot pauses that TakeEnd and TakePlay can stop early.
 */
#include "game/DealSequence.h"

namespace game {

DealSequence::DealSequence(CardTableLinks& links, int cards, int seats, Events events)
    : m_cards(cards)
    , m_seats(seats)
    , m_events(events)
    , m_stepTimer(links, events.step)
    , m_endTimer(links, events.end)
    , m_playTimer(links, events.play)
{
}

void DealSequence::Begin(int firstChair, uint32_t stepMs)
{
    m_count = 0;
    m_dealing = true;
    m_firstChair = firstChair;
    m_chair = firstChair;
    m_stepTimer.RepeatBatched(stepMs);
}

std::optional<DealSequence::Card> DealSequence::Next() const
{
    if (!m_dealing || m_count >= m_cards)
        return std::nullopt;
    // With 4 seats, cards 0 to 3 have order 0 and card 4 has order 1.
    return Card { m_count, m_chair, m_count / m_seats };
}

bool DealSequence::Dealt()
{
    if (!m_dealing)
        return false;
    ++m_count;
    // Steps back one chair and wraps: from chair 0 with 4 seats, (0 + 3) % 4 gives 3. The outer +
    // seats, % seats keeps the result in range even for a negative chair.
    m_chair = ((m_chair + m_seats - 1) % m_seats + m_seats) % m_seats;
    if (m_count < m_cards)
        return false;
    m_stepTimer.Cancel();
    m_dealing = false;
    return true;
}

void DealSequence::PauseBeforeEnd()
{
    m_endTimer.Once(kPauseMs);
}

void DealSequence::PauseBeforePlay()
{
    m_playTimer.Once(kPauseMs);
}

bool DealSequence::TakeEnd()
{
    return m_endTimer.Cancel();
}

bool DealSequence::TakePlay()
{
    return m_playTimer.Cancel();
}

void DealSequence::Cancel()
{
    for (ViewTimer* timer : { &m_stepTimer, &m_endTimer, &m_playTimer })
        timer->Cancel();
    // Clearing the flag also makes Next return nothing and Dealt return false.
    m_dealing = false;
}

} // namespace game
