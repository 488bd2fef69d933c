/*
 * Drives the replay board. It builds a canvas with play, stop, previous, next and open buttons and
 * a seekable progress bar. It records a game into a ReplayFile while the game is played, and it
 * plays a loaded file back by passing each recorded notification to the application's notify
 * handler. Playback state is a byte cursor into the image, a count of records played and the
 * current record time; Step advances all three together, Rewind resets them, and every seek is
 * built from those two. Timing uses one delayed EVT_REPLAY_TICK action held in m_timer, which
 * CancelTimer clears before another is scheduled.
 */
#include "frame/ui/ReplayPanel.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/ProgressBar.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/FormatElapsed.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/CanvasObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameNotifyHandler.h"
#include "frame/ui/FramePopupMenu.h"
#include "platform/Clock.h"
#include "platform/DirectoryList.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace frame {

namespace {

using engine::EngineEvent;
using engine::ImageButton;
using engine::PictureDesc;

// Z offsets: controls sit just above the board, while the tip and the file menu sit further above
// the panel so they draw over its buttons.
constexpr double kProgressAbove = 0.01;
constexpr double kTipAbove = 0.1;
constexpr int kButtonInset = 30;
constexpr int kReplayButtonGap = 15;
constexpr int kBarGap = 10;
constexpr uint32_t kTimeColour = 0xffffff;
constexpr int kTimeFontSize = 10;
constexpr int kTimeGap = 2;
constexpr int kTipFontSize = 12;
constexpr int kTipHeight = 18;
constexpr int kTipGap = 2;
// The theme's paper, ink and dark gold (0x00BBGGRR).
constexpr uint32_t kTipPaper = 0xdaeef6;
constexpr uint32_t kTipInk = 0x10243a;
constexpr uint32_t kTipBorder = 0x24749c;
constexpr const char* kFontFace = "宋体";
constexpr int kMenuFontSize = 12;
constexpr int kReplayMenuItemHeight = 22;
constexpr int kMenuTextOffset = 8;
constexpr int kMenuMinWidth = 140;
constexpr int kMenuMaxWidth = 400;
constexpr uint32_t kMenuHover = 0x9ad8f0; // light gold
constexpr uint32_t kMenuGreyInk = 0x707070;

} // namespace

ReplayPanel::ReplayPanel(CGameFrameApp& app, ReplayVariant variant)
    : m_app(app)
    , m_file(variant)
{
}

ReplayPanel::~ReplayPanel()
{
    // Any pending tick action is cancelled so it is not left scheduled for this object.
    CancelTimer();
}

// ---- Building ----------------------------------------------------------------

