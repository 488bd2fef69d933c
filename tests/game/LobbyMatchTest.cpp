// KbZn as a match program beside the stand-in lobby, against the scripted
// server: the lobby's match form (the announcement by user, the match name
// as the caption, the room's notice fetched by its period and no pulse),
// the match's own requests on the settable clock (after the opening fade,
// and the round check 15 seconds after a round's table), the quit board of
// a running match, a match end that cuts the opening short, the result
// box's two answers drawn by the build's skin, no round check once the round
// has ended, and the lobby's figure pictures where the skin has none.
#include "tests/game/LobbyClientHost.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/FrameRecords.h"
#include "frame/ui/GameFrame.h"
#include "cards/CardPlayerBoard.h"
#include "cards/CardTableView.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "tests/game/FriendBodies.h"
#include "frame/ui/MatchListBar.h"
#include "frame/ui/MatchPanels.h"
#include "frame/ui/SystemInfoBox.h"
#include "platform/OpenExternal.h"
#include "tools/pack/PackWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace clienttest {
namespace {

constexpr uint32_t kMatchBegins = 211199;
constexpr uint32_t kMatchEnds = 211190;
constexpr uint32_t kMatchTable = 211150;
constexpr uint32_t kMatchResultText = 211410;
constexpr uint32_t kOpeningFaded = 201221;
constexpr uint32_t kRoundCheck = 201161;
constexpr uint32_t kPulse = 201020;

// What the client hands the desktop's opener, for as long as it lives.
class RecordedOpens {
public:
    RecordedOpens()
    {
        platform::SetOpenExternalHook([this](const std::string& address) {
            std::lock_guard guard(m_lock);
            m_opened.push_back(address);
            return true;
        });
    }
    ~RecordedOpens() { platform::SetOpenExternalHook({}); }
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;
    std::vector<std::string> Opened() const
    {
        std::lock_guard guard(m_lock);
        return m_opened;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_opened;
};

class LobbyMatchTest : public LobbyClientTest {
protected:
    static constexpr int kNoticeSeconds = 30;

    void SetUp() override
    {
        LobbyClientTest::SetUp();
        matchProgram = true;
        configureLobby = [](tools::StandInLobby& lobby) {
            frame::HallInitMatch init = lobby.DefaultInitMatch();
            init.room.SetNoticePeriod(kNoticeSeconds);
            lobby.SetInitMatch(init);
        };
    }

    frame::GameFrame* View() const { return dynamic_cast<frame::GameFrame*>(app->GetMainView()); }
    frame::MatchPanels* Panels() const { return View() ? View()->GetMatchPanels() : nullptr; }
    int Stage() const { return app->GetMatchStateBlock().Stage(); }

    // The match begins (stage 500) and its opening banner shows.
    void BeginMatch()
    {
        ASSERT_TRUE(server.Push(kMatchBegins, std::string(16, '\0')));
        ASSERT_TRUE(Hold([&] { return Stage() == 500; }));
        ASSERT_NE(Panels()->GetBanner(), nullptr);
        EXPECT_TRUE(Panels()->GetBanner()->IsShown());
    }
    // A round's table arrives; the tick it was handled at.
    uint32_t DealTable(int round)
    {
        std::string table(frame::MatchRoomInfo::kSize, '\0');
        table[224] = static_cast<char>(round);
        EXPECT_TRUE(server.Push(kMatchTable, table));
        EXPECT_TRUE(Hold([&] { return app->GetMatchRoomInfo().Bytes()[224] == round; }));
        return platform::TickMs();
    }
    int NoticeFetches() const
    {
        // The address joins the host and the path with a slash of its own.
        return WebRequests("/notify/game/7.txt") + WebRequests("//notify/game/7.txt");
    }
    bool LobbyHeardOf(uint32_t message) const
    {
        const auto events = lobby->Events();
        return std::any_of(events.begin(), events.end(), [&](const tools::LobbyEvent& e) {
            return e.kind == tools::LobbyEvent::Kind::kPosted && e.message == message;
        });
    }
    // The clock stands still: the answer is the click's, not the box's
    // countdown's.
    std::optional<tools::LobbyEvent> CloseNotice()
    {
        std::optional<tools::LobbyEvent> notice;
        Hold([&] {
            for (const tools::LobbyEvent& e : lobby->Events())
                if (e.IsClose())
                    notice = e;
            return notice.has_value();
        });
        return notice;
    }

