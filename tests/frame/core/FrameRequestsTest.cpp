// The frame's requests against the scripted server over loopback: every
// record byte by byte as the server received it, what each reply does to
// the application (buffers, prompts, chat lines, the table view), the texts
// of the safe box, the pulse's statistics, and the requests that are
// refused before anything is sent.

#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameFrameCalls.h"

#include "engine/core/ObjectModule.h"
#include "engine/objects/RectObject.h"
#include "tests/frame/core/RequestsFixture.h"
#include "tests/support/TestTimeouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using requeststest::Expect;
using requeststest::kChair;
using requeststest::kRoom;
using requeststest::kTable;
using requeststest::kUser;
using requeststest::Words;

// Ids of the second seated player and of the looker-on. SeatThePlayers puts kOther at kOtherChair
// of the same table and kLooker in look-on slot 0. Only the player-call record finds a chair for
// kOther: kOtherChair. An id that no record holds gets chair -1 in that record.
constexpr int kOther = 20002;
constexpr int kLooker = 30003;
constexpr int kOtherChair = 1;
// Game and match ids written into the hall arguments and the match room info. The enter, sign-up,
// give-up and safe-box records carry kGame, and the match-room record and 201221 carry kMatch.
constexpr int kGame = 7;
constexpr int kMatch = 55;
// Values set as the room's words 296 and 304. The match-room record carries both, at offsets 64
// and 68. The enter-game record carries only kWord304, at offset 88, and so does 201221, at offset
// 12.
constexpr int kWord296 = 296296;
constexpr int kWord304 = 304304;
// Returned by RequestApp::GetEnterExtra, so the enter-game record shows it at offset 72.
constexpr int kExtra = 0x5151;
// The own record's flags. Both enter records write them at offset 4, and the player record
// appended under option B 0x40 keeps them as well.
constexpr uint32_t kOwnFlags = 0x1001;
// The own record's silver. Both safe-box transfer records write it at offset 80.
constexpr int kOwnSilver = 8888;
// SetMachineId keeps at most 31 characters (see TheMachineIdIsCutToItsField), so this id passes
// whole. Every record that holds the machine id must show it exactly at its text offset.
const std::string kMachine = "0123456789abcdef0123456789abcde"; // 31 characters
// A multi-byte name. The allowance claims copy it to offset 16, and the seat-list test checks that
// it survives while other seats are filled.
const std::string kOwnName = "玩家甲";
// The hall title. Safe-box refusals with code 60042 quote it inside the brackets of their text.
const std::string kTitle = "测试房间";

// Room option bits.
constexpr uint32_t kSilverRoom = 0x4;
// Option B bits as the tests use them. RequestNewTable needs both kB02 and kB80, and kB08 makes
// reply 210210 begin with a seat list. kB40 appends the own player record to the enter record, and
// kSafeBox lets the safe box move silver.
constexpr uint32_t kB02 = 0x2, kB08 = 0x8, kB40 = 0x40, kB80 = 0x80, kSafeBox = 0x1000000;

// Fills a buffer with bytes that can be traced to their source. Byte i is (7*i + seed) mod 256, so
// seed 1 gives 1, 8, 15, ... and seed 2 gives 2, 9, 16, .... Different seeds tell the buffers
// apart when a test checks which reply's bytes landed where.
std::string Pattern(size_t n, int seed)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return out;
}

// The table view as the requests see it.
class FakeTableView : public engine::RectObject, public frame::TableViewCalls {
public:
    // Counts the calls so that the start and new-table tests can expect exactly one stop after an
    // accepted reply and none otherwise.
    void StopIdleKickTimer() override { ++stops; }
    // The test resets this to zero before each case.
    int stops = 0;
};

// The system pane: records the chat lines the application adds.
class FakeSystemPane : public engine::RectObject {
public:
    // Records only events whose code is 80000057, reading the parameter as NUL-terminated text.
    // Every event, recorded or not, returns 1.
    int OnEvent(const engine::EngineEvent& event) override
    {
        if (event.code == 80000057)
            lines.emplace_back(reinterpret_cast<const char*>(event.param));
        return 1;
    }
    // The text of each recorded event, in arrival order. ChangingTablesTooOftenWritesAChatLine
    // compares the whole list.
    std::vector<std::string> lines;
};

// The application as a game derives it: it owns the connection and the
// buffers for the enter replies, and records what the requests hand it.
class RequestApp : public CGameFrameApp {
public:
    RequestApp()
        : CGameFrameApp("KbZn", 21534, 1, 1)
    {
    }
    // Closes the socket in the destructor body. This runs while every member and the CGameFrameApp
    // base still exist, ahead of the connection member's own destruction.
    ~RequestApp() override { connection.Close(); }
    // The frame obtains its connection through this override, so requests and replies run through
    // the member below.
    GameConnection* GetConnection() override { return &connection; }
    // Four chairs, the same as the seat count set in SeatThePlayers. A seat list that claims 9
    // seats is refused.
    int GetChairCount() const override { return 4; }
    // Heap buffers, so that a copy past their end is caught.
    std::span<uint8_t> GetEnterDataBuffer() override { return enterData; }
    // Copies at most the 48-byte look-on buffer and reports how much it took. For example, a
    // 100-byte reply body leaves bytes 0..47 here, and the rest of the body is dropped.
    size_t LoadLookOnData(std::span<const uint8_t> bytes) override
    {
        const size_t n = std::min(bytes.size(), lookOnData.size());
        std::copy_n(bytes.begin(), n, lookOnData.begin());
        return n;
    }
    int GetEnterExtra() const override { return kExtra; }

    // Each forwarded reply is logged as "code:body", so a test can compare the whole call list
    // against one expected string per reply.
    void OnEnterReply210200(const uint8_t* data, size_t size) override { Note("210200", data, size); }
    void OnEnterReply210210(const uint8_t* data, size_t size) override { Note("210210", data, size); }
    void OnEnterReply210220(const uint8_t* data, size_t size) override { Note("210220", data, size); }
    void OnMatchReply210500(const uint8_t* data, size_t size) override { Note("210500", data, size); }
    void OnMatchReply210521(const uint8_t* data, size_t size) override { Note("210521", data, size); }
    void OnMatchReply210531(const uint8_t* data, size_t size) override { Note("210531", data, size); }
    void OnMatchReply210534(const uint8_t* data, size_t size) override { Note("210534", data, size); }
    void OnMatchReply210540(const uint8_t* data, size_t size) override { Note("210540", data, size); }
    void OnMatchReply210533(const uint8_t* data, size_t size) override { Note("210533", data, size); }
    void OnMatchReply210536(const uint8_t* data, size_t size) override { Note("210536", data, size); }
    void OnMatchReply210537(const uint8_t* data, size_t size) override { Note("210537", data, size); }
    void OnMatchReply210538(const uint8_t* data, size_t size) override { Note("210538", data, size); }
    void OnMatchReply210539(const uint8_t* data, size_t size) override { Note("210539", data, size); }
    // Receives text instead of bytes. The match-room test expects it to stop at the first NUL, or
    // at the end of the body when there is no terminator.
    void OnMatchReply210530(const std::string& text) override { calls.push_back("210530:" + text); }
    // Both limit prompts get the whole reply body. For example, four words 0, 0, 300, 1000 are
    // logged as "min:" followed by those 16 bytes.
    void PromptCarryMinSilver(const uint8_t* data, size_t size) override { Note("min", data, size); }
    void PromptCarryMaxSilver(const uint8_t* data, size_t size) override { Note("max", data, size); }