int ReplayPanel::OnCreate()
{
    // The board takes its size from its picture; the max with 1 means a missing or empty picture
    // still asks for a 1×1 canvas rather than a zero-sized one.
    PictureDesc board;
    LookupPicture(&board, kReplayBoardPicture, 0);
    m_board = CreateCanvas(std::max(board.width, 1), std::max(board.height, 1), engine::kTransparentKey);
    // Returning early leaves later pointers null, and the code below and elsewhere null-checks
    // them before use.
    if (!m_board)
        return 0;
    Bind(m_board, engine::LINK_STANDARD);
    SetDraggable(true);
    AddFlags(engine::ObjectFlags::kPixelHitTest);

    // Left to right, each after the one before it.
    if (!(m_play = MakeButton(kReplayPlayPicture, EVT_REPLAY_PLAY, m_board->GetLeft() + kButtonInset))
        || !(m_stop = MakeButton(kReplayStopPicture, EVT_REPLAY_STOP, m_play->GetRight() + kReplayButtonGap))
        || !(m_previous = MakeButton(kReplayPreviousPicture, EVT_REPLAY_PREVIOUS, m_stop->GetRight() + kReplayButtonGap))
        || !(m_next = MakeButton(kReplayNextPicture, EVT_REPLAY_NEXT, m_previous->GetRight() + kReplayButtonGap)))
        return 0;

    // The bar is optional: if registration fails, m_progress stays null and Step, OpenFile and
    // UpdateTimeText skip it, leaving playback without seeking.
    m_progress = static_cast<engine::ProgressBar*>(RegisterObject(std::make_unique<engine::ProgressBar>()));
    if (m_progress) {
        PictureDesc track;
        PictureDesc fill;
        LookupPicture(&track, kReplayProgressPicture, 0);
        LookupPicture(&fill, kReplayProgressPicture, 1);
        m_progress->Create(track, fill, 0.0);
        // Centring at the next button's right edge plus the gap plus half the bar's width puts the
        // bar's left edge exactly kBarGap past that button.
        m_progress->MoveTo(m_next->GetRight() + kBarGap + m_progress->GetWidth() / 2, m_board->GetY());
        m_progress->SetZ(m_board->GetZ() + kProgressAbove);
        m_progress->Show();
        m_board->AddChild(m_progress, engine::LINK_STANDARD);
    }

    // The open button is placed from the board's right edge, apart from the others, and a failure
    // here does not abort creation.
    m_open = MakeButton(kReplayOpenPicture, EVT_REPLAY_OPEN, m_board->GetRight() - kButtonInset);
    UpdateButtons();
    UpdateTimeText();
    return 0;
}

// Each button reports hover and hover-end to this panel as tip events that carry the button's own
// id, which ShowButtonTip matches against the stored buttons.
ImageButton* ReplayPanel::MakeButton(const char* picture, int code, double x)
{
    ImageButton* button = engine::MakeImageButton(*this, picture, code, engine::ObjectFlags::kPixelHitTest);
    if (!button)
        return nullptr;
    button->SetZ(m_board->GetZ() + kProgressAbove);
    button->Subscribe(engine::EVT_HOVER, EngineEvent(GetId(), EVT_REPLAY_TIP, button->GetId()));
    button->Subscribe(engine::EVT_HOVER_END, EngineEvent(GetId(), EVT_REPLAY_TIP_END, button->GetId()));
    button->MoveTo(x, m_board->GetY());
    button->Show();
    m_board->AddChild(button, engine::LINK_STANDARD);
    return button;
}

// ---- Events ------------------------------------------------------------------------

int ReplayPanel::OnEvent(const EngineEvent& event)
{
    // Handled codes break out to a refresh of the button states and the time text; the tip events
    // and unhandled codes return before that refresh.
    switch (event.code) {
    case EVT_REPLAY_PLAY:
        PlayPause();
        break;
    case EVT_REPLAY_TICK:
        m_timer = 0; // the action that sent it has ended
        PlayTick();
        break;
    case EVT_REPLAY_STOP:
        Stop();
        break;
    case EVT_REPLAY_PREVIOUS:
        OnPrevious();
        break;
    case EVT_REPLAY_NEXT:
        OnNext();
        break;
    case EVT_REPLAY_OPEN:
        ChooseFile();
        break;
    case EVT_REPLAY_CHOSEN:
        if (m_menu)
            m_menu->Hide();
        // The menu index is bounds-checked against m_listed, the list that ChooseFile built when
        // the menu was made.
        if (static_cast<size_t>(event.param) < m_listed.size())
            OpenFile(std::string(m_listed[static_cast<size_t>(event.param)]));
        break;
    case EVT_REPLAY_TIP:
        ShowButtonTip(event.ParamInt());
        return 1;
    case EVT_REPLAY_TIP_END:
        if (m_tip) {
            m_tip->Hide();
            m_tip->Invalidate();
        }
        return 1;
    case engine::EVT_PROGRESS_CHANGED:
        // A press or the end of a drag on the bar: seek there, paused like a
        // step.
        if (!m_file.Empty() && event.param) {
            // The bar's fraction arrives through the event's parameter pointer and is clamped to
            // 0..1, then scaled by the last record time: 0.5 of a 120000 ms game seeks to 60000
            // ms.
            const double fraction = std::clamp(*event.ParamAs<const double>(), 0.0, 1.0);
            // Pausing first cancels any pending tick, so no timed step runs into the seek.
            if (m_playing)
                PlayPause();
            SeekToTime(static_cast<uint32_t>(fraction * m_file.LastRecordTime()));
        }
        break;
    case engine::EVT_SCROLL:
        break; // the thumb moves: the time text follows it
    default:
        EngineObject::OnEvent(event);
        return 1;
    }
    UpdateButtons();
    UpdateTimeText();
    return 1;
}

