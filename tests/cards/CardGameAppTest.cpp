// The card layer's application: which command lines name a replay (and
// which of them switch replay mode on), the replay file type written for
// the desktop under a private data directory and read back, and the answer
// to a lost connection.

#include "cards/CardGameApp.h"

#include "engine/objects/RectObject.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/ui/GameTableView.h"
#include "platform/FileTypeRegistry.h"
#include "platform/Gbk.h"
#include "platform/Process.h"

#include "tests/frame/core/HeadlessEngine.h"
#include "tests/support/FileText.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Log = std::vector<std::string>;

using testsupport::ReadWholeFile;

using testsupport::ScopedEnv;

// Logs each confirm box as "notice <seconds> <flags> <head>|<text>", the form the network-error
// test compares against.
class RecordingView : public engine::RectObject, public frame::GameFrameCalls {
public:
    explicit RecordingView(Log& log)
        : m_log(log)
    {
    }
    void ShowConfirmBox(const std::string& text, int seconds, uint32_t flags, const std::string& head) override
    {
        m_log.push_back("notice " + std::to_string(seconds) + " " + std::to_string(flags) + " " + head + "|" + text);
    }

private:
    Log& m_log;
};

// Logs the two table calls that a lost connection is expected to make, in order.
class RecordingTable : public frame::GameTableView {
public:
    explicit RecordingTable(Log& log)
        : m_log(log)
    {
    }
    void ResetCards() override { m_log.push_back("reset cards"); }
    void OnRoundStart() override { m_log.push_back("round start"); }

private:
    Log& m_log;
};

// The main view and the table view in a headless engine, attached as the
// game's main view attaches them.
class TestApp : public cards::CardGameApp {
public:
    explicit TestApp(Log& log)
        : CardGameApp("KbZn", 21534, 1, 1)
    {
        // The engine owns both views, and the table view is added under the main view.
        m_view = m_engine.Add(std::make_unique<RecordingView>(log));
        // One object serves both roles AttachMainView asks for.
        AttachMainView(*m_view, *m_view);
        m_table = m_engine.Add(std::make_unique<RecordingTable>(log), m_view);
        AttachTableView(*m_table, m_table);
    }
    engine::RectObject* GetMainView() const override { return m_view; }

private:
    frametest::HeadlessEngine m_engine;
    RecordingView* m_view = nullptr;
    RecordingTable* m_table = nullptr;
};

class CardGameAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A per-process directory keeps parallel runs apart; removing it first clears leftovers
        // from an earlier run with the same id.
        m_dir = fs::temp_directory_path() / ("kbzn_cardapp_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "empty-bin");
        fs::create_directories(m_dir / "system");
        // The hall's directory has a space in it, which the quoted Exec line checked later must
        // survive.
        std::ofstream(m_dir / "system" / "runo.ini") << "[SYSTEM]\r\nExePath=" << (m_dir / "hall dir").string()
                                                     << "/Hall.exe\r\n";
        // No desktop tool runs here: the user's own associations stay untouched.
        m_env.emplace_back("PATH", (m_dir / "empty-bin").string());
        // Desktop entries and MIME packages go under m_dir/data, where the file-type test reads
        // them back.
        m_env.emplace_back("XDG_DATA_HOME", (m_dir / "data").string());
        m_env.emplace_back("KBZN_SYSTEM_DIR", (m_dir / "system").string());
        // The replay cases start one command line with this path, and it is not taken as the
        // replay file.
        platform::SetExecutablePath((m_dir / "bin" / "KbZn").string());
    }
    void TearDown() override
    {
        // The executable path and variables are restored before the directory is removed.
        platform::SetExecutablePath("");
        m_env.clear();
        fs::remove_all(m_dir);
    }
    std::string File(const std::string& name)
    {
        const fs::path path = m_dir / name;
        // Writing the file makes it exist, which a command line needs before it names a replay.
        std::ofstream(path) << "replay";
        return path.string();
    }

    fs::path m_dir;
    Log log;

private:
    std::deque<ScopedEnv> m_env; // never moved: each restores its variable once
};

