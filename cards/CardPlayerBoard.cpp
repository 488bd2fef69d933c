/*
 * Builds one seat's board and keeps it in step with the chair bound to it. The board is a canvas
 * plate showing the player's portrait and name, plus a figure canvas, a status sprite, a
 * remaining-cards number and an animation sprite that is made on first use. CreateBoard, run from
 * OnCreate, must come first: it sets the plate and the parts that later calls test for null.
 * UpdatePlayer binds a chair, redraws, subscribes the plate's mouse events and shows the board.
 * ClearPlayer sets m_chair back to -1, which turns Redraw, UpdateCharacterFigure and
 * ShowRankOrHide into no-ops. Placement reads the table rectangle and the chair count to put the
 * plate, figure and animation by seat.
 */
#include "cards/CardPlayerBoard.h"

#include "engine/controls/widgets/ImageNumber.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/RectObject.h"
#include "engine/objects/SpriteObject.h"
#include "engine/text/GbkCut.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cards {

namespace {

constexpr uint32_t kBoardWhite = 0xffffff;
constexpr uint32_t kCardNamePen = 0x00FAE5;
// Base depth of the plate; the figure, status sprite and number are made a few tenths above it
// (for example seat 0's figure at 1000.8).
constexpr double kBoardDepth = 1000;
constexpr double kAnimationDepth = 10000;
// Link of the parts that ride on the plate: they move, turn and redraw
// with it and hide while it is hidden, but a part hidden on its own stays
// hidden when the plate shows again, and each keeps its own depth.
constexpr uint32_t kRideLink = engine::kLinkRotate | engine::kLinkInvalidate | engine::kLinkMove
    | engine::kLinkHideWithParent;
// Names of up to 9 bytes are kept whole; longer ones keep at most kNameKeep bytes and gain "..",
// so the result never exceeds 10 bytes.
constexpr int kNameLimit = 9;
constexpr int kNameKeep = 8;

// Exchanges the columns x and width - 1 - x of every row, colour and
// alpha.
void MirrorCanvas(engine::CanvasObject& canvas)
{
    // A canvas without a pixel buffer is left as it is and is not marked changed.
    uint8_t* pixels = canvas.GetPixels();
    if (!pixels)
        return;
    const int w = canvas.GetBufferWidth();
    const int h = canvas.GetBufferHeight();
    for (int y = 0; y < h; ++y) {
        // Rows are read as tightly packed 4-byte pixels, so the stride is the buffer width times
        // 4.
        uint8_t* row = pixels + static_cast<size_t>(y) * w * 4;
        // Only the left half is walked, because each swap moves two columns; walking the whole
        // width would swap every pair back. With w = 5, columns 0↔4 and 1↔3 swap and column 2
        // stays put.
        for (int x = 0; x < w / 2; ++x)
            std::swap_ranges(row + x * 4, row + x * 4 + 4, row + (w - 1 - x) * 4);
    }
    // An empty clear tells the canvas its pixels changed.
    canvas.ClearRect(0, 0, 0, 0);
}

int TruncateToInt(double value)
{
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::trunc(value));
}

} // namespace

std::string ShortenBoardName(std::string_view name)
{
    // A 9-byte name comes back unchanged; a 12-byte name is cut and gets "..".
    if (name.size() <= static_cast<size_t>(kNameLimit))
        return std::string(name);
    // Eight bytes may end inside a double-byte character: cut before it.
    std::string out(name.substr(0, engine::GbkCutLength(name, kNameKeep)));
    out += "..";
    return out;
}

// Only stores the seat and table rectangle; the parts are built later, in OnCreate.
CardPlayerBoard::CardPlayerBoard(int seat, CardArea table)
    : m_seat(seat)
    , m_table(table)
{
}

int CardPlayerBoard::OnCreate()
{
    CreateBoard(m_seat);
    return 0;
}

int CardPlayerBoard::OnEvent(const engine::EngineEvent& event)
{
    if (event.code == EVT_BOARD_MOUSE_ENTER || event.code == EVT_BOARD_MOUSE_LEAVE) {
        // Remembers hover so that Redraw picks the hover frame; the event still goes on to the
        // base class.
        m_hover = event.code == EVT_BOARD_MOUSE_ENTER ? 1 : 0;
        Redraw();
    }
    return BoundObject::OnEvent(event);
}

