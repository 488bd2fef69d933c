/*
 * Compares the seconds at 0 with the own chair's limit, read from the app's chair and chair 0's
 * offline board.
 */
#include "game/FriendClockRule.h"

#include "cards/CardGameApp.h"
#include "cards/CardPlayerBoard.h"
#include "cards/CardTableView.h"

namespace game {
using namespace cards;

int ZeroTickLimit(int ownChair, bool chairZeroOffline)
{
    // Chair 2 waits 9 seconds, or 7 while chair 0 is offline; chair 0 waits 3, or 1.
    return chairZeroOffline ? ownChair * 3 + 1 : (ownChair + 1) * 3;
}

bool FriendClockRule::IsOverdue(int zeroSeconds) const
{
    const CardGameApp* app = m_view.GetApp();
    const CardPlayerBoard* chairZero = m_view.GetChairBoard(0);
    // With no app the own chair counts as 0, and with no board chair 0 counts as online.
    return zeroSeconds > ZeroTickLimit(app ? app->GetChair() : 0, chairZero && chairZero->IsOffline());
}

} // namespace game
