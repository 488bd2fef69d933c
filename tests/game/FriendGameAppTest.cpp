// This game's application and main window: the start in replay mode (no
// lobby, no server, a table of four built at once) and from the lobby
// against a scripted server, the GAMESET section read and written, the
// hooks' answers, the score history restored from the enter replies, the
// chairs' flag words, the dialog bar of the main window, and the main
// view's skin packs, logo and round caption.

#include "game/FriendGameApp.h"

#include "engine/controls/widgets/ImageFont.h"
#include "engine/controls/widgets/ModalPanel.h"
#include "engine/modules/GdiPaintModule.h"
#include "engine/objects/EnginePaintModule.h"
#include "engine/objects/CanvasObject.h"
#include "frame/ui/AdvertBar.h"
#include "frame/ui/SubSystem.h"
#include "frame/core/CGameCommThread.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameNotifyHandler.h"
#include "frame/ui/GameTableView.h"
#include "frame/ui/MatchListBar.h"
#include "frame/ui/PlayerDetail.h"
#include "frame/core/HallRecords.h"
#include "game/CMainFrame.h"
#include "cards/CardTableView.h"
#include "game/FriendGameFrame.h"
#include "game/FriendSubSystem.h"
#include "frame/ui/SubSystem.h"
#include "platform/Clock.h"
#include "platform/DesktopChannel.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/Screen.h"
#include "platform/SdlVideo.h"
#include "table/FriendRecords.h"
#include "tools/scripted/ScriptedServer.h"
#include "tools/lobby/StandInLobby.h"
#include "tools/testhost/TestHost.h"

#include "tests/game/AppDirs.h"
#include "tests/game/FriendBodies.h"
#include "game/FriendTableView.h"
#include "engine/controls/widgets/ImageButton.h"
#include "tests/game/RecordingWait.h"
#include "tests/game/RefusedDisplay.h"
#include "tests/game/ScreenBoxes.h"
#include "tests/support/FileText.h"
#include "tests/support/LeBytes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTimeouts.h"
#include "tests/frame/ui/SidePaneHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;
using game::FriendGameApp;
using game::FriendGameFrame;
using testsupport::ScopedEnv;

using clienttest::RecordingWait;
using clienttest::WaitTexts;

// The game's main view recording the packs it loads and its refreshes (the
// lobby's init data, or a replay's start, refresh it).
class RecordingFrame : public FriendGameFrame {
public:
    RecordingFrame(Log& log, int workArea = -1, FriendGameApp* app = nullptr)
        : FriendGameFrame(workArea, app)
        , m_log(log)
    {
    }
    bool LoadResourcePack(const std::string& path) override
    {
        m_log.push_back("pack " + path);
        return FriendGameFrame::LoadResourcePack(path);
    }
    void OnRefresh() override
    {
        m_log.push_back("refresh");
        FriendGameFrame::OnRefresh();
    }
    void ShowConfirmBoxEx(const std::string& text, const std::string& link, bool signedLink, int seconds,
        uint32_t flags, const std::string& head, const std::string& okPicture,
        const std::string& cancelPicture) override
    {
        m_log.push_back("notice " + head + "|" + text);
        FriendGameFrame::ShowConfirmBoxEx(text, link, signedLink, seconds, flags, head, okPicture, cancelPicture);
    }

private:
    Log& m_log;
};

class TestApp : public FriendGameApp {
public:
    explicit TestApp(std::shared_ptr<WaitTexts> texts = std::make_shared<WaitTexts>())
        : m_texts(texts)
    {
        SetWaitDisplayFactory([texts] { return std::make_unique<RecordingWait>(texts); });
        SetFailurePauseScale(0.01);
    }
    using FriendGameApp::ExitInstance;
    using FriendGameApp::InitInstance;

    std::unique_ptr<engine::RectObject> CreateMainView() override
    {
        return std::make_unique<RecordingFrame>(log, -1, this);
    }
    std::unique_ptr<CGameFrameWnd> NewMainWindow() override
    {
        return makeWindow ? makeWindow(*this) : FriendGameApp::NewMainWindow();
    }
    Log WaitTextsShown() const { return m_texts->Take(); }

    Log log;
    std::function<std::unique_ptr<CGameFrameWnd>(CGameFrameApp&)> makeWindow;

private:
    std::shared_ptr<WaitTexts> m_texts;
};

// A private program directory (the game's INI file lands there), system
// directory and desktop data directory, so no test touches the user's.
class FriendGameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::TestHost::PreferHeadlessDrivers();
        m_dirs.emplace("kbzn_friendapp", platform::kIdNo);
        m_dir = m_dirs->Root();
    }
    void TearDown() override { m_dirs.reset(); }
    std::string IniPath() const { return (m_dir / "bin" / "KbZn.ini").string(); }
    std::string Replay()
    {
        const fs::path path = m_dir / "round one.qhrep";
        std::ofstream(path) << "replay";
        return path.string();
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i)
            platform::MessageLoop::PumpOnce(0);
    }

    fs::path m_dir;

private:
    std::optional<testsupport::AppDirs> m_dirs;
};

TEST_F(FriendGameAppTest, ReplayStartsWithoutLobbyOrServerAndBuildsTheTableAtOnce)
{
    TestApp app;
    app.SetCommandLine("\"" + Replay() + "\"");
    if (!app.InitInstance()) {
        ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
        GTEST_SKIP() << "no video driver";
    }
    EXPECT_TRUE(app.IsReplayMode());
    EXPECT_TRUE(app.IsStandAlone());
    EXPECT_TRUE(platform::TakeMessageBoxLog().empty()) << "no lobby argument was asked for";
    EXPECT_FALSE(app.GetConnection()->IsConnected());
    EXPECT_TRUE(app.WaitTextsShown().empty()) << "no connection was attempted";

    frame::HallLaunchArgs expected;
    expected.gameId = 30;
    expected.serverHost = "127.0.0.1";
    expected.lobbyWord4 = 1;
    expected.tableNo = 0;
    expected.chair = 0;
    expected.title = "觅友";
    EXPECT_EQ(app.GetHallArgs(), expected);
    EXPECT_EQ(app.GetMainWindow()->GetWindow().Title(), "觅友");
    EXPECT_EQ(app.GetTablePlayerCount(), 4);

    // The packs with the replay panel's last; the table is built from the
    // posted init-done, once.
    const std::string dir = (m_dir / "bin").string() + "/";
    Log packs;
    for (const std::string& pack : FriendGameFrame::SkinPacks(true))
        packs.push_back("pack " + dir + pack);
    EXPECT_EQ(app.log, packs);
    app.log.clear();
    Pump();
    EXPECT_EQ(app.log, Log { "refresh" });
    app.ExitInstance();
}

// The replay file type at start-up: the desktop's tools (stand-ins on the
// program's PATH that record their calls) run at the first start, when the
// type's files are missing, and not at the next start with the same data
// directory, which finds the files as it would write them.
TEST_F(FriendGameAppTest, TheDesktopLearnsTheReplayTypeAtTheFirstStartOnly)
{
    const fs::path calls = m_dir / "calls.txt";
    for (const char* tool : { "update-mime-database", "update-desktop-database", "xdg-mime" }) {
        const fs::path path = m_dir / "empty-bin" / tool;
        std::ofstream(path) << "#!/bin/sh\necho \"" << tool << "\" >> \"" << calls.string() << "\"\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    const fs::path entry = m_dir / "data" / "applications" / "kbzn-vududivi.desktop";
    const std::string replay = Replay();
    std::optional<fs::file_time_type> stamped;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        TestApp app;
        app.SetCommandLine("\"" + replay + "\"");
        if (!app.InitInstance()) {
            ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
            GTEST_SKIP() << "no video driver";
        }
        app.ExitInstance();
        EXPECT_EQ(testsupport::ReadWholeFile(calls), "update-mime-database\nupdate-desktop-database\nxdg-mime\n");
        ASSERT_TRUE(fs::exists(entry));
        if (stamped) {
            EXPECT_EQ(fs::last_write_time(entry), *stamped) << "the entry was written again";
        } else {
            // An hour old: a second write would show.
            fs::last_write_time(entry, fs::last_write_time(entry) - std::chrono::hours(1));
            stamped = fs::last_write_time(entry);
        }
    }
}

// The start does not wait for the desktop's tools: a tool that runs until
// the test lets it go does not hold the main window back, and the exit
// waits for it to finish.
TEST_F(FriendGameAppTest, TheStartDoesNotWaitForTheDesktopTools)
{
    const fs::path release = m_dir / "release";
    const fs::path done = m_dir / "done";
    const fs::path tool = m_dir / "empty-bin" / "update-mime-database";
    // It gives up on its own after a long while, so that a start that does
    // wait for it fails instead of hanging.
    const int rounds = testsupport::TimeoutMs(30000) / 50;
    std::ofstream(tool) << "#!/bin/sh\nPATH=/usr/bin:/bin\ni=0\nwhile [ ! -e \"" << release.string() << "\" ] && [ $i -lt " << rounds
                        << " ]; do sleep 0.05; i=$((i+1)); done\ntouch \"" << done.string() << "\"\n";
    fs::permissions(tool, fs::perms::owner_all);
    TestApp app;
    app.SetCommandLine("\"" + Replay() + "\"");
    const bool started = app.InitInstance();
    EXPECT_FALSE(fs::exists(done)) << "the start waited for the tool";
    std::ofstream(release) << "go";
    if (!started) {
        ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
        GTEST_SKIP() << "no video driver";
    }
    EXPECT_NE(app.GetMainWindow(), nullptr);
    app.ExitInstance();
    EXPECT_TRUE(fs::exists(done)) << "the exit waits for the registration";
}

// The video subsystem is started once on the way to the table: the screen's
// size and the main window share one start (each start is a display
// connection of its own).
TEST_F(FriendGameAppTest, TheScreenAndTheMainWindowShareOneStartOfVideo)
{
    const uint32_t before = platform::SdlVideo::Starts();
    TestApp app;
    app.SetCommandLine("\"" + Replay() + "\"");
    if (!app.InitInstance()) {
        ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
        GTEST_SKIP() << "no video driver";
    }
    EXPECT_EQ(platform::SdlVideo::Starts() - before, 1u);
    EXPECT_EQ(app.IsNarrowScreen(), platform::PrimaryScreenSize().width < 801);
    app.ExitInstance();
}

// The engine's message and system-detail overlays show panels in the
// program as it assembles its engine, not only where a test installed them.
TEST_F(FriendGameAppTest, TheProgramsEngineShowsMessageAndDetailPanels)
{
    engine::SetOverlayPanelMaker(nullptr); // nothing left over from another test
    TestApp app;
    app.SetCommandLine("\"" + Replay() + "\"");
    if (!app.InitInstance()) {
        ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
        GTEST_SKIP() << "no video driver";
    }
    engine::RectObject* view = app.GetMainWindow()->GetRootObject();
    ASSERT_NE(view, nullptr);
    // Every registered object once, ids rising from the first.
    auto panels = [objects = view->GetObjectModule()] {
        int found = 0;
        size_t seen = 0;
        for (int id = 1; seen < objects->GetObjectCount(); ++id) {
            if (engine::EngineObject* object = objects->FindById(id)) {
                ++seen;
                found += dynamic_cast<engine::ModalPanel*>(object) != nullptr;
            }
        }
        return found;
    };
    EXPECT_EQ(panels(), 0);
    view->ShowMessagePanel("牌局已结束", nullptr, nullptr, 0);
    EXPECT_EQ(panels(), 1);
    view->ShowSystemDetail();
    EXPECT_EQ(panels(), 2);
    Pump();
    app.ExitInstance();
}