// ---- parts -------------------------------------------------------------------

engine::CanvasObject* CardPlayerBoard::MakeBoardCanvas()
{
    // The plate's size comes from frame 0 of its picture and is kept for placing and drawing;
    // m_plateHeight drives every seat offset.
    engine::PictureDesc plate;
    LookupPicture(&plate, "PlayerBoardSmall", 0);
    m_plateWidth = plate.width;
    m_plateHeight = plate.height;
    // The max with 1 keeps the canvas at least 1×1 even if the picture lookup gave a zero size.
    m_board = CreateCanvas(std::max(plate.width, 1), std::max(plate.height, 1), engine::kTransparentKey);
    if (m_board) {
        // Parts made below take their depth from the plate's.
        m_board->SetZ(kBoardDepth);
        // The plate starts hidden; it is placed and drawn only once a chair is bound.
        m_board->Hide();
    }
    return m_board;
}

engine::CanvasObject* CardPlayerBoard::MakeFigureCanvas(double depth)
{
    // The figure has a fixed 135×270 size and is not attached to the plate, so
    // PlaceCharacterFigure must position it on its own.
    engine::CanvasObject* figure = CreateCanvas(kCharacterFigureWidth, kCharacterFigureHeight, engine::kTransparentKey);
    if (figure) {
        figure->SetZ(depth);
        figure->RotateTo(0);
        figure->Hide();
    }
    return figure;
}

engine::SpriteObject* CardPlayerBoard::MakeStatusSprite()
{
    // Without a plate there is no position or depth to take, so no sprite is made.
    if (!m_board)
        return nullptr;
    engine::PictureDesc desc;
    LookupPicture(&desc, "animation_AutoPlay", 0);
    engine::SpriteObject* sprite = CreateSprite(desc);
    if (!sprite)
        return nullptr;
    // Sits 40 right of the plate's left edge and 3 below its Y, just above the plate in depth, and
    // then rides on it.
    sprite->MoveTo(m_board->GetLeft() + 40, m_board->GetY() + 3);
    sprite->SetZ(m_board->GetZ() + 0.1);
    sprite->Hide();
    AttachToPlate(sprite);
    return sprite;
}

void CardPlayerBoard::AttachToPlate(engine::EngineObject* part)
{
    if (m_board && part)
        m_board->AddChild(part, kRideLink);
}

engine::ImageNumber* CardPlayerBoard::MakeNumber(std::string_view digits, uint32_t flags, std::string_view suffix,
    std::string_view suffixPicture, double depth)
{
    // The number is registered with the object module, which holds it; the board keeps only a
    // pointer.
    auto* number = static_cast<engine::ImageNumber*>(RegisterObject(std::make_unique<engine::ImageNumber>()));
    if (!number)
        return nullptr;
    number->CreateDigits(digits, flags);
    // Scores fall below zero: a digit sheet with an eleventh frame gives
    // the minus sign.
    engine::PictureDesc minus;
    // The minus glyph is added only when the sheet actually has a record at frame 10, its eleventh
    // frame.
    if (LookupPicture(&minus, digits, 10)->record && minus.frame == 10)
        number->AddGlyph("-", minus);
    engine::PictureDesc glyph;
    LookupPicture(&glyph, suffixPicture, 0);
    number->AddGlyph(suffix, glyph);
    number->SetSuffix(suffix);
    number->SetZ(depth);
    // Starts at 0 and hidden: SetRemainCards sets the value, and MoveRemainCards shows the number.
    number->SetValue(0);
    number->Hide();
    return number;
}

void CardPlayerBoard::FinishBoard()
{
    if (!m_board)
        return;
    m_board->SetTopmost();
    // The depth is set again after SetTopmost, to the same 1000 that MakeBoardCanvas gave.
    m_board->SetZ(kBoardDepth);
    m_board->SetPen(kBoardWhite, 1.0);
    // The plate answers the mouse (hover, details, the player menu).
    m_board->SetInputEnabled(true);
    // Binds the plate to this object; the header notes that the plate is owned through this link.
    Bind(m_board, engine::LINK_STANDARD);
    char name[32];
    // The object name carries the seat number, and snprintf keeps it within 32 bytes.
    std::snprintf(name, sizeof name, "玩家姓名板%d", m_seat);
    SetName(name);
}

