/*
 * Builds the safe box dialog and its two transfer dialogs on a shared skinned frame, and drives
 * the requests behind them over the game connection. OpenSafeBox queries the box, creates the
 * dialog once per password pad owner or refreshes its amount, and shows it. From the box the
 * player opens a deposit dialog (game to box) or a take dialog (box to game); each reads an
 * amount, asks for confirmation or checks for a protection password, sends the request with a wait
 * text shown, then refreshes and closes the box through events sent by object name. The amounts
 * last moved are kept in the game's ini file and offered as the input's history.
 */
#include "frame/ui/SafeBoxDialogs.h"

#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/EngineObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/GameObject.h"
#include "frame/core/CGameFrameApp.h"
#include "frame/core/GameConnection.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/core/WireReader.h"
#include "frame/core/FormatLine.h"
#include "frame/ui/FrameEdit.h"
#include "frame/ui/PanelParts.h"
#include "platform/IniFile.h"
#include "platform/Bytes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace frame {

namespace {

using engine::CanvasObject;
using engine::EngineEvent;
using engine::ImageButton;
using engine::PictureDesc;

constexpr const char* kTemplate = "系统信息框模板";
constexpr const char* kSafeBoxButton = "保险箱按钮";
constexpr const char* kSafeBoxAdvert = "保险箱广告";
constexpr const char* kSafeBoxRule = "保险箱框线";
constexpr const char* kDepositSection = "DEPOSIT";
constexpr uint32_t kCaptionColour = 0x2E23;
constexpr uint32_t kFrameLineColour = 0x96AFA5;
constexpr int kContentInset = 15;
constexpr int kMessageSeconds = 10;
constexpr uint32_t kOneButtonFlags = SIB_HEAD_PICTURE | SIB_HEAD_ANIMATED;
constexpr uint32_t kTwoButtonFlags = kOneButtonFlags | SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL;
static_assert(kOneButtonFlags == 0x30 && kTwoButtonFlags == 0x35);

constexpr uint32_t kNoProtectPassword = 60000;
constexpr uint32_t kAmountCorrected = 60092;

constexpr const char* kOpenFailed = "保险箱打开失败。";
constexpr const char* kNoAmount = "请输入银子数额。";

// Null when there is no current application; every request below then returns without doing
// anything.
GameConnection* Connection()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    return app ? app->GetConnection() : nullptr;
}

void WaitText(const char* text, bool show)
{
    if (CGameFrameApp* app = CGameFrameApp::Current())
        app->ShowWaitText(text, show);
}

// Turns the wait text on for the life of a request.
class WaitTextShown {
public:
    // The wait text stays up for the object's lifetime, so it is hidden again when the scope ends,
    // whichever way the request call returns.
    explicit WaitTextShown(const char* text)
        : m_text(text)
    {
        WaitText(m_text, true);
    }
    ~WaitTextShown() { WaitText(m_text, false); }
    // Not copyable, so the text is never hidden twice by a copy's destructor.
    WaitTextShown(const WaitTextShown&) = delete;
    WaitTextShown& operator=(const WaitTextShown&) = delete;

private:
    const char* m_text;
};

std::string Decimal(int value)
{
    return std::to_string(value);
}

std::string WithName(const char* pattern, const std::string& name, int amount = 0)
{
    return FormatLine(pattern, name.c_str(), amount);
}

// When no object carries that name, nothing is sent.
void SendTo(engine::GameObject& from, const char* name, int code)
{
    if (engine::EngineObject* target = from.FindObjectByName(name))
        from.SendEvent(EngineEvent(target->GetId(), code));
}

} // namespace

// ---- recent amounts ------------------------------------------------------------

