/*
 * Implements the preset dialog and the password keypad, plus the two helpers that open them.
 * Presets go from the user data file through LoadDepositPresets into SetDepositDlg::SetValues.
 * OnOk writes them back, one key per box. The keypad keeps the typed digits in m_password and
 * shows only asterisks. On a valid OK it turns the digits and the challenge into m_response with
 * PasswordResponse, then signals the take dialog or the input bar by name. OpenQuickSetDialog and
 * ShowPasswordPad build each dialog once under the owner, keep it in the owner's handles and reuse
 * it on later calls.
 */
#include "frame/ui/DepositKeypad.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/GameObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/ui/FrameEdit.h"
#include "frame/ui/PanelParts.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace frame {

namespace {

using engine::CanvasObject;
using engine::EngineEvent;
using engine::ImageButton;

constexpr const char* kPresetSection = "FIXDEPOSIT";
constexpr DepositPresets kDefaultPresets { 100, 200, 500, 1000, 10000, 30000 };
constexpr uint32_t kKeyCaptionColour = 0x2D22;
constexpr uint32_t kDisplayLinkFlags = 0x1980A2;
constexpr uint32_t kEditInputFlags = 0x7;
constexpr int kPadWidth = 190;
constexpr int kPadHeight = 180;
constexpr int kPadMargin = 12;
constexpr int kKeyWidth = 34;
constexpr int kKeyHeight = 30;
constexpr int kDisplayHeight = 32;
constexpr int kColumns = 4;
constexpr int kBackspaceKey = 10;
constexpr int kOkKey = 11;

// Keys run Fix0 to Fix5, one for each preset index.
std::string PresetKey(int i)
{
    return "Fix" + std::to_string(i);
}

// The group's decimal value (digits only ever reach here).
int GroupValue(std::string_view digits)
{
    // Callers pass at most four characters, so a group of digits stays within 0 to 9999.
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

DepositPresets LoadDepositPresets(const std::string& userDataPath)
{
    const platform::IniFile ini(userDataPath);
    DepositPresets presets {};
    std::string last;
    // Each preset is read as text, cut to 31 characters and parsed with atoi, so a missing or
    // non-numeric key becomes 0.
    for (int i = 0; i < kPresetCount; ++i) {
        last = ini.GetString(kPresetSection, PresetKey(i), "");
        if (last.size() > 31)
            last.resize(31);
        presets[static_cast<size_t>(i)] = std::atoi(last.c_str());
    }
    // Only the last key decides. If Fix5 is empty, all six defaults come back even when Fix0 to
    // Fix4 hold values; otherwise the six parsed values are used, zeros included.
    return last.empty() ? kDefaultPresets : presets;
}

int PasswordResponse(std::string_view password, int challenge)
{
    int sum = 0;
    int groups = 0;
    // Takes up to four groups of up to four characters from the left; anything past the sixteenth
    // character is never read.
    while (!password.empty() && groups < 4) {
        const size_t take = password.size() > 4 ? 4 : password.size();
        sum += GroupValue(password.substr(0, take));
        password.remove_prefix(take);
        ++groups;
    }
    // Worked example: password 1234567890 gives groups 1234, 5678 and 90, summing to 7002.
    // Challenge 123456789 adds 12345 and 6789, so the response is 26136.
    return sum + challenge / 10000 + challenge % 10000;
}

// ---- the preset dialog ----------------------------------------------------------------

void SetDepositDlg::Create()
{
    SetName(kSetDepositName);
    CreateFrame(260, 270);
    SetTitle("快速设银");
    BuildContent();
    DrawText();
    CreateRows();
    CreateButtons();
}

void SetDepositDlg::DrawText()
{
    CanvasObject* c = m_canvas;
    if (!c)
        return;
    c->Clear();
    c->SetPen(0, 1.0);
    c->SetFont(12, 400, "宋体");
    c->SetTextSpacing(0, 4);
    c->DrawText(0, 0, "你可以直接把游戏当前银子设置为下面六个设定值中的一个。");
    // The separator sits 5 pixels below five sixths of the canvas height.
    const int y = c->GetBufferHeight() * 5 / 6 + 5;
    c->SetPen(kPanelSeparatorColour, 1.0);
    c->DrawLine(0, y, c->GetBufferWidth() - 1, y);
    c->SetPen(0, 1.0);
    for (int i = 0; i < kPresetCount; ++i) {
        char number[16]; // room for any int
        std::snprintf(number, sizeof number, "%d.", i + 1);
        // Rows are 25 pixels apart, starting at y 40. CreateRows places its boxes 47 pixels below
        // the canvas top with the same spacing, so each box falls between the number at x 40 and
        // the unit at x 165.
        c->DrawText(40, 25 * i + 40, number);
        c->DrawText(165, 25 * i + 40, "两");
    }
    c->Invalidate();
}

void SetDepositDlg::CreateRows()
{
    if (!m_canvas)
        return;
    for (int i = 0; i < kPresetCount; ++i) {
        // A box that fails to register leaves its slot null; SetValues and OnOk skip null slots.
        auto* box = static_cast<InputBox*>(RegisterObject(std::make_unique<InputBox>()));
        if (!box)
            continue;
        box->SetWidth(90);
        box->SetMaxLength(8);
        // SetWidth does not lay out by itself, so Layout is needed for the width of 90 to take
        // effect.
        box->Layout();
        box->SetZ(GetZ() + kPanelPartAbove);
        m_canvas->AddChild(box, engine::LINK_STANDARD);
        box->MoveTo(m_canvas->GetLeft() + 110, m_canvas->GetTop() + 47 + 25 * i);
        box->Show();
        m_boxes[static_cast<size_t>(i)] = box;
    }
}

void SetDepositDlg::CreateButtons()
{
    const engine::Rect client = GetClientRect();
    // The button row goes 2 pixels below nine tenths of the client height, measured from the
    // dialog's top.
    const double y = GetTop() + client.top + (client.bottom - client.top) * 9 / 10 + 2;
    PlaceRow({ MakeCaptionButton("确定", EVT_PRESETS_OK), MakeCaptionButton("取消", EVT_PRESETS_CANCEL) }, GetX(), y,
        24);
    MakeCloseButton(EVT_PRESETS_CANCEL);
}

void SetDepositDlg::SetValues(const DepositPresets& values)
{
    // Refills every box from the given values, replacing whatever was typed. InputBox::AppendText
    // also takes focus, so the last box ends up focused.
    m_values = values;
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (InputBox* box = m_boxes[i]) {
            box->Clear();
            box->AppendText(std::to_string(values[i]));
        }
}

void SetDepositDlg::OnOk()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        InputBox* box = m_boxes[i];
        if (!box)
            continue;
        // atoi turns empty or non-numeric text into 0, and that 0 is what gets stored and written.
        m_values[i] = std::atoi(box->GetText().c_str());
        // The file is reopened for each box. Without a current app, values are kept in m_values
        // but not written.
        if (app)
            platform::IniFile(app->GetUserDataPath())
                .WriteString(kPresetSection, PresetKey(static_cast<int>(i)), std::to_string(m_values[i]));
    }
    // Hides whether or not anything was written.
    Hide();
}

