/*
 * Implements a scroll bar. A track canvas is bound to the bar, and a thumb canvas is a child of
 * the track; arrow buttons and a grip sprite over the thumb are optional. SetRange stores
 * position, visible and content lengths, sizes the thumb to visible/content of the bar's length,
 * and places it and the arrows. ScaleTo, MakeArrow and the input handlers all go through SetRange.
 * Thumb and track input arrives in OnEvent under the bar's own codes and becomes a new position,
 * which NotifyOwner sends to the owner as EVT_SCROLL.
 */
#include "engine/controls/widgets/ScrollBar.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "engine/modules/InputModule.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The bar's own subscriptions: input on the thumb and the track.
constexpr int kThumbEnter = 80000002;
constexpr int kThumbLeave = 80000003;
constexpr int kThumbPress = 80000004;
constexpr int kThumbClick = 80000005;
constexpr int kThumbDrag = 80000006;
constexpr int kTrackPress = 80000007;

// Everything of LINK_STANDARD except scaling: the part follows the track
// in all but size.
constexpr uint32_t kLinkFollowTrack = LINK_STANDARD & ~kLinkScale;
static_assert(kLinkFollowTrack == 1818795);
// Rotation, invalidation, size, depth, movement, show and hide; not owned.
constexpr uint32_t kLinkGrip = kLinkRotate | kLinkInvalidate | kLinkSize | kLinkZ | kLinkMove | kLinkShow | kLinkHide;
static_assert(kLinkGrip == 1671330);

} // namespace

void ScrollBar::Create(int owner, int width, int height, int vertical, int reserved)
{
    // The owner receives EVT_SCROLL and the arrows' click codes; m_reserved is only stored.
    m_owner = owner;
    m_vertical = vertical;
    m_reserved = reserved;

    m_thumb = CreateCanvas(width, height, 0x808080);
    m_track = CreateCanvas(width, height, 0x808040);
    // Without both canvases the bar has no parts, and later calls that check these pointers do
    // nothing.
    if (!m_thumb || !m_track)
        return;
    const int self = GetId();
    m_thumb->SubscribeEvent(EVT_MOUSE_ENTER, self, kThumbEnter, 0, 0);
    m_thumb->SubscribeEvent(EVT_MOUSE_LEAVE, self, kThumbLeave, 0, 0);
    m_thumb->SubscribeEvent(EVT_LBUTTON_DOWN, self, kThumbPress, 0, 0);
    m_thumb->SubscribeEvent(EVT_CLICK, self, kThumbClick, 0, 0);
    m_thumb->SubscribeEvent(EVT_DRAG, self, kThumbDrag, 0, 0);
    m_track->SubscribeEvent(EVT_LBUTTON_DOWN, self, kTrackPress, 0, 0);
    // Only the track is bound; the thumb is its child, linked without scaling, so its size is left
    // to SetRange.
    Bind(m_track, LINK_STANDARD);

    m_thumb->SetZ(m_track->GetZ() + 0.1);
    m_track->AddChild(m_thumb, kLinkFollowTrack);
    Redraw();
}

void ScrollBar::SetThumbPicture(const PictureDesc& picture)
{
    if (!m_thumb)
        return;
    // A later picture replaces the grip's picture rather than making another sprite.
    if (m_grip) {
        m_grip->SetPicture(picture, true);
        m_grip->Invalidate();
        return;
    }
    m_grip = CreateSprite(picture);
    if (!m_grip)
        return;
    // Starts where the thumb is, and is shown only when the thumb is shown.
    m_grip->MoveTo(m_thumb->GetX(), m_thumb->GetY());
    m_grip->SetZ(m_thumb->GetZ() + 0.5);
    if (m_thumb->IsShown())
        m_grip->Show();
    m_grip->Invalidate();
    m_thumb->AddChild(m_grip, kLinkGrip);
}

