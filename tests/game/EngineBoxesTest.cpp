// The engine's own message boxes in the client as the program assembles it
// (started on a replay, so without lobby or server): a guarded module that
// faults is reported in a box of the main window while the other modules
// run on, and a handler a test installs for the engine's boxes is neither
// lost nor left behind by the main window's.

#include "game/FriendGameApp.h"

#include "engine/core/EngineMessageBox.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleBase.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "tools/testhost/TestHost.h"

#include "tests/game/AppDirs.h"
#include "tests/game/RecordingWait.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using game::FriendGameApp;

class BoxesApp : public FriendGameApp {
public:
    BoxesApp()
    {
        auto texts = std::make_shared<clienttest::WaitTexts>();
        SetWaitDisplayFactory([texts] { return std::make_unique<clienttest::RecordingWait>(texts); });
        SetFailurePauseScale(0.01);
    }
    using FriendGameApp::ExitInstance;
    using FriendGameApp::InitInstance;
};

// A module of the test's own, counting its turns; it throws in a turn while
// told to.
class CountingModule : public engine::ModuleBase {
public:
    CountingModule(int id, const char* name, bool throws)
        : m_id(id)
        , m_name(name)
        , m_throws(throws)
    {
    }
    int Init() override { return 1; }
    void Shutdown() override {}
    void Update() override
    {
        ++turns;
        DrainMessages();
        if (m_throws)
            throw std::runtime_error("the module broke");
    }
    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name; }
    int OnMessage(int, engine::MessageWord, engine::MessageWord) override { return engine::ORBITVANE_RETURN_OK; }

    int turns = 0;

private:
    int m_id;
    const char* m_name;
    bool m_throws;
};

constexpr int kFaultyId = 2001;
constexpr int kSteadyId = 2002;

// The replay start's private directories (the program's, the system's, the
// desktop data), the message boxes answered at once and written down.
class EngineBoxesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::TestHost::PreferHeadlessDrivers();
        m_dirs.emplace("kbzn_engineboxes", platform::kIdOk);
        m_dir = m_dirs->Root();
    }
    void TearDown() override { m_dirs.reset(); }

    // Started on a replay, as the program is by the replay file's type.
    bool Start(BoxesApp& app)
    {
        const fs::path replay = m_dir / "round.qhrep";
        std::ofstream(replay) << "replay";
        app.SetCommandLine("\"" + replay.string() + "\"");
        return app.InitInstance();
    }

    // Runs the program's loop until done() or the limit; false at the limit.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::TimeoutMs(60000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::MessageLoop::PumpOnce(10);
        }
        return true;
    }

    // A guarded module that faults in its first turn, and one after it.
    static std::pair<CountingModule*, CountingModule*> LoadFaultyAndSteady(engine::GameCore& core)
    {
        auto faulty = std::make_unique<CountingModule>(kFaultyId, "Faulty", true);
        auto steady = std::make_unique<CountingModule>(kSteadyId, "Steady", false);
        const std::pair<CountingModule*, CountingModule*> loaded { faulty.get(), steady.get() };
        EXPECT_EQ(core.LoadModule(std::move(faulty), true, true), engine::ORBITVANE_RETURN_OK);
        EXPECT_EQ(core.LoadModule(std::move(steady), true, true), engine::ORBITVANE_RETURN_OK);
        return loaded;
    }

    static std::vector<std::string> BoxTexts(const std::vector<platform::MessageBoxRecord>& boxes)
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    fs::path m_dir;

private:
    std::optional<testsupport::AppDirs> m_dirs;
};

