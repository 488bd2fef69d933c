/*
 * Builds and times a player's chat bubble from two canvases made by the board: a frame canvas
 * holding the bubble picture and a text canvas linked under it. Show clears the previous line,
 * draws the frame for the seat, places both canvases with Place, then either draws plain text or
 * turns LayoutBubbleText's items into glyphs and emoticon sprites. A delayed EVT_BUBBLE_HIDE sent
 * to the board comes back through OnEvent, which hides the bubble and removes the sprites. A new
 * Show cancels a pending hide first. Create must succeed before Show does anything.
 */
#include "cards/ChatBubble.h"

#include "engine/objects/CanvasObject.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/SpriteObject.h"
#include "engine/text/TextRenderer.h"
#include "frame/ui/FaceTables.h"

#include <array>

namespace cards {

namespace {

constexpr uint32_t kTextColour = 0x01CFFB; // 0x00BBGGRR: warm gold
constexpr int kFontSize = 15;
constexpr double kBubbleDepth = 2000;
constexpr double kTextAbove = 0.001;
// Sprites sit this far above the text canvas's depth so that they draw over its glyphs.
constexpr double kEmoticonAbove = 1e-7;
constexpr uint32_t kEmoticonLink = 0x1900A2;
constexpr int kRowStep = 48;
constexpr int kEmoticonStep = 48;
constexpr int kFirstRow = 34;
constexpr int kEmoticonHalf = 24;
constexpr int kEmoticonLift = 14 - 24; // the sprite's centre row from the text row
constexpr const char* kBubblePicture = "chat";
constexpr const char* kBoardPicture = "PlayerBoardSmall";
// The frame of "chat" by screen seat: the tail points at the speaker.
constexpr std::array<int, 4> kBubbleFrames = { 0, 3, 4, 0 };

// A byte with the high bit set is taken as the first byte of a two-byte character.
bool IsLead(char c)
{
    return static_cast<uint8_t>(c) >= 0x80;
}

// The next token of the rest: an emoticon code (true), or the text up to
// the next '#' after its first byte.
bool NextToken(std::string_view& rest, std::string_view& token)
{
    // rest must not be empty, since front() is read; the caller's loop makes sure of this.
    if (rest.front() == '#' && frame::IsEmoticonCode(rest.substr(0, frame::kEmoticonCodeBytes))) {
        token = rest.substr(0, frame::kEmoticonCodeBytes);
        rest.remove_prefix(token.size());
        return true;
    }
    // The search starts at 1, so a '#' that opens no code stays in the text and every call uses up
    // at least one byte; npos takes the whole rest.
    const size_t end = rest.find('#', 1);
    token = rest.substr(0, end);
    rest.remove_prefix(token.size());
    return false;
}

} // namespace

std::vector<BubbleItem> LayoutBubbleText(std::string_view text, const BubbleMetrics& metrics,
    const std::function<bool(std::string_view picture)>& hasPicture)
{
    std::vector<BubbleItem> items;
    int x = 0;
    int y = kFirstRow;
    std::string_view rest = text;
    while (!rest.empty()) {
        std::string_view token;
        if (NextToken(rest, token)) {
            std::string picture = frame::EmoticonPicture(frame::EmoticonName(token));
            // A null hasPicture accepts every picture; a missing picture drops the code without
            // taking room.
            if (hasPicture && !hasPicture(picture))
                continue;
            // An emoticon is 48 wide. With the default wrap of 155, one at x = 96 still fits
            // (ending at 144), but one at x = 144 moves to the next row.
            if (x + kEmoticonStep > metrics.wrap) {
                x = 0;
                y += kRowStep;
            }
            const int centreY = static_cast<int>(metrics.top + y + kEmoticonLift);
            // The sprite's bottom edge must stay above the canvas bottom. With top 0 and bottom
            // 75, row y = 34 gives centre 24 and bottom 48, which is kept; row 82 gives 72 and 96,
            // which is dropped.
            if (!(metrics.bottom > centreY + kEmoticonHalf))
                continue;
            items.push_back({ true, std::move(picture), x, y });
            x += kEmoticonStep;
            continue;
        }
        for (size_t i = 0; i < token.size();) {
            // A lead byte without its second byte is drawn alone.
            const size_t n = IsLead(token[i]) && i + 1 < token.size() ? 2 : 1;
            const int width = n == 2 ? metrics.wide : metrics.narrow;
            // With widths 15 and 8 and a wrap of 155, a row holds ten wide characters (an eleventh
            // at x = 150 would reach 165) or nineteen narrow ones.
            if (x + width > metrics.wrap) {
                x = 0;
                y += kRowStep;
            }
            items.push_back({ false, std::string(token.substr(i, n)), x, y });
            x += width;
            i += n;
        }
    }
    return items;
}

ChatBubble::ChatBubble(engine::GameObject& board)
    : m_board(board)
{
}

void ChatBubble::Create()
{
    // Once the frame canvas exists, a second call does nothing.
    if (m_canvas)
        return;
    m_canvas = m_board.CreateCanvas(kBubbleWidth, kBubbleHeight, engine::kTransparentKey);
    m_text = m_board.CreateCanvas(kBubbleTextWidth, kBubbleTextHeight, engine::kTransparentKey);
    if (!m_canvas || !m_text)
        return;
    m_canvas->SetTopmost();
    m_canvas->SetZ(kBubbleDepth);
    m_text->SetZ(kBubbleDepth + kTextAbove);
    // Later code shows and hides only the frame canvas; the text canvas follows it through this
    // link.
    m_canvas->AddChild(m_text, engine::LINK_STANDARD);
    HideCanvas();
}

void ChatBubble::Show(std::string_view text, const engine::Rect& table)
{
    // On a table under 600 high, or before Create has succeeded, any bubble already on screen is
    // left as it is.
    if (table.bottom - table.top < kBubbleMinTableHeight || !m_canvas || !m_text)
        return;
    HideCanvas();
    Clear();
    // A hide still pending from an earlier line is cancelled so that it cannot cut this line's
    // time short.
    if (m_timer)
        m_board.CancelAction(m_timer);
    m_timer = 0;
    m_canvas->Clear();

    engine::PictureDesc desc;
    // Only the low two bits of the seat choose the frame, so seats 0 and 3 share frame 0.
    m_board.LookupPicture(&desc, kBubblePicture, kBubbleFrames[static_cast<size_t>(m_seat & 3)]);
    // A missing picture leaves the frame canvas blank; otherwise the picture is centred on it.
    if (desc.record)
        m_canvas->BlitPicture(desc, (kBubbleWidth - desc.width) / 2, (kBubbleHeight - desc.height) / 2, -1, -1, 0.0,
            1.0);

    m_text->Clear();
    m_text->SetPen(kTextColour, 1.0);
    m_text->SetFont(kFontSize, 400, "宋体");
    Place(table); // the text canvas first takes its place: emoticons are placed from it
    if (frame::ContainsEmoticon(text))
        DrawMixed(text);
    else
        m_text->DrawText(0, 0, text);

    m_canvas->Show();
    m_canvas->Invalidate();
    m_text->Invalidate();
    const engine::EngineEvent hide(m_board.GetId(), EVT_BUBBLE_HIDE);
    // The action id is kept so that a later Show can cancel it and OnEvent can drop it.
    m_timer = m_board.Delay(kBubbleShowMs, &hide);
}

void ChatBubble::DrawMixed(std::string_view text)
{
    m_text->SetTextSpacing(0, 0);
    engine::TextRenderer renderer;
    renderer.SetStyle(m_text->Style());
    BubbleMetrics metrics;
    int height = 0;
    // Measuring one sample two-byte character and one one-byte character in the canvas's style,
    // with no extra spacing, replaces the default widths of 15 and 8.
    renderer.MeasureText(0, 0, "我", metrics.wide, height);
    renderer.MeasureText(0, 0, "w", metrics.narrow, height);
    // The bounds are the text canvas's placed edges, which is why Show calls Place before drawing.
    metrics.top = m_text->GetTop();
    metrics.bottom = m_text->GetBottom();
    const auto hasPicture = [this](std::string_view name) {
        engine::PictureDesc desc;
        m_board.LookupPicture(&desc, name, 0);
        return desc.record != nullptr;
    };
    for (const BubbleItem& item : LayoutBubbleText(text, metrics, hasPicture)) {
        if (item.emoticon)
            AddEmoticon(item);
        else
            m_text->DrawText(item.x, item.y, item.text);
    }
}

void ChatBubble::AddEmoticon(const BubbleItem& item)
{
    engine::PictureDesc desc;
    m_board.LookupPicture(&desc, item.text, 0);
    engine::SpriteObject* sprite = m_board.CreateSprite(desc);
    if (!sprite)
        return;
    m_text->AddChild(sprite, kEmoticonLink);
    sprite->SetZ(m_text->GetZ() + kEmoticonAbove);
    // The sprite's centre goes 24 right of the item's x and 10 above its row, in the text canvas's
    // placed coordinates.
    sprite->MoveTo(static_cast<int>(m_text->GetLeft() + item.x + kEmoticonHalf),
        static_cast<int>(m_text->GetTop() + item.y + kEmoticonLift));
    sprite->Show();
    m_board.PlayFrames(sprite, 0, -1, 0, 0, nullptr);
    m_emoticons.push_back(sprite);
}

void ChatBubble::Clear()
{
    // The links are dropped before the sprites themselves are removed from the board.
    if (m_text)
        m_text->RemoveAllChildren();
    for (engine::SpriteObject* sprite : m_emoticons)
        m_board.RemoveObject(sprite, 1);
    m_emoticons.clear();
}

void ChatBubble::Place(const engine::Rect& table)
{
    if (!m_canvas)
        return;
    const int l = table.left;
    const int t = table.top;
    const int w = table.right - table.left;
    const int h = table.bottom - table.top;
    // A low table hides the bubble instead of placing it, the same 600 limit Show checks.
    if (h < kBubbleMinTableHeight) {
        HideCanvas();
        return;
    }
    engine::PictureDesc board;
    m_board.LookupPicture(&board, kBoardPicture, 0);
    // Each seat is pushed in from the table edge by the board picture's height, or by 0 when that
    // picture is missing.
    const double bh = board.record ? board.height : 0;
    const double bw = m_canvas->GetWidth();
    const double bhb = m_canvas->GetHeight();
    double x = 0;
    double y = 0;
    // Seats 0 and 2 are offset from the table's horizontal middle, and 1 and 3 from its vertical
    // middle; any seat outside 0 to 2 takes the last case. For a table at (0, 0) sized 800 by 600,
    // with bh 100 and a canvas 140 high, seat 0 gives x = 150 and y = 600 - 100 - 70 - 150 = 280.
    switch (m_seat) {
    case 0:
        x = l + w / 2 - 250;
        y = static_cast<int>(t + h - bh - bhb / 2 - 150);
        break;
    case 1:
        x = static_cast<int>(l + bh + bw / 2 + 130);
        y = t + h / 2 - 100;
        break;
    case 2:
        x = l + w / 2 - 200;
        y = static_cast<int>(t + bh + bhb / 2 + 28);
        break;
    default:
        x = static_cast<int>(l + w - bh - bw / 2 - 130);
        y = t + h / 2 - 95;
        break;
    }
    m_canvas->MoveTo(x, y);
    if (m_text)
        m_text->MoveTo(x, y + (m_seat == 2 ? 20 : -5));
}

bool ChatBubble::OnEvent(const engine::EngineEvent& event)
{
    // Other events return false so that the board handles them itself.
    if (event.code != EVT_BUBBLE_HIDE)
        return false;
    // The action has fired, so its id is dropped and no later Show tries to cancel it.
    m_timer = 0;
    HideCanvas();
    Clear();
    return true;
}

void ChatBubble::HideCanvas()
{
    if (!m_canvas)
        return;
    // Hidden objects are taken off the screen by a redraw of their place.
    m_canvas->Hide();
    m_canvas->Invalidate();
}

} // namespace cards