int SetDepositDlg::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    // Returning 1 marks the event handled; other codes go to the base dialog.
    case EVT_PRESETS_OK: OnOk(); return 1;
    case EVT_PRESETS_CANCEL: Hide(); return 1;
    default: return SkinnedDialog::OnEvent(event);
    }
}

// ---- the keypad -------------------------------------------------------------------------

void NumKeyPadDlg::Create(int challenge)
{
    SetName(kNumKeyPadName);
    // ShowPasswordPad sets the challenge again before each showing of a hidden pad.
    SetChallenge(challenge);
    CreateFrame(kPadWidth, kPadHeight);
    SetTitle("请输入保护密码");
    CreateDisplay();
    CreateKeys();
}

void NumKeyPadDlg::CreateDisplay()
{
    m_display = static_cast<InputBox*>(RegisterObject(std::make_unique<InputBox>()));
    if (!m_display)
        return;
    m_display->SetSize(kPadWidth - 2 * kPadMargin, kDisplayHeight);
    // Drops the kEditInputFlags bits from the display's current edit flags and keeps the others;
    // what the display holds comes from RefreshDisplay.
    m_display->SetEditFlags(m_display->GetEditFlags() & ~kEditInputFlags);
    m_display->SetMaxLength(kMaxDigits);
    m_display->SetZ(GetZ() + kPanelPartAbove);
    m_display->Focus();
    const engine::Rect client = GetClientRect();
    // MoveTo is given a centre, so half the size is added. With the margin of 12 and a width of
    // 166, the display's centre is 95 pixels right of the client left.
    m_display->MoveTo(GetLeft() + client.left + kPadMargin + m_display->GetWidth() / 2,
        GetTop() + client.top + kPadMargin + m_display->GetHeight() / 2);
    AddChild(m_display, kDisplayLinkFlags);
}

