/*
 * Builds and runs modal message boxes: a general info box, plus boxes for a request to view cards,
 * a request to quit and a forced-quit reason with a text edit. Build is the single layout path. It
 * sizes the text block through the virtual MeasureTextBlock, creates the frame from a template
 * picture, draws the text through DrawTextBlock, then adds the head picture, the buttons and the
 * countdown. Subclasses change only those virtual steps. Every answer, whether from a button, Esc
 * or expiry, goes through Answer, which lets the box answer once, gives the focus back, sends the
 * stored event and removes the box. The Open* functions at the end register a box under a creator,
 * build it and present it at a depth taken from a per-creator counter.
 */
#include "frame/ui/SystemInfoBox.h"

#include "engine/controls/richtext/RichEdit.h"
#include "engine/controls/widgets/ImageButton.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleMessage.h"
#include "engine/objects/CanvasObject.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/SpriteObject.h"
#include "engine/core/InputState.h"
#include "engine/core/EventCodes.h"
#include "engine/core/EngineEvent.h"
#include "engine/core/ObjectGeometry.h"
#include "frame/core/GameFrameCalls.h"
#include "frame/ui/PanelParts.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace frame {

namespace {

using engine::CanvasObject;
using engine::EngineEvent;
using engine::ImageButton;
using engine::PictureDesc;
using engine::SpriteObject;

// The countdown label sits just over the text canvas so that neither hides the other.
constexpr double kLabelAbove = 0.01;
// The head's back picture goes this tiny step under the head, so it is drawn behind the head
// without falling behind anything else.
constexpr double kHeadBackBelow = 0.0000001;
// One countdown tick each second.
constexpr uint32_t kTickMs = 1000;
// Used when the box has no positive font-size property.
constexpr int kDefaultFontSize = 14;
// Pixels left between the two buttons when both are shown.
constexpr int kInfoButtonGap = 20;

constexpr const char* kInfoTemplate = "系统信息框模板";
constexpr const char* kNoticeTemplate = "系统通知框模板";
constexpr const char* kOkPicture = "系统信息框_确定";
constexpr const char* kCancelPicture = "系统信息框_取消";
constexpr const char* kAgreePicture = "同意";
constexpr const char* kRefusePicture = "拒绝";
constexpr const char* kHeadBackPicture = "系统通知框_头像背景";

// Flags the request boxes are built with: two buttons, refuse on expiry, a
// head picture.
constexpr uint32_t kRequestFlags = SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL | SIB_HEAD_PICTURE;
static_assert(kRequestFlags == 0x15);

// Depth from which every box and popup is stacked, above the rest of the scene.
constexpr int kBoxDepthBase = 90000;

// An event with a zero target or a zero code counts as no event, and Answer does not send it.
bool HasEvent(const EngineEvent& e)
{
    return e.target != 0 && e.code != 0;
}

// Replaces only the first "%s". A pattern without one is returned unchanged, and any later "%s"
// stays as written.
std::string Format(const char* pattern, std::string_view name)
{
    std::string out(pattern);
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

} // namespace

SystemInfoBox::~SystemInfoBox() = default;

// A missing property or a value of zero or less falls back to the default size.
int SystemInfoBox::GetFontSize()
{
    const int size = GetIntProperty(engine::PROP_FONT_SIZE);
    return size > 0 ? size : kDefaultFontSize;
}

std::string SystemInfoBox::GetTemplateName() const
{
    return kInfoTemplate;
}

// The OK picture's height stands for every button row. It is 0 when the picture is missing, and
// the row then takes no height in Build.
int SystemInfoBox::GetButtonHeight()
{
    PictureDesc desc;
    LookupPicture(&desc, kOkPicture, 0);
    return desc.record ? desc.height : 0;
}

int SystemInfoBox::GetHeadWidth() const
{
    return m_head ? static_cast<int>(m_head->GetWidth()) : 0;
}

void SystemInfoBox::DrawTitle()
{
    DrawTitleText(kDialogTitleX, kDialogTitleY, kDialogTitleSize);
}

// Returning 0 tells Build to size the text block itself. Subclasses set the size themselves and
// return 1.
int SystemInfoBox::MeasureTextBlock(CanvasObject&, std::string_view, int)
{
    return 0;
}

// Centres the wrapped text vertically in the block. For a block 42 high and text 28 high, the text
// starts at y 7. Text taller than the block starts at 0.
void SystemInfoBox::DrawTextBlock(CanvasObject& canvas, std::string_view text)
{
    const int h = canvas.MeasureText(text, m_textWidth);
    canvas.DrawText(0, std::max(0, (m_textHeight - h) / 2), text);
    canvas.Invalidate();
}

// The steps depend on their order. The font goes on the canvas before the text is measured. The
// frame is created from the final width and height before anything is placed against its client
// rect. Buttons and countdown come last because they are placed under the text block.
void SystemInfoBox::Build(std::string_view text, const EngineEvent* ok, const EngineEvent* cancel, int seconds,
    uint32_t flags, std::string_view head, std::string_view okPicture, std::string_view cancelPicture)
{
    // Stored first, since SetHeadPicture, CreateButtons and the countdown all read the flags.
    m_flags = flags;
    const int f = GetFontSize();
    const int columns = GetTextColumns();
    const int rows = GetMinTextRows();
    const int marginX = GetMarginX();
    const int marginY = GetMarginY();

    int headWidth = 0;
    if (flags & SIB_HEAD_PICTURE) {
        PictureDesc desc;
        LookupPicture(&desc, head, 0);
        headWidth = desc.record ? desc.width : 0;
    }

    // A small canvas only to measure with. It is resized to the text block once the block's size
    // is known.
    m_text = CreateCanvas(10, 10, engine::kTransparentKey);
    if (!m_text)
        return;
    m_text->SetPen(0, 1.0);
    m_text->SetFont(f, 400, kPanelFace);
    m_text->SetTextSpacing(0, f / 3);
    // The base sizing fits the text to a fixed number of columns of font width, and makes it at
    // least the minimum rows tall.
    if (!MeasureTextBlock(*m_text, text, f)) {
        m_textWidth = f * columns;
        m_textHeight = std::max(m_text->MeasureText(text, m_textWidth), rows * f);
    }
    m_text->ResizeBuffer(m_textWidth, m_textHeight);
    m_text->ScaleTo(m_textWidth, m_textHeight);

    // With a head picture the head takes half the left margin, so the right margin is halved to
    // match. For marginX 20, head 40 and text 168, the width is 40 + 168 + 20 + 10 = 238.
    const int rightMargin = (flags & SIB_HEAD_PICTURE) ? marginX / 2 : marginX;
    const int width = headWidth + m_textWidth + marginX + rightMargin;
    // Text, a margin above and below, the button row, and one font height between text and
    // buttons.
    const int height = m_textHeight + 2 * marginY + GetButtonHeight() + f;

    PictureDesc frame;
    PictureDesc second;
    const std::string templateName = GetTemplateName();
    LookupPicture(&frame, templateName, 0);
    // The template's second picture is optional and is passed only when it exists.
    LookupPicture(&second, templateName, 1);
    Create(&frame, second.record ? &second : nullptr, width, height);
    SetTitle(GetTitle());

    const engine::Rect client = GetClientRect();
    const int left = static_cast<int>(GetLeft());
    const int top = static_cast<int>(GetTop());
    // Positions are object centres. The text's left edge lands one margin plus the head width
    // inside the client area.
    m_text->MoveTo(left + client.left + marginX + headWidth + m_textWidth / 2,
        top + client.top + marginY + m_textHeight / 2);
    SetContent(m_text);
    m_text->Clear();
    DrawTextBlock(*m_text, text);

    SetHeadPicture(head);
    CreateButtons(ok, cancel, okPicture, cancelPicture);
    StartCountdown(seconds);

    // Esc answers as the close button does, while the box has the focus.
    SetFocusable(true);
    SubscribeSelf(engine::EVT_KEY_DOWN);
}

// Adds the head picture once, and only when the flag is set and a picture name is given. Its left
// edge sits half a margin inside the client area, the space Build left for it.
void SystemInfoBox::SetHeadPicture(std::string_view picture)
{
    if (!(m_flags & SIB_HEAD_PICTURE) || picture.empty() || m_head)
        return;
    PictureDesc desc;
    LookupPicture(&desc, picture, 0);
    m_head = CreateSprite(desc);
    if (!m_head)
        return;
    const engine::Rect client = GetClientRect();
    m_head->MoveTo(GetLeft() + client.left + GetMarginX() / 2 + static_cast<int>(m_head->GetWidth()) / 2,
        GetTop() + client.top + GetMarginY() + static_cast<int>(m_head->GetHeight()) / 2);
    m_head->SetZ(GetZ() + kPanelPartAbove);
    AddChild(m_head, engine::LINK_STANDARD);
    if (m_flags & SIB_HEAD_ANIMATED)
        PlayFrames(m_head, 0, -1, 0, 0, nullptr);
}

// An empty picture name falls back to the box's default picture for that button.
ImageButton* SystemInfoBox::MakeButton(std::string_view picture, std::string_view fallback, int code)
{
    return MakeSkinButton(*this, picture.empty() ? fallback : picture, code, engine::ObjectFlags::kPixelHitTest);
}

ImageButton* SystemInfoBox::CreateOkButton(std::string_view picture)
{
    return MakeButton(picture, kOkPicture, EVT_SIB_OK);
}

ImageButton* SystemInfoBox::CreateCancelButton(std::string_view picture)
{
    return MakeButton(picture, kCancelPicture, EVT_SIB_CANCEL);
}

// With two buttons, closing the box means cancel. A one-button box only has OK to answer.
int SystemInfoBox::CloseAnswerCode() const
{
    return (m_flags & SIB_TWO_BUTTONS) ? EVT_SIB_CANCEL : EVT_SIB_OK;
}

void SystemInfoBox::CreateCloseButton()
{
    m_close = MakeButton({}, kBoxClosePicture, CloseAnswerCode());
    if (!m_close)
        return;
    const double w = m_close->GetWidth();
    const double h = m_close->GetHeight();
    // Pinned to the frame's top right: its right edge 7 pixels in and its top edge 1 pixel down.
    m_close->MoveTo(GetRight() - 7 - static_cast<int>(w) / 2, GetTop() + 1 + static_cast<int>(h) / 2);
    m_close->SetZ(GetZ() + kPanelPartAbove);
    AddChild(m_close, engine::LINK_STANDARD);
}

void SystemInfoBox::CreateButtons(const EngineEvent* ok, const EngineEvent* cancel, std::string_view okPicture,
    std::string_view cancelPicture)
{
    const engine::Rect client = GetClientRect();
    const int f = GetFontSize();
    // The row's centre lies a font height below the text block, which is the same row the
    // countdown label uses.
    const int rowY = static_cast<int>(GetTop()) + client.top + f + m_textHeight + GetMarginY() + GetButtonHeight() / 2;
    const double centreX = GetX();

    // A button that failed to be created is skipped, so x is not read for it.
    auto place = [&](ImageButton* button, double x) {
        if (!button)
            return;
        button->MoveTo(x, rowY);
        button->SetZ(GetZ() + kPanelPartAbove);
        AddChild(button, engine::LINK_STANDARD);
    };
    m_ok = CreateOkButton(okPicture);
    if (m_flags & SIB_TWO_BUTTONS) {
        m_cancel = CreateCancelButton(cancelPicture);
        // The buttons sit either side of the frame's centre: OK's right edge and Cancel's left
        // edge each lie half the gap from the centre.
        place(m_ok, m_ok ? centreX - static_cast<int>(m_ok->GetWidth()) / 2 - kInfoButtonGap / 2 : 0);
        place(m_cancel, m_cancel ? centreX + static_cast<int>(m_cancel->GetWidth()) / 2 + kInfoButtonGap / 2 : 0);
    } else {
        place(m_ok, centreX);
    }
    if (ok)
        m_okEvent = *ok;
    if ((m_flags & SIB_TWO_BUTTONS) && cancel)
        m_cancelEvent = *cancel;
    CreateCloseButton();
}

void SystemInfoBox::RepeatTicks(int seconds)
{
    const EngineEvent tick(GetId(), EVT_SIB_TICK);
    // Going below zero takes seconds + 1 ticks, so the repeat count leaves a margin beyond that.
    RepeatEvent(kTickMs, seconds + 3, &tick);
}

void SystemInfoBox::DrawCountdownLabel()
{
    if (!m_label)
        return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_seconds);
    m_label->Clear();
    // Redrawn from scratch each tick, centred in the label's buffer.
    m_label->DrawTextCentred(m_label->GetBufferWidth() / 2, m_label->GetBufferHeight() / 2, number);
    m_label->Invalidate();
}