    // The main view with a table view and a system pane. False without a
    // video driver.
    bool CreateViews()
    {
        // Without a window there is no main view to hang the children on, so the callers skip
        // their test.
        if (!CreateMainWindow())
            return false;
        engine::RectObject* root = GetMainView();
        engine::ObjectModule* objects = root->GetObjectModule();
        // The test keeps raw pointers before ownership moves into the object module, which keeps
        // both objects for the rest of the test.
        auto table = std::make_unique<FakeTableView>();
        table->SetName("MainGame");
        tableView = table.get();
        objects->AddObject(std::move(table), root);
        auto pane = std::make_unique<FakeSystemPane>();
        pane->SetName("SubSystem");
        systemPane = pane.get();
        objects->AddObject(std::move(pane), root);
        // The main view hands its children to the application as it makes
        // them.
        AttachTableView(*tableView, tableView);
        // From here the application's chat lines reach FakeSystemPane::OnEvent.
        AttachSystemPane(*systemPane);
        return true;
    }

    // The connection that the fixture opens to the scripted server. Its lifetime ends with the
    // app, which the fixture resets before the server stops.
    GameConnection connection;
    // The sizes 64 and 48 are the bounds that the enter-reply and snapshot cases check: longer
    // bodies must be cut to these lengths and nothing after them may be written.
    std::vector<uint8_t> enterData = std::vector<uint8_t>(64);
    std::vector<uint8_t> lookOnData = std::vector<uint8_t>(48);
    // The log of the application calls, cleared by each test case before it sends.
    std::vector<std::string> calls;
    FakeTableView* tableView = nullptr;
    FakeSystemPane* systemPane = nullptr;

protected:
    // Returns at once. The tests call the connection directly instead of running a loop.
    int RunLoop() override { return 0; }

private:
    // A null data pointer logs an empty body whatever size comes with it. So "playing without
    // data" expects exactly "210200:".
    void Note(const std::string& what, const uint8_t* data, size_t size)
    {
        calls.push_back(what + ":" + std::string(reinterpret_cast<const char*>(data), data ? size : 0));
    }
};

// Each test gets a fresh scripted server from ServerFixture and a new RequestApp connected to it
// over loopback.
class FrameRequestsTest : public requeststest::ServerFixture {
protected:
    FrameRequestsTest()
        : ServerFixture("kbzn_requests_")
    {
    }
    void SetUp() override
    {
        ServerFixture::SetUp();
        // A fatal failure in the server setup leaves no port to connect to, so setup stops here.
        if (HasFatalFailure())
            return;

        m_app = std::make_unique<RequestApp>();
        // The players are seated before the connection opens, so every record built later can read
        // ids, flags, name and silver from the app.
        SeatThePlayers();
        GameConnection& connection = Connection();
        // The machine id has to be set before any request, because nearly every record below
        // copies it into its text field.
        connection.SetMachineId(kMachine);
        connection.SetCipherKey();
        // The connection's notifications go to the fixture queue's thread.
        connection.SetNotifyThread(m_queue.ThreadId());
        bool proxyFailed = false;
        // Connect returns 1 on success. Any other result aborts the test, since every request
        // would then fail before sending.
        ASSERT_EQ(connection.Connect("", "127.0.0.1", m_server.Port(), proxyFailed), 1);
    }
    void TearDown() override
    {
        // The app goes first so that its destructor closes the connection while the server is
        // still alive.
        m_app.reset();
        ServerFixture::TearDown();
    }

    // Oneself at chair 2 of table 5 in room 77 (a silver room whose safe box
    // may move silver, with option B bits 0x2 and 0x80), another player at
    // chair 1, and a looker-on.
    void SeatThePlayers()
    {
        // Builds the state that the expected records in EveryRecordAsTheServerReceivesIt are
        // derived from. Each value set here reappears at a fixed offset in one or more records.
        RequestApp& app = *m_app;
        frame::HallLaunchArgs& args = app.GetHallArgs();
        args.gameId = kGame;
        args.userId = kUser;
        args.chair = kChair;
        args.title = kTitle;
        frame::MatchRoomInfo& match = app.GetMatchRoomInfo();
        match.SetRoomId(kRoom);
        match.SetMatchId(kMatch);
        match.SetTableNo(kTable);
        match.SetSeatCount(4);
        // Called after the three setters, so the room, match and table numbers that the records
        // carry come from these values.
        app.ApplyMatchRoomInfo();
        frame::RoomInfo& room = app.GetRoomInfo();
        // kSilverRoom in option A together with kSafeBox in option B is what lets the safe-box
        // transfers send. RequestsRefusedBeforeSendingTouchNothing takes away each one in turn.
        room.SetOptionsA(kSilverRoom);
        room.SetOptionsB(kB02 | kB80 | kSafeBox);
        room.SetWord296(kWord296);
        room.SetWord304(kWord304);

        // The own seat record is the source of the user id, flags, name and silver in the enter,
        // transfer and allowance records. Clearing it makes both enter requests refuse before
        // sending.
        frame::PlayerRecord& own = *app.GetSeatPlayer(kChair);
        own.SetUserId(kUser);
        own.SetFlags(kOwnFlags);
        own.SetName(kOwnName);
        own.SetSilver(kOwnSilver);
        own.SetTableNo(kTable);
        own.SetChair(kChair);
        // The other player's seat lets CallPlayer(kOther) resolve kOtherChair.
        frame::PlayerRecord& other = *app.GetSeatPlayer(kOtherChair);
        other.SetUserId(kOther);
        other.SetTableNo(kTable);
        other.SetChair(kOtherChair);
        app.GetLookOnPlayer(0)->SetUserId(kLooker);
    }

    // Shortcuts used by every test. SetOptionsB replaces the whole option word, not single bits.
    RequestApp& App() { return *m_app; }
    GameConnection& Connection() { return m_app->connection; }
    void SetOptionsB(uint32_t options) { App().GetRoomInfo().SetOptionsB(options); }

    // Nothing reached the server before this point: a request sent now is
    // the first it sees.
    void ExpectNothingSent()
    {
        // The only request the server should ever have received. If any earlier call had sent
        // something, the request count would be 2, or the first id would differ.
        ASSERT_EQ(Connection().Request201180(1), 1);
        ASSERT_TRUE(m_server.WaitForRequests(1, testsupport::TimeoutMs(30000)));
        const auto requests = m_server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Id(), 201180u);
    }

    std::unique_ptr<RequestApp> m_app;
};

