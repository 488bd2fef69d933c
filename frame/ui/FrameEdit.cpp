/*
 * Builds the framed text widgets. FrameEdit is a one-line RichEdit with a byte limit, optional
 * bold markup and a keyboard switch that lets only digit keys type. InputBox is a frame canvas
 * with a picture background and a FrameEdit, and ComboInput adds a drop button and a DropList of
 * recent entries. Each box binds its frame canvas, creates its parts as children of the frame and
 * records their ids in m_partIds, which its destructor removes by id. Layout rescales the parts
 * after a size change, and the public text calls go to the inner FrameEdit when it exists.
 */
#include "frame/ui/FrameEdit.h"

#include "frame/ui/PictureStrip.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/MenuItem.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/CanvasObject.h"

#include <algorithm>

namespace frame {

using engine::CanvasObject;

namespace {

// Follows the frame's moves, depth, size, rotation, showing, hiding and
// redraws; not owned.
constexpr uint32_t kEditLinkPart = 0x1980a2;
constexpr uint32_t kEditFlags = engine::RT_SINGLE_LINE | engine::RT_HISTORY;
constexpr int kEditLineHeight = 14;
constexpr const char* kBoxPicture = "InputBoxBkg";
constexpr const char* kDropPicture = "btnQuickChat";
constexpr int kListItemHeight = 20;
constexpr int kListFontSize = 12;
constexpr uint32_t kListBackground = 0x2e7412;
constexpr uint32_t kListTextColour = 0xa40755;
constexpr double kListDepth = 95000;

bool IsDigitKey(uint32_t key)
{
    // Two ranges of ten key codes each.
    return (key >= 0x30 && key <= 0x39) || (key >= 0x60 && key <= 0x69);
}

// By id: a part may be gone already.
void RemoveParts(const engine::EngineObject& owner, const std::vector<int>& ids)
{
    // Without an object module, nothing is removed.
    if (engine::ObjectModule* objects = owner.GetObjectModule()) {
        for (int id : ids)
            objects->RemoveObject(id);
    }
}

// A one-line FrameEdit of the box's look, linked to the frame.
FrameEdit* MakeEdit(engine::BoundObject& owner, CanvasObject* frame, int width, int height)
{
    auto* edit = static_cast<FrameEdit*>(owner.RegisterObject(std::make_unique<FrameEdit>()));
    if (!edit)
        return nullptr;
    edit->Create(width, height, kEditFlags);
    edit->SetBackgroundColour(kFrameEditBackground);
    edit->SetTextColour(0);
    // Sits above the background, which MakeBackground places 0.1 over the owner.
    edit->SetZ(owner.GetZ() + 0.2);
    // The new edit takes focus at once.
    edit->TakeFocus();
    if (frame)
        frame->AddChild(edit, kEditLinkPart);
    return edit;
}

// The background canvas with the picture, linked to the frame.
CanvasObject* MakeBackground(engine::BoundObject& owner, CanvasObject* frame, const engine::PictureDesc& picture,
    int width, int height)
{
    CanvasObject* background = owner.CreateCanvas(std::max(width, 1), std::max(height, 1), engine::kTransparentKey);
    if (!background)
        return nullptr;
    // Without a picture record, the background is left empty.
    if (picture.record)
        background->BlitPicture(picture, 0, 0, -1, -1, 0.0, 1.0);
    background->SetZ(owner.GetZ() + 0.1);
    if (frame)
        frame->AddChild(background, kEditLinkPart);
    return background;
}

} // namespace

// ---- FrameEdit

void FrameEdit::SetMaxLength(int bytes)
{
    // Kept here for AppendText's own check and also passed to RichEdit.
    m_maxLength = bytes;
    RichEdit::SetMaxLength(bytes);
}

int FrameEdit::AppendText(std::string_view text)
{
    // A limit of 0 or below means no limit.
    const bool limited = m_maxLength > 0;
    // Once the text is at the limit, nothing is appended and 0 is returned.
    if (limited && GetTextLength() >= m_maxLength)
        return 0;
    std::string wrapped;
    // With FEDIT_BOLD, the text is wrapped in bold markup before it is appended.
    if (m_editFlags & FEDIT_BOLD)
        wrapped = "<e=b>" + std::string(text) + "<>";
    else
        wrapped = text;
    const int result = RichText::AppendText(wrapped);
    bool removed = false;
    // Overflow is trimmed by whole nodes from the end, not by byte, so an append that passes the
    // limit can lose more than the excess. The append's result is returned either way.
    while (limited && GetTextLength() > m_maxLength && GetLastNode()) {
        RemoveNode(GetLastNode());
        removed = true;
    }
    if (removed)
        RequestRedraw();
    return result;
}

void FrameEdit::OnChar(const engine::InputState& state)
{
    // A character passes only when FEDIT_KEYBOARD is set and the last key down was a digit key.
    if ((m_editFlags & FEDIT_KEYBOARD) && IsDigitKey(state.lastKeyDown))
        RichEdit::OnChar(state.character);
}

void FrameEdit::OnKeyDown(const engine::InputState& state)
{
    // Without FEDIT_KEYBOARD, key presses are ignored.
    if (m_editFlags & FEDIT_KEYBOARD)
        RichEdit::OnKeyDown(state);
}

void FrameEdit::TakeFocus()
{
    SetFocus(GetId());
    // A shown placeholder is cleared so that typing does not join it.
    if (IsPlaceholderShown())
        Clear();
    ShowCaret(const_cast<engine::RichTextNode*>(GetCaretNode()));
}

int FrameEdit::OnEvent(const engine::EngineEvent& event)
{
    // EVT_CHAR always counts as handled here and never reaches RichEdit::OnEvent, so only OnChar's
    // filter decides what is typed.
    if (event.code == engine::EVT_CHAR) {
        if (const auto* input = event.DataAs<const engine::InputState>())
            OnChar(*input);
        return 1;
    }
    return RichEdit::OnEvent(event);
}

// ---- InputBox

InputBox::~InputBox()
{
    // Removes the background and edit that OnCreate recorded.
    RemoveParts(*this, m_partIds);
}

int InputBox::OnCreate()
{
    LookupPicture(&m_picture, kBoxPicture, 0);
    const int pw = m_picture.width;
    const int ph = m_picture.height;
    // The frame starts at the picture's size, and at least 1 by 1 when the picture is missing.
    m_frame = CreateCanvas(std::max(pw, 1), std::max(ph, 1), engine::kTransparentKey);
    if (m_frame) {
        m_frame->Show();
        Bind(m_frame, engine::LINK_STANDARD);
    }
    m_background = MakeBackground(*this, m_frame, m_picture, pw, ph);
    if (m_background)
        m_partIds.push_back(m_background->GetId());
    // The edit is 4 pixels smaller each way, leaving a 2 pixel border; FillRect then paints the
    // interior from 2 to the size minus 2 in the edit's background colour.
    m_edit = MakeEdit(*this, m_frame, pw - 4, ph - 4);
    if (m_edit)
        m_partIds.push_back(m_edit->GetId());
    FillRect(2, 2, pw - 2, ph - 2, kFrameEditBackground);
    return 0;
}

void InputBox::SetSize(int width, int height)
{
    // Negative sizes are ignored; valid ones are laid out at once.
    if (width < 0 || height < 0)
        return;
    m_width = width;
    m_height = height;
    Layout();
}

void InputBox::SetWidth(int width)
{
    // Unlike SetSize, this does not lay out; call Layout afterwards.
    if (width >= 0)
        m_width = width;
}

void InputBox::SetHeight(int height)
{
    if (height >= 0)
        m_height = height;
}

void InputBox::Layout()
{
    const int pw = m_picture.width;
    const int ph = m_picture.height;
    // A width or height of 0 means the picture's own size.
    const int w = m_width ? m_width : pw;
    const int h = m_height ? m_height : ph;
    if (m_frame) {
        m_frame->ScaleTo(w, h);
        m_frame->Clear();
    }
    if (m_background) {
        m_background->ResizeBuffer(w, h);
        m_background->ScaleTo(w, h);
        m_background->Clear();
        if (m_picture.record) {
            // A 3 x 3 grid: corners unscaled, edges stretched along, the
            // centre over the rest.
            const int cx = std::min(w, pw) / 3;
            // Example: a 60 by 24 picture drawn at 90 by 24 gives cx 20 and cy 8. Source columns
            // start at 0, 20 and 40, and destination columns span 0-20, 20-70 and 70-90, so only
            // the middle column stretches. Every source cell is cx by cy.
            const int cy = std::min(h, ph) / 3;
            const int srcX[3] = { 0, cx, pw - cx };
            const int srcY[3] = { 0, ph / 3, ph - cy };
            const int dstX[4] = { 0, cx, w - cx, w };
            const int dstY[4] = { 0, cy, h - cy, h };
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    DrawPictureCell(m_background, m_picture, srcX[col], srcY[row], cx, cy, dstX[col], dstY[row],
                        dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
                }
            }
        }
        m_background->MoveTo(GetLeft() + w / 2, GetTop() + h / 2);
        m_background->Invalidate();
    }
    if (m_edit) {
        // An edit flagged for pixel hit testing fills the box minus its border; otherwise it is a
        // single 14 pixel line.
        const bool fill = (m_edit->GetFlags() & engine::ObjectFlags::kPixelHitTest) != 0;
        const int ew = w - 4;
        const int eh = fill ? h - 4 : kEditLineHeight;
        m_edit->ScaleTo(ew, eh);
        m_edit->Layout(ew, eh);
        // The edit is centred on the background.
        if (m_background)
            m_edit->MoveTo(m_background->GetX(), m_background->GetY());
    }
    FillRect(2, 2, w - 2, h - 2, kFrameEditBackground);
}