// A zero or negative count starts no countdown. m_seconds is still stored.
void SystemInfoBox::StartCountdown(int seconds)
{
    m_seconds = seconds;
    if (seconds <= 0 || !m_text)
        return;
    const int f = GetFontSize();
    char number[16];
    const int digits = std::snprintf(number, sizeof number, "%d", seconds);
    // The label is about half a font width per digit. With 30 seconds at size 14 that is 2 digits,
    // 14 pixels wide.
    const int width = digits * f / 2;
    m_label = CreateCanvas(width, f, engine::kTransparentKey);
    if (m_label) {
        m_label->SetFont(f, 400, kPanelFace);
        m_label->SetPen(0, 1.0);
        // Right-aligned with the text block, on the button row's centre line.
        m_label->MoveTo(m_text->GetRight() - width, m_text->GetBottom() + f + GetButtonHeight() / 2);
        m_label->SetZ(m_text->GetZ() + kLabelAbove);
        AddChild(m_label, engine::LINK_STANDARD);
        DrawCountdownLabel();
    }
    RepeatTicks(seconds);
}

// With 3 seconds the label shows 2, 1 and 0, and the fourth tick takes the count to -1 and
// answers. Expiry answers cancel when SIB_EXPIRE_CANCEL is set and OK otherwise.
void SystemInfoBox::OnCountdownTick()
{
    if (m_answered)
        return;
    --m_seconds;
    if (m_seconds >= 0)
        DrawCountdownLabel();
    if (m_seconds < 0) {
        if (m_flags & SIB_EXPIRE_CANCEL)
            OnCancel();
        else
            OnOk();
    }
}