// ---- The player's controls ------------------------------------------------------------

void ReplayPanel::CancelTimer()
{
    // Zeroing after the cancel keeps a non-zero m_timer meaning that a tick is actually pending.
    if (m_timer)
        CancelAction(m_timer);
    m_timer = 0;
}

void ReplayPanel::PlayTick()
{
    // A loop, not a call of itself, and at most kReplayRecordsPerTurn
    // records a turn: a long run of records with one stamp goes on in the
    // next turn, at once, and the window draws in between.
    int played = 0;
    while (m_playing) {
        // Step plays one record and returns the stamp of the record after it, or -1 when no record
        // follows.
        const int64_t next = Step();
        if (next < 0)
            return; // the game is over; the play button stays as it is
        if (!m_playing)
            return; // the record paused playback (the deal was shown)
        // m_nextTime holds the stamp of the record just played, so a follower with the same or an
        // earlier stamp counts as simultaneous.
        const bool sameStamp = next <= m_nextTime;
        if (sameStamp && ++played < kReplayRecordsPerTurn) {
            m_nextTime = next;
            continue;
        }
        CancelTimer();
        // The wait is the gap between stamps, capped at m_maxGap: records at 1000 and 4000 ms with
        // a cap of 2000 wait 2000 ms. A same-stamp run that reached the per-turn limit waits 0 ms.
        const uint32_t wait = sameStamp ? 0 : static_cast<uint32_t>(std::min<int64_t>(next - m_nextTime, m_maxGap));
        const EngineEvent tick(GetId(), EVT_REPLAY_TICK);
        m_timer = Delay(wait, &tick);
        m_nextTime = next;
        return;
    }
}

void ReplayPanel::PlayPause()
{
    // Each call flips the state: pausing cancels the tick and shows the play picture, while
    // resuming shows the pause picture and plays at once.
    m_playing = !m_playing;
    PictureDesc look;
    if (!m_playing) {
        CancelTimer();
        LookupPicture(&look, kReplayPlayPicture, 0);
        if (m_play)
            m_play->SetPicture(look, false);
        return;
    }
    // The next record plays at once; the one after it keeps its spacing
    // from this one.
    const std::optional<ReplayRecord> next = NextRecord();
    // Without a next record the current time is used instead, and the PlayTick below then stops at
    // once because Step returns -1.
    m_nextTime = next ? next->elapsed : GetCurrentTime();
    LookupPicture(&look, kReplayPausePicture, 0);
    if (m_play)
        m_play->SetPicture(look, false);
    PlayTick();
}

void ReplayPanel::Stop()
{
    CancelTimer();
    m_playing = false;
    PictureDesc look;
    LookupPicture(&look, kReplayPlayPicture, 0);
    if (m_play)
        m_play->SetPicture(look, false);
    // Stop restarts from the beginning: the table is restored and rewound, the first record is
    // played, and the stamp of the record after it becomes m_nextTime.
    BeginPlayback();
    m_nextTime = Step();
    UpdateButtons();
}

// Manual steps pause first, so a pending tick cannot move the cursor between the step and the next
// tick.
void ReplayPanel::OnPrevious()
{
    if (m_playing)
        PlayPause();
    StepBack();
    UpdateButtons();
}

void ReplayPanel::OnNext()
{
    if (m_playing)
        PlayPause();
    Step();
    UpdateButtons();
}

