/*
 * Paces automatic moves by counted seconds and turns the switch-off time into whole seconds of
 * cool-down left.
 */
#include "cards/AutoPlaySwitch.h"

namespace cards {

bool AutoPlayTicker::Tick()
{
    if (++m_ticks < m_delay)
        return false;
    m_ticks = 0;
    return true;
}

int AutoPlayCooldown::SecondsLeft(uint32_t now) const
{
    if (m_offTime == 0)
        return 0;
    const uint32_t passed = now - m_offTime;
    if (passed >= kCooldownMs)
        return 0;
    // Rounds up: 1200 ms passed leaves 3800, so (3800 / 1000) + 1 gives 4 seconds.
    return static_cast<int>((kCooldownMs - passed) / 1000 + 1);
}

int AutoPlaySwitch::SecondsBeforeClick()
{
    return m_on ? 0 : m_cooldown.SecondsLeft(m_links.ViewTime());
}

} // namespace cards