void InputBox::Focus()
{
    if (m_edit)
        m_edit->TakeFocus();
}

void InputBox::Clear()
{
    if (m_edit)
        m_edit->Clear();
}

void InputBox::AppendText(std::string_view text)
{
    if (!m_edit)
        return;
    m_edit->AppendText(text);
    m_edit->TakeFocus();
}

std::string InputBox::GetText() const
{
    return m_edit ? m_edit->GetText() : std::string();
}

void InputBox::FillRect(int left, int top, int right, int bottom, uint32_t colour)
{
    // The transparent key is never painted.
    if (!m_background || colour == engine::kTransparentKey)
        return;
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    // Clipped to the buffer; right and bottom are exclusive.
    const int x1 = std::min(right, m_background->GetBufferWidth());
    const int y1 = std::min(bottom, m_background->GetBufferHeight());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            m_background->SetPixel(x, y, colour);
    }
    m_background->Invalidate();
}

void InputBox::SetMaxLength(int bytes)
{
    if (m_edit)
        m_edit->SetMaxLength(bytes);
}

void InputBox::SetEditFlags(uint32_t flags)
{
    if (m_edit)
        m_edit->SetEditFlags(flags);
}

uint32_t InputBox::GetEditFlags() const
{
    return m_edit ? m_edit->GetEditFlags() : 0;
}

