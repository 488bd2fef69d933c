/*
 * Runs the repeating one-second timer and reads or resets the tick counter under the lock that
 * ClockStarts and Tick also take.
 */
#include "game/ClockWatchdog.h"

namespace game {

ClockWatchdog::ClockWatchdog(CardTableLinks& links, int tickCode)
    : m_timer(links, tickCode)
{
}

void ClockWatchdog::Start()
{
    m_timer.Repeat(kTickMs);
}

void ClockWatchdog::Stop()
{
    m_timer.Cancel();
}

int ClockWatchdog::Ticks() const
{
    const std::lock_guard lock(m_lock);
    return m_ticks;
}

void ClockWatchdog::ClockTicked()
{
    const std::lock_guard lock(m_lock);
    m_ticks = 0;
}

} // namespace game
