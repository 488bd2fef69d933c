// The assembled client over what the server and the lobby send: the game's
// application with its own main window, main view, side pane and table view
// on the headless host, seated through the window as the program is seated
// (the lobby's init data as copied data, the enter request, the server's
// reply), every notification through the window's message from the link,
// every request answered from the input, and the engine run on the settable
// clock between them, so that what the deal, the turn clock, automatic play,
// the result box and the side pane's lines do later with a record runs too.
// After every step the table state the game data holds must keep the rules
// of a table state as the server sends it, and a notification the records'
// rules refuse must leave the table as it was.
//
// Input: a first byte of seating {bits 0-1 the own chair, bit 2 looking on,
// bit 3 a match, bit 4 a silver room, bit 5 room option bits 0x40 and 0x80
// (the start asks the server, which may refuse the silver carried)}, then
// the steps of fuzz/NotifySteps.h. An index names a notification id of the
// game, then of the card layer, then of the frame
// (FriendNotifyHandler::GameIds, CardNotifyHandler::CardIds,
// GameNotifyHandler::FrameIds, in that order); past them:
//   +0  a reply {32-bit code, body} queued for the next request that waits;
//       replies before the first other step answer the enter request;
//   +1  a record of the lobby {byte: init, looker-on joined, leave table,
//       show player; the deciphered record};
//   +2  a click at one of the controls that take input {16-bit index};
//   +3 and on: engine time, 30 ms a body byte (at most 12 s), in at most
//       kMostFrames frames; painted when the body's first byte is odd.
// The window stays minimised otherwise, as a player may leave it, and the
// engine then paints nothing: painting the window is most of the cost of a
// frame.
// Requests that find no queued reply are answered as a server that lets
// everything through answers them.
#include "engine/core/EngineObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleBase.h"
#include "engine/core/ModuleMessage.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "engine/objects/EnginePaintModule.h"
#include "engine/objects/SoundCalls.h"
#include "frame/core/CGameFrameWnd.h"
#include "frame/core/GameNotifyHandler.h"
#include "frame/core/HallRecords.h"
#include "fuzz/NotifySteps.h"
#include "game/FriendCardSprite.h"
#include "game/FriendGameApp.h"
#include "game/FriendGameFrame.h"
#include "game/FriendGameRecords.h"
#include "game/FriendNotifyHandler.h"
#include "game/FriendTableView.h"
#include "cards/CardSprite.h"
#include "net/DailyLog.h"
#include "net/NetMessage.h"
#include "platform/Clock.h"
#include "platform/CopyData.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Process.h"
#include "platform/WindowMessages.h"
#include "tools/pack/PackWriter.h"
#include "tools/testhost/TestHost.h"

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

namespace {

constexpr int kFirstUser = 7000;
constexpr int kLookerUser = 7100;
constexpr int kTableNo = 7;
constexpr uint32_t kFrameMs = 30;
constexpr size_t kMostFrameBytes = 400;
constexpr size_t kMostFrames = 3;
constexpr uint32_t kReplyOk = 10;
constexpr uint32_t kEnterPlay = 210200;
constexpr uint32_t kEnterLookOn = 210210;
constexpr uint32_t kEnterMatch = 210500;
constexpr uint32_t kRequestEnterGame = 200110;
constexpr uint32_t kRequestEnterMatch = 201220;

enum Seating : uint8_t {
    kChairBits = 0x3,
    kLookOn = 0x4,
    kMatch = 0x8,
    kSilverRoom = 0x10,
    kStartAsks = 0x20,
};

struct Reply {
    uint32_t code = 0;
    std::vector<uint8_t> body;
};

// The game server as the link hands its replies over: requests that wait
// take the next queued reply, or the one a willing server gives.
class FuzzConnection : public game::FriendGameConnection {
public:
    // A new link for the next input: nothing queued, open, answering for
    // the seating.
    void Reopen(uint8_t seating)
    {
        replies.clear();
        m_seating = seating;
        m_open = true;
    }
    bool IsConnected() const override { return m_open; }
    int Close() override
    {
        m_open = false;
        return 1;
    }
    int SendRequest(const net::MessageContext& context, const net::NetMessage& message, net::NetMessage* replyOut,
        int* timedOut, int, uint32_t, uint32_t, bool, const std::string&, int) override
    {
        if (timedOut)
            *timedOut = 0;
        if (!m_open)
            return 0;
        if (!context.expectsReply || !replyOut)
            return 1;
        Reply next = Willing(message.messageId);
        if (!replies.empty()) {
            next = std::move(replies.front());
            replies.pop_front();
        }
        replyOut->messageId = next.code;
        replyOut->bodyLength = static_cast<uint32_t>(next.body.size());
        replyOut->body.reset();
        if (!next.body.empty()) {
            replyOut->body = std::make_unique<uint8_t[]>(next.body.size());
            std::memcpy(replyOut->body.get(), next.body.data(), next.body.size());
        }
        return 1;
    }

