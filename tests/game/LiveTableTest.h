#pragma once
// The game's application with its table view on the headless host, reached
// as the program reaches it: the server's notification bodies go through
// the game's notification handler, the engine runs frame by frame on the
// settable clock, and every sound the view asks for is kept.

#include "engine/modules/MusicModule.h"
#include "game/FriendGameApp.h"
#include "game/FriendGameData.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "table/FriendRecords.h"
#include "tests/game/FriendBodies.h"
#include "tests/game/ViewHostTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace friendtest {

// The game's application with the table view and side pane the test lends
// it, and its own connection unless the test lends one.
class LiveTableApp : public game::FriendGameApp {
public:
    engine::RectObject* GetMainView() const override { return mainView; }
    GameConnection* GetConnection() override { return connection ? connection : FriendGameApp::GetConnection(); }
    engine::RectObject* mainView = nullptr;
    GameConnection* connection = nullptr;
    // The side pane the test host holds (ViewHostTest::AttachViews).
    ChatPane* pane = nullptr;
};

class LiveTableTest : public ViewHostTest {
protected:
    static constexpr int kOwn = 1;

    void SetUp() override
    {
        RecordSounds();
        if (!StartHost("livetable"))
            GTEST_SKIP() << "no video driver";
        app.SetOwnChair(kOwn);
        SeatPlayers(app, 7000);
        CardPictures();
        TableButtonPictures();
        ClockPictures();
        ResultBoxPictures();
    }
    void Make(int width = 1280, int height = 860)
    {
        view = AddTableView(width, height);
        ASSERT_NE(view, nullptr);
        app.pane = AttachViews(app, *view);
        Frame(30);
    }
    void Notify(uint32_t id, const std::vector<uint8_t>& body)
    {
        app.GetFriendNotifyHandler().Dispatch(id, body.data(), body.size());
    }
    // How often the view asked for the sound.
    static int Sounded(std::string_view name)
    {
        return static_cast<int>(std::count(Sounds().begin(), Sounds().end(), name));
    }

    LiveTableApp app;
    game::FriendTableView* view = nullptr;
};

} // namespace friendtest
