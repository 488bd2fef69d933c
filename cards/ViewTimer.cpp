/*
 * Wraps one view event code and the id of the action that sends it. Every start cancels the
 * running action first, so each timer has at most one action.
 */
#include "cards/ViewTimer.h"

namespace cards {

void ViewTimer::Repeat(uint32_t intervalMs)
{
    Cancel();
    m_action = m_links.RepeatViewEvent(m_code, intervalMs);
}

void ViewTimer::RepeatBatched(uint32_t intervalMs)
{
    Cancel();
    m_action = m_links.RepeatViewEventBatched(m_code, intervalMs);
}

void ViewTimer::Once(uint32_t delayMs)
{
    Cancel();
    m_action = m_links.DelayViewEvent(m_code, delayMs, 0);
}

bool ViewTimer::Cancel()
{
    if (!m_action)
        return false;
    m_links.CancelViewAction(m_action);
    m_action = 0;
    return true;
}

} // namespace cards