    std::deque<Reply> replies;

private:
    Reply Willing(uint32_t requestId) const
    {
        if (requestId == kRequestEnterGame) {
            if (m_seating & kLookOn)
                return { kEnterLookOn, std::vector<uint8_t>(table::FriendTableState::kWireSize) };
            return { kEnterPlay, std::vector<uint8_t>(game::FriendGameData::kTableInfoSize) };
        }
        if (requestId == kRequestEnterMatch)
            return { kEnterMatch, std::vector<uint8_t>(frame::kHallInitMatchSize) };
        return { kReplyOk, std::vector<uint8_t>(32) };
    }

    uint8_t m_seating = 0;
    bool m_open = true;
};

struct Picture {
    std::string name;
    engine::PictureData data;
    uint32_t delayMs = 0;
};

// Every picture the table asks for by name, in one colour, drawn once.
const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> made;
        auto add = [&made](const std::string& name, int w, int h, int frames = 1, uint32_t delayMs = 0) {
            made.push_back({ name, tools::DrawPicture(w, h, frames, [](int, int, int) { return 0xff336699u; }),
                delayMs });
        };
        for (const char* part : { "_50_68", "_71_96", "_82_110", "_98_132" }) {
            add(cards::CardPictureName(false, part), 24, 32);
            add(cards::CardPictureName(true, part), 24, 32, 54);
        }
        add("PlayerBoardSmall", 120, 40);
        for (const char* name : { "btn_StartGame", "btnThrow", "btn_Sort1", "btn_Sort2", "btn_Sort3", "btn_SortBomb",
                 "btn_SortBig", "btn_SortType", "btn_AutoPlay", "btn_CheckResult", "btn_AskCardView",
                 "btn_SortCustomer", "btn_CancelCustomer", "觅友", "btn_Cardmaster" })
            add(name, 26, 24, 4);
        add("btnPass", 60, 30, 4);
        add("btnRemaind", 61, 30, 4);
        add("digiti_Clock", 20, 30, 10);
        add("digiti_Clock_Big", 30, 44, 10);
        add("结算框", 420, 290);
        add("结果框确定", 80, 30, 4);
        add("结果框继续游戏", 80, 30, 4);
        add("结果框关闭按钮", 20, 20, 4);
        add("waitsolo", 100, 50, 2);
        add("animation_Ready", 40, 20);
        add("她比烟花更多情", 60, 60, 6, 100);
        // The players' portraits, the boards' numbers and the score
        // table's title and rules: a picture looked up and missing is a line
        // appended to the engine's log file each time.
        for (int figure = 0; figure < 5; ++figure) {
            add("Character" + std::to_string(figure) + "Type1", 32, 32);
            add("Character" + std::to_string(figure) + "Type2", 48, 48);
            add("Character" + std::to_string(figure) + "Type3", 68, 135);
        }
        // The rest of what the table and its boards look up over and over
        // as they run, near the skin's sizes and with its frame counts.
        // Pictures looked up a few times a window (its frame, its buttons,
        // the side pane's bars, which it would stretch again for every
        // player who comes or goes), and portraits of figures out of range,
        // stay missing.
        add("不出", 76, 40, 3);
        add("Player_MatchScore", 90, 24);
        add("获奖喇叭", 20, 21);
        add("qh系统通知", 56, 16);
        add("digit_Pen", 12, 18, 12);
        add("digit_Pen2", 10, 14, 10);
        add("digit_turnScore", 14, 20, 10);
        add("牌角", 20, 26, 54);
        add("牌角(1)", 18, 24, 54);
        for (const char* word : { "str_分", "str_两" })
            add(word, 18, 18);
        for (const char* label : { "str_庄家", "str_基础分", "str_基础银", "str_找朋友" })
            add(label, 60, 20);
        add("word_zhang", 26, 26);
        add("警灯", 40, 40, 12, 120);
        add("animation_AutoPlay", 60, 26);
        add("结果框名次", 22, 22, 4);
        add("炸弹框", 120, 40);
        add("rank", 40, 20, 4);
        add("digit_basescore", 8, 12, 11);
        add("digit_restcard", 10, 14, 10);
        add("bitHistoryTitle", 200, 20);
        add("jf_line", 2, 16);
        return made;
    }();
    return pictures;
}

