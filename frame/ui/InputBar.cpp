/*
 * Builds and lays out the input bar at the foot of the side pane, and carries out the silver
 * transfers between the safe box and the game. OnCreate makes the bar canvas first, then the input
 * background, the rich edit and the quick-chat and send buttons as its children, and calls Layout.
 * Layout redraws and repositions all of them, and any added operate buttons, from the bar's
 * current size. Typed text, the two buttons and the phrase menu report to the pane named
 * "SubSystem" by event. The silver menu and the password keypad report to the bar itself, whose
 * OnEvent hands them to SetSilverTo and TakeSilver, with m_pendingAmount holding the wanted amount
 * while the keypad is open.
 */
#include "frame/ui/InputBar.h"

#include "engine/controls/richtext/RichEdit.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/controls/widgets/PopupMenu.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/RectObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/FrameRecords.h"
#include "frame/core/GameConnection.h"
#include "frame/core/WireReader.h"
#include "frame/core/FormatLine.h"
#include "frame/ui/FramePopupMenu.h"
#include "frame/ui/PanelParts.h"
#include "frame/ui/PictureStrip.h"
#include "net/DailyLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace frame {

namespace {

// Follows the bar's moves, depth, showing, hiding and redraws.
constexpr uint32_t kBarLinkPart = 0x198020;
// The operate buttons start 20 pixels in from the bar's left and 6 below its top; Layout advances
// the running x by each button's width plus kBarButtonGap.
constexpr int kButtonsLeft = 20;
constexpr int kButtonsTop = 6;
constexpr int kBarButtonGap = 10;
// kMargin is left at both ends of the input row; kGap separates the input background from the send
// button, and the edit from the quick-chat button.
constexpr int kMargin = 10;
constexpr int kGap = 8;

// Size, font and colours of each quick-phrase line; the phrase menu's depth is set to this
// absolute value, not relative to the bar.
constexpr int kPhraseWidth = 200;
constexpr int kPhraseHeight = 20;
constexpr int kMenuFont = 12;
constexpr uint32_t kPhraseBackground = 0x2E7412;
constexpr uint32_t kPhraseColour = 0xA40755;
constexpr double kPhraseDepth = 10000.0;

// Colours of the silver menu's items, border and two-tone separators; kSilverRightInset keeps the
// opened menu that far in from the pane's right edge.
constexpr uint32_t kSilverBackground = 0xBEDCD2;
constexpr uint32_t kSilverHover = 0x55C8E1;
constexpr uint32_t kSilverPressed = 0x6000;
constexpr uint32_t kSilverBorder = 0x0A503C;
constexpr uint32_t kSilverSeparatorDark = 0xAFC8BE;
constexpr uint32_t kSilverSeparatorLight = 0xC8E6DC;
constexpr int kSilverRightInset = 50;

// The result box stays for kBoxSeconds seconds; kBoxFlags is passed to ShowMessageBox unchanged.
constexpr int kBoxSeconds = 10;
constexpr uint32_t kBoxFlags = 48;

// The application's title text, placed inside the success messages; empty when no application is
// current.
std::string TitleText()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app ? app->GetTitleText() : std::string();
}

// Looks up frame 0 of the named picture; callers test record before blitting, since a lookup that
// finds nothing leaves it unset.
engine::PictureDesc Picture(engine::GameObject& object, const char* name)
{
    engine::PictureDesc desc;
    object.LookupPicture(&desc, name, 0);
    return desc;
}

} // namespace

InputBar::~InputBar() = default;

// The pane is found by name at each call; 0 when no object has that name, and events built from it
// then carry 0 as their target.
int InputBar::PaneId()
{
    engine::EngineObject* pane = FindObjectByName("SubSystem");
    return pane ? pane->GetId() : 0;
}

