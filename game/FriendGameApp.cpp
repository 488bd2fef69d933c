/*
 * Runs the start-up in a fixed order: replay file type, settings read, command line, replay launch
 * fields, pictures decoded ahead, frame start-up and main window. The GAMESET settings are written
 * back only after they were read. Enter replies restore the score history the server kept before
 * the base handles them, and the chair list also fills the chairs' flag words.
 */
#include "game/FriendGameApp.h"

#include "engine/core/EngineFiles.h"
#include "engine/modules/PictureCache.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "frame/core/CGameFrameWnd.h"
#include "frame/core/WireReader.h"
#include "game/CMainFrame.h"
#include "game/FriendGameFrame.h"

#include <array>

namespace game {

namespace {

// Where an enter reply keeps the score history: the round counter, the
// ring of 30 rounds chair after chair, and the totals.
struct HistoryLayout {
    size_t rounds;
    size_t ring;
    size_t totals;
    int chairs;
};
// 210200: the table information of the player's own table, all 8 chairs.
constexpr HistoryLayout kPlayerHistory { 52, 88, 1048, frame::ScoreHistory::kChairs };
// 210210: the table state seen by a looker-on, the table's 4 chairs.
constexpr HistoryLayout kLookerHistory { 4536, 4040, 4520, kGameChairs };

// Chairs' flag words in notification 211700.
constexpr size_t kChairFlags = 20;

// Reads 4-byte ints at the layout's byte offsets: the round counter, chairs × kRounds ring words
// and one total per chair. For a looker-on the ring is 4 × kRounds words starting at byte 4040.
void RestoreHistory(frame::ScoreHistory& history, const uint8_t* data, size_t size, const HistoryLayout& at)
{
    const frame::WireReader body(data, size);
    const size_t ringWords = static_cast<size_t>(at.chairs) * frame::ScoreHistory::kRounds;
    const size_t chairs = static_cast<size_t>(at.chairs);
    // Every range is checked before any read, so a short body restores nothing at all rather than
    // part of the history.
    if (!body.Has(at.rounds, 4) || !body.Has(at.ring, ringWords * 4) || !body.Has(at.totals, chairs * 4))
        return;
    std::array<int32_t, frame::ScoreHistory::kChairs * frame::ScoreHistory::kRounds> ring {};
    std::array<int32_t, frame::ScoreHistory::kChairs> totals {};
    for (size_t i = 0; i < ringWords; ++i)
        ring[i] = body.Int(at.ring + 4 * i);
    for (size_t i = 0; i < chairs; ++i)
        totals[i] = body.Int(at.totals + 4 * i);
    // Only the first ringWords and chairs entries are passed on; the rest of the zero-filled
    // arrays is never seen.
    history.Restore(body.Int(at.rounds), at.chairs, std::span(ring).first(ringWords), std::span(totals).first(chairs));
}

} // namespace

FriendGameApp::FriendGameApp()
    : CardGameApp("KbZn", 21534, 1, 1)
    , m_notifyHandler(*this)
{
}

FriendGameApp::~FriendGameApp()
{
    // Runs before the members are destroyed, so the connection is closed while the handler and
    // data still exist.
    m_connection.Close();
}

bool FriendGameApp::InitInstance()
{
    // Video first, while the program is still one thread: the file type is
    // registered on a thread of its own.
    HoldVideoForStart();
    RegisterReplayFileType();
    // Read before the window exists, so any later end, including an abrupt one, may write them.
    LoadSettings();
    ParseCommandLine();
    if (IsStandAlone())
        FillReplayLaunchArgs();
    // Starts before the frame's start-up so that decoding overlaps it; NewMainWindow passes the
    // result to the window.
    DecodeEntryPicturesAhead();
    if (!CGameFrameApp::InitInstance() || !CreateMainWindow())
        return false;
    if (IsReplayMode()) {
        // No lobby sends the table: the window builds it as after the
        // lobby's init data.
        GetTableInfo().SetPlayerCount(kGameChairs);
        GetMainWindow()->GetWindow().PostMessage(WM_FRAME_INITDONE, 0, 0);
    }
    return true;
}

int FriendGameApp::ExitInstance()
{
    SaveSettings();
    // The settings are written before the base's exit runs.
    return CardGameApp::ExitInstance();
}

void FriendGameApp::SaveBeforeAbruptEnd(platform::AbruptEnd why)
{
    SaveSettings();
    CardGameApp::SaveBeforeAbruptEnd(why);
}

void FriendGameApp::FillReplayLaunchArgs()
{
    frame::HallLaunchArgs& args = GetHallArgs();
    args.gameId = kReplayGameId;
    args.serverHost = kReplayServerHost;
    args.lobbyWord = 0;
    args.lobbyWindow = 0;
    args.lobbyWord4 = 1;
    args.userId = 0;
    args.tableNo = 0;
    args.chair = 0;
    args.lookOn = 0;
    args.reenter = 0;
    args.title = kReplayTitle;
}

void FriendGameApp::LoadSettings()
{
    m_settings = LoadGameSettings(GetGameIniPath());
    m_settingsRead = true;
}

void FriendGameApp::SaveSettings()
{
    if (m_settingsRead)
        SaveGameSettings(GetGameIniPath(), m_settings);
}

void FriendGameApp::DecodeEntryPicturesAhead()
{
    std::vector<std::string> packs;
    for (const std::string& pack : FriendGameFrame::SkinPacks(IsReplayMode()))
        packs.push_back(engine::AppPath(pack));
    std::vector<engine::NameKey> keys;
    for (std::string_view name : FriendGameFrame::EntryPictures())
        keys.push_back(engine::PictureCache::PictureKey(name));
    auto ahead = std::make_unique<engine::PictureDecodeAhead>();
    // If queuing fails, m_entryPictures stays empty and the window later gets an empty pointer.
    if (ahead->QueueFromPacks(std::move(packs), keys))
        m_entryPictures = std::move(ahead);
}

std::unique_ptr<CGameFrameWnd> FriendGameApp::NewMainWindow()
{
    auto window = std::make_unique<CMainFrame>(*this);
    // Moved out of the app, so a second window would get an empty pointer.
    window->SetPicturesAhead(std::move(m_entryPictures));
    return window;
}

std::unique_ptr<engine::RectObject> FriendGameApp::CreateMainView()
{
    return std::make_unique<FriendGameFrame>(-1, this);
}

void FriendGameApp::OnEnterReply210200(const uint8_t* data, size_t size)
{
    RestoreHistory(GetScoreHistory(), data, size, kPlayerHistory);
    CardGameApp::OnEnterReply210200(data, size);
}

void FriendGameApp::OnEnterReply210210(const uint8_t* data, size_t size)
{
    RestoreHistory(GetScoreHistory(), data, size, kLookerHistory);
    CardGameApp::OnEnterReply210210(data, size);
}

bool FriendGameApp::LoadPlayersByChair(const uint8_t* data, size_t size)
{
    const bool loaded = CardGameApp::LoadPlayersByChair(data, size);
    const frame::WireReader body(data, size);
    // A refused list changes nothing, its flag words neither.
    if (loaded && body.Has(kChairFlags, 4 * kGameChairs))
        for (int chair = 0; chair < kGameChairs; ++chair)
            m_data.SetChairFlags(chair, body.Int(kChairFlags + 4 * static_cast<size_t>(chair)));
    return loaded;
}

} // namespace game