// The game's main view with the pictures above in place of the skin's packs.
class FuzzFrame : public game::FriendGameFrame {
public:
    using FriendGameFrame::FriendGameFrame;

protected:
    void LoadSkinPacks() override
    {
        engine::GameCore* core = GetCore();
        auto* paint = core ? dynamic_cast<engine::EnginePaintModule*>(core->FindModule(engine::MODULE_PAINT)) : nullptr;
        if (!paint)
            return;
        for (const Picture& picture : Pictures()) {
            engine::PictureData data = picture.data;
            data.flags = engine::kPictureAlpha;
            data.colourKey = engine::kNoColourKey;
            if (data.frameCount > 1 && picture.delayMs > 0) {
                data.flags |= engine::kPictureDelays;
                data.frameDelays.assign(data.frameCount, picture.delayMs);
            }
            engine::PictureDesc desc;
            desc.record = &data;
            desc.width = data.frameWidth;
            desc.height = data.frameHeight;
            paint->AddImage(desc, picture.name);
        }
    }
};

// The music module without an audio device: the table's sounds are asked
// for and go nowhere, and no window waits on an audio thread at its end.
class SilentMusic : public engine::ModuleBase {
public:
    int Init() override { return 1; }
    void Shutdown() override { }
    void Update() override { }
    int GetId() const override { return engine::MODULE_MUSIC; }
    const char* GetName() const override { return "SilentMusic"; }
    int OnMessage(int, engine::MessageWord, engine::MessageWord) override { return 0; }
};

engine::SoundCalls SilentCalls()
{
    engine::SoundCalls calls;
    calls.playSound = [](engine::ModuleBase&, std::string_view, int, const engine::EngineEvent*) { return 1; };
    calls.stop = [](engine::ModuleBase&, int) { };
    calls.resume = [](engine::ModuleBase&, int, int) { };
    calls.pause = [](engine::ModuleBase&, int) { };
    calls.unloadSound = [](engine::ModuleBase&, std::string_view) { };
    calls.stopAll = [](engine::ModuleBase&) { };
    calls.setMute = [](engine::ModuleBase&, int) { };
    return calls;
}

// The client as the lobby starts it, on a link whose server is the input;
// a lobby that never goes away and is told nothing.
class FuzzApp : public game::FriendGameApp {
public:
    FuzzApp()
    {
        SetFailurePauseScale(0);
        SetStandAlone(false);
    }
    // The launch for the seating, on a table that holds nothing yet: the
    // lobby's argument, no records, no game, a new link.
    void Reset(uint8_t seating)
    {
        SetMatchMode((seating & kMatch) != 0);
        frame::HallLaunchArgs& args = GetHallArgs();
        args = frame::HallLaunchArgs {};
        args.gameId = 30;
        args.serverHost = "127.0.0.1";
        args.tableNo = kTableNo;
        args.lookOn = (seating & kLookOn) ? 1 : 0;
        args.chair = (seating & kMatch) ? 0 : (seating & kChairBits);
        args.userId = (seating & kLookOn) ? kLookerUser : kFirstUser + args.chair;
        args.title = "觅友";
        SetOwnChair(args.chair);
        SetTableNo(kTableNo);
        ClearSeatPlayers();
        for (int i = 0; i < frame::FrameRecordStore::kLookOnSlots; ++i)
            GetLookOnPlayer(i)->Clear();
        GetRoomInfo().Clear();
        GetTableInfo().Clear();
        GetGameData().BeginRound(game::RoundStart {});
        GetGameData().ResetTable();
        EndGame();
        SetTableActive(true);
        connection.Reopen(seating);
    }
    ~FuzzApp() override { connection.Close(); }

