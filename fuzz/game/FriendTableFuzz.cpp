// The assembled table over notifications from outside: the game's
// application seated at chair 1 of a table of four as the program seats it
// (players at every chair, the own user at his), its table view on the
// headless host with pictures of one colour, every body through the game's
// notification handler, and the engine run on the settable clock between
// them, so that what the deal, the turn clock, automatic play and the
// result box do later with a record runs too. After every step the table
// state the game data holds must still keep the rules of a table state as
// the server sends it.
//
// Input: a first byte of switches {bit 0 looking on, bit 1 match mode, bit 2
// a silver room}, then the steps of fuzz/NotifySteps.h. An index names a
// notification id of the game, then of the card layer, then of the frame
// (FriendNotifyHandler::GameIds, CardNotifyHandler::CardIds,
// GameNotifyHandler::FrameIds, in that order); an index past them runs the
// engine for as many 30 ms frames as the step's body has bytes, at most
// 400 (12 seconds).
#include "cards/CardSprite.h"
#include "engine/objects/DrawingObjectModule.h"
#include "engine/objects/RectObject.h"
#include "frame/core/ObjectHandle.h"
#include "frame/ui/SubSystem.h"
#include "fuzz/NotifySteps.h"
#include "game/FriendGameApp.h"
#include "game/FriendGameRecords.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "net/DailyLog.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "tools/testhost/TestHost.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOwnChair = 1;
constexpr int kFirstUser = 7000;
constexpr uint32_t kFrameMs = 30;
constexpr size_t kMostFrames = 400;

// The side pane as far as the handlers and the table view reach it: it
// takes its chat lines and keeps nothing, and frees the advert text's block
// as the pane does.
class QuietPane : public engine::RectObject {
public:
    int OnEvent(const engine::EngineEvent& event) override
    {
        if (event.code == frame::EVT_PANE_ADVERT_TEXT)
            engine::FreeEventBlock(event.param);
        return 1;
    }
};

class TableApp : public game::FriendGameApp {
public:
    engine::RectObject* GetMainView() const override { return m_mainView; }
    // The table view made on the host and a side pane registered after it,
    // attached as the game's main view attaches them; the host's root
    // stands for the main view.
    void AttachViews(engine::RectObject& root, game::FriendTableView& view)
    {
        m_mainView = &root;
        AttachTableView(view, &view);
        AttachCardTable(view, view);
        AttachFriendTable(view, view);
        if (QuietPane* pane = frame::RegisterTyped(root, std::make_unique<QuietPane>()))
            AttachSystemPane(*pane);
    }

private:
    engine::RectObject* m_mainView = nullptr;
};

// The host window, made once: its modules, and every picture the table
// view asks for by name in one colour.
struct Host {
    tools::TestHost window;
    uint32_t tick = 100000;
    bool ready = false;

    void Picture(const std::string& name, int w, int h, int frames = 1, uint32_t delayMs = 0)
    {
        window.AddPicture(name, w, h, frames, delayMs, [](int, int, int) { return 0xff336699u; });
    }
    void Frame()
    {
        tick += kFrameMs;
        platform::SetFixedTick(tick);
        window.RunFrame();
    }
};

Host& TheHost()
{
    static Host* host = [] {
        net::LogInit(nullptr, net::kLogCrLf); // no log files
        platform::SetMessageBoxAnswer(platform::kIdOk);
        tools::TestHost::PreferHeadlessDrivers();
        auto* made = new Host();
        platform::SetFixedTick(made->tick);
        made->ready = made->window.Create("friendtablefuzz", 1280, 860)
            && made->window.Init(std::make_unique<engine::RectObject>());
        if (!made->ready)
            return made;
        for (const char* part : { "_50_68", "_71_96", "_82_110", "_98_132" }) {
            made->Picture(cards::CardPictureName(false, part), 71, 96);
            made->Picture(cards::CardPictureName(true, part), 71, 96, 54);
        }
        made->Picture("PlayerBoardSmall", 120, 40);
        for (const char* name : { "btn_StartGame", "btnThrow", "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb",
                 "btn_SortBig", "btn_SortType", "btn_AutoPlay", "btn_CheckResult", "btn_AskCardView",
                 "btn_SortCustomer", "btn_CancelCustomer", "觅友", "btn_Cardmaster" })
            made->Picture(name, 26, 24, 4);
        made->Picture("btnPass", 60, 30, 4);
        made->Picture("btnRemaind", 61, 30, 4);
        made->Picture("digiti_Clock", 20, 30, 10);
        made->Picture("digiti_Clock_Big", 30, 44, 10);
        made->Picture("结算框", 420, 290);
        made->Picture("结果框确定", 80, 30, 4);
        made->Picture("结果框继续游戏", 80, 30, 4);
        made->Picture("结果框关闭按钮", 20, 20, 4);
        made->Picture("waitsolo", 100, 50, 2);
        made->Picture("animation_Ready", 40, 20);
        made->Picture("她比烟花更多情", 120, 120, 6, 100);
        return made;
    }();
    return *host;
}

