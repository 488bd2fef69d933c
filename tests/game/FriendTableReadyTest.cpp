// The game's table view around the plays, on the headless host with the
// engine's clock in the test's hand: the ready countdown's warnings and its
// single close at expiry, the start button's requests, the seat events as a
// table of before and after, the bonus counts with their fireworks, the
// award lines of the marquee with bodies short and long, and the QR-code
// picture read back as a BMP against the encoder's modules.

#include "game/FriendTableView.h"

#include "game/FriendNotifyHandler.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ImageNumber.h"
#include "engine/core/NameKey.h"
#include "engine/modules/ResourceModule.h"
#include "engine/modules/ResourceNames.h"
#include "engine/objects/RectObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/core/FrameRecords.h"
#include "frame/core/GameConnection.h"
#include "cards/CardGameApp.h"
#include "cards/CardPlayerBoard.h"
#include "cards/CardSprite.h"
#include "game/FriendGameData.h"
#include "game/FriendPlayerBoard.h"
#include "game/QrCodePicture.h"
#include "platform/Clock.h"
#include "table/Cards.h"
#include "table/FriendRecords.h"
#include "table/GameTable.h"
#include "tests/game/CardTableApp.h"
#include "tests/game/ViewHostTest.h"
#include "tests/support/LeBytes.h"
#include "tools/testhost/TestHost.h"
#include "platform/Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using game::FriendGameData;
using frame::RoomInfo;

using friendtest::kCountdownRoom;

// The view with its close counted instead of posted to a main window.
class ReadyView : public game::FriendTableView {
public:
    // Replaces the close with a counter, so a test can see how many times expiry asked for the
    // window to close without anything else happening.
    void CloseForNotReady() override { ++closes; }
    using FriendTableView::OnReadyCountdownTick;
    using FriendTableView::ReadyCountdownPart;
    // Raised once per CloseForNotReady call; the tests expect it to stay at 0 or reach exactly 1.
    int closes = 0;
};

class ReadyHost : public friendtest::ViewHostTest {
protected:
    static constexpr int kOwn = 1;

    void SetUp() override
    {
        // Seats the named players with user numbers starting at 1000. This and the connection are
        // set before StartHost, so the host finds a full table from its first frame.
        app.SeatNamedPlayers(1000);
        app.connection = &connection;
        // Without a video driver the host cannot start, and every test of this fixture and its
        // subclasses is skipped rather than failed.
        if (!StartHost("friendready"))
            GTEST_SKIP() << "no video driver";
        app.SetOwnChair(kOwn);
        // Each picture the view looks up is registered, with its size, before the view is created.
        // The view is made only after all of them exist.
        Picture("PlayerBoardSmall", 120, 40);
        Picture("btn_StartGame", 80, 30, 4);
        ClockPictures();
        WaitPictures();
        Picture("炸弹图标", 50, 30);
        view = AddTableView<ReadyView>(1280, 860);
        ASSERT_NE(view, nullptr);
        // The pane returned here collects the text lines the view writes; CountLines and the
        // warning checks read them.
        app.pane = AttachViews(app, *view);
        Frame();
    }
    void TearDown() override
    {
        ViewHostTest::TearDown();
    }
    using ViewHostTest::Frame;
    // One short frame; twenty of them make the one second that Seconds counts.
    void Frame() { Frame(50); }
    // Whole seconds of engine time, one countdown tick each.
    void Seconds(int n)
    {
        // Twenty frames per second, so Seconds(3) runs 60 frames, enough for three countdown
        // ticks.
        for (int i = 0; i < n * 20; ++i)
            Frame();
    }
    // Only the room's B options change; the countdown, solo-play and start-request choices below
    // read them.
    void Room(uint32_t optionsB) { app.GetRoomInfo().SetOptionsB(optionsB); }
    void Ready(int chair) { app.data.SetChairReady(chair); }
    // Counts lines, not occurrences: a line that holds the part twice still adds one.
    int CountLines(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : app.pane->lines)
            n += line.find(part) != std::string::npos;
        return n;
    }
    bool StartShown() const { return view->GetButtons().Get(cards::CardTableView::kStartButton)->IsShown(); }
    void Event(int code, engine::MessageWord param = 0)
    {
        // The event carries the view's own id as its source, with the code and one parameter word.
        view->OnEvent(engine::EngineEvent(view->GetId(), code, param, 0));
    }

    friendtest::StartConnection connection;
    friendtest::CardTableApp app;
    // Declared after app, so app is already constructed when the handler takes it.
    game::FriendNotifyHandler handler { app };
    ReadyView* view = nullptr;
};

