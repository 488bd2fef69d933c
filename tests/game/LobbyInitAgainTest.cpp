// The lobby's init data arriving again once the client has entered its
// table: whatever it says, the client stays where it is.

#include "tests/game/LobbyClientHost.h"

#include <algorithm>
#include <future>

namespace {

using clienttest::LobbyClientTest;

class LobbyInitAgain : public LobbyClientTest {
protected:
    int EnterRequests() const
    {
        const auto requests = server.Requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.Id() == 200110; }));
    }
    bool AskedToLeave() const
    {
        const auto requests = server.Requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.Id() == 201125; });
    }
    bool LobbyToldOfClose() const
    {
        const auto events = lobby->Events();
        return std::any_of(events.begin(), events.end(), [](const tools::LobbyEvent& e) { return e.IsClose(); });
    }
    bool WindowOpen() const { return app->GetMainWindow() && app->GetMainWindow()->GetWindow().IsCreated(); }

    // The lobby sends the data from its own thread while the client's loop
    // runs; true when the client handled it.
    bool SendInit(const frame::HallInitGame& init)
    {
        auto sent = std::async(std::launch::async, [&] {
            return lobby->SendRecord(lobby->ClientWindow(), frame::HALLDATA_INIT, frame::BuildHallInitGame(init), true);
        });
        EXPECT_TRUE(RunUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        const bool handled = sent.get();
        // What the record posted (an enter, a close) runs now.
        Run(200);
        return handled;
    }
};

TEST_F(LobbyInitAgain, InitDataAfterTheFirstIsIgnored)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_EQ(EnterRequests(), 1);
    const frame::HallInitGame first = lobby->DefaultInitGame();

    // The same data again; the own user at another chair; only other users.
    frame::HallInitGame moved = first;
    moved.seated[0].SetChair(0);
    frame::HallInitGame others = first;
    others.seated.erase(others.seated.begin());
    struct Case {
        const char* what;
        const frame::HallInitGame& init;
    } cases[] = { { "the same data", first }, { "the own user elsewhere", moved }, { "only other users", others } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SendInit(c.init));
        EXPECT_TRUE(WindowOpen());
        EXPECT_EQ(EnterRequests(), 1);
        EXPECT_FALSE(AskedToLeave());
        EXPECT_FALSE(LobbyToldOfClose());
        EXPECT_EQ(app->GetChair(), 2);
        ASSERT_NE(app->FindPlayer(kUserId), nullptr);
        EXPECT_EQ(app->FindPlayer(kUserId)->Chair(), 2);
    }
}

} // namespace
