/*
 * Builds, draws and places one seat's player board for this game: the name plate, a score counter
 * and a silver number beside the name, a bomb badge, a low-cards lamp, a finish rank, a character
 * figure and a chat bubble. CreateBoard makes the parts once, and each may be null, so every later
 * method checks before using one. UpdatePlayer, ClearPlayer and ResetRound reset the parts as
 * chairs change and rounds begin. Redraw repaints the plate only when its look has changed. Parts
 * placed beside the name are moved while the plate is turned upright. The score counter and the
 * lamp animation report back through OnEvent.
 */
#include "game/FriendPlayerBoard.h"

#include "engine/controls/widgets/ImageNumber.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {

constexpr uint32_t kNamePen = 0x01CFFB;
constexpr uint32_t kMatchScorePen = 0xC7E0D0;
constexpr uint32_t kFigurePen = 255;
constexpr int kBadgeWidth = 80;
constexpr int kBadgeHeight = 30;
constexpr double kLampDepth = 52000;
constexpr double kRankDepth = 10000;
// The interval passed to the score counter's CountTo in AddScore.
constexpr uint32_t kCountInterval = 100;
// Property 50019 (the big card height) from which the animations stand
// further in.
constexpr int kTallCards = 132;

// Cuts toward zero, not down: -1.5 becomes -1.
int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

} // namespace

FriendPlayerBoard::FriendPlayerBoard(int seat, CardArea table)
    : CardPlayerBoard(seat, table)
{
}

// A finished score count places the score again, since its width may have changed. Score and
// bubble events are consumed here. The lamp's end hides the lamp and then still goes on to the
// base.
int FriendPlayerBoard::OnEvent(const engine::EngineEvent& event)
{
    switch (event.code) {
    case EVT_BOARD_SCORE_COUNTED:
        PlaceScore();
        return 1;
    case EVT_BOARD_BUBBLE_TIMER:
        m_chat.OnEvent(event);
        return 1;
    case EVT_BOARD_LAMP_END:
        if (m_lamp) {
            CancelActionsOf(m_lamp->GetId());
            m_lamp->Hide();
            m_lamp->Invalidate();
        }
        break;
    default:
        break;
    }
    return CardPlayerBoard::OnEvent(event);
}

// ---- creation -------------------------------------------------------------------

void FriendPlayerBoard::ShowChatBubble(std::string_view text)
{
    const CardArea area = GetTableArea();
    m_chat.SetSeat(GetSeat());
    m_chat.Show(text, { area.left, area.top, area.left + area.width, area.top + area.height });
}

// If the board canvas cannot be made, nothing else is created and every part stays null.
void FriendPlayerBoard::CreateBoard(int seat)
{
    SetSeat(seat);
    engine::CanvasObject* board = MakeBoardCanvas();
    if (!board)
        return;
    // The badge, the figure and the numbers sit just above the plate. The lamp takes its own fixed
    // depth.
    const double above = board->GetZ() + 0.1;

    m_badge = CreateCanvas(kBadgeWidth, kBadgeHeight, engine::kTransparentKey);
    if (m_badge) {
        m_badge->SetZ(above);
        m_badge->Hide();
        AttachToPlate(m_badge);
    }
    m_gameFigure = MakeFigureCanvas(above);

    engine::PictureDesc lamp;
    LookupPicture(&lamp, "警灯", 0);
    m_lamp = CreateSprite(lamp);
    if (m_lamp) {
        m_lamp->SetZ(kLampDepth);
        m_lamp->Hide();
    }
    m_chat.SetSeat(seat);
    m_chat.Create();

    // Match rooms draw the score with the match digit set and unit.
    const bool match = GetBoardRoom().match;
    m_score = MakeNumber(match ? "ScoreDigitMatch" : "digit_basescore", engine::kFontProportional, "分",
        match ? "ScoreUniteMatch" : "str_分", above);
    AttachToPlate(m_score);
    m_silver = MakeNumber("digit_basescore", engine::kFontProportional, "两", "str_两", above);
    AttachToPlate(m_silver);
    engine::ImageNumber* remain = MakeNumber("digit_restcard", 2, "张", "word_zhang", above);
    if (remain)
        remain->SetTopmost();
    SetRemainNumber(remain);
    SetStatusSprite(MakeStatusSprite());
    FinishBoard();
}

