#include "game/DealSequence.h"

namespace game {

DealSequence::DealSequence(CardTableLinks& links, int cards, int seats, Events events)
    : m_links(links)
    , m_cards(cards)
    , m_seats(seats)
    , m_events(events)
{
}

void DealSequence::Begin(int firstChair)
{
    m_count = 0;
    m_dealing = true;
    m_firstChair = firstChair;
    m_chair = firstChair;
    if (m_stepAction)
        m_links.CancelViewAction(m_stepAction);
    m_stepAction = m_links.RepeatViewEvent(m_events.step, kStepMs);
}

std::optional<DealSequence::Card> DealSequence::Next() const
{
    if (!m_dealing || m_count >= m_cards)
        return std::nullopt;
    return Card { m_count, m_chair, m_count / m_seats };
}

bool DealSequence::Dealt()
{
    if (!m_dealing)
        return false;
    ++m_count;
    m_chair = ((m_chair + m_seats - 1) % m_seats + m_seats) % m_seats;
    if (m_count < m_cards)
        return false;
    m_links.CancelViewAction(m_stepAction);
    m_stepAction = 0;
    m_dealing = false;
    return true;
}

void DealSequence::PauseBeforeEnd()
{
    m_endAction = m_links.DelayViewEvent(m_events.end, kPauseMs);
}

void DealSequence::PauseBeforePlay()
{
    m_playAction = m_links.DelayViewEvent(m_events.play, kPauseMs);
}

bool DealSequence::Take(CardTableLinks& links, uint64_t& action)
{
    if (!action)
        return false;
    links.CancelViewAction(action);
    action = 0;
    return true;
}

bool DealSequence::TakeEnd()
{
    return Take(m_links, m_endAction);
}

bool DealSequence::TakePlay()
{
    return Take(m_links, m_playAction);
}

void DealSequence::Cancel()
{
    for (uint64_t* action : { &m_stepAction, &m_endAction, &m_playAction }) {
        if (*action)
            m_links.CancelViewAction(*action);
        *action = 0;
    }
    m_dealing = false;
}

} // namespace game