// Sets m_previousLocked and pauses. The lock keeps previous disabled only where UpdateButtonsFrom
// is called with lockPrevious true.
void ReplayPanel::OnDealShown()
{
    SetPreviousEnabled(false);
    if (m_playing)
        PlayPause();
}

bool ReplayPanel::OpenFile(std::string_view path)
{
    size_t length = 0;
    const std::unique_ptr<char[]> bytes = engine::ReadWholeFile(path, &length);
    if (!bytes)
        return false;
    // The file is read and fully checked before any mode change. On either failure the panel is
    // left as it was, and Load has already shown any refusal message.
    if (!Load({ reinterpret_cast<const uint8_t*>(bytes.get()), length }))
        return false;
    m_app.SetReplayMode(1);
    const size_t slash = path.find_last_of("\\/");
    // Keeps the folder of the opened file with its trailing separator, so "C:\r\a.qhrep" gives
    // "C:\r\", and ChooseFile searches that folder first.
    m_openedDir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    // Stop restores the table and plays the first record, so the view opens at the start of the
    // game.
    Stop();
    if (m_progress) {
        // With a thumb the bar seeks (dragged or pressed); it gets one once
        // there is something to seek in.
        PictureDesc thumb;
        LookupPicture(&thumb, kReplayThumbPicture, 0);
        if (!m_progress->GetThumb() && thumb.record)
            m_progress->SetThumb(thumb, GetId());
        m_progress->SetDraggable(true);
    }
    UpdateTimeText();
    return true;
}