// The bar canvas comes first because every other part is added to it as a child; if it cannot be
// made, creation stops with nothing else built. Each canvas is at least 1x1, so a picture of zero
// size still gives a buffer.
int InputBar::OnCreate()
{
    SetName("InputBar");
    const engine::PictureDesc bar = Picture(*this, kBarPicture);
    const engine::PictureDesc box = Picture(*this, kBoxPicture);
    const int pane = PaneId();

    m_bar = CreateCanvas(std::max(bar.width, 1), std::max(bar.height, 1), engine::kTransparentKey);
    if (!m_bar)
        return 0;
    if (bar.record)
        m_bar->BlitPicture(bar, 0, 0, -1, -1, 0.0, 1.0);
    m_bar->Show();
    Bind(m_bar, engine::LINK_STANDARD);

    m_inputBack = CreateCanvas(std::max(box.width, 1), std::max(box.height, 1), engine::kTransparentKey);
    if (m_inputBack) {
        if (box.record)
            m_inputBack->BlitPicture(box, 0, 0, -1, -1, 0.0, 1.0);
        m_inputBack->Show();
        // Depth offsets over the bar keep the stacking fixed: background +0.1, edit +0.2, buttons
        // +0.3; Layout reapplies the same offsets.
        m_inputBack->SetZ(GetZ() + 0.1);
        m_bar->AddChild(m_inputBack, kBarLinkPart);
    }

    m_input = static_cast<engine::RichEdit*>(RegisterObject(std::make_unique<engine::RichEdit>()));
    if (m_input) {
        // The edit is 4 pixels shorter than the box picture and single-line with history; Layout
        // replaces its width.
        m_input->Create(kEditWidth, std::max(box.height - 4, 1), engine::RT_SINGLE_LINE | engine::RT_HISTORY);
        m_input->SetBackgroundColour(engine::kTransparentKey);
        m_input->SetTextColour(kTextColour);
        m_input->SetZ(GetZ() + 0.2);
        m_input->Show();
        // Enter in the edit sends EVT_PANE_SUBMIT to the pane.
        m_input->SetSubmitEvent(pane, EVT_PANE_SUBMIT, false);
        m_bar->AddChild(m_input, kBarLinkPart);
    }

    // Builds one image button that sends code to the pane, hit-tested per pixel; with onPress set
    // the event goes out on the press instead of the click.
    auto makeButton = [&](const char* picture, int code, bool onPress) -> engine::ImageButton* {
        auto* button = static_cast<engine::ImageButton*>(RegisterObject(std::make_unique<engine::ImageButton>()));
        if (!button)
            return nullptr;
        const engine::EngineEvent click(pane, code, 0, 0);
        button->Create(Picture(*this, picture), &click, 0, engine::ObjectFlags::kPixelHitTest);
        button->SetSound(1, "SndTouchButton");
        button->SetSound(2, "SndHitButton");
        if (onPress)
            button->SetSendOnPress();
        button->SetZ(GetZ() + 0.3);
        button->Show();
        m_bar->AddChild(button, kBarLinkPart);
        return button;
    };
    // The quick-chat button fires on press, the send button on the click.
    m_quickChat = makeButton(kQuickChatPicture, EVT_PANE_QUICK_CHAT, true);
    m_send = makeButton(kSendPicture, EVT_PANE_SEND, false);
    Layout();
    return 0;
}

// ---- layout ---------------------------------------------------------------------