    // The server's last word on the match: a box with the text and the
    // address of the results, and its two answers.
    frame::SystemInfoBox* OpenResultBox()
    {
        const std::string text = "恭喜晋级|http://results.example/r?id=1";
        std::string body(32, '\0');
        body += text + std::string(1, '\0');
        if (!server.Push(kMatchResultText, body))
            return nullptr;
        if (!Hold([&] { return Contains(app->log, "notice |恭喜晋级"); }))
            return nullptr;
        Run(200);
        return dynamic_cast<frame::SystemInfoBox*>(View()->FindObjectById(View()->GetLastBoxId()));
    }
    static bool Contains(const Log& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

TEST_F(LobbyMatchTest, TheMatchFormNamesTheUserTheMatchAndFetchesTheNoticeByTheRoomsPeriod)
{
    Serve("notify/game/7.txt", "<notify>比赛公告：第一轮开始</notify>");
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    const auto ready = LobbyPosted(frame::WM_HALL_MATCHREADY);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->wParam, static_cast<uintptr_t>(app->GetMainWindow()->GetWindow().Handle()));
    EXPECT_EQ(ready->lParam, kUserId);
    EXPECT_FALSE(LobbyHeardOf(frame::WM_HALL_GAMEREADY));
    EXPECT_EQ(app->GetMainWindow()->GetWindow().Title(), "测试比赛");
    EXPECT_EQ(RequestsOf(200110), 0) << "a match program enters no table";

    // The notice, every period of the room, shown in the chat.
    Seconds(kNoticeSeconds);
    EXPECT_TRUE(Hold([&] { return NoticeFetches() >= 1 && ChatText().find("比赛公告：第一轮开始") != std::string::npos; }))
        << ChatText();
    Seconds(kNoticeSeconds);
    EXPECT_TRUE(Hold([&] { return NoticeFetches() >= 2; }));
}

TEST_F(LobbyMatchTest, ARunningMatchAsksOnceItsOpeningHasFadedChecksEachRoundAndKeepsItsWindow)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    frame::MatchPanels* panels = Panels();
    ASSERT_NE(panels, nullptr);
    // More than a minute in the match room: a table's pulse would be due.
    Seconds(61);

    BeginMatch();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil([&] { return RequestsOf(kOpeningFaded) > 0; }));
    EXPECT_EQ(panels->GetBanner()->GetOpacity(), 0.0) << "told once the banner has faded out";
    EXPECT_TRUE(RunUntil([&] { return panels->GetWaitAnimation()->IsShown(); })) << "the waiting comes back";
    // What the client sent before arrived before it.
    EXPECT_EQ(RequestsOf(kPulse), 0) << "a match program sends no pulse";

    // A running match keeps the window behind its quit board.
    app->GetMainWindow()->GetWindow().PostMessage(platform::kWmClose, 0, 0);
    Run(200);
    ASSERT_TRUE(app->GetMainWindow() && app->GetMainWindow()->GetWindow().IsCreated()) << "the window stays";
    ASSERT_NE(View(), nullptr);
    ASSERT_NE(View()->GetQuitBoard(), nullptr);
    EXPECT_TRUE(View()->GetQuitBoard()->IsShown());