void RecentAmounts::Load(std::string_view stored)
{
    // Splits on '|' reading at most 100 fields and keeps each nonzero value; empty or non-numeric
    // fields give atoi's zero and are dropped. Example: "500|abc||200|" keeps 500 and 200, and the
    // empty field after the last bar ends the loop.
    m_values.clear();
    constexpr int kMaxFields = 100;
    int fields = 0;
    while (fields < kMaxFields) {
        const size_t bar = stored.find('|');
        const std::string field(stored.substr(0, bar));
        ++fields;
        if (const int value = std::atoi(field.c_str()); value != 0)
            m_values.push_back(value);
        if (bar == std::string_view::npos)
            break;
        stored.remove_prefix(bar + 1);
    }
}

bool RecentAmounts::Remember(int amount)
{
    // A duplicate is refused (false), so the caller neither adds to the input history nor rewrites
    // the ini.
    if (std::find(m_values.begin(), m_values.end(), amount) != m_values.end())
        return false;
    // When full, the oldest value (the front) goes before the new one is appended at the back.
    if (m_values.size() >= kMaxKept)
        m_values.erase(m_values.begin());
    m_values.push_back(amount);
    return true;
}

std::string RecentAmounts::ToString() const
{
    std::string out;
    // Every value is followed by a bar: [500, 200] gives "500|200|", which Load reads back since
    // the trailing empty field yields zero and is dropped.
    for (const int value : m_values)
        out += Decimal(value) + "|";
    return out;
}

// ---- the dialogs' common parts ----------------------------------------------------

void SkinnedDialog::DrawTitle()
{
    DrawTitleText(kDialogTitleX, kDialogTitleY, kDialogTitleSize);
}

void SkinnedDialog::CreateFrame(int width, int height)
{
    PictureDesc frame;
    PictureDesc centre;
    // Frame 0 of the template is the frame, frame 1 the centre; without a centre picture Create
    // gets null for it.
    LookupPicture(&frame, kTemplate, 0);
    LookupPicture(&centre, kTemplate, 1);
    Create(&frame, centre.record ? &centre : nullptr, width, height);
}

void SkinnedDialog::BuildContent()
{
    const engine::Rect client = GetClientRect();
    // The canvas is the client area less kContentInset on each side, at least 1 by 1. Example: a
    // client 330 wide gives a canvas 300 wide.
    const int width = std::max(client.right - client.left - 2 * kContentInset, 1);
    const int height = std::max(client.bottom - client.top - 2 * kContentInset, 1);
    m_canvas = CreateCanvas(width, height, engine::kTransparentKey);
    if (!m_canvas)
        return;
    SetContent(m_canvas);
    // MoveTo places the object's centre, so half the canvas size is added to the inset corner.
    m_canvas->MoveTo(GetLeft() + client.left + kContentInset + width / 2.0,
        GetTop() + client.top + kContentInset + height / 2.0);
}

void SkinnedDialog::Hide()
{
    NineGridPanel::Hide();
    // Redraws so the area the dialog covered is repainted.
    Invalidate();
}

void SkinnedDialog::SetDepth(double depth)
{
    // The panel reports its frame's depth; its parts follow by the same step.
    SetZ(EngineObject::GetZ() + depth - GetZ());
}

void SkinnedDialog::CentreOnScreen()
{
    // Screen centre, since MoveTo places the dialog's centre.
    MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
}

ImageButton* SkinnedDialog::MakeButton(std::string_view picture, int code)
{
    // Pixel hit testing, so clicks on transparent parts of the picture miss the button; the button
    // is raised just above the panel.
    ImageButton* button = MakeSkinButton(*this, picture, code, engine::ObjectFlags::kPixelHitTest);
    if (!button)
        return nullptr;
    button->SetZ(GetZ() + kPanelPartAbove);
    return button;
}

ImageButton* SkinnedDialog::MakeCaptionButton(std::string_view caption, int code)
{
    ImageButton* button = MakeButton(kBoxCaptionedPicture, code);
    // A null button is passed on as null, which PlaceRow skips.
    if (button)
        button->SetCaption(caption, kCaptionColour, 12);
    return button;
}

