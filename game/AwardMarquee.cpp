/*
 * Scrolls queued lines of coloured text leftward across the top of the card table, one line at a
 * time. Create builds a one-pixel anchor canvas at the table's top-right and a hidden line canvas
 * attached to it. Push queues lines and starts one through Next when nothing is showing. Each Step
 * shifts the canvas left, redraws the line and clears whatever lies outside the bounds kept by
 * UpdateBounds. Once a line has fully passed the left bound, Step hides it and starts the next,
 * cancelling the tick when the queue is empty.
 */
#include "game/AwardMarquee.h"

#include "engine/objects/CanvasObject.h"
#include "engine/core/PictureData.h"
#include "platform/Gbk.h"

namespace game {

namespace {

constexpr double kLineDepth = 52000;
constexpr uint32_t kLineLink = 0x180A2;
constexpr int kTextIndent = 20;
constexpr int kLeftMargin = 150;
constexpr const char* kHornPicture = "获奖喇叭";
constexpr const char* kBoardPicture = "PlayerBoardSmall";

} // namespace

// A GBK lead byte with a byte after it counts as one glyph of fontSize; any other byte, including
// a trailing lone lead byte, counts as half that. For "AB" plus one two-byte character at size 12
// the width is 12 + 2*6 = 24.
int MarqueeTextWidth(std::string_view text, int fontSize)
{
    int wide = 0;
    int narrow = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (platform::Gbk::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) {
            ++wide;
            ++i;
        } else {
            ++narrow;
        }
    }
    return wide * fontSize + narrow * (fontSize / 2);
}

AwardMarquee::AwardMarquee(CardTableHost& host)
    : m_host(host)
    , m_tick(host, EVT_MARQUEE_TICK)
{
}

AwardMarquee::~AwardMarquee()
{
    m_tick.Cancel();
}

engine::Rect AwardMarquee::ViewRect() const
{
    const CardArea a = m_host.TableArea();
    return { a.left, a.top, a.left + a.width, a.top + a.height };
}

void AwardMarquee::UpdateBounds()
{
    const engine::Rect r = ViewRect();
    m_rightBound = r.right - 1;
    // Text is cut off 150 px in from the table's left edge rather than at the edge itself.
    m_leftBound = r.left + kLeftMargin;
}

void AwardMarquee::Create(int width, int height, int fontSize, int fontWeight)
{
    m_width = width;
    m_height = height;
    m_fontSize = fontSize;
    m_fontWeight = fontWeight;
    // A repeated Create only updates size and font; the existing canvases are kept.
    if (m_line)
        return;
    const engine::Rect r = ViewRect();
    m_anchor = m_host.MakeCanvas(1, 1);
    m_line = m_host.MakeCanvas(width, height);
    if (!m_anchor || !m_line)
        return;
    m_anchor->Clear();
    m_anchor->MoveTo(r.right - 1, r.top + 2);
    m_line->SetZ(kLineDepth);
    m_line->SetTopmost();
    m_anchor->AddChild(m_line, kLineLink);
    m_line->MoveTo(r.right - width / 2.0, r.top + height / 2.0 + 2);
    m_line->Hide();
    m_line->Invalidate();
    UpdateBounds();
}

void AwardMarquee::Push(const MarqueeLine& line)
{
    // When the queue is full, the oldest waiting line is dropped to make room.
    if (m_queue.size() >= kMarqueeWaitingMax)
        m_queue.pop_front();
    m_queue.push_back(line);
    if (m_line && !m_line->IsShown())
        Next();
}

void AwardMarquee::Next()
{
    if (m_queue.empty() || !m_line)
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    // A negative height means the board picture has not been looked up yet. A missing picture
    // caches 0, so the lookup is not retried.
    if (m_boardHeight < 0) {
        engine::PictureDesc board;
        m_host.LookupPicture(board, kBoardPicture, 0);
        m_boardHeight = board.record ? board.height : 0;
    }
    const engine::Rect r = ViewRect();
    // The centre is placed half a width past the right edge, so the line starts fully off-screen,
    // just below the board picture.
    m_line->MoveTo(r.left + (r.right - r.left) + m_width / 2.0, r.top + m_boardHeight + m_height / 2.0);
    UpdateBounds();
    m_line->Show();
    m_line->Invalidate();
    // The tick runs only while a line scrolls: an empty marquee costs the
    // idle table nothing.
    if (!m_tick.IsRunning())
        m_tick.Repeat(kMarqueeTickMs);
}

int AwardMarquee::DrawLine(const MarqueeLine& line, int x0)
{
    if (!m_line)
        return 0;
    const int w = m_line->GetBufferWidth();
    const int h = m_line->GetBufferHeight();
    m_line->ClearRect(x0, 0, w, h);
    m_line->SetFont(m_fontSize, m_fontWeight, "宋体");
    m_line->SetTextSpacing(0, 7);
    engine::PictureDesc horn;
    m_host.LookupPicture(horn, kHornPicture, 0);
    m_line->BlitPicture(horn, 0, 0, -1, -1, 0.0, 1.0);
    int x = x0 + kTextIndent;
    for (const MarqueeSegment& segment : line) {
        m_line->SetPen(segment.colour, 1.0);
        m_line->DrawText(x, 0, segment.text);
        x += MarqueeTextWidth(segment.text, m_fontSize);
    }
    // Returns the width used, including the indent. For example, an indent of 20 plus segments 24
    // and 36 wide gives 80.
    return x - x0;
}

void AwardMarquee::Step()
{
    if (!m_line || !m_line->IsShown())
        return;
    const int x = static_cast<int>(m_line->GetX()) - kMarqueeStep;
    const double y = m_line->GetY();
    const int w = m_line->GetBufferWidth();
    const int h = m_line->GetBufferHeight();
    const int half = static_cast<int>(m_line->GetWidth()) / 2;
    m_line->MoveTo(x, y);
    const int drawn = DrawLine(m_current, 0);
    if (m_rightBound < x + half) {
        // The buffer's left edge sits at x - half. With x=1000, half=100 and right bound 1023,
        // columns from 123 onward are cleared.
        const int from = x - half < m_rightBound ? m_rightBound + half - x : 0;
        m_line->ClearRect(from, 0, w, h);
    }
    if (x - half < m_leftBound) {
        // This is the number of buffer columns left of the bound. Once it exceeds the drawn width,
        // nothing visible remains.
        const int passed = m_leftBound + half - x;
        if (drawn < passed)
            m_line->Hide();
        else
            m_line->ClearRect(0, 0, passed, h);
    }
    m_line->Invalidate();
    if (m_line->IsShown())
        return;
    if (m_queue.empty())
        m_tick.Cancel();
    Next();
}

void AwardMarquee::OnResize()
{
    if (!m_anchor)
        return;
    const engine::Rect r = ViewRect();
    // The running line keeps its place; only the bounds move.
    const double x = m_line ? m_line->GetX() : 0;
    const double y = m_line ? m_line->GetY() : 0;
    // The anchor is re-pinned to the new top-right with the same offsets used in Create.
    m_anchor->MoveTo(r.right - 1, r.top + 2);
    if (m_line)
        m_line->MoveTo(x, y);
    UpdateBounds();
}

} // namespace game