void ReplayPanel::ChooseFile()
{
    m_listed.clear();
    std::vector<std::string> dirs;
    // Searches at most three folders in this order: the last opened folder, the user's replay
    // folder under the lobby, and the program's replays folder. Empty and repeated entries are
    // skipped.
    for (std::string dir : { m_openedDir, ReplayDirectory(HallDirectory(), m_app.GetUserId(), m_app.GetTitleText()),
             engine::AppPath("replays\\") }) {
        if (!dir.empty() && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(std::move(dir));
    }
    for (const std::string& dir : dirs) {
        std::vector<std::string> names;
        if (!platform::ListDirectoryFiles(dir, names))
            continue;
        for (const std::string& name : names) {
            // Only names whose lowercased extension is ".qhrep" are listed, each with its folder
            // prefixed.
            if (engine::GetFileExtLower(name) == ReplayFile::kExtension)
                m_listed.push_back(dir + name);
        }
    }
    // Newest first; a long list keeps the newest.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> dated;
    for (std::string& path : m_listed) {
        std::error_code error;
        // A file whose time cannot be read sorts as the oldest instead of breaking the list.
        const auto time = std::filesystem::last_write_time(engine::ToHostPath(path), error);
        dated.emplace_back(error ? std::filesystem::file_time_type::min() : time, std::move(path));
    }
    // A stable sort keeps folder search order among files with equal times.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Cutting after the sort keeps the newest kMaxListedFiles files.
    if (dated.size() > kMaxListedFiles)
        dated.resize(kMaxListedFiles);
    m_listed.clear();
    for (auto& entry : dated)
        m_listed.push_back(std::move(entry.second));
    ShowFileMenu();
}

void ReplayPanel::ShowFileMenu()
{
    if (m_menu)
        RemoveObject(m_menu, 0);
    // A fresh menu replaces the old one on each call; each item carries its list index as the
    // event parameter.
    m_menu = static_cast<FramePopupMenu*>(RegisterObject(std::make_unique<FramePopupMenu>()));
    if (!m_menu)
        return;
    // Wide enough for the longest name (half the font size a byte), within
    // reason; the names begin near the left edge (the menu has no icons).
    size_t longest = 0;
    for (const std::string& path : m_listed)
        longest = std::max(longest, engine::GetFileBaseName(path).size());
    // A 30-byte name gives 30 × 12 / 2 + 16 = 196 pixels; the clamp keeps the width between 140
    // and 400.
    const int width
        = std::clamp(static_cast<int>(longest) * kMenuFontSize / 2 + 2 * kMenuTextOffset, kMenuMinWidth, kMenuMaxWidth);
    m_menu->Create(width, kReplayMenuItemHeight, kMenuFontSize, kTipPaper);
    m_menu->SetZ(GetZ() + kTipAbove);
    for (size_t i = 0; i < m_listed.size(); ++i) {
        const EngineEvent chosen(GetId(), EVT_REPLAY_CHOSEN, static_cast<engine::MessageWord>(i));
        if (FrameMenuItem* item = m_menu->AddItem(engine::GetFileBaseName(m_listed[i]), &chosen, kTipInk, 0, false))
            item->SetTextOffset(kMenuTextOffset);
    }
    // An empty list shows a single grey item that sends no event.
    if (m_listed.empty()) {
        if (FrameMenuItem* item = m_menu->AddItem("没有录像文件", nullptr, kMenuGreyInk, 0, false))
            item->SetTextOffset(kMenuTextOffset);
    }
    m_menu->SetItemColours(kTipPaper, kMenuHover, 0);
    m_menu->SetBorderColour(kTipBorder);
    m_menu->Layout();
    // Above the open button, its right edge at the board's.
    const double x = GetRight() - m_menu->GetWidth() / 2;
    // The floor of half the menu height keeps the menu's top edge from going above 0 when the
    // board sits near the top.
    const double y = std::max(GetTop() - m_menu->GetHeight() / 2 - 2, m_menu->GetHeight() / 2);
    m_menu->MoveTo(x, y);
    m_menu->Show();
    m_menu->Invalidate();
    SetFocus(m_menu->GetId());
}

// ---- Recording -----------------------------------------------------------------------

void ReplayPanel::BeginRecording()
{
    m_recording = true;
    // Every record's elapsed time is counted in milliseconds from this tick.
    m_timeZero = platform::TickMs();
    ReplayIdentity identity;
    identity.gameName = m_app.GetGameName();
    identity.gameId = m_app.GetGameId();
    identity.versionMajor = m_app.GetVersionMajor();
    identity.versionMinor = m_app.GetVersionMinor();
    identity.userId = m_app.GetUserId();
    identity.chair = m_app.GetChair();
    identity.matchName = m_app.GetMatchName();
    identity.matchId = m_app.GetMatchId();
    identity.begun = platform::LocalNow();
    m_file.Begin(identity);
}

void ReplayPanel::WriteBlocks(std::span<const uint8_t> table, int seats)
{
    if (!m_file.AppendTableBlock(table))
        return;
    // Seat blocks follow only a table block that was accepted, and the count is clamped, so 10
    // seats write chairs 0 to 7.
    for (int chair = 0; chair < std::clamp(seats, 0, ReplayFile::kMaxSeats); ++chair)
        WriteSeatBlock(chair);
}

// The seat count comes from the file's table block, limited to 0..kMaxSeats; it is 0 when there is
// no table block.
int ReplayPanel::PlayedSeats() const
{
    return std::clamp(m_file.SeatCount(), 0, ReplayFile::kMaxSeats);
}

bool ReplayPanel::AppendRecord(int32_t id, const uint8_t* data, size_t length)
{
    // The snapshot ends the records (a reader stops at it), so nothing is
    // recorded after it.
    if (!m_recording || m_file.SnapshotOffset() != -1)
        return false;
    return m_file.AppendRecord(platform::TickMs() - m_timeZero, id, { data, length });
}

bool ReplayPanel::AppendSnapshot(const uint8_t* data, size_t length)
{
    if (!m_recording)
        return false;
    return m_file.AppendSnapshot({ data, length });
}

ReplaySaveResult ReplayPanel::Save(bool write)
{
    // Recording ends and the image is cleared on every path. The file name is built even when
    // write is false, and building it creates the folder.
    m_recording = false;
    ReplaySaveResult result;
    result.path = MakeReplayFileName();
    if (write && !m_file.Empty())
        result.written = m_file.Save(result.path, platform::LocalNow());
    m_file.Clear();
    // AfterWrite runs only for a file that was actually written.
    if (result.written)
        AfterWrite(result.path);
    return result;
}

std::string ReplayPanel::ReplayName() const
{
    return m_app.GetTitleText();
}

std::string ReplayPanel::HallDirectory() const
{
    return m_app.Paths().GetHallDir();
}

std::string ReplayPanel::MakeReplayFileName()
{
    const std::string hall = HallDirectory();
    const int32_t userId = m_app.GetUserId();
    const std::string dir = ReplayDirectory(hall, userId, m_app.GetTitleText());
    const std::string path = ReplayFilePath(dir, ReplayFileStem(ReplayName(), platform::LocalNow()));
    // The user name file and the game icon are written only when the folder chain could be made.
    if (engine::MakeDirectoryChain(dir, true))
        SaveUserFiles(userId);
    return path;
}

void ReplayPanel::SaveUserFiles(int32_t userId)
{
    const std::string hall = HallDirectory();
    const std::string name = m_app.GetUserName(userId);
    engine::WriteWholeFile(ReplayUserNameFile(hall, userId), name.data(), name.size());
    const std::string icon = ReplayGameIconPath(hall, m_app.GetTitleText());
    if (!engine::FileExists(icon) && engine::MakeDirectoryChain(ReplayIconDirectory(hall), true))
        SavePicture("GameIcon", icon); // a missing icon is no reason to lose the replay
}

// ---- Playback --------------------------------------------------------------------

void ReplayPanel::ShowLoadRefusal(const ReplayLoadResult& result) const
{
    // Unreadable files get no message here. WrongGame has its own text, and every other error
    // shares the damaged-file text.
    if (result.error == ReplayError::WrongGame)
        m_app.ShowMessageBox(ReplayWrongGameText(), nullptr, nullptr, 10, 0, "");
    else if (result.error != ReplayError::None && result.error != ReplayError::Unreadable)
        m_app.ShowMessageBox("录像文件已损坏，无法播放。", nullptr, nullptr, 10, 0, "");
}

bool ReplayPanel::Load(std::span<const uint8_t> file)
{
    ReplayProgram program;
    program.gameName = m_app.GetGameName();
    program.versionMajor = m_app.GetVersionMajor();
    program.versionMinor = m_app.GetVersionMinor();
    // A file may hold at most as many seat blocks as the table has chairs, kept within 1..8.
    program.maxSeats = std::clamp(m_app.GetChairCount(), 1, ReplayFile::kMaxSeats);
    const ReplayLoadResult result = m_file.Load(file, program);
    if (!result.Loaded()) {
        ShowLoadRefusal(result);
        return false;
    }
    if (result.versionDiffers)
        m_app.ShowMessageBox(ReplayVersionWarningText(program.versionMajor, program.versionMinor,
                                 result.fileVersionMajor, result.fileVersionMinor),
            nullptr, nullptr, 10, 0, "");
    // A loaded replay is no recording to add to.
    m_recording = false;
    // The game is seen from the recording player's seat.
    m_app.GetHallArgs().userId = m_file.UserId();
    // The chair is taken from the loaded header, so the view follows the player who recorded the
    // game.
    m_app.SetOwnChair(m_file.Chair());
    BeginPlayback();
    return true;
}

// The table is restored only when there is an image; Rewind then puts the cursor at the first
// record.
void ReplayPanel::BeginPlayback()
{
    if (!m_file.Empty())
        RestoreTable();
    Rewind();
}

void ReplayPanel::Rewind()
{
    // The first record follows the header, the table block and every seat block.
    m_cursor = m_file.FirstRecordOffset();
    m_played = 0;
    m_currentTime = 0;
}

std::optional<ReplayRecord> ReplayPanel::NextRecord() const
{
    // The header's record count ends playback even if bytes remain, and RecordAt's own bounds ends
    // it earlier if the image runs out first.
    if (m_file.Empty() || m_played < 0 || static_cast<uint32_t>(m_played) >= m_file.RecordCount())
        return std::nullopt;
    return m_file.RecordAt(m_cursor);
}

// Plays one record and moves the bar, returning the following record's stamp or -1 at the end. A
// last record time of 0 leaves the bar untouched instead of dividing by zero.
int64_t ReplayPanel::Step()
{
    const std::optional<ReplayRecord> record = NextRecord();
    if (!record)
        return -1;
    m_currentTime = record->elapsed;
    m_cursor = record->next;
    ++m_played;
    DispatchRecord(record->id, record->data.data(), record->data.size());
    const uint32_t total = m_file.LastRecordTime();
    if (total != 0 && m_progress)
        m_progress->SetProgress(std::min(1.0, static_cast<double>(m_currentTime) / total));
    const std::optional<ReplayRecord> following = NextRecord();
    return following ? static_cast<int64_t>(following->elapsed) : -1;
}

void ReplayPanel::SeekToRecord(int n)
{
    // Records only apply forward, so going back rewinds the cursor and steps forward n times:
    // reaching 5 from 7 means 5 steps from the start.
    if (n < m_played)
        Rewind();
    while (m_played < n) {
        if (Step() < 0)
            break;
    }
}

void ReplayPanel::SeekToTime(uint32_t ms)
{
    const std::optional<ReplayRecord> next = NextRecord();
    // A rewind happens only when the target is at or before the next record's stamp, or when
    // nothing is left; otherwise the seek continues from the current place.
    if (m_played > 0 && (!next || ms <= next->elapsed))
        Rewind();
    SetMute(1);
    // Muted, it steps through every record stamped before ms and stops just before the first one
    // at or after the target.
    for (std::optional<ReplayRecord> r = NextRecord(); r && r->elapsed < ms; r = NextRecord()) {
        if (Step() < 0)
            break;
    }
    SetMute(0);
}

void ReplayPanel::StepBack()
{
    // Muting covers the rewind and the replay up to record m_played − 1.
    if (m_played <= 0)
        return;
    SetMute(1);
    SeekToRecord(m_played - 1);
    SetMute(0);
}

std::span<const uint8_t> ReplayPanel::GetSnapshot() const
{
    // Uses ReplayProgram's default snapshot size, the bytes the table view reads.
    return m_file.Snapshot(ReplayProgram {}.snapshotSize);
}

void ReplayPanel::DispatchRecord(int32_t id, const uint8_t* data, size_t length)
{
    // The signed record id is passed on as unsigned; with no handler the record is dropped.
    if (GameNotifyHandler* handler = m_app.GetNotifyHandler())
        handler->Dispatch(static_cast<uint32_t>(id), data, length);
}

// ---- Look ------------------------------------------------------------------------

void ReplayPanel::UpdateButtonsFrom(bool lockPrevious)
{
    // Nothing changes until all four playback buttons exist. Without a file, all four are disabled
    // while open stays as it is.
    if (!m_play || !m_stop || !m_previous || !m_next)
        return;
    if (m_file.Empty()) {
        for (ImageButton* b : { m_play, m_stop, m_previous, m_next })
            b->SetEnabled(false);
        return;
    }
    m_play->SetEnabled(true);
    m_stop->SetEnabled(true);
    // Previous needs at least one played record, and next needs a record still unplayed.
    m_previous->SetEnabled(m_played != 0 && !(lockPrevious && m_previousLocked));
    m_next->SetEnabled(m_played >= 0 && static_cast<uint32_t>(m_played) < m_file.RecordCount());
}

void ReplayPanel::UpdateButtons() { }

void ReplayPanel::SetPreviousEnabled(bool enabled)
{
    m_previousLocked = !enabled;
    if (m_previous) {
        m_previous->SetEnabled(enabled);
        m_previous->Invalidate();
    }
}

void ReplayPanel::UpdateTimeText()
{
    if (!m_board)
        return;
    // Redraws the whole board: it clears, blits the board picture, then writes the time text over
    // it.
    m_board->Clear();
    PictureDesc board;
    LookupPicture(&board, kReplayBoardPicture, 0);
    if (board.record)
        m_board->BlitPicture(board, 0, 0, board.width, board.height, 0, 1.0);
    m_timeText.clear();
    if (!m_file.Empty() && m_progress) {
        const uint32_t total = m_file.LastRecordTime();
        // The shown time comes from the bar's position rather than the record time, so dragging
        // the thumb moves the text.
        const auto shown = static_cast<uint32_t>(total * m_progress->GetProgress());
        m_timeText = engine::FormatElapsed(shown) + "/" + engine::FormatElapsed(total);
        m_board->SetFont(kTimeFontSize, 400, kFontFace);
        m_board->SetPen(kTimeColour, 1.0);
        // Under the bar, ending where the bar ends (half the font size a
        // byte is the width of these digits): hung further right it would
        // run into the open button.
        const int width = kTimeFontSize * static_cast<int>(m_timeText.size()) / 2;
        // An 11-byte text is 55 pixels wide, so it starts 55 pixels left of the bar's right edge.
        const int x = static_cast<int>(m_progress->GetRight() - m_board->GetLeft()) - width;
        const int y = static_cast<int>(m_progress->GetBottom() - m_board->GetTop()) + kTimeGap;
        m_board->DrawText(x, y, m_timeText);
    }
    m_board->Invalidate();
}

void ReplayPanel::ShowButtonTip(int id)
{
    // The hovered id is matched against the five buttons, and any other id shows no tip.
    std::string text;
    if (m_play && id == m_play->GetId())
        text = "播放";
    else if (m_stop && id == m_stop->GetId())
        text = "停止";
    else if (m_previous && id == m_previous->GetId())
        text = "上一步";
    else if (m_next && id == m_next->GetId())
        text = "下一步";
    else if (m_open && id == m_open->GetId())
        text = "选择录像";
    if (text.empty())
        return;
    EngineObject* hovered = FindObjectById(id);
    if (!hovered)
        return;
    if (!m_tip) {
        m_tip = CreateCanvas(10, 10, kTipPaper);
        if (!m_tip)
            return;
        m_tip->SetZ(GetZ() + kTipAbove);
        m_tip->SetFont(kTipFontSize, 400, kFontFace);
        m_tip->SetPen(kTipInk, 1.0);
    }
    m_tip->Clear();
    // A 6-byte text gives 6 × 12 / 2 + 6 = 42 pixels, leaving 3 pixels around the text drawn at
    // (3, 3); the canvas is resized to this width on each hover.
    const int width = static_cast<int>(text.size()) * kTipFontSize / 2 + 6;
    m_tip->ResizeBuffer(width, kTipHeight);
    m_tip->ScaleTo(width, kTipHeight);
    m_tip->DrawText(3, 3, text);
    m_tip->Show();
    // Centred over the button just above the board (below it when the board
    // is at the top of the screen), kept on the screen: laid over the board's
    // edge it would hide the rim and the neighbouring button.
    const double half = width / 2.0;
    // The clamp keeps half the tip on each side of the screen. On a screen narrower than the tip,
    // the upper bound is raised to half the width so the clamp's range stays valid.
    const double x = std::clamp(hovered->GetX(), half, std::max(half, GetScreenWidth() - half));
    double y = GetTop() - kTipHeight / 2.0 - kTipGap;
    if (y - kTipHeight / 2.0 < 0)
        y = GetBottom() + kTipHeight / 2.0 + kTipGap;
    m_tip->MoveTo(x, y);
    m_tip->DrawBorder(kTipBorder, 1);
    m_tip->Invalidate();
}

} // namespace frame