void SystemInfoBox::SetLink(std::string_view address, bool signedLink)
{
    m_link.assign(address);
    m_linkSigned = signedLink;
}

// Remembers who had the focus so Answer can give it back. When the box already has it, the earlier
// remembered holder is kept rather than the box's own id.
void SystemInfoBox::TakeFocus()
{
    engine::InputState state;
    GetInputState(&state);
    if (state.focusId != GetId())
        m_focusBefore = state.focusId;
    SetFocus(GetId());
}

// Returns false on every call after the first, so a click, Esc and expiry arriving together answer
// once. After removal the box must not be used.
bool SystemInfoBox::Answer(const EngineEvent& event)
{
    if (m_answered)
        return false;
    m_answered = true;
    // Stops the box's pending actions so it acts no more after answering.
    CancelActionsOf(GetId());
    // Before the event: its receiver may open a box that takes the focus.
    if (m_focusBefore != 0 && FindObjectById(m_focusBefore))
        SetFocus(m_focusBefore);
    if (HasEvent(event))
        SendEvent(event);
    RemoveObject(this, 1);
    return true;
}

// The link opens only on OK, before the OK event is sent.
void SystemInfoBox::OnOk()
{
    if (m_answered)
        return;
    if (!m_link.empty() && m_services.openLink)
        m_services.openLink(m_link, m_linkSigned);
    Answer(m_okEvent);
}