TEST_F(FriendGameAppTest, LobbyStartConnectsAndLoadsNoReplayPack)
{
    // Video before the server's thread, as the program holds it before its
    // own: its start may fork a desktop-bus helper that a lock held by
    // another thread at the fork would leave stuck.
    const platform::SdlVideoShare video;
    tools::ScriptedServer server;
    ASSERT_TRUE(server.Start());
    // Version 1.1 as the program's.
    std::string version(28, '\0');
    version[0] = 1;
    version[4] = 1;
    server.SetReply(kRequestVersion, { .code = 0, .body = version });
    TestApp app;
    app.SetCommandLine("\"7|127.0.0.1|3|0|0|10001|5|2|0|0|测试房间|" + std::to_string(server.Port()) + "|0|0|0\"");
    if (!app.InitInstance()) {
        ASSERT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
        GTEST_SKIP() << "no video driver";
    }
    EXPECT_FALSE(app.IsReplayMode());
    EXPECT_TRUE(app.GetConnection()->IsConnected());
    EXPECT_EQ(app.GetMainWindow()->GetWindow().Title(), "测试房间");
    EXPECT_EQ(app.GetTablePlayerCount(), 0) << "the lobby's data give the table";
    const std::string dir = (m_dir / "bin").string() + "/";
    ASSERT_FALSE(app.log.empty());
    EXPECT_EQ(app.log.back(), "pack " + dir + "skins\\vkfaces_bobo.vkr");
    Pump();
    EXPECT_EQ(std::count(app.log.begin(), app.log.end(), "refresh"), 0) << "nothing builds the table yet";
    app.ExitInstance();
}