    // A round's table: 15 seconds on, the player in a game, the round check.
    const uint32_t dealt = DealTable(2);
    EXPECT_TRUE(app->IsInGame());
    Run(16000);
    ASSERT_TRUE(Hold([&] { return RequestsOf(kRoundCheck) == 1; }));
    EXPECT_GE(*ArrivedAt(kRoundCheck), dealt + 15000);
    EXPECT_EQ(RequestsOf(kOpeningFaded), 1) << "the opening is told of once";
    EXPECT_EQ(RequestsOf(201125), 0) << "nobody left the seat";
    for (const tools::LobbyEvent& e : lobby->Events())
        EXPECT_FALSE(e.IsClose()) << e.Describe();
}

// The round check goes out only while the player is in a game: a round
// whose result came before the check's 15 seconds asks nothing.
TEST_F(LobbyMatchTest, NoRoundCheckGoesOutOnceTheRoundHasEnded)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    BeginMatch();
    if (HasFatalFailure())
        return;
    DealTable(2);
    ASSERT_TRUE(app->IsInGame());
    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    ASSERT_TRUE(Hold([&] { return !app->IsInGame(); }));
    Run(16000);
    // The next round's table is checked: its check is the first to arrive
    // (the link keeps the order of what the client sent).
    DealTable(3);
    ASSERT_TRUE(app->IsInGame());
    Run(16000);
    ASSERT_TRUE(Hold([&] { return RequestsOf(kRoundCheck) >= 1; }));
    Run(200);
    EXPECT_EQ(RequestsOf(kRoundCheck), 1);
}

// A match program names its figure pictures through the main view as well:
// a figure the skin lacks shows the lobby's pictures on the portrait over
// the match list, on the own board's plate and in the result box (no user
// list has loaded them before).
TEST_F(LobbyMatchTest, AFigureTheSkinLacksShowsTheLobbysPicturesOnPortraitPlateAndResultBox)
{
    constexpr int kFigure = 41;
    constexpr uint32_t kColour = 0x3366CC; // 0xRRGGBB
    configureLobby = [](tools::StandInLobby& lobby) {
        frame::HallInitMatch init = lobby.DefaultInitMatch();
        init.room.SetNoticePeriod(kNoticeSeconds);
        init.own.SetFigure(kFigure);
        lobby.SetInitMatch(init);
    };
    prepareLobby = [&] {
        const fs::path folder = fs::path(lobby->HallDir()) / "Share" / "Image" / "Character" / std::to_string(kFigure);
        fs::create_directories(folder);
        const std::vector<uint8_t> png
            = tools::EncodePng(tools::DrawPicture(48, 48, 1, [](int, int, int) { return 0xFF000000u | kColour; }));
        std::ofstream(folder / "48x48.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        const std::vector<uint8_t> small
            = tools::EncodePng(tools::DrawPicture(32, 32, 1, [](int, int, int) { return 0xFF000000u | kColour; }));
        std::ofstream(folder / "32x32.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(small.size()));
    };
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    auto* bar = PaneChild<frame::MatchListBar>(frame::kMatchListBarName);
    ASSERT_NE(bar, nullptr);
    const engine::CanvasObject* portrait = bar->GetPortrait();
    ASSERT_NE(portrait, nullptr);
    const uint32_t pixel = portrait->GetPixel(24, 24); // 0xBBGGRR
    for (int shift : { 0, 8, 16 })
        EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((kColour >> (16 - shift)) & 0xFF), 2)
            << std::hex << pixel;
    // The same figure's portrait on the own board's plate and, at a round's
    // end, in the result box's first row (the own chair's).
    auto colourAt = [](const engine::CanvasObject* canvas, int x, int y) {
        return canvas && x < canvas->GetBufferWidth() && y < canvas->GetBufferHeight() ? canvas->GetPixel(x, y)
                                                                                         : 0xFFFFFFFFu;
    };
    auto near = [](uint32_t pixel) {
        for (int shift : { 0, 8, 16 })
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((kColour >> (16 - shift)) & 0xFF))
                > 2)
                return false;
        return true;
    };
    auto* view = dynamic_cast<game::FriendTableView*>(app->GetTableView());
    ASSERT_NE(view, nullptr);
    cards::CardPlayerBoard* own = nullptr;
    for (int position = 0; position < 4; ++position)
        if (cards::CardPlayerBoard* board = view->GetPlayerBoard(position); board && board->GetChair() == app->GetChair())
            own = board;
    ASSERT_NE(own, nullptr);
    const engine::CanvasObject* plate = own->GetBoardCanvas();
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(near(colourAt(plate, 96, plate->GetBufferHeight() - 17))) << "the plate's portrait";

    const std::vector<uint8_t> start = friendtest::StartBody(1, 0, 100, 5, 27);
    ASSERT_TRUE(server.Push(game::kNotifyRoundStart, std::string(start.begin(), start.end())));
    ASSERT_TRUE(Hold([&] { return app->IsInGame(); }));
    const std::vector<uint8_t> result = friendtest::ResultBody(2);
    ASSERT_TRUE(server.Push(game::kNotifyRoundResult, std::string(result.begin(), result.end())));
    const game::ResultBox& box = view->GetResultBox();
    ASSERT_TRUE(RunUntil([&] { return box.Panel() && box.Panel()->IsShown(); }));
    EXPECT_TRUE(near(colourAt(box.FigureSpot(0), 16, 16))) << "the result box's portrait";
}