// ---- the ready countdown ---------------------------------------------------------------------

TEST_F(ReadyHost, CountdownWarnsAtFifteenTenFiveAndClosesOnceAtExpiry)
{
    Room(kCountdownRoom);
    // Starts a 30-second countdown; the clock digits show 30 before any tick.
    view->StartReadyCountdown(30);
    ASSERT_TRUE(view->GetReadyCountdown().IsRunning());
    const engine::ImageNumber* clock = view->GetClockInUse();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->IsShown());
    EXPECT_EQ(clock->GetValue(), 30);
    // The clock stands above the start button.
    const engine::ImageButton* start = view->GetButtons().Get(cards::CardTableView::kStartButton);
    EXPECT_EQ(clock->GetX(), start->GetX());
    // Same column as the start button, 45 pixels higher.
    EXPECT_EQ(clock->GetY(), start->GetY() - 45);

    std::vector<int> warnedAt;
    // Ticks are driven by hand, not by frames, so each iteration is exactly one second.
    for (int tick = 1; tick <= 30; ++tick) {
        const size_t before = app.pane->lines.size();
        view->OnReadyCountdownTick();
        // A tick that added a pane line is recorded as a warning tick.
        if (app.pane->lines.size() > before)
            warnedAt.push_back(tick);
        EXPECT_EQ(clock->GetValue(), 30 - tick);
    }
    // The count stood at 15, 10 and 5 before ticks 16, 21 and 26, so each warning is written when
    // that many seconds are left.
    EXPECT_EQ(warnedAt, (std::vector<int> { 16, 21, 26 }));
    EXPECT_EQ(CountLines("15秒<>内未准备, 您将被请离游戏!"), 1);
    EXPECT_EQ(CountLines("<c=255>5秒"), 1);
    EXPECT_EQ(view->closes, 0);

    // The 31st second closes the window, once: the clock goes and no
    // further second comes, however long the close takes to come through.
    view->OnReadyCountdownTick();
    // Tick 31 finds zero seconds left and closes exactly once.
    EXPECT_EQ(view->closes, 1);
    EXPECT_FALSE(view->GetReadyCountdown().IsRunning());
    EXPECT_FALSE(clock->IsShown());
    // Five more seconds of frames must not close the window a second time, since the countdown is
    // no longer running.
    Seconds(5);
    EXPECT_EQ(view->closes, 1);
}

TEST_F(ReadyHost, CountdownRunsOnlyInCountdownRoomsOutsideAGame)
{
    struct Case {
        uint32_t optionsB;
        bool inGame;
        bool runs;
    };
    // Only a countdown room outside a game runs the countdown. The other two B options, and a
    // countdown room with a game on, leave it stopped.
    for (const Case c : { Case { kCountdownRoom, false, true }, Case { RoomInfo::kOptionB40, false, false },
             Case { RoomInfo::kOptionB80, false, false }, Case { kCountdownRoom, true, false } }) {
        SCOPED_TRACE(std::to_string(c.optionsB) + (c.inGame ? " in game" : ""));
        Room(c.optionsB);
        // Each case sets the game state both ways, so nothing carries over from the case before.
        c.inGame ? app.BeginGame() : app.EndGame();
        view->StartReadyCountdown(30);
        EXPECT_EQ(view->GetReadyCountdown().IsRunning(), c.runs);
        // Stopped after each case, so the next StartReadyCountdown begins from nothing.
        view->StopReadyCountdown();
    }
}

