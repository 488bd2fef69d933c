/*
 * Runs the turn clock. TurnClockTick decides what one second means from the number shown, and
 * TurnClock applies that to its digits, its timer and the per-chair seconds. The ticks come from a
 * ViewTimer that repeats every kTickMs, and each operation on the digits is skipped while none are
 * set.
 */
#include "cards/TurnClock.h"

#include "engine/controls/widgets/ImageNumber.h"

namespace cards {

ClockStep TurnClockTick(int shown, int& zeroSeconds, bool autoPlayOn, bool seated, const TurnClockRule& rule)
{
    ClockStep step;
    // Any positive number counts down and clears the seconds at 0. Automatic play's timeout is
    // flagged only for a seated player who has it on.
    if (shown >= 1) {
        zeroSeconds = 0;
        step.countDown = true;
        step.turnTimeout = autoPlayOn && seated;
        return step;
    }
    // A negative number asks for nothing and leaves the zero count as it is.
    if (shown < 0)
        return step;
    // playForMe is set only while the count is still 0, that is on the first second at 0, before
    // that second is counted.
    step.playForMe = zeroSeconds == 0;
    ++zeroSeconds;
    step.sendTimeoutNotice = rule.IsOverdue(zeroSeconds);
    return step;
}

TurnClock::TurnClock(CardTableLinks& links, int tickCode)
    : m_ticks(links, tickCode)
{
}

void TurnClock::Start()
{
    if (m_rule->ZeroSecondsPerStart())
        m_zeroSeconds = 0;
    RestartTicks();
    if (m_digits) {
        m_digits->Show();
        m_digits->Invalidate();
    }
}

void TurnClock::Stop()
{
    StopTicks();
    if (m_digits) {
        m_digits->Hide();
        m_digits->Invalidate();
    }
}

void TurnClock::RestartTicks()
{
    m_ticks.Repeat(kTickMs);
}

void TurnClock::StopTicks()
{
    m_ticks.Cancel();
}

void TurnClock::ResetRound()
{
    m_seatSeconds.fill(0);
    StopTicks();
}

void TurnClock::ShowSeconds(int seconds)
{
    if (m_digits && seconds >= 0) {
        m_digits->SetValue(seconds);
        m_digits->Refresh();
    }
}

void TurnClock::MoveTo(CardPoint at)
{
    if (m_digits)
        m_digits->MoveTo(at.x, at.y);
}

void TurnClock::Redraw()
{
    if (m_digits)
        m_digits->Invalidate();
}

int TurnClock::SeatSeconds(int chair) const
{
    return chair >= 0 && chair < kMaxBoards ? m_seatSeconds[static_cast<size_t>(chair)] : 0;
}

void TurnClock::SetSeatSeconds(int chair, int seconds)
{
    if (chair >= 0 && chair < kMaxBoards)
        m_seatSeconds[static_cast<size_t>(chair)] = seconds;
}

void TurnClock::Reappear(int chair, bool onTurn)
{
    if (!m_digits)
        return;
    m_digits->Show();
    if (onTurn) {
        m_digits->SetValue(SeatSeconds(chair));
        m_digits->Refresh();
    }
    m_digits->Invalidate();
}

ClockStep TurnClock::Tick(bool autoPlayOn, bool seated)
{
    if (!m_digits)
        return {};
    const ClockStep step = TurnClockTick(m_digits->GetValue(), m_zeroSeconds, autoPlayOn, seated, *m_rule);
    if (step.countDown) {
        m_digits->AddValue(-1);
        m_digits->Refresh();
        m_digits->Invalidate();
    }
    return step;
}

} // namespace cards
