/*
 * Builds and runs the side pane's chat box. On creation it registers a chat view under the box and
 * links the view to follow it. Layout later stretches the view over the whole box, with the tiled
 * frame drawn behind the text. Lines and notices reach the view through AddLine, AddNotice and
 * AddFolderLine, and each one resets the style first. The emoticon picker is made on the first
 * toggle, filled from the skin's index and placed over the input bar. Either a toggle or the
 * picker's own blur closes it, and the emoticon button's selected state records whether the picker
 * is open.
 */
#include "frame/ui/ChatBox.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/InputState.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/objects/RectObject.h"
#include "frame/ui/ChatView.h"
#include "frame/ui/FacePicker.h"
#include "frame/ui/GameFrame.h"

#include <cstdlib>
#include <string>

namespace frame {

namespace {

// Follows the box's moves, depth, showing, hiding and redraws.
constexpr uint32_t kLinkView = 0x198020;
// Text starts 3 pixels down, and the text area is 12 pixels narrower and 7 shorter than the box: a
// 200 x 100 box lays its text out at 188 x 93.
constexpr int kTextTop = 3;
constexpr int kTextRightMargin = 12;
constexpr int kTextBottomMargin = 7;
constexpr const char* kInputBarPicture = "SystemInputBar";

} // namespace

std::vector<FaceIndexEntry> ParseFaceIndex(std::string_view text)
{
    std::vector<FaceIndexEntry> entries;
    // Each pass cuts off the piece before the next '|'; when no '|' is left, the rest is the last
    // piece and the loop ends. So "a=1||b=x" gives {a,1} and {b,0}.
    while (!text.empty()) {
        const size_t bar = text.find('|');
        const std::string_view piece = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
        const size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Copied into a std::string because atoi needs a terminated string; a piece like "=5"
        // gives an empty name.
        const std::string number(piece.substr(equals + 1));
        entries.push_back({ std::string(piece.substr(0, equals)), std::atoi(number.c_str()) });
    }
    return entries;
}

int ChatBox::OnCreate()
{
    SetName("ChatBox");
    // If registration fails the box keeps no view, and every later call that needs the view
    // returns early.
    auto* view = static_cast<ChatView*>(RegisterObject(std::make_unique<ChatView>()));
    if (!view)
        return 0;
    m_view = view;
    view->MoveTo(GetX(), GetY());
    // Just in front of the box and at a small starting size; Layout later gives the view the box's
    // size.
    view->SetZ(GetZ() + 0.1);
    view->CreateChat(100, 50);
    view->Show();
    AddChild(view, kLinkView);
    return 0;
}

void ChatBox::Layout()
{
    // The picker is placed even when there is no view or the box has no area, because its place
    // comes from the pane, not the box.
    PlaceFacePicker();
    if (!m_view)
        return;
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    if (width < 1 || height < 1)
        return;
    m_view->SetZ(GetZ() + 0.1);
    m_view->MoveTo(GetX(), GetY());
    m_view->ScaleTo(width, height);
    // The background at the box's own size: a stretched buffer would blur
    // the frame and cut off its right edge.
    m_view->ResizeBackground(width, height);
    DrawFrame(width, height);
    m_view->SetTextOffset(0, kTextTop);
    m_view->Layout(width - kTextRightMargin, height - kTextBottomMargin);
    // After the relayout the newest line is brought back into view.
    m_view->ScrollToEnd();
    Invalidate();
}

void ChatBox::DrawFrame(int width, int height)
{
    engine::PictureDesc top;
    // The top picture is drawn once at its own height. The repeat picture then fills downward in
    // steps of its height, and the last step may run past the bottom: with a 20-high top and a
    // 30-high repeat in a 100-high box, repeats start at 20, 50 and 80.
    LookupPicture(&top, kTopPicture, 0);
    if (top.record)
        m_view->DrawImage(top, 0, 0, width, top.height);
    engine::PictureDesc repeat;
    LookupPicture(&repeat, kRepeatPicture, 0);
    const int start = top.record ? top.height : 0;
    // A zero-height repeat is skipped because y would never advance.
    if (repeat.record && repeat.height > 0) {
        for (int y = start; y < height; y += repeat.height)
            m_view->DrawImage(repeat, 0, y, width, repeat.height);
    }
}

void ChatBox::Clear()
{
    if (m_view)
        m_view->Clear();
}

void ChatBox::AddLine(std::string_view text)
{
    if (!m_view)
        return;
    m_view->ResetStyle();
    m_view->AppendText(text);
    m_view->ScrollToEnd();
}

void ChatBox::AddNotice(std::string_view text)
{
    if (!m_view)
        return;
    m_view->ResetStyle();
    const int maxFontSize = m_view->GetMaxFontSize();
    // Links are switched off again only if they were off before, so a view that already shows
    // links keeps them.
    const bool linksWereOff = !(m_view->GetStyleFlags() & engine::RT_LINKS);
    if (linksWereOff)
        m_view->EnableLinks(true);
    m_view->SetMaxFontSize(kNoticeMaxFontSize);
    m_view->AppendText(text);
    m_view->ScrollToEnd();
    if (linksWereOff)
        m_view->EnableLinks(false);
    // The chat's own limit again: players' lines must not grow to a
    // notice's size.
    m_view->SetMaxFontSize(maxFontSize);
}

void ChatBox::AddFolderLine(std::string_view text, std::string_view folder)
{
    if (!m_view)
        return;
    // The folder is trusted before the line is appended, so the link in that line can open it.
    m_view->TrustFolder(folder);
    AddLine(text);
}

// ---- the emoticon picker ------------------------------------------------------------

void ChatBox::SetFaceButton(engine::ImageButton* button)
{
    // Stored as a handle and looked up through the box on each use; every use checks the result
    // for null.
    m_faceButton = ObjectHandle<engine::ImageButton>::Of(button);
}

void ChatBox::SelectFaceButton(bool selected)
{
    if (engine::ImageButton* button = m_faceButton.Get(*this)) {
        button->SetSelected(selected);
        button->Invalidate();
    }
}

bool ChatBox::IsFaceButtonSelected()
{
    const engine::ImageButton* button = m_faceButton.Get(*this);
    return button && button->IsSelected();
}

void ChatBox::FocusPicker()
{
    if (m_picker)
        SetFocus(m_picker->GetId());
}

void ChatBox::ToggleFacePicker()
{
    // No picker yet means make, fill, show and focus it. After that, the button's selection, not
    // the picker's shown state, decides whether this call hides the picker or shows it again.
    if (!m_picker) {
        std::unique_ptr<engine::EngineObject> made = CreateFacePicker();
        if (!made)
            return;
        // If making or registering fails, m_picker stays null and the next toggle tries again.
        m_picker = RegisterObject(std::move(made));
        if (!m_picker)
            return;
        if (auto* faces = dynamic_cast<FacePicker*>(m_picker))
            faces->Create(10, 8, 32, 2);
        m_picker->Show();
        m_picker->SetFocusable(true);
        // Its blur comes back to this box as EVT_CHAT_PICKER_BLUR, which OnEvent handles.
        m_picker->SubscribeEvent(engine::EVT_BLUR, GetId(), EVT_CHAT_PICKER_BLUR, 0, 0);
        PlaceFacePicker();
        LoadFaceIndex();
        FocusPicker();
        SelectFaceButton(true);
    } else if (IsFaceButtonSelected()) {
        m_picker->Hide();
        SetFocus(0);
        SelectFaceButton(false);
    } else {
        m_picker->Show();
        PlaceFacePicker();
        FocusPicker();
        SelectFaceButton(true);
    }
    // Reached only with a picker; every branch ends with its redraw.
    m_picker->Invalidate();
}

std::unique_ptr<engine::EngineObject> ChatBox::CreateFacePicker()
{
    return std::make_unique<FacePicker>();
}

void ChatBox::LoadFaceIndex()
{
    // A picker that does not answer to FacePickerCalls is left empty; a missing index still draws
    // an empty entry list.
    auto* picker = dynamic_cast<FacePickerCalls*>(m_picker);
    if (!picker)
        return;
    if (const char* text = GetResourceData(kFaceIndexResource)) {
        for (const FaceIndexEntry& entry : ParseFaceIndex(text))
            picker->AddEntry(entry.name, "#" + entry.name, entry.number);
    }
    picker->DrawEntries();
}

void ChatBox::PlaceFacePicker()
{
    if (!m_picker)
        return;
    engine::Rect pane;
    // Without the pane's rectangle the picker stays where it was.
    if (!GetSubSystemRect(&pane))
        return;
    engine::PictureDesc bar;
    LookupPicture(&bar, kInputBarPicture, 0);
    const int x = static_cast<int>(pane.right - m_picker->GetWidth() / 2 - kPickerRightInset);
    const int y = static_cast<int>(pane.bottom - bar.height - m_picker->GetHeight() / 2);
    m_picker->SetZ(kPickerDepth);
    m_picker->MoveTo(x, y);
    m_picker->Invalidate();
}

int ChatBox::OnEvent(const engine::EngineEvent& event)
{
    // Only the picker's blur is handled here; every other event goes to the base class.
    if (event.code != EVT_CHAT_PICKER_BLUR)
        return BoundObject::OnEvent(event);
    if (m_picker && m_picker->IsShown()) {
        // A click on the emoticon button closes the picker through the
        // button's own click; any other place closes it here.
        const auto* state = event.DataAs<const engine::InputState>();
        const engine::ImageButton* button = m_faceButton.Get(*this);
        if (state && button && button->HitTest(state->x, state->y))
            return 1;
        SelectFaceButton(false);
        m_picker->Hide();
        m_picker->Invalidate();
    } else {
        // The picker is already hidden, so only the button is unselected to match.
        SelectFaceButton(false);
    }
    // Both branches report the blur as handled.
    return 1;
}

} // namespace frame
