/*
 * Draws popup-menu entries onto each item's own canvas in four button states, with an optional
 * bold caption, an icon in a left margin and a two-tone separator line along the item's bottom
 * edge. FrameMenuItem holds the colours, offsets and flags; some setters redraw at once and others
 * only store the value for the next DrawState. FramePopupMenu creates these items, appends them
 * with their bold flag, and applies colours, insets and caption centring to every entry by walking
 * the item chain and redrawing each entry in its normal state.
 */
#include "frame/ui/FramePopupMenu.h"

#include "engine/objects/CanvasObject.h"
#include "frame/ui/PanelParts.h"

#include <string>

namespace frame {

using engine::CanvasObject;

namespace {

// Caption pen colour used only when a pressed entry has its own non-zero background colour.
constexpr uint32_t kMenuWhite = 0xffffff;
// Disabled entries draw the whole canvas at this opacity rather than in a separate colour.
constexpr double kDisabledOpacity = 0.3;
// Font weight for bold captions, applied only in the normal state.
constexpr int kMenuBoldWeight = 600;

} // namespace

// ---- FrameMenuItem

void FrameMenuItem::DrawCaption(CanvasObject* c) const
{
    // Centres the caption vertically, with the font size standing in for the text height: a
    // 24-pixel canvas and a 12-point font give y = 12 - 6 = 6.
    const int y = static_cast<int>(c->GetHeight() / 2 - GetFontSize() / 2.0);
    c->DrawText(m_textOffset, y, Caption());
}

// Draws two one-pixel lines on the last two rows, dark above light, inset on both sides: width 100
// with inset 4 runs from x 4 to x 96.
void FrameMenuItem::DrawSeparator(CanvasObject* c) const
{
    const uint32_t pen = c->GetPenColour();
    const int w = static_cast<int>(c->GetWidth());
    const int h = static_cast<int>(c->GetHeight());
    c->SetPen(m_separatorDark, 1.0);
    c->DrawLine(m_separatorInset, h - 2, w - m_separatorInset, h - 2);
    c->SetPen(m_separatorLight, 1.0);
    c->DrawLine(m_separatorInset, h - 1, w - m_separatorInset, h - 1);
    // Restores the earlier pen colour so that later caption drawing does not pick up the separator
    // colour; the pen width is reset to 1.0 whatever it was.
    c->SetPen(pen, 1.0);
}

// Repaints the whole canvas for one state; an unknown state skips the state drawing, yet the
// separator, icon and invalidate below still run.
void FrameMenuItem::DrawState(int state)
{
    CanvasObject* c = GetCanvas();
    if (!c)
        return;
    switch (state) {
    case engine::kTextButtonNormal:
        c->SetBackground(m_normal);
        c->Clear();
        c->SetOpacity(1.0);
        c->SetPen(m_textColour, 1.0);
        c->SetTextSpacing(m_bold ? 1 : 0, 0);
        // Only the normal state sets spacing and weight, so bold shows here, and hover draws with
        // whatever font and spacing the canvas already has.
        c->SetFont(GetFontSize(), m_bold ? kMenuBoldWeight : kPanelFontWeight, kPanelFace);
        DrawCaption(c);
        break;
    case engine::kTextButtonHover:
        c->SetBackground(m_hover);
        c->Clear();
        c->SetOpacity(1.0);
        c->SetPen(m_textColour, 1.0);
        DrawCaption(c);
        break;
    case engine::kTextButtonPressed:
        c->SetOpacity(1.0);
        // A pressed colour of zero means inverting the current pixels instead of clearing and
        // redrawing the caption.
        if (m_pressed == 0) {
            c->InvertRect(0, 0, static_cast<int>(c->GetWidth()), static_cast<int>(c->GetHeight()));
        } else {
            c->SetBackground(m_pressed);
            c->Clear();
            c->SetPen(kMenuWhite, 1.0);
            DrawCaption(c);
        }
        break;
    case engine::kTextButtonDisabled:
        c->Clear();
        c->SetFont(GetFontSize(), kPanelFontWeight, kPanelFace);
        c->SetOpacity(kDisabledOpacity);
        c->SetPen(m_textColour, 1.0);
        DrawCaption(c);
        break;
    default:
        break;
    }
    // The separator and icon are drawn over every state's result.
    if (m_separator)
        DrawSeparator(c);
    if (m_icon.height > 0) {
        const int s = GetIconSize();
        // The icon is centred in the margin left of the caption: a text offset of 30 and an icon
        // size of 16 put it at x = 7.
        c->BlitPicture(m_icon, (m_textOffset - s) / 2, static_cast<int>(c->GetHeight() - s) / 2, s, s, 0.0, 1.0);
    }
    c->Invalidate();
}

void FrameMenuItem::SetTextColour(uint32_t colour)
{
    m_textColour = colour;
    if (CanvasObject* c = GetCanvas())
        c->SetPen(colour, 1.0);
    // The new colour shows at once because the entry is redrawn in its normal state.
    DrawState(engine::kTextButtonNormal);
}

void FrameMenuItem::SetIcon(const engine::PictureDesc& icon)
{
    m_icon = icon;
}

void FrameMenuItem::SetSeparator(bool on)
{
    m_separator = on;
    DrawState(engine::kTextButtonNormal);
}

// A zero or negative value leaves the offset unchanged; the current offset is returned either way.
int FrameMenuItem::SetTextOffset(int pixels)
{
    if (pixels > 0)
        m_textOffset = pixels;
    return m_textOffset;
}

bool FrameMenuItem::SetBold(bool on)
{
    // Nothing is redrawn here; the weight shows on the next DrawState.
    m_bold = on;
    return m_bold;
}

void FrameMenuItem::SetBackgroundColours(uint32_t normal, uint32_t hover, uint32_t pressed)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
}

