#pragma once
// This game's rule for the turn clock that ran out, the one place that
// decides it: the player's move is made on the first second at 0 (the card
// layer's clock does that), and the table hears the turn is overdue every
// second once the own chair's wait at 0 is over. Later chairs wait longer,
// so the first seated player speaks first; the wait is one second shorter
// while chair 0 is offline. The seconds at 0 count anew at every start of
// the clock.

#include "cards/TurnClock.h"

namespace cards {
class CardTableView;
} // namespace cards

namespace game {
using namespace cards;


// Seconds at 0 the own clock waits before it tells the table the turn is
// overdue, every second after.
int ZeroTickLimit(int ownChair, bool chairZeroOffline);

class FriendClockRule : public TurnClockRule {
public:
    // The view tells the own chair and whether chair 0 is offline.
    explicit FriendClockRule(const CardTableView& view)
        : m_view(view)
    {
    }
    bool IsOverdue(int zeroSeconds) const override;
    bool ZeroSecondsPerStart() const override { return true; }

private:
    const CardTableView& m_view;
};

} // namespace game
