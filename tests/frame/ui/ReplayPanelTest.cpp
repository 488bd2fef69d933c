// The replay panel and its two recorders in the headless host with a
// settable clock: the pace of playback, stepping and seeking, stop and the
// deal's pause, the buttons and texts, and recording to disk and back.
#include "tests/engine/objects/HostFixture.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ProgressBar.h"
#include "engine/core/EngineFiles.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/core/GameNotifyHandler.h"
#include "frame/ui/FramePopupMenu.h"
#include "frame/ui/ReplayBlocks.h"
#include "frame/ui/ReplayRecorder.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "tests/frame/core/NotifyTestApp.h"
#include "tests/frame/ui/BoxView.h"
#include "tests/engine/modules/LocalFtpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace frame;
namespace fs = std::filesystem;

namespace {

// The own user's id. Seat `chair` gets `kReplayUserId + chair`, so `FileWith`'s recording identity
// (chair 1) carries 7002, and `UserDir` names its directory after 7001.
constexpr int32_t kReplayUserId = 7001;
constexpr int kChairs = 4;
constexpr int32_t kDealShown = 229999; // the record after which the test's table "shows the deal"

// One dispatched record as the table saw it.
struct Played {
    uint32_t id;
    std::vector<uint8_t> data;
    bool muted;
};

class ReplayApp;

// Keeps every dispatched record in order, with a copy of its body and the app's mute flag at that
// moment, so tests can check both what played and whether it played silently.
class RecordingHandler : public GameNotifyHandler {
public:
    // `muted` is held by reference and must outlive the handler; `ReplayApp` passes its own
    // `muted` member, which is declared before `handler` so it exists first.
    RecordingHandler(CGameFrameApp& app, const bool& muted)
        : GameNotifyHandler(app)
        , m_muted(muted)
    {
    }
    void Dispatch(uint32_t id, const uint8_t* body, size_t length) override
    {
        // Copies the body so the record can be compared after the call returns; a null body with
        // length 0 gives an empty vector, as the recording test's third record expects.
        played.push_back({ id, std::vector<uint8_t>(body, body + length), m_muted });
        // The record is stored before the callback runs, so when `OnDealShown` fires the played
        // list already counts the deal record (three in the deal test).
        if (id == static_cast<uint32_t>(kDealShown) && onDealShown)
            onDealShown();
    }
    // Ids in dispatch order, for comparing against a whole expected sequence at once.
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (const Played& p : played)
            ids.push_back(p.id);
        return ids;
    }
    std::vector<Played> played;
    // Empty by default; the deal test sets it to call the recorder's `OnDealShown`, the way the
    // table would.
    std::function<void()> onDealShown;

private:
    // Mirrors `ReplayApp::muted`, which `Probe::SetMute` keeps up to date.
    const bool& m_muted;
};

class View : public frameuitest::BoxView {
public:
    // Counted so the stop test can check that stopping restarts the table exactly once.
    void OnMatchNextRound() override { ++nextRounds; }
    int nextRounds = 0;
};

// A table whose state words are told apart.
class TableWords : public notifytest::TestGameState {
public:
    // Each word returns a different value so the saved table block can be checked word by word: 7,
    // 500, 20 and -3 come back from `StateWord32`, `StateWord36`, `StateWord40` and `StateWord52`.
    int GetTableWord32() const override { return 7; }
    int GetTableWord36() const override { return 500; }
    int GetTableWord40() const override { return 20; }
    int GetTableWord52() const override { return -3; }
};

// The side pane as the chat lines reach it.
class Pane : public engine::RectObject {
public:
    // Only events with code 80000057 carry a chat line here: the param is read as a C string and
    // copied. Every event returns 1, handled or not.
    int OnEvent(const engine::EngineEvent& event) override
    {
        if (event.code == 80000057)
            chat.emplace_back(engine::FromWord<const char>(event.param));
        return 1;
    }
    // The save test expects this to stay empty: the recorder itself posts no chat line.
    std::vector<std::string> chat;
};

// The main view and the side pane in an engine of their own, attached as
// the main view attaches them.
class ReplayApp : public CGameFrameApp {
public:
    // Members start in declaration order, not in the order of this list: `m_views` is built before
    // `view` and `pane` are added to it, and `pane` is added as a child of `view`. The last two
    // base arguments are the version that the version warning test compares against (1, 2).
    ReplayApp()
        : CGameFrameApp("ReplayTest", 21534, 1, 2)
        , view(*m_views.Add(std::make_unique<View>()))
        , pane(*m_views.Add(std::make_unique<Pane>(), &view))
    {
        AttachMainView(view, view);
        AttachSystemPane(pane);
    }
    // The frame reaches the test's handler, view, state and seat count through these overrides.
    GameNotifyHandler* GetNotifyHandler() override { return &handler; }
    engine::RectObject* GetMainView() const override { return &view; }
    GameState* GetGameState() override { return &state; }
    int GetChairCount() const override { return kChairs; }

private:
    // Owns the view and the pane; `view` and `pane` are references into it, valid while the app
    // lives.
    frametest::HeadlessEngine m_views;

public:
    // Set by `Probe::SetMute`, read by the handler on each dispatch.
    bool muted = false;
    // Brace-initialised after `muted`, so the reference it takes is already bound to a live
    // member.
    RecordingHandler handler { *this, muted };
    View& view;
    Pane& pane;
    TableWords state;
};

// A recorder whose replays live under a scratch lobby directory and whose
// sound switch the test can watch.
template <typename Base>
class Probe : public Base {
public:
    // The hall path is stored as given; `Hall()` ends it with a slash so subpaths can be appended.
    Probe(ReplayApp& app, std::string hall)
        : Base(app)
        , m_app(app)
        , m_hall(std::move(hall))
    {
    }
    // Records the flag in the app before forwarding it. Dispatches during a silent seek then
    // record `muted` as true, and the app flag after the seek shows whether sound came back on.
    void SetMute(int flag) override
    {
        m_app.muted = flag != 0;
        Base::SetMute(flag);
    }

protected:
    // Keeps every replay directory the recorder builds inside the fixture's scratch directory.
    std::string HallDirectory() const override { return m_hall; }

private:
    ReplayApp& m_app;
    std::string m_hall;
};