TEST_F(CardGameAppTest, CommandLineNamesAReplayOnlyWhenTheFileExists)
{
    // A directory whose name ends in the replay extension, used to show that only a regular file
    // counts.
    fs::create_directories(m_dir / "folder.qhrep");
    const std::string self = (m_dir / "bin" / "KbZn").string();
    struct Case {
        std::string line;
        std::string path; // the stored replay path
        bool replay;
    };
    const std::string spaced = File("round one.qhrep");
    const std::string upper = File("round.QHREP");
    const std::string other = File("round.txt");
    const Case cases[] = {
        { "\"" + spaced + "\"", spaced, true },
        { "  " + spaced + "  ", spaced, true },
        { self + " \"" + spaced + "\"", spaced, true },
        // The extension test is exact and case-sensitive.
        { upper, upper, false },
        { other, other, false },
        // The lobby's argument, a missing file and a directory name no replay.
        { "127.0.0.1|21534|1001|12|3|0|0|4660|title", "", false },
        { (m_dir / "missing.qhrep").string(), "", false },
        { (m_dir / "folder.qhrep").string(), "", false },
        { "", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestApp app(log);
        app.SetCommandLine(c.line);
        app.ParseCommandLine();
        EXPECT_EQ(app.GetReplayPath(), c.path);
        EXPECT_EQ(app.IsReplayMode(), c.replay);
        // A command line that names a replay also makes the application stand-alone.
        EXPECT_EQ(app.IsStandAlone(), c.replay);
    }
}

TEST_F(CardGameAppTest, ReplayFileTypeIsWrittenForTheDesktopWhereMissingOrChanged)
{
    TestApp app(log);
    const fs::path entry = m_dir / "data" / "applications" / "kbzn-vududivi.desktop";
    const fs::path package = m_dir / "data" / "mime" / "packages" / "kbzn-vududivi.xml";
    app.RegisterReplayFileType();
    // The files are read only after this wait returns.
    app.WaitForReplayFileType();
    const std::string entryText = ReadWholeFile(entry);
    const std::string hall = (m_dir / "hall dir").string();
    EXPECT_NE(entryText.find("Exec=\"" + hall + "/Zovudave.exe\" %f\n"), std::string::npos) << entryText;
    EXPECT_NE(entryText.find("Icon=" + hall + "/share/Image/common/replayico.ico\n"), std::string::npos);
    EXPECT_NE(entryText.find("MimeType=application/x-vududivi;\n"), std::string::npos);
    const std::string packageText = ReadWholeFile(package);
    EXPECT_NE(packageText.find("<glob pattern=\"*.qhrep\" case-sensitive=\"true\"/>"), std::string::npos);
    EXPECT_NE(packageText.find("<comment>" + platform::Gbk::ToUtf8("觅友存盘文件") + "</comment>"),
        std::string::npos);

    // A hand-edited entry and a deleted package are both written again, byte for byte the same as
    // the first time.
    std::ofstream(entry, std::ios::trunc) << "changed by hand";
    fs::remove(package);
    app.RegisterReplayFileType();
    app.WaitForReplayFileType();
    EXPECT_EQ(ReadWholeFile(entry), entryText);
    EXPECT_EQ(ReadWholeFile(package), packageText);
}

TEST_F(CardGameAppTest, LostConnectionClearsTheTableAndAsksForTheLobby)
{
    TestApp app(log);
    // Connected, a lost connection resets the cards, starts a round, shows a 10-second notice with
    // no flags and an empty head, and leaves a restart pending.
    app.OnNetworkError();
    EXPECT_EQ(log, (Log { "reset cards", "round start", "notice 10 0 |您的网络出现了异常，请重新登录大厅。" }));
    EXPECT_TRUE(app.IsRestartPending());

    log.clear();
    TestApp alone(log);
    alone.SetStandAlone(true);
    // Stand-alone, the same error logs nothing and leaves no restart pending.
    alone.OnNetworkError();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(alone.IsRestartPending());
}

TEST_F(CardGameAppTest, CardLayerDefaults)
{
    TestApp app(log);
    // Even with this room option set, the card layer reports it as off.
    app.GetRoomInfo().SetOptionsC(frame::RoomInfo::kOptionC20000);
    EXPECT_FALSE(app.IsRoomOptionC20000());
    EXPECT_FALSE(app.RejectsViewCardRequests());
    EXPECT_EQ(app.GetTurnSeconds(), 20);
    EXPECT_EQ(app.GetLevelRank(), 0);
    EXPECT_EQ(app.GetMaxHandCards(), 64);
}

// The card layer's current application is the frame's current application
// while, and only while, that is a card application.
TEST_F(CardGameAppTest, CurrentIsTheFramesCurrentAppWhenItIsACardApp)
{
    // No card application exists yet, so there is none current.
    EXPECT_EQ(cards::CardGameApp::Current(), nullptr);
    TestApp first(log);
    EXPECT_EQ(cards::CardGameApp::Current(), &first);
    {
        TestApp second(log);
        EXPECT_EQ(cards::CardGameApp::Current(), &second);
    }
    // Gone, it leaves the frame with no current application.
    EXPECT_EQ(::CGameFrameApp::Current(), nullptr);
    EXPECT_EQ(cards::CardGameApp::Current(), nullptr);
    {
        ::CGameFrameApp plain("KbZn", 21534, 1, 1);
        EXPECT_EQ(::CGameFrameApp::Current(), &plain);
        EXPECT_EQ(cards::CardGameApp::Current(), nullptr);
    }
    EXPECT_EQ(cards::CardGameApp::Current(), nullptr);
}

} // namespace