// ---- records ------------------------------------------------------------------

TEST_F(FrameRequestsTest, EveryRecordAsTheServerReceivesIt)
{
    // Waiting requests get a code that none of them accepts.
    m_server.SetDefaultReply(tools::ScriptedReply { .code = 99, .body = "" });
    // Output buffers with the sizes that QuerySafeBox, RequestPasswordChallenge and
    // RequestAllowanceConfig fill. With reply code 99 they keep their zeros.
    std::array<uint8_t, 32> box {};
    std::array<uint8_t, 24> challenge {};
    std::array<uint8_t, 124> config {};

    // One request: how to send it, the id the server must see, whether it waits for a reply, and
    // the exact body expected.
    struct Case {
        const char* name;
        std::function<int(GameConnection&)> send;
        uint32_t id;
        bool waits;
        Expect record;
    };
    // Shared output arguments. The lambdas capture them by reference, so one set serves every case
    // that needs them.
    std::string text;
    int amount = 0;
    uint32_t code = 0;
    const Case cases[] = {
        { "can quit", [](GameConnection& c) { return c.RequestCanQuit(); }, 201130, true, Expect(32).Head() },
        { "table snapshot", [](GameConnection& c) { return c.RequestTableSnapshot(); }, 201140, true,
            Expect(32).Head() },
        { "enter match room", [&](GameConnection& c) { return c.EnterMatchRoom(text); }, 201220, true,
            Expect(176)
                .Int(0, kUser)
                .Int(4, static_cast<int32_t>(kOwnFlags))
                .Int(8, kGame)
                .Int(12, kMatch)
                .Int(16, kRoom)
                .Int(20, kTable)
                .Int(24, kChair)
                .Text(28, kMachine)
                .Int(64, kWord296)
                .Int(68, kWord304) },
        { "enter game", [&](GameConnection& c) { return c.EnterGame(text); }, 200110, true,
            Expect(108)
                .Int(0, kUser)
                .Int(4, static_cast<int32_t>(kOwnFlags))
                .Int(8, kGame)
                .Int(12, kRoom)
                .Int(16, kTable)
                .Int(20, kChair)
                .Text(24, kMachine)
                .Int(72, kExtra)
                .Int(88, kWord304) },
        { "start checked", [&](GameConnection& c) { return c.RequestStartChecked(text); }, 201165, true,
            Expect(32).Head() },
        { "start", [&](GameConnection& c) { return c.RequestStart(text); }, 201160, false, Expect(32).Head() },
        { "round check", [&](GameConnection& c) { return c.Request201161(text); }, 201161, false, Expect(32).Head() },
        { "another leaves the table", [](GameConnection& c) { return c.LeaveTable(kOther, kOtherChair); }, 201120,
            false,
            Expect(96)
                .Int(0, kOther)
                .Int(4, kRoom)
                .Int(8, kTable)
                .Int(12, kOtherChair)
                .Int(16, 1)
                .Int(20, kTable)
                .Int(24, kChair)
                .Int(28, kUser)
                .Text(32, kMachine) },
        { "oneself leaves the seat", [&](GameConnection& c) { return c.LeaveSeat(text, kUser, kChair); }, 201125,
            true,
            Expect(96)
                .Int(0, kUser)
                .Int(4, kRoom)
                .Int(8, kTable)
                .Int(12, kChair)
                .Int(20, kTable)
                .Int(24, kChair)
                .Int(28, kUser)
                .Text(32, kMachine) },
        { "chat 201210", [](GameConnection& c) { return c.SendChat201210("你好"); }, 201210, false,
            Expect(128).Head().Text(16, kMachine).Text(48, "你好") },
        { "own chat line", [](GameConnection& c) { return c.SendChat("hello"); }, 201211, false,
            Expect(128).Head().Text(16, kMachine).Text(48, "hello") },
        { "call a seated player", [](GameConnection& c) { return c.CallPlayer(kOther); }, 201200, false,
            Expect(40).Head().Int(16, kOther).Int(20, kOtherChair) },
        { "call a user no record holds", [](GameConnection& c) { return c.CallPlayer(4242); }, 201200, false,
            Expect(40).Head().Int(16, 4242).Int(20, -1) },
        { "201180", [](GameConnection& c) { return c.Request201180(42); }, 201180, false,
            Expect(36).Head().Int(16, 42) },
        { "pulse without traffic",
            [](GameConnection& c) {
                // Clears the round-trip statistics first, so the pulse carries zeros after the
                // user id and the record equals a 16-byte record holding kUser alone.
                c.ResetRoundTrips();
                return c.SendPulse();
            },
            201020, false, Expect(16).Int(0, kUser) },
        { "201221", [](GameConnection& c) { return c.Request201221(); }, 201221, false,
            Expect(32).Int(0, kUser).Int(4, kMatch).Int(8, kRoom).Int(12, kWord304) },
        { "notification error",
            [](GameConnection& c) {
                // A fixed tick makes the time field predictable: 123456 appears at offset 32.
                // Setting nullopt afterwards gives later code the real tick again.
                platform::SetFixedTick(123456);
                const uint8_t body[12] = {};
                // The reported body is 12 zero bytes. Its code 211028 appears at offset 20 and its
                // length 12 at offset 28, and the three extra values at offsets 36, 44 and 48.
                const int sent = c.ReportNotifyError(211028, body, sizeof body, { 211600, 20, 120000 });
                platform::SetFixedTick(std::nullopt);
                return sent;
            },
            201162, false,
            Expect(128)
                .Int(0, kUser)
                .Int(4, kRoom)
                .Int(8, kTable)
                .Int(12, kTable)
                .Int(20, 211028)
                .Int(28, 12)
                .Int(32, 123456)
                .Int(36, 211600)
                .Int(44, 20)
                .Int(48, 120000) },
        { "player detail", [](GameConnection& c) { return c.Request201230(kOther); }, 201230, false,
            Expect(32).Int(0, kRoom).Int(4, kUser).Int(8, kOther) },
        { "match sign-up", [](GameConnection& c) { return c.Request201231(); }, 201231, false,
            Expect(56).Int(0, kUser).Int(4, kGame).Int(8, kRoom) },
        { "match give-up", [](GameConnection& c) { return c.Request201232(); }, 201232, false,
            Expect(56).Int(0, kUser).Int(4, kGame).Int(8, kRoom) },
        { "exit request", [](GameConnection& c) { return c.RequestExit("有事先走"); }, 201212, false,
            Expect(84).Head().Text(20, "有事先走") },
        { "exit answer", [](GameConnection& c) { return c.AnswerExit(kOther, 1); }, 201213, false,
            Expect(40).Head().Int(16, kOther).Int(20, 1) },
        { "view cards", [](GameConnection& c) { return c.SetViewCardsPermission(kLooker, 1); }, 229560, false,
            Expect(40).Head().Int(16, kLooker).Int(20, 1) },
        { "change table", [&](GameConnection& c) { return c.ChangeTable(text); }, 201300, true, Expect(32).Head() },
        { "new table", [&](GameConnection& c) { return c.RequestNewTable(text); }, 201302, true, Expect(32).Head() },
        { "query safe box", [&](GameConnection& c) { return c.QuerySafeBox(text, box); }, 200040, true,
            Expect(76).Int(0, kUser).Int(4, kGame).Text(12, kMachine) },
        { "game to safe box",
            [&](GameConnection& c) {
                // Assigned inside the lambda, so that 500 is the amount at offset 20 when the
                // request goes out. GameToSafeBox marks its direction with 1 at offset 84, and
                // SafeBoxToGame uses 2.
                amount = 500;
                return c.GameToSafeBox(text, amount, code);
            },
            200042, true,
            Expect(112)
                .Int(0, kUser)
                .Int(4, kGame)
                .Int(8, kRoom)
                .Int(12, kTable)
                .Int(16, kChair)
                .Int(20, 500)
                .Text(48, kMachine)
                .Int(80, kOwnSilver)
                .Int(84, 1) },
        { "safe box to game", [&](GameConnection& c) { return c.SafeBoxToGame(text, 600, 777); }, 200041, true,
            Expect(112)
                .Int(0, kUser)
                .Int(4, kGame)
                .Int(8, kRoom)
                .Int(12, kTable)
                .Int(16, kChair)
                .Int(20, 600)
                .Int(24, 777)
                .Text(48, kMachine)
                .Int(80, kOwnSilver)
                .Int(84, 2) },
        { "password challenge", [&](GameConnection& c) { return c.RequestPasswordChallenge(text, challenge, code); },
            200043, true, Expect(76).Int(0, kUser).Int(4, kGame).Text(12, kMachine) },
        { "allowance config", [&](GameConnection& c) { return c.RequestAllowanceConfig(text, 3, config); }, 214010,
            true, Expect(320).Head().Int(20, 3) },
        { "claim allowance", [&](GameConnection& c) { return c.ClaimAllowance(text, 3, 1, amount); }, 214000, true,
            Expect(104).Head().Text(16, kOwnName).Int(52, 3).Int(56, 1) },
        { "claim allowance checked", [&](GameConnection& c) { return c.ClaimAllowanceChecked(text, 3, 0, amount); },
            214001, true, Expect(136).Head().Text(16, kOwnName).Int(52, 3).Int(56, 0).Text(72, kMachine) },
    };

    // The running number of requests the server should hold. Every case sends exactly one, so the
    // newest request belongs to the current case.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request that only sends reports that it went out; one that
        // waits gets a code it does not accept.
        EXPECT_EQ(c.send(Connection()), c.waits ? 0 : 1);
        ++count;
        ASSERT_TRUE(m_server.WaitForRequests(count, testsupport::TimeoutMs(30000)));
        // The newest stored request, which the wait above guarantees is this case's request.
        const tools::ReceivedRequest request = m_server.Requests().back();
        EXPECT_EQ(request.Id(), c.id);
        EXPECT_EQ(request.expectsReply, c.waits);
        EXPECT_EQ(request.message.body.size(), c.record.Bytes().size());
        EXPECT_EQ(request.message.body, c.record.Bytes());
    }
    // The server recorded no protocol errors while reading the records.
    EXPECT_TRUE(m_server.Errors().empty());
}

