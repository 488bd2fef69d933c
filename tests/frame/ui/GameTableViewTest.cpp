// The frame's table view on the headless host with a settable clock: the
// notices it hands to its hooks, the idle kick (armed once, only in rooms
// with both idle bits and a positive time, cancelled on request, the notice
// when it runs out), the replay recorder's conditions, and the new-table
// and allowance requests with the answers the application hears.

#include "frame/ui/GameTableView.h"

#include "engine/core/EngineEvent.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameFrameCalls.h"
#include "platform/Clock.h"
#include "tools/testhost/TestHost.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace frame;

namespace {

using Log = std::vector<std::string>;

// Main view that also plays the frame-calls role, so one object can be attached to the app as
// both; each confirm box is logged as "notice <seconds> <flags> <head>|<text>" so a test can
// compare whole lines, and kKickNotice is written in that same shape.
class RecordingRoot : public engine::RectObject, public GameFrameCalls {
public:
    explicit RecordingRoot(Log& log)
        : m_log(log)
    {
    }
    void ShowConfirmBox(const std::string& text, int seconds, uint32_t flags, const std::string& head) override
    {
        m_log.push_back("notice " + std::to_string(seconds) + " " + std::to_string(flags) + " " + head + "|" + text);
    }

private:
    // Refers to the fixture's log, which is declared before the host that ends up owning this
    // object, so the log outlives it.
    Log& m_log;
};

// Table view whose notice hooks log only the body size, and whose recorder hooks log their
// arguments in place of making a real panel.
class RecordingTable : public GameTableView {
public:
    explicit RecordingTable(Log& log)
        : m_log(log)
    {
    }
    void OnTableNotice(const uint8_t*, size_t size) override { m_log.push_back("table notice " + std::to_string(size)); }
    void OnPlayerNotice(const uint8_t*, size_t size) override
    {
        m_log.push_back("player notice " + std::to_string(size));
    }

protected:
    // The panel is returned hidden, so the recorder tests' shown or hidden result reflects what
    // GameTableView does with it after this hook returns.
    std::unique_ptr<engine::EngineObject> MakeReplayRecorder(bool matchMode) override
    {
        m_log.push_back(matchMode ? "make match recorder" : "make recorder");
        // A recorder panel starts hidden, as the real one does.
        auto recorder = std::make_unique<engine::RectObject>();
        recorder->Hide();
        return recorder;
    }
    // The recorder tests expect 5000 here, which is the gap GameTableView passes in.
    void SetReplayMaxGap(engine::EngineObject*, uint32_t ms) override
    {
        m_log.push_back("max gap " + std::to_string(ms));
    }

private:
    Log& m_log;
};

// Connection with scripted answers: result defaults to 1 and answer to empty, which is why the
// expected replies read "1  11" with two spaces.
class TableViewConnection : public GameConnection {
public:
    explicit TableViewConnection(Log& log)
        : m_log(log)
    {
    }
    int RequestNewTable(std::string& text) override
    {
        m_log.push_back("request new table");
        // The new-table test checks only the request line, so this text never appears in the log.
        text = "ignored";
        return 1;
    }
    int RequestAllowanceConfig(std::string& text, int value, std::span<uint8_t, 124> out) override
    {
        m_log.push_back("request config " + std::to_string(value));
        // The first and last bytes of the 124-byte block are marked so that the app's "7/9" proves
        // the whole block reached OnAllowanceConfigReply.
        out[0] = 7;
        out[123] = 9;
        text = answer;
        return result;
    }
    int ClaimAllowance(std::string& text, int value, int kind, int& amount) override
    {
        m_log.push_back("claim " + std::to_string(value) + " " + std::to_string(kind));
        // The two claim paths hand back different amounts (3000 here, 2000 in the checked claim),
        // so each reply shows which request produced it.
        amount = 3000;
        text = answer;
        return result;
    }
    int ClaimAllowanceChecked(std::string& text, int value, int kind, int& amount) override
    {
        m_log.push_back("claim checked " + std::to_string(value) + " " + std::to_string(kind));
        amount = 2000;
        text = answer;
        return result;
    }
    // Tests set this to 0 to get a failed reply, which the app then logs with ok 0.
    int result = 1;
    std::string answer;

private:
    Log& m_log;
};

// Application that supplies the main view, the scripted connection and the enter-data buffer, and
// logs the allowance replies it is given.
class TableViewApp : public CGameFrameApp {
public:
    explicit TableViewApp(Log& log)
        : CGameFrameApp("KbZn", 21534, 1, 1)
        , connection(log)
        , m_log(log)
    {
    }
    // Null until SetUp stores the root, which it does before host.Init takes ownership of it.
    engine::RectObject* GetMainView() const override { return root; }
    GameConnection* GetConnection() override { return &connection; }
    std::span<uint8_t> GetEnterDataBuffer() override { return enterData; }
    // Reads config[123], so this relies on the 124-byte block the connection fills.
    void OnAllowanceConfigReply(bool ok, const std::string& text, int value, const uint8_t* config) override
    {
        m_log.push_back("config reply " + std::to_string(ok) + " " + text + " " + std::to_string(value) + " "
            + std::to_string(config[0]) + "/" + std::to_string(config[123]));
    }
    void OnAllowanceReply(bool ok, const std::string& text, int value, int kind, int amount) override
    {
        m_log.push_back("claim reply " + std::to_string(ok) + " " + text + " " + std::to_string(value) + " "
            + std::to_string(kind) + " " + std::to_string(amount));
    }