void ScrollBar::SetTrackImage(const PictureDesc& picture)
{
    if (!m_track)
        return;
    // The picture takes the place of the plain border Redraw would draw.
    m_track->SetBackground(kTransparentKey);
    m_trackPicture = picture;
    Redraw();
}

void ScrollBar::SetThumbImage(const PictureDesc& picture)
{
    if (!m_thumb)
        return;
    // Only the thumb's width takes the picture's; its height is kept.
    const int height = static_cast<int>(m_thumb->GetHeight());
    m_thumb->ResizeBuffer(picture.width, height);
    m_thumb->ScaleTo(picture.width, height);
    m_thumb->SetBackground(kTransparentKey);
    // The current frame (normal, hover or pressed) survives the new picture.
    const int state = m_thumbPicture.frame;
    m_thumbPicture = picture;
    m_thumbPicture.frame = state;
    Redraw();
}

double ScrollBar::ArrowLength(const EngineObject* arrow) const
{
    if (!arrow)
        return 0.0;
    return m_vertical ? arrow->GetHeight() : arrow->GetWidth();
}

int ScrollBar::GetTrackLength()
{
    const double track = m_vertical ? GetHeight() : GetWidth();
    // The whole length counting both arrows, which ScaleTo subtracts again.
    return static_cast<int>(track + ArrowLength(m_firstArrow) + ArrowLength(m_secondArrow));
}

int ScrollBar::GetThumbLength()
{
    if (!m_thumb)
        return 0;
    return static_cast<int>(m_vertical ? m_thumb->GetHeight() : m_thumb->GetWidth());
}

void ScrollBar::SetWheelStep(double step)
{
    // Zero or negative keeps the current step; callers pass -1 for exactly that.
    if (step > 0)
        m_step = step;
}

void ScrollBar::SetMinThumbLength(double length)
{
    m_minThumb = length;
}

void ScrollBar::SetRange(double position, double visible, double content, double step)
{
    // Stored before the checks, so ScaleTo and MakeArrow can re-apply them once parts or content
    // exist.
    m_position = position;
    m_visible = visible;
    m_content = content;
    if (content == 0 || !m_thumb || !m_track)
        return;
    SetWheelStep(step);

    const bool v = m_vertical != 0;
    const double length = v ? GetHeight() : GetWidth();
    // Example: a bar 200 long with visible 50 and content 200 gives a 50-long thumb; m_minThumb
    // raises it and the bar length caps it.
    double thumb = length * visible / content;
    if (thumb < m_minThumb)
        thumb = m_minThumb;
    // A thumb longer than its track would be drawn past the bar's ends.
    if (thumb > length)
        thumb = length;
    const int across = static_cast<int>(v ? m_thumb->GetWidth() : m_thumb->GetHeight());
    // Truncated to whole pixels.
    const int along = static_cast<int>(thumb);
    if (v) {
        m_thumb->ResizeBuffer(across, along);
        m_thumb->ScaleTo(across, along);
    } else {
        m_thumb->ResizeBuffer(along, across);
        m_thumb->ScaleTo(along, across);
    }
    Redraw();

    const double start = v ? GetTop() : GetLeft();
    const double end = v ? GetBottom() : GetRight();
    // With nothing to scroll (content not longer than the view) the thumb
    // sits at the start instead of dividing by a zero or negative range.
    const double range = content - visible;
    const double fraction = range > 0 ? position / range : 0.0;
    // Continuing the example, range 150 and position 75 give fraction 0.5 and a centre at start +
    // 75 + 25 = start + 100.
    double centre = (length - thumb) * fraction + start + thumb / 2;
    // The thumb's leading edge stays at least one pixel past start: at position 0 the centre moves
    // from start + 25 to start + 26.
    if (start + 1 > centre - thumb / 2)
        centre = start + 1 + thumb / 2;
    if (end < centre + thumb / 2)
        centre = end - thumb / 2;

    // Across the bar the thumb and arrows sit on the bar's middle line.
    const double middle = v ? GetX() : GetY();
    if (v)
        m_thumb->MoveTo(middle, centre);
    else
        m_thumb->MoveTo(centre, middle);
    m_thumb->Invalidate();

    // Arrows sit outside the bar: the first is centred half its length before start, so it ends at
    // start; the second begins at end.
    if (m_firstArrow) {
        const double half = ArrowLength(m_firstArrow) / 2;
        if (v)
            m_firstArrow->MoveTo(middle, start - half);
        else
            m_firstArrow->MoveTo(start - half, middle);
        m_firstArrow->Invalidate();
    }
    if (m_secondArrow) {
        const double half = ArrowLength(m_secondArrow) / 2;
        if (v)
            m_secondArrow->MoveTo(middle, end + half);
        else
            m_secondArrow->MoveTo(end + half, middle);
        m_secondArrow->Invalidate();
    }
}