void SystemInfoBox::OnCancel()
{
    Answer(m_cancelEvent);
}

// Every event is also passed on to the base handler after it is handled here.
int SystemInfoBox::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_SIB_TICK:
        OnCountdownTick();
        break;
    case EVT_SIB_OK:
        OnOk();
        break;
    case EVT_SIB_CANCEL:
        OnCancel();
        break;
    case engine::EVT_KEY_DOWN: {
        const auto* state = event.DataAs<const engine::InputState>();
        // Esc acts only when a close button exists and answers with the same code the close button
        // sends.
        if (state && state->lastKeyDown == platform::kVkEscape && m_close)
            OnEvent(EngineEvent(GetId(), CloseAnswerCode()));
        break;
    }
    default:
        break;
    }
    return EngineObject::OnEvent(event);
}

// ---- the view-cards request ---------------------------------------------

std::string ViewCardsRequestBox::GetTemplateName() const
{
    return kNoticeTemplate;
}

void ViewCardsRequestBox::ShowViewCardsRequest(std::string_view name, std::string_view head,
    const EngineEvent* agree, const EngineEvent* refuse)
{
    m_nameLength = static_cast<int>(name.size());
    // The name goes into the template's "%s".
    Build(Format("<c=255>%s<c=0> 请求看牌!", name), agree, refuse, 0, kRequestFlags, head, kAgreePicture,
        kRefusePicture);
}