// The application seated at its chair: four players, the own user at
// chair 1, the room's switches.
std::unique_ptr<TableApp> SeatedApp(uint8_t switches)
{
    auto app = std::make_unique<TableApp>();
    app->GetHallArgs().userId = kFirstUser + kOwnChair;
    app->GetHallArgs().lookOn = (switches & 0x1) != 0;
    app->SetOwnChair(kOwnChair);
    app->SetTableNo(7);
    app->SetMatchMode((switches & 0x2) != 0);
    app->GetRoomInfo().SetOptionsA((switches & 0x4) ? frame::RoomInfo::kOptionASilver : 0);
    for (int chair = 0; chair < game::kGameChairs; ++chair) {
        frame::PlayerRecord* player = app->GetSeatPlayer(chair);
        player->SetUserId(kFirstUser + chair);
        player->SetChair(chair);
        player->SetTableNo(7);
        player->SetName("玩家" + std::to_string(chair));
    }
    app->GetTableInfo().SetPlayerCount(game::kGameChairs);
    return app;
}

// Every object from `firstId` on, the view's and all it registered under
// the root (its parts, panels and canvases outlive it there), oldest
// first: each input starts from the bare host again.
void RemoveObjectsFrom(Host& host, int firstId)
{
    engine::DrawingObjectModule* objects = host.window.Objects();
    engine::EngineObject* probe = host.window.GetRootObject()->RegisterObject(std::make_unique<engine::RectObject>());
    if (!objects || !probe)
        return;
    const int last = probe->GetId();
    for (int id = firstId; id <= last; ++id)
        if (objects->FindById(id))
            objects->RemoveObject(id);
}

std::vector<uint32_t> NotificationIds()
{
    std::vector<uint32_t> ids;
    for (const auto list : { game::FriendNotifyHandler::GameIds(), cards::CardNotifyHandler::CardIds(),
             GameNotifyHandler::FrameIds() })
        ids.insert(ids.end(), list.begin(), list.end());
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint32_t> ids = NotificationIds();
    Host& host = TheHost();
    if (size == 0 || !host.ready)
        return 0;
    std::unique_ptr<TableApp> app = SeatedApp(data[0]);
    auto made = std::make_unique<game::FriendTableView>();
    made->SetName("MainGame");
    auto* view = static_cast<game::FriendTableView*>(host.window.GetRootObject()->RegisterObject(std::move(made)));
    if (!view)
        return 0;
    view->SetRect({ 0, 0, 1280, 860 });
    app->AttachViews(*host.window.GetRootObject(), *view);
    host.Frame();

    fuzzsteps::ForEachStep(data, size, 1, [&](uint8_t index, const uint8_t* body, size_t length) {
        if (index < ids.size()) {
            app->GetFriendNotifyHandler().Dispatch(ids[index], body, length);
        } else {
            for (size_t frame = 0; frame < std::min(length, kMostFrames); ++frame)
                host.Frame();
        }
        // The records' rules hold for what the table keeps, whatever came.
        if (game::TableStateSent::Check(app->GetGameData().GetTableState(), game::kGameChairs, 0))
            __builtin_trap();
    });

    RemoveObjectsFrom(host, view->GetId());
    app.reset();
    return 0;
}
