// Steps of the assembled client that answer the player's pointer and the
// server's messages: the title bar's settings button, the silver menu's
// button, the tool tips of the pane's and the table's buttons, and the
// server's advert address.

#include "tests/game/LobbyClientHost.h"

#include "cards/CardTableView.h"
#include "cards/TableButtons.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ToolTip.h"
#include "engine/core/ObjectModule.h"
#include "frame/core/FrameRecords.h"
#include "frame/ui/AdvertBar.h"
#include "frame/ui/FramePopupMenu.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/SafeBoxDialogs.h"
#include "frame/ui/WebPageCtrl.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "platform/HtmlView.h"
#include "tests/game/FriendBodies.h"

#include <vector>

namespace {

using clienttest::LobbyClientTest;

class LobbySteps : public LobbyClientTest {
protected:
    game::FriendTableView* Table() const { return dynamic_cast<game::FriendTableView*>(app->GetTableView()); }
    frame::GameFrame* Main() const { return dynamic_cast<frame::GameFrame*>(app->GetMainView()); }
    // The tool tips shown now, of every object the engine holds.
    std::vector<engine::ToolTip*> ShownTips() const
    {
        std::vector<engine::ToolTip*> tips;
        const engine::ObjectModule* module = app->GetMainView()->GetObjectModule();
        for (size_t id = 1, seen = 0; module && seen < module->GetObjectCount() && id < 1000000; ++id) {
            engine::EngineObject* object = module->FindById(static_cast<int>(id));
            if (!object)
                continue;
            ++seen;
            if (auto* tip = dynamic_cast<engine::ToolTip*>(object); tip && tip->IsShown())
                tips.push_back(tip);
        }
        return tips;
    }
    // The pointer rests on the object, then leaves for the window's corner:
    // the tip shown meanwhile (null when none or more than one), and whether
    // all tips were hidden again.
    std::pair<engine::ToolTip*, bool> Hover(const engine::EngineObject* target)
    {
        Input(platform::kWmMouseMove, static_cast<int>(target->GetX()), static_cast<int>(target->GetY()));
        Run(300);
        const std::vector<engine::ToolTip*> shown = ShownTips();
        Input(platform::kWmMouseMove, 2, 2);
        Run(300);
        return { shown.size() == 1 ? shown.front() : nullptr, ShownTips().empty() };
    }
};

// The title bar's settings button opens the game's settings panel over the
// table; a second press closes it.
TEST_F(LobbySteps, TheSettingsButtonOpensTheGamesSettingsAndASecondPressClosesThem)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_NE(Main(), nullptr);
    ASSERT_NE(Table(), nullptr);
    engine::ImageButton* button = Main()->GetTitleButton(frame::GameFrame::kSettings);
    ASSERT_NE(button, nullptr);
    engine::EngineObject* panel = Table()->GetSettingsPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->IsShown());
    Click(button);
    EXPECT_TRUE(panel->IsShown());
    Click(button);
    EXPECT_FALSE(panel->IsShown());
}

// In a silver room the safe box's button opens the silver menu above the
// input bar; pressed again it closes the menu.
TEST_F(LobbySteps, TheSilverMenusButtonClosesTheMenuOnASecondPress)
{
    options.roomOptionsA = frame::RoomInfo::kOptionASilver;
    options.roomOptionsB = 0x40 | 0x80 | frame::RoomInfo::kOptionBSafeBoxTransfer;
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* input = PaneChild<frame::InputBar>(frame::kInputBarName);
    ASSERT_NE(input, nullptr);
    // Emoticons, clear, screenshot, complaint, safe box.
    engine::EngineObject* button = input->GetButton(4);
    ASSERT_NE(button, nullptr);
    Click(button);
    frame::FramePopupMenu* menu = input->GetSilverMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsShown());
    Click(button);
    EXPECT_FALSE(menu->IsShown());
    Click(button);
    EXPECT_TRUE(menu->IsShown()) << "and a third press opens it again";
}

// The pane's operate buttons and the table's sorting buttons show their tip
// while the pointer rests on them, and hide it when it leaves.
TEST_F(LobbySteps, OperateAndTableButtonsShowTheirTipsWhileThePointerRestsOnThem)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* input = PaneChild<frame::InputBar>(frame::kInputBarName);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(Table(), nullptr);
    // A deal: the sorting buttons show.
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    const cards::TableButtons& buttons = Table()->GetButtons();
    ASSERT_TRUE(RunUntil([&] {
        const engine::EngineObject* b = buttons.Get(cards::TableButtons::kSinglesButton);
        return b && b->IsShown();
    }));
    struct Case {
        const char* what;
        const engine::EngineObject* button;
    } cases[] = {
        { "emoticons", input->GetButton(0) },
        { "clear", input->GetButton(1) },
        { "screenshot", input->GetButton(2) },
        { "complaint", input->GetButton(3) },
        { "singles", buttons.Get(cards::TableButtons::kSinglesButton) },
        { "bombs", buttons.Get(cards::TableButtons::kBombsButton) },
        { "sort by size", buttons.Get(cards::TableButtons::kSortBySizeButton) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.button, nullptr);
        ASSERT_TRUE(c.button->IsShown());
        const auto [tip, hidden] = Hover(c.button);
        ASSERT_NE(tip, nullptr) << "one tip shown";
        EXPECT_LE(tip->GetBottom(), c.button->GetTop() + 1) << "above its button";
        EXPECT_TRUE(hidden);
    }
}

// The server's advert address (211400) takes the advert page there.
TEST_F(LobbySteps, TheServersAdvertAddressNavigatesTheAdvertPage)
{
    Serve("advert/window/7/vk.htm", "<body>first</body>");
    Serve("other.htm", "<body>other</body>");
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* bar = PaneChild<frame::AdvertBar>(frame::kAdvertBarName);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetPage(), nullptr);
    ASSERT_NE(bar->GetPage()->View(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return WebRequests("/advert/window/7/vk.htm") > 0 && !bar->GetPage()->View()->IsBusy(); }));
    const std::string address = "http://" + WebHost() + "/other.htm";
    ASSERT_TRUE(server.Push(211400, std::string(32, '\0') + address + std::string(1, '\0')));
    EXPECT_TRUE(RunUntil([&] { return WebRequests("/other.htm") > 0 && !bar->GetPage()->View()->IsBusy(); }));
    EXPECT_EQ(bar->GetPage()->View()->Url(), address);
}

} // namespace
