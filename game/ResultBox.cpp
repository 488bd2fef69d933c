/*
 * Draws a round's result onto one canvas panel: a row for each chair in an order decided here,
 * then the next round's base and a picture for the result's kind. The panel, its buttons and its
 * portrait spots are made once and left hidden. ShowResultBox centres and clears the panel, places
 * the buttons without continue and draws every row, and ShowResultPanel shows it. Pictures are
 * looked up by name through the host on each draw, and DrawDigits builds numbers from a digit
 * sheet's frames.
 */
#include "game/ResultBox.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "cards/CardTableView.h"
#include "game/ObjectShown.h"
#include "game/FriendRules.h"
#include "table/FriendCardRules.h"

#include <algorithm>

namespace game {
using namespace cards;

namespace {

// Every child is set to this depth plus one so it draws above the panel.
constexpr double kPanelDepth = 60000.0;
constexpr uint32_t kOwnSideColour = 0x1CFFB;
constexpr uint32_t kOtherSideColour = 0xD9ECE0;

const char* Background(bool silverRoom)
{
    return silverRoom ? "结算框_有银子" : "结算框";
}

} // namespace

std::array<int, ResultBox::kRows> ResultBox::ResultRowOrder(int own, int banker, int friendChair)
{
    std::array<int, kRows> rows {};
    size_t next = 0;
    const bool seated = own >= 0 && own < kRows;
    // The own chair goes first when it is 0 to 3. One pass then adds every other chair IsSameSide
    // puts on the own side, and a second pass adds the rest, so each chair appears once and the
    // array fills. With own -1 the test is false for every chair, and the rows are 0, 1, 2, 3.
    if (seated)
        rows[next++] = own;
    for (const bool sameSide : { true, false })
        for (int chair = 0; chair < kRows; ++chair)
            if (chair != own && (seated && IsSameSide(chair, own, banker, friendChair)) == sameSide)
                rows[next++] = chair;
    return rows;
}

std::string ResultBox::SignedDigits(int value)
{
    // Only a positive value gets a sign added, since to_string already writes the minus: 5 gives
    // "+5", -5 gives "-5", 0 gives "0".
    std::string text = value > 0 ? "+" : "";
    text += std::to_string(value);
    return text;
}

int ResultBox::FriendChair(const Seats& seats, const table::FriendResultInfo& result)
{
    // Only a revealed friend inside the table wins; otherwise the result's friend is passed on
    // unchecked.
    if (seats.friendChair >= 0 && seats.friendChair < kRows)
        return seats.friendChair;
    return result.friendChair;
}

ResultBox::ResultBox(CardTableHost& host)
    : m_host(host)
{
}

void ResultBox::DecodePicturesAhead(bool silverRoom)
{
    m_host.DecodeAhead({ Background(silverRoom), "结果框关闭按钮", "结果框确定", "结果框继续游戏", "结果框名次",
        "digit_Pen", "digit_Pen2", silverRoom ? "下局基础银" : "下局基础分", "关两家", "关一家", "平手", "炸弹图标",
        "手机奖励" });
}

void ResultBox::CreateResultPanel(bool silverRoom, int continueCode, const MakeButton& makeButton)
{
    // A later call returns at once and keeps the first call's room kind and continue code. A
    // failed panel leaves m_panel null, so the next call tries again. The panel is at least 1 by 1
    // even when the background is not found. Close and OK send the same EVT_CLOSE_RESULT, and the
    // children are linked without kLinkOwned.
    if (m_panel)
        return;
    engine::PictureDesc background;
    m_host.LookupPicture(background, Background(silverRoom), 0);
    m_panel = m_host.MakeCanvas(std::max(1, background.width), std::max(1, background.height));
    if (!m_panel)
        return;
    m_panel->SetZ(kPanelDepth);
    m_panel->SetDraggable(true);
    m_host.ForwardInput(*m_panel, engine::EVT_DRAG, EVT_DRAG_RESULT_PANEL, 0);
    auto button = [&](const char* picture, int code) {
        engine::ImageButton* made = makeButton(picture, code);
        if (made) {
            made->SetZ(kPanelDepth + 1);
            m_panel->AddChild(made, engine::LINK_STANDARD & ~engine::kLinkOwned);
        }
        return made;
    };
    m_close = button("结果框关闭按钮", EVT_CLOSE_RESULT);
    m_ok = button("结果框确定", EVT_CLOSE_RESULT);
    m_continue = button("结果框继续游戏", continueCode);
    for (engine::CanvasObject*& spot : m_figureSpots) {
        spot = m_host.MakeCanvas(32, 32);
        if (spot) {
            spot->SetZ(kPanelDepth + 1);
            m_panel->AddChild(spot, engine::LINK_STANDARD & ~engine::kLinkOwned);
        }
    }
    // Hidden with everything on it (the buttons are made shown): until a
    // result shows the box, nothing of it may stand on the table, however
    // the table is laid out or the pointer crosses it.
    m_panel->Hide();
}

void ResultBox::Centre()
{
    const CardArea a = m_host.TableArea();
    m_panel->MoveTo(a.left + a.width / 2, a.top + a.height / 2);
}

void ResultBox::PlaceResultButtons(bool withContinue)
{
    if (!m_panel)
        return;
    // Positions are centres. With the panel's centre at x 400 and OK and continue both 80 wide, OK
    // goes to 338 and continue to 400+40+18-40+8 = 426; without continue OK sits at 400. The close
    // button's right and top edges stay 6 inside the panel's.
    const int cx = static_cast<int>(m_panel->GetX());
    const int top = static_cast<int>(m_panel->GetY() - m_panel->GetHeight() / 2);
    const int bottom = top + static_cast<int>(m_panel->GetHeight());
    const int right = cx + static_cast<int>(m_panel->GetWidth() / 2);
    if (m_close)
        m_close->MoveTo(right - m_close->GetWidth() / 2 - 6, top + m_close->GetHeight() / 2 + 6);
    if (m_ok) {
        const double okWidth = m_ok->GetWidth();
        const double y = bottom - m_ok->GetHeight() - 2;
        m_ok->MoveTo(withContinue ? cx - okWidth + 18 : cx, y);
        if (m_continue)
            m_continue->MoveTo(cx + m_continue->GetWidth() / 2 + 18 - okWidth / 2 + 8, y);
    }
    m_continueShown = withContinue;
    SetShown(m_continue, withContinue);
}

void ResultBox::ShowResultPanel(bool centred)
{
    // Without centred, a panel the player dragged stays where it was left.
    if (centred && m_panel)
        Centre();
    // Showing the panel shows its children; the continue button keeps the
    // visibility the buttons' placement gave it.
    SetShown(m_panel, true);
    SetShown(m_continue, m_continueShown);
}

void ResultBox::Blit(std::string_view name, int frame, int x, int y, int width, int height)
{
    engine::PictureDesc picture;
    m_host.LookupPicture(picture, name, frame);
    // A width or height of 0 draws the picture at its own size. m_panel must exist, and every
    // caller runs after ShowResultBox's null check.
    m_panel->BlitPicture(picture, x, y, width ? width : picture.width, height ? height : picture.height, 0, 1.0);
}

void ResultBox::ShowResultBox(const table::FriendResultInfo& result, bool silverRoom, const Seats& seats)
{
    if (!m_panel)
        return;
    // The panel is centred before the buttons are placed because their places are read from its
    // position. It is then cleared so no drawing from an earlier result stays.
    Centre();
    PlaceResultButtons(false);
    m_panel->Clear();
    Blit(Background(silverRoom), 0, 0, 0);
    const int friendChair = FriendChair(seats, result);
    // A looker-on's rows come in plain chair order.
    const auto rows = ResultRowOrder(seats.lookerOn ? -1 : seats.own, seats.banker, friendChair);
    for (int row = 0; row < kRows; ++row)
        DrawResultRow(row, rows[static_cast<size_t>(row)], result, silverRoom, seats, friendChair);
    Blit(silverRoom ? "下局基础银" : "下局基础分", 0, 20, 245);
    DrawDigits("digit_Pen2", 115, 246, std::to_string(silverRoom ? result.base.baseSilverRecomputed : result.baseAmount));
    const int width = static_cast<int>(m_panel->GetWidth());
    // Result kinds 1 to 3 pick a picture at the lower right; any other value draws none.
    switch (result.teamResult) {
    case 1: Blit("关两家", 0, width - 100, 237); break;
    case 2: Blit("关一家", 0, width - 100, 237); break;
    case 3: Blit("平手", 0, width - 100, 237); break;
    default: break;
    }
    m_panel->Invalidate();
}

void ResultBox::DrawResultRow(int row, int chair, const table::FriendResultInfo& result, bool silverRoom,
    const Seats& seats, int friendChair)
{
    if (chair < 0 || chair >= kRows)
        return;
    // Rows are 40 apart from y 87, so row 2 draws at 167. The place picture is frame place-1,
    // drawn only when result.prepared is 0 and the place is 1 to 4.
    const int y = 87 + 40 * row;
    const int x0 = silverRoom ? 75 : 82;
    const int width = static_cast<int>(m_panel->GetWidth());
    const int place = result.place[chair];
    if (result.prepared == 0 && place >= 1 && place <= kRows)
        Blit("结果框名次", place - 1, 16, y - 2);
    if (engine::CanvasObject* spot = m_figureSpots[static_cast<size_t>(row)]) {
        // The spot is its own object, so it is placed in table coordinates from the panel's
        // top-left, which is the panel's centre less half its size.
        const double left = m_panel->GetX() - m_panel->GetWidth() / 2;
        const double top = m_panel->GetY() - m_panel->GetHeight() / 2;
        spot->MoveTo(left + 47 + (silverRoom ? 0 : 8), top + 94 + 40 * row);
        DrawFigureSpot(*spot, seats.figures[static_cast<size_t>(chair)]);
        SetShown(spot, true);
    }
    const bool own = chair == seats.own && !seats.lookerOn;
    const bool ownSide = IsSameSide(chair, seats.own, seats.banker, friendChair);
    // The own row is bold; the own row and the own side share one colour, and the others take
    // another.
    m_panel->SetFont(14, own ? 700 : 400, "宋体");
    m_panel->SetPen(own || ownSide ? kOwnSideColour : kOtherSideColour, 1.0);
    m_panel->DrawText(x0, y, seats.names[static_cast<size_t>(chair)]);
    if (const int bonus = result.bonus[chair]; bonus >= 1) {
        Blit("炸弹图标", 0, silverRoom ? 230 : 250, y - 7, 50, 30);
        DrawDigits("digit_Pen", silverRoom ? 280 : 300, y, std::to_string(bonus));
    }
    if (silverRoom) {
        const std::string text = SignedDigits(result.base.silverChange[chair]);
        // Each character moves the start 4 left, so "+120" starts at 333; the score is placed the
        // same way from the right edge.
        DrawDigits("digit_Pen", 349 - 4 * static_cast<int>(text.size()), y, text);
    }
    const std::string score = SignedDigits(result.base.scoreChange[chair]);
    DrawDigits("digit_Pen", width - 4 * static_cast<int>(score.size()) - (silverRoom ? 71 : 86), y, score);
    // Bit n of doubledMask marks chair n, so chair 2 is bit value 4.
    if (result.base.doubledMask & (1 << chair))
        Blit("手机奖励", 0, width - 25 - (silverRoom ? 0 : 15), y - 8);
}

void ResultBox::DrawFigureSpot(engine::CanvasObject& spot, int figure)
{
    // The chair's portrait; entering it shows the large figure beside the
    // box (the card layer's character canvas), leaving hides it.
    spot.Clear();
    const std::string name = m_host.FigurePicture(figure, 1);
    if (!name.empty()) {
        engine::PictureDesc portrait;
        m_host.LookupPicture(portrait, name, 0);
        spot.BlitPicture(portrait, 0, 0, 32, 32, 0, 1.0);
    }
    // The old handlers are dropped first so that each redraw forwards this round's figure. An
    // empty picture name leaves the spot blank.
    spot.Unsubscribe(engine::EVT_MOUSE_ENTER);
    spot.Unsubscribe(engine::EVT_MOUSE_LEAVE);
    m_host.ForwardInput(spot, engine::EVT_MOUSE_ENTER, EVT_SHOW_CHARACTER, figure);
    m_host.ForwardInput(spot, engine::EVT_MOUSE_LEAVE, EVT_HIDE_CHARACTER, 0);
}

void ResultBox::DrawDigits(std::string_view sheet, int x, int y, const std::string& text)
{
    // Digits 0-9 are the sheet's first frames, "+" and "-" the next two.
    for (const char c : text) {
        // "-35" takes frames 11, 3 and 5; any other character is skipped without moving x.
        const int frame = c == '+' ? 10 : c == '-' ? 11 : c - '0';
        if (frame < 0 || frame > 11)
            continue;
        engine::PictureDesc digit;
        m_host.LookupPicture(digit, sheet, frame);
        m_panel->BlitPicture(digit, x, y, digit.width, digit.height, 0, 1.0);
        x += digit.width;
    }
}

} // namespace game