// ---- binding ----------------------------------------------------------------------

void FriendPlayerBoard::UpdatePlayer(int chair)
{
    // A chair of -1 changes nothing, and the base is not called.
    if (chair == -1)
        return;
    if (m_score) {
        m_score->StopCounting();
        m_score->SetValue(0);
        m_score->Hide();
    }
    if (m_badge)
        m_badge->Hide();
    CardPlayerBoard::UpdatePlayer(chair);
}

// Unlike UpdatePlayer, this keeps the score's value and only stops and hides it.
void FriendPlayerBoard::ClearPlayer()
{
    if (m_score) {
        m_score->StopCounting();
        m_score->Hide();
    }
    if (m_badge)
        m_badge->Hide();
    HideFinishRank();
    CardPlayerBoard::ClearPlayer();
}

void FriendPlayerBoard::ResetRound()
{
    SetActiveField(0);
    if (m_score) {
        m_score->StopCounting();
        m_score->SetValue(0);
        m_score->Hide();
    }
    if (engine::ImageNumber* remain = GetRemainNumber())
        remain->Hide();
    // Clearing the flag lets the low-cards alert and lamp fire again in the next round.
    m_alertShown = 0;
    HideReady();
    HideFinishRank();
    SetTeamMark(0);
    SetBombCount(0);
    Redraw();
}

// ---- drawing ----------------------------------------------------------------------

void FriendPlayerBoard::Redraw()
{
    engine::CanvasObject* board = GetBoardCanvas();
    if (GetChair() < 0 || !board)
        return;
    // The team mark adds 2 and hovering adds 1, so a marked, hovered plate uses frame 3.
    const int frame = (m_teamMark ? 2 : 0) + (IsHovered() ? 1 : 0);
    const int width = board->GetBufferWidth();
    const int height = board->GetBufferHeight();
    // AfterName and SetBombCount place things from this end of the name: 56 right of the canvas
    // centre.
    SetNameEnd(width / 2 + 56);
    const BoardPlayer player = GetBoardPlayer(GetChair());
    const BoardRoom room = GetBoardRoom();
    PlateLook look { board, width, height, frame, room.match, room.match && IsActive(),
        room.match ? player.matchScore : 0, ShortenName(player.name), GetCharacterImageName(player.figure, 1) };
    engine::PictureDesc plate;
    LookupPicture(&plate, "PlayerBoardSmall", frame);
    look.pictures[0] = plate.record;
    if (!look.portrait.empty()) {
        engine::PictureDesc face;
        LookupPicture(&face, look.portrait, 0);
        look.pictures[1] = face.record;
    }
    engine::PictureDesc plaque;
    if (room.match) {
        LookupPicture(&plaque, "Player_MatchScore", IsActive());
        look.pictures[2] = plaque.record;
    }
    // The whole look is compared (pictures, frame, name, match score), so an unchanged plate is
    // not repainted.
    if (m_drawnPlate != look) {
        DrawPlate(frame, kNamePen);
        board->SetFont(14, 400, "宋体");
        if (room.match) {
            board->DrawTextCentred(width / 2, 11, look.name);
            board->BlitPicture(plaque, (width - plaque.width) / 2, height - plaque.height - 3, -1, -1, 0.0, 1.0);
            char text[32];
            std::snprintf(text, sizeof text, "积分:%d", player.matchScore);
            board->SetPen(kMatchScorePen, 1.0);
            board->SetFont(12, 400, "宋体");
            board->DrawTextCentred(width / 2, height - plaque.height / 2 - 3, text);
        } else {
            board->DrawTextCentred(width / 2, height / 2, look.name);
        }
        board->Invalidate();
        m_drawnPlate = std::move(look);
    }
    // In silver rooms the silver number is shown and placed again on every redraw.
    if (room.silver && m_silver) {
        m_silver->Show();
        PlaceSilver();
    }
}

void FriendPlayerBoard::SetTeamMark(int flag)
{
    if (flag == m_teamMark)
        return;
    m_teamMark = flag;
    Redraw();
}

// ---- placing ----------------------------------------------------------------------