// Returning 1 keeps Build from applying its own sizing. For an 8-byte name that is max((8 + 10) /
// 2, 12) = 12 columns. A 20-byte name gives 15. The block is two lines tall.
int ViewCardsRequestBox::MeasureTextBlock(CanvasObject&, std::string_view, int fontSize)
{
    // The name in bytes and the ten bytes of " 请求看牌!", two bytes a column.
    const int columns = std::max((m_nameLength + 10) / 2, 12);
    SetTextBlockSize(fontSize * columns, 2 * fontSize);
    return 1;
}

// Draws the text bold on the first line, then two one-pixel rules of different colours just below
// it across the whole buffer.
void ViewCardsRequestBox::DrawHeader(CanvasObject& canvas, std::string_view text)
{
    const int f = GetFontSize();
    const int right = canvas.GetBufferWidth() - 1;
    canvas.SetPen(0, 1.0);
    canvas.SetFont(f, 700, kPanelFace);
    canvas.DrawText(0, 0, text);
    canvas.SetPen(0xbdd0b4, 1.0);
    canvas.DrawLine(0, f + 5, right, f + 5);
    canvas.SetPen(0xdeeed7, 1.0);
    canvas.DrawLine(0, f + 6, right, f + 6);
}

void ViewCardsRequestBox::DrawTextBlock(CanvasObject& canvas, std::string_view text)
{
    DrawHeader(canvas, text);
    canvas.Invalidate();
}

// The back picture becomes a child of the head, so it moves and goes away with it. Nothing is
// added when the base made no head.
void ViewCardsRequestBox::SetHeadPicture(std::string_view picture)
{
    SystemInfoBox::SetHeadPicture(picture);
    if (!m_head)
        return;
    PictureDesc desc;
    LookupPicture(&desc, kHeadBackPicture, 0);
    SpriteObject* back = CreateSprite(desc);
    if (!back)
        return;
    back->MoveTo(m_head->GetX(), m_head->GetY());
    back->SetZ(m_head->GetZ() - kHeadBackBelow);
    m_head->AddChild(back, engine::LINK_STANDARD);
}

ImageButton* ViewCardsRequestBox::CreateAcceptButton()
{
    // Uses the box's captioned button picture with the OK code, so a press is handled like OK.
    ImageButton* button = MakeButton({}, kBoxCaptionedPicture, EVT_SIB_OK);
    if (button)
        button->SetCaption("接受", 0, GetFontSize());
    return button;
}

ImageButton* ViewCardsRequestBox::CreateRefuseButton()
{
    ImageButton* button = MakeButton({}, kBoxCaptionedPicture, EVT_SIB_CANCEL);
    if (button)
        button->SetCaption("拒绝", 0, GetFontSize());
    return button;
}

// ---- the quit request -----------------------------------------------------

void QuitRequestBox::ShowQuitRequest(std::string_view name, std::string_view reason, std::string_view head,
    const EngineEvent* agree, const EngineEvent* refuse, int seconds)
{
    // The reason is kept before Build, because Build calls MeasureTextBlock and DrawTextBlock,
    // which both read it.
    m_nameLength = static_cast<int>(name.size());
    m_reason.assign(reason);
    Build(Format("<c=255>%s<c=0> 请求退出!", name), agree, refuse, seconds, kRequestFlags, head, kAgreePicture,
        kRefusePicture);
}

// Keeps the view-cards width and adds the wrapped reason under the two-line header. With f 14 and
// a reason 42 high, the block is 70 high.
int QuitRequestBox::MeasureTextBlock(CanvasObject& canvas, std::string_view text, int fontSize)
{
    ViewCardsRequestBox::MeasureTextBlock(canvas, text, fontSize);
    const int width = GetTextWidth();
    SetTextBlockSize(width, canvas.MeasureText(m_reason, width) + 2 * fontSize);
    return 1;
}

void QuitRequestBox::DrawTextBlock(CanvasObject& canvas, std::string_view text)
{
    DrawHeader(canvas, text);
    const int f = GetFontSize();
    canvas.SetPen(0, 1.0);
    canvas.SetFont(f, 400, kPanelFace);
    // The reason starts under the header and its rules.
    canvas.DrawText(0, 2 * f, m_reason);
    canvas.Invalidate();
}