    std::unique_ptr<CGameFrameWnd> NewMainWindow() override
    {
        std::unique_ptr<CGameFrameWnd> window = FriendGameApp::NewMainWindow();
        window->SetMusicModule([] { return std::make_unique<SilentMusic>(); }, SilentCalls());
        return window;
    }
    GameConnection* GetConnection() override { return &connection; }
    std::unique_ptr<engine::RectObject> CreateMainView() override { return std::make_unique<FuzzFrame>(-1, this); }
    bool IsHallAlive() const override { return true; }
    bool PostToHall(uint32_t, uintptr_t, intptr_t) override { return false; }
    bool PostToHallFrame(uint32_t, uintptr_t, intptr_t) override { return false; }
    int SendTextToHall(const std::string&, int) override { return 0; }
    std::string FetchHallSign() override { return {}; }
    void NotifyHallClosing(platform::WindowHandle) override { }
    void StartHall() override { }
    void RelaunchWithHallArgs() override { }
    void RelaunchSelf(const std::string&) override { }

    FuzzConnection connection;
};

frame::PlayerRecord Player(int userId, int chair, bool lookOn)
{
    frame::PlayerRecord record;
    record.SetUserId(userId);
    record.SetName("玩家" + std::to_string(userId - kFirstUser));
    record.SetTableNo(kTableNo);
    record.SetChair(chair);
    record.SetLookOn(lookOn ? 1 : 0);
    record.SetSilver(5000);
    record.SetScore(100);
    return record;
}

// The lobby's init data for the seating: four players, the own user at his
// chair or looking on at it; in a match, the own player alone.
std::vector<uint8_t> InitData(uint8_t seating)
{
    frame::RoomInfo room;
    room.SetRoomId(1);
    room.SetName("测试房间");
    room.SetOptionsA((seating & kSilverRoom) ? frame::RoomInfo::kOptionASilver : 0);
    room.SetOptionsB((seating & kStartAsks) ? frame::RoomInfo::kOptionB40 | frame::RoomInfo::kOptionB80 : 0);
    if (seating & kMatch) {
        frame::HallInitMatch init;
        init.room = room;
        init.table.SetTableNo(kTableNo);
        init.own = Player(kFirstUser, 0, false);
        init.match.SetMatchName("测试比赛");
        return frame::BuildHallInitMatch(init);
    }
    frame::HallInitGame init;
    init.room = room;
    init.table.SetTableNo(kTableNo);
    for (int chair = 0; chair < game::kGameChairs; ++chair)
        init.seated.push_back(Player(kFirstUser + chair, chair, false));
    if (seating & kLookOn)
        init.lookers.push_back(Player(kLookerUser, seating & kChairBits, true));
    return frame::BuildHallInitGame(init);
}

void Pump()
{
    for (int i = 0; i < 2; ++i)
        platform::MessageLoop::PumpOnce(0);
}

// The window system's word that the player restored or minimised the
// window.
void ShowWindow(engine::COrbitVaneWnd& window, bool shown)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.GetWindow().SdlWindowId();
    event.window.event = shown ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&event);
    Pump();
}

// A lobby record as the lobby sends it: enciphered, copied to the window.
void SendLobbyRecord(engine::COrbitVaneWnd& window, uintptr_t type, std::span<const uint8_t> plain)
{
    const std::vector<uint8_t> bytes = frame::HallDataCipher::Encipher(plain);
    platform::CopyDataRecord record;
    record.id = type;
    record.bytes = bytes.data();
    record.size = bytes.size();
    window.GetWindow().SendMessage(platform::kWmCopyData, 0, reinterpret_cast<intptr_t>(&record));
}

// A notification as the link's thread relays it to the window.
void SendNotification(FuzzApp& app, uint32_t id, const uint8_t* body, size_t length)
{
    auto context = std::make_unique<net::MessageContext>();
    context->connectionId = app.connection.GetConnectionId();
    auto message = std::make_unique<net::NetMessage>();
    message->messageId = id;
    message->bodyLength = static_cast<uint32_t>(length);
    if (length) {
        message->body = std::make_unique<uint8_t[]>(length);
        std::memcpy(message->body.get(), body, length);
    }
    app.GetMainWindow()->GetWindow().SendMessage(net::WM_NETMSG, reinterpret_cast<uintptr_t>(context.release()),
        reinterpret_cast<intptr_t>(message.release()));
}