void FriendPlayerBoard::PlaceBoard()
{
    // The figure stands inside the plate on the table side: seat 0 above the bottom plate, 1 right
    // of the left, 2 below the top and 3 left of the right, each moved in by half its own size.
    PlaceBoardCanvas(false);
    if (m_gameFigure) {
        const CardArea a = GetTableArea();
        const int half = PlateHeight() / 2;
        const double fw = m_gameFigure->GetWidth();
        const double fh = m_gameFigure->GetHeight();
        switch (GetSeat()) {
        case 0:
            m_gameFigure->MoveTo(a.left + a.width / 2, a.top + a.height - 2 * half - fh / 2);
            break;
        case 1:
            m_gameFigure->MoveTo(a.left + 2 * half - 1 + fw / 2, a.top + a.height / 2);
            break;
        case 2:
            m_gameFigure->MoveTo(a.left + a.width / 2, a.top + 2 * half + fh / 2);
            break;
        case 3:
            m_gameFigure->MoveTo(a.left + a.width - 2 * half - fw / 2, a.top + a.height / 2);
            break;
        default:
            break;
        }
        m_gameFigure->Invalidate();
    }
    LayoutParts();
    // A rank already showing is put up again with the same frame, so it follows the new table
    // area.
    if (m_rank && m_rank->IsShown())
        ShowFinishRank(m_rank->GetFrame());
    if (GetChair() >= 0 && GetBoardRoom().silver)
        PlaceSilver();
}

void FriendPlayerBoard::LayoutParts()
{
    engine::SpriteObject* animation = GetAnimationSprite();
    if (!animation)
        return;
    const CardArea a = GetTableArea();
    // With a big card height of at least kTallCards, the animation stands 222 in from the edge;
    // otherwise 200.
    const int k = GetIntProperty(50019) >= kTallCards ? 222 : 200;
    const bool figure = IsCharacterFigureShown();
    switch (GetSeat()) {
    case 0:
        // At seat 0 with the figure shown, the animation moves 127 right and above the plate
        // instead.
        if (figure)
            animation->MoveTo(a.left + a.width / 2 + 127, a.top + a.height - PlateHeight() - 135);
        else
            animation->MoveTo(a.left + a.width / 2, a.top + a.height - k);
        break;
    case 1:
        animation->MoveTo(a.left + k, a.top + a.height / 2);
        break;
    case 2:
        animation->MoveTo(a.left + a.width / 2 + (figure ? 127 : 0), a.top + k);
        break;
    case 3:
        animation->MoveTo(a.left + a.width - k, a.top + a.height / 2);
        break;
    default:
        break;
    }
    animation->Invalidate();
}

CardPoint FriendPlayerBoard::GetClockPosition(int mode) const
{
    const CardArea a = GetTableArea();
    auto* self = const_cast<FriendPlayerBoard*>(this);
    // `p` is the sum of two properties and sets how far in the clock stands. The const_cast lets a
    // const method read them.
    const int p = self->GetIntProperty(50019) + self->GetIntProperty(50016);
    const BoardRoom room = GetBoardRoom();
    const int seat = GetSeat();
    if (seat == 0) {
        // Seat 0's offset from the centre: 0 when looking on; -120 with status bit 0x10; -80 with
        // bit 0x40 or mode 1; -200 for any other non-zero mode; otherwise -160. So mode 2 with no
        // bits set puts the clock 200 left of centre.
        int dx = -160;
        if (room.lookOn)
            dx = 0;
        else if (room.status & 0x10)
            dx = -120;
        else if ((room.status & 0x40) || mode == 1)
            dx = -80;
        else if (mode != 0)
            dx = -200;
        return {a.left + a.width / 2 + dx, a.top + a.height - p - 48};
    }
    // In a three-chair room seat 2 takes the right side. Any seat not matched here falls back to
    // the board's own position.
    if (room.chairs == 4 || room.chairs == 3) {
        if (seat == 1)
            return {a.left + p + 30, a.top + a.height / 2};
        if (seat == 2 && room.chairs == 4)
            return {a.left + a.width / 2, a.top + p + 30};
        if ((seat == 3 && room.chairs == 4) || (seat == 2 && room.chairs == 3))
            return {a.left + a.width - p - 30, a.top + a.height / 2};
    }
    return {a.left + Trunc(GetX()), a.top + Trunc(GetY())};
}

