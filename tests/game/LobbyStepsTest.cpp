// Steps of the assembled client that answer the player's pointer and the
// server's messages: the title bar's settings button, the silver menu's
// button, the tool tips of the pane's and the table's buttons, the score
// tab's history as players come and go, a looker-on's permission to see the
// cards, and the server's advert address.

#include "tests/game/LobbyClientHost.h"

#include "cards/CardTableView.h"
#include "cards/TableButtons.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ToolTip.h"
#include "engine/core/ObjectModule.h"
#include "frame/core/FrameRecords.h"
#include "engine/objects/CanvasObject.h"
#include "frame/ui/AdvertBar.h"
#include "frame/ui/FramePopupMenu.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/InputBar.h"
#include "frame/ui/SafeBoxDialogs.h"
#include "frame/ui/UserListBar.h"
#include "frame/ui/WebPageCtrl.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "platform/HtmlView.h"
#include "tests/game/FriendBodies.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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

// The score tab's history is drawn again when a player enters, and the
// rounds counted so far are dropped when a player leaves, when the server
// seats the player at random and when it moves him to another table.
TEST_F(LobbySteps, TheScoreHistoryFollowsEntriesAndStartsAgainWhenTheTableChanges)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* bar = PaneChild<frame::AdvertBar>(frame::kAdvertBarName);
    ASSERT_NE(bar, nullptr);
    engine::CanvasObject* history = bar->GetHistory();
    ASSERT_NE(history, nullptr);
    const frame::PlayerRecord* other = app->FindPlayer(kOtherId);
    ASSERT_NE(other, nullptr);
    const int otherChair = other->Chair();
    const int ownChair = app->GetChair();
    const int tableNo = app->GetTableNo();
    auto pixels = [&] { return std::vector<uint8_t>(history->GetPixels(), history->GetPixels()
            + 4 * static_cast<size_t>(history->GetBufferWidth()) * history->GetBufferHeight()); };
    // Whether the canvas shows what the records hold now: drawn again from
    // them, it does not change.
    auto showsTheRecords = [&] {
        const std::vector<uint8_t> shown = pixels();
        bar->DrawHistory();
        return pixels() == shown;
    };
    auto push = [&](uint32_t id, const std::string& body) { return server.Push(id, body); };
    auto wire = [&](int userId, int chair, const std::string& name) {
        frame::VizeRidavuRecord record;
        record.SetUserId(userId);
        record.SetChair(chair);
        record.SetTableNo(tableNo);
        record.SetName(name);
        return std::string(record.Bytes().begin(), record.Bytes().end());
    };
    auto words = [](std::initializer_list<std::pair<size_t, int32_t>> at, size_t size) {
        std::string out(size, '\0');
        for (const auto& [offset, value] : at)
            for (int i = 0; i < 4; ++i)
                out[offset + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
        return out;
    };
    // A round played to its result: the history counts it.
    auto playRound = [&] {
        const int64_t before = app->GetScoreHistory().RoundCount();
        const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
        const std::vector<uint8_t> result = friendtest::ResultBody(2);
        return push(game::kNotifyRoundStart, std::string(start.begin(), start.end()))
            && Hold([&] { return app->IsInGame(); })
            && push(game::kNotifyRoundResult, std::string(result.begin(), result.end()))
            && Hold([&] { return app->GetScoreHistory().RoundCount() == before + 1; });
    };

    // A player takes the empty chair: a row more, the rounds kept.
    int emptyChair = 0;
    while (emptyChair == ownChair || emptyChair == otherChair)
        ++emptyChair;
    ASSERT_TRUE(playRound());
    const std::vector<uint8_t> beforeEntry = pixels();
    ASSERT_TRUE(push(211011, wire(10005, emptyChair, "新来的")));
    ASSERT_TRUE(Hold([&] { return app->IsChairOccupied(emptyChair); }));
    Run(100);
    EXPECT_EQ(app->GetScoreHistory().RoundCount(), 1);
    EXPECT_NE(pixels(), beforeEntry);
    EXPECT_TRUE(showsTheRecords()) << "drawn again at the entry";

    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    } cases[] = {
        { "a player leaves", 211010, words({ { 0, 10005 }, { 4, emptyChair }, { 28, tableNo } }, 36) },
        { "seated at random", 211028,
            words({ { 4, tableNo }, { 8, 2 }, { 12, kUserId }, { 16, kOtherId } }, 64) + wire(kUserId, ownChair, "自己")
                + wire(kOtherId, otherChair, "对手") },
        { "moved to another table", 211700,
            words({ { 8, tableNo }, { 12, ownChair }, { 16, 1 } }, 68) + wire(kUserId, ownChair, "自己") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(playRound());
        ASSERT_GT(app->GetScoreHistory().RoundCount(), 0);
        ASSERT_TRUE(push(c.id, c.body));
        EXPECT_TRUE(Hold([&] { return app->GetScoreHistory().RoundCount() == 0; })) << "the rounds dropped";
        Run(100);
        EXPECT_TRUE(showsTheRecords()) << "drawn again without them";
    }
}