TEST_F(FriendGameAppTest, GameSetIsReadAtStartAndWrittenAtExit)
{
    {
        // A fresh installation: everything off, and the first exit writes
        // all five keys as 0, in order.
        TestApp app;
        app.LoadSettings();
        EXPECT_EQ(app.Settings(), game::GameSettings {});
        EXPECT_EQ(app.IsSoundOn(), 0);
        EXPECT_FALSE(app.RejectsViewCardRequests());
        EXPECT_FALSE(app.IsPassSoundMuted());
        EXPECT_FALSE(app.IsDialectMuted());
        app.ExitInstance();
        EXPECT_EQ(testsupport::ReadWholeFile(IniPath()),
            "[GAMESET]\nSoundEffect=0\nMusic=0\nRejectKanPaiAsk=0\nRejectPassSound=0\nRejectDialect=0\n");
    }
    struct Case {
        const char* key;
        int game::GameSettings::*setting;
        std::function<int(const FriendGameApp&)> answer;
    };
    const Case cases[] = {
        { "SoundEffect", &game::GameSettings::soundEffect, [](const FriendGameApp& a) { return a.IsSoundOn(); } },
        { "Music", &game::GameSettings::music, nullptr },
        { "RejectKanPaiAsk", &game::GameSettings::rejectKanPaiAsk,
            [](const FriendGameApp& a) { return int(a.RejectsViewCardRequests()); } },
        { "RejectPassSound", &game::GameSettings::rejectPassSound,
            [](const FriendGameApp& a) { return int(a.IsPassSoundMuted()); } },
        { "RejectDialect", &game::GameSettings::rejectDialect,
            [](const FriendGameApp& a) { return int(a.IsDialectMuted()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fs::remove(IniPath());
        platform::IniFile(IniPath()).WriteInt("GAMESET", c.key, 1);
        TestApp app;
        app.LoadSettings();
        game::GameSettings expected;
        expected.*c.setting = 1;
        EXPECT_EQ(app.Settings(), expected);
        if (c.answer) {
            EXPECT_EQ(c.answer(app), 1);
        }
        // What the settings panel changes is written at exit.
        app.Settings().*c.setting = 0;
        app.Settings().music = 7;
        app.ExitInstance();
        EXPECT_EQ(platform::IniFile(IniPath()).GetInt("GAMESET", c.key, -1), c.setting == &game::GameSettings::music ? 7 : 0);
        EXPECT_EQ(platform::IniFile(IniPath()).GetInt("GAMESET", "Music", -1), 7);
    }
}

TEST_F(FriendGameAppTest, HooksAnswerWithTheGamesValues)
{
    TestApp app;
    game::FriendGameData& data = app.GetGameData();
    EXPECT_EQ(app.GetChairCount(), 4);
    EXPECT_EQ(app.GetMaxHandCards(), 27);
    EXPECT_EQ(app.GetLevelRank(), 1);
    EXPECT_EQ(app.GetEnterExtra(), 0);
    EXPECT_EQ(app.FilterChatText("any line"), 0);
    EXPECT_EQ(app.GetGameState(), &data);
    EXPECT_EQ(app.GetConnection(), &app.GetFriendConnection());
    EXPECT_EQ(app.GetNotifyHandler(), &app.GetFriendNotifyHandler());
    EXPECT_EQ(app.GetEnterDataBuffer().data(), data.TableInfoBuffer().data());
    EXPECT_EQ(app.GetEnterDataBuffer().size(), game::FriendGameData::kTableInfoSize);
    std::vector<uint8_t> lookOn(game::FriendGameData::kTableStateSize + 4);
    game::FriendGameData().GetTableState().Write(lookOn);
    frame::StoreLe32(lookOn.data() + game::FriendGameData::kTurnSeconds, 17);
    EXPECT_EQ(app.LoadLookOnData(lookOn), game::FriendGameData::kTableStateSize);
    EXPECT_EQ(app.GetTurnSeconds(), 17);

    // Replays are never recorded; option C bit 0x40000 is the room's.
    app.GetRoomInfo().SetOptionsC(frame::RoomInfo::kOptionC20000 | frame::RoomInfo::kOptionC40000);
    EXPECT_FALSE(app.IsRoomOptionC20000());
    EXPECT_TRUE(app.IsRoomOptionC40000());
    app.GetRoomInfo().SetOptionsC(0);
    EXPECT_FALSE(app.IsRoomOptionC40000());

    // The exit-agreed flag stays once set.
    EXPECT_FALSE(app.IsExitAgreed());
    app.SetExitAgreed();
    app.SetExitAgreed();
    EXPECT_TRUE(app.IsExitAgreed());
}

// ---- score history and chair flags from the server ---------------------------

std::vector<uint8_t> Zeros(size_t size)
{
    return std::vector<uint8_t>(size, 0);
}

using testsupport::PutLe32;

// The ring of chair c, round r holds 1000 c + r; the totals 100 + c.
void PutHistory(std::vector<uint8_t>& body, size_t rounds, size_t ring, size_t totals, int chairs, int32_t count)
{
    PutLe32(body, rounds, count);
    for (int c = 0; c < chairs; ++c) {
        for (int r = 0; r < 30; ++r)
            PutLe32(body, ring + 4 * static_cast<size_t>(c * 30 + r), 1000 * c + r);
        PutLe32(body, totals + 4 * static_cast<size_t>(c), 100 + c);
    }
}

// Chairs 0 to 7 of an earlier history: -1 in every slot, -2 totals.
void FillOldHistory(FriendGameApp& app)
{
    std::array<int32_t, 8> minusOne;
    minusOne.fill(-1);
    for (int r = 0; r < 30; ++r)
        app.GetScoreHistory().AddRound(minusOne, 8);
    app.GetScoreHistory().Restore(30, 8, {}, std::array<int32_t, 8> { -2, -2, -2, -2, -2, -2, -2, -2 });
}

TEST_F(FriendGameAppTest, EnterRepliesRestoreTheScoreHistory)
{
    struct Case {
        const char* name;
        bool lookOn;
        size_t size;
        int restoredChairs; // 0: the body is too short, nothing changes
    };
    const Case cases[] = {
        { "player, all eight chairs", false, 1096, 8 },
        { "player, the body just holds the totals", false, 1080, 8 },
        { "player, the totals cut short", false, 1079, 0 },
        { "looker-on, the table's four chairs", true, 5488, 4 },
        { "looker-on, the counter cut short", true, 4539, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        FillOldHistory(app);
        std::vector<uint8_t> body = Zeros(c.size);
        const size_t fit = std::min<size_t>(c.size, c.lookOn ? 4540 : 1080);
        std::vector<uint8_t> full = Zeros(c.lookOn ? 4540 : 1080);
        if (c.lookOn)
            PutHistory(full, 4536, 4040, 4520, 4, 42);
        else
            PutHistory(full, 52, 88, 1048, 8, 42);
        std::copy(full.begin(), full.begin() + static_cast<long>(fit), body.begin());
        if (c.lookOn)
            app.OnEnterReply210210(body.data(), body.size());
        else
            app.OnEnterReply210200(body.data(), body.size());
        const frame::ScoreHistory& history = app.GetScoreHistory();
        EXPECT_EQ(history.RoundCount(), c.restoredChairs ? 42 : 30);
        for (int chair = 0; chair < 8; ++chair) {
            const bool restored = chair < c.restoredChairs;
            EXPECT_EQ(history.Total(chair), restored ? 100 + chair : -2) << chair;
            EXPECT_EQ(history.Entry(chair, 0), restored ? 1000 * chair : -1) << chair;
            EXPECT_EQ(history.Entry(chair, 29), restored ? 1000 * chair + 29 : -1) << chair;
        }
    }
}

TEST_F(FriendGameAppTest, NegativeRoundCounterFromTheServerStartsTheRingAgain)
{
    TestApp app;
    std::vector<uint8_t> body = Zeros(1096);
    PutHistory(body, 52, 88, 1048, 8, -7);
    app.OnEnterReply210200(body.data(), body.size());
    EXPECT_EQ(app.GetScoreHistory().RoundCount(), 0);
    std::array<int32_t, 8> five;
    five.fill(5);
    app.GetScoreHistory().AddRound(five, 4);
    EXPECT_EQ(app.GetScoreHistory().Entry(0, 0), 5);
    EXPECT_EQ(app.GetScoreHistory().Total(0), 105);
}

TEST_F(FriendGameAppTest, SeatNotificationSetsTheFourChairsFlagWords)
{
    TestApp app;
    for (int chair = 0; chair < 8; ++chair)
        app.GetGameData().SetChairFlags(chair, 9);
    std::vector<uint8_t> body = Zeros(68);
    for (int chair = 0; chair < 4; ++chair)
        PutLe32(body, 20 + 4 * static_cast<size_t>(chair), 0x10 + chair);
    app.LoadPlayersByChair(body.data(), body.size());
    for (int chair = 0; chair < 8; ++chair)
        EXPECT_EQ(app.GetGameData().GetChairFlags(chair), chair < 4 ? 0x10 + chair : 9) << chair;

    // A body that ends inside the flag words changes none of them.
    TestApp shortBody;
    std::vector<uint8_t> cut(body.begin(), body.begin() + 35);
    shortBody.LoadPlayersByChair(cut.data(), cut.size());
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(shortBody.GetGameData().GetChairFlags(chair), 0) << chair;
}

// ---- the main window ---------------------------------------------------------

// A main window whose bar template is not a child dialog.
class BrokenBarFrame : public game::CMainFrame {
public:
    using CMainFrame::CMainFrame;

protected:
    game::DialogTemplate BarTemplate() const override
    {
        game::DialogTemplate dialog = game::DialogBarTemplate();
        dialog.style &= ~game::kStyleChild;
        return dialog;
    }
};

TEST_F(FriendGameAppTest, MainWindowCarriesTheDialogBarAndTheGamesViews)
{
    TestApp app;
    if (!app.CreateMainWindow())
        GTEST_SKIP() << "no video driver";
    auto* window = dynamic_cast<game::CMainFrame*>(app.GetMainWindow());
    ASSERT_NE(window, nullptr);
    const game::DialogBar& bar = window->GetDialogBar();
    EXPECT_TRUE(bar.IsCreated());
    EXPECT_EQ(bar.GetId(), 141);
    EXPECT_EQ(bar.GetBarStyle(), 0x2830u);
    const game::DialogTemplate& dialog = bar.GetTemplate();
    EXPECT_EQ(dialog.style, 0x40000040u);
    EXPECT_EQ(dialog.cx, 100);
    EXPECT_EQ(dialog.cy, 0);
    EXPECT_EQ(dialog.fontName, "宋体");
    EXPECT_EQ(dialog.pointSize, 10);
    ASSERT_EQ(dialog.items.size(), 1u);
    EXPECT_EQ(dialog.items[0], (game::DialogItem { "IDC_TOP", 1046, 0, 0, 6, 6, 0x50010000 }));
    // A bar 0 units high takes nothing from the engine's view.
    EXPECT_EQ(bar.PixelHeight(), 0);
    EXPECT_EQ(app.GetMainWindow()->GetClientHeight(), app.GetMainWindow()->GetWindow().ClientHeight());

    auto* view = dynamic_cast<FriendGameFrame*>(app.GetMainView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<cards::CardTableView*>(app.GetTableView()), nullptr);
    ASSERT_NE(app.GetTableView()->GetName(), nullptr);
    EXPECT_EQ(*app.GetTableView()->GetName(), "MainGame");
    ASSERT_NE(app.GetSystemPane(), nullptr);
    ASSERT_NE(app.GetSystemPane()->GetName(), nullptr);
    EXPECT_EQ(*app.GetSystemPane()->GetName(), "SubSystem");
}

TEST_F(FriendGameAppTest, EnteringTheTableShowsTheRestoredHistoryInTheScoreTab)
{
    for (const bool lookOn : { false, true }) {
        SCOPED_TRACE(lookOn ? "looker-on" : "player");
        TestApp app;
        if (!app.CreateMainWindow())
            GTEST_SKIP() << "no video driver";
        auto* pane = dynamic_cast<frame::SubSystem*>(app.GetSystemPane());
        ASSERT_NE(pane, nullptr);
        auto* advert = dynamic_cast<frame::AdvertBar*>(pane->FindObjectByName(frame::kAdvertBarName));
        ASSERT_NE(advert, nullptr);
        ASSERT_NE(advert->GetHistory(), nullptr);
        const double before = advert->GetHistory()->GetWidth();
        std::vector<uint8_t> body = Zeros(lookOn ? 5488 : 1096);
        if (lookOn) {
            PutHistory(body, 4536, 4040, 4520, 4, 12);
            app.OnEnterReply210210(body.data(), body.size());
        } else {
            PutHistory(body, 52, 88, 1048, 8, 12);
            app.OnEnterReply210200(body.data(), body.size());
        }
        ASSERT_EQ(app.GetScoreHistory().RoundCount(), 12);
        // Twelve rounds' columns: the table was drawn again from the history.
        EXPECT_GT(advert->GetHistory()->GetWidth(), before);
    }
}

TEST_F(FriendGameAppTest, MainWindowThatCannotMakeItsBarDoesNotOpen)
{
    TestApp app;
    app.makeWindow = [](CGameFrameApp& owner) { return std::make_unique<BrokenBarFrame>(owner); };
    EXPECT_FALSE(app.CreateMainWindow());
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_EQ(app.GetStartFailure(), StartFailure::kMainWindow);
    EXPECT_TRUE(app.log.empty()) << "no view was made for the window";
}

// ---- the main view on a host window ----------------------------------------

class FriendFrameHost : public ::testing::Test {
protected:
    // The view with a plain table view; false without a video driver.
    bool Start()
    {
        tools::TestHost::PreferHeadlessDrivers();
        if (!host.Create("friendframe", kWidth, kHeight))
            return false;
        auto view = std::make_unique<PaintedFrame>(log, *this);
        frameView = view.get();
        EXPECT_TRUE(host.Init(std::move(view)));
        return true;
    }
    void Picture(const char* name, int w, int h, uint32_t colour)
    {
        const uint32_t pixel = engine::CanvasObject::MakePixel(colour, engine::kNoColourKey);
        host.AddPicture(name, w, h, 1, 0, [pixel](int, int, int) { return pixel; });
    }
    uint32_t Pixel(int x, int y)
    {
        return host.Paint()->Background()[static_cast<size_t>(y) * kWidth + x] & 0xffffff;
    }

    class PaintedFrame : public RecordingFrame {
    public:
        PaintedFrame(Log& log, FriendFrameHost& test)
            : RecordingFrame(log, 1600)
            , m_test(test)
        {
        }

    protected:
        void LoadSkinPacks() override
        {
            RecordingFrame::LoadSkinPacks();
            m_test.Picture("TablePatten", 8, 8, 0x0000FF);
            m_test.Picture("logo", 20, 10, 0xFF0000);
        }
        // The game's side pane beside a plain table view.
        void CreateChildren() override
        {
            SetSubSystem(std::make_unique<game::FriendSubSystem>());
            SetMainGame(std::make_unique<engine::RectObject>());
        }

    private:
        FriendFrameHost& m_test;
    };

    static constexpr int kWidth = 640;
    static constexpr int kHeight = 400;
    Log log;
    tools::TestHost host;
    FriendGameFrame* frameView = nullptr;
};

TEST_F(FriendFrameHost, PacksLoadInOrderWithoutTheReplayPackOutsideReplays)
{
    if (!Start())
        GTEST_SKIP() << "no video driver";
    Log expected;
    for (const char* pack : { "skins\\frame.vkr", "skins\\common.vkr", "skins\\peiyin.vkr", "skins\\cardmaster.vkr",
             "skins\\聊天框资源包.vkr", "skins\\vkface_bobo.vkr", "skins\\vkfaces_bobo.vkr" })
        expected.push_back("pack " + platform::ExecutableDir() + pack);
    EXPECT_EQ(log, expected);
    Log replay = FriendGameFrame::SkinPacks(true);
    ASSERT_EQ(replay.size(), 8u);
    EXPECT_EQ(replay.back(), "skins\\replay.vkr");
}

TEST_F(FriendFrameHost, LogoIsCentredOnTheTableAndTheSidePaneKeepsItsWidth)
{
    if (!Start())
        GTEST_SKIP() << "no video driver";
    frameView->SetRect({ 0, 0, kWidth, kHeight });
    engine::Rect table;
    frameView->GetMainGame()->GetRect(&table);
    const int cx = (table.left + table.right) / 2;
    const int cy = (table.top + table.bottom) / 2;
    // The 20 x 10 logo from (cx - 10, cy - 5), the felt round it (the
    // pictures' colours are COLORREFs, the background's pixels RGB).
    const uint32_t logo = 0x0000F0;
    const uint32_t felt = 0xF00000;
    EXPECT_EQ(Pixel(cx - 10, cy - 5) & 0xF0F0F0, logo);
    EXPECT_EQ(Pixel(cx + 9, cy + 4) & 0xF0F0F0, logo);
    EXPECT_EQ(Pixel(cx - 11, cy) & 0xF0F0F0, felt);
    EXPECT_EQ(Pixel(cx, cy + 5) & 0xF0F0F0, felt);

    // On a 1600-wide work area the pane has its wide width, normal and
    // current alike, on every layout.
    frameView->SetSidePanelWidth(17);
    frameView->SetRect({ 0, 0, kWidth, kHeight - 1 });
    EXPECT_EQ(frameView->GetSidePanelWidth(), frame::kWideSideWidth);
    EXPECT_EQ(frameView->GetNormalSidePanelWidth(), frame::kWideSideWidth);
}

TEST_F(FriendFrameHost, RoundCaptionAlwaysShowsTheFirstRound)
{
    if (!Start())
        GTEST_SKIP() << "no video driver";
    engine::ImageFont* caption = frameView->GetRoundCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->IsShown());
    frameView->ShowMatchRoundTitle();
    EXPECT_TRUE(caption->IsShown());
    EXPECT_EQ(frameView->GetRoundCaptionText(), "定局淘汰第1轮");
    frameView->ShowMatchRoundTitle();
    EXPECT_EQ(frameView->GetRoundCaptionText(), "定局淘汰第1轮");
    EXPECT_TRUE(caption->IsShown());
}

// ---- seated by the stand-in lobby, against the scripted server --------------

std::string Word(int32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return out;
}

// The application as the lobby starts it: the stand-in lobby on the
// program's desktop channel, the lobby's argument, its init data over the channel, and the scripted server
// behind it. By default nothing runs at the table and the player may leave.
class FriendGameSeated : public FriendGameAppTest {
protected:
    // The lobby and the client meet on the test program's own channel
    // (tests/support/TestMain.cpp).
    static void SetUpTestSuite()
    {
        s_audio.emplace("SDL_AUDIODRIVER", "dummy", testsupport::IfUnset::kYes);
    }
    static void TearDownTestSuite()
    {
        s_audio.reset();
    }

    void SetUp() override
    {
        FriendGameAppTest::SetUp();
        ASSERT_TRUE(server.Start());
        std::string version(28, '\0');
        version[0] = 1;
        version[4] = 1;
        server.SetReply(kRequestVersion, { .code = 0, .body = version });
        server.SetReply(200110, { .code = 210200, .body = "" });
        server.SetReply(201130, { .code = 0, .body = Word(0) });
        server.SetReply(201125, { .code = 0, .body = "" });
    }
    void TearDown() override
    {
        platform::SetFixedTick(std::nullopt);
        if (app)
            app->ExitInstance();
        app.reset();
        lobby.reset();
        server.Stop();
        FriendGameAppTest::TearDown();
    }

    // Starts the lobby and the application; false without a video driver.
    bool Launch(std::optional<frame::HallInitGame> init = std::nullopt)
    {
        options.serverPort = server.Port();
        lobby = std::make_unique<tools::StandInLobby>(platform::DesktopChannel::Desktop(), options);
        if (init)
            lobby->SetInitGame(*init);
        EXPECT_TRUE(lobby->Start());
        app = std::make_unique<TestApp>(texts);
        app->SetCommandLine(lobby->LaunchArgument());
        if (!app->InitInstance()) {
            EXPECT_EQ(app->GetStartFailure(), StartFailure::kMainWindow);
            return false;
        }
        return true;
    }
    // Handles the application's messages until done() holds or the wait
    // for the network and the lobby runs out.
    bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::TimeoutMs(60000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::MessageLoop::PumpOnce(10);
        }
        return true;
    }
    bool Requested(uint32_t id) const
    {
        for (const auto& r : server.Requests())
            if (r.Id() == id)
                return true;
        return false;
    }
    bool WindowOpen() const { return app->GetMainWindow() && app->GetMainWindow()->GetWindow().IsCreated(); }
    bool Shown(const std::string& text) const
    {
        const Log shown = texts->Take();
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }
    // Seated and entered, as the lobby and the server let the player in.
    bool Seat()
    {
        if (!Launch())
            return false;
        EXPECT_TRUE(PumpUntil([&] { return Requested(200110); })) << "the client entered its table";
        return true;
    }
    void Close()
    {
        app->GetMainWindow()->GetWindow().PostMessage(platform::kWmClose, 0, 0);
        for (int i = 0; i < 10 && WindowOpen(); ++i)
            platform::MessageLoop::PumpOnce(0);
    }

    tools::LobbyOptions options;
    tools::ScriptedServer server;
    std::shared_ptr<WaitTexts> texts = std::make_shared<WaitTexts>();
    std::unique_ptr<tools::StandInLobby> lobby;
    std::unique_ptr<TestApp> app;

private:
    static inline std::optional<testsupport::ScopedEnv> s_audio;
};

// The server's codes that keep the player decide, with or without the body
// the branch would read more from.
TEST_F(FriendGameSeated, AGameRunningWithoutItsOptionWordKeepsTheWindow)
{
    server.SetReply(201130, { .code = 210030, .body = "" });
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    Close();
    EXPECT_TRUE(WindowOpen()) << "the player must wait";
    EXPECT_TRUE(Requested(201130));
    EXPECT_FALSE(Requested(201125)) << "nobody asked to leave";
}

TEST_F(FriendGameSeated, AKeptSeatWithoutItsSecondsKeepsTheWindow)
{
    server.SetReply(201125, { .code = 210085, .body = "" });
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    Close();
    EXPECT_TRUE(WindowOpen()) << "the player must wait";
    EXPECT_TRUE(Requested(201125));
}

TEST_F(FriendGameSeated, TheServersOwnRefusalOfTheEntryIsShown)
{
    const std::string refusal = "本房间正在维护，请稍后再来。";
    server.SetReply(200110, { .code = 60031, .body = refusal + std::string(1, '\0') });
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    EXPECT_TRUE(PumpUntil([&] { return Shown(refusal); }));
    EXPECT_FALSE(Shown("服务器未回应登入请求!"));
}

TEST_F(FriendGameSeated, ServerNotificationsOneAndTwoDoNotDropTheLink)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(server.Push(1, ""));
    ASSERT_TRUE(server.Push(2, ""));
    ASSERT_TRUE(server.Push(211300, "")); // known to no layer: only stamped
    EXPECT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211300; }));
    EXPECT_TRUE(app->GetConnection()->IsConnected());
    EXPECT_TRUE(WindowOpen());
}