    engine::RectObject* root = nullptr;
    TableViewConnection connection;
    // 1080 zeroed bytes; IdleRoom writes the idle seconds into it, and one test shrinks it to 58
    // bytes.
    std::vector<uint8_t> enterData = std::vector<uint8_t>(1080, 0);

private:
    Log& m_log;
};

class TableViewHost : public ::testing::Test {
protected:
    // Windows off any screen and sound into nothing where the run named
    // no drivers, for the test's life.
    testsupport::HeadlessDrivers m_drivers;

    // Fixes the clock before the host is created so that its first frame already runs on the
    // test's ticks; a run without video skips the test.
    void SetUp() override
    {
        platform::SetFixedTick(m_tick);
        if (!host.Create("tableview", 320, 240))
            GTEST_SKIP() << "no video driver";
        // The host takes ownership of the root, so a raw pointer and a reference are kept for the
        // app and for AttachMainView, which receives the same object in both of its roles.
        auto root = std::make_unique<RecordingRoot>(log);
        RecordingRoot& main = *root;
        app.root = root.get();
        ASSERT_TRUE(host.Init(std::move(root)));
        app.AttachMainView(main, main);
        // RegisterObject returns the base type; the cast back is to the RecordingTable made on
        // this very line.
        table = static_cast<RecordingTable*>(app.root->RegisterObject(std::make_unique<RecordingTable>(log)));
        ASSERT_NE(table, nullptr);
        table->SetName("MainGame");
        // After this, the app's GetTableViewCalls returns this table; StoppedIdleKickNeverRunsOut
        // depends on that.
        app.AttachTableView(*table, table);
        Frame();
    }
    // Clears the fixed tick so later tests do not inherit this test's clock.
    void TearDown() override { platform::SetFixedTick(std::nullopt); }