// What the table holds and shows: the game data's records, whether a game
// runs, the seats' scores and silver, and every card sprite. The records are
// kept as their own bytes (every field, padding-free) rather than written
// out as the server sends them: writing 5 KB a field at a time, twice for
// every refused record, was a tenth of the target's time.
struct HeldTable {
    static constexpr size_t kCardValues = 6;
    table::FriendTableState state;
    table::FriendResultInfo result;
    bool inGame = false;
    std::array<int, 3 * game::kGameChairs> seats {};
    std::array<int, kCardValues * game::kGameCards + 2> cards {};

    bool operator==(const HeldTable& other) const
    {
        return std::memcmp(&state, &other.state, sizeof state) == 0
            && std::memcmp(&result, &other.result, sizeof result) == 0 && inGame == other.inGame
            && seats == other.seats && cards == other.cards;
    }
};
static_assert(std::has_unique_object_representations_v<table::FriendTableState>);
static_assert(std::has_unique_object_representations_v<table::FriendResultInfo>);

HeldTable Held(FuzzApp& app)
{
    HeldTable held;
    const game::FriendGameData& data = app.GetGameData();
    held.state = data.GetTableState();
    held.result = data.GetResultRecord();
    held.inGame = app.IsInGame();
    for (int chair = 0; chair < game::kGameChairs; ++chair) {
        const frame::PlayerRecord* seat = app.GetSeatPlayer(chair);
        held.seats[3 * chair] = seat->UserId();
        held.seats[3 * chair + 1] = seat->Score();
        held.seats[3 * chair + 2] = seat->Silver();
    }
    if (const auto* view = dynamic_cast<const game::FriendTableView*>(app.GetTableView())) {
        int* at = held.cards.data();
        for (int i = 0; i < game::kGameCards; ++i, at += HeldTable::kCardValues) {
            if (const game::FriendCardSprite* card = view->GetGameCard(i)) {
                const int values[HeldTable::kCardValues] = { card->cardId, card->ownerChair, card->state,
                    card->faceUp, card->order, card->count };
                std::copy(std::begin(values), std::end(values), at);
            }
        }
        at[0] = view->GetDeal().Count();
        at[1] = view->IsDealing() ? 1 : 0;
    }
    return held;
}

template <class Record>
bool Takes(const uint8_t* body, size_t length)
{
    return static_cast<bool>(Record::Parse(body, length, game::kGameChairs));
}

// Whether the records' rules refuse the body of a notification whose
// handler drops a refused body whole; nothing for the others.
std::optional<bool> Refused(uint32_t id, const uint8_t* body, size_t length)
{
    using namespace game;
    using namespace cards;
    bool taken = true;
    switch (id) {
    case kNotifyRoundStart: taken = Takes<RoundStart>(body, length); break;
    case kNotifyRoundResult: taken = Takes<RoundResult>(body, length); break;
    case kNotifyTableState: taken = Takes<TableStateSent>(body, length); break;
    case kNotifyBonusCounts: taken = Takes<BonusCounts>(body, length); break;
    case kNotifyWinStreakAward: taken = Takes<WinStreakAward>(body, length); break;
    case kNotifyBonusAward:
    case kNotifyRoundsAward: taken = Takes<SilverAward>(body, length); break;
    case kNotifyPlayerStarted: taken = Takes<PlayerStarted>(body, length); break;
    case kNotifyTableMessage: taken = Takes<TableMessage>(body, length); break;
    case kNotifyPlayerOffline: taken = Takes<PlayerOffline>(body, length); break;
    case kNotifyViewCardsRequest: taken = Takes<ViewCardsRequest>(body, length); break;
    case kNotifyViewCardsAnswer: taken = Takes<ViewCardsAnswer>(body, length); break;
    case kNotifyShowCards: taken = Takes<ShownCards>(body, length); break;
    case kNotifyPassed: taken = Takes<PassedTurn>(body, length); break;
    case kNotifyCardsThrown: taken = Takes<ThrownPlay>(body, length); break;
    case kNotifyTurn: taken = Takes<TurnNotice>(body, length); break;
    default: return std::nullopt;
    }
    return !taken;
}