ImageButton* SkinnedDialog::MakeCloseButton(int code)
{
    ImageButton* button = MakeButton(kBoxClosePicture, code);
    if (!button)
        return nullptr;
    // Top right corner by the button's centre: 7 pixels in from the right edge and 1 below the
    // top.
    button->MoveTo(GetRight() - 7 - static_cast<int>(button->GetWidth()) / 2,
        GetTop() + 1 + static_cast<int>(button->GetHeight()) / 2);
    AddChild(button, engine::LINK_STANDARD);
    return button;
}

void SkinnedDialog::PlaceRow(const std::vector<ImageButton*>& buttons, double x, double y, int gap)
{
    // Row width is the buttons' widths plus one gap between each pair; starting at -gap drops the
    // extra one. Example: two 60-wide buttons with gap 24 give 144, so centres land at x-42 and
    // x+42. A null entry counts as width 0 but still adds a gap.
    double total = -gap;
    for (const ImageButton* b : buttons)
        total += (b ? b->GetWidth() : 0) + gap;
    double left = x - total / 2;
    for (ImageButton* b : buttons) {
        if (!b)
            continue;
        b->MoveTo(left + b->GetWidth() / 2, y);
        left += b->GetWidth() + gap;
        // Each placed button becomes a child so it moves and hides with the dialog.
        AddChild(b, engine::LINK_STANDARD);
    }
}

void SkinnedDialog::ShowMessage(const std::string& text, int okCode, bool withCancel) const
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!app)
        return;
    // With okCode 0 the box sends nothing on OK; otherwise its OK sends okCode back to this
    // dialog, which is how confirmations and the done step reach OnEvent.
    BoxEvent ok;
    ok.receiver = static_cast<uint32_t>(GetId());
    ok.code = static_cast<uint32_t>(okCode);
    app->ShowMessageBox(text, okCode ? &ok : nullptr, nullptr, kMessageSeconds,
        withCancel ? kTwoButtonFlags : kOneButtonFlags, kBoxHeadPicture);
}

// ---- the safe box ------------------------------------------------------------------

SafeBoxDlg::~SafeBoxDlg() = default;

void SafeBoxDlg::SetAmount(int amount)
{
    // A negative amount is ignored and the old one kept.
    if (amount >= 0)
        m_amount = amount;
}

void SafeBoxDlg::SetBoxSize(int width, int height)
{
    // A zero or negative size is ignored.
    if (width > 0 && height > 0) {
        m_width = width;
        m_height = height;
    }
}

void SafeBoxDlg::Create(int amount, int word)
{
    SetName(kSafeBoxName);
    // The word is kept only to hand to the take dialog each time it opens.
    m_word = word;
    SetAmount(amount);
    SetBoxSize(366, 235);
    // Order matters: the frame must exist before the canvas is sized from its client rect, and the
    // canvas before DrawInfo and CreateButtons, which draw on and place from it.
    CreateFrame(m_width, m_height);
    SetTitle("保险箱");
    BuildContent();
    DrawInfo();
    CreateButtons();
}