// A 40-character id is cut to the 31 characters that the record field holds.
TEST_F(FrameRequestsTest, TheMachineIdIsCutToItsField)
{
    Connection().SetMachineId(std::string(40, 'f'));
    EXPECT_EQ(Connection().MachineId(), std::string(31, 'f'));
}

// Without option B 0x40 the enter record is the plain 108 bytes. With it, a 136-byte player record
// follows, making 244 bytes.
TEST_F(FrameRequestsTest, EnterGameSendsThePlayerOnlyInRoomsWithOptionB40)
{
    // Code 99 makes EnterGame report 0, but the record is still sent and can be checked.
    Reply(200110, 99);
    std::string text;
    EXPECT_EQ(Connection().EnterGame(text), 0);
    EXPECT_EQ(LastBody(200110, 1).size(), 108u);

    SetOptionsB(kB40);
    EXPECT_EQ(Connection().EnterGame(text), 0);
    const std::string sent = LastBody(200110, 2);
    ASSERT_EQ(sent.size(), 244u);
    // The own player as the server keeps players follows the enter record.
    frame::VizeRidavuRecord wire;
    // The appended record is read back from offset 108 and must carry the own record's id, flags,
    // name, silver and chair.
    ASSERT_TRUE(wire.Load(reinterpret_cast<const uint8_t*>(sent.data()) + 108, 136));
    EXPECT_EQ(wire.UserId(), kUser);
    EXPECT_EQ(wire.Flags(), kOwnFlags);
    EXPECT_EQ(wire.Name(), kOwnName);
    EXPECT_EQ(wire.Silver(), kOwnSilver);
    EXPECT_EQ(wire.Chair(), kChair);
}

// ---- entering -----------------------------------------------------------------------