void FrameMenuItem::SetSeparatorColours(uint32_t dark, uint32_t light)
{
    m_separatorDark = dark;
    m_separatorLight = light;
}

void FrameMenuItem::SetSeparatorInset(int pixels)
{
    m_separatorInset = pixels;
}

int FrameMenuItem::GetIconSize() const
{
    // Icon heights from 1 to 23 are used as the icon size; any other height, including a missing
    // icon, falls back to kDefaultIconSize.
    return m_icon.height >= 1 && m_icon.height <= 23 ? m_icon.height : kDefaultIconSize;
}

// ---- FramePopupMenu

std::unique_ptr<engine::MenuItem> FramePopupMenu::NewItem() const
{
    return std::make_unique<FrameMenuItem>();
}

FrameMenuItem* FramePopupMenu::AddItem(std::string_view caption, const engine::EngineEvent* click,
    uint32_t textColour, int, bool bold)
{
    // A null item from MakeItem means nothing is appended.
    auto* item = static_cast<FrameMenuItem*>(MakeItem(caption, click, textColour));
    if (!item)
        return nullptr;
    item->SetBold(bold);
    AppendItem(item);
    return item;
}

bool FramePopupMenu::AddSeparator()
{
    // The separator belongs to the current last entry, drawn along its bottom edge, so it sits
    // between that entry and the next one added; an empty menu has nowhere to draw it and returns
    // false.
    const int count = GetItemCount();
    if (count == 0)
        return false;
    GetItem(count - 1)->SetSeparator(true);
    return true;
}

FrameMenuItem* FramePopupMenu::GetItem(int index) const
{
    return static_cast<FrameMenuItem*>(engine::PopupMenu::GetItem(index));
}

FrameMenuItem* FramePopupMenu::FindItem(std::string_view caption) const
{
    return static_cast<FrameMenuItem*>(engine::PopupMenu::FindItem(caption));
}

template <class F>
void FramePopupMenu::RedrawEach(F f)
{
    // Walks the chain from the first item through GetNextItem until it ends.
    for (engine::MenuItem* item = engine::PopupMenu::GetItem(0); item; item = item->GetNextItem()) {
        auto* entry = static_cast<FrameMenuItem*>(item);
        f(*entry);
        // The setters passed in do not draw, so each entry is redrawn right after its change.
        entry->DrawState(engine::kTextButtonNormal);
    }
}

void FramePopupMenu::SetItemColours(uint32_t normal, uint32_t hover, uint32_t pressed)
{
    RedrawEach([&](FrameMenuItem& item) { item.SetBackgroundColours(normal, hover, pressed); });
}

void FramePopupMenu::SetBorderColour(uint32_t colour)
{
    // The border is drawn only when the menu has a canvas, and nothing is stored for a later
    // redraw.
    if (CanvasObject* canvas = GetCanvas()) {
        canvas->DrawBorder(colour, 1);
        canvas->Invalidate();
    }
}

void FramePopupMenu::SetSeparatorColours(uint32_t dark, uint32_t light)
{
    RedrawEach([&](FrameMenuItem& item) { item.SetSeparatorColours(dark, light); });
}

void FramePopupMenu::SetSeparatorInset(int pixels)
{
    RedrawEach([&](FrameMenuItem& item) { item.SetSeparatorInset(pixels); });
}

void FramePopupMenu::CentreCaptions()
{
    const int width = GetItemWidth();
    const int fontSize = GetFontSize();
    RedrawEach([&](FrameMenuItem& item) {
        const int bytes = static_cast<int>(item.GetCaption().size());
        // Estimates the caption's width as half its byte count times the font size: an item width
        // of 120, an 8-byte caption and a 12-point font give (120 - 48) / 2 = 36; a result of zero
        // or below leaves the old offset in place.
        item.SetTextOffset((width - (bytes / 2) * fontSize) / 2);
    });
}

} // namespace frame