void InputBar::Layout()
{
    const int width = static_cast<int>(GetWidth());
    const int height = static_cast<int>(GetHeight());
    const double left = GetLeft();
    const double top = GetTop();
    // Nothing is laid out until the bar is at least 1x1.
    if (width < 1 || height < 1)
        return;

    // Null slots are skipped. Each button moves to left+x, its y offset by half its own height,
    // and x then grows by its width plus the gap: with buttons 40 and 30 wide, x runs 20, 70, 110.
    int x = kButtonsLeft;
    for (engine::EngineObject* button : m_buttons) {
        if (!button)
            continue;
        button->MoveTo(left + x, top + kButtonsTop + button->GetHeight() / 2);
        button->SetZ(GetZ() + 0.3);
        button->Invalidate();
        x = static_cast<int>(x + button->GetWidth() + kBarButtonGap);
    }

    DrawBar(width, height);

    const engine::PictureDesc box = Picture(*this, kBoxPicture);
    const int sendWidth = Picture(*this, kSendPicture).width;
    const int quickWidth = Picture(*this, kQuickChatPicture).width;
    // The input background spans the bar less both margins, the gap and the send button: a
    // 300-wide bar with a 40-wide send picture gives 300-20-8-40 = 232.
    const int inputWidth = width - 2 * kMargin - kGap - sendWidth;
    // Centre line of the input row: kInputTop below the bar's top plus half the box height.
    const double rowY = top + kInputTop + box.height / 2;
    DrawInputBackground(inputWidth);
    if (m_inputBack) {
        m_inputBack->SetZ(GetZ() + 0.1);
        m_inputBack->MoveTo(left + kMargin + inputWidth / 2, rowY);
        m_inputBack->Invalidate();
    }
    // Positions are read back from the background when it exists, so the edit and the quick-chat
    // button follow where it landed; otherwise the computed centre and right edge stand in.
    const double backX = m_inputBack ? m_inputBack->GetX() : left + kMargin + inputWidth / 2;
    const double backRight = m_inputBack ? m_inputBack->GetRight() : left + kMargin + inputWidth;
    if (m_input) {
        // The edit leaves room for the quick-chat button inside the background: 232 with a 24-wide
        // quick-chat picture gives 232-24-8 = 200, never below 1.
        const int editWidth = std::max(inputWidth - quickWidth - kGap, 1);
        const int editHeight = static_cast<int>(m_input->GetHeight());
        m_input->SetZ(GetZ() + 0.2);
        m_input->ScaleTo(editWidth, editHeight);
        m_input->Layout(editWidth, editHeight);
        // The edit sits left of the background's centre by half the quick-chat width, less 3
        // pixels.
        m_input->MoveTo(backX - quickWidth / 2 + 3, rowY);
        m_input->Invalidate();
    }
    // Both buttons use the edit's centre line, so they stay level with the text.
    const double buttonY = m_input ? m_input->GetY() : rowY;
    if (m_quickChat) {
        m_quickChat->SetZ(GetZ() + 0.3);
        m_quickChat->MoveTo(backRight - quickWidth / 2 + 1, buttonY);
        m_quickChat->Invalidate();
    }
    if (m_send) {
        m_send->SetZ(GetZ() + 0.3);
        // The send button stays kMargin in from the bar's right edge.
        m_send->MoveTo(GetRight() - sendWidth / 2 - kMargin, buttonY);
        m_send->Invalidate();
    }
    // Runs last so shown dialogs follow any change in the window's size.
    CentreShownDialogs();
}

void InputBar::CentreShownDialogs()
{
    // The safe box's dialogs stay in the middle of the screen however the
    // window's size changes, with the transfer dialogs the safe box opened.
    const SafeBoxDialogHandles& dialogs = Dialogs();
    for (engine::EngineObject* dialog : { dialogs.safeBox.GetObject(*this), dialogs.quickSet.GetObject(*this),
             dialogs.keypad.GetObject(*this) }) {
        if (!dialog || !dialog->IsShown())
            continue;
        dialog->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
        dialog->Invalidate();
    }
    // The safe box's own children are recentred after the dialogs themselves have moved.
    if (SafeBoxDlg* box = dialogs.safeBox.Get(*this); box && box->IsShown())
        box->RecentreChildren();
}

void InputBar::RedrawShownSafeBox()
{
    // A transfer from the menu or the keypad changes what the safe box
    // holds: an open safe box asks again and shows the new amount.
    SafeBoxDlg* box = Dialogs().safeBox.Get(*this);
    if (box && box->IsShown())
        box->Refresh();
}

// Buffer and scale are both set to the bar's size before drawing; a bar wider than its picture is
// filled by the wide-strip routine, otherwise the picture is blitted once.
void InputBar::DrawBar(int width, int height)
{
    if (!m_bar)
        return;
    m_bar->ResizeBuffer(width, height);
    m_bar->ScaleTo(width, height);
    m_bar->Clear();
    const engine::PictureDesc bar = Picture(*this, kBarPicture);
    if (bar.record) {
        if (width > bar.width)
            DrawWideStrip(m_bar, bar, 0, 0, width, height);
        else
            m_bar->BlitPicture(bar, 0, 0, -1, -1, 0.0, 1.0);
    }
    // The canvas is kept at the bar's own position.
    m_bar->MoveTo(GetX(), GetY());
    m_bar->Invalidate();
}

// Redraws the input background at the given width and the picture's height; returns without
// drawing for a width below 1 or a picture height below 1. The wide and narrow strip routines
// cover widths above and up to the picture's width.
void InputBar::DrawInputBackground(int width)
{
    const engine::PictureDesc box = Picture(*this, kBoxPicture);
    if (!m_inputBack || width < 1 || box.height < 1)
        return;
    m_inputBack->ResizeBuffer(width, box.height);
    m_inputBack->ScaleTo(width, box.height);
    m_inputBack->Clear();
    if (width > box.width)
        DrawWideStrip(m_inputBack, box, 0, 0, width, box.height);
    else
        DrawNarrowStrip(m_inputBack, box, 0, 0, width, box.height);
}