void ScrollBar::NotifyOwner()
{
    // The doubles live on this frame, so the pointer in the event is valid only until NotifyOwner
    // returns.
    double values[3] = { m_position, m_visible, m_content };
    SendEvent(EngineEvent(m_owner, EVT_SCROLL, ToWord(values), 0));
}

void ScrollBar::Redraw()
{
    if (!m_track || !m_thumb)
        return;
    m_track->Clear();
    // Without a picture each part gets a plain border; with one the picture is stretched along the
    // bar's axis.
    if (!m_trackPicture.record)
        m_track->DrawBorder(0, 1);
    else if (m_vertical)
        m_track->DrawVerticalStretch(m_trackPicture);
    else
        m_track->DrawHorizontalStretch(m_trackPicture);
    m_track->Invalidate();

    m_thumb->Clear();
    if (!m_thumbPicture.record)
        m_thumb->DrawBorder(0, 1);
    else if (m_vertical)
        m_thumb->DrawVerticalStretch(m_thumbPicture);
    else
        m_thumb->DrawHorizontalStretch(m_thumbPicture);
    m_thumb->Invalidate();
}

void ScrollBar::ScaleTo(double width, double height)
{
    // Before Create there are no parts, so the bar scales as a plain bound object.
    if (!m_track) {
        BoundObject::ScaleTo(width, height);
        return;
    }
    const bool v = m_vertical != 0;
    const double whole = v ? height : width;
    // The given length covers the arrows too: a vertical bar scaled to height 300 with two 20-high
    // arrows gets a 260-long track.
    const int length = static_cast<int>(whole - ArrowLength(m_firstArrow) - ArrowLength(m_secondArrow));
    // A size that leaves no room for the track is ignored entirely.
    if (length <= 0)
        return;
    const int across = static_cast<int>(v ? width : height);
    const int w = v ? across : length;
    const int h = v ? length : across;
    m_track->ResizeBuffer(w, h);
    m_track->ScaleTo(w, h);
    m_track->Invalidate();
    // -1 keeps the wheel step while the thumb is resized for the new length.
    SetRange(m_position, m_visible, m_content, -1.0);
}

void ScrollBar::SetThumbState(int state)
{
    m_thumbPicture.frame = state;
    Redraw();
}

void ScrollBar::OnThumbDrag(const InputState& input)
{
    const bool v = m_vertical != 0;
    const double mouse = v ? input.y : input.x;
    const double start = v ? m_track->GetTop() : m_track->GetLeft();
    const double end = v ? m_track->GetBottom() : m_track->GetRight();
    // A move whose pointer is off the track along the axis is ignored.
    if (mouse < start || mouse > end)
        return;
    const double range = m_content - m_visible;
    const double free = v ? m_track->GetHeight() - m_thumb->GetHeight() : m_track->GetWidth() - m_thumb->GetWidth();
    // A thumb that fills its track (or content that fits the view) leaves
    // nothing to drag through: the view belongs at the start, and only a
    // move back there is a change to report.
    if (!(free > 0) || !(range > 0)) {
        if (m_position != 0.0) {
            SetRange(0.0, m_visible, m_content, -1.0);
            NotifyOwner();
        }
        return;
    }
    const double thumbStart = v ? m_thumb->GetTop() : m_thumb->GetLeft();
    const double step = v ? input.dy : input.dx;
    // The position follows the thumb's leading edge after the move: track start 0, free 150, range
    // 150, thumb at 60 and dy 15 give (60 + 15 - 0) * 150 / 150 = 75, clamped to 0..range.
    const double p = std::clamp((thumbStart + step - start) * range / free, 0.0, range);
    SetRange(p, m_visible, m_content, -1.0);
    NotifyOwner();
}