    // Each frame moves the clock by 100 by default, one tenth of a second as Run counts it.
    void Frame(uint32_t advance = 100)
    {
        m_tick += advance;
        platform::SetFixedTick(m_tick);
        host.RunFrame();
    }
    // Runs frames for the given seconds of engine time.
    void Run(int seconds)
    {
        // For example, Run(2) runs 20 frames and moves the clock on by 2000.
        for (int i = 0; i < seconds * 10; ++i)
            Frame();
    }
    // Sets the room's option bits and writes the seconds little-endian into the enter data;
    // LoadIdleKickTime has to run afterwards for the table to see them, and -1 is stored as
    // 0xFFFFFFFF.
    void IdleRoom(int seconds, uint32_t optionsB = RoomInfo::kOptionB40 | RoomInfo::kOptionB80)
    {
        app.GetRoomInfo().SetOptionsB(optionsB);
        StoreLe32(app.enterData.data() + kIdleKickOffset, static_cast<uint32_t>(seconds));
        table->LoadIdleKickTime();
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        // rfind at 0 is a starts-with test, so "notice" counts kick notices but not "table notice"
        // lines.
        for (const std::string& line : log)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    void Send(int code, const std::vector<uint8_t>& body)
    {
        // The word points into body, so body is only valid for the length of this call.
        table->OnEvent(engine::EngineEvent(0, code, engine::ToWord(body.data()),
            static_cast<engine::MessageWord>(body.size())));
    }

    Log log;
    TableViewApp app { log };
    tools::TestHost host;
    RecordingTable* table = nullptr;

private:
    uint32_t m_tick = 100000;
};

// The line the idle kick is expected to log: 10 seconds, flags 48, then the head and text exactly
// as shown.
const char kKickNotice[] = "notice 10 48 vkf抱歉|由于您长时间没有开始游戏，系统请您离开游戏";

// ---- notices --------------------------------------------------------------------------

TEST_F(TableViewHost, TableNoticeNeedsTextAtItsTextField)
{
    // Tests here treat the text field as starting at offset 32 of the body; an all-zero body has
    // an empty text there, and no hook call is expected.
    std::vector<uint8_t> body(64, 0);
    Send(EVT_TABLE_NOTICE, body); // an empty text
    // Exactly 32 bytes end right where the text would begin, so there is no text at all.
    Send(EVT_TABLE_NOTICE, std::vector<uint8_t>(32, 'x')); // ends where the text would begin
    Send(EVT_TABLE_NOTICE, {}); // nothing at all
    EXPECT_EQ(Count("table notice"), 0);

    // A non-empty text at offset 32 passes, and the hook receives the whole body size, 64 rather
    // than the text's length.
    body[32] = 'a';
    Send(EVT_TABLE_NOTICE, body);
    // A text running to the end of the body without a terminator is still read within it.
    Send(EVT_TABLE_NOTICE, std::vector<uint8_t>(33, 'y'));
    EXPECT_EQ(log, (Log { "table notice 64", "table notice 33" }));
}

TEST_F(TableViewHost, PlayerNoticeAndUnknownCodesAreTakenWithoutPassingOn)
{
    Send(EVT_PLAYER_NOTICE, std::vector<uint8_t>(20, 1));
    // An unknown code still returns 1 (taken) and logs nothing.
    EXPECT_EQ(table->OnEvent(engine::EngineEvent(0, 80000001, 0, 0)), 1);
    EXPECT_EQ(log, (Log { "player notice 20" }));
}

// ---- idle kick ------------------------------------------------------------------------

TEST_F(TableViewHost, IdleKickRunsOutOnceAfterItsSeconds)
{
    // A three-second kick in a room with both idle bits.
    IdleRoom(3);
    EXPECT_EQ(table->GetIdleKickSeconds(), 3);
    table->StartIdleKickTimer();
    table->StartIdleKickTimer(); // a second start replaces the first
    // A nonzero action means the kick is armed.
    EXPECT_NE(table->GetIdleKickAction(), 0u);
    // Two seconds in, which is short of three, so no notice has been shown yet.
    Run(2);
    EXPECT_EQ(Count("notice"), 0);
    // By four seconds the notice has fired, exactly once, and the action is cleared.
    Run(2);
    EXPECT_EQ(log, (Log { kKickNotice }));
    EXPECT_EQ(table->GetIdleKickAction(), 0u);
    // Another five seconds bring no second notice, because the kick is not re-armed.
    Run(5);
    EXPECT_EQ(Count("notice"), 1);
}

TEST_F(TableViewHost, StoppedIdleKickNeverRunsOut)
{
    IdleRoom(2);
    table->StartIdleKickTimer();
    // Stopped after one of its two seconds; the four seconds that follow pass its deadline without
    // a notice.
    Run(1);
    table->StopIdleKickTimer();
    EXPECT_EQ(table->GetIdleKickAction(), 0u);
    Run(4);
    EXPECT_TRUE(log.empty());
    // The frame's connection stops it through the core's view calls.
    table->StartIdleKickTimer();
    // The view calls are the table attached in SetUp, so stopping through them is the same as
    // stopping the table directly.
    ASSERT_EQ(app.GetTableViewCalls(), table);
    app.GetTableViewCalls()->StopIdleKickTimer();
    Run(4);
    EXPECT_TRUE(log.empty());
}

TEST_F(TableViewHost, IdleKickNeedsBothRoomBitsAndAPositiveTime)
{
    struct Case {
        int seconds;
        uint32_t optionsB;
        bool arms;
    };
    const uint32_t both = RoomInfo::kOptionB40 | RoomInfo::kOptionB80;
    // Only a positive time together with both bits arms the kick; -1 is stored as 0xFFFFFFFF and
    // is expected not to arm, so the word is taken as signed.
    const Case cases[] = {
        { 1, both, true },
        { 0, both, false },
        { -1, both, false },
        { 5, RoomInfo::kOptionB40, false },
        { 5, RoomInfo::kOptionB80, false },
        { 5, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        SCOPED_TRACE(c.optionsB);
        IdleRoom(c.seconds, c.optionsB);
        table->StartIdleKickTimer();
        EXPECT_EQ(table->GetIdleKickAction() != 0, c.arms);
        // Each case is stopped afterwards so that the next one starts from an unarmed kick.
        table->StopIdleKickTimer();
    }
}

TEST_F(TableViewHost, EnterDataTooShortForTheIdleWordLeavesTheKickOff)
{
    IdleRoom(4);
    // 58 bytes are too short to hold the idle word, so the four seconds loaded before give way to
    // -1.
    app.enterData.assign(58, 0xff);
    table->LoadIdleKickTime();
    EXPECT_EQ(table->GetIdleKickSeconds(), -1);
    table->StartIdleKickTimer();
    EXPECT_EQ(table->GetIdleKickAction(), 0u);
}

// ---- replay recorder ------------------------------------------------------------------

TEST_F(TableViewHost, RecorderOnlyInReplayModeOrForRecordedRooms)
{
    // Neither match mode with a recorded room nor replay mode is set, so no recorder is made and
    // neither hook is called.
    EXPECT_EQ(table->CreateReplayRecorder(), nullptr);
    EXPECT_TRUE(log.empty());

    // Match mode together with the C20000 option makes a recorder; the hook is told matchMode true
    // and the panel stays hidden, the way the hook made it.
    app.SetMatchMode(true);
    app.GetRoomInfo().SetOptionsC(RoomInfo::kOptionC20000);
    engine::EngineObject* recorder = table->CreateReplayRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(table->GetReplayRecorder(), recorder);
    EXPECT_EQ(recorder->GetZ(), kReplayRecorderDepth);
    EXPECT_FALSE(recorder->IsShown()); // recorded, not played
    EXPECT_EQ(log, (Log { "make match recorder", "max gap 5000" }));
}

TEST_F(TableViewHost, ReplayModeShowsItsRecorder)
{
    // Replay mode alone makes a recorder with matchMode false, and GameTableView shows it.
    app.SetReplayMode(1);
    engine::EngineObject* recorder = table->CreateReplayRecorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->IsShown());
    EXPECT_EQ(log, (Log { "make recorder", "max gap 5000" }));
}

// ---- requests -------------------------------------------------------------------------

TEST_F(TableViewHost, NewTableOnlyInRoomsThatOfferIt)
{
    // Without the B02 option no request reaches the connection.
    table->RequestNewTable();
    EXPECT_TRUE(log.empty());
    app.GetRoomInfo().SetOptionsB(RoomInfo::kOptionB02);
    table->RequestNewTable();
    EXPECT_EQ(log, (Log { "request new table" }));
}

TEST_F(TableViewHost, AllowanceAnswersReachTheApplication)
{
    // Each request goes out and its answer comes straight back; with the defaults the text is
    // empty, and the failing claim still passes on the amount 3000 and the answer text.
    table->FetchAllowanceConfig(11);
    table->ClaimAllowance(12, 1);
    table->ClaimAllowanceChecked(13, 2);
    app.connection.result = 0;
    app.connection.answer = "失败";
    table->ClaimAllowance(14, 3);
    EXPECT_EQ(log, (Log {
                       "request config 11",
                       "config reply 1  11 7/9",
                       "claim 12 1",
                       "claim reply 1  12 1 3000",
                       "claim checked 13 2",
                       "claim reply 1  13 2 2000",
                       "claim 14 3",
                       "claim reply 0 失败 14 3 3000",
                   }));
}

} // namespace