std::vector<uint32_t> NotificationIds()
{
    std::vector<uint32_t> ids;
    for (const auto list : { game::FriendNotifyHandler::GameIds(), cards::CardNotifyHandler::CardIds(),
             GameNotifyHandler::FrameIds() })
        ids.insert(ids.end(), list.begin(), list.end());
    return ids;
}

// The controls under the main window that take the mouse, oldest first.
std::vector<engine::EngineObject*> Clickable(engine::COrbitVaneWnd& window)
{
    std::vector<engine::EngineObject*> found;
    engine::RectObject* root = window.GetRootObject();
    engine::ObjectModule* objects = root ? root->GetObjectModule() : nullptr;
    if (!objects)
        return found;
    const size_t count = objects->GetObjectCount();
    size_t seen = 0;
    for (int id = 1; seen < count && id < root->GetId() + 100000; ++id) {
        engine::EngineObject* object = objects->FindById(id);
        if (!object)
            continue;
        ++seen;
        if (object->IsInputEnabled() && object->IsShown() && object->IsVisible())
            found.push_back(object);
    }
    return found;
}

void Click(engine::COrbitVaneWnd& window, const uint8_t* body, size_t length)
{
    const std::vector<engine::EngineObject*> controls = Clickable(window);
    if (controls.empty() || length < 2)
        return;
    const engine::EngineObject* control = controls[(body[0] | body[1] << 8) % controls.size()];
    const int x = static_cast<int>(control->GetX());
    const int y = static_cast<int>(control->GetY());
    for (uint32_t message : { platform::kWmMouseMove, platform::kWmLButtonDown, platform::kWmLButtonUp })
        tools::InjectWindowInput(window, message, x, y);
}

// The records' rules for the table state the game data keeps, checked
// again only when the state's bytes changed: most steps leave the state
// alone, and checking all of it after every step was a fortieth of the
// target's time.
class CheckedState {
public:
    void Hold(const table::FriendTableState& state)
    {
        if (m_valid && std::memcmp(&state, &m_last, sizeof state) == 0)
            return;
        if (game::TableStateSent::Check(state, game::kGameChairs, 0))
            __builtin_trap();
        m_last = state;
        m_valid = true;
    }

private:
    table::FriendTableState m_last;
    bool m_valid = false;
};

struct Clock {
    uint32_t tick = 100000;
    void Advance(uint32_t ms)
    {
        tick += ms;
        platform::SetFixedTick(tick);
    }
};

// The process's surroundings, set once: no log files, platform boxes
// answered at once, the headless drivers, and a program directory, desktop
// channel, data and state directories (the engine's run log) of this run's
// own, with no browser to start.
bool Prepare()
{
    net::LogInit(nullptr, net::kLogCrLf);
    platform::SetMessageBoxAnswer(platform::kIdOk);
    tools::TestHost::PreferHeadlessDrivers();
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kbzn-tablefuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return false;
    static const fs::path root = pattern;
    // Removed as the process ends, whatever the client left in it.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    });
    for (const char* sub : { "bin", "empty-bin", "run", "data", "state", "system" })
        fs::create_directories(root / sub);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("KBZN_SYSTEM_DIR", (root / "system").c_str(), 1);
    setenv("PATH", (root / "empty-bin").c_str(), 1);
    platform::SetExecutablePath((root / "bin" / "KbZn").string());
    platform::SetExecutableDir((root / "bin").string() + "/");
    Pictures();
    return true;
}

} // namespace

// A freed block waits in AddressSanitizer's quarantine before its memory is
// handed out again, so that a use after the free still finds it poisoned.
// The default quarantine holds 256 MB: each input frees thousands of the
// client's blocks (records, texts, canvases, a whole window when one
// closes), so the run kept moving through a quarter of a gigabyte of memory
// the kernel had to back afresh, which cost more than the client's own work
// on machines that reclaim idle pages. The last 16 MB freed (many inputs'
// worth of the client's frees) still catch a block used after its free
// within an input and well after it. ASAN_OPTIONS still decide.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}

// The client stays up from one input to the next, so its heap differs
// after every input by design; libFuzzer's hunt for a leak per input would
// run nearly every input twice. Leaks are still caught at the end of the
// corpus replay. A -detect_leaks given on the command line still decides.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char noLeakHunt[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), noLeakHunt);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