// Kept as a handle; ToggleSilverMenu places the menu only when the handle resolves.
void InputBar::SetPane(engine::RectObject& pane)
{
    m_pane = ObjectHandle<engine::RectObject>::Of(&pane);
}

void InputBar::SetSilverButton(engine::ImageButton* button)
{
    m_silverButton = ObjectHandle<engine::ImageButton>::Of(button);
}

// Fills the first null slot; with a null button or all kMaxButtons slots taken, nothing changes.
// Each accepted button triggers a full Layout.
bool InputBar::AddButton(engine::EngineObject* button)
{
    const auto free = std::find(m_buttons.begin(), m_buttons.end(), nullptr);
    if (!button || free == m_buttons.end())
        return false;
    *free = button;
    Layout();
    return true;
}

// ---- typing -----------------------------------------------------------------------

void InputBar::InsertText(std::string_view text)
{
    if (!m_input)
        return;
    // The edit takes the focus after the text is appended.
    m_input->AppendText(text);
    m_input->TakeFocus();
}

void InputBar::ClearInput()
{
    if (m_input)
        m_input->Clear();
}

// Goes through the edit's own Enter handling rather than reading the text here.
void InputBar::Send()
{
    if (m_input)
        m_input->OnEnter();
}

bool InputBar::HasInputText() const
{
    // A shown placeholder counts as empty even when the edit reports a non-zero length.
    return m_input && m_input->GetTextLength() > 0 && !m_input->IsPlaceholderShown();
}

std::string InputBar::GetInputText() const
{
    return m_input ? m_input->GetText() : std::string();
}

void InputBar::AddQuickPhrase(std::string_view text)
{
    // The single text is passed as a one-element span.
    AddQuickPhrases(std::span<const std::string_view>(&text, 1));
}

// The menu is made on first use; if it cannot be registered, the texts are neither stored nor
// shown.
void InputBar::AddQuickPhrases(std::span<const std::string_view> texts)
{
    if (!m_phraseMenu) {
        m_phraseMenu = static_cast<engine::PopupMenu*>(RegisterObject(std::make_unique<engine::PopupMenu>()));
        if (!m_phraseMenu)
            return;
        m_phraseMenu->Create(kPhraseWidth, kPhraseHeight, kMenuFont, kPhraseBackground);
        m_phraseMenu->SetTopmost();
        m_phraseMenu->SetFocusable(true);
        m_phraseMenu->SetZ(kPhraseDepth);
    }
    std::vector<engine::PopupMenu::Line> lines;
    lines.reserve(texts.size());
    for (std::string_view text : texts) {
        // The phrase is stored in m_phrases, a std::list whose elements keep their addresses as it
        // grows, because the event's first word carries a pointer to this string's characters; the
        // second word carries the menu.
        const std::string& phrase = m_phrases.emplace_back(text);
        lines.push_back({ phrase,
            engine::EngineEvent(PaneId(), EVT_PANE_PHRASE, engine::ToWord(const_cast<char*>(phrase.c_str())),
                engine::ToWord(m_phraseMenu)),
            kPhraseColour });
    }
    // All the new lines are added in one call.
    m_phraseMenu->AddItems(lines);
}

// A shown menu is hidden; otherwise it takes the focus and opens at the quick-chat button's right
// and top edges less half its own width and height, or where it last stood when there is no
// button.
void InputBar::ToggleQuickPhrases()
{
    if (!m_phraseMenu)
        return;
    if (m_phraseMenu->IsShown()) {
        m_phraseMenu->Hide();
        m_phraseMenu->Invalidate();
        return;
    }
    SetFocus(m_phraseMenu->GetId());
    if (m_quickChat) {
        m_phraseMenu->MoveTo(m_quickChat->GetRight() - m_phraseMenu->GetWidth() / 2,
            m_quickChat->GetTop() - m_phraseMenu->GetHeight() / 2);
    }
    m_phraseMenu->Show();
    m_phraseMenu->Invalidate();
}

// ---- the silver menu -----------------------------------------------------------------