TEST_F(FrameRequestsTest, EnterGameReplies)
{
    // A seat list for reply 210210: {8 count, 60 records}, then the data.
    auto seatList = [](int32_t count, int records, const std::string& tail) {
        // Three words with the count third (offset 8), then 48 zero bytes, form the 60-byte head.
        // The records follow, the first one at chair 0 and the rest at chair 3.
        std::string body = Words({ 0, 0, count }) + std::string(48, '\0');
        for (int i = 0; i < records; ++i) {
            frame::VizeRidavuRecord wire;
            wire.SetUserId(kOther + 100 + i);
            wire.SetChair(i == 0 ? 0 : 3);
            body.append(reinterpret_cast<const char*>(wire.Bytes().data()), wire.Bytes().size());
        }
        return body + tail;
    };
    // big is larger than both buffers (64 and 48 bytes). tail is what must end up as look-on data
    // after a seat list. badCount claims 3 records but holds 1.
    const std::string big = Pattern(100, 1);
    const std::string tail = Pattern(20, 2);
    const std::string badCount = seatList(3, 1, "");
    struct Case {
        const char* name;
        uint32_t options;
        bool lookOn;
        uint32_t code;
        std::string body;
        int result;
        std::string text;
        std::string call;      // what the application was handed ("" for nothing)
        std::string enterData; // the start of the buffers afterwards
        std::string lookOnData;
    };
    // For example, "seat list, then the look-on data" sends a 60-byte head, two records and 20
    // tail bytes. The app is handed the whole body, but only the 20 tail bytes reach the look-on
    // buffer. A looker-on's 210210 body skips the seat list even with kB08 set.
    const Case cases[] = {
        { "playing: as much as the buffer holds", 0, false, 210200, big, 1, "", "210200:" + big, big.substr(0, 64),
            "" },
        { "playing without data", 0, false, 210200, "", 1, "", "210200:", "", "" },
        { "alternative reply", 0, false, 210220, Pattern(30, 3), 1, "", "210220:" + Pattern(30, 3), "",
            Pattern(30, 3) },
        { "alternative reply longer than the buffer", 0, false, 210220, big, 1, "", "210220:" + big, "",
            big.substr(0, 48) },
        { "looking on: the whole body is look-on data", 0, false, 210210, big, 1, "", "210210:" + big, "",
            big.substr(0, 48) },
        { "seat list, then the look-on data", kB08, false, 210210, seatList(2, 2, tail), 1, "",
            "210210:" + seatList(2, 2, tail), "", tail },
        { "a looker-on gets no seat list", kB08, true, 210210, big, 1, "", "210210:" + big, "", big.substr(0, 48) },
        { "seat count past the body", kB08, false, 210210, badCount, 0, "进入游戏失败，请重新开始。", "", "", "" },
        { "negative seat count", kB08, false, 210210, seatList(-1, 0, tail), 0, "进入游戏失败，请重新开始。", "", "",
            "" },
        { "more seats than a table has", kB08, false, 210210, seatList(9, 9, ""), 0, "进入游戏失败，请重新开始。", "",
            "", "" },
        { "body shorter than the seat list's head", kB08, false, 210210, Words({ 0, 0, 0 }), 0,
            "进入游戏失败，请重新开始。", "", "", "" },
        { "refused with a known code", 0, false, 210020, "", 0, "没有空余的旁观位置。", "", "", "" },
        { "refused with the server's text", 0, false, 60031, "满了", 0, "满了", "", "", "" },
    };
    // Options, look-on flag, call log and both buffers are reset for every case, so no case can
    // pass on bytes left by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOptionsB(c.options);
        App().GetHallArgs().lookOn = c.lookOn ? 1 : 0;
        App().calls.clear();
        std::fill(App().enterData.begin(), App().enterData.end(), uint8_t { 0 });
        std::fill(App().lookOnData.begin(), App().lookOnData.end(), uint8_t { 0 });
        // Scripts the next reply to request 200110 with this code and body.
        Reply(200110, c.code, c.body);

        std::string text;
        EXPECT_EQ(Connection().EnterGame(text), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(App().calls, c.call.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.call });
        const std::string enter(App().enterData.begin(), App().enterData.end());
        const std::string lookOn(App().lookOnData.begin(), App().lookOnData.end());
        // The expected prefix must match and every byte after it must still be zero. This proves
        // that nothing past the expected length was written.
        EXPECT_EQ(enter.substr(0, c.enterData.size()), c.enterData);
        EXPECT_EQ(enter.find_first_not_of('\0', c.enterData.size()), std::string::npos);
        EXPECT_EQ(lookOn.substr(0, c.lookOnData.size()), c.lookOnData);
        EXPECT_EQ(lookOn.find_first_not_of('\0', c.lookOnData.size()), std::string::npos);
    }
}

// A one-record seat list is enough for the app to know the looker's name. The own seat at chair 2
// is not overwritten by the record for chair 0.
TEST_F(FrameRequestsTest, TheSeatListFillsTheOtherSeats)
{
    SetOptionsB(kB08);
    std::string body = Words({ 0, 0, 1 }) + std::string(48, '\0');
    frame::VizeRidavuRecord wire;
    wire.SetUserId(kLooker + 1);
    wire.SetChair(0);
    wire.SetName("乙");
    body.append(reinterpret_cast<const char*>(wire.Bytes().data()), wire.Bytes().size());
    Reply(200110, 210210, body);
    std::string text;
    ASSERT_EQ(Connection().EnterGame(text), 1);
    EXPECT_EQ(App().GetUserName(kLooker + 1), "乙");
    EXPECT_EQ(App().GetUserName(kUser), kOwnName);
}

// With the own seat record cleared, both enter requests and BuildEnterExtra fail before anything
// is built or sent.
TEST_F(FrameRequestsTest, EnteringWithoutTheOwnRecordSendsNothing)
{
    App().GetSeatPlayer(kChair)->Clear();
    std::string text;
    EXPECT_EQ(Connection().EnterGame(text), 0);
    EXPECT_EQ(text, "对象不存在。");
    text.clear();
    EXPECT_EQ(Connection().EnterMatchRoom(text), 0);
    EXPECT_EQ(text, "对象不存在。");
    frame::VizeRidavuRecord wire;
    EXPECT_FALSE(Connection().BuildEnterExtra(wire));
    ExpectNothingSent();
}

// Ten codes are forwarded with the whole body to their own handlers, and EnterMatchRoom reports 1
// for each.
TEST_F(FrameRequestsTest, MatchRoomReplies)
{
    const uint32_t forwarded[] = { 210500, 210521, 210531, 210534, 210540, 210533, 210536, 210537, 210538, 210539 };
    std::string text;
    for (uint32_t code : forwarded) {
        SCOPED_TRACE(code);
        App().calls.clear();
        Reply(201220, code, "body");
        EXPECT_EQ(Connection().EnterMatchRoom(text), 1);
        EXPECT_EQ(App().calls, std::vector<std::string> { std::to_string(code) + ":body" });
    }

    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::vector<std::string> calls;
    };
    // The explicit length keeps the embedded NUL and the bytes after it in the body. Only the text
    // before the NUL reaches the handler. Code 210020 reports 0 and calls nothing.
    const Case cases[] = {
        { 210530, std::string("比赛已结束\0rest", 15), 1, { "210530:比赛已结束" } },
        // A text without its terminator ends with the body.
        { 210530, "结束", 1, { "210530:结束" } },
        { 210020, "", 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        App().calls.clear();
        Reply(201220, c.code, c.body);
        EXPECT_EQ(Connection().EnterMatchRoom(text), c.result);
        EXPECT_EQ(App().calls, c.calls);
    }

    // A closed connection gets no reply, so EnterMatchRoom fails with the no-answer text.
    Connection().Close();
    EXPECT_EQ(Connection().EnterMatchRoom(text), 0);
    EXPECT_EQ(text, "服务器未回应登入请求!");
}

// ---- leaving and the table ------------------------------------------------------------