TEST_F(FriendGameSeated, InitDataTheLobbyCannotSendEndTheClientAfterTheWait)
{
    // More than the desktop channel carries: the lobby's send fails.
    frame::HallInitGame init = tools::StandInLobby(platform::DesktopChannel::Desktop(), {}).DefaultInitGame();
    init.lookers.resize(4000, init.seated.back());
    if (!Launch(init))
        GTEST_SKIP() << "no video driver";
    for (int i = 0; i < 10; ++i)
        platform::MessageLoop::PumpOnce(0);
    EXPECT_TRUE(WindowOpen());
    EXPECT_FALSE(Requested(200110));

    platform::SetFixedTick(platform::TickMs() + CGameFrameWnd::kInitWaitMs + 1);
    EXPECT_TRUE(PumpUntil([&] { return !WindowOpen(); })) << "the client ends";
    EXPECT_TRUE(Shown("没有收到大厅的初始化数据，游戏程序初始化失败!"));
    EXPECT_FALSE(Requested(200110));
}

// A looker-on's enter reply (210210) carries the table state: a sound one
// is laid in, one that no table holds (its banker, own cards or seconds
// spent) is refused whole and the table stays as a new one. The reply's
// score history, restored either way, tells that the reply was handled.
class LookOnEntry : public FriendGameSeated, public ::testing::WithParamInterface<int> { };

TEST_P(LookOnEntry, ATableStateNoTableHoldsIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(table::FriendTableState&)> spoil;
        bool taken;
    };
    const Case cases[] = {
        { "sound", [](table::FriendTableState&) {}, true },
        { "a banker of 2^31 - 1", [](table::FriendTableState& s) { s.header.banker = INT32_MAX; }, false },
        { "one own card twice", [](table::FriendTableState& s) { s.header.cards[0] = s.header.cards[1] = 9; }, false },
        { "seconds spent -2^31", [](table::FriendTableState& s) { s.turnSeconds = INT32_MIN; }, false },
    };
    const Case& c = cases[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.what);
    table::FriendTableState state = game::FriendGameData().GetTableState();
    state.header.banker = 2;
    state.header.roundCount = 3;
    state.historyCount = 5;
    c.spoil(state);
    std::string body(table::FriendTableState::kWireSize, '\0');
    state.Write(std::span(reinterpret_cast<uint8_t*>(body.data()), body.size()));
    server.SetReply(200110, { .code = 210210, .body = body });
    options.lookOn = 1;
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(PumpUntil([&] { return app->GetScoreHistory().RoundCount() == 5; }));
    EXPECT_EQ(app->GetGameData().GetTableWord52(), c.taken ? 2 : 0);
    EXPECT_EQ(app->GetGameData().GetTableWord32(), c.taken ? 3 : 0);
    EXPECT_EQ(app->GetGameData().GetTableState().turnSeconds, 0);
    EXPECT_TRUE(WindowOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, LookOnEntry, ::testing::Range(0, 4));

// The lobby's and the server's table numbers are any 32-bit value; the
// pane shows them counted from 1.
TEST_F(FriendGameSeated, TableNumbersAtTheEndOfTheRangeAreShownCountedFromOne)
{
    options.tableNo = INT32_MAX;
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
    ASSERT_NE(pane, nullptr);
    auto chat = [&] {
        return pane->GetChatBox() ? frameuitest::PlainText(*pane->GetChatBox()->GetView()) : std::string();
    };
    EXPECT_NE(chat().find("第2147483648桌"), std::string::npos) << chat();

    frame::VizeRidavuRecord wire;
    wire.SetUserId(10077);
    wire.SetChair(0);
    wire.SetTableNo(INT32_MAX);
    ASSERT_TRUE(server.Push(211011, std::string(wire.Bytes().begin(), wire.Bytes().end())));
    std::string left(36, '\0');
    left.replace(0, 4, Word(10077));
    left.replace(28, 4, Word(INT32_MAX));
    ASSERT_TRUE(server.Push(211010, left));
    ASSERT_TRUE(server.Push(211300, ""));
    EXPECT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211300; }));
    EXPECT_NE(chat().find("进入第2147483648桌"), std::string::npos) << chat();
    EXPECT_NE(chat().find("离开第2147483648桌"), std::string::npos) << chat();
}

// The pane holds its bars by handle: once the engine has deleted the user
// list, a player's arrival that would refresh it reaches nothing, and the
// rest of the pane goes on.
TEST_F(FriendGameSeated, APlayerArrivingAfterTheUserListWentRefreshesNothing)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
    ASSERT_NE(pane, nullptr);
    engine::EngineObject* list = pane->FindObjectByName(frame::kUserListBarName);
    ASSERT_NE(list, nullptr);
    pane->RemoveObject(list, 0);
    ASSERT_EQ(pane->FindObjectByName(frame::kUserListBarName), nullptr);
    auto chat = [&] {
        return pane->GetChatBox() ? frameuitest::PlainText(*pane->GetChatBox()->GetView()) : std::string();
    };

    frame::VizeRidavuRecord wire;
    wire.SetUserId(10077);
    wire.SetChair(1);
    wire.SetTableNo(0);
    ASSERT_TRUE(server.Push(211011, std::string(wire.Bytes().begin(), wire.Bytes().end())));
    ASSERT_TRUE(server.Push(211300, ""));
    EXPECT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211300; }));
    pane->SetRect({ 0, 0, 250, 600 });
    if (pane->GetChatBox()) {
        EXPECT_NE(chat().find("进入"), std::string::npos) << chat();
    }
    EXPECT_TRUE(WindowOpen());
}

// The application holds the table view and the side pane by handle: once
// the engine has deleted them, the server's notifications for them reach
// nothing, while the game data still takes the table state and the client
// keeps its link and its window.
TEST_F(FriendGameSeated, NotificationsAfterTheTableViewAndPaneWentReachNothing)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    engine::EngineObject* table = app->GetTableView();
    engine::EngineObject* pane = app->GetSystemPane();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(app->GetTableViewCalls(), nullptr);
    ASSERT_NE(app->MainViewChild(app->CardTable()), nullptr);
    ASSERT_NE(app->MainViewChild(app->FriendTable()), nullptr);
    ASSERT_NE(app->MainViewChild(app->FriendPane()), nullptr);
    auto* main = dynamic_cast<engine::GameObject*>(app->GetMainView());
    ASSERT_NE(main, nullptr);
    main->RemoveObject(table, 0);
    main->RemoveObject(pane, 0);
    EXPECT_EQ(app->GetTableView(), nullptr);
    EXPECT_EQ(app->GetSystemPane(), nullptr);
    EXPECT_EQ(app->GetTableViewCalls(), nullptr);
    EXPECT_EQ(app->MainViewChild(app->CardTable()), nullptr);
    EXPECT_EQ(app->MainViewChild(app->FriendTable()), nullptr);
    EXPECT_EQ(app->MainViewChild(app->FriendPane()), nullptr);

    auto push = [&](uint32_t id, const testsupport::Body& body) {
        return server.Push(id, std::string(body.Bytes().begin(), body.Bytes().end()));
    };
    ASSERT_TRUE(push(211040, friendtest::StartOf()));                   // the round's header
    ASSERT_TRUE(push(211160, friendtest::StateOf().Int(52, 3)));        // view, pane and data
    ASSERT_TRUE(push(211240, testsupport::Body(4).Int(0, 10001)));      // the card layer's call
    ASSERT_TRUE(server.Push(211300, ""));
    EXPECT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211300; }));
    EXPECT_EQ(app->GetGameData().GetTableWord52(), 3) << "the table state was handled";
    EXPECT_TRUE(app->GetConnection()->IsConnected());
    EXPECT_TRUE(WindowOpen());
}