// With the angle at 0, the plate's position and sizes are measured as if it were not rotated. The
// angle is restored after the parts are moved.
template <typename Place>
void FriendPlayerBoard::WithPlateUpright(Place place)
{
    const double angle = GetAngle();
    RotateTo(0);
    place();
    RotateTo(angle);
    // The parts' new places show from the next frame on.
    Invalidate();
}

// Returns the centre x of a number whose left edge sits 10 past the name end. For example: plate
// centre 200, plate width 160, name end 136 and number width 40 give 120 + 20 + 136 + 10 = 286.
int FriendPlayerBoard::AfterName(double numberWidth) const
{
    const double left = GetX() - PlateWidth() / 2.0;
    return Trunc(left + numberWidth / 2 + GetNameEnd() + 10);
}

void FriendPlayerBoard::PlaceScore()
{
    if (!m_score)
        return;
    WithPlateUpright([this] {
        const double y = GetY();
        const int cx = AfterName(m_score->GetWidth());
        m_score->MoveTo(cx, y);
        m_score->Invalidate();
        if (m_badge) {
            // The badge follows the score's right edge when the score shows, and the score's
            // centre otherwise.
            const int edge = m_score->IsShown() ? Trunc(cx + m_score->GetWidth() / 2) : cx;
            m_badge->MoveTo(edge + m_badge->GetWidth() / 2, y);
            m_badge->Invalidate();
        }
    });
}

void FriendPlayerBoard::PlaceSilver()
{
    if (!m_silver)
        return;
    // The silver value is read from the chair's record first. Both PlaceScore and PlaceSilver move
    // the badge, so the later call sets where it ends up.
    m_silver->SetValue(GetChair() >= 0 ? GetBoardPlayer(GetChair()).silver : 0);
    WithPlateUpright([this] {
        const double y = GetY();
        const int cx = AfterName(m_silver->GetWidth());
        m_silver->MoveTo(cx, y);
        m_silver->Invalidate();
        if (m_badge) {
            const double right = cx + m_silver->GetWidth() / 2;
            m_badge->MoveTo(right + m_badge->GetWidth() / 2 + 10, y);
            m_badge->Invalidate();
        }
    });
}

// ---- the round's marks ------------------------------------------------------------

void FriendPlayerBoard::AddScore(int amount)
{
    // An amount of zero does nothing, not even show the score.
    if (amount == 0 || !m_score)
        return;
    m_score->Show();
    m_score->StopCounting();
    const int target = m_score->GetValue() + amount;
    // A replay jumps straight to the total, with no counting and no counted event.
    if (GetBoardRoom().replay) {
        m_score->SetValue(target);
        PlaceScore();
        return;
    }
    const engine::EngineEvent done(GetId(), EVT_BOARD_SCORE_COUNTED);
    // The step is amount/5+1, truncated. For example, 12 gives 3 and -12 gives -1. When the count
    // finishes, the event returns through OnEvent to PlaceScore.
    m_score->CountTo(target, amount / 5 + 1, kCountInterval, &done);
    PlaceScore();
}

void FriendPlayerBoard::SetBombCount(int count)
{
    if (!m_badge)
        return;
    // A count of 0 hides the badge and leaves its old drawing in place.
    if (count == 0) {
        m_badge->Hide();
        m_badge->Invalidate();
        return;
    }
    m_badge->Clear();
    engine::PictureDesc bomb;
    LookupPicture(&bomb, "炸弹图标", 0);
    m_badge->BlitPicture(bomb, 0, 0, 50, 30, 0.0, 1.0);
    const std::string text = std::to_string(count);
    if (auto* pen = dynamic_cast<engine::ImageFont*>(FindObjectByName("DigitPen"))) {
        pen->DrawText(*m_badge, 45, 7, text, engine::kDrawFromLeft);
    } else {
        // Without the table's digit font the count is written plainly.
        m_badge->SetPen(0xffffff, 1.0);
        m_badge->SetFont(16, 700, "宋体");
        m_badge->DrawText(47, 7, text);
    }
    m_badge->Show();
    m_badge->Invalidate();
    // When the silver number shows, the badge goes after it; otherwise it goes 40 past the name
    // end.
    if (m_silver && m_silver->IsShown()) {
        PlaceSilver();
        return;
    }
    WithPlateUpright([this] {
        const double left = GetX() - PlateWidth() / 2.0;
        m_badge->MoveTo(Trunc(left + GetNameEnd() + 40), GetY());
        m_badge->Invalidate();
    });
}