TEST_F(ReadyHost, ASecondStartReplacesTheRunningCountdown)
{
    Room(kCountdownRoom);
    view->StartReadyCountdown(30);
    // Three ticks bring 30 down to 27 before the restart.
    for (int i = 0; i < 3; ++i)
        view->OnReadyCountdownTick();
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 27);
    view->StartReadyCountdown(5);
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 5);
    // One tick a second: the replaced countdown left no ticks behind.
    Seconds(3);
    // A bound, not an exact value: after three seconds of frames the new 5-second countdown holds
    // 2 or 3, depending on where the first tick falls.
    EXPECT_GE(view->GetReadyCountdown().Seconds(), 2);
    EXPECT_LE(view->GetReadyCountdown().Seconds(), 3);
    Seconds(10);
    // Ten more seconds pass the 5-second expiry; a single close shows that only one countdown was
    // still ticking.
    EXPECT_EQ(view->closes, 1);
}

TEST_F(ReadyHost, AGameThatBeganBeforeExpiryIsNotClosed)
{
    Room(kCountdownRoom);
    // A 3-second countdown, then the game begins after 2 seconds. The 3 further seconds pass the
    // old expiry without a close.
    view->StartReadyCountdown(3);
    Seconds(2);
    app.BeginGame();
    Seconds(3);
    EXPECT_EQ(view->closes, 0);
    EXPECT_FALSE(view->GetReadyCountdown().IsRunning());
}

TEST_F(ReadyHost, OthersStartingShortenTheCountdownAndTheOwnStartStopsIt)
{
    Room(kCountdownRoom);
    view->ShowStartButton();
    // Showing the start button starts the full 30 seconds.
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 30);
    for (const int chair : { 0, 2 }) {
        Ready(chair);
        view->OnPlayerStarted(chair);
        // With chairs 0 and 2 ready, chair 3 is still waiting, so the time stays at 30.
        EXPECT_EQ(view->GetReadyCountdown().Seconds(), 30);
    }
    Ready(3);
    view->OnPlayerStarted(3);
    EXPECT_TRUE(view->AllOthersReady());
    // Chairs 0, 2 and 3 are all ready, so the countdown drops to 15.
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 15);
    Ready(kOwn);
    view->OnPlayerStarted(kOwn);
    // The own chair's start stops the countdown and clears the all-others-ready state.
    EXPECT_FALSE(view->GetReadyCountdown().IsRunning());
    EXPECT_FALSE(view->AllOthersReady());

    // With everyone else ready the start button gives 15 seconds at once.
    app.data.ResetFlags();
    for (const int chair : { 0, 2, 3 })
        Ready(chair);
    view->ShowStartButton();
    // The others are already ready when the button shows, so the countdown begins at 15 instead of
    // 30.
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 15);
    // Set to start on close, the button keeps the running countdown.
    view->OnReadyCountdownTick();
    view->OnReadyCountdownTick();
    view->ReadyCountdownPart().SetStartOnClose(true);
    view->ShowStartButton();
    // Two ticks took 15 to 13; with start-on-close set, showing the button again keeps 13 instead
    // of restarting.
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 13);
}

// ---- the start button ---------------------------------------------------------------------------

TEST_F(ReadyHost, StartButtonSendsTheRoomsRequest)
{
    struct Case {
        uint32_t optionsB;
        int checkedAnswer;
        const char* request;
        bool shownAfter;
    };
    // Three cases. A countdown room sends 201165, a room with no B options sends 201160, and
    // checkedAnswer 0 makes the connection refuse.
    for (const Case c : { Case { kCountdownRoom, 1, "201165", false }, Case { kCountdownRoom, 0, "201165", true },
             Case { 0, 1, "201160", false } }) {
        SCOPED_TRACE(c.request + std::string(c.checkedAnswer ? "" : " refused"));
        Room(c.optionsB);
        connection.sent.clear();
        connection.checkedAnswer = c.checkedAnswer;
        view->ShowStartButton();
        ASSERT_TRUE(StartShown());
        // One tick first, so the remaining time (29) differs from a fresh 30 and a restart can be
        // told apart.
        view->OnReadyCountdownTick();
        const int left = view->GetReadyCountdown().Seconds();
        Event(cards::EVT_START_CLICKED);
        // Exactly one request goes out per click, since sent was cleared before the case.
        EXPECT_EQ(connection.sent, Log { c.request });
        EXPECT_EQ(StartShown(), c.shownAfter);
        // A refused start shows the button again with a new countdown; an
        // accepted one waits for the server's word that the player started.
        if (c.optionsB == kCountdownRoom) {
            // Refused, the countdown restarts at 30; accepted, it keeps the 29 left before the
            // click.
            EXPECT_EQ(view->GetReadyCountdown().Seconds(), c.shownAfter ? 30 : left);
        }
        // Stopped so the next case's ShowStartButton begins a new countdown.
        view->StopReadyCountdown();
    }
}