// A server that deals the moment the player sits sends the round's start
// right behind the enter reply, whose refresh has just shown the start
// button: the deal runs with no start button over it.
TEST_F(FriendGameSeated, ARoundStartedAsThePlayerSitsShowsNoStartButton)
{
    const testsupport::Body start = friendtest::StartOf().Int(60, table::kStatusPlaying | 0x100);
    tools::PlainMessage round;
    round.head[1] = 211040;
    round.body.assign(start.Bytes().begin(), start.Bytes().end());
    server.AddPushAfter(200110, round);
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    // The enter reply is taken inside the turn that enters, so once the
    // round's start is in, the reply's refresh is done too.
    ASSERT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211040; }));
    auto* view = dynamic_cast<game::FriendTableView*>(app->GetTableView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(app->GetGameData().IsPlaying());
    EXPECT_FALSE(view->GetButtons().Get(cards::CardTableView::kStartButton)->IsShown());
}

// A server's text longer than a line buffer reaches the chat whole, never
// cut inside a character.
TEST_F(FriendGameSeated, TheServersLongRefusalTextReachesTheChatWhole)
{
    std::string refusal;
    while (refusal.size() < 300)
        refusal += "低保活动今天已经结束";
    server.SetReply(214010, { .code = 60031, .body = refusal + std::string(1, '\0') });
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
    auto* table = dynamic_cast<frame::GameTableView*>(app->GetTableView());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(table, nullptr);
    if (!pane->GetChatBox())
        GTEST_SKIP() << "no chat box without the skin";
    table->FetchAllowanceConfig(1);
    const std::string chat = frameuitest::PlainText(*pane->GetChatBox()->GetView());
    EXPECT_NE(chat.find(refusal), std::string::npos) << chat;
}

// A match client: the sign-up count the server announces is the number
// its notification carries; a body without one, or a negative one, leaves
// the line as it was.
TEST_F(FriendGameSeated, TheAnnouncedSignUpCountReachesTheMatchList)
{
    ASSERT_TRUE(platform::IniFile(IniPath()).WriteInt("Test", "IsMatch", 1));
    // The enter reply: the match seat, then the match's state with 3
    // signed up (the word at 44 of the state, which starts at 260).
    std::string entered(260 + frame::MatchStateBlock::kSize, '\0');
    entered.replace(260 + 44, 4, Word(3));
    server.SetReply(201220, { .code = 210500, .body = entered });
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(PumpUntil([&] { return Requested(201220); }));
    auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
    ASSERT_NE(pane, nullptr);
    auto* bar = dynamic_cast<frame::MatchListBar*>(pane->FindObjectByName(frame::kMatchListBarName));
    ASSERT_NE(bar, nullptr);
    auto line = [](int count) {
        return "    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> " + std::to_string(count)
            + " <rgb=115,226,149>人报名。";
    };
    ASSERT_TRUE(PumpUntil([&] { return bar->GetStatusLine() == line(3); })) << bar->GetStatusLine();

    const std::string bodies[] = { Word(57) + std::string(16, '\x7f'), Word(-1), std::string(3, '\x05'),
        Word(0) };
    const int shown[] = { 57, 57, 57, 0 };
    for (size_t i = 0; i < std::size(bodies); ++i) {
        // Each followed by a notification known to nobody, only stamped:
        // once it is, the one before has been handled.
        const uint32_t marker = 299990 + static_cast<uint32_t>(i);
        ASSERT_TRUE(server.Push(211242, bodies[i]));
        ASSERT_TRUE(server.Push(marker, ""));
        ASSERT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == marker; }));
        EXPECT_EQ(bar->GetStatusLine(), line(shown[i])) << i;
    }
}

// A looker-on the lobby announces at a chair the table does not have is
// left out; the next one is taken.
TEST_F(FriendGameSeated, ALookerOnOfNoChairIsLeftOut)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    frame::PlayerRecord stray;
    stray.SetUserId(30001);
    stray.SetTableNo(options.tableNo);
    stray.SetChair(8);
    stray.SetLookOn(1);
    frame::PlayerRecord watcher = stray;
    watcher.SetUserId(30002);
    watcher.SetChair(1);
    auto sent = std::async(std::launch::async, [&] {
        return lobby->SendLookerJoined(stray) && lobby->SendLookerJoined(watcher);
    });
    ASSERT_TRUE(PumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(app->GetTableInfo().LookOnCount(), 1);
    EXPECT_EQ(app->FindPlayer(30001), nullptr);
    EXPECT_NE(app->FindPlayer(30002), nullptr);
}


// The seated client's table as the server's seat records leave it: the own
// chair, who sits where, and how many sit and watch.
struct SeatsHeld {
    int ownChair = 0;
    std::vector<int> seats; // the user at each of the eight seat records
    int players = 0;
    int lookers = 0;
    bool operator==(const SeatsHeld&) const = default;
};

class SeatedTable : public FriendGameSeated {
protected:
    void SetUp() override
    {
        FriendGameSeated::SetUp();
        m_state.emplace("XDG_STATE_HOME", (m_dir / "state").string());
    }
    void TearDown() override
    {
        FriendGameSeated::TearDown();
        m_x11Video.reset();
        m_state.reset();
    }
    // The client seated on the X display the screen reads, its boxes real
    // windows there; why not, when it cannot be (the test skips).
    std::optional<std::string> SeatOnTheScreen(const clienttest::ScreenBoxes& screen)
    {
        if (!screen.Connected())
            return "no X display (the test runs under xvfb-run)";
        m_x11Video.emplace("SDL_VIDEODRIVER", "x11");
        if (!Seat())
            return "no video driver";
        platform::SetMessageBoxAnswer(std::nullopt);
        return std::nullopt;
    }
    // Lines of the client's library log that hold the text, over every
    // day's file (a run may cross midnight).
    size_t LoggedLines(const std::string& part) const
    {
        size_t n = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_dir / "state" / "kbzn", error)) {
            const std::string log = testsupport::ReadWholeFile(entry.path());
            for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
                ++n;
        }
        return n;
    }
    // The client let in as a looker-on at its chair, the table's state
    // come.
    bool SeatLookingOn()
    {
        std::string state(table::FriendTableState::kWireSize, '\0');
        game::FriendGameData().GetTableState().Write(
            std::span(reinterpret_cast<uint8_t*>(state.data()), state.size()));
        server.SetReply(200110, { .code = 210210, .body = state });
        options.lookOn = 1;
        if (!Seat())
            return false;
        Deliver({});
        return true;
    }
    SeatsHeld Held() const
    {
        SeatsHeld held { app->GetChair(), {}, app->GetTableInfo().PlayerCount(), 0 };
        for (int chair = 0; chair < frame::FrameRecordStore::kSeats; ++chair)
            held.seats.push_back(app->GetSeatPlayer(chair)->UserId());
        for (int slot = 0; slot < frame::FrameRecordStore::kLookOnSlots; ++slot)
            held.lookers += app->GetLookOnPlayer(slot)->UserId() != 0 ? 1 : 0;
        return held;
    }
    // One seat record of the table.
    std::string SeatRecord(int userId, int chair) const
    {
        frame::VizeRidavuRecord wire;
        wire.SetUserId(userId);
        wire.SetChair(chair);
        wire.SetTableNo(options.tableNo);
        return std::string(wire.Bytes().begin(), wire.Bytes().end());
    }
    // 211028: the users by chair, their records after the head.
    std::string SeatList(const std::vector<int>& users) const
    {
        std::string body(64, '\0');
        body.replace(4, 4, Word(options.tableNo));
        body.replace(8, 4, Word(static_cast<int32_t>(users.size())));
        for (size_t i = 0; i < users.size() && i < 8; ++i)
            body.replace(12 + 4 * i, 4, Word(users[i]));
        for (size_t i = 0; i < users.size(); ++i)
            body += SeatRecord(users[i], static_cast<int>(i));
        return body;
    }
    // 211028 whose id list and records name different users at a chair.
    std::string SeatListWithRecords(const std::vector<int>& ids, const std::vector<int>& records) const
    {
        std::string body = SeatList(ids);
        for (size_t i = 0; i < records.size(); ++i)
            body.replace(64 + i * frame::VizeRidavuRecord::kSize, frame::VizeRidavuRecord::kSize,
                SeatRecord(records[i], static_cast<int>(i)));
        return body;
    }
    // 211700: the own chair and the records, each at its own chair.
    std::string ChairList(int ownChair, const std::vector<std::pair<int, int>>& usersAtChairs) const
    {
        std::string body(68, '\0');
        body.replace(8, 4, Word(options.tableNo));
        body.replace(12, 4, Word(ownChair));
        body.replace(16, 4, Word(static_cast<int32_t>(usersAtChairs.size())));
        for (const auto& [user, chair] : usersAtChairs)
            body += SeatRecord(user, chair);
        return body;
    }
    // Sends the records and waits until the client has handled them.
    void Deliver(const std::vector<std::pair<uint32_t, std::string>>& records)
    {
        for (const auto& [id, body] : records)
            ASSERT_TRUE(server.Push(id, body));
        ASSERT_TRUE(server.Push(211300, ""));
        ASSERT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211300; }));
        // The next wait needs a new stamp.
        ASSERT_TRUE(server.Push(211301, ""));
        ASSERT_TRUE(PumpUntil([&] { return app->GetNotifyHandler()->GetLastId() == 211301; }));
    }
    std::string Chat() const
    {
        auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
        return pane && pane->GetChatBox() ? frameuitest::PlainText(*pane->GetChatBox()->GetView()) : std::string();
    }

private:
    std::optional<ScopedEnv> m_state; // the client's log, in the test's directory
    std::optional<ScopedEnv> m_x11Video; // the screen's tests: SDL on X, whatever the suite runs with
};