// The engine frees a stage of the opening once it has run (its bytes
// poisoned under AddressSanitizer): the match end reads no freed stage and
// still reaches the stages after it.
TEST_F(LobbyMatchTest, AMatchEndAfterTheBannerHasPlayedCancelsTheRestOfTheOpening)
{
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    frame::MatchPanels* panels = Panels();
    ASSERT_NE(panels, nullptr);
    BeginMatch();
    if (HasFatalFailure())
        return;
    // The fade has begun: the banner's own stage is over.
    ASSERT_TRUE(RunUntil([&] { return panels->GetBanner()->GetOpacity() < 1.0; }));
    ASSERT_TRUE(server.Push(kMatchEnds, std::string(40, '\0')));
    ASSERT_TRUE(Hold([&] { return Stage() == 600; }));
    // Long past the fade and the stage after it.
    Run(5000);
    EXPECT_FALSE(panels->GetWaitAnimation()->IsShown()) << "the opening's last stage ran";

    // A later request: whatever the opening had sent arrived before it.
    DealTable(1);
    Run(16000);
    ASSERT_TRUE(Hold([&] { return RequestsOf(kRoundCheck) == 1; }));
    EXPECT_EQ(RequestsOf(kOpeningFaded), 0);
}

TEST_F(LobbyMatchTest, TheResultBoxsViewButtonOpensTheResultsSignedAndLeaves)
{
    const RecordedOpens opener;
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    frame::SystemInfoBox* box = OpenResultBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetOkButton(), nullptr);
    ASSERT_NE(box->GetCancelButton(), nullptr);
    for (const engine::ImageButton* button : { box->GetOkButton(), box->GetCancelButton() }) {
        EXPECT_TRUE(button->IsShown());
        EXPECT_GT(button->GetWidth(), 0.0) << "drawn by the skin";
    }
    EXPECT_LT(box->GetOkButton()->GetRight(), box->GetCancelButton()->GetLeft());

    Click(box->GetOkButton());
    const auto notice = CloseNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, frame::HALLDATA_CLOSED);
    EXPECT_TRUE(Hold([&] { return !opener.Opened().empty(); }));
    const std::vector<std::string> opened = opener.Opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("http://results.example/r?id=1&uid=10001&sign=", 0), 0u) << opened[0];
}

TEST_F(LobbyMatchTest, TheResultBoxsLeaveButtonOnlyLeaves)
{
    const RecordedOpens opener;
    if (!Launch())
        GTEST_SKIP() << "no video driver";
    frame::SystemInfoBox* box = OpenResultBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetCancelButton(), nullptr);
    EXPECT_TRUE(box->GetCancelButton()->IsShown());
    EXPECT_GT(box->GetCancelButton()->GetWidth(), 0.0) << "drawn by the skin";
    Click(box->GetCancelButton());
    const auto notice = CloseNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, frame::HALLDATA_CLOSED);
    EXPECT_TRUE(opener.Opened().empty());
    EXPECT_FALSE(LobbyHeardOf(frame::WM_HALL_GETSIGN)) << "no address to sign";
}

} // namespace
} // namespace clienttest