void InputBar::LoadDepositPresets()
{
    // With no application an empty path is passed to the loader.
    CGameFrameApp* app = CGameFrameApp::Current();
    m_presets = frame::LoadDepositPresets(app ? app->GetUserDataPath() : std::string());
}

// Made once, so later calls return at once; LoadDepositPresets must run before the first call for
// the captions to show the loaded amounts. RefreshSilverMenu reads the preset items back by the
// indexes 0 to kPresetCount-1.
void InputBar::CreateSilverMenu(int width, int height)
{
    if (m_silverMenu)
        return;
    m_silverMenu = static_cast<FramePopupMenu*>(RegisterObject(std::make_unique<FramePopupMenu>()));
    if (!m_silverMenu)
        return;
    // Two pixels wider than asked, and 100 above the bar in depth.
    m_silverMenu->Create(width + 2, height, kMenuFont, kSilverBackground);
    m_silverMenu->SetFocusable(true);
    m_silverMenu->SetZ(GetZ() + 100);
    for (int i = 0; i < kPresetCount; ++i) {
        // Each preset item sends EVT_INPUT_PRESET to the bar with its index as the parameter;
        // OnEvent checks the range.
        const engine::EngineEvent click(GetId(), EVT_INPUT_PRESET, static_cast<engine::MessageWord>(i), 0);
        m_silverMenu->AddItem(std::to_string(m_presets[static_cast<size_t>(i)]) + " 两", &click, 0, 0, false);
        m_silverMenu->AddSeparator();
    }
    const engine::EngineEvent quickSet(GetId(), EVT_INPUT_QUICK_SET, 0, 0);
    FrameMenuItem* quickItem = m_silverMenu->AddItem("快速设银", &quickSet, 0, 0, false);
    m_silverMenu->AddSeparator();
    const engine::EngineEvent safeBox(GetId(), EVT_INPUT_SAFE_BOX, 0, 0);
    FrameMenuItem* safeItem = m_silverMenu->AddItem("保 险 箱", &safeBox, 0, 0, false);
    m_silverMenu->SetBorderColour(kSilverBorder);
    m_silverMenu->SetItemColours(kSilverBackground, kSilverHover, kSilverPressed);
    m_silverMenu->SetSeparatorColours(kSilverSeparatorDark, kSilverSeparatorLight);
    m_silverMenu->SetSeparatorInset(1);
    m_silverMenu->CentreCaptions();
    // Losing focus sends EVT_INPUT_MENU_BLUR to the bar, which deselects the silver button unless
    // the pointer is on it.
    m_silverMenu->SubscribeEvent(engine::EVT_BLUR, GetId(), EVT_INPUT_MENU_BLUR, 0, 0);
    auto icon = [&](FrameMenuItem* item, const char* picture) {
        if (!item)
            return;
        item->SetIcon(Picture(*this, picture));
        item->DrawState(0);
    };
    icon(quickItem, "快速设银图标");
    icon(safeItem, "保险箱图标");
    m_silverMenu->Layout();
}

// Captions are rewritten from the current presets. When the application reports transfers as not
// allowed, each preset item is drawn bold and disabled; with no application, refused stays false.
void InputBar::RefreshSilverMenu()
{
    if (!m_silverMenu)
        return;
    CGameFrameApp* app = CGameFrameApp::Current();
    const bool refused = app && !app->IsSafeBoxTransferAllowed();
    for (int i = 0; i < kPresetCount; ++i) {
        FrameMenuItem* item = m_silverMenu->GetItem(i);
        if (!item)
            continue;
        item->SetCaption(std::to_string(m_presets[static_cast<size_t>(i)]) + " 两");
        if (refused) {
            item->SetBold(true);
            item->DrawState(0);
            item->SetEnabled(false);
        }
    }
    m_silverMenu->CentreCaptions();
}

