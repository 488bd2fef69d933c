/*
 * Shows chat at the four screen seats. TakeLine strips a line's markup and keeps up to 63 bytes of
 * whole characters as the seat's line. CreateSeatChat makes the seat's bubble canvas, with a text
 * canvas as its child, once. ShowSeatText draws the line and schedules the view's textEnded event
 * three seconds later. ShowSeatEmoticonAt looks up the picture named by the code after '#' and
 * reuses one sprite per seat. Each seat's pending action id is cancelled before a new one replaces
 * it, and the On…Ended handlers, given the screen seat by the view, zero those ids and hide the
 * parts.
 */
#include "game/SeatChat.h"

#include "engine/core/PictureData.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/SpriteObject.h"
#include "frame/ui/FaceTables.h"
#include "cards/CardTableLinks.h"

#include <algorithm>

namespace game {
using namespace cards;

namespace {

constexpr const char* kSeatBubblePicture = "chat";
// The bubble's frame whose tail points at each screen seat.
constexpr std::array<int, SeatChat::kSeats> kSeatBubbleFrames = { 2, 3, 1, 0 };
// The text's depth is the larger of the two values, which sit less than one apart, and both are
// above the emoticon's 52000.
constexpr double kSeatBubbleDepth = 59999.5;
constexpr double kSeatTextDepth = 59999.9;
constexpr int kSeatTextWidth = 160;
constexpr int kSeatTextHeight = 80;
constexpr uint32_t kSeatTextPen = 0xffffff;
constexpr int kSeatTextFont = 14;
constexpr uint32_t kSeatTextLink = 0x180020;
// Hide delay for a seat's text. Each ShowSeatText starts it again from zero.
constexpr uint32_t kSeatTextMs = 3000;
// A chat line's text shown at a seat keeps at most this many bytes.
constexpr size_t kSeatTextBytes = 63;
constexpr double kSeatEmoticonDepth = 52000.0;
constexpr uint32_t kEmoticonShowMs = 2500;
// Byte limit for the emoticon code after '#', cut at whole characters like the chat text.
constexpr size_t kEmoticonCodeBytes = 4;

bool IsLeadByte(char c)
{
    // Any byte with its high bit set counts as the first of a two-byte character, and the byte
    // after it is taken as its second without a check.
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The first `limit` bytes or fewer, never half a two-byte character.
std::string_view CutAtCharacter(std::string_view text, size_t limit)
{
    // Example with limit 2 and text "a" followed by a two-byte character: at 0 the step is 1, so
    // at becomes 1; at 1 the step is 2, and 1 + 2 > 2 stops the loop, so only "a" is kept. A lead
    // byte that is the text's last byte counts as one byte.
    size_t at = 0;
    while (at < text.size()) {
        const size_t step = IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
        if (at + step > limit)
            break;
        at += step;
    }
    return text.substr(0, at);
}

} // namespace

bool StripMarkup(std::string_view text, std::string& out)
{
    out.clear();
    // Depth counts nested '<' so that "a<b<c>>d" gives "ad". A '>' at depth 0 is kept as text, and
    // an unclosed '<' drops everything after it.
    int depth = 0;
    for (const char c : text) {
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (depth == 0)
            out.push_back(c);
    }
    // A leading '#' means the line is an emoticon code, so it is reported as no text even though
    // out holds it.
    return !out.empty() && out.front() != '#';
}

SeatChat::SeatChat(CardTableHost& host, Events events)
    : m_host(host)
    , m_events(events)
{
}

const std::string& SeatChat::Text(int position) const
{
    // A function-level static, so the returned reference stays valid for positions outside the
    // seats.
    static const std::string kNone;
    return IsSeat(position) ? At(position).line : kNone;
}

// ---- text ---------------------------------------------------------------------------------------

bool SeatChat::TakeLine(int position, std::string_view text)
{
    std::string plain;
    // On false the seat keeps its previous line.
    if (!IsSeat(position) || !StripMarkup(text, plain))
        return false;
    At(position).line = std::string(CutAtCharacter(plain, kSeatTextBytes));
    return true;
}

void SeatChat::CreateSeatChat(int position)
{
    if (!IsSeat(position))
        return;
    Seat& seat = At(position);
    // A seat that already has a bubble keeps its parts; the parts are made only once.
    if (seat.bubble)
        return;
    engine::PictureDesc picture;
    // The frame is chosen by the seat, so the bubble's tail points at that seat. IsSeat above
    // keeps the index in 0..3.
    m_host.LookupPicture(picture, kSeatBubblePicture, kSeatBubbleFrames[static_cast<size_t>(position)]);
    // When the lookup finds no picture, its size may be 0; the max makes that a 1×1 canvas
    // instead.
    seat.bubble = m_host.MakeCanvas(std::max(picture.width, 1), std::max(picture.height, 1));
    seat.text = m_host.MakeCanvas(kSeatTextWidth, kSeatTextHeight);
    // ShowSeatText checks both pointers, so a seat missing either part never shows text.
    if (!seat.bubble || !seat.text)
        return;
    // Without a picture record the bubble stays blank but is still set up below.
    if (picture.record)
        seat.bubble->BlitPicture(picture, 0, 0, -1, -1, 0.0, 1.0);
    seat.bubble->SetZ(kSeatBubbleDepth);
    seat.text->SetZ(kSeatTextDepth);
    seat.text->SetFont(kSeatTextFont, 400, "宋体");
    seat.text->SetPen(kSeatTextPen, 1.0);
    seat.text->SetTextSpacing(2, 1);
    seat.bubble->AddChild(seat.text, kSeatTextLink);
    // Both parts stay hidden until ShowSeatText.
    seat.bubble->Hide();
    seat.text->Hide();
}

void SeatChat::ShowSeatText(int position)
{
    if (!IsSeat(position))
        return;
    Seat& seat = At(position);
    if (!seat.bubble || !seat.text)
        return;
    // Cleared first so a new line is not drawn over the previous one.
    seat.text->Clear();
    seat.text->DrawText(10, 5, seat.line);
    seat.bubble->Show();
    seat.text->Show();
    seat.bubble->Invalidate();
    // Cancelling the pending hide lets a second line restart the three seconds instead of
    // vanishing on the first line's timer.
    if (seat.hideAction)
        m_host.CancelViewAction(seat.hideAction);
    // The event carries the position, which OnTextEnded receives back.
    seat.hideAction = m_host.DelayViewEvent(m_events.textEnded, kSeatTextMs, position);
}

void SeatChat::OnTextEnded(int position)
{
    if (!IsSeat(position))
        return;
    Seat& seat = At(position);
    // Cleared so Text returns an empty line once the bubble is gone.
    seat.line.clear();
    // Zero marks no pending action, so the next ShowSeatText does not cancel one that has already
    // fired.
    seat.hideAction = 0;
    if (seat.bubble) {
        seat.bubble->Hide();
        seat.bubble->Invalidate();
    }
    if (seat.text)
        seat.text->Hide();
}

// ---- emoticons ----------------------------------------------------------------------------------

void SeatChat::ShowSeatEmoticonAt(int position, std::string_view text, CardPoint at)
{
    if (!IsSeat(position))
        return;
    // Anything before the first '#' is ignored; "hi#ab" gives the code "ab".
    const size_t mark = text.find('#');
    if (mark == std::string_view::npos)
        return;
    const std::string_view code = CutAtCharacter(text.substr(mark + 1), kEmoticonCodeBytes);
    engine::PictureDesc picture;
    m_host.LookupPicture(picture, frame::EmoticonPicture(code), 0);
    // An unknown code returns here and leaves any emoticon already showing untouched.
    if (!picture.record)
        return;
    Seat& seat = At(position);
    // The sprite is made from the first picture shown at the seat; later calls only swap its
    // picture.
    if (!seat.emoticon) {
        seat.emoticon = m_host.MakeSprite(picture);
        if (!seat.emoticon)
            return;
        seat.emoticon->SetZ(kSeatEmoticonDepth);
    }
    engine::SpriteObject* sprite = seat.emoticon;
    // Stops any animation still running on the sprite before its picture changes.
    m_host.CancelActionsOn(*sprite);
    sprite->Hide();
    sprite->SetPicture(picture, true);
    if (seat.emoticonAction)
        m_host.CancelViewAction(seat.emoticonAction);
    seat.emoticonAction = 0;
    sprite->MoveTo(at.x, at.y);
    sprite->Show();
    sprite->Invalidate();
    // One-frame pictures, and animations of at most 2500 ms, are played with 0 and -1 and no end
    // event, and a separate delayed event ends them after 2500 ms. Longer animations play with 0
    // and 1 and raise emoticonEnded themselves. For example, 3 frames totalling 1800 ms take the
    // first branch.
    if (sprite->GetFrameCount() < 2 || sprite->GetTotalDuration() <= kEmoticonShowMs) {
        m_host.PlayViewFrames(*sprite, 0, -1, 0, 0);
        seat.emoticonAction = m_host.DelayViewEvent(m_events.emoticonEnded, kEmoticonShowMs, position);
    } else {
        seat.emoticonAction = m_host.PlayViewFrames(*sprite, 0, 1, m_events.emoticonEnded, position);
    }
}

void SeatChat::OnEmoticonEnded(int position)
{
    if (!IsSeat(position))
        return;
    Seat& seat = At(position);
    // Cleared first because the action that fired is finished, even when no sprite exists.
    seat.emoticonAction = 0;
    if (!seat.emoticon)
        return;
    m_host.CancelActionsOn(*seat.emoticon);
    seat.emoticon->Hide();
    seat.emoticon->Invalidate();
}

} // namespace game