void CardPlayerBoard::CreateBoard(int seat)
{
    // Storing the seat here lets CreateBoard build the board for a seat other than the one given
    // to the constructor.
    m_seat = seat;
    // With no plate, no other part is made and every part pointer stays null.
    if (!MakeBoardCanvas())
        return;
    // Lower seats get higher depth: seat 0 gets 1000.8 and seat 3 gets 1000.5.
    m_figure = MakeFigureCanvas(m_board->GetZ() + (8 - seat) * 0.1);
    m_status = MakeStatusSprite();
    // The number is made a tenth above the plate and then made topmost; like the figure, it is not
    // attached to the plate.
    m_remain = MakeNumber("digit_restcard", 2, "张", "word_zhang", m_board->GetZ() + 0.1);
    if (m_remain)
        m_remain->SetTopmost();
    // Runs last, so every part took its depth from the plate's 1000 before the plate is finished.
    FinishBoard();
}

// ---- what the board knows of its chair ------------------------------------------

CardArea CardPlayerBoard::GetTableArea() const
{
    // A rectangle with zero or negative width or height counts as unset, and the lookup is used
    // instead.
    if (m_table.width > 0 && m_table.height > 0)
        return m_table;
    return FindTableArea(*this);
}

BoardPlayer CardPlayerBoard::GetBoardPlayer(int chair) const
{
    BoardPlayer player;
    // With no running application, the defaults are returned: no name, figure 0 and match rank -1.
    const ::CGameFrameApp* app = ::CGameFrameApp::Current();
    if (!app)
        return player;
    // The seat record may be missing; the user id and match fields are still read.
    if (const frame::PlayerRecord* record = app->GetSeatPlayer(chair)) {
        player.name = record->Name();
        player.figure = record->Figure();
        player.silver = record->Silver();
    }
    player.userId = app->GetChairUserId(chair);
    player.matchRank = app->GetMatchSeatWord96(chair);
    if (const frame::MatchSeatRecord* seat = app->GetMatchSeat(chair))
        player.matchScore = seat->MatchScore();
    return player;
}

BoardRoom CardPlayerBoard::GetBoardRoom() const
{
    BoardRoom room;
    ::CGameFrameApp* app = ::CGameFrameApp::Current();
    // Without an application, the room keeps its defaults, including 4 chairs.
    if (!app)
        return room;
    room.chairs = app->GetChairCount();
    room.match = app->IsMatchMode();
    room.silver = app->IsSilverRoom();
    room.replay = app->IsReplayMode();
    room.lookOn = app->IsLookOn();
    if (const GameState* state = app->GetGameState())
        room.status = state->GetStatus();
    return room;
}

std::string CardPlayerBoard::GetCharacterImageName(int figure, int size) const
{
    return frame::GetCharacterImageName(figure, size);
}

engine::EngineObject* CardPlayerBoard::GetMainViewObject() const
{
    const ::CGameFrameApp* app = ::CGameFrameApp::Current();
    return app ? app->GetMainView() : nullptr;
}

void CardPlayerBoard::PlayBoardSound(std::string_view name)
{
    PlaySound(name, 1, nullptr);
}

// ---- binding a chair ----------------------------------------------------------------

void CardPlayerBoard::SubscribeMouse()
{
    if (!m_board)
        return;
    // Earlier subscriptions are removed first, so repeated UpdatePlayer calls replace the plate's
    // mouse links rather than add to them.
    for (int code : {engine::EVT_MOUSE_ENTER, engine::EVT_MOUSE_LEAVE, engine::EVT_LBUTTON_DOWN,
             engine::EVT_RBUTTON_DOWN})
        m_board->Unsubscribe(code);
    m_board->SubscribeEvent(engine::EVT_MOUSE_ENTER, GetId(), EVT_BOARD_MOUSE_ENTER, 0, 0);
    m_board->SubscribeEvent(engine::EVT_MOUSE_LEAVE, GetId(), EVT_BOARD_MOUSE_LEAVE, 0, 0);
    if (engine::EngineObject* view = GetMainViewObject()) {
        // The user id is fixed at subscribe time, which is why UpdatePlayer subscribes again each
        // time it binds a chair.
        const int user = GetBoardPlayer(m_chair).userId;
        // Left click sends the player-detail event and right click the player-menu event, both to
        // the main view; with no main view, only hover is wired.
        m_board->SubscribeEvent(engine::EVT_LBUTTON_DOWN, view->GetId(), EVT_BOARD_PLAYER_DETAIL, user, 0);
        m_board->SubscribeEvent(engine::EVT_RBUTTON_DOWN, view->GetId(), EVT_BOARD_PLAYER_MENU, user, 0);
    }
}