void SafeBoxDlg::DrawInfo()
{
    CanvasObject* c = m_canvas;
    if (!c)
        return;
    c->Clear();
    const int width = c->GetBufferWidth();
    const int height = c->GetBufferHeight();
    int y = 0;

    PictureDesc advert;
    LookupPicture(&advert, kSafeBoxAdvert, 0);
    if (advert.record) {
        c->BlitPicture(advert, (width - advert.width) / 2, 0, advert.width, advert.height, 0, 1.0);
        // Without the advert picture y stays 0 and the two horizontal lines sit at rows 0 and 1.
        y = advert.height;
    }
    c->SetPen(kFrameLineColour, 1.0);
    // Top line, line under the advert, left and right edges; no bottom edge is drawn.
    c->DrawLine(0, 0, width - 1, 0);
    c->DrawLine(0, y + 1, width - 1, y + 1);
    c->DrawLine(0, 0, 0, height - 1);
    c->DrawLine(width - 1, 0, width - 1, height - 1);

    y += kContentInset;
    PictureDesc rule;
    LookupPicture(&rule, kSafeBoxRule, 0);
    if (rule.record)
        c->BlitPicture(rule, 5, y + 5, rule.width, rule.height, 0, 1.0);

    c->SetPen(0, 1.0);
    c->SetFont(12, 400, kPanelFace);
    c->DrawText(13, y, "您在保险箱存有现银：");

    y += 18;
    const std::string amount = Decimal(m_amount) + " 两";
    c->SetFont(25, 1200, kPanelFace);
    // Centres the amount from an estimated width of 13 pixels per byte of the string; a 4-byte
    // string is taken as 52 wide.
    c->DrawText((width - static_cast<int>(amount.size()) * 26 / 2) / 2, y, amount);

    y += 30;
    c->SetFont(12, 400, kPanelFace);
    // The margins hold the long sentence 13 pixels in from each side and are reset so later text
    // is not affected.
    c->SetTextMargins(13, 13);
    c->DrawText(0, y, "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。");
    c->SetTextMargins(0, 0);
    c->Invalidate();
}

void SafeBoxDlg::CreateButtons()
{
    std::vector<ImageButton*> row;
    const std::array<std::pair<const char*, int>, 3> buttons { { { "划拨到游戏", EVT_SAFEBOX_OPEN_TAKE },
        { "存入保险箱", EVT_SAFEBOX_OPEN_SAVE }, { "关闭", EVT_SAFEBOX_CLOSE } } };
    for (const auto& [caption, code] : buttons) {
        // The row's Close and the corner close button both send EVT_SAFEBOX_CLOSE.
        ImageButton* b = MakeButton(kSafeBoxButton, code);
        if (b)
            b->SetCaption(caption, kCaptionColour, 12);
        row.push_back(b);
    }
    // The row sits 22 above the canvas's bottom, or above the dialog's bottom when there is no
    // canvas.
    const double rowY = (m_canvas ? m_canvas->GetBottom() : GetBottom()) - 22;
    PlaceRow(row, GetX(), rowY, 12);
    MakeCloseButton(EVT_SAFEBOX_CLOSE);

    // The advertisement picture is a link to the pay page.
    PictureDesc advert;
    LookupPicture(&advert, kSafeBoxAdvert, 0);
    if (m_canvas && advert.record) {
        // A transparent canvas the size of the advert, over the canvas top where DrawInfo draws
        // it, catches clicks; each comes back to this dialog as EVT_CLICK.
        CanvasObject* link = CreateCanvas(advert.width, advert.height, engine::kTransparentKey);
        if (link) {
            link->MoveTo(m_canvas->GetX(), m_canvas->GetTop() + advert.height / 2.0);
            link->SetZ(GetZ() + kPanelPartAbove);
            link->SetInputEnabled(true);
            link->Subscribe(engine::EVT_CLICK, EngineEvent(GetId(), engine::EVT_CLICK));
            AddChild(link, engine::LINK_STANDARD);
        }
    }
}

void SafeBoxDlg::Refresh()
{
    GameConnection* connection = Connection();
    if (!connection)
        return;
    std::string text;
    std::array<uint8_t, 32> reply {};
    // On failure the shown amount is kept and the open failure reported.
    if (!connection->QuerySafeBox(text, reply)) {
        ShowMessage(kOpenFailed, 0, false);
        return;
    }
    // The first 32-bit value of the reply is the box amount; the canvas is redrawn only when it
    // changed.
    const int amount = platform::LoadI32(reply, 0);
    if (amount != m_amount) {
        SetAmount(amount);
        DrawInfo();
    }
}

void SafeBoxDlg::RecentreChildren()
{
    // Only shown transfer dialogs are recentred; ones not yet made are null and skipped.
    for (engine::GameObject* dialog : { m_save, m_take })
        if (dialog && dialog->IsShown()) {
            dialog->MoveTo(GetScreenWidth() / 2, GetScreenHeight() / 2);
            dialog->Invalidate();
        }
}

