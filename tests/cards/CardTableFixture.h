#pragma once
// The card table view on the headless host: an application with a settable
// chair count, game state and connection, a game state whose turn and
// status the test sets, the pictures the view, its cards and its boards
// look up, and input injected frame by frame under the settable clock; and
// a plain view of the card layer on that host.

#include "frame/core/GameState.h"
#include "cards/CardTableView.h"
#include "engine/modules/MusicModule.h"
#include "cards/CardGameApp.h"
#include "cards/CardSprite.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"
#include "tools/testhost/TestHost.h"
#include "tools/testhost/SkinFigureNames.h"
#include "tests/frame/core/StubGameState.h"
#include "tests/support/RecordingSounds.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cards::testing {

class TableApp : public CardGameApp {
public:
    TableApp()
        : CardGameApp("KbZn", 21534, 1, 1)
    {
    }
    int GetChairCount() const override { return chairs; }
    GameState* GetGameState() override { return state; }
    GameConnection* GetConnection() override { return connection; }
    bool IsRoomOptionC20000() const override { return recordsReplays; }
    engine::RectObject* GetMainView() const override { return mainView; }
    // The table view made on the host, attached as the game's main view
    // attaches it; the host's root stands for the main view, naming figure
    // pictures from the skin, unless the test lends one.
    void AttachTable(CardTableView& view, engine::RectObject& hostRoot)
    {
        if (!mainView) {
            mainView = &hostRoot;
            figureNames = std::make_unique<tools::SkinFigureNames>(hostRoot);
            AttachMainView(hostRoot, *figureNames);
        }
        AttachTableView(view, &view);
        AttachCardTable(view, view);
    }
    int chairs = 4;
    bool recordsReplays = false;
    engine::RectObject* mainView = nullptr;
    std::unique_ptr<tools::SkinFigureNames> figureNames;
    GameState* state = nullptr;
    GameConnection* connection = nullptr;
};

class TurnState : public frametest::StubGameState {
public:
    bool IsPlaying() const override { return playing; }
    int GetStatus() const override { return status; }
    void SetStatus(int value) override { status = value; }
    int GetTableWord32() const override { return round; }
    int GetTableWord36() const override { return baseSilver; }
    int GetTableWord40() const override { return baseScore; }
    int GetTableWord56() const override { return turnChair; }
    void SetTableWord56(int value) override { turnChair = value; }
    int GetChairStatus(int chair) const override
    {
        return chair >= 0 && chair < 4 ? chairStatus[static_cast<size_t>(chair)] : 0;
    }
    bool playing = false;
    std::array<int, 4> chairStatus {};
    int status = 0;
    int turnChair = 0;
    int round = 1;
    int baseSilver = 0;
    int baseScore = 0;
};

class TableHostTest : public ::testing::Test {
protected:
    // Windows off any screen and sound into nothing where the run named
    // no drivers, for the test's life.
    testsupport::HeadlessDrivers m_drivers;

    static constexpr int kHostWidth = 1600;
    static constexpr int kHostHeight = 1000;
    static constexpr int kBoardSmallHeight = 40;
    static constexpr int kPassHeight = 30;

    void SetUp() override
    {
        platform::SetFixedTick(m_tick);
        Sounds().clear();
        host.SetMusicModule([] { return std::make_unique<engine::MusicModule>(); }, testsupport::RecordingSoundCalls());
        if (!host.Create("cardtable", kHostWidth, kHostHeight))
            GTEST_SKIP() << "no video driver";
        ASSERT_TRUE(host.Init(std::make_unique<engine::RectObject>()));
        app.state = &state;
        app.SetOwnChair(2);
        struct Size {
            const char* part;
            int w;
            int h;
        };
        for (const Size s : { Size { "71x96", 71, 96 }, Size { "82x110", 82, 110 }, Size { "98x132", 98, 132 },
                 Size { "50x68", 50, 68 } }) {
            Picture(CardPictureName(false, s.part), s.w, s.h);
            Picture(CardPictureName(true, s.part), s.w, s.h, 54);
        }
        Picture("PlayerBoardSmall", 120, kBoardSmallHeight);
        // Each button a size of its own so a mix-up shows.
        int w = 20;
        for (const char* name : { "btn_StartGame", "btnThrow", "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb",
                 "btn_SortBig", "btn_SortType", "btn_AutoPlay", "btn_CheckResult", "btn_AskCardView" })
            Picture(name, w++, 24, 4);
        Picture("btnPass", 60, kPassHeight, 4);
        Picture("btnRemaind", 61, kPassHeight, 4);
        Picture("过牌提示", 90, 20);
        // The waiting animation's four frames change every 100 ms.
        host.AddPicture("waitsolo", 100, 50, 4, 100, [](int, int, int) { return 0xff336699u; });
        Picture("bit_BkgPattern", 300, 200);
        Picture("digiti_Clock", 20, 30, 10);
        Picture("digit_Pen", 10, 14, 12);
        Picture("digit_Pen2", 10, 14, 10);
    }
    void TearDown() override { platform::SetFixedTick(std::nullopt); }

    // Every sound the view asked for since SetUp.
    static std::vector<std::string>& Sounds() { return testsupport::RecordedSounds(); }

    void Picture(const std::string& name, int w, int h, int frames = 1)
    {
        host.AddPicture(name, w, h, frames, 0, [](int, int, int) { return 0xff336699u; });
    }
    void Frame(uint32_t ms = 11)
    {
        m_tick += ms;
        platform::SetFixedTick(m_tick);
        host.RunFrame();
    }
    void Mouse(uint32_t message, int x, int y)
    {
        host.InjectInput(message, x, y);
        Frame();
    }
    void Click(int x, int y)
    {
        Mouse(platform::kWmMouseMove, x, y);
        Mouse(platform::kWmLButtonDown, x, y);
        Mouse(platform::kWmLButtonUp, x, y);
        Frame();
    }
    uint32_t Tick() const { return m_tick; }

    tools::TestHost host;
    TableApp app;
    TurnState state;

private:
    uint32_t m_tick = 100000;
};

// The card layer's view, with the result panel's place open to the tests
// that hand it a panel as the game does.
class PlainTableView : public CardTableView {
public:
    using CardTableView::ResultSlotPart;
};

// A card table view of this layer, named as the program names it, at
// 1200 x 800 on the host and the application's table view.
class TableViewTest : public TableHostTest {
protected:
    void SetUp() override
    {
        TableHostTest::SetUp();
        if (IsSkipped())
            return;
        auto made = std::make_unique<PlainTableView>();
        made->SetName("MainGame");
        view = static_cast<PlainTableView*>(host.GetRootObject()->RegisterObject(std::move(made)));
        ASSERT_NE(view, nullptr);
        view->SetRect({ 0, 0, 1200, 800 });
        app.AttachTable(*view, *host.GetRootObject());
        Frame();
    }

    PlainTableView* view = nullptr;
};

} // namespace cards::testing