using Ordinary = Probe<ReplayRecorder>;
using Match = Probe<MatchReplayRecorder>;

// One record to write: its stamp in milliseconds from the start of the game, and its id.
struct Rec {
    uint32_t elapsed;
    int32_t id;
};

// Each test gets a scratch directory, the panel's pictures, a table of four named seats with the
// own player in chair 0, and message boxes answered with OK.
class Replay : public objectstest::HostEngine {
protected:
    void SetUp() override
    {
        HostEngine::SetUp();
        // When the base skipped or failed, no scratch directory is made; `TearDown` then only
        // removes a path that does not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        platform::SetMessageBoxAnswer(platform::kIdOk);
        // The process id in the name keeps parallel runs apart, and removing first clears what an
        // aborted run left.
        m_dir = fs::temp_directory_path() / ("kbzn-replay-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The board is 190 wide. The buttons, bar and thumb below are made small so they fit on
        // it.
        MakePicture(kReplayBoardPicture, 190, 30, 0x204060);
        for (const char* name : { kReplayPlayPicture, kReplayPausePicture, kReplayStopPicture, kReplayPreviousPicture,
                 kReplayNextPicture, kReplayOpenPicture })
            MakePicture(name, 12, 12, 0x40a040, 4, 0);
        // Small enough that nothing overlaps on a board as wide as the window.
        MakePicture(kReplayProgressPicture, 20, 6, 0xc0c0c0, 2, 0);
        MakePicture(kReplayThumbPicture, 6, 10, 0xffffff);
        MakePicture("GameIcon", 20, 20, 0x0000ff);
        // The title is used in the replay paths and the file names, as the save test's expected
        // path shows.
        app.GetHallArgs().userId = kReplayUserId;
        app.GetHallArgs().title = "四人找朋友";
        app.SetOwnChair(0);
        // Seat names come back from a replay file; the save test renames them and checks that
        // opening restores "玩家2".
        for (int chair = 0; chair < kChairs; ++chair) {
            PlayerRecord* p = app.GetSeatPlayer(chair);
            p->SetUserId(kReplayUserId + chair);
            p->SetName("玩家" + std::to_string(chair));
        }
    }
    // Clears the message box answer and any fixed local time, so neither carries into the next
    // test, then removes the scratch directory.
    void TearDown() override
    {
        platform::SetMessageBoxAnswer(std::nullopt);
        platform::SetFixedLocalTime(std::nullopt);
        fs::remove_all(m_dir);
        HostEngine::TearDown();
    }

    // Ends with a slash because callers append backslash paths such as "replays\\7001\\..."
    // straight onto it.
    std::string Hall() const { return m_dir.string() + "/hall/"; }

    template <typename T = Ordinary>
    T* Make()
    {
        // The root takes ownership; tests that loop remove the panel with `RemoveObject` before
        // making the next one.
        auto* r = static_cast<T*>(root->RegisterObject(std::make_unique<T>(app, Hall())));
        r->MoveTo(100, 75);
        r->Show();
        r->Invalidate();
        // One frame so the panel is laid out and drawn before the test acts on it.
        Frame();
        return r;
    }

    // A replay file of this program with the records, a table of four and
    // (when given) a snapshot.
    std::vector<uint8_t> FileWith(const std::vector<Rec>& records, ReplayVariant variant = ReplayVariant::Ordinary)
    {
        // The identity names the program's own game and version with user 7002 in chair 1, which
        // the opening test expects the app to take over.
        ReplayFile file(variant);
        ReplayIdentity identity;
        identity.gameName = app.GetGameName();
        identity.versionMajor = app.GetVersionMajor();
        identity.versionMinor = app.GetVersionMinor();
        identity.userId = kReplayUserId + 1;
        identity.chair = 1;
        file.Begin(identity);
        // The variant decides which kind of table and seat blocks go in; a recorder refuses the
        // other variant's file.
        if (variant == ReplayVariant::Ordinary) {
            ReplayTableBlock table;
            table.SetSeatCount(kChairs);
            file.AppendTableBlock(table.Bytes());
            for (int chair = 0; chair < kChairs; ++chair)
                file.AppendSeatBlock(ReplaySeatBlock::FromPlayer(*app.GetSeatPlayer(chair)).Bytes());
        } else {
            MatchRoomInfo room;
            room.SetSeatCount(kChairs);
            file.AppendTableBlock(MatchReplayTableBlock::FromMatchRoom(room).Bytes());
            for (int chair = 0; chair < kChairs; ++chair)
                file.AppendSeatBlock(MatchReplaySeatBlock {}.Bytes());
        }
        for (size_t i = 0; i < records.size(); ++i) {
            // Record i's two-byte body holds i low byte first, so bodies differ: record 258
            // carries {2, 1}.
            const uint8_t body[2] = { static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8) };
            file.AppendRecord(records[i].elapsed, records[i].id, body);
        }
        // The encode time is fixed so the bytes don't depend on the clock; `Encode`'s result is
        // dereferenced directly.
        return *file.Encode(platform::LocalTime { 2025, 1, 2, 3, 4, 5, 0 });
    }
    std::string WriteFile(const std::vector<uint8_t>& bytes, const std::string& name = "game.qhrep")
    {
        // Files written here sit directly in the scratch directory, outside the hall, unless a
        // test moves them.
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Records with ids 1, 2, ... at the stamps.
    static std::vector<Rec> Stamped(std::initializer_list<uint32_t> stamps)
    {
        // Ids come from the size before each push, so they start at 1: `Stamped({0, 100})` gives
        // {0, 1} and {100, 2}.
        std::vector<Rec> records;
        for (uint32_t t : stamps)
            records.push_back({ t, static_cast<int32_t>(records.size() + 1) });
        return records;
    }
    template <typename T = Ordinary>
    T* Opened(const std::vector<Rec>& records)
    {
        T* r = Make<T>();
        // Opening plays the first record, so a freshly opened panel already has one record played.
        EXPECT_TRUE(r->OpenFile(WriteFile(FileWith(records))));
        Frame();
        return r;
    }
    // The clock moved on in frames of 10 ms, as the engine runs.
    void Advance(uint32_t ms)
    {
        // Rounds up to whole 10 ms frames: `Advance(5)` runs one frame, `Advance(0)` none,
        // `Advance(460)` forty-six.
        for (uint32_t t = 0; t < ms; t += 10)
            Frame(10);
    }
    size_t PlayedCount() const { return app.handler.played.size(); }
    void Press(ReplayPanel* panel, int code)
    {
        // The code goes to the panel by its id through the root; one 1 ms frame then lets the
        // panel act on it.
        root->SendEvent(engine::EngineEvent(panel->GetId(), code));
        Frame(1);
    }

    ReplayApp app;
    fs::path m_dir;
};

// ---- Pacing -----------------------------------------------------------------------------

TEST_F(Replay, RecordsPlayAtTheirRecordedSpacingWithNoWaitLongerThanTheMaxGap)
{
    // The first case relies on the default max gap being 10000 ms; the second sets 5000.
    struct Case {
        uint32_t maxGap; // 0: the default
        uint32_t longWait;
    };
    for (const Case c : { Case { 0, 10000 }, Case { 5000, 5000 } }) {
        SCOPED_TRACE(c.maxGap);
        app.handler.played.clear();
        // Three records at 0, one at 500, two at 30500 (30 s later), one at 31000.
        ReplayRecorder* r = Opened(Stamped({ 0, 0, 0, 500, 30500, 30500, 31000 }));
        if (c.maxGap)
            r->SetMaxGap(c.maxGap);
        ASSERT_EQ(PlayedCount(), 1u) << "opening plays the first record";
        Press(r, EVT_REPLAY_PLAY);
        EXPECT_TRUE(r->IsPlaying());
        // Play plays the due records at once, which includes records 2 and 3, both stamped 0.
        EXPECT_EQ(PlayedCount(), 3u) << "the records stamped like the first play at once";
        // The timer runs in engine frames: each record plays within a
        // frame or two of its time, never before it.
        Advance(460);
        EXPECT_EQ(PlayedCount(), 3u);
        Advance(80);
        EXPECT_EQ(PlayedCount(), 4u);
        // In the default case this reaches 10460 ms after play. Records 5 and 6 are due the capped
        // 10000 ms after record 4, which played near 500, so neither may play yet.
        Advance(c.longWait - 80);
        EXPECT_EQ(PlayedCount(), 4u);
        // 160 ms later is past that time by more than the frame or two allowed, so both have
        // played.
        Advance(160);
        EXPECT_EQ(PlayedCount(), 6u) << "the 30-second pause is cut to the max gap";
        Advance(420);
        EXPECT_EQ(PlayedCount(), 6u);
        Advance(80);
        EXPECT_EQ(PlayedCount(), 7u);
        // Five 20-second frames: nothing is left to play however much time passes.
        Frames(5, 20000);
        EXPECT_EQ(PlayedCount(), 7u);
        EXPECT_EQ(r->GetPlayedCount(), 7);
        EXPECT_TRUE(r->IsPlaying()) << "the end leaves the play button as it is";
        Press(r, EVT_REPLAY_PLAY);
        EXPECT_FALSE(r->IsPlaying());
        Press(r, EVT_REPLAY_PLAY);
        EXPECT_EQ(PlayedCount(), 7u) << "playing at the end plays nothing";
        // Each case opens its own panel; removing this one keeps two panels from reacting to the
        // next presses.
        root->RemoveObject(r, 0);
        Frame();
    }
}

// A game of one stamp plays without deepening the stack, and over turns:
// each turn plays at most kReplayRecordsPerTurn records, and the engine
// draws and takes input between them, down to the last record.
TEST_F(Replay, AGameOfOneStampPlaysOverTurnsWithoutDeepeningTheStack)
{
    // Far more records than a call per record would survive on the stack.
    constexpr size_t kCount = 300000;
    // All records share one stamp, so all are due together, and only the per-turn limit spreads
    // them over frames.
    std::vector<Rec> records(kCount, Rec { 250, 5 });
    ReplayRecorder* r = Opened(records);
    const size_t opened = PlayedCount();
    Press(r, EVT_REPLAY_PLAY);
    size_t before = PlayedCount();
    EXPECT_LE(before - opened, static_cast<size_t>(kReplayRecordsPerTurn));
    size_t turns = 1;
    // The turn bound ends the loop if playback stalls; the break stops after the first oversized
    // turn instead of failing once for each remaining frame.
    while (PlayedCount() < kCount && turns <= kCount) {
        Frame(1);
        ++turns;
        EXPECT_LE(PlayedCount() - before, static_cast<size_t>(kReplayRecordsPerTurn));
        if (PlayedCount() - before > static_cast<size_t>(kReplayRecordsPerTurn))
            break;
        before = PlayedCount();
    }
    EXPECT_EQ(PlayedCount(), kCount);
    EXPECT_EQ(r->GetPlayedCount(), static_cast<int>(kCount));
    // With every record played, Next has nothing left to step to.
    EXPECT_FALSE(r->GetNextButton()->IsInputEnabled());
}

TEST_F(Replay, PausingStopsTheTimerAndResumingPlaysTheNextRecordAtOnce)
{
    ReplayRecorder* r = Opened(Stamped({ 0, 1000, 2000, 3000, 4000 }));
    Press(r, EVT_REPLAY_PLAY);
    // The file opened with record 1 played; play plays record 2 at once even though it is stamped
    // 1000.
    EXPECT_EQ(PlayedCount(), 2u) << "the next record plays on pressing play";
    Advance(960);
    EXPECT_EQ(PlayedCount(), 2u);
    Advance(80);
    EXPECT_EQ(PlayedCount(), 3u);
    Press(r, EVT_REPLAY_PLAY);
    Frames(3, 5000);
    EXPECT_EQ(PlayedCount(), 3u) << "paused";
    Press(r, EVT_REPLAY_PLAY);
    EXPECT_EQ(PlayedCount(), 4u) << "the next record plays on resuming";
    Advance(960);
    // Spacing is measured from the resumed record, not from the schedule before the pause: record
    // 5 is 1000 ms after record 4's play.
    EXPECT_EQ(PlayedCount(), 4u) << "and the one after it keeps its spacing from it";
    Advance(80);
    EXPECT_EQ(PlayedCount(), 5u);
}

// ---- Stepping, seeking and stopping ------------------------------------------------------

TEST_F(Replay, PreviousReplaysFromTheFirstRecordWithTheSoundOff)
{
    ReplayRecorder* r = Opened(Stamped({ 0, 100, 200, 300 }));
    Press(r, EVT_REPLAY_NEXT);
    Press(r, EVT_REPLAY_NEXT);
    ASSERT_EQ(r->GetPlayedCount(), 3);
    app.handler.played.clear();
    // Three played becomes two: the panel rebuilds from the first record, so ids 1 and 2 dispatch
    // again, both silently.
    Press(r, EVT_REPLAY_PREVIOUS);
    EXPECT_EQ(r->GetPlayedCount(), 2);
    EXPECT_EQ(app.handler.Ids(), (std::vector<uint32_t> { 1, 2 }));
    for (const Played& p : app.handler.played)
        EXPECT_TRUE(p.muted);
    EXPECT_FALSE(app.muted) << "sound on again";
    // The current time becomes the stamp of the last record played, record 2's 100.
    EXPECT_EQ(r->GetCurrentTime(), 100u);

    // Previous while playing pauses first.
    Press(r, EVT_REPLAY_PLAY);
    ASSERT_TRUE(r->IsPlaying());
    Press(r, EVT_REPLAY_PREVIOUS);
    EXPECT_FALSE(r->IsPlaying());
}

TEST_F(Replay, SeekingPlaysEveryRecordBeforeTheTimeSilently)
{
    struct Case {
        int playedBefore;
        uint32_t ms;
        std::vector<uint32_t> replayed; // ids dispatched by the seek
        int playedAfter;
    };
    // Seeking plays the records stamped strictly before the time. 250 ms covers stamps 0, 100 and
    // 200, so three are played; with one played already, only ids 2 and 3 dispatch. 400 ms covers
    // four, and 0 ms none.
    const Case cases[] = {
        { 3, 0, {}, 0 },              // back to the start, nothing played
        { 1, 250, { 2, 3 }, 3 },      // forward: only what is missing
        { 4, 150, { 1, 2 }, 2 },      // back: from the first record
        { 2, 100000, { 3, 4, 5 }, 5 }, // beyond the end: everything
        { 5, 400, { 1, 2, 3, 4 }, 4 }, // back from the end
    };
    ReplayRecorder* r = Opened(Stamped({ 0, 100, 200, 300, 400 }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // All cases share one panel, so each first sets its own starting point.
        r->SeekToRecord(c.playedBefore);
        ASSERT_EQ(r->GetPlayedCount(), c.playedBefore);
        app.handler.played.clear();
        r->SeekToTime(c.ms);
        EXPECT_EQ(app.handler.Ids(), c.replayed);
        EXPECT_EQ(r->GetPlayedCount(), c.playedAfter);
        for (const Played& p : app.handler.played)
            EXPECT_TRUE(p.muted);
        EXPECT_FALSE(app.muted);
    }
}

TEST_F(Replay, TheBarSeeksOnceAFileIsOpenAndPausesPlayback)
{
    ReplayRecorder* r = Make();
    engine::ProgressBar* bar = r->GetProgressBar();
    // The bar has no thumb until there is something to seek in.
    EXPECT_EQ(bar->GetThumb(), nullptr) << "nothing to seek in";
    ASSERT_TRUE(r->OpenFile(WriteFile(FileWith(Stamped({ 0, 100, 200, 300, 400 })))));
    ASSERT_NE(bar->GetThumb(), nullptr);
    Press(r, EVT_REPLAY_PLAY);
    ASSERT_TRUE(r->IsPlaying());
    app.handler.played.clear();
    double half = 0.5;
    // The event carries a pointer to `half`, which has to stay alive until the event is handled;
    // that happens within this scope.
    root->SendEvent(engine::EngineEvent(r->GetId(), engine::EVT_PROGRESS_CHANGED, engine::ToWord(&half)));
    Frame();
    EXPECT_FALSE(r->IsPlaying());
    // Half of the 400 ms length is 200 ms. Records strictly before it are stamps 0 and 100, so two
    // are played.
    EXPECT_EQ(r->GetPlayedCount(), 2) << "the records before 200 ms";
    for (const Played& p : app.handler.played)
        EXPECT_TRUE(p.muted);
    Frames(3, 1000);
    EXPECT_EQ(r->GetPlayedCount(), 2) << "paused";
}

TEST_F(Replay, StopRestoresTheTablePlaysTheFirstRecordAndPauses)
{
    Match* r = Make<Match>();
    // A match file, so stop can be checked restarting the table through the view.
    ASSERT_TRUE(r->OpenFile(WriteFile(FileWith(Stamped({ 0, 50, 100, 5000 }), ReplayVariant::Match))));
    Press(r, EVT_REPLAY_PLAY);
    Advance(80);
    // Record 1 from opening, record 2 on play, and record 3 (stamp 100) within the 80 ms that
    // follow.
    ASSERT_EQ(r->GetPlayedCount(), 3);
    const int rounds = app.view.nextRounds;
    app.handler.played.clear();
    Press(r, EVT_REPLAY_STOP);
    EXPECT_FALSE(r->IsPlaying());
    EXPECT_EQ(app.view.nextRounds, rounds + 1) << "the table starts the game again";
    // After stop only record 1 is played again, and it dispatches with no timer left running.
    EXPECT_EQ(app.handler.Ids(), (std::vector<uint32_t> { 1 }));
    EXPECT_EQ(r->GetPlayedCount(), 1);
    Frames(3, 1000);
    EXPECT_EQ(PlayedCount(), 1u) << "paused after the stop";
}

TEST_F(Replay, TheDealShownPausesAtOnceAndLocksPreviousInOrdinaryReplays)
{
    // The table shows the deal while the third record plays; the record
    // after it, stamped like it or later, must not play behind the pause.
    for (const uint32_t after : { 0u, 700u }) {
        SCOPED_TRACE(after);
        app.handler.played.clear();
        // Record 3 becomes the deal record, so the ids are 1, 2, 229999, 4, 5, 6. When `after` is
        // 0, record 4 is due in the same turn as the deal and must not play.
        std::vector<Rec> records = Stamped({ 0, 0, 0, after, after, 1400 });
        records[2].id = kDealShown;
        ReplayRecorder* r = Opened(records);
        // Captures this iteration's panel; it is cleared below, before the panel is removed.
        app.handler.onDealShown = [r] { r->OnDealShown(); };
        Press(r, EVT_REPLAY_PLAY);
        EXPECT_FALSE(r->IsPlaying());
        // Opening played record 1, and play ran records 2 and 3 before the deal paused it.
        EXPECT_EQ(PlayedCount(), 3u);
        Frames(3, 2000);
        EXPECT_EQ(PlayedCount(), 3u) << "no timer left behind";
        EXPECT_FALSE(r->GetPreviousButton()->IsInputEnabled());
        Press(r, EVT_REPLAY_NEXT);
        EXPECT_FALSE(r->GetPreviousButton()->IsInputEnabled()) << "the lock outlasts a button update";

        // A panel the player paused stays paused.
        app.handler.onDealShown = nullptr;
        // A direct call on a panel that is already paused.
        r->OnDealShown();
        EXPECT_FALSE(r->IsPlaying());
        root->RemoveObject(r, 0);
        Frame();
    }
}

TEST_F(Replay, TheMatchRecorderIgnoresThePreviousLock)
{
    Match* r = Make<Match>();
    ASSERT_TRUE(r->OpenFile(WriteFile(FileWith(Stamped({ 0, 10, 20 }), ReplayVariant::Match))));
    // The lock is set by hand, since a match file has no deal record.
    r->SetPreviousEnabled(false);
    Press(r, EVT_REPLAY_NEXT);
    EXPECT_TRUE(r->GetPreviousButton()->IsInputEnabled());
}

// ---- Buttons and texts ----------------------------------------------------------------------

TEST_F(Replay, ButtonsFollowTheReplayAndThePlayedCount)
{
    ReplayRecorder* r = Make();
    // Before any file, only the open button takes input and the time text is empty.
    EXPECT_FALSE(r->GetPlayButton()->IsInputEnabled());
    EXPECT_FALSE(r->GetStopButton()->IsInputEnabled());
    EXPECT_FALSE(r->GetPreviousButton()->IsInputEnabled());
    EXPECT_FALSE(r->GetNextButton()->IsInputEnabled());
    EXPECT_TRUE(r->GetOpenButton()->IsInputEnabled());
    EXPECT_EQ(r->GetTimeText(), "");

    ASSERT_TRUE(r->OpenFile(WriteFile(FileWith(Stamped({ 0, 10 })))));
    EXPECT_TRUE(r->GetPlayButton()->IsInputEnabled());
    EXPECT_TRUE(r->GetStopButton()->IsInputEnabled());
    EXPECT_TRUE(r->GetNextButton()->IsInputEnabled());
    Press(r, EVT_REPLAY_NEXT);
    // Two records: opening played the first and one Next played the second.
    EXPECT_FALSE(r->GetNextButton()->IsInputEnabled()) << "every record played";
    EXPECT_TRUE(r->GetPreviousButton()->IsInputEnabled());
    Press(r, EVT_REPLAY_PREVIOUS);
    // From two played, one Previous leaves one and a second leaves none.
    Press(r, EVT_REPLAY_PREVIOUS);
    EXPECT_FALSE(r->GetPreviousButton()->IsInputEnabled()) << "nothing played";
}

TEST_F(Replay, TheTimeTextShowsThePlayedPartOverTheLength)
{
    struct Case {
        std::vector<Rec> records;
        int next; // records stepped after opening
        const char* text;
    };
    // Current time over length, cut to whole seconds: 15500 shows as 00:15. A length of 3700000 ms
    // is 3700 s, that is 1 h 1 min 40 s, so hours are shown.
    const Case cases[] = {
        { Stamped({ 0, 15000, 31000 }), 0, "00:00/00:31" },
        { Stamped({ 0, 15500, 31000 }), 1, "00:15/00:31" },
        { Stamped({ 0, 3700000 }), 1, "01:01:40/01:01:40" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ReplayRecorder* r = Opened(c.records);
        for (int i = 0; i < c.next; ++i)
            Press(r, EVT_REPLAY_NEXT);
        EXPECT_EQ(r->GetTimeText(), c.text);
        root->RemoveObject(r, 0);
        Frame();
    }
}

TEST_F(Replay, ButtonTipsAreSizedByTheirTextAndHiddenWhenTheHoverEnds)
{
    ReplayRecorder* r = Make();
    struct Case {
        engine::ImageButton* button;
        int width;
    };
    // Expected widths follow n * 12 / 2 + 6 for each button's n: the open button's 8 gives 54.
    for (const Case c : { Case { r->GetOpenButton(), 8 * 12 / 2 + 6 }, Case { r->GetPreviousButton(), 6 * 12 / 2 + 6 },
             Case { r->GetPlayButton(), 4 * 12 / 2 + 6 } }) {
        root->SendEvent(engine::EngineEvent(r->GetId(), EVT_REPLAY_TIP, c.button->GetId()));
        Frame();
        engine::CanvasObject* tip = r->GetTipCanvas();
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->IsShown());
        EXPECT_EQ(tip->GetBufferWidth(), c.width);
        EXPECT_EQ(tip->GetBufferHeight(), 18);
        EXPECT_DOUBLE_EQ(tip->GetX(), c.button->GetX());
        // The tip is placed level with its button's left edge and fully above the board.
        EXPECT_LE(tip->GetBottom(), r->GetTop()) << "above the board, not over its edge";
        root->SendEvent(engine::EngineEvent(r->GetId(), EVT_REPLAY_TIP_END, c.button->GetId()));
        Frame();
        EXPECT_FALSE(tip->IsShown());
    }
    // The mouse resting on a button brings its tip.
    engine::ImageButton* open = r->GetOpenButton();
    // The mouse rests on the open button for 100 frames of 20 ms; resting brings the same 54-wide
    // tip that the event did.
    WindowInput(platform::kWmMouseMove, static_cast<int>(open->GetX()), static_cast<int>(open->GetY()));
    Frames(100, 20);
    EXPECT_TRUE(r->GetTipCanvas()->IsShown());
    EXPECT_EQ(r->GetTipCanvas()->GetBufferWidth(), 54);
    // Moving to a point outside the panel ends the hover, and the tip goes within three frames.
    WindowInput(platform::kWmMouseMove, 5, 5);
    Frames(3);
    EXPECT_FALSE(r->GetTipCanvas()->IsShown());

    // An id that is none of the buttons shows nothing.
    root->SendEvent(engine::EngineEvent(r->GetId(), EVT_REPLAY_TIP, r->GetId()));
    Frame();
    EXPECT_FALSE(r->GetTipCanvas()->IsShown());
}

// ---- Loading --------------------------------------------------------------------------------

TEST_F(Replay, ARefusedFileIsToldAndChangesNothing)
{
    // A panel with three records and two played is the state that no refused file may change.
    ReplayRecorder* r = Opened(Stamped({ 0, 10, 20 }));
    Press(r, EVT_REPLAY_NEXT);
    const size_t played = PlayedCount();
    // The other variant's file, then a damaged one.
    std::vector<uint8_t> damaged = FileWith(Stamped({ 0 }));
    // Cutting four bytes off the end is what makes this file damaged.
    damaged.resize(damaged.size() - 4);
    EXPECT_FALSE(r->OpenFile(WriteFile(FileWith(Stamped({ 0 }), ReplayVariant::Match), "match.qhrep")));
    EXPECT_FALSE(r->OpenFile(WriteFile(damaged, "damaged.qhrep")));
    EXPECT_FALSE(r->OpenFile((m_dir / "missing.qhrep").string()));
    // Three refusals; the test expects two message boxes and checks that the first, for the match
    // file, names the wrong game.
    ASSERT_EQ(app.view.boxes.size(), 2u);
    EXPECT_EQ(app.view.boxes[0].text, ReplayWrongGameText());
    EXPECT_EQ(PlayedCount(), played);
    // Played count and record count are still those of the file opened first.
    EXPECT_EQ(r->GetPlayedCount(), 2);
    EXPECT_EQ(r->File().RecordCount(), 3u);
}

TEST_F(Replay, OpeningTakesTheRecordingSeatAndWarnsOfAnotherVersion)
{
    ReplayRecorder* r = Make();
    // Recording is started first to check that opening a file ends it.
    r->BeginRecording();
    ASSERT_TRUE(r->OpenFile(WriteFile(FileWith(Stamped({ 0 })))));
    EXPECT_FALSE(r->IsRecording()) << "a replay is no recording to add to";
    EXPECT_FALSE(r->AppendRecord(211040, nullptr, 0));
    EXPECT_TRUE(app.IsReplayMode());
    // The file's identity, user 7002 in chair 1, replaces the app's own user and seat.
    EXPECT_EQ(app.GetUserId(), kReplayUserId + 1);
    EXPECT_EQ(app.GetChair(), 1);
    EXPECT_TRUE(app.view.boxes.empty());

    std::vector<uint8_t> other = FileWith(Stamped({ 0 }));
    // The layout gives the offset of the minor version byte; setting it to 9 makes the file's
    // version 1.9 against the program's 1.2, which warns but still opens.
    const size_t minor = ReplayLayout::Of(ReplayVariant::Ordinary).versionMinor;
    other[minor] = 9;
    EXPECT_TRUE(r->OpenFile(WriteFile(other, "other.qhrep")));
    ASSERT_EQ(app.view.boxes.size(), 1u);
    EXPECT_EQ(app.view.boxes[0].text, ReplayVersionWarningText(1, 2, 1, 9));
}

TEST_F(Replay, TheOpenButtonListsTheReplayFilesAndOpensThePickedOne)
{
    ReplayRecorder* r = Make();
    // No replay directory exists yet, so the menu holds one line saying so and nothing is listed.
    Press(r, EVT_REPLAY_OPEN);
    ASSERT_NE(r->GetFileMenu(), nullptr);
    EXPECT_TRUE(r->GetFileMenu()->IsShown());
    EXPECT_TRUE(r->GetListedFiles().empty());
    EXPECT_EQ(r->GetFileMenu()->GetItemCount(), 1) << "a line that says there is none";

    // The user's replay directory: two replays among other files.
    const std::string dir = ReplayDirectory(Hall(), kReplayUserId, app.GetTitleText());
    const fs::path host = engine::ToHostPath(dir);
    // Other entries in the directory: a directory and a text file are left out, while the
    // upper-case extension is listed, even though the file is no replay.
    fs::create_directories(host / "folder.qhrep");
    std::ofstream(host / "notes.txt") << "x";
    std::ofstream(host / "a_2024.QHREP") << "not a replay";
    WriteFile(FileWith(Stamped({ 0, 10, 20 })), "b.qhrep");
    // The real replay is moved under a non-ASCII name, so listing and opening have to handle it.
    const fs::path game = engine::ToHostPath(dir + "春_2025.qhrep");
    fs::rename(m_dir / "b.qhrep", game);
    const auto now = fs::file_time_type::clock::now();
    // The 100-hour-old file sorts after the one-hour-old one.
    fs::last_write_time(host / "a_2024.QHREP", now - std::chrono::hours(100));
    fs::last_write_time(game, now - std::chrono::hours(1));
    Press(r, EVT_REPLAY_OPEN);
    const std::vector<std::string> listed { dir + "春_2025.qhrep", dir + "a_2024.QHREP" };
    EXPECT_EQ(r->GetListedFiles(), listed) << "newest first";
    ASSERT_EQ(r->GetFileMenu()->GetItemCount(), 2);

    // Entry 0 is the newest listed file; choosing it closes the menu and opens it, which plays its
    // first record.
    root->SendEvent(engine::EngineEvent(r->GetId(), EVT_REPLAY_CHOSEN, 0));
    Frame();
    EXPECT_FALSE(r->GetFileMenu()->IsShown());
    EXPECT_EQ(r->File().RecordCount(), 3u);
    EXPECT_EQ(PlayedCount(), 1u);
    // An index past the list is ignored and plays nothing.
    root->SendEvent(engine::EngineEvent(r->GetId(), EVT_REPLAY_CHOSEN, 7)); // no such entry
    Frame();
    EXPECT_EQ(PlayedCount(), 1u);

    // The opened file's directory is listed even now that the own user is
    // the recording one; a long list keeps the newest.
    for (int i = 0; i < 40; ++i) {
        // Forty more files, x100 to x139, aged 50 down to 11 hours.
        const fs::path file = host / ("x" + std::to_string(100 + i) + ".qhrep");
        std::ofstream(file) << "x";
        fs::last_write_time(file, now - std::chrono::hours(50 - i));
    }
    Press(r, EVT_REPLAY_OPEN);
    ASSERT_EQ(r->GetListedFiles().size(), ReplayPanel::kMaxListedFiles);
    EXPECT_EQ(r->GetListedFiles().front(), dir + "春_2025.qhrep");
    // Newest first, the list is 春 (1 h) then x139 down to x111 (39 h), which makes 30 entries, so
    // this expects `kMaxListedFiles` to be 30.
    EXPECT_EQ(r->GetListedFiles().back(), dir + "x111.qhrep");
}

TEST_F(Replay, TheTableViewHooksMakeTheRecorderOfTheModeAndSetItsLongestPause)
{
    for (const bool match : { false, true }) {
        SCOPED_TRACE(match);
        // Match recorders come back as `MatchReplayRecorder`, the others not; both start with the
        // default max gap.
        auto* r = static_cast<ReplayPanel*>(root->RegisterObject(MakeReplayRecorder(app, match)));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(dynamic_cast<MatchReplayRecorder*>(r) != nullptr, match);
        EXPECT_EQ(r->GetMaxGap(), ReplayPanel::kDefaultMaxGap);
        SetReplayMaxGap(r, 5000);
        EXPECT_EQ(r->GetMaxGap(), 5000u);
        // Neither a non-recorder object nor null changes anything; both calls just return.
        SetReplayMaxGap(root, 5000); // no recorder: nothing happens
        SetReplayMaxGap(nullptr, 5000);
        root->RemoveObject(r, 0);
        Frame();
    }
}

// ---- Recording ------------------------------------------------------------------------------

class ReplayRecording : public Replay {
protected:
    // Records a short game: the blocks, three records and a snapshot.
    template <typename T, typename Save = ReplaySaveResult (ReplayPanel::*)(bool)>
    ReplaySaveResult RecordGame(T* r, bool write, Save save = &ReplayPanel::Save)
    {
        // The tick is set before recording begins, so the stamps come out as elapsed times: 50000,
        // 50400 and 52000 become 0, 400 and 2000.
        SetTick(50000);
        r->BeginRecording();
        r->WriteTableBlock();
        const uint8_t first[] = { 1, 2, 3 };
        const uint8_t second[] = { 9 };
        EXPECT_TRUE(r->AppendRecord(211040, first, sizeof first));
        SetTick(50400);
        EXPECT_TRUE(r->AppendRecord(229500, second, sizeof second));
        SetTick(52000);
        EXPECT_TRUE(r->AppendRecord(211080, nullptr, 0));
        // 432 bytes, each its index cut to eight bits, so the last byte is 431 mod 256.
        std::vector<uint8_t> snapshot(432);
        for (size_t i = 0; i < snapshot.size(); ++i)
            snapshot[i] = static_cast<uint8_t>(i);
        EXPECT_TRUE(r->AppendSnapshot(snapshot.data(), snapshot.size()));
        // After the snapshot no record is accepted, but recording goes on until the save.
        EXPECT_FALSE(r->AppendRecord(229500, second, sizeof second)) << "the snapshot ends the records";
        EXPECT_TRUE(r->IsRecording());
        return (r->*save)(write);
    }
    static std::string ReadText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes, so binary replays compare exactly.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The user directory is named after the own id; `user.text` holds the own seat's name there.
    fs::path UserDir() const { return fs::path(Hall()) / "replays" / std::to_string(kReplayUserId); }
};

TEST_F(ReplayRecording, ASavedGamePlaysBackAsItWasRecorded)
{
    // The fixed local time is what appears in the saved file's name.
    platform::SetFixedLocalTime(platform::LocalTime { 2025, 6, 7, 8, 9, 10, 0 });
    ReplayRecorder* r = Make();
    const ReplaySaveResult saved = RecordGame(r, true);
    ASSERT_TRUE(saved.written);
    EXPECT_FALSE(r->IsRecording());
    EXPECT_TRUE(r->File().Empty());
    // The path is built with backslashes under the hall; `ToHostPath` turns it into a path the
    // host can check.
    EXPECT_EQ(saved.path, Hall() + "replays\\7001\\四人找朋友\\四人找朋友_2025年6月7日8时9分10秒.qhrep");
    EXPECT_TRUE(fs::exists(engine::ToHostPath(saved.path)));
    EXPECT_EQ(ReadText(UserDir() / "user.text"), "玩家0");
    EXPECT_TRUE(fs::exists(engine::ToHostPath(Hall() + "replays\\skins\\ico_四人找朋友.pps")));
    EXPECT_FALSE(r->AppendRecord(211040, nullptr, 0)) << "nothing is recorded after the save";

    // Another client's seats, then the file.
    for (int chair = 0; chair < kChairs; ++chair)
        app.GetSeatPlayer(chair)->SetName("别人");
    ReplayRecorder* player = Make();
    ASSERT_TRUE(player->OpenFile(saved.path));
    EXPECT_EQ(app.GetSeatPlayer(2)->Name(), "玩家2");
    Press(player, EVT_REPLAY_PLAY);
    // 2100 ms covers the last stamp, 2000, with a frame's margin.
    Advance(2100);
    ASSERT_EQ(app.handler.Ids(), (std::vector<uint32_t> { 211040, 229500, 211080 }));
    EXPECT_EQ(app.handler.played[0].data, (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_EQ(app.handler.played[1].data, (std::vector<uint8_t> { 9 }));
    EXPECT_TRUE(app.handler.played[2].data.empty());
    EXPECT_EQ(player->File().LastRecordTime(), 2000u);
    // The table block keeps the `TableWords` values, so each word read back must match the one
    // returned at recording.
    ReplayTableBlock table;
    ASSERT_TRUE(table.Load(player->GetTableBlock().data(), player->GetTableBlock().size()));
    EXPECT_EQ(table.SeatCount(), kChairs);
    EXPECT_EQ(table.StateWord32(), 7);
    EXPECT_EQ(table.StateWord52(), -3);
    EXPECT_EQ(table.StateWord40(), 20);
    EXPECT_EQ(table.StateWord36(), 500);
    ASSERT_EQ(player->GetSnapshot().size(), 432u);
    EXPECT_EQ(player->GetSnapshot()[431], static_cast<uint8_t>(431));
}

TEST_F(ReplayRecording, SaveTellsWhetherAFileWasWritten)
{
    struct Case {
        const char* name;
        bool write;
        bool hallIsAFile; // a lobby "directory" that is a plain file: nothing can be made under it
        bool written;
    };
    const Case cases[] = {
        { "written", true, false, true },
        { "write flag off", false, false, false },
        { "unwritable directory", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a hall; the failing case then replaces it with a plain file.
        fs::remove_all(m_dir / "hall");
        if (c.hallIsAFile)
            std::ofstream(m_dir / "hall") << "x";
        Ordinary* r = Make();
        // The game's table view announces a written file (it is told by the
        // result); the recorder itself writes nothing into the chat.
        const ReplaySaveResult saved = RecordGame(r, c.write);
        EXPECT_EQ(saved.written, c.written);
        EXPECT_TRUE(app.pane.chat.empty());
        EXPECT_FALSE(saved.path.empty());
        // Saving clears the recorded image whether or not anything was written.
        EXPECT_TRUE(r->File().Empty()) << "the image is cleared either way";
        EXPECT_FALSE(r->IsRecording());
        if (!c.hallIsAFile) {
            EXPECT_TRUE(fs::exists(UserDir() / "user.text")) << "the name is made even when not written";
        }
        root->RemoveObject(r, 0);
        Frame();
    }
    // Drains the message box log the cases filled, so none of it reaches the next test.
    platform::TakeMessageBoxLog();
}

TEST_F(ReplayRecording, AMatchReplayIsUploadedOnlyWhenWrittenAndAskedFor)
{
    struct Case {
        const char* name;
        bool write;
        int32_t word140;
        bool uploaded;
    };
    const Case cases[] = {
        { "written, asked", true, 1, true },
        { "not asked", true, 0, false },
        { "not written", false, 1, false },
    };
    // The slash in the match name becomes an underscore in the remote name.
    app.GetMatchInfo().SetMatchName("Spring/Cup");
    app.GetMatchRoomInfo().SetSeatCount(kChairs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Word 140 of the match room set to 1 is what the cases call asked.
        app.GetMatchRoomInfo().SetWord140(c.word140);
        Match* r = Make<Match>();
        std::vector<ReplayUpload> uploads;
        // The uploader is replaced with one that only collects the request, so nothing goes to the
        // server.
        r->SetUploader([&](const ReplayUpload& u) { uploads.push_back(u); });
        r->SetUploadServer("127.0.0.1", 2121);
        platform::SetFixedLocalTime(platform::LocalTime { 2025, 6, 7, 8, 9, 10, 0 });
        const ReplaySaveResult saved = RecordGame(r, c.write);
        ASSERT_EQ(uploads.size(), c.uploaded ? 1u : 0u);
        if (c.uploaded) {
            EXPECT_EQ(uploads[0].localFile, saved.path);
            EXPECT_EQ(uploads[0].remoteName, "Spring_Cup_2025年6月7日8时9分10秒.qhrep");
            EXPECT_EQ(uploads[0].remoteDirectory, "");
            EXPECT_EQ(uploads[0].server, "127.0.0.1");
            EXPECT_EQ(uploads[0].port, 2121);
        }
        root->RemoveObject(r, 0);
        Frame();
    }
}

TEST_F(ReplayRecording, AWrittenMatchReplayReachesTheMatchServerWithTheAnonymousLogin)
{
    // A real FTP server on localhost; the test skips when it cannot start.
    testftp::LocalFtpServer server;
    fs::create_directories(m_dir / "served");
    if (!server.Start(m_dir / "served", m_dir / "ftp.log"))
        GTEST_SKIP() << "no local FTP server (python3-pyftpdlib)";
    app.GetMatchInfo().SetMatchName("春季赛");
    app.GetMatchRoomInfo().SetSeatCount(kChairs);
    app.GetMatchRoomInfo().SetWord140(1);
    Match* r = Make<Match>();
    r->SetUploadServer("127.0.0.1", server.Port());
    platform::SetFixedLocalTime(platform::LocalTime { 2025, 6, 7, 8, 9, 10, 0 });
    const ReplaySaveResult saved = RecordGame(r, true);
    ASSERT_TRUE(saved.written);
    const std::string local = ReadText(engine::ToHostPath(saved.path));
    ASSERT_FALSE(local.empty());

    // Save does not wait for the upload: the file arrives on its own.
    std::string uploaded;
    fs::path name;
    // Polls up to 500 times at 20 ms, about 10 s, until the served file matches the local one.
    for (int i = 0; i < 500 && uploaded != local; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reads every entry; with the single upload expected, the last one read is that file.
        for (const fs::directory_entry& e : fs::directory_iterator(m_dir / "served")) {
            name = e.path().filename();
            uploaded = ReadText(e.path());
        }
    }
    EXPECT_EQ(uploaded, local);
    // The bare file name, in the login directory. (This server reads names
    // as UTF-8 and replaces the GBK characters, so only the rest compares.)
    EXPECT_EQ(name.extension(), ".qhrep");
    EXPECT_NE(name.string().find("_2025"), std::string::npos);
}

} // namespace