namespace {

template <typename Dialog>
Dialog* OpenTransfer(SafeBoxDlg& box, engine::GameObject*& slot, double depth)
{
    // The slot keeps the dialog made on first opening, so it is created and registered only once
    // and later openings reuse it.
    auto* dialog = static_cast<Dialog*>(slot);
    if (!dialog) {
        // RegisterObject takes ownership of the new dialog; when it returns null nothing opens.
        dialog = static_cast<Dialog*>(box.RegisterObject(std::make_unique<Dialog>()));
        if (!dialog)
            return nullptr;
        CGameFrameApp* app = CGameFrameApp::Current();
        // The application's title text is the game name drawn in the dialog; empty when there is
        // no application.
        dialog->Create(app ? app->GetTitleText() : std::string());
        dialog->SetDepth(depth);
        dialog->SetDraggable(true);
        slot = dialog;
    }
    // Every opening recentres, shows and focuses the amount input, whether the dialog is new or
    // reused.
    dialog->CentreOnScreen();
    dialog->Show();
    dialog->FocusAmount();
    dialog->Invalidate();
    return dialog;
}

} // namespace

void SafeBoxDlg::OpenSaveDialog()
{
    OpenTransfer<SaveDepositDlg>(*this, m_save, kSaveDepositDepth);
}

void SafeBoxDlg::OpenTakeDialog()
{
    // The word and password pad are handed over on every opening, so a reused take dialog also
    // gets the current ones.
    if (auto* take = OpenTransfer<TakeDepositDlg>(*this, m_take, kTakeDepositDepth)) {
        take->SetWord(m_word);
        take->SetPasswordPad(m_pad);
    }
}

int SafeBoxDlg::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_SAFEBOX_OPEN_TAKE: OpenTakeDialog(); return 1;
    case EVT_SAFEBOX_OPEN_SAVE: OpenSaveDialog(); return 1;
    case EVT_SAFEBOX_CLOSE: Hide(); return 1;
    case EVT_SAFEBOX_REFRESH: Refresh(); return 1;
    case engine::EVT_CLICK:
        if (CGameFrameApp* app = CGameFrameApp::Current()) {
            const std::string page = app->GetPayPageUrl();
            // The pay page is sent to the hall only when the application has one.
            if (!page.empty())
                app->SendTextToHall(page, 1);
        }
        return 1;
    default: return SkinnedDialog::OnEvent(event);
    }
}

// ---- the transfer dialogs -------------------------------------------------------------

TransferDialog::~TransferDialog() = default;

void TransferDialog::Build(const char* name, const char* title)
{
    SetName(name);
    // Build's order: frame, canvas, text, then the amount box and buttons, which place themselves
    // from the canvas and the line heights.
    CreateFrame(260, 190);
    SetTitle(title);
    BuildContent();
    DrawText();
    CreateAmountBox();
    CreateButtons();
}

void TransferDialog::CreateOkCancel(int okCode, int cancelCode)
{
    // Buttons sit 22 below the separator that DrawSeparator draws at 4/6 of the canvas height plus
    // 15; the corner close button acts as cancel.
    const double y = m_canvas ? m_canvas->GetTop() + m_canvas->GetBufferHeight() * 4 / 6 + 15 + 22 : GetBottom();
    PlaceRow({ MakeCaptionButton("确定", okCode), MakeCaptionButton("取消", cancelCode) }, GetX(), y, 24);
    MakeCloseButton(cancelCode);
}

int TransferDialog::FirstLineY() const
{
    // Example: a canvas 130 high gives the first line at 130/7+5 = 23, the second at 130*2/5+5 =
    // 57 and the separator at 520/6+15 = 101.
    return m_canvas ? m_canvas->GetBufferHeight() / 7 + 5 : 0;
}