void NumKeyPadDlg::CreateKeys()
{
    MakeCloseButton(EVT_KEYPAD_CLOSE);
    const engine::Rect client = GetClientRect();
    // Gaps between keys: (190 - 24 - 4 * 34) / 3 = 10 across and (180 - 36 - 90 - 32) / 2 = 11
    // down, for four columns and three rows.
    const int gapX = (kPadWidth - 2 * kPadMargin - kColumns * kKeyWidth) / 3;
    const int gapY = (kPadHeight - 3 * kPadMargin - 3 * kKeyHeight - kDisplayHeight) / 2;
    for (int k = 0; k < kKeyCount; ++k) {
        // Positions 0 to 9 send EVT_KEYPAD_DIGIT, position 10 is backspace and position 11 is OK.
        int code = EVT_KEYPAD_DIGIT;
        if (k == kBackspaceKey)
            code = EVT_KEYPAD_BACKSPACE;
        else if (k == kOkKey)
            code = EVT_KEYPAD_OK;
        ImageButton* key = MakeButton("系统通知框_按钮", code);
        if (!key)
            continue;
        if (code == EVT_KEYPAD_DIGIT)
            key->SetClickEvent(EngineEvent(GetId(), code, k));
        key->ScaleTo(kKeyWidth, kKeyHeight);
        const int row = k / kColumns;
        const int column = k % kColumns;
        // Rows start below the display and two margins; for example, key 6 is in row 1, column 2.
        key->MoveTo(GetLeft() + client.left + kPadMargin + column * (kKeyWidth + gapX) + kKeyWidth / 2,
            GetTop() + client.top + kDisplayHeight + 2 * kPadMargin + row * (kKeyHeight + gapY) + kKeyHeight / 2);
        AddChild(key, engine::LINK_STANDARD);
        if (k == kBackspaceKey)
            key->SetCaption("←", kKeyCaptionColour, 18);
        else if (k == kOkKey)
            key->SetCaption("确定", kKeyCaptionColour, 14);
        m_keys[static_cast<size_t>(k)] = key;
    }
    LabelKeys();
}

void NumKeyPadDlg::LabelKeys()
{
    // Only positions 0 to 9 carry digits; the backspace and OK keys keep the captions set in
    // CreateKeys.
    for (size_t k = 0; k < m_digits.size(); ++k) {
        ImageButton* key = m_keys[k];
        CanvasObject* caption = key ? key->GetCaptionCanvas() : nullptr;
        if (!caption)
            continue;
        // The old caption is cleared before the new digit is written; a key without a caption
        // canvas is left as it is.
        caption->Clear();
        key->SetCaption(std::to_string(m_digits[k]), kKeyCaptionColour, 18);
    }
}

void NumKeyPadDlg::Shuffle()
{
    // Shuffles only when all twelve keys exist, so the labels and m_digits cannot fall out of
    // step.
    if (std::any_of(m_keys.begin(), m_keys.end(), [](const ImageButton* key) { return !key; }))
        return;
    // A layout that differs from the one before, so that a watcher of the
    // last showing learns nothing of the next one.
    const std::array<int, 10> before = m_digits;
    do
        std::shuffle(m_digits.begin(), m_digits.end(), m_random);
    while (m_digits == before);
    LabelKeys();
}

void NumKeyPadDlg::Show()
{
    // Every showing reshuffles before the dialog appears.
    Shuffle();
    SkinnedDialog::Show();
}

void NumKeyPadDlg::PressKey(int position)
{
    // Out-of-range positions and a missing display are ignored.
    if (position < 0 || position >= 10 || !m_display)
        return;
    // Digits past kMaxDigits (16) are dropped without notice.
    if (static_cast<int>(m_password.size()) >= kMaxDigits)
        return;
    // Stores the digit shown on the pressed key as a character.
    m_password.push_back(static_cast<char>('0' + m_digits[static_cast<size_t>(position)]));
    RefreshDisplay();
}

void NumKeyPadDlg::Backspace()
{
    if (!m_display || m_password.empty())
        return;
    m_password.pop_back();
    RefreshDisplay();
}