TEST_F(FrameRequestsTest, LeaveSeatReplies)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string text;
    };
    // For 210085 the seconds word from the body goes into the text, for example 30 gives "再等 30
    // 秒钟". Code 10 reports 0 and leaves the text as it was, while 1000 writes its own failure
    // text.
    const Case cases[] = {
        { 210085, Words({ 30 }), 1, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 30 秒钟才能离开。" },
        // Without the seconds the server still keeps the player.
        { 210085, "", 1, "系统已经为您分配了随机桌位，\r\n\r\n请稍候再离开。" },
        { 210086, "", 1, "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)" },
        { 10, Words({ 30 }), 0, "unchanged" },
        { 1000, "", 0, "对象不存在。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reply(201125, c.code, c.body);
        // Preset so that a case which must not touch the text can be told from one that writes an
        // empty text.
        std::string text = "unchanged";
        EXPECT_EQ(Connection().LeaveSeat(text, kUser, kChair), c.result);
        EXPECT_EQ(text, c.text);
    }
}

// The first word of the reply replaces option word A whatever the code, and only 210030 reports 1.
// Traced: A starts at 0x4, becomes 0x4004, then 0x5 (code 10, result 0), and stays 0x5 when the
// body is empty.
TEST_F(FrameRequestsTest, CanQuitTakesOptionWordA)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        uint32_t optionsA;
    };
    const Case cases[] = {
        { 210030, Words({ 0x4004 }), 1, 0x4004 },
        { 10, Words({ 0x5 }), 0, 0x5 },
        // No first word: the code still says a game runs; the option word
        // stays.
        { 210030, "", 1, 0x5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reply(201130, c.code, c.body);
        EXPECT_EQ(Connection().RequestCanQuit(), c.result);
        EXPECT_EQ(App().GetRoomOptionsA(), c.optionsA);
    }
}

// Code 10 with a body copies it into the look-on buffer, cut to 48 bytes. An empty body or any
// other code reports 0 and leaves the buffer untouched.
TEST_F(FrameRequestsTest, TableSnapshotFillsTheLookOnBuffer)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string lookOn;
    };
    const std::string big = Pattern(100, 5);
    const Case cases[] = {
        { 10, Pattern(10, 4), 1, Pattern(10, 4) },
        { 10, big, 1, big.substr(0, 48) },
        { 10, "", 0, "" },
        { 11, big, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.size());
        std::fill(App().lookOnData.begin(), App().lookOnData.end(), uint8_t { 0 });
        Reply(201140, c.code, c.body);
        EXPECT_EQ(Connection().RequestTableSnapshot(), c.result);
        const std::string lookOn(App().lookOnData.begin(), App().lookOnData.end());
        EXPECT_EQ(lookOn.substr(0, c.lookOn.size()), c.lookOn);
        EXPECT_EQ(lookOn.find_first_not_of('\0', c.lookOn.size()), std::string::npos);
    }
}

// RequestStartChecked and RequestNewTable handle their replies the same way, so both run the same
// case table.
TEST_F(FrameRequestsTest, StartAndNewTableRepliesReachTheViewsAndThePrompts)
{
    // The timer stop goes to the table view, which exists only once the views are made.
    if (!App().CreateViews())
        GTEST_SKIP() << "no video driver";
    // Four words. The limit prompts need all of them, and three words (the fourth case) call
    // nothing.
    const std::string limits = Words({ 0, 0, 300, 1000 });
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        int stops;
        std::vector<std::string> calls;
    };
    // Only code 10 reports 1, and it stops the idle kick timer once. The limit codes 210541 and
    // 210542 hand the whole body to the matching prompt and report 0.
    const Case cases[] = {
        { 10, "", 1, 1, {} },
        { 210541, limits, 0, 0, { "min:" + limits } },
        { 210542, limits, 0, 0, { "max:" + limits } },
        // Without both words there is nothing to ask about.
        { 210541, Words({ 0, 0, 300 }), 0, 0, {} },
        { 99, limits, 0, 0, {} },
    };
    for (uint32_t id : { 201165u, 201302u }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(c.code));
            App().calls.clear();
            App().tableView->stops = 0;
            Reply(id, c.code, c.body);
            std::string text;
            EXPECT_EQ(id == 201165u ? Connection().RequestStartChecked(text) : Connection().RequestNewTable(text),
                c.result);
            EXPECT_EQ(App().tableView->stops, c.stops);
            EXPECT_EQ(App().calls, c.calls);
        }
    }
}

// Codes 10 and 99 write no chat line. Code 210550 adds exactly one line to the system pane and
// still reports 0.
TEST_F(FrameRequestsTest, ChangingTablesTooOftenWritesAChatLine)
{
    if (!App().CreateViews())
        GTEST_SKIP() << "no video driver";
    std::string text;
    Reply(201300, 10);
    EXPECT_EQ(Connection().ChangeTable(text), 1);
    Reply(201300, 99);
    EXPECT_EQ(Connection().ChangeTable(text), 0);
    EXPECT_TRUE(App().systemPane->lines.empty());
    Reply(201300, 210550);
    EXPECT_EQ(Connection().ChangeTable(text), 0);
    EXPECT_EQ(App().systemPane->lines,
        std::vector<std::string> { " <z=qh系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n" });
}