void ScrollBar::OnTrackPress(const InputState& input)
{
    const bool v = m_vertical != 0;
    const double length = v ? m_track->GetHeight() : m_track->GetWidth();
    if (!(length > 0))
        return;
    const double mouse = v ? input.y : input.x;
    const double start = v ? m_track->GetTop() : m_track->GetLeft();
    // Truncated toward zero as doubles: huge content must not overflow an int.
    double p = std::trunc((mouse - start) * m_content / length);
    const double last = std::trunc(m_content - m_visible);
    // With visible 100 the last position is 900, so a press at 190 (950) becomes 900.
    if (p > last)
        p = last;
    // Content that fits the view has no later position than the start.
    if (p < 0)
        p = 0;
    SetRange(p, m_visible, m_content, -1.0);
    NotifyOwner();
}

int ScrollBar::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case kThumbEnter:
    // A click ends a press, so the thumb returns to its hover look.
    case kThumbClick:
        SetThumbState(kThumbHover);
        return 1;
    case kThumbLeave:
        SetThumbState(kThumbNormal);
        return 1;
    case kThumbPress:
        SetThumbState(kThumbPressed);
        return 1;
    case kThumbDrag:
        // Without input data or a thumb nothing moves, and 1 is still returned.
        if (const InputState* input = FromWord<const InputState>(event.data); input && m_thumb)
            OnThumbDrag(*input);
        return 1;
    case kTrackPress:
        if (const InputState* input = FromWord<const InputState>(event.data); input && m_track)
            OnTrackPress(*input);
        return 1;
    default:
        return EngineObject::OnEvent(event);
    }
}

void ScrollBar::MakeArrow(const PictureDesc& picture, bool first, int code)
{
    if (!m_track)
        return;
    auto* button = static_cast<ImageButton*>(RegisterObject(std::make_unique<ImageButton>()));
    if (!button)
        return;
    // The arrow's click goes to the owner directly with the given code; the bar never sees it.
    const EngineEvent click(m_owner, code);
    button->Create(picture, &click, 0, ObjectFlags::kPixelHitTest);
    (first ? m_firstArrow : m_secondArrow) = button;
    button->SetZ(m_track->GetZ() + 0.1);
    m_track->AddChild(button, kLinkFollowTrack);
    // Re-applied so the new arrow is placed at its end of the bar.
    SetRange(m_position, m_visible, m_content, -1.0);
}

void ScrollBar::CreateUpButton(PictureDesc picture)
{
    // Only on a vertical bar; the left and right buttons likewise only on a horizontal one.
    if (m_vertical)
        MakeArrow(picture, true, EVT_SCROLL_UP);
}

void ScrollBar::CreateDownButton(PictureDesc picture)
{
    if (m_vertical)
        MakeArrow(picture, false, EVT_SCROLL_DOWN);
}

void ScrollBar::CreateLeftButton(PictureDesc picture)
{
    if (!m_vertical)
        MakeArrow(picture, true, EVT_SCROLL_LEFT);
}

void ScrollBar::CreateRightButton(PictureDesc picture)
{
    if (!m_vertical)
        MakeArrow(picture, false, EVT_SCROLL_RIGHT);
}

} // namespace engine