// The main window's frames run the module that faults and one after it: the
// fault is the main window's box, with the module's name and the program's
// caption, once; the faulty module stays off, and the one after it and the
// engine's own modules run on.
TEST_F(EngineBoxesTest, AGuardedModuleThatFaultsIsReportedInABoxWhileTheOthersRunOn)
{
    BoxesApp app;
    if (!Start(app))
        GTEST_SKIP() << "no video driver";
    engine::GameCore& core = app.GetMainWindow()->GetCore();
    const auto [faulty, steady] = LoadFaultyAndSteady(core);
    platform::TakeMessageBoxLog();

    std::vector<platform::MessageBoxRecord> boxes;
    ASSERT_TRUE(PumpUntil([&] {
        for (auto& box : platform::TakeMessageBoxLog())
            boxes.push_back(std::move(box));
        return !boxes.empty();
    })) << "no box was shown for the fault";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "模块:<Faulty>因故障关闭!");
    EXPECT_EQ(boxes[0].caption, app.GetGameName());
    EXPECT_EQ(boxes[0].type, platform::kMbOk);

    // The frames go on without the faulty module.
    const int steadyTurns = steady->turns;
    ASSERT_TRUE(PumpUntil([&] { return steady->turns >= steadyTurns + 3; })) << "the frames stopped";
    EXPECT_EQ(faulty->turns, 1);
    EXPECT_FALSE(faulty->IsEnabled());
    for (int id = engine::MODULE_RESOURCE; id <= engine::MODULE_INPUT; ++id) {
        const engine::ModuleBase* module = core.FindModule(id);
        ASSERT_NE(module, nullptr) << id;
        EXPECT_TRUE(module->IsEnabled()) << module->GetName();
    }
    EXPECT_TRUE(platform::TakeMessageBoxLog().empty()) << "the fault was reported again";
    app.ExitInstance();
}

// On a real screen (under xvfb-run; skipped without a display) the fault's
// box stands over the main window, which takes no input meanwhile, while
// the table's frames go on behind it; the box goes with the window.
TEST_F(EngineBoxesTest, OnAScreenTheFaultsBoxStandsWhileTheTableRunsOn)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    testsupport::ScopedEnv video("SDL_VIDEODRIVER", "x11");
    platform::SetMessageBoxAnswer(std::nullopt);
    BoxesApp app;
    if (!Start(app))
        GTEST_SKIP() << "no video driver";
    engine::COrbitVaneWnd& window = *app.GetMainWindow();
    const auto [faulty, steady] = LoadFaultyAndSteady(window.GetCore());

    ASSERT_TRUE(PumpUntil([] { return platform::OpenMessageBoxCount() == 1; })) << "no box stands for the fault";
    EXPECT_FALSE(window.GetWindow().IsInputEnabled());
    const int steadyTurns = steady->turns;
    ASSERT_TRUE(PumpUntil([&] { return steady->turns >= steadyTurns + 3; })) << "the table stopped behind the box";
    EXPECT_EQ(platform::OpenMessageBoxCount(), 1u);
    EXPECT_EQ(faulty->turns, 1);

    window.GetWindow().Destroy();
    EXPECT_TRUE(PumpUntil([] { return platform::OpenMessageBoxCount() == 0; })) << "the box outlived its window";
    app.ExitInstance();
}

// A handler of the test's own: one installed before the main window is
// made comes back when the window goes; one installed while the window
// stands takes the engine's boxes until it goes, then the window's shows
// them again. No box reaches the window once it is gone.
TEST_F(EngineBoxesTest, ATestsOwnHandlerComesBackWhenTheMainWindowGoes)
{
    std::vector<std::string> outer;
    engine::MessageBoxHandlerScope outerHandler(
        [&](const engine::MessageBoxRequest& box) { outer.push_back(box.text); });
    BoxesApp app;
    if (!Start(app))
        GTEST_SKIP() << "no video driver";
    platform::TakeMessageBoxLog();

    engine::ShowEngineMessageBox({ "one", "", engine::MessageBoxIcon::None });
    EXPECT_EQ(BoxTexts(platform::TakeMessageBoxLog()), std::vector<std::string> { "one" });
    EXPECT_TRUE(outer.empty());

    {
        std::vector<std::string> inner;
        engine::MessageBoxHandlerScope innerHandler(
            [&](const engine::MessageBoxRequest& box) { inner.push_back(box.text); });
        engine::ShowEngineMessageBox({ "two", "", engine::MessageBoxIcon::None });
        EXPECT_EQ(inner, std::vector<std::string> { "two" });
        EXPECT_TRUE(platform::TakeMessageBoxLog().empty());
    }
    // The system's error box keeps its own caption and icon.
    engine::ShowEngineMessageBox({ "three", "错误", engine::MessageBoxIcon::Error });
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "three");
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_EQ(boxes[0].type, platform::kMbOk | platform::kMbIconHand);

    // The window goes before the program ends (closed by the player).
    app.GetMainWindow()->GetWindow().Destroy();
    engine::ShowEngineMessageBox({ "four", "", engine::MessageBoxIcon::None });
    EXPECT_EQ(outer, std::vector<std::string> { "four" });
    EXPECT_TRUE(platform::TakeMessageBoxLog().empty());
    app.ExitInstance();
}

} // namespace
