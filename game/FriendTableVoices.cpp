// The table's sound and what players say: effects and background music by
// the player's settings, the chair's voice naming each play and pass,
// quick-chat phrases spoken and shown in the speaker's board bubble; the
// chat lines at the seats go to the seat chat part.

#include "engine/modules/MusicModule.h"
#include "engine/text/GbkCut.h"
#include "frame/core/FrameRecords.h"
#include "frame/ui/FaceTables.h"
#include "game/FriendGameApp.h"
#include "game/FriendGameData.h"
#include "game/FriendPlayerBoard.h"
#include "game/FriendTableView.h"
#include "table/Cards.h"
#include "table/Random.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* kMusic = "default";
constexpr int kMusicLoops = 10000;
constexpr int kChatLineKind = 8;

// The rank's number, 2 to 14.
int CardNumber(int id)
{
    return table::CallCardFace(id) + 1;
}

} // namespace

// ---- naming -----------------------------------------------------------------------------------

std::string VoicePrefix(int voiceWord)
{
    return voiceWord != 0 ? "woman_" : "man_";
}

std::string PlayVoiceSuffix(const table::PlayRecord& play, bool trickOpen, int bombDraw)
{
    const int id = play.cards[0];
    const int face = id >= 0 ? id % table::kFacesPerDeck : -1;
    const bool joker = id >= 0 && table::CallCardSuit(id) == table::kJokerSuit;
    const std::string n = id >= 0 && !joker ? std::to_string(CardNumber(id)) : std::string();
    switch (play.type) {
    case table::CT_SINGLE:
        if (face == table::kSmallJokerFace)
            return "小王";
        if (face == table::kBigJokerFace)
            return "大王";
        return n.empty() ? "" : "单" + n;
    case table::CT_PAIR:
        if (face == table::kSmallJokerFace)
            return "对小王";
        if (face == table::kBigJokerFace)
            return "对大王";
        return n.empty() ? "" : "对" + n;
    case table::CT_TRIPLE:
        return n.empty() ? "" : "三个" + n;
    case table::CT_STRAIGHT:
        return "顺子";
    case table::CT_PAIR_RUN:
        return "连对";
    case table::CT_BOMB:
        return trickOpen ? "炸1" : "炸" + std::to_string(std::clamp(bombDraw, 0, 1) + 2);
    case table::CT_FOUR_JOKERS:
        return "炸2";
    default:
        return "";
    }
}

std::string CutChatVoiceText(std::string_view text)
{
    const size_t mark = text.find('>');
    std::string_view cut = mark == std::string_view::npos ? text : text.substr(mark + 1);
    // The line ends with a closing pair ("\r\n"); a shorter text has none.
    // A line without it loses a character instead, never half of one.
    if (cut.size() >= 2)
        cut = cut.substr(0, engine::GbkCutLength(cut, cut.size() - 2));
    return std::string(cut);
}

// ---- sound ------------------------------------------------------------------------------------

// The music is a MIDI song (channel 0) or a sampled loop on its own channel.
bool FriendTableView::IsMusicPlaying()
{
    const auto* music = dynamic_cast<engine::MusicModule*>(GetMusicModule());
    if (!music)
        return false;
    return music->IsPlaying(0) != 0 || (m_musicChannel != 0 && music->IsPlaying(m_musicChannel) != 0);
}

void FriendTableView::ApplySoundSettings()
{
    auto* app = dynamic_cast<FriendGameApp*>(GetApp());
    if (!app) {
        CardTableView::ApplySoundSettings();
        return;
    }
    const bool effects = app->Settings().soundEffect != 0;
    const bool music = app->Settings().music != 0;
    SetMute(effects ? 0 : 1);
    if (music && IsMusicPlaying())
        return;
    // The music plays through the effects' mute: it is lifted for the call.
    if (!effects)
        SetMute(0);
    if (music) {
        m_musicChannel = static_cast<uint32_t>(std::max(PlaySound(kMusic, kMusicLoops, nullptr), 0));
    } else {
        UnloadSound(kMusic);
        m_musicChannel = 0;
    }
    if (!effects)
        SetMute(1);
}

bool FriendTableView::IsDialectMuted() const
{
    const auto* app = dynamic_cast<const FriendGameApp*>(GetApp());
    return app && app->IsDialectMuted();
}

std::string FriendTableView::ChairVoicePrefix(int chair) const
{
    const CardGameApp* app = GetApp();
    const frame::PlayerRecord* player = app ? app->GetSeatPlayer(chair) : nullptr;
    return VoicePrefix(player ? player->Word68() : 0);
}

// The card layer has sounded the play's effect and taken it as the last
// play; the table state still holds the play before it.
void FriendTableView::PlayPlayVoice(int chair, const table::PlayRecord& play)
{
    if (IsDialectMuted())
        return;
    const FriendGameData* data = GetGameData();
    const bool open = (data ? data->GetTableState().lastPlayChair : GetLastPlayChair()) == -1;
    const int draw = play.type == table::CT_BOMB && !open ? table::RandomBelow(2) : 0;
    const std::string suffix = PlayVoiceSuffix(play, open, draw);
    if (!suffix.empty())
        PlayTableSound(ChairVoicePrefix(chair) + suffix);
}

