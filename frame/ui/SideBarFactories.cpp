// The side pane's bars, each made by one function so that a program can
// go without one (the pane then does without it).
#include "frame/ui/SubSystem.h"

#include "engine/controls/widgets/ImageButton.h"
#include "frame/ui/CharacterImageName.h"
#include "frame/ui/AdvertBar.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/MatchListBar.h"
#include "frame/ui/OperateBar.h"
#include "frame/ui/UserListBar.h"

#include <string>

namespace frame {

PaneBar MakeAdvertBar()
{
    return PaneBar::Of(std::make_unique<AdvertBar>());
}

PaneBar MakeUserListBar(bool /*silverRoom*/)
{
    // The list picks its room's columns itself when it is created. Its
    // heads are named by the main view, which loads a figure's picture from
    // the lobby's character folder, or gives the first figure's, on demand.
    auto bar = std::make_unique<UserListBar>();
    bar->SetHooks({ .portraitName = [](int figure) { return GetCharacterImageName(figure, 1); } });
    return PaneBar::Of(std::move(bar));
}

PaneBar MakeMatchListBar()
{
    return PaneBar::Of(std::make_unique<MatchListBar>());
}

PaneBar MakeOperateBar()
{
    return PaneBar::Of(std::make_unique<OperateBar>());
}

OperateButtons MakeOperateButtons(engine::GameObject& pane, InputBar& bar)
{
    const OperateButtons made = CreateOperateButtons(pane, [&bar](engine::ImageButton* button) { bar.AddButton(button); });
    bar.SetSilverButton(made.safeBox);
    return made;
}

} // namespace frame