// Seat lists (211028, 211700) that would move the own player off the
// table's four chairs are refused whole; a list that keeps him at the
// table is taken for the table's chairs only.
TEST_F(SeatedTable, AListThatMovesTheOwnPlayerOffTheTableIsRefused)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    const int own = options.userId;
    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const Case cases[] = {
        { "211028: the own user fifth of five", 211028, SeatList({ 10002, 10003, 10004, 10005, own }) },
        { "211028: the own user sixth of eight", 211028,
            SeatList({ 10002, 10003, 10004, 10005, 10006, own, 10007, 10008 }) },
        { "211700: the own chair 4", 211700, ChairList(4, { { 10002, 0 }, { own, 4 } }) },
        { "211700: the own chair 2^31 - 1", 211700, ChairList(INT32_MAX, { { own, 2 } }) },
    };
    const SeatsHeld before = Held();
    ASSERT_EQ(before.ownChair, options.chair);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver({ { c.id, c.body } });
        EXPECT_TRUE(Held() == before) << "own chair " << app->GetChair();
    }
    // A list that keeps him at the table is taken, its four chairs only:
    // the own user moves to chair 0, and the records past the table's
    // chairs are left out.
    Deliver({ { 211028, SeatList({ own, 10003, 10004, 10005, 10006, 10007, 10008, 10009 }) } });
    EXPECT_EQ(app->GetChair(), 0);
    EXPECT_EQ(Held().seats, (std::vector<int> { own, 10003, 10004, 10005, 0, 0, 0, 0 }));
    EXPECT_EQ(app->GetTableInfo().PlayerCount(), 4);
    Deliver({ { 211700, ChairList(1, { { own, 1 }, { 10009, 6 } }) } });
    EXPECT_EQ(app->GetChair(), 1);
    EXPECT_EQ(Held().seats, (std::vector<int> { 0, own, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(app->GetTableInfo().PlayerCount(), 1);
    EXPECT_TRUE(WindowOpen());
}

// The seated player keeps his chair against every seat record that does
// not move him: a player entering at his chair, himself entering at
// another, a seat list that leaves him out or puts someone else at his
// chair, a chair list that names him twice or takes his chair away. Each
// is refused whole with one line in the log, also while a round runs.
TEST_F(SeatedTable, ARecordThatTakesTheOwnSeatIsRefused)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    const int own = options.userId;
    const int ownChair = options.chair;
    const int beside = (ownChair + 1) % 4;
    // 211700 carrying flag words for the four chairs.
    auto flagged = [](std::string body) {
        for (size_t chair = 0; chair < 4; ++chair)
            body.replace(20 + 4 * chair, 4, Word(static_cast<int32_t>(0x10 + chair)));
        return body;
    };
    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const Case cases[] = {
        { "211011: another user at the own chair", 211011, SeatRecord(10077, ownChair) },
        { "211011: the own user at another chair", 211011, SeatRecord(own, beside) },
        { "211011: the own user at an empty chair", 211011, SeatRecord(own, 0) },
        { "211028: four others, the own user left out", 211028, SeatList({ 10002, 10003, 10004, 10005 }) },
        { "211028: the own user's id over another's record", 211028,
            SeatListWithRecords({ 10002, 10003, own, 10005 }, { 10002, 10003, 10077, 10005 }) },
        { "211028: the own user listed twice", 211028, SeatList({ own, 10003, own, 10005 }) },
        { "211700: no own chair", 211700, flagged(ChairList(-1, { { 10002, 0 }, { own, ownChair } })) },
        { "211700: the own chair another user's", 211700,
            flagged(ChairList(ownChair, { { own, 0 }, { 10077, ownChair } })) },
        { "211700: the own user at two chairs", 211700, flagged(ChairList(1, { { own, 1 }, { own, 3 } })) },
        { "211700: the own user left out", 211700, flagged(ChairList(1, { { 10002, 0 }, { 10003, 1 } })) },
    };
    auto chairFlags = [&] {
        std::vector<int> flags;
        for (int chair = 0; chair < 4; ++chair)
            flags.push_back(app->GetGameData().GetChairFlags(chair));
        return flags;
    };
    const SeatsHeld before = Held();
    const std::vector<int> flagsBefore = chairFlags();
    ASSERT_EQ(before.seats[static_cast<size_t>(ownChair)], own);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logged = "notification " + std::to_string(c.id) + ":";
        const size_t lines = LoggedLines(logged);
        Deliver({ { c.id, c.body } });
        EXPECT_TRUE(Held() == before) << "own chair " << app->GetChair();
        EXPECT_EQ(chairFlags(), flagsBefore);
        EXPECT_EQ(LoggedLines(logged), lines + 1);
    }

    // While he plays, a chair list without his chair does not deal his hand
    // face down: the round keeps him at his chair.
    const testsupport::Body start = friendtest::StartOf();
    Deliver({ { 211040, std::string(start.Bytes().begin(), start.Bytes().end()) } });
    ASSERT_TRUE(app->IsInGame());
    const SeatsHeld playing = Held();
    Deliver({ { 211700, ChairList(-1, { { 10002, 0 }, { own, ownChair } }) } });
    EXPECT_TRUE(Held() == playing);

    // Records that keep him at his chair are taken: a player entering
    // beside him, the own user at his own chair.
    const std::vector<uint8_t> result = friendtest::ResultBody(1);
    Deliver({ { 211080, std::string(result.begin(), result.end()) } });
    ASSERT_FALSE(app->IsInGame());
    Deliver({ { 211011, SeatRecord(10077, 0) }, { 211011, SeatRecord(own, ownChair) } });
    EXPECT_EQ(app->GetSeatPlayer(0)->UserId(), 10077);
    EXPECT_EQ(app->GetSeatPlayer(ownChair)->UserId(), own);
    EXPECT_EQ(app->GetChair(), ownChair);
    EXPECT_TRUE(WindowOpen());
}

// A player leaving the own chair (211010), the agreed word set or not,
// takes the own record off the table, and the client plays on from that
// chair: nobody else is seated there, neither by a player entering nor by
// a seat list, each refused with one line in the log. The own user
// entering at it sits again.
TEST_F(SeatedTable, TheOwnChairLeftByALeaveNoticeSeatsNobodyElse)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    const int own = options.userId;
    const int ownChair = options.chair;
    const int beside = (ownChair + 1) % 4;
    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const Case cases[] = {
        { "211011: another user at the own chair", 211011, SeatRecord(10077, ownChair) },
        { "211028: four others, the own user left out", 211028, SeatList({ 10002, 10003, 10004, 10005 }) },
        { "211028: another user's record at the own chair", 211028,
            SeatListWithRecords({ 10002, 10003, own, 10005 }, { 10002, 10003, 10077, 10005 }) },
        { "211700: the own chair another user's", 211700, ChairList(ownChair, { { 10077, ownChair } }) },
        { "211700: no own chair", 211700, ChairList(-1, { { 10077, ownChair } }) },
    };
    for (const int agreed : { 0, 1 }) {
        SCOPED_TRACE(agreed);
        std::string left(36, '\0');
        left.replace(0, 4, Word(own));
        left.replace(4, 4, Word(ownChair));
        left.replace(28, 4, Word(options.tableNo));
        left.replace(32, 4, Word(agreed));
        Deliver({ { 211010, left } });
        const SeatsHeld vacated = Held();
        ASSERT_EQ(vacated.seats[static_cast<size_t>(ownChair)], 0) << "the leave notice clears the own seat";
        ASSERT_EQ(vacated.ownChair, ownChair);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string logged = "notification " + std::to_string(c.id) + ":";
            const size_t lines = LoggedLines(logged);
            Deliver({ { c.id, c.body } });
            EXPECT_TRUE(Held() == vacated) << "chair " << ownChair << " seats "
                                           << app->GetSeatPlayer(ownChair)->UserId();
            EXPECT_EQ(LoggedLines(logged), lines + 1);
        }
        // A player beside him is taken; the own user entering at his chair
        // sits in it again.
        Deliver({ { 211011, SeatRecord(10077 + agreed, beside) }, { 211011, SeatRecord(own, ownChair) } });
        EXPECT_EQ(app->GetSeatPlayer(beside)->UserId(), 10077 + agreed);
        EXPECT_EQ(app->GetSeatPlayer(ownChair)->UserId(), own);
        EXPECT_EQ(app->GetChair(), ownChair);
    }
    EXPECT_TRUE(WindowOpen());
}

// A looker-on stays one whatever a seat list says: a 211028 naming him at
// a chair (in its id list or as a chair's record) or a 211700 with his
// record at a chair is refused whole with one line in the log. Lists that
// leave him out are taken, and he watches on.
TEST_F(SeatedTable, ALookerOnIsSeatedByNoList)
{
    if (!SeatLookingOn())
        GTEST_SKIP() << "no video driver";
    const int own = options.userId;
    const int watched = options.chair;
    const int player = own + 1; // the lobby's player at the watched chair
    const int elsewhere = (watched + 1) % 4;
    std::vector<int> ids { 10002, 10003, 10004, 10005 };
    ids[static_cast<size_t>(watched)] = player;
    std::vector<int> ownListed = ids;
    ownListed[static_cast<size_t>(elsewhere)] = own;
    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const Case cases[] = {
        { "211028: the own user listed at a chair", 211028, SeatList(ownListed) },
        { "211028: the own user's record under another's id", 211028, SeatListWithRecords(ids, ownListed) },
        { "211700: the own user's record at another chair", 211700,
            ChairList(watched, { { own, elsewhere }, { player, watched } }) },
        { "211700: the own user's record at the watched chair", 211700, ChairList(watched, { { own, watched } }) },
    };
    const SeatsHeld before = Held();
    ASSERT_TRUE(app->IsLookOn());
    ASSERT_EQ(before.lookers, 1);
    ASSERT_EQ(before.ownChair, watched);
    ASSERT_EQ(before.seats[static_cast<size_t>(watched)], player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string logged = "notification " + std::to_string(c.id) + ":";
        const size_t lines = LoggedLines(logged);
        Deliver({ { c.id, c.body } });
        EXPECT_TRUE(Held() == before) << "own chair " << app->GetChair() << ", own user seated "
                                      << app->IsSeatedUser(own);
        EXPECT_EQ(LoggedLines(logged), lines + 1);
    }
    Deliver({ { 211028, SeatList(ids) } });
    EXPECT_EQ(Held().seats, (std::vector<int> { ids[0], ids[1], ids[2], ids[3], 0, 0, 0, 0 }));
    EXPECT_EQ(app->GetChair(), watched);
    Deliver({ { 211700, ChairList(elsewhere, { { player, elsewhere } }) } });
    EXPECT_EQ(app->GetChair(), elsewhere);
    EXPECT_EQ(app->GetSeatPlayer(elsewhere)->UserId(), player);
    EXPECT_FALSE(app->IsSeatedUser(own));
    EXPECT_TRUE(app->IsLookOnUser(own));
    EXPECT_EQ(Held().lookers, 1);
    EXPECT_TRUE(WindowOpen());
}

// The player a looker-on watches leaves: the looker-on is told who, though
// the leave clears the record the name comes from.
TEST_F(SeatedTable, ALookerOnIsToldWhoseLeaveEndsHisWatch)
{
    if (!SeatLookingOn())
        GTEST_SKIP() << "no video driver";
    const int watched = options.chair;
    const frame::PlayerRecord& player = *app->GetSeatPlayer(watched);
    const std::string name = app->GetChairDisplayName(watched);
    ASSERT_NE(player.UserId(), 0);
    ASSERT_FALSE(name.empty());
    std::string left(36, '\0');
    left.replace(0, 4, Word(player.UserId()));
    left.replace(4, 4, Word(watched));
    left.replace(28, 4, Word(options.tableNo));
    app->log.clear();
    Deliver({ { 211010, left } });
    EXPECT_EQ(app->GetSeatPlayer(watched)->UserId(), 0);
    std::vector<std::string> notices;
    for (const std::string& line : app->log)
        if (line.rfind("notice ", 0) == 0)
            notices.push_back(line);
    EXPECT_EQ(notices, std::vector<std::string> { "notice |" + name + " 已经离开，旁观结束。" });
}