void CardPlayerBoard::ShowRankOrHide()
{
    if (!m_status)
        return;
    // No bound chair gives rank -1, which hides the sprite.
    const int rank = m_chair >= 0 ? GetBoardPlayer(m_chair).matchRank : -1;
    // Resets the opacity that a pulse from ShowStatus may have left part-way.
    m_status->SetOpacity(1.0);
    if (rank < 0) {
        m_status->Hide();
        return;
    }
    engine::PictureDesc desc;
    // The rank is used directly as the frame of the badge sheet.
    LookupPicture(&desc, "bit_Duan", rank);
    m_status->SetPicture(desc, true);
    m_status->Show();
    m_status->Invalidate();
}

void CardPlayerBoard::UpdatePlayer(int chair)
{
    // Only -1 is ignored; any other value, even a negative one, is stored as the chair.
    if (chair == -1)
        return;
    // The chair must be stored before Redraw, which returns early while m_chair is negative.
    m_chair = chair;
    Redraw();
    ShowRankOrHide();
    SubscribeMouse();
    Show();
    // The plate was drawn while it was hidden; shown now, its place must be
    // painted again, or a player who sits down before the first deal stays
    // invisible until something else repaints the table.
    if (m_board)
        m_board->Invalidate();
    RefreshCharacterFigure();
}

void CardPlayerBoard::ClearPlayer()
{
    if (m_board)
        m_board->Unsubscribe(engine::EVT_MOUSE_ENTER);
    if (m_remain)
        m_remain->Hide();
    HideAnimation();
    HideCharacterFigure();
    // With the chair at -1, later Redraw and figure updates do nothing until UpdatePlayer binds
    // again.
    m_chair = -1;
    m_active = 0;
    if (m_status) {
        // The pulse is stopped before hiding so it cannot keep changing a hidden sprite.
        CancelActionsOf(m_status->GetId());
        m_status->Hide();
    }
    Hide();
}

void CardPlayerBoard::ResetRound()
{
    // Clears the turn highlight and hides the count; hover and the chair are kept.
    m_active = 0;
    if (m_remain)
        m_remain->Hide();
    Redraw();
}

// ---- drawing ----------------------------------------------------------------------

void CardPlayerBoard::DrawPlate(int frame, uint32_t pen)
{
    // Expects m_board to be set; its only caller, Redraw, checks that first.
    m_board->Clear();
    engine::PictureDesc plate;
    LookupPicture(&plate, "PlayerBoardSmall", frame);
    m_board->BlitPicture(plate, 0, 0, 0, 0, 0.0, 1.0);
    const BoardPlayer player = GetBoardPlayer(m_chair);
    const std::string portrait = GetCharacterImageName(player.figure, 1);
    if (!portrait.empty()) {
        engine::PictureDesc face;
        LookupPicture(&face, portrait, 0);
        // The portrait sits 80 from the left and 33 above the plate's bottom, at its own size.
        m_board->BlitPicture(face, 80, m_plateHeight - 33, -1, -1, 0.0, 1.0);
    }
    m_board->SetPen(pen, 1.0);
}

void CardPlayerBoard::Redraw()
{
    if (m_chair < 0 || !m_board)
        return;
    // Active wins over hover: frame 1 for the turn, 2 for hover, 0 otherwise; with both set, frame
    // 1 is drawn.
    const int frame = m_active ? 1 : (m_hover ? 2 : 0);
    DrawPlate(frame, kCardNamePen);
    const int width = m_board->GetBufferWidth();
    // Records where the name area ends: with a 200-wide buffer it is 156; GetNameEnd exposes it.
    m_nameEnd = width / 2 + 56;
    m_board->SetFont(14, 400, "宋体");
    // The name goes through the virtual ShortenName before being centred on the plate.
    m_board->DrawTextCentred(width / 2, m_board->GetBufferHeight() / 2, ShortenName(GetBoardPlayer(m_chair).name));
    m_board->Invalidate();
}

