/*
 * Counts a number of seconds down on a repeating one-second timer and turns each tick into a Step
 * for the view.
 */
#include "game/ReadyCountdown.h"

namespace game {

ReadyCountdown::ReadyCountdown(CardTableLinks& links, int tickCode)
    : m_timer(links, tickCode)
{
}

void ReadyCountdown::Start(int seconds)
{
    m_seconds = seconds;
    m_timer.Repeat(kTickMs);
}

bool ReadyCountdown::Stop()
{
    return m_timer.Cancel();
}

ReadyCountdown::Step ReadyCountdown::Tick()
{
    Step step;
    if (!m_timer.IsRunning())
        return step;
    if (m_seconds == 15 || m_seconds == 10 || m_seconds == 5)
        step.warnSeconds = m_seconds;
    // Start(15): the first tick warns of 15 and shows 14; the tick at 0 expires.
    --m_seconds;
    if (m_seconds >= 0)
        step.shownSeconds = m_seconds;
    else
        step.expired = true;
    return step;
}

} // namespace game