int TransferDialog::SecondLineY() const
{
    return m_canvas ? m_canvas->GetBufferHeight() * 2 / 5 + 5 : 0;
}

void TransferDialog::DrawSeparator()
{
    if (!m_canvas)
        return;
    const int y = m_canvas->GetBufferHeight() * 4 / 6 + 15;
    m_canvas->SetPen(kPanelSeparatorColour, 1.0);
    m_canvas->DrawLine(0, y, m_canvas->GetBufferWidth() - 1, y);
}

void TransferDialog::CreateAmountBox()
{
    // The input is owned through RegisterObject; it takes at most 8 characters, and the stored
    // amounts are loaded before they are filled into its history.
    m_input = static_cast<ComboInput*>(RegisterObject(std::make_unique<ComboInput>()));
    if (!m_input)
        return;
    m_input->SetWidth(100);
    m_input->SetMaxLength(8);
    m_input->SetZ(GetZ() + kPanelPartAbove);
    LoadRecentAmounts();
    FillRecentAmounts();
}

void TransferDialog::PlaceAmountInput(int x, int y)
{
    if (!m_input || !m_canvas)
        return;
    // x and y are canvas coordinates of the input's left edge and text line, turned into the
    // input's centre and set 6 lower.
    m_input->MoveTo(m_canvas->GetLeft() + x + m_input->GetWidth() / 2, m_canvas->GetTop() + y + 6);
    AddChild(m_input, engine::LINK_STANDARD);
    m_input->Show();
}

void TransferDialog::FocusAmount()
{
    if (m_input)
        m_input->Focus();
}

void TransferDialog::LoadRecentAmounts()
{
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!app)
        return;
    // The stored list lies under IniKey in the DEPOSIT section and is cut at 1024 characters
    // before parsing.
    std::string stored = platform::IniFile(app->GetGameIniPath()).GetString(kDepositSection, IniKey(), "");
    if (stored.size() > 1024)
        stored.resize(1024);
    m_recent.Load(stored);
}

void TransferDialog::FillRecentAmounts()
{
    if (!m_input)
        return;
    for (const int value : m_recent.Values())
        m_input->AddHistory(Decimal(value));
}

void TransferDialog::RememberAmount()
{
    // Only a new amount goes to the history and the ini, where the whole list is rewritten.
    if (!m_recent.Remember(m_amount))
        return;
    if (m_input)
        m_input->AddHistory(Decimal(m_amount));
    if (CGameFrameApp* app = CGameFrameApp::Current())
        platform::IniFile(app->GetGameIniPath()).WriteString(kDepositSection, IniKey(), m_recent.ToString());
}

int TransferDialog::ReadAmount()
{
    // Empty, non-numeric, zero or negative text reports the missing amount and yields 0, which
    // callers take as a stop.
    const int amount = m_input ? std::atoi(m_input->GetText().c_str()) : 0;
    if (amount < 1) {
        ShowMessage(kNoAmount, 0, false);
        return 0;
    }
    return amount;
}

void SaveDepositDlg::Create(const std::string& gameName)
{
    SetGameName(gameName);
    Build(kSaveDepositName, "存入保险箱");
}

void SaveDepositDlg::DrawText()
{
    CanvasObject* c = m_canvas;
    if (!c)
        return;
    c->Clear();
    c->SetPen(0, 1.0);
    c->SetFont(12, 400, kPanelFace);
    c->DrawText(0, FirstLineY() + 4, "从");
    c->DrawText(0, SecondLineY(), "划出");
    c->DrawText(135, SecondLineY(), "两存入保险箱");
    c->SetFont(20, 800, kPanelFace);
    c->DrawText(25, FirstLineY(), m_gameName);
    DrawSeparator();
    c->Invalidate();
}

void SaveDepositDlg::CreateAmountBox()
{
    TransferDialog::CreateAmountBox();
    PlaceAmountInput(30, SecondLineY());
}