void CardPlayerBoard::RefreshText(int, int)
{
    Redraw();
}

void CardPlayerBoard::Refresh(bool board, bool figure)
{
    if (board)
        Redraw();
    if (figure)
        UpdateCharacterFigure();
}

void CardPlayerBoard::SetActive(int flag)
{
    m_active = flag;
    Redraw();
}

std::string CardPlayerBoard::ShortenName(std::string_view name) const
{
    return ShortenBoardName(name);
}

// ---- placing ----------------------------------------------------------------------

void CardPlayerBoard::PlaceBoardCanvas(bool threeChairs)
{
    const CardArea a = GetTableArea();
    // Half the plate's height sets each seat's plate edge against the table edge. For a table with
    // top 0 and height 600 and a plate 40 high, seat 0's centre y is 580.
    const int half = m_plateHeight / 2;
    int seat = m_seat;
    // At a three-chair table, seat 2 takes the right side, which seat 3 has at four chairs.
    if (threeChairs && seat == 2)
        seat = 3;
    switch (seat) {
    case 0:
        MoveTo(a.left + a.width / 2, a.top + a.height - half);
        break;
    case 1:
        // The side seats turn the plate, 270 on the left and 90 on the right, and stand one pixel
        // further in on the left.
        MoveTo(a.left + half - 1, a.top + a.height / 2);
        RotateTo(270);
        break;
    case 2:
        MoveTo(a.left + a.width / 2, a.top + half);
        break;
    case 3:
        MoveTo(a.left + a.width - half, a.top + a.height / 2);
        RotateTo(90);
        break;
    default:
        MoveTo(a.left, a.top);
        break;
    }
    Invalidate();
}

void CardPlayerBoard::PlaceBoard()
{
    // The order matters: LayoutParts reads the figure's position, so the figure is placed before
    // it.
    PlaceBoardCanvas(GetBoardRoom().chairs == 3);
    PlaceCharacterFigure();
    LayoutParts();
}

void CardPlayerBoard::PlaceCharacterFigure()
{
    if (!m_figure)
        return;
    const CardArea a = GetTableArea();
    const int fw = static_cast<int>(m_figure->GetWidth());
    const int fh = static_cast<int>(m_figure->GetHeight());
    const int bh = m_plateHeight;
    const int chairs = GetBoardRoom().chairs;
    // Each figure stands just inward of its plate, one plate height from the edge. For seat 0,
    // with top 0, height 600, bh 40 and fh 270, its centre y is 425. At three chairs, seat 2 takes
    // the right-hand spot, and any other case goes to (0, 0).
    if (m_seat == 0)
        m_figure->MoveTo(a.left + a.width / 2, a.top + a.height - bh - fh / 2);
    else if (m_seat == 1)
        m_figure->MoveTo(a.left + bh + fw / 2, a.top + a.height / 2);
    else if (m_seat == 2 && chairs == 4)
        m_figure->MoveTo(a.left + a.width / 2, a.top + bh + fh / 2);
    else if ((m_seat == 3 && chairs == 4) || (m_seat == 2 && chairs == 3))
        m_figure->MoveTo(a.left + a.width - bh - fw / 2, a.top + a.height / 2);
    else
        m_figure->MoveTo(0, 0);
    m_figure->Invalidate();
}