// No label is drawn. The box only ticks and answers on expiry.
void QuitRequestBox::StartCountdown(int seconds)
{
    m_seconds = seconds;
    if (seconds > 0)
        RepeatTicks(seconds);
}

// As in the base, but with no label to redraw.
void QuitRequestBox::OnCountdownTick()
{
    if (m_answered)
        return;
    if (--m_seconds < 0) {
        if (m_flags & SIB_EXPIRE_CANCEL)
            OnCancel();
        else
            OnOk();
    }
}

ImageButton* QuitRequestBox::CreateAgreeButton()
{
    ImageButton* button = MakeButton({}, kBoxCaptionedPicture, EVT_SIB_OK);
    if (button)
        button->SetCaption("同意", 0, GetFontSize());
    return button;
}

// ---- the forced-quit reason ----------------------------------------------

namespace {

// Two buttons and expiry cancels. There is no head picture.
constexpr uint32_t kReasonFlags = SIB_TWO_BUTTONS | SIB_EXPIRE_CANCEL;
static_assert(kReasonFlags == 0x05);
constexpr int kEditPadding = 6;
constexpr uint32_t kEditBackground = 0xeaf2f2;
constexpr uint32_t kEditBorder = 0x5a5151;

} // namespace

// Stored before Build, which uses it to size the block and the edit.
void ForceQuitReasonBox::ShowReasonBox(std::string_view text, const EngineEvent* ok, const EngineEvent* cancel,
    int lines)
{
    m_lines = lines;
    Build(text, ok, cancel, 0, kReasonFlags, {}, {}, {});
}

// Has an effect only once Build has created the edit.
void ForceQuitReasonBox::SetMaxLength(int bytes)
{
    if (m_edit)
        m_edit->SetMaxLength(bytes);
}

// The prompt's height, the edit's padding, then one font height per edit line. With f 14, 3 lines
// and 40 of prompt, that is 40 + 6 + 42 = 88.
int ForceQuitReasonBox::MeasureTextBlock(CanvasObject& canvas, std::string_view text, int fontSize)
{
    const int width = fontSize * GetTextColumns();
    const int textHeight = std::max(canvas.MeasureText(text, width), GetMinTextRows() * fontSize);
    SetTextBlockSize(width, textHeight + kEditPadding + fontSize * m_lines);
    return 1;
}

void ForceQuitReasonBox::DrawTextBlock(CanvasObject& canvas, std::string_view text)
{
    canvas.DrawText(0, 0, text);
    canvas.Invalidate();
    if (m_edit)
        return;
    // The edit is created only on the first draw, so a redraw keeps the typed text.
    m_edit = static_cast<engine::RichEdit*>(RegisterObject(std::make_unique<engine::RichEdit>()));
    if (!m_edit)
        return;
    const int f = GetFontSize();
    // The edit's outer size adds the padding around the laid-out text area.
    m_edit->Create(m_textWidth + kEditPadding, f * m_lines + kEditPadding, 0);
    m_edit->Layout(m_textWidth, f * m_lines);
    m_edit->SetBackgroundColour(kEditBackground);
    m_edit->SetFontSize(f);
    m_edit->SetTextColour(0);
    // The edit fills the bottom of the text block.
    m_edit->MoveTo(canvas.GetX(), canvas.GetBottom() - m_edit->GetHeight() / 2);
    if (CanvasObject* back = m_edit->GetBackgroundCanvas())
        back->DrawBorder(kEditBorder, 1);
    m_edit->SetZ(canvas.GetZ());
    AddChild(m_edit, engine::LINK_STANDARD);
}

// Without an OK event there is nothing to carry the reason, so the box only answers.
void ForceQuitReasonBox::OnOk()
{
    if (m_answered)
        return;
    if (!HasEvent(m_okEvent)) {
        Answer(m_okEvent);
        return;
    }
    EngineEvent event = m_okEvent;
    const std::string reason = m_edit ? m_edit->GetText() : std::string();
    // A NUL-terminated copy of the edit text. An empty or missing edit gives a one-byte block
    // holding 0.
    uint8_t* block = engine::AllocEventBlock(reason.size() + 1);
    std::copy(reason.begin(), reason.end(), block);
    block[reason.size()] = 0;
    event.param = engine::ToWord(block);
    Answer(event); // the receiver owns the text now
}

// ---- creation ------------------------------------------------------------

