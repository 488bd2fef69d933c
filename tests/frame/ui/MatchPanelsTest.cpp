// The match panels in the headless host window with the settable clock:
// the countdown's texts and ticks, the sign-up panel and its fee, the final
// states closing the client, the tables still playing, and the result
// panel and match end arriving through the queue.
#include "tests/engine/objects/HostFixture.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageFont.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"
#include "frame/core/WireReader.h"
#include "frame/ui/MatchPanels.h"
#include "tests/support/LeBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace frame;

namespace {

TEST(MatchCountdown, TextNamesOnlyTheUnitsThatMatter)
{
    struct Case {
        int seconds;
        const char* text;
    };
    const Case cases[] = {
        { 86400 + 3600 + 60 + 1, "比赛倒计时:1天1小时1分1秒" },
        { 86400, "比赛倒计时:1天0小时0分0秒" },
        { 3600, "比赛倒计时:1小时0分0秒" },
        { 61, "比赛倒计时:1分1秒" },
        { 59, "比赛倒计时:59秒" },
        { 0, "比赛倒计时:0秒" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPanels::CountdownText(c.seconds), c.text) << c.seconds;
}

// Each overridden request bumps its own counter and returns the new count, so it returns nonzero
// and the tests can read how many times the panels sent each one.
class PanelsConnection : public GameConnection {
public:
    int Request201221() override { return ++begun; }
    int Request201231() override { return ++signUps; }
    int Request201232() override { return ++giveUps; }
    int Request201161(std::string&) override { return ++roundChecks; }
    int begun = 0;
    int signUps = 0;
    int giveUps = 0;
    int roundChecks = 0;
};

// The application the panels reach through the frame: match mode is switched on at construction,
// room entries are counted and texts for the hall are recorded in order.
class PanelsApp : public CGameFrameApp {
public:
    PanelsApp()
        : CGameFrameApp("MatchPanelsTest", 21534, 1, 1)
    {
        SetMatchMode(true);
    }
    GameConnection* GetConnection() override { return &connection; }
    int EnterMatchRoom() override { return ++entered; }
    int SendTextToHall(const std::string& text, int) override
    {
        hall.push_back(text);
        return 1;
    }
    PanelsConnection connection;
    int entered = 0;
    std::vector<std::string> hall;
};

// The main view as the panels see it: it hands its events to them and
// records what they ask of it.
class FakeView : public engine::BoundObject, public MatchPanelsHost {
public:
    engine::Rect GetTableRect() const override { return { 0, 0, 400, 300 }; }
    void SendToTable(int code, intptr_t) override { toTable.push_back(code); }
    void ShowSystemBoard(const std::string& text, uint32_t, int) override { boards.push_back(text); }
    void HideSystemBoard() override { }
    void AddChatLine(const std::string& text) override { lines.push_back(text); }
    std::string GetCharacterImageName(int, int) override { return "figure"; }
    void RequestPlayerDetail() override { ++details; }
    void BringToFront() override { }
    // Every code is recorded before the panels see it, so tests can count events the panels
    // consume. Events the panels do not take, or any event once panels is null, fall through to
    // the base object.
    int OnEvent(const engine::EngineEvent& event) override
    {
        events.push_back(event.code);
        return panels && panels->OnEvent(event) ? 1 : BoundObject::OnEvent(event);
    }
    // Not owned: the fixture points it at its panels after creating them and clears it in
    // TearDown; one test points it at a local instance for a while.
    MatchPanels* panels = nullptr;
    std::vector<int> toTable;
    std::vector<std::string> boards;
    std::vector<std::string> lines;
    std::vector<int> events;
    int details = 0;
};

using testsupport::PutLe32;

class Match : public objectstest::HostEngine {
protected:
    // All pictures exist before the view and panels are made, and Create is only called inside
    // each test, so the panels' images find them by these names.
    void SetUp() override
    {
        HostEngine::SetUp();
        // With the base setup skipped or failed there is no usable root, so nothing below may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : { "animation_WaitArrangeTable", "animation_NoSignUp", "bit_SelfCancel", "bit_Washout",
                 "animation_MatchBegin", "animation_MatchEnd" })
            MakePicture(name, 60, 40, 0x00ff00, 2);
        MakePicture("btn_signup", 50, 20, 0xff0000, 4, 0);
        MakePicture("btn_giveup", 50, 20, 0x0000ff, 4, 0);
        MakePicture("btn_redcrossEx", 12, 12, 0xff0000, 4, 0);
        MakePicture("btn_Award", 40, 16, 0xffff00, 4, 0);
        MakePicture("btn_ExChange", 44, 16, 0x00ffff, 4, 0);
        MakePicture("MatchResultDlg", 280, 200, 0x202020);
        MakePicture("word_waitmatchstart", 10, 12, 0xffffff, 22);
        MakePicture("digit_waitmatchstart", 8, 12, 0xffffff, 10);
        // The root owns the view; the fixture keeps only a raw pointer to it.
        view = static_cast<FakeView*>(root->RegisterObject(std::make_unique<FakeView>()));
        // The view is passed twice, once for each of its two bases.
        panels = std::make_unique<MatchPanels>(*view, *view);
        view->panels = panels.get();
        // One frame before the test body runs, so the view is in place when a test starts.
        Frame();
    }
    void TearDown() override
    {
        // Cleared first so that no event the view receives while the host tears down can reach the
        // panels, which are only destroyed with the fixture after TearDown.
        view->panels = nullptr;
        HostEngine::TearDown();
    }
    // The seconds left sit as a little-endian 32-bit value at byte 32 of the match state block;
    // SecondsLeftNow reads the same place back, which shows the countdown writing its value there.
    void SecondsLeft(int seconds) { PutLe32(app.GetMatchStateBlock().MutableBytes(), 32, seconds); }
    int SecondsLeftNow() const { return static_cast<int>(LoadLe32(app.GetMatchStateBlock().Bytes().data() + 32)); }
    // Time moves in 100 ms frames, and a remainder rounds up to a whole frame: 1200 gives 12
    // frames, 1100 gives 11, and 5100 gives 51.
    void Advance(uint32_t ms)
    {
        for (uint32_t done = 0; done < ms; done += 100)
            Frame(100);
    }
    // Builds a result notice with place at 20, points at 24, coupons at 28, silver at 32, the
    // award id at 36 and the award name at 44. The name is copied without its terminator; the
    // zero-filled array supplies it.
    std::array<uint8_t, kMatchResultNoticeSize> Result(int place, int awardId, int silver, int coupons, int points)
    {
        std::array<uint8_t, kMatchResultNoticeSize> notice {};
        PutLe32(notice, 20, place);
        PutLe32(notice, 24, points);
        PutLe32(notice, 28, coupons);
        PutLe32(notice, 32, silver);
        PutLe32(notice, 36, awardId);
        const std::string text = "冠军奖杯";
        std::copy(text.begin(), text.end(), notice.begin() + 44);
        return notice;
    }