void CardPlayerBoard::LayoutParts()
{
    // Nothing is placed until ShowAnimation has made the sprite; ShowAnimation then calls this
    // itself.
    if (!m_animation)
        return;
    const CardArea a = GetTableArea();
    const int chairs = GetBoardRoom().chairs;
    if (chairs != 3 && chairs != 4)
        return;
    // With a shown figure, the animation sits beside it at the figure's y; otherwise it uses fixed
    // offsets from the table.
    const bool shown = IsCharacterFigureShown() && m_figure;
    const double fy = shown ? m_figure->GetY() : 0;
    const double fl = shown ? m_figure->GetLeft() : 0;
    const double fr = shown ? m_figure->GetRight() : 0;
    const double aw = m_animation->GetWidth();
    // At three chairs, seat 2 uses the right-hand row and seat 3 gets no layout.
    int row = m_seat;
    if (chairs == 3 && m_seat == 2)
        row = 3;
    else if (chairs == 3 && m_seat == 3)
        return;
    switch (row) {
    case 0:
        // The bottom seat's animation goes 125 right of the table centre at the figure's height.
        if (shown)
            m_animation->MoveTo(a.left + a.width / 2 + 125, fy);
        else
            m_animation->MoveTo(a.left + a.width / 2, a.top + (3 * a.height) / 4);
        break;
    case 1:
        // The left and top seats put the animation just right of the figure's right edge, and the
        // right seat puts it just left of the figure's left edge.
        if (shown)
            m_animation->MoveTo(fr + aw / 2, fy);
        else
            m_animation->MoveTo(a.left + 135, a.top + a.height / 2);
        break;
    case 2:
        if (shown)
            m_animation->MoveTo(fr + aw / 2, fy);
        else
            m_animation->MoveTo(a.left + a.width / 2, a.top + 135);
        break;
    case 3:
        if (shown)
            m_animation->MoveTo(fl - aw / 2, fy);
        else
            m_animation->MoveTo(a.left + a.width - 135, a.top + a.height / 2);
        break;
    default:
        break;
    }
    m_animation->Invalidate();
}

CardPoint CardPlayerBoard::GetClockPosition(int mode) const
{
    const CardArea a = GetTableArea();
    auto* self = const_cast<CardPlayerBoard*>(this);
    // The sum of two integer properties raises the local clock off the bottom edge; the const_cast
    // is there because they are read through a non-const pointer.
    const int p = self->GetIntProperty(50019) + self->GetIntProperty(50016);
    const BoardRoom room = GetBoardRoom();
    // The local clock stands 48 above the table bottom, less that property sum.
    const int bottomY = a.top + a.height - p - 48;
    if (m_seat == 0) {
        // Offset from the table centre: 0 when looking on, -80 for mode 1, -160 for mode 0, and
        // -200 otherwise. With left 0, width 800 and mode 0, x is 240.
        int dx = -200;
        if (room.lookOn)
            dx = 0;
        else if (mode == 1)
            dx = -80;
        else if (mode == 0)
            dx = -160;
        return {a.left + a.width / 2 + dx, bottomY};
    }
    if (room.chairs == 4 || room.chairs == 3) {
        if (m_seat == 1)
            return {a.left + 180, a.top + a.height / 2};
        if (m_seat == 2 && room.chairs == 4)
            return {a.left + a.width / 2, a.top + 180};
        if ((m_seat == 3 && room.chairs == 4) || (m_seat == 2 && room.chairs == 3))
            return {a.left + a.width - 180, a.top + a.height / 2};
    }
    // Other seats, or chair counts other than 3 and 4, fall back to the board's own truncated
    // position shifted by the table's corner.
    return {a.left + TruncateToInt(GetX()), a.top + TruncateToInt(GetY())};
}

// ---- animation, status sprite and remaining cards -------------------------------------

void CardPlayerBoard::ShowAnimation(std::string_view pictureName)
{
    engine::PictureDesc desc;
    LookupPicture(&desc, pictureName, 0);
    // The sprite is made once, from the first picture asked for; later calls only swap its
    // picture.
    if (!m_animation) {
        m_animation = CreateSprite(desc);
        if (!m_animation)
            return;
        // Above every card on the table, but in the table's own layer: the
        // seats' signs stand beside the table's middle, and on a small
        // window the round's result box, shown there, must cover them.
        m_animation->SetZ(kAnimationDepth);
    } else {
        m_animation->SetPicture(desc, true);
    }
    // It is laid out before it is shown, so it first appears already in place.
    LayoutParts();
    m_animation->Show();
    m_animation->Invalidate();
}

void CardPlayerBoard::HideAnimation()
{
    if (m_animation) {
        m_animation->Hide();
        m_animation->Invalidate();
    }
}

void CardPlayerBoard::ShowReady()
{
    ShowAnimation("animation_Ready");
}

void CardPlayerBoard::HideReady()
{
    HideAnimation();
}

void CardPlayerBoard::AddScore(int)
{
}

