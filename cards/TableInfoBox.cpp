/*
 * Draws the table's information box onto one canvas that the host makes on the first request and
 * that is kept for later calls. ShowGame and ShowMatch each ask for the canvas at their frame
 * picture's size, clear it, draw the frame and content, then Place and Reveal it. Pictures come
 * from the host by name and frame, and a missing picture is skipped.
 */
#include "cards/TableInfoBox.h"

#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "frame/core/FormatLine.h"

namespace cards {

namespace {

// The match kind whose rounds are counted in the box.
constexpr const char* kKnockoutKind = "定局淘汰";
constexpr int kMatchLineGap = 20;

} // namespace

engine::CanvasObject* TableInfoBox::Make(int width, int height)
{
    // Only the first call makes the canvas, so the first frame picture's size holds for every
    // later box.
    if (!m_box) {
        m_box = m_host.MakeCanvas(width, height);
        Place();
    }
    return m_box;
}

void TableInfoBox::Place()
{
    if (!m_box)
        return;
    const CardArea a = m_host.TableArea();
    const int w = static_cast<int>(m_box->GetWidth());
    const int h = static_cast<int>(m_box->GetHeight());
    const int margin = m_host.IsMatchMode() ? 0 : 10;
    // The canvas is positioned by its centre. A 200 by 100 box on a table at (0, 0) outside match
    // mode stands at (110, 60).
    m_box->MoveTo(a.left + w / 2 + margin, a.top + h / 2 + margin);
}

void TableInfoBox::Reveal(engine::CanvasObject& box)
{
    const bool replay = m_host.IsReplayMode();
    box.SetOpacity(replay ? 1.0 : 0.0);
    box.Show();
    box.Invalidate();
    if (!replay)
        m_host.FadeIn(box);
}

// Pictures are drawn into the box at their own size.
void TableInfoBox::Blit(engine::CanvasObject& box, std::string_view name, int frame, int x, int y)
{
    engine::PictureDesc picture;
    m_host.LookupPicture(picture, name, frame);
    if (picture.record)
        box.BlitPicture(picture, x, y, picture.width, picture.height, 0, 1.0);
}

// The number in the score pen's digits; answers where the next picture
// would start.
int TableInfoBox::BlitNumber(engine::CanvasObject& box, int value, int x, int y)
{
    for (const char digit : std::to_string(value)) {
        engine::PictureDesc picture;
        // Each character of the decimal text picks a frame of digit_Pen: '0' to '9' give frames 0
        // to 9 and a minus sign gives frame 11.
        m_host.LookupPicture(picture, "digit_Pen", digit == '-' ? 11 : digit - '0');
        if (picture.record)
            box.BlitPicture(picture, x, y, picture.width, picture.height, 0, 1.0);
        x += picture.width;
    }
    return x;
}

// The box is made with the size of its frame picture.
engine::CanvasObject* TableInfoBox::MakeFramed(std::string_view frameName)
{
    engine::PictureDesc frame;
    m_host.LookupPicture(frame, frameName, 0);
    return Make(frame.width, frame.height);
}

void TableInfoBox::ShowGame(std::optional<int> baseScore)
{
    engine::CanvasObject* box = MakeFramed("游戏信息框");
    // Without a base score the canvas is still made, and placed if it is new, but it keeps
    // whatever it showed before and is not revealed.
    if (!box || !baseScore)
        return;
    box->Clear();
    Blit(*box, "游戏信息框", 0, 0, 0);
    Blit(*box, "str_基础分", 0, 10, 10);
    // The unit picture follows the last digit. With base score 25 drawn from x 80, it starts at 80
    // plus both digits' widths.
    const int end = BlitNumber(*box, *baseScore, 80, 10);
    Blit(*box, "str_分", 0, end, 10);
    Blit(*box, "str_翻牌", 0, 10, 40);
    Blit(*box, "牌角", 0, 85, 40);
    Place();
    Reveal(*box);
}

void TableInfoBox::ShowMatch(const std::optional<MatchInfoLines>& lines)
{
    engine::CanvasObject* box = MakeFramed("比赛信息框");
    if (!box)
        return;
    box->Clear();
    Blit(*box, "比赛信息框", 0, 0, 0);
    DrawMatchLines(*box, lines, { 20, 40 }, { 20, 30 });
    Place();
    Reveal(*box);
}

void TableInfoBox::DrawMatchLines(engine::CanvasObject& box, const std::optional<MatchInfoLines>& lines,
    CardPoint titled, CardPoint plain)
{
    box.SetPen(0x81c593, 1.0);
    if (!lines)
        return;
    const bool knockout = lines->kind == kKnockoutKind;
    if (knockout) {
        box.SetFont(20, 400, "宋体");
        box.DrawTextCentred(static_cast<int>(box.GetWidth()) / 2, 25, frame::FormatLine("本轮第%d局", lines->round));
    }
    box.SetFont(12, 400, "宋体");
    box.SetTextSpacing(0, 6);
    const CardPoint at = knockout ? titled : plain;
    const std::string text[] = { frame::FormatLine("基础分  : %d分", lines->baseScore),
        frame::FormatLine("赛制    : %s", lines->kind.c_str()),
        frame::FormatLine("赛制说明: <color=%d>%s", 0x9fec5, lines->description.c_str()) };
    int y = at.y;
    // Each line moves down by kMatchLineGap. From the titled start (20, 40) the three lines stand
    // at y 40, 60 and 80.
    for (const std::string& line : text) {
        box.DrawText(at.x, y, line);
        y += kMatchLineGap;
    }
}

} // namespace cards