    PanelsApp app;
    FakeView* view = nullptr;
    std::unique_ptr<MatchPanels> panels;
};

// Ten seconds left is already shown as 9 on the first display. After 12 ticks it reads 8, and the
// give-up button is gone because less than a minute is left. After 80 more ticks the block holds 0
// and the text stays up, even 30 ticks later.
TEST_F(Match, TenSecondsShowNineAtOnceAndCountDownToZeroThatStays)
{
    SecondsLeft(10);
    panels->Create();
    panels->OnMatchEnterReply();
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:9秒");
    Advance(1200);
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:8秒");
    EXPECT_FALSE(panels->GetGiveUpButton()->IsShown()) << "within the last minute";
    Advance(8000);
    EXPECT_EQ(SecondsLeftNow(), 0);
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:0秒");
    EXPECT_TRUE(panels->GetCountdownText()->IsShown());
    Advance(3000);
    EXPECT_TRUE(panels->GetCountdownText()->IsShown()) << "the repeat count is spent";
}

// Unlike the ten-second case, one second left hides the text on the first tick after it is shown
// as 0.
TEST_F(Match, OneSecondShowsZeroAtOnceAndTheNextTickHidesIt)
{
    SecondsLeft(1);
    panels->Create();
    panels->StartMatchCountdown();
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:0秒");
    EXPECT_TRUE(panels->GetCountdownText()->IsShown());
    Advance(1100);
    EXPECT_FALSE(panels->GetCountdownText()->IsShown());
}