void SaveDepositDlg::CreateButtons()
{
    CreateOkCancel(EVT_SAVE_OK, EVT_SAVE_CANCEL);
}

void SaveDepositDlg::OnOk()
{
    // OK only asks for confirmation: the box's OK sends EVT_SAVE_CONFIRMED, and SendSave then uses
    // m_amount; the dialog hides meanwhile.
    const int amount = ReadAmount();
    if (amount < 1)
        return;
    m_amount = amount;
    ShowMessage(FormatLine("确定要从【%s】划出【%d两】银子到保险箱?", m_gameName.c_str(), m_amount),
        EVT_SAVE_CONFIRMED, true);
    Hide();
}

void SaveDepositDlg::SendSave()
{
    GameConnection* connection = Connection();
    if (!connection)
        return;
    std::string text;
    // Passed by reference: with the corrected-amount code the server's figure comes back in it.
    int amount = m_amount;
    uint32_t code = 0;
    int ok = 0;
    {
        const WaitTextShown wait("正在存银子，请您稍候......");
        ok = connection->GameToSafeBox(text, amount, code);
    }
    // On success the box reloads its amount, the amount joins the history, and the message's OK
    // (EVT_DEPOSIT_DONE) closes the safe box.
    if (ok) {
        SendTo(*this, kSafeBoxName, EVT_SAFEBOX_REFRESH);
        RememberAmount();
        ShowMessage("银子已经存入保险箱！", EVT_DEPOSIT_DONE, false);
        return;
    }
    ShowMessage(text, 0, false);
    if (code == kAmountCorrected && m_input) {
        // The server says how much may be moved out at most.
        m_amount = amount;
        // The input shows the server's figure so the player can confirm again with it.
        m_input->Clear();
        m_input->AppendText(Decimal(amount));
    }
}

int SaveDepositDlg::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_SAVE_OK: OnOk(); return 1;
    case EVT_SAVE_CANCEL: Hide(); return 1;
    case EVT_SAVE_CONFIRMED: SendSave(); return 1;
    case EVT_DEPOSIT_DONE: SendTo(*this, kSafeBoxName, EVT_SAFEBOX_CLOSE); return 1;
    default: return TransferDialog::OnEvent(event);
    }
}

void TakeDepositDlg::Create(const std::string& gameName)
{
    SetGameName(gameName);
    Build(kTakeDepositName, "划拨到游戏");
}

void TakeDepositDlg::DrawText()
{
    CanvasObject* c = m_canvas;
    if (!c)
        return;
    c->Clear();
    c->SetPen(0, 1.0);
    c->SetFont(12, 400, kPanelFace);
    c->DrawText(0, FirstLineY(), "从保险箱中取出");
    c->DrawText(190, FirstLineY(), "两");
    c->DrawText(0, SecondLineY() + 4, "到");
    c->SetFont(20, 800, kPanelFace);
    c->DrawText(30, SecondLineY(), m_gameName);
    DrawSeparator();
    c->Invalidate();
}

void TakeDepositDlg::CreateAmountBox()
{
    TransferDialog::CreateAmountBox();
    PlaceAmountInput(86, FirstLineY());
}

void TakeDepositDlg::CreateButtons()
{
    CreateOkCancel(EVT_TAKE_OK, EVT_TAKE_CANCEL);
}

void TakeDepositDlg::OnOk()
{
    const int amount = ReadAmount();
    if (amount < 1)
        return;
    // The amount stays with the dialog across the password step: the take
    // sends what the player asked for here.
    m_amount = amount;
    GameConnection* connection = Connection();
    CGameFrameApp* app = CGameFrameApp::Current();
    if (!connection || !app)
        return;
    // In and out: the first 32-bit value carries the user id (little-endian), and on success the
    // second holds the challenge given to the password pad.
    std::array<uint8_t, 24> buffer {};
    StoreLe32(buffer.data(), static_cast<uint32_t>(app->GetUserId()));
    std::string text;
    uint32_t code = 0;
    int ok = 0;
    {
        const WaitTextShown wait("正在查询保护密码，请稍等......");
        ok = connection->RequestPasswordChallenge(text, buffer, code);
    }
    if (ok) {
        // The take itself is sent later by EVT_TAKE_NOW, when SendTake reads the pad's value as
        // the response.
        if (PasswordPadOwner* pad = m_pad.Get(*this))
            pad->ShowPasswordPad(1, platform::LoadI32(buffer, 4), 0);
        Hide();
    } else if (code == kNoProtectPassword) {
        SendTake();
        Hide();
    } else {
        ShowMessage(text, 0, false);
    }
}