// Every request here must be refused locally. The closing ExpectNothingSent proves that none
// reached the server.
TEST_F(FrameRequestsTest, RequestsRefusedBeforeSendingTouchNothing)
{
    std::string text = "kept";
    int amount = 5;
    uint32_t code = 7;
    std::array<uint8_t, 32> box {};
    GameConnection& c = Connection();

    // Room option B without 0x80, then without 0x2.
    SetOptionsB(kB02 | kSafeBox);
    // New tables need both option bits 0x2 and 0x80. Each of these two settings lacks one of them.
    EXPECT_EQ(c.RequestNewTable(text), 0);
    SetOptionsB(kB80 | kSafeBox);
    EXPECT_EQ(c.RequestNewTable(text), 0);
    // An allowance of another kind.
    EXPECT_EQ(c.ClaimAllowance(text, 3, 2, amount), 0);
    // Kind 2 is refused and the amount is set to 0. Kinds 0 and 1 are the ones sent in the record
    // test, and -1 is refused as well.
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(c.ClaimAllowanceChecked(text, 3, -1, amount), 0);
    // The safe box may not move silver: not a silver room, or no transfers.
    App().GetRoomInfo().SetOptionsA(0);
    // With option A cleared the room is no silver room, so game-to-box is refused. The next
    // refusal comes from option B lacking kSafeBox.
    EXPECT_EQ(c.GameToSafeBox(text, amount, code), 0);
    App().GetRoomInfo().SetOptionsA(kSilverRoom);
    SetOptionsB(kB02 | kB80);
    EXPECT_EQ(c.SafeBoxToGame(text, 100, 0), 0);
    EXPECT_EQ(text, "");

    // A looker-on.
    SetOptionsB(kB02 | kB80 | kSafeBox);
    // A looker-on may not change or open tables, use the safe box or claim allowances. These
    // refusals leave the text "kept" and the code 7.
    App().GetHallArgs().lookOn = 1;
    text = "kept";
    EXPECT_EQ(c.ChangeTable(text), 0);
    EXPECT_EQ(c.RequestNewTable(text), 0);
    EXPECT_EQ(c.QuerySafeBox(text, box), 0);
    EXPECT_EQ(c.ClaimAllowance(text, 3, 0, amount), 0);
    EXPECT_EQ(c.ClaimAllowanceChecked(text, 3, 1, amount), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(c.GameToSafeBox(text, amount, code), 0);
    EXPECT_EQ(c.SafeBoxToGame(text, 100, 0), 0);
    EXPECT_EQ(code, 7u);

    ExpectNothingSent();
}

// A closed connection sends nothing, so even requests that expect no reply report 0.
TEST_F(FrameRequestsTest, ARequestThatOnlySendsFailsWhenNothingWentOut)
{
    Connection().Close();
    std::string text = "old";
    EXPECT_EQ(Connection().RequestStart(text), 0);
    EXPECT_EQ(Connection().SendChat("hi"), 0);
    EXPECT_EQ(Connection().LeaveTable(kUser, kChair), 0);
    EXPECT_EQ(Connection().SetViewCardsPermission(kLooker, 1), 0);
    EXPECT_EQ(Connection().SendPulse(), 0);
}

// LeaveTableAndClose sends the own 201120 record before closing. Offset 16 stays zero here, where
// LeaveTable for another player writes 1.
TEST_F(FrameRequestsTest, LeavingTheTableAndClosingTellsTheServerFirst)
{
    App().LeaveTableAndClose();
    EXPECT_EQ(LastBody(201120, 1),
        Expect(96)
            .Int(0, kUser)
            .Int(4, kRoom)
            .Int(8, kTable)
            .Int(12, kChair)
            .Int(20, kTable)
            .Int(24, kChair)
            .Int(28, kUser)
            .Text(32, kMachine)
            .Bytes());
    EXPECT_FALSE(Connection().IsConnected());
}

// ---- chat -------------------------------------------------------------------------------

TEST_F(FrameRequestsTest, ChatTextIsCutTo61BytesOnACharacterBoundary)
{
    // Thirty two-byte characters fill 60 of the 61 allowed bytes. This is the width implied by the
    // comment that the 31st would end at byte 62.
    std::string thirtyChinese;
    for (int i = 0; i < 30; ++i)
        thirtyChinese += "中";
    struct Case {
        const char* name;
        std::string text;
        std::string sent;
    };
    // A character that would cross byte 61 is dropped whole. For example, "a" plus thirty
    // characters is exactly 61 bytes, so the following "文" is not sent.
    const Case cases[] = {
        { "100 characters", std::string(100, 'x'), std::string(61, 'x') },
        { "exactly 61", std::string(61, 'y'), std::string(61, 'y') },
        // The 31st Chinese character would end at byte 62.
        { "a character across the limit", thirtyChinese + "文字", thirtyChinese },
        { "one byte, then 31 characters", "a" + thirtyChinese + "文", "a" + thirtyChinese },
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t id : { 201210u, 201211u }) {
            // Both chat requests apply the same cut, and each must report 1.
            ASSERT_EQ(id == 201210u ? Connection().SendChat201210(c.text) : Connection().SendChat(c.text), 1);
            const std::string body = LastBody(id, ++count);
            ASSERT_EQ(body.size(), 128u);
            // The text field runs from offset 48 to the end of the 128-byte record: 80 bytes,
            // zero-padded after the text.
            EXPECT_EQ(body.substr(48), c.sent + std::string(80 - c.sent.size(), '\0'));
        }
    }
}

// ---- the pulse ------------------------------------------------------------------------------

TEST_F(FrameRequestsTest, PulseReportsTheRoundTripsSinceTheLastPulse)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> trips;
        int32_t average, maximum;
    };
    // Average and maximum are each capped at 60000 ms, and the average is taken from the uncapped
    // values. So {50, 130000} gives 65025, capped to 60000, while {10, 20, 90000} gives 30010 and
    // a capped maximum.
    const Case cases[] = {
        { "three round trips", { 100, 200, 300 }, 200, 300 },
        { "no traffic since", {}, 0, 0 },
        { "one longer than a minute", { 70000 }, 60000, 60000 },
        { "an average over a minute", { 50, 130000 }, 60000, 60000 },
        { "a long one among short ones", { 10, 20, 90000 }, 30010, 60000 },
    };
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t ms : c.trips)
            Connection().RecordRoundTrip(ms);
        // Each pulse carries the user id, the average, the maximum and a zero word, then resets
        // the round-trip count.
        ASSERT_EQ(Connection().SendPulse(), 1);
        EXPECT_EQ(LastBody(201020, ++count), Words({ kUser, c.average, c.maximum, 0 }));
        EXPECT_EQ(Connection().GetRoundTrips().count, 0u);
    }
}

// ---- the safe box ------------------------------------------------------------------------------