// The client is built once and kept while its window stays open (building
// the main window and its views costs far more than an input's steps); each
// input seats it anew. The first seating of a window takes the lobby's init
// data as copied data; the window takes them once, so later inputs hand
// the records to the application as the window does and post the window
// its own message that the data are in, which enters the table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Prepare();
    static const std::vector<uint32_t> ids = NotificationIds();
    static Clock clock;
    static CheckedState checked;
    // Kept to the end: left standing at exit, as the program's own
    // application is not torn down after the libraries it uses.
    static FuzzApp* app = nullptr;
    static bool initTaken = false;
    if (size == 0 || !ready)
        return 0;
    auto open = [] { return app && app->GetMainWindow() && app->GetMainWindow()->GetWindow().IsCreated(); };
    if (!open()) {
        delete app;
        Pump();
        app = new FuzzApp();
        initTaken = false;
        if (!app->CreateMainWindow()) {
            delete app;
            app = nullptr;
            return 0;
        }
        ShowWindow(*app->GetMainWindow(), false);
    }
    const uint8_t seating = data[0];
    clock.Advance(1000);
    app->Reset(seating);
    engine::COrbitVaneWnd& window = *app->GetMainWindow();
    bool seated = false;
    auto seat = [&] {
        seated = true;
        const std::vector<uint8_t> init = InitData(seating);
        if (!initTaken) {
            initTaken = true;
            SendLobbyRecord(window, frame::HALLDATA_INIT, init);
        } else if ((seating & kMatch) ? app->InitMatchFromHall(init.data(), init.size())
                                      : app->InitGameFromHall(init.data(), init.size())) {
            window.GetWindow().PostMessage(WM_FRAME_INITDONE, 0, 0);
        }
        Pump();
        if (open())
            window.RunFrame();
    };

    const size_t replyIndex = ids.size();
    fuzzsteps::ForEachStep(data, size, 1, [&](uint8_t index, const uint8_t* body, size_t length) {
        if (!open())
            return;
        if (index == replyIndex) {
            Reply reply;
            if (length >= 4) {
                reply.code = static_cast<uint32_t>(body[0] | body[1] << 8 | body[2] << 16) | uint32_t { body[3] } << 24;
                reply.body.assign(body + 4, body + length);
            }
            app->connection.replies.push_back(std::move(reply));
            return;
        }
        if (!seated)
            seat();
        if (!open())
            return;
        if (index < replyIndex) {
            const uint32_t id = ids[index];
            const std::optional<bool> refused = Refused(id, body, length);
            std::optional<HeldTable> before;
            if (refused.value_or(false))
                before = Held(*app);
            SendNotification(*app, id, body, length);
            // A refused record leaves the table as it was.
            if (before && !(Held(*app) == *before))
                __builtin_trap();
        } else if (index == replyIndex + 1) {
            static constexpr uintptr_t kTypes[] = { frame::HALLDATA_INIT, frame::HALLDATA_LOOKERJOINED,
                frame::HALLDATA_LEAVETABLE, frame::HALLDATA_SHOWPLAYER };
            if (length > 0)
                SendLobbyRecord(window, kTypes[body[0] % std::size(kTypes)], { body + 1, length - 1 });
        } else if (index == replyIndex + 2) {
            Click(window, body, length);
        } else {
            const uint32_t ms = static_cast<uint32_t>(std::min(length, kMostFrameBytes)) * kFrameMs;
            const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(kMostFrames, (length + 19) / 20));
            const bool painted = length > 0 && (body[0] & 1);
            if (painted)
                ShowWindow(window, true);
            for (uint32_t frame = 0; frame < frames && open(); ++frame) {
                clock.Advance(ms / frames);
                window.RunFrame();
            }
            if (painted && open())
                ShowWindow(window, false);
        }
        // What the step posted (a close, the init's end); after engine time
        // only the window's paint is waiting, which the next turn shows.
        if (index < replyIndex + 3)
            Pump();
        // The records' rules hold for what the table keeps, whatever came.
        if (open())
            checked.Hold(app->GetGameData().GetTableState());
    });
    if (!seated && open())
        seat();
    Pump();
    return 0;
}