// 211020 (a looker-on left) takes only a looker-on's record: one naming
// the own seated player or another seated player changes nothing, one
// naming a looker-on takes him off the list.
TEST_F(SeatedTable, ALookerOnLeavingActsOnlyOnALookerOn)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    frame::PlayerRecord watcher;
    watcher.SetUserId(30002);
    watcher.SetTableNo(options.tableNo);
    watcher.SetChair(1);
    watcher.SetLookOn(1);
    auto sent = std::async(std::launch::async, [&] { return lobby->SendLookerJoined(watcher); });
    ASSERT_TRUE(PumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    ASSERT_TRUE(sent.get());
    const SeatsHeld before = Held();
    ASSERT_EQ(before.lookers, 1);
    ASSERT_EQ(before.seats[static_cast<size_t>(options.chair)], options.userId);
    for (const int seated : { options.userId, options.userId + 1 }) {
        SCOPED_TRACE(seated);
        Deliver({ { 211020, Word(seated) } });
        EXPECT_TRUE(Held() == before);
        EXPECT_EQ(app->GetChairName(app->GetChair()), "玩家" + std::to_string(options.userId));
    }
    Deliver({ { 211020, Word(30002) } });
    EXPECT_EQ(app->FindPlayer(30002), nullptr);
    EXPECT_EQ(Held().seats, before.seats);
}

// The lobby's looker-on list naming the seated own user, as its init data
// or as a looker joining, lists him once: as the seated player.
TEST_F(SeatedTable, TheLobbyNamingTheSeatedUserAsALookerOnListsHimOnce)
{
    frame::HallInitGame init = tools::StandInLobby(platform::DesktopChannel::Desktop(), options).DefaultInitGame();
    frame::PlayerRecord ownAsLooker = init.seated.front();
    ASSERT_EQ(ownAsLooker.UserId(), options.userId);
    ownAsLooker.SetLookOn(1);
    frame::PlayerRecord watcher = ownAsLooker;
    watcher.SetUserId(30002);
    init.lookers = { ownAsLooker, watcher };
    if (!Launch(init))
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(PumpUntil([&] { return Requested(200110); }));
    EXPECT_EQ(Held().lookers, 1);
    EXPECT_EQ(app->GetTableInfo().LookOnCount(), 1);
    EXPECT_NE(app->FindPlayer(30002), nullptr);

    auto sent = std::async(std::launch::async, [&] { return lobby->SendLookerJoined(ownAsLooker); });
    ASSERT_TRUE(PumpUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    sent.get();
    Deliver({});
    EXPECT_EQ(Held().lookers, 1);
    EXPECT_EQ(app->GetTableInfo().LookOnCount(), 1);
    // A looker's departure naming him leaves him seated.
    Deliver({ { 211020, Word(options.userId) } });
    EXPECT_EQ(app->GetSeatPlayer(options.chair)->UserId(), options.userId);
}

// Chat lines whose text ends in a lone lead byte (its second byte never
// came, at the body's end or before its zero) end where they should: the
// next line starts a line of its own.
TEST_F(SeatedTable, AChatLineEndingInALoneLeadByteKeepsItsEnd)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* pane = dynamic_cast<frame::SubSystem*>(app->GetSystemPane());
    ASSERT_NE(pane, nullptr);
    if (!pane->GetChatBox())
        GTEST_SKIP() << "no chat box without the skin";
    const int other = options.userId + 1;
    auto seatLine = [&](const std::string& text) {
        std::string body(48, '\0');
        body.replace(0, 4, Word(other));
        body.replace(12, 4, Word((options.chair + 1) % 4));
        return body + text;
    };
    Deliver({ { 201210, seatLine("first\xD6") }, { 201210, seatLine(std::string("second\xD6", 7) + '\0') },
        { 201210, seatLine("third") } });
    // The plain text shows each line's end as "\\n".
    const std::string chat = Chat();
    for (const char* line : { "first\\n", "second\\n", "third\\n" })
        EXPECT_NE(chat.find(std::string("说: ") + line), std::string::npos) << line << " in " << chat;
}

// The score tab's running total is the sum of the rounds, whatever the
// rounds before it held: a total that fits is shown as it is, after an
// earlier round's change went to the end of the 32-bit range.
TEST_F(SeatedTable, TheScoreTabsTotalIsTheSumOfItsRounds)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    const size_t own = static_cast<size_t>(options.chair);
    const testsupport::Body start = friendtest::StartOf();
    for (const int32_t change : { -24629833, INT32_MIN, INT32_MAX }) {
        table::FriendResultInfo result;
        table::FriendResultInfo::Read(friendtest::ResultBody(1), result);
        result.base.scoreChange[own] = change;
        std::string body(table::FriendResultInfo::kWireSize, '\0');
        result.Write(std::span(reinterpret_cast<uint8_t*>(body.data()), body.size()));
        Deliver({ { 211040, std::string(start.Bytes().begin(), start.Bytes().end()) },
            { 211080, body } });
    }
    ASSERT_EQ(app->GetScoreHistory().RoundCount(), 3);
    const frame::ScoreTable table = frame::AdvertBar::BuildScoreTable();
    const std::string name = app->GetChairName(options.chair);
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const auto& r) { return r.name == name; });
    ASSERT_NE(row, table.rows.end());
    EXPECT_EQ(row->cells, (std::vector<std::string> { "-24629834", "2147483647", "-2147483648", "-24629833" }));
}

// A server box (210530) of any size is shown as a box takes it: its
// beginning with "…" at the cut, no larger whatever came, and the round
// that follows is played behind it.
TEST_F(SeatedTable, AnOversizedServerBoxIsShownCutAndTheTablePlaysOn)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    std::string lines;
    for (int n = 1; n <= 20000; ++n)
        lines += "第" + std::to_string(n) + "行\r\n";
    std::string chinese;
    while (chinese.size() < 4 * 1024 * 1024)
        chinese += "服务器通知：本桌将在十分钟后维护。";
    const testsupport::Body start = friendtest::StartOf();
    const std::string round(start.Bytes().begin(), start.Bytes().end());
    const std::vector<uint8_t> resultBytes = friendtest::ResultBody(1);
    const std::string result(resultBytes.begin(), resultBytes.end());
    int rounds = 0;
    for (const std::string* text : { &lines, &chinese }) {
        SCOPED_TRACE(text->size());
        platform::TakeMessageBoxLog();
        Deliver({ { 210530, *text }, { 211040, round }, { 211080, result } });
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& shown = boxes[0].text;
        EXPECT_LE(shown.size(), platform::kMessageBoxTextBytes);
        ASSERT_GT(shown.size(), std::string("…").size());
        const std::string kept = shown.substr(0, shown.size() - std::string("…").size());
        EXPECT_EQ(shown.substr(kept.size()), "…");
        EXPECT_EQ(text->compare(0, kept.size(), kept), 0) << "not the text's beginning: " << kept;
        EXPECT_EQ(app->GetScoreHistory().RoundCount(), ++rounds) << "the round after the box was not played";
    }
    EXPECT_TRUE(WindowOpen());
}

// On a real screen (under xvfb-run; skipped without a display) the server's
// boxes stand one at a time, each once the one before it is answered. A
// text whose wrapped lines pass the box's sixteen with blank lines at the
// bound is shown cut after its last line with text, as the first box and
// after another, and the boxes after it are shown as well.
TEST_F(SeatedTable, OnAScreenABoxWrappedPastItsLinesIsShownAndSoAreTheBoxesAfterIt)
{
    clienttest::ScreenBoxes screen;
    if (const std::optional<std::string> why = SeatOnTheScreen(screen))
        GTEST_SKIP() << *why;
    // A line the box wraps, fifteen blank lines, and a line past the bound.
    auto pastTheBound = [](const std::string& piece, const char* blank) {
        std::string text;
        for (int n = 0; n < 100; ++n)
            text += piece;
        for (int n = 0; n < 15; ++n)
            text += blank;
        return text + "tail";
    };
    // What the box on the screen says, once the one answered before it is
    // gone; it is answered in turn.
    unsigned long answered = 0;
    auto answer = [&]() -> std::string {
        std::vector<unsigned long> shown;
        if (!PumpUntil([&] { return (shown = screen.Shown()).size() == 1 && shown[0] != answered; }))
            return "no box, " + std::to_string(shown.size()) + " on the screen";
        answered = shown[0];
        const std::string said = screen.Text(answered);
        screen.PressEnter(answered);
        return said;
    };
    // Once no box is on the screen, a later one may have the number of one
    // answered before.
    auto noneLeft = [&] {
        answered = 0;
        return PumpUntil([&] { return screen.Shown().empty(); });
    };
    // The text shown of a line of the piece, cut.
    auto cut = [](const std::string& piece, const std::string& said) {
        const std::string mark = platform::Gbk::ToUtf8("…");
        const std::string utf8 = platform::Gbk::ToUtf8(piece);
        bool whole = said.size() > mark.size() + utf8.size() && said.ends_with(mark);
        for (size_t at = 0; whole && at + mark.size() < said.size(); at += utf8.size())
            whole = said.compare(at, utf8.size(), utf8) == 0;
        return whole;
    };

    // After another box, shown once that one is answered.
    Deliver({ { 210530, "第一条通知" }, { 210530, pastTheBound("服", "\r\n") }, { 210530, "第三条通知" } });
    ASSERT_EQ(answer(), platform::Gbk::ToUtf8("第一条通知"));
    const std::string cutAfter = answer();
    ASSERT_TRUE(cut("服", cutAfter)) << cutAfter;
    ASSERT_EQ(answer(), platform::Gbk::ToUtf8("第三条通知"));
    ASSERT_TRUE(noneLeft()) << "a box stayed on the screen";

    // The first box, shown as the server's message comes.
    Deliver({ { 210530, pastTheBound("W", "\n") }, { 210530, "第二条通知" } });
    const std::string cutFirst = answer();
    ASSERT_TRUE(cut("W", cutFirst)) << cutFirst;
    ASSERT_EQ(answer(), platform::Gbk::ToUtf8("第二条通知"));
    ASSERT_TRUE(noneLeft()) << "a box stayed on the screen";
    EXPECT_TRUE(WindowOpen());
}