// A looker-on allowed to see the player's cards (the user list's menu) loses
// the permission when the round ends, and when the server says he left
// (211020).
TEST_F(LobbySteps, AViewingPermissionEndsWithTheRoundAndWhenTheLookerOnLeaves)
{
    constexpr int kLookerId = 20001;
    prepareLobby = [&] {
        frame::HallInitGame init = lobby->DefaultInitGame();
        ASSERT_FALSE(init.seated.empty());
        frame::PlayerRecord looker = init.seated.back();
        looker.SetUserId(kLookerId);
        looker.SetChair(options.chair);
        looker.SetName("旁观者");
        init.lookers.push_back(looker);
        lobby->SetInitGame(init);
    };
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(app->IsLookOnUser(kLookerId));
    auto* list = PaneChild<frame::UserListBar>(frame::kUserListBarName);
    ASSERT_NE(list, nullptr);
    frame::UserListBlock* block = list->GetBlock();
    ASSERT_NE(block, nullptr);
    engine::PictureDesc picture;
    block->LookupPicture(&picture, "UserListBlock", 0);
    ASSERT_GT(picture.height, 0);
    // The player allows the looker-on through his row's menu.
    auto allow = [&] {
        int row = -1;
        for (int i = 0; i < block->GetRowCount(); ++i)
            if (block->GetRowUserId(i) == kLookerId)
                row = i;
        ASSERT_GE(row, 0);
        Click(block->GetLeft() + 20, block->GetTop() + picture.height * row + picture.height / 2.0, true);
        frame::FramePopupMenu* menu = block->GetMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->IsShown());
        Click(menu->GetItem(frame::UserListBlock::kEntryPermission));
        ASSERT_TRUE(block->HasViewPermission(kLookerId));
    };

    // The menu allows it while a round runs.
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    auto startRound = [&] {
        ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
        ASSERT_TRUE(Hold([&] { return app->IsInGame(); }));
    };
    ASSERT_NO_FATAL_FAILURE(startRound());
    ASSERT_NO_FATAL_FAILURE(allow());
    Run(1000);
    EXPECT_TRUE(block->HasViewPermission(kLookerId)) << "kept through the round";
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    EXPECT_TRUE(Hold([&] { return !block->HasViewPermission(kLookerId); })) << "dropped at the result";

    ASSERT_NO_FATAL_FAILURE(startRound());
    ASSERT_NO_FATAL_FAILURE(allow());
    std::string left(4, '\0');
    for (int i = 0; i < 4; ++i)
        left[static_cast<size_t>(i)] = static_cast<char>((kLookerId >> (8 * i)) & 0xFF);
    ASSERT_TRUE(server.Push(211020, left));
    EXPECT_TRUE(Hold([&] { return !app->IsLookOnUser(kLookerId); }));
    EXPECT_FALSE(block->HasViewPermission(kLookerId)) << "dropped when he left";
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