// ---- seat events ---------------------------------------------------------------------------------

TEST_F(ReadyHost, SeatEventsSetButtonCountdownAndWaitingSprite)
{
    struct Case {
        const char* what;
        uint32_t optionsB;
        int reenter;
        std::function<void()> act;
        bool start;
        bool countdown;
        bool waitSolo;
    };
    // In a solo room a refresh shows the waiting sprite in place of the start button and
    // countdown. A reenter value of 1 makes the solo room behave like a plain one.
    const Case cases[] = {
        { "boards, plain countdown room", kCountdownRoom, 0, [this] { Event(cards::EVT_REFRESH_BOARDS); },
            true, true, false },
        { "boards, solo room", kCountdownRoom | RoomInfo::kOptionB02, 0,
            [this] { Event(cards::EVT_REFRESH_BOARDS); }, false, false, true },
        { "boards, solo room after a restart", kCountdownRoom | RoomInfo::kOptionB02, 1,
            [this] { Event(cards::EVT_REFRESH_BOARDS); }, true, true, false },
        { "table changed", kCountdownRoom, 0, [this] { Event(cards::EVT_TABLE_CHANGED); }, true, true,
            false },
        { "waiting alone", kCountdownRoom, 0,
            [this] {
                view->ShowStartButton();
                view->OnWaitSolo();
            },
            true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room(c.optionsB);
        // The reenter value is set for every case, so the restart case does not leak into the
        // cases after it.
        app.GetHallArgs().reenter = c.reenter;
        // Countdown, start button and waiting sprite are all reset before each action, so the
        // outcome comes from that action alone.
        view->StopReadyCountdown();
        view->GetButtons().Get(cards::CardTableView::kStartButton)->Hide();
        view->HideWaitSolo();
        c.act();
        EXPECT_EQ(StartShown(), c.start);
        EXPECT_EQ(view->GetReadyCountdown().IsRunning(), c.countdown);
        // The animation may have no sprite yet; that counts as not shown.
        EXPECT_EQ(view->GetWaitSoloAnimation().Sprite() && view->GetWaitSoloAnimation().Sprite()->IsShown(), c.waitSolo);
    }
}

TEST_F(ReadyHost, ReadyMarksFollowTheChairsThatStarted)
{
    Room(kCountdownRoom);
    Ready(0);
    Ready(3);
    // A table change redraws the boards from the ready flags set above.
    Event(cards::EVT_TABLE_CHANGED);
    for (int chair = 0; chair < 4; ++chair) {
        const engine::SpriteObject* mark = view->GetChairBoard(chair)->GetAnimationSprite();
        // Only chairs 0 and 3, which were marked ready, show the mark.
        EXPECT_EQ(mark && mark->IsShown(), chair == 0 || chair == 3) << chair;
    }
    // A player who leaves is no longer ready at this table.
    Event(cards::EVT_PLAYER_LEAVE, engine::ToWord(app.GetSeatPlayer(3)));
    EXPECT_FALSE(app.data.IsChairReady(3));
    EXPECT_TRUE(app.data.IsChairReady(0));
}

TEST_F(ReadyHost, AgreedExitStopsTheCountdownOnlyForTheOwnChair)
{
    // Builds a zeroed body with the chair at offset 4 and the agreed flag at offset 32. The flag
    // is written only when the body is at least 36 bytes, so the 35-byte case lacks it.
    auto body = [](int chair, int agreed, size_t size = 36) {
        std::vector<uint8_t> b(size, 0);
        testsupport::PutLe32(b, 4, chair);
        if (size >= 36)
            testsupport::PutLe32(b, 32, agreed);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        bool stops;
    };
    // Only the own chair with a full 36-byte body and agreed 1 stops the countdown and hides the
    // start button.
    const Case cases[] = {
        { "own chair, agreed", body(kOwn, 1), true },
        { "own chair, not agreed", body(kOwn, 0), false },
        { "another chair", body(2, 1), false },
        { "short body", body(kOwn, 1, 35), false },
    };
    Room(kCountdownRoom);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Showing the button before each dispatch restarts the countdown, so every case begins
        // with one running.
        view->ShowStartButton();
        handler.Dispatch(211010, c.body.data(), c.body.size());
        EXPECT_EQ(view->GetReadyCountdown().IsRunning(), !c.stops);
        EXPECT_EQ(StartShown(), !c.stops);
    }
}