namespace {

// A missing or negative property counts as 0, so the first call returns 1.
int RaisePopupCounter(engine::GameObject& creator)
{
    const int n = std::max(creator.GetIntProperty(kPopupCounterProperty), 0) + 1;
    creator.SetIntProperty(kPopupCounterProperty, n);
    return n;
}

template <typename Box>
Box* RegisterBox(engine::GameObject& creator)
{
    return static_cast<Box*>(creator.RegisterObject(std::make_unique<Box>()));
}

// Shown, made draggable and placed before TakeFocus records the prior focus holder and focuses the
// box.
void Present(SystemInfoBox& box, double depth, int x, int y, const char* sound)
{
    box.Show();
    box.SetDraggable(true);
    // The box reports its frame's depth, and its parts follow by the same
    // step: move them all so that the frame lands on the depth.
    box.SetZ(box.EngineObject::GetZ() + depth - box.GetZ());
    box.MoveTo(x, y);
    box.Invalidate();
    box.TakeFocus();
    box.PlaySound(sound, 1, nullptr);
}

} // namespace

EngineEvent ToEngineEvent(const BoxEvent& event)
{
    return EngineEvent(static_cast<int>(event.receiver), static_cast<int>(event.code),
        static_cast<engine::MessageWord>(event.param), static_cast<engine::MessageWord>(event.data));
}

double NextBoxDepth(engine::GameObject& creator)
{
    // Steps of 2 from the base. The first call returns 90002.
    return kBoxDepthBase + 2.0 * RaisePopupCounter(creator);
}

double NextPopupDepth(engine::GameObject& creator)
{
    // Steps of 10 from the base, sharing the same counter as NextBoxDepth.
    return kBoxDepthBase + 10.0 * RaisePopupCounter(creator);
}

SystemInfoBox* OpenSystemInfoBox(engine::GameObject& creator, const InfoBoxRequest& request, BoxServices services)
{
    auto* box = RegisterBox<SystemInfoBox>(creator);
    if (!box)
        return nullptr;
    // Services are set before Build, so an OK answer can reach them.
    box->SetServices(std::move(services));
    box->Build(request.text, request.ok, request.cancel, request.seconds, request.flags, request.head,
        request.okPicture, request.cancelPicture);
    if (!request.link.empty())
        box->SetLink(request.link, request.signedLink);
    // The general box is centred on the screen.
    Present(*box, NextBoxDepth(creator), box->GetScreenWidth() / 2, box->GetScreenHeight() / 2, "Snd_msg");
    return box;
}

ViewCardsRequestBox* OpenViewCardsRequestBox(engine::GameObject& creator, std::string_view name,
    std::string_view head, const EngineEvent& agree, const EngineEvent& refuse, int x, int y)
{
    auto* box = RegisterBox<ViewCardsRequestBox>(creator);
    if (!box)
        return nullptr;
    box->ShowViewCardsRequest(name, head, &agree, &refuse);
    Present(*box, NextPopupDepth(creator), x, y, "SndHi");
    return box;
}

ForceQuitReasonBox* OpenForceQuitReasonBox(engine::GameObject& creator, std::string_view text,
    std::string_view title, const EngineEvent& ok, const EngineEvent& cancel, int lines, int maxBytes, int x, int y)
{
    auto* box = RegisterBox<ForceQuitReasonBox>(creator);
    if (!box)
        return nullptr;
    box->ShowReasonBox(text, &ok, &cancel, lines);
    box->SetMaxLength(maxBytes);
    box->SetTitle(title);
    // The reason box uses the base depth and does not advance the counter.
    Present(*box, kBoxDepthBase, x, y, "SndHi");
    // Present focused the box itself, so the edit takes the focus afterwards.
    if (engine::RichEdit* edit = box->GetReasonEdit())
        edit->TakeFocus();
    return box;
}

QuitRequestBox* OpenQuitRequestBox(engine::GameObject& creator, std::string_view name, std::string_view reason,
    std::string_view head, const EngineEvent& agree, const EngineEvent& refuse, int seconds, int x, int y)
{
    auto* box = RegisterBox<QuitRequestBox>(creator);
    if (!box)
        return nullptr;
    box->ShowQuitRequest(name, reason, head, &agree, &refuse, seconds);
    Present(*box, NextPopupDepth(creator), x, y, "SndHi");
    return box;
}

} // namespace frame
