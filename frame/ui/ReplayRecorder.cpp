/*
 * Supplies the two recording and playback variants of the replay panel. The ordinary recorder
 * builds its table block from the application's store plus the game state's table words, and one
 * seat block per player; on playback it restores room and seats through the application and resets
 * the main game. The match recorder does the same from the match room info and match seats, then
 * starts the next round, and after a save hands the written file to an uploader that starts an FTP
 * upload. Both write through the panel's WriteBlocks, which calls back WriteSeatBlock for each
 * seat.
 */
#include "frame/ui/ReplayRecorder.h"

#include "engine/core/EngineFiles.h"
#include "engine/modules/FtpUploadThread.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/core/GameState.h"
#include "frame/ui/GameFrame.h"
#include "frame/ui/ReplayBlocks.h"

#include <algorithm>
#include <memory>

namespace frame {

namespace {

// Default uploader of the match recorder: passes the upload description's fields to the engine's
// FTP upload, which the panel header says runs on a short thread of its own.
void StartUploadThread(const ReplayUpload& upload)
{
    engine::StartFtpUpload(upload.localFile, upload.server, upload.remoteDirectory, upload.remoteName, upload.user,
        upload.password, upload.port);
}

} // namespace

// ---- Ordinary tables ---------------------------------------------------------------

ReplayRecorder::ReplayRecorder(CGameFrameApp& app)
    : ReplayPanel(app, ReplayVariant::Ordinary)
{
}

void ReplayRecorder::WriteTableBlock()
{
    ReplayTableBlock block = ReplayTableBlock::FromStore(App());
    // The table's state words, which the game's table view reads back.
    if (const GameState* state = App().GetGameState()) {
        block.SetStateWord32(state->GetTableWord32());
        block.SetStateWord52(state->GetTableWord52());
        block.SetStateWord40(state->GetTableWord40());
        block.SetStateWord36(state->GetTableWord36());
    }
    // WriteBlocks appends this block and then calls WriteSeatBlock once per seat, capped at the
    // seats the application keeps.
    WriteBlocks(block.Bytes(), block.SeatCount());
}

void ReplayRecorder::WriteSeatBlock(int chair)
{
    const PlayerRecord* player = App().GetSeatPlayer(chair);
    // An empty chair still gets a default-built seat block, so the file keeps one block per chair
    // and block index matches chair on playback.
    const ReplaySeatBlock block = player ? ReplaySeatBlock::FromPlayer(*player) : ReplaySeatBlock {};
    Image().AppendSeatBlock(block.Bytes());
}

void ReplayRecorder::UpdateButtons()
{
    // Ordinary tables honour the previous-button lock set by OnDealShown; match tables pass false
    // and ignore it.
    UpdateButtonsFrom(true);
}

void ReplayRecorder::RestoreTable()
{
    CGameFrameApp& app = App();
    const std::span<const uint8_t> table = GetTableBlock();
    // Room, then seats, then the main game reset: the table must be fresh before the panel plays
    // the first record after RestoreTable.
    app.RestoreRoomFromReplay(table.data(), table.size());
    for (int chair = 0; chair < PlayedSeats(); ++chair) {
        const std::span<const uint8_t> seat = GetSeatBlock(chair);
        // A chair without a player is skipped and its block left unread.
        if (PlayerRecord* player = app.GetSeatPlayer(chair))
            app.ReplaySeatToPlayer(*player, seat.data(), seat.size());
    }
    if (GameFrameCalls* view = app.GetMainViewCalls())
        view->ResetMainGame();
}

// ---- Match tables ----------------------------------------------------------------------

MatchReplayRecorder::MatchReplayRecorder(CGameFrameApp& app)
    : ReplayPanel(app, ReplayVariant::Match)
    , m_uploader(StartUploadThread)
{
}

void MatchReplayRecorder::WriteTableBlock()
{
    // The match table block comes from the match room info alone; no game state words are added.
    const MatchReplayTableBlock block = MatchReplayTableBlock::FromMatchRoom(App().GetMatchRoomInfo());
    WriteBlocks(block.Bytes(), block.SeatCount());
}

void MatchReplayRecorder::WriteSeatBlock(int chair)
{
    const MatchSeatRecord* seat = App().GetMatchSeat(chair);
    // As for ordinary tables, an empty chair gets a default block so chair and block index stay
    // aligned.
    const MatchReplaySeatBlock block = seat ? MatchReplaySeatBlock::FromMatchSeat(*seat) : MatchReplaySeatBlock {};
    Image().AppendSeatBlock(block.Bytes());
}

void MatchReplayRecorder::UpdateButtons()
{
    UpdateButtonsFrom(false);
}

void MatchReplayRecorder::RestoreTable()
{
    CGameFrameApp& app = App();
    MatchReplayTableBlock table;
    const std::span<const uint8_t> tableBytes = GetTableBlock();
    // A table block that fails to load leaves the match room info untouched, yet
    // ApplyMatchRoomInfo still runs on whatever info the application holds.
    if (table.Load(tableBytes.data(), tableBytes.size()))
        table.ApplyTo(app.GetMatchRoomInfo());
    app.ApplyMatchRoomInfo();
    for (int chair = 0; chair < PlayedSeats(); ++chair) {
        MatchSeatRecord* seat = app.GetMatchSeat(chair);
        PlayerRecord* player = app.GetSeatPlayer(chair);
        MatchReplaySeatBlock block;
        const std::span<const uint8_t> bytes = GetSeatBlock(chair);
        // A chair is skipped when its match seat or player is missing or its block does not load,
        // so a short or damaged block never reaches ApplyTo.
        if (!seat || !player || !block.Load(bytes.data(), bytes.size()))
            continue;
        block.ApplyTo(*seat);
        // The player is filled from the just-restored match seat, with the chair and the
        // application's own table number.
        app.MatchSeatToPlayer(*player, *seat, chair, app.GetTableNo());
    }
    // OnMatchNextRound stands where ResetMainGame stands for ordinary tables.
    if (GameFrameCalls* view = app.GetMainViewCalls())
        view->OnMatchNextRound();
}

std::string MatchReplayRecorder::ReplayName() const
{
    // Match replay file stems begin with the match name instead of the panel's default name.
    return App().GetMatchName();
}

void MatchReplayRecorder::SetUploadServer(std::string host, uint16_t port)
{
    // Only stored here; AfterWrite reads it for each later upload.
    m_uploadServer = std::move(host);
    m_uploadPort = port;
}

void MatchReplayRecorder::AfterWrite(const std::string& path)
{
    // No upload when the match room word is zero or no uploader is set; the file stays on disk
    // either way.
    if (App().GetMatchRoomWord140() == 0 || !m_uploader)
        return;
    ReplayUpload upload;
    upload.localFile = path;
    upload.server = m_uploadServer;
    // The remote name is the local file name as GetFileNameLowerExt gives it; the remote directory
    // and password are not set here.
    upload.remoteName = engine::GetFileNameLowerExt(path);
    upload.user = kUploadUser;
    upload.port = m_uploadPort;
    m_uploader(upload);
}

// ---- Creation ------------------------------------------------------------------------------

std::unique_ptr<ReplayPanel> MakeReplayRecorder(CGameFrameApp& app, bool matchMode)
{
    // Callers hold the result as the panel base; the variant decides which blocks are written and
    // how the table is restored.
    if (matchMode)
        return std::make_unique<MatchReplayRecorder>(app);
    return std::make_unique<ReplayRecorder>(app);
}

void SetReplayMaxGap(engine::EngineObject* recorder, uint32_t ms)
{
    // Anything that is not a replay panel, null included, is ignored.
    if (auto* panel = dynamic_cast<ReplayPanel*>(recorder))
        panel->SetMaxGap(ms);
}

} // namespace frame
