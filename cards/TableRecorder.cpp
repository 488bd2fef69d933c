/*
 * Picks the match replay recorder in match mode and the ordinary one otherwise, both wrapped as a
 * TableRecorder.
 */
#include "cards/TableRecorder.h"

namespace cards {

std::unique_ptr<engine::EngineObject> MakeTableRecorder(CGameFrameApp& app, bool matchMode)
{
    if (matchMode)
        return std::make_unique<TableRecorder<frame::MatchReplayRecorder>>(app);
    return std::make_unique<TableRecorder<frame::ReplayRecorder>>(app);
}

} // namespace cards
