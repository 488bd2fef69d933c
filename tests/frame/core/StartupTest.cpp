// The frame's start-up against the scripted server over loopback: the
// lobby argument, the configuration files laid out in a temporary tree,
// the connection (directly and through real proxies named in the lobby's
// INI file), the version check and every way it can fail, with the texts
// the wait display was given.

#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Resolver.h"
#include "tests/frame/core/RequestsFixture.h"
#include "tests/net/ProxyDaemons.h"
#include "tools/scripted/ScriptedServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using requeststest::Words;

// Collects every string the wait display receives during one start. Take copies the list under the
// lock, so the test reads a snapshot, not the live vector.
struct Texts {
    std::mutex lock;
    std::vector<std::string> shown;
    std::vector<std::string> Take()
    {
        std::lock_guard guard(lock);
        return shown;
    }
};

class StartupDisplay : public WaitTextDisplay {
public:
    explicit StartupDisplay(std::shared_ptr<Texts> texts)
        : m_texts(std::move(texts))
    {
    }
    void ShowText(const std::string& text, int seconds) override
    {
        std::lock_guard guard(m_texts->lock);
        // A timed text is recorded as "text/seconds": ShowText("a", 3) gives "a/3", while seconds
        // 0 gives plain "a". None of the expected lists contains a "/", so each start shows its
        // texts without a hide time.
        m_texts->shown.push_back(seconds ? text + "/" + std::to_string(seconds) : text);
    }
    void Hide() override
    {
        std::lock_guard guard(m_texts->lock);
        // A hide is recorded as "-", so the list shows where the display went away. A passing
        // start gives the connecting text followed by two hides.
        m_texts->shown.push_back("-");
    }

private:
    std::shared_ptr<Texts> m_texts;
};

// A request waits one second instead of its real time-out.
class StartupConnection : public GameConnection {
public:
    // The request id is ignored. Every request gives up after one second, so the server that never
    // answers ends the start quickly.
    int GetRequestTimeout(uint32_t) const override { return 1; }
};

// The frame's application as a game would derive it, without a window and
// without a message loop.
class TestApp : public CGameFrameApp {
public:
    explicit TestApp(std::shared_ptr<Texts> texts)
        : CGameFrameApp("KbZn", 21534, 1, 1)
    {
        // Each display the factory makes captures the same shared Texts. That list outlives the
        // app, and Start reads it after the app is gone.
        SetWaitDisplayFactory([texts] { return std::make_unique<StartupDisplay>(texts); });
        SetFailurePauseScale(0.01);
    }
    // The destructor body runs before the base class and m_connection are destroyed. The
    // connection is therefore closed while the whole app still exists.
    ~TestApp() override { m_connection.Close(); }
    GameConnection* GetConnection() override { return &m_connection; }
    int GetChairCount() const override { return 4; }

protected:
    // Returning 0 at once ends Run right after start-up, with no message loop. On success Start
    // then expects exit code 0.
    int RunLoop() override { return 0; }

private:
    StartupConnection m_connection;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHostResolver([](const std::string&, in_addr&) { return false; });
        // The process id and the test name keep the temporary trees of parallel runs and of
        // separate tests apart.
        m_root = fs::temp_directory_path() / ("kbzn_start_" + std::to_string(getpid()) + "_"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_root / "program");
        fs::create_directories(m_root / "system");
        fs::create_directories(m_root / "hall");
        // The trailing slash matters: the skin path checked later is the program directory
        // followed directly by "skins\\skin.ini".
        platform::SetExecutableDir((m_root / "program").string() + "/");
        // The system directory holds runo.ini, whose ExePath names hall/DozeDova. SetProxy writes
        // DozeDova.ini beside that path, so the proxy settings are found through this chain.
        m_systemDir.emplace("KBZN_SYSTEM_DIR", (m_root / "system").string());
        platform::IniFile((m_root / "system" / "runo.ini").string())
            .WriteString("SYSTEM", "ExePath", (m_root / "hall").string() + "/DozeDova");
        // Every message box is answered No without waiting, and the log records it for
        // TakeMessageBoxLog.
        platform::SetMessageBoxAnswer(platform::kIdNo);
        ASSERT_TRUE(m_server.Start());
    }
    void TearDown() override
    {
        // Emptying the log keeps one test's message boxes from showing up in the next test.
        platform::TakeMessageBoxLog();
        platform::SetMessageBoxAnswer(std::nullopt);
        platform::SetExecutableDir("");
        m_systemDir.reset();
        platform::SetHostResolver(nullptr);
        fs::remove_all(m_root);
    }

    std::string LobbyArgument(int port) const
    {
        // A quoted, pipe-separated argument with fifteen fields. The server's port goes into the
        // twelfth field and the address field is the loopback address.
        return "\"7|127.0.0.1|3|0|0|10001|5|2|0|0|测试房间|" + std::to_string(port) + "|4|0|0\"";
    }
    // Need 1 switches the proxy on and Sock picks the proxy kind. The host is always loopback, and
    // user and password default to empty for a proxy without a login.
    void SetProxy(int need, int type, int port, const std::string& user = "", const std::string& pwd = "")
    {
        platform::IniFile ini((m_root / "hall" / "DozeDova.ini").string());
        ini.WriteInt("PROXY", "Need", need);
        ini.WriteInt("PROXY", "Sock", type);
        ini.WriteInt("PROXY", "Port", port);
        ini.WriteString("PROXY", "Host", "127.0.0.1");
        ini.WriteString("PROXY", "User", user);
        ini.WriteString("PROXY", "pwd", pwd);
    }
    void ServerVersion(int major, int minor)
    {
        // The version reply's body is major, minor and five zero words. Against this client, (1,1)
        // passes, while (2,0), (1,0) and (1,4) are each refused with their own text.
        m_server.SetReply(kRequestVersion, { .code = 0, .body = Words({ major, minor, 0, 0, 0, 0, 0 }) });
    }
    // Runs the start-up; the texts the wait display got.
    std::vector<std::string> Start(const std::string& argument, StartFailure expected)
    {
        auto texts = std::make_shared<Texts>();
        TestApp app(texts);
        const int code = app.Run(argument);
        EXPECT_EQ(app.GetStartFailure(), expected);
        // The exit code is 0 only when the start fails in no way, and 1 for every failure kind.
        EXPECT_EQ(code, expected == StartFailure::kNone ? 0 : 1);
        return texts->Take();
    }

    // Asked for, as a headless run asks: a start that falls back to a
    // headless driver by itself ends for want of a screen.
    testsupport::HeadlessDrivers m_drivers;
    tools::ScriptedServer m_server;
    fs::path m_root;
    std::optional<testsupport::ScopedEnv> m_systemDir;
};