// On a real screen, the main window going with a server box up takes the
// box (unanswered), and the text waiting is never shown.
TEST_F(SeatedTable, OnAScreenTheMainWindowGoingEndsTheServerBoxesWaiting)
{
    clienttest::ScreenBoxes screen;
    if (const std::optional<std::string> why = SeatOnTheScreen(screen))
        GTEST_SKIP() << *why;
    Deliver({ { 210530, "第四条通知" }, { 210530, "第五条通知" } });
    ASSERT_TRUE(PumpUntil([&] { return screen.Shown().size() == 1; })) << "no box on the screen";
    testing::internal::CaptureStderr();
    app->GetMainWindow()->GetWindow().Destroy();
    const bool gone = PumpUntil([] { return platform::OpenMessageBoxCount() == 0; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find(platform::Gbk::ToUtf8("第五条通知")), std::string::npos) << said;
    EXPECT_NE(said.find(platform::Gbk::ToUtf8("message box answered [KbZn]: 第四条通知 -> 0")), std::string::npos)
        << said;
    EXPECT_TRUE(gone) << "a box outlived the main window";
}

// On a real screen, a server box that cannot be opened (its display turns
// the connection away) is answered 0 while the main window stays: the box
// waiting after it is shown all the same.
TEST_F(SeatedTable, OnAScreenABoxThatCannotBeOpenedGivesTheBoxWaitingItsTurn)
{
    clienttest::ScreenBoxes screen;
    if (const std::optional<std::string> why = SeatOnTheScreen(screen))
        GTEST_SKIP() << *why;
    // The second is opened as the first is answered, with the third waiting.
    Deliver({ { 210530, "第六条通知" }, { 210530, "第七条通知" }, { 210530, "第八条通知" } });
    std::vector<unsigned long> shown;
    ASSERT_TRUE(PumpUntil([&] { return (shown = screen.Shown()).size() == 1; })) << "no box on the screen";
    const unsigned long first = shown[0];
    ASSERT_EQ(screen.Text(first), platform::Gbk::ToUtf8("第六条通知"));

    clienttest::RefusedDisplay refused;
    testing::internal::CaptureStderr();
    screen.PressEnter(first);
    // The next box on the screen, or none open once the refusal is used
    // (the second box's opening and whatever follows it run within the
    // first one's answer).
    const bool settled = PumpUntil([&] {
        shown = screen.Shown();
        return (shown.size() == 1 && shown[0] != first) || (refused.Used() && platform::OpenMessageBoxCount() == 0);
    });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(said.find(platform::Gbk::ToUtf8("message box not shown (no display) [KbZn]: 第七条通知 -> 0")),
        std::string::npos)
        << said;
    ASSERT_TRUE(settled) << "no box came, and one is still open: " << said;
    ASSERT_TRUE(shown.size() == 1 && shown[0] != first) << "the box waiting was not shown: " << said;
    EXPECT_EQ(screen.Text(shown[0]), platform::Gbk::ToUtf8("第八条通知"));
    screen.PressEnter(shown[0]);
    EXPECT_TRUE(PumpUntil([&] { return screen.Shown().empty(); })) << "a box stayed on the screen";
    EXPECT_TRUE(WindowOpen());
}

// A round's result is taken once, for the round that runs: one before any
// round started or repeated for a round already settled is refused with a
// line in the log, and settles nothing again, neither the scores nor the
// next round.
TEST_F(SeatedTable, AResultWithoutARunningRoundIsRefused)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    const std::vector<uint8_t> resultBytes = friendtest::ResultBody(1);
    const std::string result(resultBytes.begin(), resultBytes.end());
    const testsupport::Body startBytes = friendtest::StartOf();
    const std::string start(startBytes.Bytes().begin(), startBytes.Bytes().end());
    const std::string logged = "notification 211080:";
    const size_t lines = LoggedLines(logged);

    Deliver({ { 211080, result } });
    EXPECT_EQ(app->GetScoreHistory().RoundCount(), 0);
    EXPECT_EQ(LoggedLines(logged), lines + 1);

    Deliver({ { 211040, start }, { 211080, result }, { 211080, result } });
    EXPECT_EQ(app->GetScoreHistory().RoundCount(), 1);
    EXPECT_EQ(LoggedLines(logged), lines + 2);
    EXPECT_FALSE(app->IsInGame());

    // The next round runs until its own result.
    Deliver({ { 211040, start } });
    EXPECT_TRUE(app->IsInGame());
    Deliver({ { 211080, result } });
    EXPECT_EQ(app->GetScoreHistory().RoundCount(), 2);
    EXPECT_FALSE(app->IsInGame());
    EXPECT_EQ(LoggedLines(logged), lines + 2);
}

// What the seated client's views show of the numbers the server sends: the
// table state (the base score and silver the info box and the round's line
// show, the banker the deal starts from), the score history (the result
// box's round), the award marquee and the player detail panel.
struct NumbersShown {
    std::vector<uint8_t> state;
    int64_t rounds = 0;
    size_t awardsWaiting = 0;
    size_t awardShown = 0;
    int detailUser = 0;
    bool operator==(const NumbersShown&) const = default;
};

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Each number a view would format lies within what the view shows, and a
// rate is made of counts that are not negative: a record naming one
// outside is refused whole, and the views stay as they were.
TEST_F(SeatedTable, NumbersNoViewCanShowAreRefused)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* view = dynamic_cast<game::FriendTableView*>(app->GetTableView());
    ASSERT_NE(view, nullptr);
    auto shown = [&] {
        return NumbersShown { app->GetGameData().TableStateBytes(), app->GetScoreHistory().RoundCount(),
            view->GetMarquee().GetWaiting(), view->GetMarquee().GetCurrent().size(), app->GetDetailPanelUserId() };
    };
    auto start = [](const std::function<void(table::FriendStartInfo&)>& spoil) {
        table::FriendStartInfo info;
        table::FriendStartInfo::Read(friendtest::StartBody(2, 1, 100, 5, 27), info);
        spoil(info);
        std::vector<uint8_t> body(table::FriendStartInfo::kWireSize);
        info.Write(body);
        return Text(body);
    };
    auto state = [](const std::function<void(table::FriendTableState&)>& spoil) {
        table::FriendTableState s = friendtest::RunningState(1, 1, 100, 2);
        s.header.roundCount = 2;
        spoil(s);
        return Text(friendtest::Bytes(s));
    };
    auto result = [](const std::function<void(table::FriendResultInfo&)>& spoil) {
        table::FriendResultInfo r;
        table::FriendResultInfo::Read(friendtest::ResultBody(1), r);
        spoil(r);
        std::vector<uint8_t> body(table::FriendResultInfo::kWireSize);
        r.Write(body);
        return Text(body);
    };
    auto award = [](size_t countAt, const std::vector<std::pair<size_t, int32_t>>& words) {
        std::string body(countAt == 32 ? 36 : 48, '\0');
        body.replace(countAt == 32 ? 0 : 4, 4, "赢家");
        for (const auto& [at, value] : words)
            body.replace(at, 4, Word(value));
        return body;
    };
    auto matchPlayer = [](int lost) {
        std::string body(frame::MatchPlayerDetail::kSize, '\0');
        body.replace(0, 4, Word(10002));
        body.replace(80, 4, Word(1));
        body.replace(84, 4, Word(lost));
        return body;
    };
    struct Case {
        const char* what;
        uint32_t id;
        std::string body;
    };
    const Case cases[] = {
        { "a base score of 2^31 - 1", 211040, start([](auto& i) { i.baseScore = INT32_MAX; }) },
        { "a base silver of -1", 211040, start([](auto& i) { i.baseSilver = -1; }) },
        { "banker -1 in round 2", 211040, start([](auto& i) { i.banker = -1; }) },
        { "a table state's base score of -2^31", 211160, state([](auto& s) { s.header.baseScore = INT32_MIN; }) },
        { "a table state's banker -1 in round 2", 211160, state([](auto& s) { s.header.banker = -1; }) },
        { "the next round's base score -2^31", 211080, result([](auto& r) { r.baseAmount = INT32_MIN; }) },
        { "the next round's base silver 2^31 - 1", 211080,
            result([](auto& r) { r.base.baseSilverRecomputed = INT32_MAX; }) },
        { "a win streak of -2^31", 404000, award(32, { { 32, INT32_MIN } }) },
        { "a win streak of 0", 404000, award(32, { { 32, 0 } }) },
        { "a bonus award of -5 bonuses", 406001, award(36, { { 36, -5 }, { 40, 100 }, { 44, 1 } }) },
        { "a rounds award of -100 silver", 406004, award(36, { { 36, 10 }, { 40, -100 }, { 44, 1 } }) },
        { "a rounds award of 2^31 - 1 double rounds", 406004, award(36, { { 36, 10 }, { 40, 100 }, { 44, INT32_MAX } }) },
        { "a match player who lost -4", 211241, matchPlayer(-4) },
    };
    const NumbersShown before = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver({ { c.id, c.body } });
        EXPECT_TRUE(shown() == before);
    }
    // The same records with numbers the views show are taken.
    Deliver({ { 404000, award(32, { { 32, 5 } }) }, { 406004, award(36, { { 36, 10 }, { 40, 100 }, { 44, 1 } }) },
        { 211241, matchPlayer(4) }, { 211040, start([](auto&) {}) } });
    EXPECT_EQ(view->GetMarquee().GetCurrent().size() + view->GetMarquee().GetWaiting() > 1, true);
    EXPECT_EQ(app->GetDetailPanelUserId(), 10002);
    EXPECT_EQ(app->GetGameData().GetTableState().header.roundCount, 2);
    Deliver({ { 211080, result([](auto&) {}) } });
    EXPECT_EQ(app->GetScoreHistory().RoundCount(), before.rounds + 1);
}

// The award marquee keeps a reader's worth of lines waiting: a flood of
// awards leaves the newest waiting, the oldest dropped.
TEST_F(SeatedTable, TheAwardMarqueeKeepsAReadersWorthOfLines)
{
    if (!Seat())
        GTEST_SKIP() << "no video driver";
    auto* view = dynamic_cast<game::FriendTableView*>(app->GetTableView());
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<uint32_t, std::string>> awards;
    for (int i = 1; i <= 1000; ++i) {
        std::string body(36, '\0');
        body.replace(0, 4, "赢家");
        body.replace(32, 4, Word(i));
        awards.emplace_back(404000, body);
    }
    Deliver(awards);
    const game::AwardMarquee& marquee = view->GetMarquee();
    EXPECT_EQ(marquee.GetWaiting(), game::kMarqueeWaitingMax);
    // The line that scrolls is the first; the last one pushed waits.
    auto rounds = [](const game::MarqueeLine& line) {
        std::string all;
        for (const game::MarqueeSegment& segment : line)
            all += segment.text;
        return all;
    };
    EXPECT_NE(rounds(marquee.GetCurrent()).find(" 1 "), std::string::npos) << rounds(marquee.GetCurrent());
}

// The lobby's argument seating the player, or the chair a looker-on
// watches, outside the table's four chairs gives the client no place: its
// init data is refused and the client ends without entering.
TEST_F(SeatedTable, ALobbyChairOutsideTheTableIsRefused)
{
    for (const int lookOn : { 0, 1 }) {
        SCOPED_TRACE(lookOn ? "looker-on" : "player");
        options.chair = 4;
        options.lookOn = lookOn;
        if (!Launch())
            GTEST_SKIP() << "no video driver";
        EXPECT_TRUE(PumpUntil([&] { return Shown("游戏程序初始化失败!"); }));
        EXPECT_FALSE(Requested(200110));
        EXPECT_TRUE(PumpUntil([&] { return !WindowOpen(); })) << "the client ends";
        app->ExitInstance();
        app.reset();
        lobby.reset();
    }
}

} // namespace
