// KbZn at its table beside the stand-in lobby, against the scripted server:
// the pulse the window's timer sends every minute once the player is
// seated, and a link lost with or without a game running, as the player is
// told and as the lobby hears it when the client closes.
#include "tests/game/LobbyClientHost.h"

#include "tests/game/LiveTableTest.h"

namespace clienttest {
namespace {

constexpr uint32_t kEnterRequest = 200110;
constexpr uint32_t kPulseRequest = 201020;
constexpr uint32_t kRoundStartNotice = 211040;

using LobbyPulseTest = LobbyClientTest;

TEST_F(LobbyPulseTest, SeatedTheClientSendsItsPulseEveryMinuteByTheWindowsTimer)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const std::optional<uint32_t> entered = ArrivedAt(kEnterRequest);
    ASSERT_TRUE(entered);
    // The client handles the server's answer, and arms the timer, after the
    // request arrived.
    Seconds(61);
    ASSERT_TRUE(Hold([&] { return RequestsOf(kPulseRequest) >= 1; }));
    EXPECT_GE(*ArrivedAt(kPulseRequest, 1), *entered + 60000);
    EXPECT_EQ(RequestsOf(kPulseRequest), 1);
    Seconds(60);
    ASSERT_TRUE(Hold([&] { return RequestsOf(kPulseRequest) >= 2; }));
    EXPECT_GE(*ArrivedAt(kPulseRequest, 2), *entered + 120000);
    EXPECT_EQ(RequestsOf(kPulseRequest), 2);

    for (const tools::ReceivedRequest& request : server.Requests()) {
        if (request.Id() != kPulseRequest)
            continue;
        ASSERT_GE(request.message.body.size(), 4u);
        EXPECT_EQ(tools::GetU32(request.message.body, 0), static_cast<uint32_t>(kUserId));
    }
}

struct LostLinkCase {
    const char* name;
    bool inGame;
    uintptr_t closeRecord; // what the lobby hears at the close
    const char* told;      // the box the player sees
};

class LobbyLostLinkTest : public LobbyClientTest, public ::testing::WithParamInterface<LostLinkCase> { };

TEST_P(LobbyLostLinkTest, ThePlayerIsToldAndTheLobbyHearsWhetherAGameWasLost)
{
    const LostLinkCase& c = GetParam();
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    if (c.inGame) {
        const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
        ASSERT_TRUE(server.Push(kRoundStartNotice, std::string(start.begin(), start.end())));
        ASSERT_TRUE(Hold([&] { return app->IsInGame(); }));
    }
    ASSERT_TRUE(server.CloseClient());
    const std::string box = std::string("notice vkf大哭|") + c.told;
    ASSERT_TRUE(Hold([&] { return std::find(app->log.begin(), app->log.end(), box) != app->log.end(); }))
        << "the player is told";

    // The player closes the window.
    app->GetMainWindow()->GetWindow().PostMessage(platform::kWmClose, 0, 0);
    std::optional<tools::LobbyEvent> notice;
    ASSERT_TRUE(Hold([&] {
        for (const tools::LobbyEvent& e : lobby->Events())
            if (e.IsClose())
                notice = e;
        return notice.has_value();
    }));
    EXPECT_EQ(notice->id, c.closeRecord);
    EXPECT_EQ(notice->closeNotice->LostWhilePlaying(), c.inGame ? 1 : 0);
    EXPECT_EQ(notice->closeNotice->UserId(), kUserId);
}

INSTANTIATE_TEST_SUITE_P(Cases, LobbyLostLinkTest,
    ::testing::Values(LostLinkCase { "InAGame", true, frame::HALLDATA_CLOSEDLOST,
                          "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【测试房间_本地】。" },
        LostLinkCase { "BetweenGames", false, frame::HALLDATA_CLOSED, "与服务器连接断开。" }),
    [](const ::testing::TestParamInfo<LostLinkCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace clienttest