// With nothing left, the text uses the hour-minute-second zero form, and no later tick changes or
// hides it.
TEST_F(Match, NoSecondsLeftShowsTheZeroClockAndStartsNothing)
{
    SecondsLeft(0);
    panels->Create();
    panels->StartMatchCountdown();
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:0时0分0秒");
    Advance(2000);
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:0时0分0秒");
    EXPECT_TRUE(panels->GetCountdownText()->IsShown());
}

// 62 seconds is shown at once as 1分1秒 with the button up. One tick later 60 seconds remain and the
// button is hidden, so a minute left is already "the last minute".
TEST_F(Match, ALongCountdownKeepsTheGiveUpButtonUntilTheLastMinute)
{
    SecondsLeft(62);
    panels->Create();
    panels->OnMatchEnterReply();
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:1分1秒");
    EXPECT_TRUE(panels->GetGiveUpButton()->IsShown());
    Advance(1200);
    EXPECT_EQ(panels->GetCountdownShown(), "比赛倒计时:1分0秒");
    EXPECT_FALSE(panels->GetGiveUpButton()->IsShown()) << "a minute left";
}

// The fee kind is at byte 1232 of the match info and the fee at 1236. Kind 1 gives 两, kind 2 gives
// 通宝, and a zero fee shows nothing. Each case needs panels created after the bytes are written.
TEST_F(Match, TheSignUpPanelShowsTheFeeRightOfTheButton)
{
    struct Case {
        int kind;
        int fee;
        const char* text;
    };
    const Case cases[] = { { 1, 100, "报名费100两\r\n" }, { 2, 30, "报名费30通宝\r\n" }, { 1, 0, "" } };
    for (const Case& c : cases) {
        auto bytes = app.GetMatchInfo().MutableBytes();
        PutLe32(bytes, 1232, c.kind);
        PutLe32(bytes, 1236, c.fee);
        // A fresh instance on the stack; the view is pointed at it for the case and pointed back
        // before the instance is destroyed at the end of the loop body.
        MatchPanels fresh(*view, *view);
        view->panels = &fresh;
        fresh.Create();
        fresh.ShowNotSignedUp();
        Frame();
        EXPECT_EQ(fresh.GetFeeShown(), c.text);
        EXPECT_TRUE(fresh.GetSignUpButton()->IsShown());
        EXPECT_GT(fresh.GetSignUpButton()->GetY(), fresh.GetWaitAnimation()->GetBottom()) << "below the animation";
        // The fee's position is only checked when there is a fee text to place.
        if (c.fee) {
            EXPECT_GT(fresh.GetFeeText()->GetX(), fresh.GetSignUpButton()->GetRight());
        }
        view->panels = panels.get();
    }
}

// One sign-up sends Request201231 once and disables the button's input. After 51 ticks it accepts
// input again. OnSignUpOk then shows the board text, enters the room once and hides the button.
TEST_F(Match, SigningUpSendsOnceAndTheButtonComesBackAfterFiveSeconds)
{
    panels->Create();
    panels->ShowNotSignedUp();
    Frame();
    // Addressed to the view, which passes it on to the panels.
    root->SendEvent(engine::EngineEvent(view->GetId(), EVT_MATCH_SIGN_UP));
    EXPECT_EQ(app.connection.signUps, 1);
    EXPECT_FALSE(panels->GetSignUpButton()->IsInputEnabled());
    Advance(5100);
    EXPECT_TRUE(panels->GetSignUpButton()->IsInputEnabled());

    panels->OnSignUpOk();
    EXPECT_EQ(view->boards.back(), "恭喜您，报名成功！");
    EXPECT_EQ(app.entered, 1);
    EXPECT_FALSE(panels->GetSignUpButton()->IsShown());
}