// ---- DropList

void DropList::RemoveItem(std::string_view caption)
{
    if (engine::MenuItem* item = FindItem(caption)) {
        UnlinkItem(item);
        RemoveChild(item->GetId());
        RemoveObject(item, 1);
    }
    // Lays out again even when no item had that caption.
    Layout();
}

// ---- ComboInput

ComboInput::~ComboInput()
{
    RemoveParts(*this, m_partIds);
}

int ComboInput::OnCreate()
{
    engine::PictureDesc button;
    LookupPicture(&button, kDropPicture, 0);
    // The drop picture's width is reserved at the right of the box.
    m_buttonWidth = button.width;
    LookupPicture(&m_picture, kBoxPicture, 0);
    const int pw = m_picture.width;
    const int ph = m_picture.height;
    m_frame = CreateCanvas(std::max(pw, 1), std::max(ph, 1), engine::kTransparentKey);
    if (m_frame) {
        m_frame->Show();
        Bind(m_frame, engine::LINK_STANDARD);
    }
    m_background = MakeBackground(*this, m_frame, m_picture, pw, ph);
    if (m_background)
        m_partIds.push_back(m_background->GetId());
    // Starts 20 pixels narrower than the picture; Layout below sets the width from m_buttonWidth.
    m_edit = MakeEdit(*this, m_frame, pw - 20, ph - 4);
    if (m_edit)
        m_partIds.push_back(m_edit->GetId());
    m_button = static_cast<engine::ImageButton*>(RegisterObject(std::make_unique<engine::ImageButton>()));
    if (m_button) {
        m_partIds.push_back(m_button->GetId());
        const engine::EngineEvent drop(GetId(), EVT_COMBO_DROP);
        m_button->Create(button, &drop, 0, engine::ObjectFlags::kPixelHitTest);
        m_button->SetSound(engine::kButtonSoundEnter, "SndTouchButton");
        m_button->SetSound(engine::kButtonSoundPress, "SndHitButton");
        m_button->SetSendOnPress();
        m_button->SetZ(GetZ() + 0.2);
        if (m_frame)
            m_frame->AddChild(m_button, kEditLinkPart);
    }
    Layout();
    return 0;
}

