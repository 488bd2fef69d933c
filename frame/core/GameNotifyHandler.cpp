/*
 * Routes the frame's server notifications, by id, to handlers that check the body's length, read
 * fields at fixed offsets through WireReader, update the records held by CGameFrameApp and then
 * tell the main view (GameFrameCalls), the system pane or the table view. Dispatch is the entry
 * point, and FrameIds lists the ids it has a case for. A null body becomes an empty one before any
 * handler runs. Server message boxes share one ServerBoxes state held through m_serverBoxes: a box
 * that is up makes later texts wait, and each answered box opens the next waiting one. The m_last
 * fields keep the id, length and tick of the notification last stamped.
 */
#include "frame/core/GameNotifyHandler.h"

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineObject.h"
#include "engine/objects/COrbitVaneWnd.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/FormatLine.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/core/GameState.h"
#include "frame/core/PlayerNotices.h"
#include "frame/core/WireReader.h"
#include "net/DailyLog.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

namespace {

using frame::PlayerRecord;
using frame::WireReader;

// Notification ids of the frame.
enum : uint32_t {
    // Dispatch's switch has a case for each id in this enum, and kFrameIds lists the same 49 ids;
    // an id added here needs both.
    kPlayerCall = 201200,
    kChatText = 201210,
    kExitRequest = 201212,
    kExitAnswer = 201213,
    kServerMessageBox = 210530,
    kGameAborted = 211000,
    kPlayerLeft = 211010,
    kPlayerEntered = 211011,
    kPlayerChanged = 211020,
    kTableMessage = 211025,
    kSeatPlayers = 211028,
    kPlayerScores = 211030,
    kSilverShortEnd = 211110,
    kSeatEmptyEnd = 211120,
    kScoreShortEnd = 211130,
    kScoreLimitEnd = 211132,
    kPlayerRoundLimitEnd = 211134,
    kTableRoundLimitEnd = 211136,
    kOutsideOpenHours = 211137,
    kServerNotice = 211138,
    kMatchTable = 211150,
    kMatchRanking = 211170,
    kMatchEnd = 211190,
    kMatchResultQueued = 211191,
    kMatchBegin = 211199,
    kChatText2 = 211200,
    kMatchSystemCancel = 211201,
    kIgnored = 211202,
    kSignUpOk = 211203,
    kWithdrawn = 211204,
    kSignUpFailed = 211205,
    kWithdrawFailed = 211206,
    kMatchPromotionWait = 211210,
    kTablesRemaining = 211220,
    kGameTimeout = 211230,
    kMatchPlayer = 211241,
    kMatchBoardEvent = 211242,
    kMatchBoardText = 211243,
    kAdvertText = 211400,
    kMatchResult = 211410,
    kPlayerPortrait = 211430,
    kPlayerPrivilege = 211440,
    kPlayerResult = 211510,
    kPlayerMoney = 211600,
    kChairPlayers = 211700,
    kIdleRoundsWarning = 211800,
    kPaneThenTable = 211900,
    kPlayerNames = 211910,
    kTableViewEvent = 211920,
};

// The size is written out, and a shorter list still compiles with the missing ids filled in as
// zeros, so the count must change together with the list.
constexpr std::array<uint32_t, 49> kFrameIds = {
    kPlayerCall, kChatText, kExitRequest, kExitAnswer, kServerMessageBox, kGameAborted, kPlayerLeft,
    kPlayerEntered, kPlayerChanged, kTableMessage, kSeatPlayers, kPlayerScores, kSilverShortEnd, kSeatEmptyEnd,
    kScoreShortEnd, kScoreLimitEnd, kPlayerRoundLimitEnd, kTableRoundLimitEnd, kOutsideOpenHours, kServerNotice,
    kMatchTable, kMatchRanking, kMatchEnd, kMatchResultQueued, kMatchBegin, kChatText2, kMatchSystemCancel,
    kIgnored, kSignUpOk, kWithdrawn, kSignUpFailed, kWithdrawFailed, kMatchPromotionWait, kTablesRemaining,
    kGameTimeout, kMatchPlayer, kMatchBoardEvent, kMatchBoardText, kAdvertText, kMatchResult, kPlayerPortrait,
    kPlayerPrivilege, kPlayerResult, kPlayerMoney, kChairPlayers, kIdleRoundsWarning, kPaneThenTable,
    kPlayerNames, kTableViewEvent,
};

// Engine events the handlers send.
constexpr int kEvtMatchOver = 80000026;
constexpr int kEvtMatchBoard = 80000028;
constexpr int kEvtChatText = 80000058;
constexpr int kEvtChatText2 = 80000059;
constexpr int kEvtAdvertText = 80000060;
constexpr int kEvt211900 = 80000061;
constexpr int kEvt211920 = 80000063;
constexpr int kEvtPortrait = 80000064;
constexpr int kEvtPrivilege = 80000065;

// The lobby's table message.
constexpr uint32_t kWmHallTableMsg = 0x9107;

// Box flags and colours of the notices.
constexpr uint32_t kNoticeFlags = frame::SIB_TWO_BUTTONS;
constexpr uint32_t kHeadFlags = frame::SIB_HEAD_PICTURE | frame::SIB_HEAD_ANIMATED;
constexpr int kCallColour = 32768;
constexpr int kExitAnswerColour = 2906200;
constexpr uint32_t kBoardColour = 0xFFFFFF;
constexpr int kBoardSize = 16;

// Players named by the score list: every record the application holds.
constexpr size_t kScoreEntriesMax = frame::FrameRecordStore::kSeats + frame::FrameRecordStore::kLookOnSlots;

// The text from offset to its first zero or the end of the body, where the
// body lies. A lead byte left alone at the end (its second byte did not
// arrive) is left out, so the text never ends inside a character.
std::string_view BodyTextView(const WireReader& body, size_t offset)
{
    // An offset at or past the end gives an empty view instead of a range the body does not have.
    if (offset >= body.Size())
        return {};
    const std::span<const uint8_t> rest = body.Bytes(offset, body.Size() - offset);
    std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    // With no zero byte, find returns npos, and substr(0, npos) keeps the whole rest of the body.
    text = text.substr(0, text.find('\0'));
    // Pairs are counted from the offset onwards: a lead byte takes the next byte with it. For
    // example, with "A", a lead byte, its second byte and another lead byte, i goes 0, 1, 3, and
    // the last lead byte is dropped, leaving 3 bytes.
    size_t i = 0;
    while (i < text.size()) {
        if (platform::Gbk::IsLeadByte(static_cast<uint8_t>(text[i]))) {
            if (i + 1 == text.size()) {
                text.remove_suffix(1);
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return text;
}

std::string BodyText(const WireReader& body, size_t offset)
{
    return std::string(BodyTextView(body, offset));
}

// Chairs at the table, within the seat records the application holds.
int ChairsAtTable(const CGameFrameApp& app)
{
    // A negative chair count gives 0 chairs, and a count above kSeats gives kSeats, so chair
    // indexes stay within the seat records.
    return std::clamp(app.GetChairCount(), 0, frame::FrameRecordStore::kSeats);
}

bool IsChairAtTable(const CGameFrameApp& app, int chair)
{
    return chair >= 0 && chair < ChairsAtTable(app);
}

// The record is one of the seat records (not a looker-on's).
bool IsSeatRecord(CGameFrameApp& app, const PlayerRecord* record)
{
    // The check compares addresses. A looker-on record with the same content is stored elsewhere
    // and does not match.
    for (int chair = 0; chair < frame::FrameRecordStore::kSeats; ++chair) {
        if (app.GetSeatPlayer(chair) == record)
            return true;
    }
    return false;
}

} // namespace

// The span views the static array, so it stays valid for the program's whole run.
std::span<const uint32_t> GameNotifyHandler::FrameIds()
{
    return kFrameIds;
}

// Only a reference is kept, so the application must outlive the handler.
GameNotifyHandler::GameNotifyHandler(CGameFrameApp& app)
    : m_app(app)
{
}

GameNotifyHandler::~GameNotifyHandler() = default;

void GameNotifyHandler::Dispatch(uint32_t id, const uint8_t* body, size_t length)
{
    // A null body is treated as empty: handlers that check the length then refuse it, and
    // pass-through handlers forward a null pointer with length 0.
    if (body == nullptr)
        length = 0;
    // Ids without a case fall to default and are dropped without a log line.
    switch (id) {
    case kPlayerCall: OnPlayerCall(body, length); break;
    case kChatText: OnChatText(body, length); break;
    case kExitRequest: OnExitRequest(body, length); break;
    case kExitAnswer: OnExitAnswer(body, length); break;
    case kServerMessageBox: OnServerMessageBox(body, length); break;
    case kGameAborted: OnGameAborted(body, length); break;
    case kPlayerLeft: OnPlayerLeft(body, length); break;
    case kPlayerEntered: OnPlayerEntered(body, length); break;
    case kPlayerChanged: OnPlayerChanged(body, length); break;
    case kTableMessage: OnTableMessage(body, length); break;
    case kSeatPlayers: OnSeatPlayers(body, length); break;
    case kPlayerScores: OnPlayerScores(body, length); break;
    case kSilverShortEnd: OnSilverShortEnd(body, length); break;
    case kSeatEmptyEnd: OnSeatEmptyEnd(body, length); break;
    case kScoreShortEnd: OnScoreShortEnd(body, length); break;
    case kScoreLimitEnd: OnScoreLimitEnd(body, length); break;
    case kPlayerRoundLimitEnd: OnPlayerRoundLimitEnd(body, length); break;
    case kTableRoundLimitEnd: OnTableRoundLimitEnd(body, length); break;
    case kOutsideOpenHours: OnOutsideOpenHours(body, length); break;
    case kServerNotice: OnServerNotice(body, length); break;
    case kMatchTable: OnMatchTable(body, length); break;
    case kMatchRanking: OnMatchRanking(body, length); break;
    case kMatchEnd: On211190(body, length); break;
    case kMatchResultQueued: On211191(body, length); break;
    case kMatchBegin: On211199(body, length); break;
    case kChatText2: OnChatText2(body, length); break;
    case kMatchSystemCancel: On211201(body, length); break;
    case kIgnored: Ignore(body, length); break;
    case kSignUpOk: On211203(body, length); break;
    case kWithdrawn: On211204(body, length); break;
    case kSignUpFailed: OnSignUpFailed(body, length); break;
    case kWithdrawFailed: OnWithdrawFailed(body, length); break;
    case kMatchPromotionWait: OnMatchPromotionWait(body, length); break;
    case kTablesRemaining: On211220(body, length); break;
    case kGameTimeout: OnGameTimeout(body, length); break;
    case kMatchPlayer: On211241(body, length); break;
    case kMatchBoardEvent: On211242(body, length); break;
    case kMatchBoardText: On211243(body, length); break;
    case kAdvertText: OnAdvertText(body, length); break;
    case kMatchResult: OnMatchResult(body, length); break;
    case kPlayerPortrait: OnPlayerPortrait(body, length); break;
    case kPlayerPrivilege: OnPlayerPrivilege(body, length); break;
    case kPlayerResult: OnPlayerResult(body, length); break;
    case kPlayerMoney: OnPlayerMoney(body, length); break;
    case kChairPlayers: OnChairPlayers(body, length); break;
    case kIdleRoundsWarning: OnIdleRoundsWarning(body, length); break;
    case kPaneThenTable: On211900(body, length); break;
    case kPlayerNames: OnPlayerNames(body, length); break;
    case kTableViewEvent: On211920(body, length); break;
    default: break;
    }
}

// ---- the stamp --------------------------------------------------------------------

void GameNotifyHandler::StampLast(uint32_t id, const uint8_t*, size_t length)
{
    // The word is always 0 here, and the tick is the current time in milliseconds.
    SetLastStamp(id, 0, length, platform::TickMs());
}

void GameNotifyHandler::SetLastStamp(uint32_t id, uint32_t word, size_t length, uint32_t tick)
{
    m_lastId = id;
    m_lastWord = word;
    // On a platform with a wider size_t, a length above the uint32_t range is stored as the
    // maximum instead of wrapping.
    m_lastLength = static_cast<uint32_t>(std::min<size_t>(length, std::numeric_limits<uint32_t>::max()));
    m_lastTick = tick;
}

// ---- helpers ----------------------------------------------------------------------

bool GameNotifyHandler::BodyHolds(uint32_t id, size_t length, size_t needed)
{
    // Handlers call this before reading any field; a short body is logged with both sizes and the
    // handler returns.
    if (length >= needed)
        return true;
    net::LogMessage("notification %u: %zu bytes, %zu needed; ignored", id, length, needed);
    return false;
}

void GameNotifyHandler::SendBody(engine::EngineObject* object, int code, const uint8_t* body, size_t length)
{
    // With no object the event is dropped. The body's own pointer and length travel in the event,
    // not a copy.
    if (object)
        object->OnEvent(engine::EngineEvent(0, code, engine::ToWord(body), static_cast<engine::MessageWord>(length)));
}

bool GameNotifyHandler::SeatChangesAllowedNow() const
{
    // Outside a game, seats may always change. During a game they may change only when the room's
    // option B has kOptionBSeatChangeInGame set.
    return !m_app.IsInGame() || (m_app.GetRoomOptionsB() & frame::RoomInfo::kOptionBSeatChangeInGame) != 0;
}

// ---- players and seats --------------------------------------------------------------

void GameNotifyHandler::OnPlayerEntered(const uint8_t* body, size_t length)
{
    // The whole wire record must be present, and no seat changes while the room freezes them.
    if (!BodyHolds(kPlayerEntered, length, frame::VizeRidavuRecord::kSize) || !SeatChangesAllowedNow())
        return;
    frame::VizeRidavuRecord wire;
    wire.Load(body, length);
    const int chair = wire.Chair();
    // A user id of 0 or below, a chair outside the table, or an entry KeepsOwnSeat refuses leaves
    // all records untouched.
    if (wire.UserId() <= 0 || !IsChairAtTable(m_app, chair) || !KeepsOwnSeat(wire.UserId(), chair))
        return;
    frame::TableInfo& table = m_app.GetTableInfo();
    // The count rises only for a chair that was empty, so a second entry at an occupied chair
    // replaces the record without counting twice. The clamp keeps a full table (for example 4 of
    // 4) at 4.
    if (!m_app.IsChairOccupied(chair))
        table.SetPlayerCount(std::clamp(frame::WrapAdd(table.PlayerCount(), 1), 0, ChairsAtTable(m_app)));
    PlayerRecord& seat = *m_app.GetSeatPlayer(chair);
    // Clearing before the copy leaves nothing of the chair's earlier occupant, whatever fields
    // WireToPlayer sets.
    seat.Clear();
    m_app.WireToPlayer(seat, wire);
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnPlayerEnter(seat);
}

bool GameNotifyHandler::KeepsOwnSeat(int userId, int chair) const
{
    // The own user enters only at his own chair, and as a player: anywhere
    // else he would be listed twice. Nobody else enters at the chair he
    // sits in.
    const bool own = userId == m_app.GetUserId();
    // For the own user: refused as a looker-on, or at a chair other than his own. For anyone else:
    // refused at SeatedOwnChair. For example, with the own user seated at chair 2, another user
    // arriving at chair 2 is refused, and so is the own user arriving at chair 3.
    if (own ? m_app.IsLookOn() || chair != m_app.GetChair() : chair == m_app.SeatedOwnChair()) {
        net::LogMessage("notification %u: user %d at chair %d, the own user %d at chair %d; refused",
            static_cast<uint32_t>(kPlayerEntered), userId, chair, m_app.GetUserId(), m_app.GetChair());
        return false;
    }
    return true;
}

void GameNotifyHandler::OnPlayerLeft(const uint8_t* body, size_t length)
{
    // Layout: user id at 0, chair at 4, table number at 28, agreed flag at 32, 36 bytes in all.
    constexpr size_t kChair = 4, kTableNo = 28, kAgreed = 32, kSize = 36;
    if (!BodyHolds(kPlayerLeft, length, kSize) || !SeatChangesAllowedNow())
        return;
    const WireReader reader(body, length);
    const int userId = reader.Int(0);
    const int chair = reader.Int(kChair);
    PlayerRecord* found = m_app.FindPlayer(userId);
    // The record found by user id must sit at this table and this chair and be a seat record, so a
    // looker-on's record with a matching chair cannot empty a seat.
    if (!IsChairAtTable(m_app, chair) || found == nullptr || found->TableNo() != reader.Int(kTableNo)
        || found->Chair() != chair || !IsSeatRecord(m_app, found))
        return;
    // This is called while the seat still holds the leaving player.
    m_app.KeepLeftOwnChair(chair);
    // Notices appear only for the chair the own user is at. A looker-on learns that the watched
    // player left; a player is told only when the agreed flag is set.
    if (chair == m_app.GetChair()) {
        if (m_app.IsLookOn())
            m_app.ShowNoticeBox(frame::FormatLine("%s 已经离开，旁观结束。", m_app.GetChairDisplayName(chair).c_str()), 10,
                kHeadFlags, "vkf抱歉");
        else if (reader.Int(kAgreed) != 0)
            m_app.ShowNoticeBox("其他玩家同意您退出游戏！", 10, kHeadFlags, "vkf胜利");
    }
    PlayerRecord& seat = *m_app.GetSeatPlayer(chair);
    // The view is told only for an occupied chair, and before Clear, so it still sees the leaving
    // player's record.
    if (m_app.IsChairOccupied(chair)) {
        if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
            view->OnPlayerLeave(seat);
    }
    seat.Clear();
    frame::TableInfo& table = m_app.GetTableInfo();
    // The decrement stops at 0, so a count that is already 0 stays 0.
    table.SetPlayerCount(std::max(frame::WrapAdd(table.PlayerCount(), -1), 0));
    // The record found by user id is cleared as well as the one at the chair.
    found->Clear();
}

void GameNotifyHandler::OnPlayerChanged(const uint8_t* body, size_t length)
{
    // The body needs only the user id, at offset 0.
    if (!BodyHolds(kPlayerChanged, length, 4))
        return;
    // Only a looker-on's record leaves: a seated player, the own one
    // included, keeps his seat.
    const int userId = WireReader(body, length).Int(0);
    // A user who is not a looker-on is logged when seated and dropped silently otherwise.
    if (!m_app.IsLookOnUser(userId)) {
        if (m_app.IsSeatedUser(userId))
            net::LogMessage("notification %u: user %d is seated, no looker-on; refused", static_cast<uint32_t>(kPlayerChanged),
                userId);
        return;
    }
    PlayerRecord* player = m_app.FindPlayer(userId);
    frame::GameFrameCalls* view = m_app.GetMainViewCalls();
    // Clearing the record is left to the view's OnLookerLeave, so with no main view the record
    // stays as it is.
    if (player && view)
        view->OnLookerLeave(*player);
}

void GameNotifyHandler::OnSeatPlayers(const uint8_t* body, size_t length)
{
    // The record count is at offset 8, and the records start at offset 64.
    constexpr size_t kCount = 8, kRecords = 64;
    // If LoadSeatPlayers fails, the view is not told and the tail is not read.
    if (!BodyHolds(kSeatPlayers, length, kRecords) || !m_app.LoadSeatPlayers(body, length))
        return;
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnRandomSeat();
    // The tail follows the records the server announced, as far as the
    // body holds them.
    const WireReader reader(body, length);
    // The tail starts at 64 plus kSize for each record counted. Because length - offset is
    // unsigned, it stays correct only while CountFitting keeps the records within the body.
    const size_t records = reader.CountFitting(kRecords, frame::VizeRidavuRecord::kSize, reader.Int(kCount),
        std::numeric_limits<size_t>::max());
    const size_t offset = kRecords + records * frame::VizeRidavuRecord::kSize;
    OnSeatPlayersTail(body + offset, length - offset);
}

void GameNotifyHandler::OnSeatPlayersTail(const uint8_t*, size_t) { }

void GameNotifyHandler::OnChairPlayers(const uint8_t* body, size_t length)
{
    // The view hears of a table change only when the application took the body.
    if (!m_app.LoadPlayersByChair(body, length))
        return;
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnTableChanged();
}

void GameNotifyHandler::OnPlayerScores(const uint8_t* body, size_t length)
{
    // At most one entry per record the application holds is read; a body that does not parse
    // changes nothing.
    const auto scores = frame::PlayerScoresNotice::Parse(body, length, kScoreEntriesMax);
    if (!scores)
        return;
    for (const frame::PlayerScoresNotice::Entry& entry : scores->entries) {
        // Entries for users without a record are skipped, and the rest still apply.
        PlayerRecord* player = m_app.FindPlayer(entry.userId);
        if (player == nullptr)
            continue;
        player->SetSilver(entry.silver);
        player->SetScore(entry.score);
        player->SetLevel(entry.level);
        player->SetLevelTitle(entry.levelTitle);
    }
}

void GameNotifyHandler::OnPlayerResult(const uint8_t* body, size_t length)
{
    // There is no length check here: the whole body goes to the application as received.
    m_app.UpdatePlayerResult(body, length);
}

void GameNotifyHandler::OnPlayerMoney(const uint8_t* body, size_t length)
{
    m_app.UpdatePlayerMoney(body, length);
}

void GameNotifyHandler::OnPlayerNames(const uint8_t* body, size_t length)
{
    m_app.SetPlayerNames(body, length);
}

void GameNotifyHandler::OnPlayerPortrait(const uint8_t* body, size_t length)
{
    // The views get the body only when the application accepted it, the table view before the
    // system pane.
    if (!m_app.SetPlayerPortrait(body, length))
        return;
    SendBody(m_app.GetTableView(), kEvtPortrait, body, length);
    SendBody(m_app.GetSystemPane(), kEvtPortrait, body, length);
}

void GameNotifyHandler::OnPlayerPrivilege(const uint8_t* body, size_t length)
{
    if (!m_app.SetPlayerPrivileged(body, length))
        return;
    SendBody(m_app.GetTableView(), kEvtPrivilege, body, length);
    SendBody(m_app.GetSystemPane(), kEvtPrivilege, body, length);
}

// ---- chat and texts ------------------------------------------------------------------

void GameNotifyHandler::OnPlayerCall(const uint8_t* body, size_t length)
{
    // Layout: caller at 0, called user at 16, 20 bytes.
    constexpr size_t kCalled = 16, kSize = 20;
    if (!BodyHolds(kPlayerCall, length, kSize))
        return;
    const WireReader reader(body, length);
    const int caller = reader.Int(0);
    const int called = reader.Int(kCalled);
    // A player the client holds no record of (gone, or not yet seen) still
    // gets the line, with an empty name.
    m_app.AddSystemChatLine(frame::FormatLine(" %s呼叫 <c=%d>%s\n", m_app.GetUserDisplayName(caller).c_str(), kCallColour,
        m_app.GetUserDisplayName(called).c_str()));
    // The sound plays only when the own user is the one called.
    if (called == m_app.GetUserId()) {
        if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
            view->PlayViewSound("SndAhoo");
    }
}

void GameNotifyHandler::OnChatText(const uint8_t* body, size_t length)
{
    // There is no length check; the body goes to the system pane as received, even when it is
    // empty.
    SendBody(m_app.GetSystemPane(), kEvtChatText, body, length);
}

void GameNotifyHandler::OnChatText2(const uint8_t* body, size_t length)
{
    SendBody(m_app.GetSystemPane(), kEvtChatText2, body, length);
}

void GameNotifyHandler::OnAdvertText(const uint8_t* body, size_t length)
{
    // The text starts at offset 32 and runs to its first zero.
    constexpr size_t kText = 32;
    if (!BodyHolds(kAdvertText, length, kText))
        return;
    // The application keeps the text, and the pane is sent a block copied from that stored string
    // rather than the body.
    m_app.SetAdvertText(BodyText(WireReader(body, length), kText));
    engine::EngineObject* pane = m_app.GetSystemPane();
    if (pane == nullptr)
        return;
    // The system pane takes the copy and frees it (FreeEventBlock).
    const std::string& text = m_app.GetAdvertText();
    uint8_t* copy = engine::AllocEventBlock(text.size() + 1);
    std::memcpy(copy, text.data(), text.size());
    pane->OnEvent(engine::EngineEvent(0, kEvtAdvertText, engine::ToWord(copy), text.size()));
}

void GameNotifyHandler::OnServerNotice(const uint8_t* body, size_t length)
{
    // The text starts at offset 8. An empty text shows no box; otherwise the box stays for 60
    // seconds.
    constexpr size_t kText = 8;
    if (!BodyHolds(kServerNotice, length, kText))
        return;
    const std::string text = BodyText(WireReader(body, length), kText);
    if (!text.empty())
        m_app.ShowNoticeBox(text, 60, kNoticeFlags, "");
}

void GameNotifyHandler::OnServerMessageBox(const uint8_t* body, size_t length)
{
    // Even one byte is enough; a body of only zeros gives an empty text and no box.
    if (!BodyHolds(kServerMessageBox, length, 1))
        return;
    // Only what a box shows of the text is kept: a text of any length costs
    // the box and the boxes waiting no more than a short one.
    const std::string text = platform::MessageBoxText(BodyTextView(WireReader(body, length), 0));
    if (text.empty())
        return;
    ServerBoxes& boxes = *m_serverBoxes;
    // With no box up, the text is shown at once and does not wait.
    if (!boxes.showing) {
        ShowServerBox(text);
        return;
    }
    // The box the player reads is not covered by the next one: the text
    // waits. A text already up or waiting is not shown twice, and when too
    // many wait the oldest waiting one gives way, so that a flood of boxes
    // ends in its latest few instead of a pile to click through.
    if (text == boxes.current || std::find(boxes.waiting.begin(), boxes.waiting.end(), text) != boxes.waiting.end())
        return;
    // When the queue is at kMaxWaitingServerBoxes, the oldest waiting text is logged and dropped
    // before the new one joins, so the queue's length never grows past the limit.
    if (boxes.waiting.size() >= kMaxWaitingServerBoxes) {
        net::LogMessage("server message box dropped for a later one: %s", boxes.waiting.front().c_str());
        boxes.waiting.pop_front();
    }
    boxes.waiting.push_back(text);
}

void GameNotifyHandler::ShowServerBox(const std::string& text)
{
    // The state is set before the box opens, so a callback that runs before OpenMessageBox returns
    // still finds it to clear.
    m_serverBoxes->showing = true;
    m_serverBoxes->current = text;
    // The main window's modal box: the table, its clock and the server's
    // later messages run on behind it. The caption is the program's name,
    // as for the system's default box.
    engine::COrbitVaneWnd* window = m_app.GetMainWindow();
    platform::Window* owner = window ? &window->GetWindow() : nullptr;
    // The handle is taken now, because the window may be gone by the time the answer comes.
    const platform::WindowHandle ownerHandle = owner ? owner->Handle() : 0;
    // The callback holds only a weak pointer: once the state is released it returns without
    // touching it or this.
    const std::weak_ptr<ServerBoxes> alive = m_serverBoxes;
    platform::OpenMessageBox(owner, text, m_app.GetGameName(), platform::kMbOk,
        [this, alive, ownerHandle](int answer) {
            const std::shared_ptr<ServerBoxes> boxes = alive.lock();
            if (!boxes)
                return;
            boxes->showing = false;
            boxes->current.clear();
            // 0 with the main window gone: it went with the box up, and
            // nothing more is shown. A box that could not be opened (0 as
            // well) gives the waiting ones their turn.
            if (answer == 0 && ownerHandle != 0 && !platform::IsWindow(ownerHandle))
                boxes->waiting.clear();
            if (boxes->waiting.empty())
                return;
            // The text is moved out and popped before it is shown, so the box that is up is never
            // also in the waiting queue.
            const std::string next = std::move(boxes->waiting.front());
            boxes->waiting.pop_front();
            // The next box opens from the answer of the previous one, so waiting texts are shown
            // one at a time, oldest first.
            ShowServerBox(next);
        });
}

void GameNotifyHandler::OnMatchPromotionWait(const uint8_t* body, size_t length)
{
    // The number of places is at offset 8, in a 12-byte body.
    constexpr size_t kNumber = 8, kSize = 12;
    if (!BodyHolds(kMatchPromotionWait, length, kSize))
        return;
    m_app.AddSystemChatLine(
        frame::FormatLine(" <z=qh系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n",
            WireReader(body, length).Int(kNumber)));
}

// The body is not read; the line is the same for any body.
void GameNotifyHandler::OnGameTimeout(const uint8_t*, size_t)
{
    m_app.AddSystemChatLine(" <z=qh系统通知>#r 游戏超时，本局结束!\r\n");
}

void GameNotifyHandler::OnTableMessage(const uint8_t* body, size_t length)
{
    if (!BodyHolds(kTableMessage, length, 4))
        return;
    // The first int goes to the lobby together with the main window's handle.
    m_app.PostToHall(kWmHallTableMsg, m_app.GetMainWindowHandle(), WireReader(body, length).Int(0));
}

// ---- ends of a table and warnings ----------------------------------------------------

void GameNotifyHandler::ShowPlayerEndNotice(uint32_t id, const char* format, const uint8_t* body, size_t length)
{
    // The user id is at offset 0, and the box stays for 5 seconds. A user without a record gives
    // whatever name GetUserName returns for that id.
    if (!BodyHolds(id, length, 4))
        return;
    const std::string name = m_app.GetUserName(WireReader(body, length).Int(0));
    m_app.ShowNoticeBox(frame::FormatLine(format, name.c_str()), 5, kNoticeFlags, "");
}

void GameNotifyHandler::OnSeatEmptyEnd(const uint8_t*, size_t)
{
    m_app.ShowNoticeBox("有玩家未入座，游戏结束。", 5, kNoticeFlags, "");
}

void GameNotifyHandler::OnSilverShortEnd(const uint8_t* body, size_t length)
{
    ShowPlayerEndNotice(kSilverShortEnd, "%s的银子不够了，这一桌游戏结束。", body, length);
}

void GameNotifyHandler::OnScoreShortEnd(const uint8_t* body, size_t length)
{
    ShowPlayerEndNotice(kScoreShortEnd, "%s的积分不够了，这一桌游戏结束。", body, length);
}

void GameNotifyHandler::OnScoreLimitEnd(const uint8_t* body, size_t length)
{
    ShowPlayerEndNotice(kScoreLimitEnd, "%s的积分超出限制，这一桌游戏结束。", body, length);
}

void GameNotifyHandler::OnPlayerRoundLimitEnd(const uint8_t* body, size_t length)
{
    // Layout: user id at 0, round limit at 12, 16 bytes. The box stays for 30 seconds.
    constexpr size_t kRounds = 12, kSize = 16;
    if (!BodyHolds(kPlayerRoundLimitEnd, length, kSize))
        return;
    const WireReader reader(body, length);
    const std::string name = m_app.GetUserName(reader.Int(0));
    m_app.ShowNoticeBox(frame::FormatLine("%s的总局数超出限制(%d局)，这一桌游戏结束。", name.c_str(), reader.Int(kRounds)), 30,
        kNoticeFlags, "");
}

void GameNotifyHandler::OnTableRoundLimitEnd(const uint8_t* body, size_t length)
{
    // The round limit is at offset 8, in a 12-byte body.
    constexpr size_t kRounds = 8, kSize = 12;
    if (!BodyHolds(kTableRoundLimitEnd, length, kSize))
        return;
    m_app.ShowNoticeBox(frame::FormatLine("这一桌的局数超出限制(%d局)，游戏结束。", WireReader(body, length).Int(kRounds)), 30,
        kNoticeFlags, "");
}

void GameNotifyHandler::OnOutsideOpenHours(const uint8_t* body, size_t length)
{
    const auto hours = frame::OpenHoursNotice::Parse(body, length);
    // A body that does not parse shows no box. A body with no periods still shows the first
    // sentence alone.
    if (!hours)
        return;
    std::string text = "已超出限定时间，不能继续游戏。";
    if (!hours->periods.empty())
        text += "下列时间段开放：\r\n\r\n";
    for (const frame::OpenHoursNotice::Period& period : hours->periods) {
        // Times are given as hours times 100 plus minutes: 930 gives 9 and 30, and 2200 gives 22
        // and 00, since %02d pads the minutes.
        text += frame::FormatLine("%d点%02d分 ~ %d点%02d分\r\n", period.start / 100, period.start % 100, period.end / 100,
            period.end % 100);
    }
    m_app.ShowNoticeBox(text, 60, kNoticeFlags, "");
}

void GameNotifyHandler::OnIdleRoundsWarning(const uint8_t* body, size_t length)
{
    constexpr size_t kChair = 4, kRounds = 8, kSize = 12;
    if (!BodyHolds(kIdleRoundsWarning, length, kSize))
        return;
    const WireReader reader(body, length);
    const int chair = reader.Int(kChair);
    // The warning shows only for the own user, seated as a player, and at his own chair within the
    // table.
    if (reader.Int(0) != m_app.GetUserId() || m_app.IsLookOn() || !IsChairAtTable(m_app, chair)
        || chair != m_app.GetChair())
        return;
    m_app.ShowNoticeBox(frame::FormatLine("您已经连续%d局未参与本桌游戏了，请您换张桌子！", reader.Int(kRounds)), 5,
        kNoticeFlags, "");
}

void GameNotifyHandler::OnExitRequest(const uint8_t* body, size_t length)
{
    // There is no length check; the view gets the whole body.
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->ShowQuitRequest(body, length);
}

void GameNotifyHandler::OnExitAnswer(const uint8_t* body, size_t length)
{
    // Layout: answering user at 0, asking user at 16, agreed flag at 20, 24 bytes.
    constexpr size_t kAsker = 16, kAgreed = 20, kSize = 24;
    if (!BodyHolds(kExitAnswer, length, kSize))
        return;
    const WireReader reader(body, length);
    const bool agreed = reader.Int(kAgreed) != 0;
    m_app.AddSystemChatLine(frame::FormatLine(" <c=%d>%s%s%s的退出请求 \r\n", kExitAnswerColour,
        m_app.GetUserName(reader.Int(0)).c_str(), agreed ? "答应" : "拒绝", m_app.GetUserName(reader.Int(kAsker)).c_str()));
    // A refusal resets the exit request's tick to 0; an agreement leaves it unchanged.
    if (!agreed) {
        if (GameState* state = m_app.GetGameState())
            state->SetExitRequestTick(0);
    }
}

void GameNotifyHandler::OnGameAborted(const uint8_t*, size_t)
{
    // The table is marked inactive and the wait text cleared before the connection closes.
    m_app.SetTableActive(false);
    m_app.ShowWaitText("", false);
    m_app.CloseConnection();
}

// ---- matches ---------------------------------------------------------------------------

void GameNotifyHandler::OnMatchTable(const uint8_t* body, size_t length)
{
    // A body that does not load changes nothing. The view hears of the next round before BeginGame
    // runs.
    if (!m_app.LoadMatchTable(body, length))
        return;
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnMatchNextRound();
    m_app.BeginGame();
}

void GameNotifyHandler::OnMatchRanking(const uint8_t* body, size_t length)
{
    frame::MatchRanking& ranking = m_app.GetMatchRanking();
    // The head must be present and load before any entry is read. Entries for users without a
    // match seat are skipped.
    if (!BodyHolds(kMatchRanking, length, frame::MatchRanking::kHeadSize) || !ranking.LoadNotification(body, length))
        return;
    for (size_t i = 0; i < ranking.Count(); ++i) {
        const frame::MatchRankingEntry entry = ranking.Entry(i);
        if (frame::MatchSeatRecord* seat = m_app.FindMatchSeat(entry.UserId())) {
            seat->SetMatchScore(entry.MatchScore());
            seat->SetSilver(entry.Silver());
            seat->SetRankingKey(entry.RankingKey());
        }
    }
    // The ranking is sorted once, after all entries are applied.
    m_app.SortMatchRanking();
}

void GameNotifyHandler::On211199(const uint8_t*, size_t)
{
    // The stage is set before the view is told, so OnMatchBegin already sees the finals stage.
    m_app.GetMatchStateBlock().SetStage(frame::MatchStateBlock::kStageFinals);
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnMatchBegin();
}

void GameNotifyHandler::On211190(const uint8_t* body, size_t length)
{
    // The stage is set first; then the system pane gets the body, and then the main view queues
    // it.
    m_app.GetMatchStateBlock().SetStage(frame::MatchStateBlock::kStageOver);
    SendBody(m_app.GetSystemPane(), kEvtMatchOver, body, length);
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->QueueMatchEnd(body, length);
}

void GameNotifyHandler::On211191(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->QueueMatchResult(body, length);
}

void GameNotifyHandler::On211220(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->ShowTablesRemaining(body, length);
}

void GameNotifyHandler::On211241(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->ShowMatchPlayer(body, length);
}

void GameNotifyHandler::On211201(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->ShowMatchSystemCancel(body, length);
}

// The id is accepted and its body is not read.
void GameNotifyHandler::Ignore(const uint8_t*, size_t) { }

void GameNotifyHandler::On211203(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnSignUpOk(body, length);
}

void GameNotifyHandler::On211204(const uint8_t* body, size_t length)
{
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->OnWithdrawn(body, length);
}

void GameNotifyHandler::ShowMatchRefusal(uint32_t id, const char* fallback, const uint8_t* body, size_t length)
{
    // The text starts at offset 16; an empty text is replaced by the fallback, so the board always
    // has something to show.
    constexpr size_t kText = 16;
    if (!BodyHolds(id, length, kText))
        return;
    std::string text = BodyText(WireReader(body, length), kText);
    if (text.empty())
        text = fallback;
    if (frame::GameFrameCalls* view = m_app.GetMainViewCalls())
        view->ShowSystemBoard(text, kBoardColour, kBoardSize);
}

void GameNotifyHandler::OnSignUpFailed(const uint8_t* body, size_t length)
{
    ShowMatchRefusal(kSignUpFailed, "报名失败,请重试!", body, length);
}

void GameNotifyHandler::OnWithdrawFailed(const uint8_t* body, size_t length)
{
    ShowMatchRefusal(kWithdrawFailed, "退赛失败,请重试!", body, length);
}

void GameNotifyHandler::On211242(const uint8_t* body, size_t length)
{
    // The body starts with the number of players signed up; the views
    // take the number itself, as they do from the match's enter reply.
    if (!BodyHolds(kMatchBoardEvent, length, 4))
        return;
    // The count is signed: a negative value is logged and dropped, while 0 is passed on.
    const int32_t signedUp = WireReader(body, length).Int(0);
    if (signedUp < 0) {
        net::LogMessage("notification %u: sign-up count %d; ignored", static_cast<uint32_t>(kMatchBoardEvent),
            signedUp);
        return;
    }
    // The table view and the system pane get only the number, not the body, in that order.
    m_app.SendToTableView(kEvtMatchBoard, signedUp);
    m_app.SendToSystemPane(kEvtMatchBoard, signedUp);
}

void GameNotifyHandler::On211243(const uint8_t* body, size_t length)
{
    // The text starts at offset 24; an empty text shows no board.
    constexpr size_t kText = 24;
    if (!BodyHolds(kMatchBoardText, length, kText))
        return;
    const std::string text = BodyText(WireReader(body, length), kText);
    frame::GameFrameCalls* view = m_app.GetMainViewCalls();
    if (view && !text.empty())
        view->ShowSystemBoard(text, kBoardColour, kBoardSize);
}

void GameNotifyHandler::OnMatchResult(const uint8_t* body, size_t length)
{
    constexpr size_t kText = 32;
    if (!BodyHolds(kMatchResult, length, kText))
        return;
    // The connection closes before the text is read, even when the text is empty.
    m_app.CloseConnection();
    const std::string text = BodyText(WireReader(body, length), kText);
    // "text|address"; without a '|' the whole text is the address.
    const size_t bar = text.find('|');
    const std::string boxText = bar == std::string::npos ? std::string() : text.substr(0, bar);
    const std::string link = bar == std::string::npos ? text : text.substr(bar + 1);
    m_app.ShowResultBox(boxText, link, true, 60, kNoticeFlags, "", "查看成绩", "退出");
}

void GameNotifyHandler::On211900(const uint8_t* body, size_t length)
{
    // The same body goes to the system pane first and then to the table view.
    SendBody(m_app.GetSystemPane(), kEvt211900, body, length);
    SendBody(m_app.GetTableView(), kEvt211900, body, length);
}

void GameNotifyHandler::On211920(const uint8_t* body, size_t length)
{
    // Only the table view gets this body, unchanged.
    SendBody(m_app.GetTableView(), kEvt211920, body, length);
}