// After the washout state, the close-client event has not come at 140 ticks and has come exactly
// once by 155 ticks, which brackets the 15 seconds.
TEST_F(Match, AFinalStateClosesTheClientFifteenSecondsLater)
{
    panels->Create();
    panels->ShowWashout();
    Frame();
    EXPECT_TRUE(panels->GetWaitAnimation()->IsShown());
    Advance(14000);
    EXPECT_EQ(std::count(view->events.begin(), view->events.end(), EVT_MATCH_CLOSE_CLIENT), 0);
    Advance(1500);
    EXPECT_EQ(std::count(view->events.begin(), view->events.end(), EVT_MATCH_CLOSE_CLIENT), 1);
}

// Tables are read at byte 20 of the notice and the promoted count at 24. With both present the
// text has a leading space and both numbers; without a promoted count it names only the tables. A
// zero table count, or a notice of only 20 bytes that ends where the fields begin, leaves the last
// text unchanged.
TEST_F(Match, TablesStillPlayingTakeOneOrTwoNumbers)
{
    panels->Create();
    auto notice = [](int tables, int promoted) {
        std::array<uint8_t, 64> body {};
        PutLe32(body, 20, tables);
        PutLe32(body, 24, promoted);
        return body;
    };
    auto a = notice(3, 8);
    panels->ShowTablesRemaining(a.data(), a.size());
    EXPECT_EQ(panels->GetTablesShown(), " 还有3桌游戏中，前8名晋级");
    auto b = notice(3, 0);
    panels->ShowTablesRemaining(b.data(), b.size());
    EXPECT_EQ(panels->GetTablesShown(), "还有3桌游戏中");
    auto c = notice(0, 5);
    panels->ShowTablesRemaining(c.data(), c.size());
    EXPECT_EQ(panels->GetTablesShown(), "还有3桌游戏中") << "no tables leaves the text";
    panels->ShowTablesRemaining(a.data(), 20);
    EXPECT_EQ(panels->GetTablesShown(), "还有3桌游戏中") << "a short notice is ignored";
}

// With no award and only 5 points, the reward text holds just the points line. With no award URL
// set, the exchange page sends only the suffix to the hall. The table is told of the result and
// then that it was shown, and player details are requested once.
TEST_F(Match, AResultWithoutAnAwardOffersTheExchange)
{
    panels->Create();
    const auto notice = Result(3, 0, 0, 0, 5);
    panels->QueueMatchResult(notice.data(), notice.size());
    Frame();
    ASSERT_NE(panels->GetResultPanel(), nullptr);
    EXPECT_TRUE(panels->GetResultPanel()->IsShown());
    EXPECT_TRUE(panels->GetResultMask()->IsShown());
    EXPECT_EQ(panels->GetRewardShown(), "\r\n\r\n  <c=16776960>段位分   +5");
    root->SendEvent(engine::EngineEvent(view->GetId(), EVT_MATCH_EXCHANGE_PAGE));
    ASSERT_EQ(app.hall.size(), 1u);
    EXPECT_EQ(app.hall[0], "&act=dj");
    EXPECT_EQ(view->toTable, (std::vector<int> { EVT_CHILD_MATCH_RESULT, EVT_CHILD_MATCH_RESULT_SHOWN }));
    EXPECT_EQ(view->details, 1);
}