TEST_F(ReadyHost, ChangingTableAsksOnlyInCountdownRoomsWithoutSoloPlay)
{
    // The solo-play option suppresses the request, and nothing is sent.
    Room(kCountdownRoom | RoomInfo::kOptionB02);
    Event(cards::EVT_CHANGE_TABLE);
    EXPECT_TRUE(connection.sent.empty());
    Room(kCountdownRoom);
    Event(cards::EVT_CHANGE_TABLE);
    // Without solo play, a table change sends 201300, shows the start button and restarts the
    // 30-second countdown.
    EXPECT_EQ(connection.sent, Log { "201300" });
    EXPECT_TRUE(StartShown());
    EXPECT_EQ(view->GetReadyCountdown().Seconds(), 30);
}

// ---- the automatic lead --------------------------------------------------------------------------

// A card of the first deck: value 1 (ace) .. 13 (king), 14 small joker,
// 15 big joker; `copy` 1 takes the second deck's card.
int CardId(int value, int suit = 0, int copy = 0)
{
    // Suits take 13 faces each: CardId(5, 2) is 2 × 13 + 4 = 30. The jokers sit at 52 and 53, and
    // copy 1 adds 54, so CardId(14, 0, 1) is 106.
    const int face = value == 14 ? 52 : value == 15 ? 53 : suit * 13 + value - 1;
    return face + 54 * copy;
}

class AutoLead : public ReadyHost {
protected:
    void SetUp() override
    {
        ReadyHost::SetUp();
        // A skipped base SetUp has no view, so nothing more may touch it.
        if (IsSkipped())
            return;
        app.data.SetStatus(table::kStatusPlaying | table::kStatusPlayPhase);
        // PlayForMe acts only when this word holds the own chair, as
        // NothingMovesOutsideThePlayPhaseOrTheOwnTurn shows by setting it to another chair.
        app.data.SetTableWord56(kOwn);
        view->GetButtons().Get(cards::CardTableView::kThrowButton)->Show();
    }
    void Hand(const std::vector<int>& ids)
    {
        // Fills card sprites 0 to n−1 in order as the own face-up hand, unselected, with order as
        // position and count as the hand size. Cards beyond n are left untouched.
        for (size_t i = 0; i < ids.size(); ++i) {
            cards::CardSprite* card = view->GetCard(static_cast<int>(i));
            ASSERT_NE(card, nullptr);
            card->cardId = ids[i];
            card->ownerChair = kOwn;
            card->seat = 0;
            card->faceUp = 1;
            card->selected = 0;
            card->state = cards::kCardInHand;
            card->order = static_cast<int>(i);
            card->count = static_cast<int>(ids.size());
        }
    }
    // The values of the selected own cards, lowest first.
    std::vector<int> SelectedValues() const
    {
        // Only own cards still in hand and selected are collected, so cards hidden by earlier
        // cases are ignored.
        std::vector<int> values;
        for (int i = 0; i < view->GetCreatedCardCount(); ++i)
            if (const cards::CardSprite* card = view->GetCard(i);
                card->ownerChair == kOwn && card->state == cards::kCardInHand && card->selected)
                values.push_back(table::CardValue(card->cardId));
        // Sorted so the comparison does not depend on the order of the card sprites.
        std::sort(values.begin(), values.end());
        return values;
    }
};

