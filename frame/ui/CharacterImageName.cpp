/*
 * Passes the figure's picture lookup to the current application's main view; the result is empty
 * when either is missing.
 */
#include "frame/ui/CharacterImageName.h"

#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameFrameCalls.h"

namespace frame {

std::string GetCharacterImageName(int figure, int size)
{
    const CGameFrameApp* app = CGameFrameApp::Current();
    GameFrameCalls* main = app ? app->GetMainViewCalls() : nullptr;
    return main ? main->GetCharacterImageName(figure, size) : std::string();
}

} // namespace frame