// The award line lists the name, silver and coupons, and the zero points give no line. The award
// page appends the act and the award id to the URL held in the match info.
TEST_F(Match, AnAwardIsListedAndItsPageCarriesTheId)
{
    app.GetMatchInfo().SetAwardUrl("http://award.example/a?u=1");
    panels->Create();
    const auto notice = Result(1, 7, 500, 2, 0);
    panels->QueueMatchResult(notice.data(), notice.size());
    Frame();
    EXPECT_EQ(panels->GetRewardShown(), "\r\n  <c=65535>冠军奖杯\r\n  银两   +500\r\n  奖券   +2\r\n\r\n");
    root->SendEvent(engine::EngineEvent(view->GetId(), EVT_MATCH_AWARD_PAGE));
    ASSERT_EQ(app.hall.size(), 1u);
    EXPECT_EQ(app.hall[0], "http://award.example/a?u=1&act=lj&awardid=7");
}

// While the first result is on screen, a second one only replaces the stored notice: its award id
// is kept but the text is not redrawn. After hiding, a third result reuses the same red cross and
// award button objects rather than making new ones.
TEST_F(Match, ASecondResultOnScreenOnlyReplacesTheStoredBlockAndButtonsAreMadeOnce)
{
    panels->Create();
    const auto first = Result(2, 0, 0, 0, 1);
    panels->QueueMatchResult(first.data(), first.size());
    Frame();
    engine::ImageButton* cross = panels->GetRedCross();
    engine::ImageButton* exchange = panels->GetAwardButton();
    const auto second = Result(1, 9, 0, 0, 1);
    panels->QueueMatchResult(second.data(), second.size());
    Frame();
    EXPECT_EQ(panels->GetLastAwardId(), 9);
    EXPECT_EQ(panels->GetRewardShown(), "\r\n\r\n  <c=16776960>段位分   +1") << "not drawn again";

    panels->HideMatchResult();
    const auto third = Result(4, 0, 0, 0, 1);
    panels->QueueMatchResult(third.data(), third.size());
    Frame();
    EXPECT_EQ(panels->GetRedCross(), cross);
    EXPECT_EQ(panels->GetAwardButton(), exchange);
}

// Both notices are queued before one frame. Two frames later their show events came in queue
// order, and the banner and the result panel are both up.
TEST_F(Match, EndAndResultInOneFrameAreShownInArrivalOrder)
{
    panels->Create();
    const std::array<uint8_t, kMatchEndNoticeSize> end {};
    const auto result = Result(1, 0, 0, 0, 0);
    panels->QueueMatchEnd(end.data(), end.size());
    panels->QueueMatchResult(result.data(), result.size());
    Frame();
    Frame();
    std::vector<int> shown;
    for (int code : view->events)
        if (code == EVT_MATCH_SHOW_END || code == EVT_MATCH_SHOW_RESULT)
            shown.push_back(code);
    EXPECT_EQ(shown, (std::vector<int> { EVT_MATCH_SHOW_END, EVT_MATCH_SHOW_RESULT }));
    EXPECT_TRUE(panels->GetBanner()->IsShown());
    EXPECT_TRUE(panels->GetResultPanel()->IsShown());
}

// 100 bytes is less than kMatchResultNoticeSize, so the notice is dropped and no result panel is
// ever made.
TEST_F(Match, AShortResultNoticeIsRefused)
{
    panels->Create();
    const auto notice = Result(1, 0, 0, 0, 0);
    panels->QueueMatchResult(notice.data(), 100);
    Frame();
    EXPECT_EQ(panels->GetResultPanel(), nullptr);
}

// An end notice during the opening sequence stops it: 30 ticks later Request201221 has still never
// been sent.
TEST_F(Match, TheMatchEndCancelsTheOpeningSequence)
{
    panels->Create();
    panels->OnMatchBegin();
    Frame();
    const std::array<uint8_t, kMatchEndNoticeSize> end {};
    panels->QueueMatchEnd(end.data(), end.size());
    Advance(3000);
    EXPECT_EQ(app.connection.begun, 0) << "the banner's fade never ended";
}

} // namespace