const std::string kConnecting = "正在连接游戏服务器......";

TEST_F(StartupTest, ConnectsAndPassesTheVersionCheck)
{
    ServerVersion(1, 1);
    const auto texts = Start(LobbyArgument(m_server.Port()), StartFailure::kNone);
    // The connecting text is followed by two hides and no other text.
    EXPECT_EQ(texts, (std::vector<std::string> { kConnecting, "-", "-" }));
    ASSERT_TRUE(m_server.WaitForHello(5000));
    // On a passing start the version request is the only request sent.
    ASSERT_EQ(m_server.RequestCount(), 1u);
    EXPECT_EQ(m_server.Requests()[0].Id(), kRequestVersion);
    EXPECT_TRUE(m_server.Errors().empty());
}

TEST_F(StartupTest, EachWayTheVersionCheckRefuses)
{
    struct Case {
        int major, minor;
        std::string text;
    };
    // All cases use the same running server, and each Start builds a fresh app that connects anew.
    const Case cases[] = {
        { 2, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。" },
        { 1, 0, "服务正在更新中，请稍候再试。" },
        { 1, 4, "您的游戏程序需要更新。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerVersion(c.major, c.minor);
        const auto texts = Start(LobbyArgument(m_server.Port()), StartFailure::kVersion);
        EXPECT_EQ(texts, (std::vector<std::string> { kConnecting, c.text, "-" }));
    }
}

TEST_F(StartupTest, AServerThatNeverAnswersTheVersionRequest)
{
    // With no reply and the one-second request time-out, the start fails as a version failure and
    // shows a different text from the three refusals.
    m_server.SetNoAnswer(kRequestVersion);
    const auto texts = Start(LobbyArgument(m_server.Port()), StartFailure::kVersion);
    EXPECT_EQ(texts, (std::vector<std::string> { kConnecting, "服务器繁忙，请稍候再试。", "-" }));
}

TEST_F(StartupTest, AClosedPort)
{
    // FreePort gives a port with nothing listening on it, so the connection itself fails.
    const auto texts = Start(LobbyArgument(proxytest::FreePort()), StartFailure::kServer);
    EXPECT_EQ(texts, (std::vector<std::string> { kConnecting, "无法连接游戏服务器，请稍后再试。", "-" }));
}

TEST_F(StartupTest, WithoutTheLobbysArgumentNothingStarts)
{
    // Both an empty argument and one with only eight fields are refused before any wait text is
    // shown. Each one raises exactly one Yes/No box.
    for (const char* argument : { "", "1|2|3|4|5|6|7|8" }) {
        const auto texts = Start(argument, StartFailure::kNotFromLobby);
        EXPECT_TRUE(texts.empty());
        const auto boxes = platform::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(dedur2.0)");
        EXPECT_EQ(boxes[0].type, platform::kMbYesNo | platform::kMbIconInformation);
    }
    // Neither refused start opened a connection to the server.
    EXPECT_EQ(m_server.Connections(), 0);
}

// With no screen to reach (DISPLAY names no server) and no driver asked
// for, SDL falls back to its offscreen driver: the start ends there, before
// it reaches the server, instead of seating a player who sees nothing.
TEST_F(StartupTest, NoScreenToReachEndsTheStartBeforeTheServer)
{
    // nullopt unsets SDL_VIDEODRIVER for this scope. DISPLAY names a server that cannot be
    // reached.
    const testsupport::ScopedEnv driver("SDL_VIDEODRIVER", std::nullopt);
    const testsupport::ScopedEnv display("DISPLAY", ":65534");
    ServerVersion(1, 1);
    auto texts = std::make_shared<Texts>();
    TestApp app(texts);
    const int code = app.Run(LobbyArgument(m_server.Port()));
    // A main-window failure means SDL found no driver at all, so the case being tested cannot be
    // reached.
    if (app.GetStartFailure() == StartFailure::kMainWindow)
        GTEST_SKIP() << "SDL has no driver to fall back to";
    EXPECT_EQ(app.GetStartFailure(), StartFailure::kNoScreen);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(texts->Take().empty()) << "no connection was attempted";
    EXPECT_EQ(m_server.Connections(), 0);
}

TEST_F(StartupTest, ThroughTheProxiesTheLobbyNames)
{
    ServerVersion(1, 1);
    uint16_t dantePort = 0, tinyPort = 0;
    auto dante = proxytest::StartDante(m_root, "none", dantePort);
    auto tiny = proxytest::StartTinyproxy(m_root, tinyPort);
    if (!dante || !tiny)
        GTEST_SKIP() << "danted or tinyproxy is not installed";

    SetProxy(1, net::kProxySocks5, dantePort);
    EXPECT_EQ(Start(LobbyArgument(m_server.Port()), StartFailure::kNone),
        (std::vector<std::string> { kConnecting, "-", "-" }));
    SetProxy(1, net::kProxyHttp, tinyPort, proxytest::kProxyUser, proxytest::kProxyPassword);
    EXPECT_EQ(Start(LobbyArgument(m_server.Port()), StartFailure::kNone),
        (std::vector<std::string> { kConnecting, "-", "-" }));
    // Both proxied starts must have reached the server, one connection each, within the scaled
    // time-out.
    EXPECT_TRUE(m_server.WaitForConnection(2, testsupport::TimeoutMs(30000)));

    // Nothing listens at the proxy port. The failure is a proxy failure, and its text names the
    // proxy host.
    SetProxy(1, net::kProxySocks5, proxytest::FreePort());
    EXPECT_EQ(Start(LobbyArgument(m_server.Port()), StartFailure::kProxy),
        (std::vector<std::string> { kConnecting, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。", "-" }));
}

TEST_F(StartupTest, SkinColoursAndMatchModeFromTheProgramsFiles)
{
    fs::create_directories(m_root / "program" / "skins");
    platform::IniFile skin((m_root / "program" / "skins" / "skin.ini").string());
    skin.WriteString("CommColors", "AdvHeader", "10 20 30");
    skin.WriteString("CommColors", "TitleText", "7");
    platform::IniFile((m_root / "program" / "KbZn.ini").string()).WriteInt("Test", "IsMatch", 1);

    TestApp app(std::make_shared<Texts>());
    // "10 20 30" is packed as red | green << 8 | blue << 16. A lone "7" fills all three channels,
    // giving 0x070707. AdvBk is absent from the skin, so it reads 0xE5F1E1.
    EXPECT_EQ(app.GetColorAdvHeader(), 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(app.GetColorTitleText(), 0x070707u);
    EXPECT_EQ(app.GetColorAdvBk(), 0xE5F1E1u);
    EXPECT_TRUE(app.IsMatchMode());
    // The program directory's slash and the skin part's backslash appear side by side in the
    // returned path.
    EXPECT_EQ(app.GetSkinIniPath(), (m_root / "program").string() + "/skins\\skin.ini");
}

} // namespace