void FriendTableView::PlayPassVoice(int chair)
{
    if (!IsDialectMuted())
        PlayTableSound(ChairVoicePrefix(chair) + "过" + std::to_string(table::RandomBelow(3) + 1));
}

// ---- chat -------------------------------------------------------------------------------------

void FriendTableView::OnTableChatLine(const TableChatLine& chat)
{
    CardGameApp* app = GetApp();
    if (!app || chat.kind != kChatLineKind)
        return;
    const int user = chat.userId;
    const frame::PlayerRecord* sender = app->FindPlayer(user);
    if (!sender || app->IsLookOnUser(user))
        return;
    const int chair = app->GetUserChair(user);
    const std::string text = CutChatVoiceText(chat.text);
    if (text.empty())
        return;
    const auto phrases = frame::QuickChatPhrases();
    if (std::find(phrases.begin(), phrases.end(), text) != phrases.end()) {
        PlayTableSound(VoicePrefix(sender->Word68()) + "chat_" + text);
    }
    if (FriendPlayerBoard* board = GetGameChairBoard(chair))
        board->ShowChatBubble(text);
}

// ---- chat at the seats (the seat chat part) --------------------------------------------------

const engine::EngineObject* FriendTableView::BoardPlate(int position) const
{
    const CardPlayerBoard* board = GetPlayerBoard(position);
    return board ? board->GetBoardCanvas() : nullptr;
}

void FriendTableView::ShowChatLine(const SeatChatLine& chat)
{
    const int position = ChairToView(chat.chair);
    if (m_seatChat.TakeLine(position, chat.text))
        ShowSeatText(position);
    else
        m_seatChat.ShowSeatEmoticonAt(position, chat.text, EmoticonPosition(position));
}

void FriendTableView::ShowSeatText(int position)
{
    CreateSeatChat(position);
    const CardArea a = TableArea();
    PlaceSeatChat(position, a.width, a.height);
    m_seatChat.ShowSeatText(position);
}

void FriendTableView::CreateSeatChat(int position)
{
    m_seatChat.CreateSeatChat(position);
}

// The bubble stands toward the table's middle from the seat, clear of the
// seat's board and cards; its text sits inside it, lower in the top seat's
// bubble, whose tail points up.
void FriendTableView::PlaceSeatChat(int position, int width, int height)
{
    engine::CanvasObject* bubble = m_seatChat.Bubble(position);
    engine::CanvasObject* text = m_seatChat.TextCanvas(position);
    if (!bubble || !text)
        return;
    CardTableHost& host = TableHost();
    const int e = host.ViewProperty(kPropBigCardHeight);
    const int f = host.ViewProperty(kPropSmallCardHeight);
    const int g = host.ViewProperty(kPropSmallBoardHeight);
    const int h = host.ViewProperty(kPropBigCardWidth);
    const double bw = bubble->GetWidth();
    const double bh = bubble->GetHeight();
    double x = 0;
    double y = 0;
    switch (position) {
    case 0:
        x = (width + h) / 2;
        y = height - g - e - 8 - bh / 2 - 60;
        break;
    case 1:
        x = g + f + 8 + bw / 2 + 60;
        y = height / 2 - h / 4;
        break;
    case 2:
        x = width / 2;
        y = g + f + 8 + bh / 2 + 60;
        break;
    default:
        x = width - g - f - 8 - bw / 2 - 60;
        y = height / 2 - h / 4;
        break;
    }
    const CardArea area = TableArea();
    bubble->MoveTo(area.left + x, area.top + y);
    const double l = bubble->GetLeft();
    const double t = bubble->GetTop() + (position == 2 ? 45 : 20);
    text->MoveTo((2 * l + 185) / 2, (2 * t + 81) / 2);
}

void FriendTableView::ShowSeatEmoticon(int chair, std::string_view code)
{
    if (chair < 0 || chair >= kGameSeats)
        return;
    const int position = ChairToView(chair);
    m_seatChat.ShowSeatEmoticonAt(position, code, EmoticonPosition(position));
}

// From the centre of the seat's board (the table's middle without one)
// toward the table's middle.
CardPoint FriendTableView::EmoticonPosition(int position) const
{
    const CardArea area = TableArea();
    const double w = area.width;
    const double h = area.height;
    const engine::EngineObject* plate = BoardPlate(position);
    const double x = plate ? plate->GetX() : area.left + w / 2;
    const double y = plate ? plate->GetY() : area.top + h / 2;
    switch (position) {
    case 0: return { static_cast<int>(x), static_cast<int>(y - 0.35 * h) };
    case 1: return { static_cast<int>(x + 0.3 * w), static_cast<int>(y) };
    case 2: return { static_cast<int>(x), static_cast<int>(y + 0.3 * h) };
    default: return { static_cast<int>(x - 0.3 * w), static_cast<int>(y) };
    }
}

} // namespace game