void CardPlayerBoard::ShowStatus(std::string_view pictureName)
{
    // Expects m_status to be set; SetAutoPlay and SetOffline check it before calling. Any earlier
    // pulse is cancelled, so only one pulse runs.
    CancelActionsOf(m_status->GetId());
    engine::PictureDesc desc;
    LookupPicture(&desc, pictureName, 0);
    m_status->SetPicture(desc, true);
    m_status->SetOpacity(1.0);
    m_status->Show();
    m_status->Invalidate();
    // Pulses until the sign is turned off.
    PulseOpacity(m_status, 0.1, -1, 200, 1.0, 0.3, nullptr);
}

void CardPlayerBoard::SetAutoPlay(int flag)
{
    if (!m_status)
        return;
    // With no bound chair, both signs are simply hidden.
    if (m_chair < 0) {
        m_status->Hide();
        return;
    }
    if (flag) {
        ShowStatus("animation_AutoPlay");
        return;
    }
    // Autoplay and offline share this one sprite, so turning either off shows the rank badge, or
    // hides it, whatever the other flag is.
    CancelActionsOf(m_status->GetId());
    ShowRankOrHide();
}

void CardPlayerBoard::SetOffline(int flag)
{
    // The flag is kept before the checks, so IsOffline answers even without a sprite or chair.
    m_offline = flag;
    if (!m_status)
        return;
    if (m_chair < 0) {
        m_status->Hide();
        return;
    }
    if (flag) {
        ShowStatus("animation_Offline");
        return;
    }
    CancelActionsOf(m_status->GetId());
    ShowRankOrHide();
}

void CardPlayerBoard::HideAutoPlay()
{
    if (m_status) {
        CancelActionsOf(m_status->GetId());
        m_status->Hide();
    }
}

void CardPlayerBoard::SetRemainCards(int count)
{
    if (!m_remain)
        return;
    // A positive count only sets the value; the number becomes visible through MoveRemainCards.
    // Zero or less hides it.
    if (count > 0)
        m_remain->SetValue(count);
    else
        m_remain->Hide();
}

void CardPlayerBoard::MoveRemainCards(int x, int y)
{
    if (!m_remain)
        return;
    // Moving the number is also what shows it.
    m_remain->MoveTo(x, y);
    m_remain->Show();
    m_remain->Invalidate();
}

double CardPlayerBoard::GetRemainCardsWidth() const
{
    return m_remain ? m_remain->GetWidth() : 0;
}

double CardPlayerBoard::GetRemainCardsHeight() const
{
    return m_remain ? m_remain->GetHeight() : 0;
}

// ---- character figure -----------------------------------------------------------------

void CardPlayerBoard::RefreshCharacterFigure()
{
    UpdateCharacterFigure();
}

void CardPlayerBoard::HideCharacterFigure()
{
    if (m_figure) {
        m_figure->Hide();
        m_figure->Invalidate();
    }
}

bool CardPlayerBoard::IsCharacterFigureShown() const
{
    // Without a figure canvas, this returns false.
    return m_figure && m_figure->IsShown();
}

void CardPlayerBoard::UpdateCharacterFigure()
{
    if (!m_figure || m_chair < 0)
        return;
    // The canvas is cleared first, so an earlier player's figure never stays behind; figures 0 and
    // 1 get no figure at all.
    const int figure = GetBoardPlayer(m_chair).figure;
    m_figure->Clear();
    if (figure == 0 || figure == 1) {
        m_figure->Hide();
        m_figure->Invalidate();
        return;
    }
    // Size 3 is the large pose, the same value as kCharacterLargeSize.
    const std::string name = GetCharacterImageName(figure, 3);
    engine::PictureDesc desc;
    LookupPicture(&desc, name, 0);
    m_figure->BlitPicture(desc, 0, 0, -1, -1, 0.0, 1.0);
    const int chairs = GetBoardRoom().chairs;
    // Faces left at four chairs for seats 2 and 3, and at three chairs for seat 2.
    const bool faceLeft = (chairs == 4 && (m_seat == 2 || m_seat == 3)) || (chairs == 3 && m_seat == 2);
    if (faceLeft) {
        // The figures look right; those on the far and right side turn to
        // face the table.
        MirrorCanvas(*m_figure);
    }
    m_figure->Show();
    m_figure->Invalidate();
}

} // namespace cards