void ComboInput::Layout()
{
    const int pw = m_picture.width;
    const int ph = m_picture.height;
    // The height always follows the picture; only the width can change.
    const int width = m_width ? m_width : pw;
    if (m_frame)
        m_frame->ScaleTo(width, ph);
    if (m_background) {
        m_background->ResizeBuffer(width, ph);
        m_background->ScaleTo(width, ph);
        m_background->Clear();
        if (m_picture.record) {
            // A box wider than the picture uses the wide strip; otherwise it uses the narrow one.
            if (pw < width)
                DrawWideStrip(m_background, m_picture, 0, 0, width, ph);
            else
                DrawNarrowStrip(m_background, m_picture, 0, 0, width, ph);
        }
        m_background->MoveTo(GetLeft() + width / 2, GetTop() + ph / 2);
        m_background->Invalidate();
    }
    const double centreX = m_background ? m_background->GetX() : GetX();
    if (m_edit) {
        const int ew = width - m_buttonWidth;
        const int eh = static_cast<int>(m_edit->GetHeight());
        m_edit->ScaleTo(ew, eh);
        m_edit->Layout(ew, eh);
        // The centre shifts left by half the button width, plus 3, so the edit sits left of the
        // button.
        m_edit->MoveTo(centreX - m_buttonWidth / 2 + 3, GetTop() + ph / 2);
    }
    if (m_button) {
        const double right = m_background ? m_background->GetRight() : GetRight();
        const double y = m_edit ? m_edit->GetY() : GetTop() + ph / 2;
        // The button's right edge lines up with the background's right edge, 1 pixel over, at the
        // edit's height.
        m_button->MoveTo(right - m_buttonWidth / 2 + 1, y);
    }
}

void ComboInput::SetWidth(int width)
{
    // Unlike InputBox::SetWidth, this lays out at once.
    m_width = width;
    Layout();
}

void ComboInput::AppendText(std::string_view text)
{
    if (!m_edit)
        return;
    m_edit->AppendText(text);
    m_edit->TakeFocus();
}

void ComboInput::Clear()
{
    if (m_edit)
        m_edit->Clear();
}

void ComboInput::AddHistory(std::string_view text)
{
    // The list is made on the first entry, 2 pixels narrower than the box, and set topmost.
    if (!m_list) {
        m_list = static_cast<DropList*>(RegisterObject(std::make_unique<DropList>()));
        if (!m_list)
            return;
        m_partIds.push_back(m_list->GetId());
        const int width = m_width ? m_width : m_picture.width;
        m_list->Create(width - 2, kListItemHeight, kListFontSize, kListBackground);
        m_list->SetTopmost();
        m_list->SetFocusable(true);
        m_list->SetZ(kListDepth);
    }
    // Once kHistorySize entries are held, the oldest leaves both the list and the deque before the
    // new entry is added.
    if (static_cast<int>(m_history.size()) > kHistorySize - 1) {
        m_list->RemoveItem(m_history.front());
        m_history.pop_front();
    }
    m_history.emplace_back(text);
    const std::string& stored = m_history.back();
    // The pick event points at the stored string. A deque keeps references to its other elements
    // valid across push_back and pop_front, so the pointer lasts while the entry stays in the
    // history.
    const engine::EngineEvent pick(GetId(), EVT_COMBO_PICK, engine::ToWord(stored.c_str()), engine::ToWord(m_list));
    m_list->AddItem(stored, &pick, kListTextColour, 0);
}

void ComboInput::ToggleList()
{
    if (!m_list)
        return;
    if (!m_list->IsShown()) {
        // Opening gives the list focus and places it under the button, with right edges aligned.
        m_list->SetFocus(m_list->GetId());
        if (m_button)
            m_list->MoveTo(m_button->GetRight() - m_list->GetWidth() / 2,
                m_button->GetBottom() + m_list->GetHeight() / 2);
        m_list->Show();
    } else {
        m_list->Hide();
    }
    m_list->Invalidate();
}

void ComboInput::Focus()
{
    if (m_edit)
        m_edit->TakeFocus();
}

std::string ComboInput::GetText() const
{
    return m_edit ? m_edit->GetText() : std::string();
}

void ComboInput::SetMaxLength(int bytes)
{
    if (m_edit)
        m_edit->SetMaxLength(bytes);
}

int ComboInput::OnEvent(const engine::EngineEvent& event)
{
    if (event.code == EVT_COMBO_DROP) {
        ToggleList();
    } else if (event.code == EVT_COMBO_PICK) {
        // Copied first: the text belongs to the history.
        const std::string text = event.ParamAs<const char>();
        Clear();
        AppendText(text);
        if (m_list) {
            m_list->Hide();
            m_list->Invalidate();
        }
    }
    // Both codes are still passed on to the base handler.
    return BoundObject::OnEvent(event);
}

} // namespace frame