// open false always hides the menu and leaves the button alone. Opening while the button is
// already selected acts as a toggle: the button is deselected, focus cleared and the menu hidden.
// The second clause ensures button is non-null in the inner branch.
void InputBar::ToggleSilverMenu(bool open)
{
    if (!m_silverMenu)
        return;
    engine::ImageButton* button = m_silverButton.Get(*this);
    if (!open || (button && button->IsSelected())) {
        if (open) {
            button->SetSelected(false);
            button->Invalidate();
            SetFocus(0);
        }
        m_silverMenu->Hide();
        m_silverMenu->Invalidate();
        return;
    }
    if (button) {
        button->SetSelected(true);
        button->Invalidate();
    }
    SetFocus(m_silverMenu->GetId());
    // Without a pane the menu keeps its last position. Example: pane right 800 and bottom 600,
    // menu 120x200, bar picture 90 high: x = 800-60-50 = 690, y = 600-90-100 = 410.
    if (const engine::RectObject* pane = m_pane.Get(*this)) {
        engine::Rect r;
        pane->GetRect(&r);
        const int barHeight = Picture(*this, kBarPicture).height;
        m_silverMenu->MoveTo(r.right - m_silverMenu->GetWidth() / 2 - kSilverRightInset,
            r.bottom - barHeight - m_silverMenu->GetHeight() / 2);
    }
    m_silverMenu->Show();
    m_silverMenu->Invalidate();
}

// ---- the safe box and the transfers -----------------------------------------------

void InputBar::OpenSafeBox()
{
    frame::OpenSafeBox(*this);
}

void InputBar::OpenQuickSetDialog()
{
    frame::OpenQuickSetDialog(*this, m_presets);
}

void InputBar::ShowPasswordPad(int show, int challenge, int mode)
{
    frame::ShowPasswordPad(*this, show, challenge, mode);
}

// 0 when no keypad exists.
int InputBar::GetPasswordValue() const
{
    const NumKeyPadDlg* pad = Dialogs().keypad.Get(*this);
    return pad ? pad->GetResponse() : 0;
}

int InputBar::GetOwnSilver() const
{
    CGameFrameApp* app = CGameFrameApp::Current();
    // The own record is found through the seat of the application's current chair.
    const PlayerRecord* own = app ? app->GetSeatPlayer(app->GetChair()) : nullptr;
    return own ? own->Silver() : 0;
}

int InputBar::RequestTake(std::string& text, int amount, int password)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    GameConnection* connection = app ? app->GetConnection() : nullptr;
    return connection ? connection->SafeBoxToGame(text, amount, password) : 0;
}

int InputBar::RequestDeposit(std::string& text, int& amount)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    GameConnection* connection = app ? app->GetConnection() : nullptr;
    uint32_t code = 0;
    // amount goes by reference to GameToSafeBox, so the caller sees any value the connection
    // writes back.
    return connection ? connection->GameToSafeBox(text, amount, code) : 0;
}