void FriendPlayerBoard::GetBombBadgePosition(double* x, double* y) const
{
    // A null pointer is skipped, and without a badge both values are 0.
    if (x)
        *x = m_badge ? m_badge->GetX() : 0;
    if (y)
        *y = m_badge ? m_badge->GetY() : 0;
}

void FriendPlayerBoard::MoveRemainCards(int x, int y)
{
    engine::ImageNumber* remain = GetRemainNumber();
    if (!remain)
        return;
    remain->MoveTo(x, y);
    const int value = remain->GetValue();
    // The number is always moved, but it shows only for 1 to kFewCards cards and not while
    // dealing.
    if (value > kFewCards || value < 1 || IsDealing()) {
        remain->Hide();
        remain->Invalidate();
        return;
    }
    remain->Show();
    remain->Invalidate();
    if (m_alertShown)
        return;
    // The alert is marked before the lamp is checked, so the sound plays once per round even when
    // there is no lamp.
    m_alertShown = 1;
    PlayBoardSound("alert");
    if (!m_lamp)
        return;
    m_lamp->MoveTo(x + 8, y + 8);
    m_lamp->Show();
    m_lamp->Invalidate();
    // The lamp animates only with a valid picture. Its end event hides it through OnEvent. Without
    // one it stays shown.
    if (m_lamp->GetPicture() && m_lamp->GetPicture()->IsValid()) {
        const engine::EngineEvent done(GetId(), EVT_BOARD_LAMP_END);
        PlayFrames(m_lamp, 1, -1, 0, 0, &done);
    }
}

void FriendPlayerBoard::ShowFinishRank(int frame)
{
    engine::PictureDesc desc;
    LookupPicture(&desc, "rank", frame);
    // The rank sprite is made on first use; after that only its picture is swapped.
    if (!m_rank) {
        m_rank = CreateSprite(desc);
        if (!m_rank)
            return;
        m_rank->SetTopmost();
        m_rank->SetZ(kRankDepth);
    } else {
        m_rank->SetPicture(desc, true);
    }
    const CardArea a = GetTableArea();
    const bool three = GetBoardRoom().chairs == 3;
    // The rank stands 200 in from the edge in three-chair rooms and 90 in other rooms.
    const int in = three ? 200 : 90;
    switch (GetSeat()) {
    case 0:
        m_rank->MoveTo(a.left + a.width / 2, a.top + a.height - in);
        break;
    case 1:
        m_rank->MoveTo(a.left + in, a.top + a.height / 2);
        break;
    case 2:
        if (three)
            m_rank->MoveTo(a.left + a.width - in, a.top + a.height / 2);
        else
            m_rank->MoveTo(a.left + a.width / 2, a.top + in);
        break;
    case 3:
        if (!three)
            m_rank->MoveTo(a.left + a.width - in, a.top + a.height / 2);
        break;
    default:
        break;
    }
    m_rank->Show();
    m_rank->Invalidate();
}

void FriendPlayerBoard::HideFinishRank()
{
    if (m_rank) {
        m_rank->Hide();
        m_rank->Invalidate();
    }
}

// ---- character figure -----------------------------------------------------------------

void FriendPlayerBoard::RefreshCharacterFigure()
{
    if (!m_gameFigure || GetChair() < 0)
        return;
    const int figure = GetBoardPlayer(GetChair()).figure;
    // Figure values 0 and 1 leave the canvas as it was, neither cleared nor shown.
    if (figure == 0 || figure == 1)
        return;
    m_gameFigure->Clear();
    engine::PictureDesc desc;
    LookupPicture(&desc, GetCharacterImageName(figure, 3), 0);
    m_gameFigure->BlitPicture(desc, 0, 0, -1, -1, 0.0, 1.0);
    m_gameFigure->SetPen(kFigurePen, 1.0);
    m_gameFigure->Show();
    m_gameFigure->Invalidate();
}

void FriendPlayerBoard::HideCharacterFigure()
{
    if (m_gameFigure) {
        m_gameFigure->Hide();
        m_gameFigure->Invalidate();
    }
}

bool FriendPlayerBoard::IsCharacterFigureShown() const
{
    return m_gameFigure && m_gameFigure->IsShown();
}

} // namespace game