void TakeDepositDlg::SendTake()
{
    GameConnection* connection = Connection();
    if (!connection)
        return;
    const PasswordPadOwner* pad = m_pad.Get(*this);
    // Without a pad the response sent is 0.
    const int response = pad ? pad->GetPasswordValue() : 0;
    std::string text;
    int ok = 0;
    {
        const WaitTextShown wait("正在取银子，请您稍等......");
        ok = connection->SafeBoxToGame(text, m_amount, response);
    }
    if (!ok) {
        ShowMessage(text, 0, false);
        return;
    }
    // History and refresh happen only after a successful take; the message's OK closes the box.
    RememberAmount();
    SendTo(*this, kSafeBoxName, EVT_SAFEBOX_REFRESH);
    ShowMessage(WithName("银子已经成功划入 %s", m_gameName), EVT_DEPOSIT_DONE, false);
}

int TakeDepositDlg::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_TAKE_OK: OnOk(); return 1;
    case EVT_TAKE_CANCEL: Hide(); return 1;
    case EVT_TAKE_NOW: SendTake(); return 1;
    case EVT_DEPOSIT_DONE: SendTo(*this, kSafeBoxName, EVT_SAFEBOX_CLOSE); return 1;
    default: return TransferDialog::OnEvent(event);
    }
}

// ---- the entry point -------------------------------------------------------------------

void OpenSafeBox(engine::GameObject& owner, PasswordPadOwner& pad)
{
    GameConnection* connection = Connection();
    if (!connection)
        return;
    std::string text;
    std::array<uint8_t, 32> reply {};
    int ok = 0;
    {
        const WaitTextShown wait("正在打开保险箱，请稍等......");
        ok = connection->QuerySafeBox(text, reply);
    }
    // No dialog exists yet, so the failure goes straight through the application's message box.
    if (!ok) {
        if (CGameFrameApp* app = CGameFrameApp::Current())
            app->ShowMessageBox(kOpenFailed, nullptr, nullptr, kMessageSeconds, kOneButtonFlags, kBoxHeadPicture);
        return;
    }
    const int amount = platform::LoadI32(reply, 0);
    // The handle lives in the pad owner's dialog handles, so one box is kept per owner; Get yields
    // null when none was made.
    ObjectHandle<SafeBoxDlg>& made = pad.Dialogs().safeBox;
    SafeBoxDlg* box = made.Get(owner);
    if (!box) {
        box = RegisterTyped(owner, std::make_unique<SafeBoxDlg>());
        if (!box)
            return;
        made = ObjectHandle<SafeBoxDlg>::Of(box);
        // The pad handle is set before Create and is handed on to the take dialog each time it
        // opens.
        box->SetPasswordPad(ObjectHandle<PasswordPadOwner>(&owner, &pad));
        // The second 32-bit value of the reply is the word the take dialog receives.
        box->Create(amount, platform::LoadI32(reply, 4));
        box->SetDepth(kSafeBoxDepth);
        box->SetDraggable(true);
    } else if (amount != box->GetAmount()) {
        box->SetAmount(amount);
        box->DrawInfo();
    }
    box->CentreOnScreen();
    box->Show();
    // The sound plays on every successful opening, new box or reused.
    owner.PlaySound("snd_msg", 1, nullptr);
}

} // namespace frame