TEST_F(FrameRequestsTest, GameToSafeBoxReplies)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string text;
        int amount;
    };
    // Code 60092 computes held minus kept and writes it to the amount, for example 5000 - 2000 =
    // 3000. Bodies that are too short, negative values, or keeping more than is held give the
    // generic failure and leave the amount at 5000.
    const Case cases[] = {
        { 10, "", 1, "", 5000 },
        { 60042, "", 0, "系统禁止在【测试房间】里存放银子。", 5000 },
        { 60005, "", 0, "您的划帐数额超过现在拥有的金额。", 5000 },
        { 229601, "", 0, "正在玩的游戏不能划帐。", 5000 },
        { 229600, "", 0, "已经准备的游戏不能划帐。", 5000 },
        { 229603, Words({ 700 }), 0, "低于房间最低银子限制【700两】。", 5000 },
        { 60070, Words({ 5 }), 0, "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。", 5000 },
        { 60071, Words({ 30 }), 0, "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 30 分钟才能转出。",
            5000 },
        { 60092, Words({ 5000, 2000 }), 0,
            "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出3000两。(至少保留2000两)", 3000 },
        { 60092, Words({ INT32_MAX, 0 }), 0,
            "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出2147483647两。(至少保留0两)", INT32_MAX },
        // Shorter than the words the branch reads, or amounts of silver no
        // account holds (below 0, or more to keep than held): a failed
        // request, never a wrapped difference.
        { 60092, Words({ 5000 }), 0, "操作失败！", 5000 },
        { 60092, Words({ INT32_MAX, INT32_MIN }), 0, "操作失败！", 5000 },
        { 60092, Words({ INT32_MIN, 0 }), 0, "操作失败！", 5000 },
        { 60092, Words({ 2000, 5000 }), 0, "操作失败！", 5000 },
        { 229603, "", 0, "操作失败！", 5000 },
        { 60087, "", 0, "服务器繁忙！", 5000 },
        { 12345, "", 0, "操作失败！", 5000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reply(200042, c.code, c.body);
        std::string text = "old";
        // Preset so that only the 60092 branch can be seen changing it. The reply code is always
        // copied into code.
        int amount = 5000;
        uint32_t code = 0;
        EXPECT_EQ(Connection().GameToSafeBox(text, amount, code), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(FrameRequestsTest, SafeBoxToGameReplies)
{
    // A value that does not fit in 32 bits, so the monthly case proves that both halves of each
    // 64-bit word are read.
    const int64_t month = 30000000000; // beyond 32 bits
    const int64_t used = 10000000000;
    // Splits each value into low then high 32-bit words, the order in which the 60095 branch reads
    // them.
    auto twoInt64 = [](int64_t a, int64_t b) {
        return Words({ static_cast<int32_t>(a), static_cast<int32_t>(a >> 32), static_cast<int32_t>(b),
            static_cast<int32_t>(b >> 32) });
    };
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string text;
    };
    // For 60086 the body is used then limit, and the room left is their difference, for example
    // 1000 - 300 = 700. Equal values give the limit-reached text. 60095 does the same with 64-bit
    // words, for example 30000000000 - 10000000000 = 20000000000.
    const Case cases[] = {
        { 10, "", 1, "银子已经成功划入您指定的游戏。" },
        { 60042, "", 0, "系统禁止在【测试房间】里存放银子。" },
        { 60005, "", 0, "您的保险箱里的银子不够。" },
        { 1011, "", 0, "保护密码计算结果错误。" },
        { 229601, "", 0, "正在玩的游戏不能划帐。" },
        { 229600, "", 0, "已经准备的游戏不能划帐。" },
        { 229604, Words({ 90000 }), 0, "高于房间最高银子限制【90000两】。" },
        { 60029, "", 0, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。" },
        { 60086, Words({ 300, 1000 }), 0, "系统限定每日划入【测试房间】不能超过1000两，\r\n今天您最多还可以划入700两。" },
        { 60086, Words({ 1000, 1000 }), 0,
            "系统限定每日划入【测试房间】不能超过1000两，\r\n今天您已经超限，到明天才能划银。" },
        { 60095, twoInt64(used, month), 0,
            "系统限定每月划入游戏总额不能超过30000000000两，\r\n本月您最多还可以划入20000000000两。" },
        { 60095, twoInt64(month + 1, month), 0,
            "系统限定每月划入游戏不能超过30000000000两，\r\n本月您已经超限，到下个月才能划银。" },
        { 60086, Words({ 0, INT32_MAX }), 0,
            "系统限定每日划入【测试房间】不能超过2147483647两，\r\n今天您最多还可以划入2147483647两。" },
        { 60095, twoInt64(0, INT64_MAX), 0,
            "系统限定每月划入游戏总额不能超过9223372036854775807两，\r\n本月您最多还可以划入9223372036854775807两。" },
        // Shorter than the words the branch reads, or amounts below 0: a
        // failed request, never a wrapped difference.
        { 60086, Words({ 300 }), 0, "操作失败！" },
        { 60095, Words({ 1, 0, 5 }), 0, "操作失败！" },
        { 60086, Words({ INT32_MIN, INT32_MAX }), 0, "操作失败！" },
        { 60086, Words({ 0, -1 }), 0, "操作失败！" },
        { 60095, twoInt64(INT64_MIN, INT64_MAX), 0, "操作失败！" },
        { 60095, twoInt64(0, -1), 0, "操作失败！" },
        { 60101, "", 0, "帐户已被禁用，请与管理员联系。" },
        { 4711, "", 0, "操作失败！" },
    };
    // Every case sends 100 silver with a second argument of 0, so only the reply decides the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reply(200041, c.code, c.body);
        std::string text = "old";
        EXPECT_EQ(Connection().SafeBoxToGame(text, 100, 0), c.result);
        EXPECT_EQ(text, c.text);
    }
}

// The safe-box query and the password challenge share their reply handling. A 40-byte body with
// code 10 fills the 32-byte box and the 24-byte challenge from its start.
TEST_F(FrameRequestsTest, SafeBoxQueryAndPasswordChallenge)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string text;
    };
    // A 20-byte body is shorter than either buffer, so it counts as a failure and leaves both
    // buffers zero.
    const Case cases[] = {
        { 10, Pattern(40, 9), 1, "" },
        { 10, Pattern(20, 9), 0, "操作失败！" },
        { 60019, "", 0, "非常抱歉，系统正在维护中，请稍候再操作。" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.size());
        Reply(200040, c.code, c.body);
        Reply(200043, c.code, c.body);
        std::array<uint8_t, 32> box {};
        std::array<uint8_t, 24> challenge {};
        uint32_t code = 0;
        std::string text;
        EXPECT_EQ(Connection().QuerySafeBox(text, box), c.result);
        EXPECT_EQ(text, c.text);
        text.clear();
        EXPECT_EQ(Connection().RequestPasswordChallenge(text, challenge, code), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(code, c.code);
        // On failure both buffers keep their zeros, so the expectation uses 40 zero bytes, enough
        // for either prefix.
        const std::string expected = c.result ? c.body : std::string(40, '\0');
        EXPECT_EQ(std::string(box.begin(), box.end()), expected.substr(0, 32));
        EXPECT_EQ(std::string(challenge.begin(), challenge.end()), expected.substr(0, 24));
    }

    // A failed request keeps the request's own text.
    Reply(200040, 60031, "稍后再试");
    // An unknown code whose body is text makes that text the message.
    std::array<uint8_t, 32> box {};
    std::string text;
    EXPECT_EQ(Connection().QuerySafeBox(text, box), 0);
    EXPECT_EQ(text, "稍后再试");
}

// ---- the allowance ------------------------------------------------------------------------------

TEST_F(FrameRequestsTest, AllowanceConfigIsZeroedAndBounded)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        std::string config;
    };
    // Code 10 with a body copies at most 124 bytes. An empty body or another code reports 0.
    const std::string big = Pattern(200, 6);
    const Case cases[] = {
        { 10, big, 1, big.substr(0, 124) },
        { 10, Pattern(10, 7), 1, Pattern(10, 7) },
        { 10, "", 0, "" },
        { 99, big, 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.size());
        Reply(214010, c.code, c.body);
        std::array<uint8_t, 124> config;
        // Filled with 0xEE before the call. The expected all-zero tail proves that the whole
        // buffer is zeroed, even when the request fails.
        config.fill(0xEE);
        std::string text;
        EXPECT_EQ(Connection().RequestAllowanceConfig(text, 3, config), c.result);
        EXPECT_EQ(std::string(config.begin(), config.end()), c.config + std::string(124 - c.config.size(), '\0'));
    }
}

TEST_F(FrameRequestsTest, AllowanceClaims)
{
    struct Case {
        uint32_t code;
        std::string body;
        int result;
        int amount;
    };
    // The first word of an accepted reply is the amount claimed. Any failure sets the amount to 0
    // rather than leaving the caller's value.
    const Case cases[] = {
        { 10, Words({ 250 }), 1, 250 },
        // No amount in the reply: a failed request.
        { 10, "", 0, 0 },
        { 99, Words({ 250 }), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Reply(214000, c.code, c.body);
        Reply(214001, c.code, c.body);
        std::string text;
        // Preset to -1, so a failure that skipped writing the amount would show up against the
        // expected 0.
        int amount = -1;
        EXPECT_EQ(Connection().ClaimAllowance(text, 3, 0, amount), c.result);
        EXPECT_EQ(amount, c.amount);
        amount = -1;
        EXPECT_EQ(Connection().ClaimAllowanceChecked(text, 3, 1, amount), c.result);
        EXPECT_EQ(amount, c.amount);
    }
}

} // namespace