void NumKeyPadDlg::ClearPassword()
{
    m_password.clear();
    if (m_display)
        m_display->Clear();
}

void NumKeyPadDlg::RefreshDisplay()
{
    if (!m_display)
        return;
    m_display->Clear();
    // The display shows one asterisk per digit, never the digits themselves.
    m_display->AppendText(std::string(m_password.size(), '*'));
}

void NumKeyPadDlg::OnOk()
{
    const int digits = static_cast<int>(m_password.size());
    // A length outside 8 to 16 shows a message box and leaves the dialog open with the typed
    // digits.
    if (digits < kMinDigits || digits > kMaxDigits) {
        if (CGameFrameApp* app = CGameFrameApp::Current()) {
            char text[128];
            std::snprintf(text, sizeof text, "保护密码至少要有%d位,不能超过%d位。", kMinDigits, kMaxDigits);
            app->ShowMessageBox(text, nullptr, nullptr, 10, SIB_HEAD_PICTURE | SIB_HEAD_ANIMATED, "vkf打牌");
        }
        return;
    }
    // The digits leave the keypad only in this response.
    m_response = PasswordResponse(m_password, m_challenge);
    // Mode 0 signals the take dialog with EVT_TAKE_NOW; any other mode signals the input bar with
    // EVT_INPUTBAR_TAKE_NOW.
    const char* target = m_mode == 0 ? kTakeDepositName : kInputBarName;
    const int code = m_mode == 0 ? EVT_TAKE_NOW : EVT_INPUTBAR_TAKE_NOW;
    if (engine::EngineObject* receiver = FindObjectByName(target))
        SendEvent(EngineEvent(receiver->GetId(), code));
    // Hides even when no receiver was found. m_password is kept until ClearPassword runs at the
    // next showing.
    Hide();
}

int NumKeyPadDlg::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_KEYPAD_OK: OnOk(); return 1;
    case EVT_KEYPAD_CLOSE: Hide(); return 1;
    // The parameter is the key position set in CreateKeys.
    case EVT_KEYPAD_DIGIT: PressKey(event.ParamInt()); return 1;
    case EVT_KEYPAD_BACKSPACE: Backspace(); return 1;
    default: return SkinnedDialog::OnEvent(event);
    }
}

// ---- the input bar's entries --------------------------------------------------------

SetDepositDlg* OpenQuickSetDialog(engine::GameObject& owner, PasswordPadOwner& handles, const DepositPresets& presets)
{
    // The handle lives in the owner, so the dialog is built once and found again on later calls.
    ObjectHandle<SetDepositDlg>& made = handles.Dialogs().quickSet;
    SetDepositDlg* dialog = made.Get(owner);
    if (!dialog) {
        dialog = RegisterTyped(owner, std::make_unique<SetDepositDlg>());
        if (!dialog)
            return nullptr;
        made = ObjectHandle<SetDepositDlg>::Of(dialog);
        dialog->Create();
        dialog->SetDepth(kSetDepositDepth);
        dialog->SetDraggable(true);
    }
    // Each opening reloads the given presets into the boxes.
    dialog->SetValues(presets);
    dialog->CentreOnScreen();
    dialog->Show();
    return dialog;
}

NumKeyPadDlg* ShowPasswordPad(engine::GameObject& owner, PasswordPadOwner& handles, int show, int challenge, int mode)
{
    ObjectHandle<NumKeyPadDlg>& made = handles.Dialogs().keypad;
    NumKeyPadDlg* pad = made.Get(owner);
    // With show 0 the pad is only hidden, never created, so the result may be null.
    if (!show) {
        if (pad)
            pad->Hide();
        return pad;
    }
    if (!pad) {
        pad = RegisterTyped(owner, std::make_unique<NumKeyPadDlg>());
        if (!pad)
            return nullptr;
        made = ObjectHandle<NumKeyPadDlg>::Of(pad);
        pad->Create(challenge);
        pad->SetDepth(kNumKeyPadDepth);
        pad->SetDraggable(true);
    }
    // A pad that is already visible keeps its challenge, mode and typed digits; a new challenge is
    // taken only when the pad was hidden.
    if (!pad->IsShown()) {
        pad->SetChallenge(challenge);
        pad->ClearPassword();
        pad->SetMode(mode);
        pad->CentreOnScreen();
        pad->Show();
        pad->Invalidate();
    }
    return pad;
}

} // namespace frame