TEST_F(AutoLead, LeadsTheLowestGroupKeepingBombsAndJokerPairs)
{
    struct Case {
        const char* what;
        std::vector<int> hand;
        std::vector<int> led;
    };
    // The lowest value goes out as its whole group, unless that group is four of a kind. Then the
    // lowest single goes instead; with only fours and four jokers, the lowest four goes out. A
    // hand of one value, with or without jokers, goes out entirely.
    const Case cases[] = {
        { "the lowest card's pair", { CardId(3), CardId(3, 1), CardId(5), CardId(5, 1), CardId(5, 2), CardId(5, 3),
                                        CardId(9) },
            { 3, 3 } },
        { "the lowest card in a bomb: the lowest single instead",
            { CardId(3), CardId(3, 1), CardId(3, 2), CardId(3, 3), CardId(9), CardId(9, 1), CardId(12) }, { 12 } },
        { "four jokers are not split into pairs",
            { CardId(3), CardId(3, 1), CardId(3, 2), CardId(3, 3), CardId(8), CardId(8, 1), CardId(8, 2), CardId(8, 3),
                CardId(14), CardId(14, 0, 1), CardId(15), CardId(15, 0, 1) },
            { 3, 3, 3, 3 } },
        { "one value besides four jokers goes out whole",
            { CardId(3), CardId(3, 1), CardId(3, 2), CardId(3, 3), CardId(14), CardId(14, 0, 1), CardId(15),
                CardId(15, 0, 1) },
            { 3, 3, 3, 3, 14, 14, 15, 15 } },
        { "one value with a joker goes out whole", { CardId(7), CardId(7, 1), CardId(7, 2), CardId(14) },
            { 7, 7, 7, 14 } },
        { "jokers alone go out whole", { CardId(14), CardId(15) }, { 14, 15 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hand(c.hand);
        view->PlayForMe();
        EXPECT_EQ(SelectedValues(), c.led);
        // The case's cards are hidden so they drop out of SelectedValues for the next, possibly
        // shorter, hand.
        for (size_t i = 0; i < c.hand.size(); ++i)
            view->GetCard(static_cast<int>(i))->state = cards::kCardHidden;
        // The throw button is shown again before the next case, as SetUp first showed it.
        view->GetButtons().Get(cards::CardTableView::kThrowButton)->Show();
    }
}

TEST_F(AutoLead, NothingMovesOutsideThePlayPhaseOrTheOwnTurn)
{
    Hand({ CardId(3), CardId(4) });
    // Playing without the play phase: nothing is selected.
    app.data.SetStatus(table::kStatusPlaying);
    view->PlayForMe();
    EXPECT_TRUE(SelectedValues().empty());
    app.data.SetStatus(table::kStatusPlaying | table::kStatusPlayPhase);
    app.data.SetTableWord56(kOwn + 1);
    view->PlayForMe();
    EXPECT_TRUE(SelectedValues().empty());
    app.data.SetTableWord56(kOwn);
    view->PlayForMe();
    // In phase and on the own turn, the lowest single, 3, is led from the hand of 3 and 4.
    EXPECT_EQ(SelectedValues(), (std::vector<int> { 3 }));
}

// ---- award lines ----------------------------------------------------------------------------------------

std::string LineText(const game::MarqueeLine& line)
{
    std::string text;
    // Joins the segment texts, so colour boundaries do not matter for the text checks.
    for (const game::MarqueeSegment& s : line)
        text += s.text;
    return text;
}

std::vector<uint8_t> AwardBody(size_t nameAt, const std::string& name, std::vector<int> words, size_t size)
{
    // A zeroed body of the given size. The name is copied at nameAt, cut to what fits, and each
    // 32-bit word goes in from nameAt + 32 only if all four of its bytes fit.
    std::vector<uint8_t> body(size, 0);
    std::memcpy(body.data() + nameAt, name.data(), std::min(name.size(), size - nameAt));
    // For the bonus body, nameAt 4 puts the words at 36, 40 and 44, which needs 48 bytes. A size
    // of 47 drops the last word, and the handler refuses the award.
    const size_t wordsAt = nameAt + 32;
    for (size_t i = 0; i < words.size() && wordsAt + 4 * i + 4 <= size; ++i)
        testsupport::PutLe32(body, wordsAt + 4 * i, words[i]);
    return body;
}

TEST_F(ReadyHost, AwardsBecomeColouredMarqueeLines)
{
    game::AwardMarquee& marquee = view->GetMarquee();
    struct Case {
        const char* what;
        uint32_t id;
        std::vector<uint8_t> body;
        std::string text;       // empty: refused
        uint32_t countColour;   // of the third segment
    };
    // Forty bytes at offset 4 fill the 32-byte name field and spill to byte 44. The words written
    // at 36 to 47 then overwrite the spill, leaving a field of 32 letters with no zero byte.
    const std::string longName(40, 'A');
    const Case cases[] = {
        { "win streak", game::kNotifyWinStreakAward, AwardBody(0, "南家老王", { 7 }, 36),
            "恭喜手机玩家 南家老王 连赢 7 局", 0x0000ff },
        { "win streak, short", game::kNotifyWinStreakAward, AwardBody(0, "南家老王", { 7 }, 35), "", 0 },
        { "bonus", game::kNotifyBonusAward, AwardBody(4, "西家", { 12, 500, 3 }, 48),
            "恭喜手机玩家 西家 意气风发, 已累计打出了 12 赏, 喜得500两银子、3局双倍积分的奖励。", 0x0000ff },
        { "bonus, short", game::kNotifyBonusAward, AwardBody(4, "西家", { 12, 500, 3 }, 47), "", 0 },
        { "rounds", game::kNotifyRoundsAward, AwardBody(4, "北家", { 300, 1000, 5 }, 48),
            "恭喜手机玩家 北家 勤勤恳恳玩了 300 局，牌神感其诚，赏赐1000两银子、5局双倍积分的奖励。", 0x0000ff },
        // A name without its zero stops at its field's 31 bytes.
        { "rounds, unterminated name", game::kNotifyRoundsAward,
            AwardBody(4, longName, { 1, 2, 3 }, 48),
            "恭喜手机玩家 " + std::string(31, 'A') + " 勤勤恳恳玩了 1 局，牌神感其诚，赏赐2两银子、3局双倍积分的奖励。",
            0x0000ff },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each line queues behind the one on the marquee; the newest is last.
        const size_t before = marquee.GetWaiting();
        const game::MarqueeLine current = marquee.GetCurrent();
        handler.Dispatch(c.id, c.body.data(), c.body.size());
        // Refused bodies, marked by an empty expected text, must leave both the queue and the
        // current line unchanged.
        const bool added = marquee.GetWaiting() > before || LineText(marquee.GetCurrent()) != LineText(current);
        EXPECT_EQ(added, !c.text.empty());
        if (!added)
            continue;
        // Drain the queue to read the newest line.
        while (marquee.GetWaiting())
            marquee.Next();
        const game::MarqueeLine& line = marquee.GetCurrent();
        EXPECT_EQ(LineText(line), c.text);
        ASSERT_GE(line.size(), 3u);
        EXPECT_EQ(line[0].colour, 0xffffffu);
        EXPECT_EQ(line[1].colour, 0x00ffffu);
        EXPECT_EQ(line[3].colour, c.countColour);
    }
}

// ---- the QR-code picture ------------------------------------------------------------------------------

uint32_t Le32(const char* p)
{
    // Reads four little-endian bytes of the bitmap as a 32-bit value.
    return platform::LoadLe32(reinterpret_cast<const uint8_t*>(p));
}

class QrPicture : public ReadyHost {
protected:
    // The registered picture's bytes; empty when there is none.
    std::string Registered()
    {
        engine::ResourceModule* resources = view->GetResourceModule();
        // The picture is looked up under the key made from its file name.
        const engine::NameKey key = engine::MakeNameKey(engine::ResourceLookupName("QRCode_Image.bmp"));
        if (!resources->Exists(key))
            return {};
        const engine::ResourceEntry* entry = resources->LoadEntry(key);
        // Copies the entry's bytes into a string; a missing entry or one without data gives an
        // empty string.
        return entry && entry->data ? std::string(entry->data.get(), entry->length) : std::string();
    }
};

TEST_F(QrPicture, BitmapHoldsTheEncodersModulesSixPixelsEach)
{
    // A short text and a 300-byte one, so two different symbol sizes are checked.
    for (const std::string& text : { std::string("http://kbzn.example/bind?u=1001"), std::string(300, 'x') }) {
        SCOPED_TRACE(text.size());
        const auto modules = game::EncodeQrText(text);
        ASSERT_TRUE(modules);
        view->BuildQrCodePicture(text);
        const std::string bmp = Registered();
        const size_t w = static_cast<size_t>(modules->width);
        // Each module becomes a 6 by 6 block of pixels.
        const size_t side = 6 * w;
        // A row of 3 bytes per pixel holds 18w bytes, padded to a multiple of four. For odd w that
        // adds 2: width 21 gives 378 + 2 = 380.
        const size_t rowBytes = 18 * w + (w % 2 ? 2 : 0);
        // A 54-byte header followed by side rows of rowBytes each.
        ASSERT_EQ(bmp.size(), 54 + rowBytes * side);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(Le32(&bmp[2]), bmp.size());
        EXPECT_EQ(Le32(&bmp[10]), 54u);
        EXPECT_EQ(Le32(&bmp[14]), 40u);
        EXPECT_EQ(Le32(&bmp[18]), side);
        // A negative height makes the bitmap top-down, so row 0 in the file is the top row.
        EXPECT_EQ(static_cast<int32_t>(Le32(&bmp[22])), -static_cast<int32_t>(side));
        EXPECT_EQ(bmp[26], 1);
        EXPECT_EQ(bmp[28], 24);
        // Every pixel is the colour of its module, rows top-down.
        int wrong = 0;
        for (size_t y = 0; y < side; ++y)
            for (size_t x = 0; x < side; ++x) {
                // Pixel (x, y) starts 3x bytes into row y.
                const auto* px = reinterpret_cast<const uint8_t*>(&bmp[54 + y * rowBytes + 3 * x]);
                // A dark module gives all three bytes 0; a light one gives 0xff.
                const uint8_t want = modules->IsDark(static_cast<int>(x / 6), static_cast<int>(y / 6)) ? 0 : 0xff;
                wrong += px[0] != want || px[1] != want || px[2] != want;
            }
        EXPECT_EQ(wrong, 0);
        // The finder pattern's corner is dark, the quiet module beside it light.
        EXPECT_TRUE(modules->IsDark(0, 0));
        EXPECT_FALSE(modules->IsDark(7, 0));
        // The engine decodes the picture at its size (pictures are looked up
        // without their extension).
        engine::PictureDesc picture;
        // Looked up by name without the extension; the decoded size must equal the pixel side.
        view->LookupPicture(&picture, "QRCode_Image", 0);
        ASSERT_NE(picture.record, nullptr);
        EXPECT_EQ(picture.width, static_cast<int>(side));
        EXPECT_EQ(picture.height, static_cast<int>(side));
    }
}

TEST_F(QrPicture, SmallestSymbolRowsCarryTwoBytesOfPadding)
{
    // A four-byte text encodes into the smallest, 21-module symbol.
    const auto modules = game::EncodeQrText("KbZn");
    ASSERT_TRUE(modules);
    ASSERT_EQ(modules->width, 21);
    const std::vector<uint8_t> file = game::QrBitmapFile(*modules);
    // 126 rows (21 × 6) of 380 bytes each, after the 54-byte header.
    EXPECT_EQ(file.size(), 54u + 380u * 126u);
    // The padding after each row's 378 pixel bytes is zero.
    for (size_t y = 0; y < 126; ++y) {
        // Bytes 378 and 379 of each row are the two padding bytes.
        EXPECT_EQ(file[54 + y * 380 + 378], 0);
        EXPECT_EQ(file[54 + y * 380 + 379], 0);
    }
}

TEST_F(QrPicture, TextsTheSymbolCannotHoldRegisterNothing)
{
    // Both the empty text and one byte over the limit yield no symbol.
    EXPECT_FALSE(game::EncodeQrText(""));
    EXPECT_FALSE(game::EncodeQrText(std::string(game::kQrMaxTextBytes + 1, 'x')));
    // The largest text fits the largest symbol.
    const auto largest = game::EncodeQrText(std::string(game::kQrMaxTextBytes, 'x'));
    ASSERT_TRUE(largest);
    // The largest text needs the largest symbol, 177 modules wide.
    EXPECT_EQ(largest->width, 177);

    // A text the encoder refuses registers no picture, whether one byte too long or far beyond the
    // limit.
    view->BuildQrCodePicture(std::string(game::kQrMaxTextBytes + 1, 'x'));
    EXPECT_TRUE(Registered().empty());
    view->BuildQrCodePicture(std::string(100000, 'y'));
    EXPECT_TRUE(Registered().empty());
}

} // namespace