int InputBar::RequestPasswordQuery(std::string& text, int& value)
{
    CGameFrameApp* app = CGameFrameApp::Current();
    GameConnection* connection = app ? app->GetConnection() : nullptr;
    if (!connection)
        return 0;
    // The own user id goes in the first word; the challenge comes back in
    // the second.
    std::array<uint8_t, 24> block {};
    const auto self = static_cast<uint32_t>(app->GetUserId());
    // Little-endian: the id's low byte goes in block[0].
    for (size_t i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(self >> (8 * i));
    uint32_t code = 0;
    const int ok = connection->RequestPasswordChallenge(text, block, code);
    // The challenge is read from the block after the request returns, whatever ok is, and leaves
    // through value.
    value = WireReader(block.data(), block.size()).Int(4);
    return ok;
}

void InputBar::ShowWait(const std::string& text, bool show)
{
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->ShowWaitText(text, show);
}

void InputBar::ShowResult(const std::string& text)
{
    // Shown for kBoxSeconds with the head picture and no callbacks.
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->ShowMessageBox(text, nullptr, nullptr, kBoxSeconds, kBoxFlags, kBoxHeadPicture);
}

namespace {

// from - to, the silver a transfer moves (from > to); 0, with a log line,
// when the difference does not fit an amount.
int MovedAmount(int from, int to)
{
    // Widened to 64 bits so from - to cannot overflow: from 2,000,000,000 and to -500,000,000 give
    // 2,500,000,000, above INT32_MAX, so 0 comes back with a log line.
    const int64_t moved = int64_t { from } - to;
    if (moved <= std::numeric_limits<int32_t>::max())
        return static_cast<int>(moved);
    net::LogMessage("silver transfer from %d to %d: more than an amount holds; not asked", from, to);
    return 0;
}

} // namespace

int InputBar::TakeSilver(int amount, int password)
{
    // amount 0 selects the chosen preset.
    const int target = amount != 0 ? amount : m_presets[static_cast<size_t>(m_chosenPreset)];
    const int silver = GetOwnSilver();
    // Carrying at least the target needs no request. Example: target 5000 with silver 3000 takes
    // 2000; with silver -1000 it takes 6000.
    if (silver >= target)
        return target;
    // A player in debt takes the debt as well: the sum must fit the amount.
    const int taken = MovedAmount(target, silver);
    // A difference that does not fit skips the request and still returns the target.
    if (taken == 0)
        return target;
    // The wait text is hidden again before the result box, on both outcomes.
    ShowWait("正在取银子，请您稍等......", true);
    std::string text;
    const int ok = RequestTake(text, taken, password);
    ShowWait("", false);
    // On success the server's text is replaced by a local line naming the amount taken and the
    // target as the new total; on failure the server's text is shown as it came.
    if (ok == 1)
        text = FormatLine("设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)", taken,
            TitleText().c_str(), target);
    ShowResult(text);
    RedrawShownSafeBox();
    return target;
}

// Three cases by comparing amount with the current silver: equal only shows a message, lower
// deposits the difference, higher first asks the server for a password challenge.
void InputBar::SetSilverTo(int amount)
{
    const int silver = GetOwnSilver();
    if (amount == silver) {
        ShowResult("当前银子等于设定值。");
    } else if (amount < silver) {
        // Example: silver 8000 and amount 3000 move 5000. RequestDeposit may change moved through
        // its reference, and the message uses whatever it holds afterwards.
        int moved = MovedAmount(silver, amount);
        if (moved == 0)
            return;
        ShowWait("正在存银子，请您稍候......", true);
        std::string text;
        const int ok = RequestDeposit(text, moved);
        // Hidden on both outcomes: the result box must not sit under it.
        ShowWait("", false);
        if (ok == 1)
            text = FormatLine("设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)", moved,
                TitleText().c_str(), silver - moved);
        ShowResult(text);
        RedrawShownSafeBox();
    } else {
        ShowWait("正在查询保护密码，请稍等......", true);
        std::string text;
        int value = 0;
        const int ok = RequestPasswordQuery(text, value);
        ShowWait("", false);
        if (ok == 1) {
            // The keypad answers later; the amount asked for waits for it.
            m_pendingAmount = amount;
            ShowPasswordPad(true, value, 1);
        } else {
            // Without a challenge the take goes ahead with password 0.
            TakeSilver(amount, 0);
        }
    }
}

// Every handled code returns 1; all others go to BoundObject.
int InputBar::OnEvent(const engine::EngineEvent& event)
{
    switch (event.code) {
    case EVT_INPUTBAR_TAKE_NOW: {
        // The pending amount is cleared before the take, so a second keypad answer finds 0 and
        // TakeSilver falls back on the chosen preset.
        const int amount = m_pendingAmount;
        m_pendingAmount = 0;
        TakeSilver(amount, GetPasswordValue());
        return 1;
    }
    // The dialog opens first, then the menu closes.
    case EVT_INPUT_SAFE_BOX:
        OpenSafeBox();
        ToggleSilverMenu(false);
        return 1;
    case EVT_INPUT_QUICK_SET:
        OpenQuickSetDialog();
        ToggleSilverMenu(false);
        return 1;
    case EVT_INPUT_PRESET: {
        // An out-of-range index only closes the menu.
        const auto index = event.ParamInt();
        if (index >= 0 && index < kPresetCount) {
            m_chosenPreset = index;
            SetSilverTo(m_presets[static_cast<size_t>(index)]);
        }
        ToggleSilverMenu(false);
        return 1;
    }
    // Carries the wanted amount directly, with no menu to close.
    case EVT_INPUT_CARRY_SILVER:
        SetSilverTo(event.ParamInt());
        return 1;
    // When the blur's data holds a pointer state lying on the silver button, the button keeps its
    // selected look; a point elsewhere or no state deselects it.
    case EVT_INPUT_MENU_BLUR: {
        const auto* state = event.DataAs<const engine::InputState>();
        engine::ImageButton* button = m_silverButton.Get(*this);
        if (button && !(state && button->HitTest(state->x, state->y))) {
            button->SetSelected(false);
            button->Invalidate();
        }
        return 1;
    }
    default:
        return BoundObject::OnEvent(event);
    }
}

} // namespace frame
