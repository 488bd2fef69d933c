#include "platform/MessageBox.h"

#include "platform/FontRenderer.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/SdlVideo.h"
#include "platform/Window.h"
#include "platform/X11Window.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex g_answerLock;
std::optional<int> g_answer;
std::vector<MessageBoxRecord> g_log;

// The keys the box answers (X key symbols).
constexpr unsigned long kKeyReturn = 0xFF0D;
constexpr unsigned long kKeyPadEnter = 0xFF8D;
constexpr unsigned long kKeySpace = 0x0020;
constexpr unsigned long kKeyEscape = 0xFF1B;
constexpr unsigned long kKeyTab = 0xFF09;
constexpr unsigned long kKeyBackTab = 0xFE20;
constexpr unsigned long kKeyLeft = 0xFF51;
constexpr unsigned long kKeyRight = 0xFF53;

// Colours, 0xRRGGBB.
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kBorder = 0x5A5A5A;
constexpr uint32_t kCaptionBar = 0x2F5F9E;
constexpr uint32_t kCaptionInk = 0xFFFFFF;
constexpr uint32_t kTextInk = 0x000000;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonPressed = 0xCCE4F7;
constexpr uint32_t kButtonBorder = 0xADADAD;
constexpr uint32_t kButtonFocus = 0x0078D7;

struct Button {
    int id;
    const char* label; // GBK
};

struct Rect2 {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Marks where a box's text was cut (GBK).
constexpr std::string_view kCutMark = "…";
// The most a caption takes: one line, and never wider than the box.
constexpr size_t kCaptionBytes = 128;

size_t CharLength(std::string_view text, size_t at)
{
    return Gbk::CharLength(text.substr(at));
}

// The text before the line breaks that end it.
std::string_view WithoutTrailingBreaks(std::string_view text)
{
    const size_t last = text.find_last_not_of("\r\n");
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The kept beginning of a cut text (whole characters) as the mark may
// follow it. A lone lead byte stands for a character of its own only while
// the byte after it cannot end one; the mark's first byte can, so a lone
// lead byte that would end the kept text is left out with the rest. (The
// byte before a lone lead byte is never one: a lone lead byte is followed
// by no lead byte.)
std::string_view BeforeCutMark(std::string_view kept)
{
    // Nor does the mark start a line of its own or follow a lone "\r",
    // which the box would draw as a glyph: line breaks before it go too,
    // and what either leaves at the end is looked at again.
    for (;;) {
        kept = WithoutTrailingBreaks(kept);
        size_t last = 0;
        for (size_t at = 0; at < kept.size(); at += CharLength(kept, at))
            last = at;
        if (kept.empty() || kept.size() - last != 1 || !Gbk::IsLeadByte(static_cast<uint8_t>(kept[last])))
            return kept;
        kept.remove_suffix(1);
    }
}

// A text within bounds: the beginning kept of it, and whether the mark
// follows (something other than line breaks was left out).
struct BoundedText {
    std::string_view kept;
    bool marked = false;

    std::string Joined() const
    {
        std::string text(kept);
        if (marked)
            text.append(kCutMark);
        return text;
    }
};

// The text within bytes and lines: as it is when it fits, else its first
// whole characters within both and the mark. Only line ends left out are
// no cut. Looks at no more than the bounds, whatever the text's length.
BoundedText Bound(std::string_view text, size_t bytes, size_t lines)
{
    const size_t room = bytes - kCutMark.size();
    // The longest beginning of whole characters that leaves room for the
    // mark.
    size_t fits = 0;
    size_t breaks = 0;
    for (size_t at = 0; at < text.size();) {
        // Asked only where the text is cut, so that a long text is looked
        // at once past its bounds, as far as its line breaks go there.
        const auto onlyBreaksLeft = [&] { return text.find_first_not_of("\r\n", at) == std::string_view::npos; };
        if (text[at] == '\n' && ++breaks == lines) {
            if (onlyBreaksLeft())
                return { WithoutTrailingBreaks(text.substr(0, at)), false };
            const size_t end = at > 0 && text[at - 1] == '\r' ? at - 1 : at;
            return { BeforeCutMark(text.substr(0, std::min(end, fits))), true };
        }
        const size_t next = at + CharLength(text, at);
        if (next > bytes) {
            // Line breaks past the bound are no cut: the box shows none at
            // its text's end.
            if (onlyBreaksLeft())
                return { WithoutTrailingBreaks(text.substr(0, at)), false };
            return { BeforeCutMark(text.substr(0, fits)), true };
        }
        if (next <= room)
            fits = next;
        at = next;
    }
    return { text, false };
}

std::string Bounded(std::string_view text, size_t bytes, size_t lines)
{
    return Bound(text, bytes, lines).Joined();
}

// A line of the box: bytes [begin, end) of its text.
struct LineSpan {
    size_t begin = 0;
    size_t end = 0;
};

// The text's lines ("\r\n" or "\n" end one), each cut where it would pass
// width pixels; line ends at the text's end make no lines.
std::vector<LineSpan> WrapText(std::string_view text, int width, FontRenderer& font)
{
    std::vector<LineSpan> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        const std::string_view line = text.substr(0, lineEnd);
        LineSpan current { start, start };
        int pen = 0;
        for (size_t i = start; i < lineEnd;) {
            const size_t length = CharLength(line, i);
            const int advance = font.GlyphAdvance(line.substr(i, length));
            if (pen + advance > width && current.end > current.begin) {
                lines.push_back(current);
                current = { i, i };
                pen = 0;
            }
            pen += advance;
            i += length;
            current.end = i;
        }
        lines.push_back(current);
        if (end == text.size())
            break;
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().end == lines.back().begin)
        lines.pop_back();
    return lines;
}

// The box's font: the one of its caption, text and buttons.
constexpr int kBoxFontSize = 14;
void SelectBoxFont(FontRenderer& font)
{
    font.SelectFont(kBoxFontSize, 400, "宋体", false, false);
}

// Where a line of the box ends when the mark follows it: after its whole
// characters within room pixels, less those that may not stand before the
// mark (a lone "\r", drawn as a glyph, and a lone lead byte, which the
// mark's first byte would end). The line's beginning when none is left.
size_t EndBeforeCutMark(std::string_view text, LineSpan line, int room, FontRenderer& font)
{
    size_t end = line.begin;
    int pen = 0;
    for (size_t at = line.begin; at < line.end;) {
        const size_t length = CharLength(text, at);
        pen += font.GlyphAdvance(text.substr(at, length));
        if (pen > room)
            break;
        at += length;
        const auto last = static_cast<uint8_t>(text[at - 1]);
        if (length == 2 || (last != '\r' && !Gbk::IsLeadByte(last)))
            end = at;
    }
    return end;
}

// The lines the box draws of its text (kept, and the mark after it when
// marked), wrapped at its width within the line bound. The mark ends the
// last line shown, beside what that line keeps within the width: a line it
// would leave with nothing before the mark (an empty line, or one of only
// what may not stand before it) is left out, so that the line before it
// makes room for the mark instead. What the box says is its lines as they
// stood in the text.
MessageBoxLines WrapWithinBound(std::string_view kept, bool marked, FontRenderer& font)
{
    SelectBoxFont(font);
    const std::vector<LineSpan> spans = WrapText(kept, kMessageBoxTextWidth, font);
    MessageBoxLines laid;
    const auto lineText
        = [&](const LineSpan& span) { return std::string(kept.substr(span.begin, span.end - span.begin)); };
    if (!marked && spans.size() <= kMessageBoxTextLines) {
        for (const LineSpan& span : spans)
            laid.lines.push_back(lineText(span));
        laid.text = kept.substr(0, spans.back().end);
        return laid;
    }
    const int room = kMessageBoxTextWidth - font.MeasureText(kCutMark);
    size_t shown = std::min(spans.size(), kMessageBoxTextLines);
    LineSpan last;
    for (; shown > 0; --shown) {
        last = { spans[shown - 1].begin, EndBeforeCutMark(kept, spans[shown - 1], room, font) };
        if (last.end > last.begin)
            break;
    }
    if (shown == 0) {
        // Nothing of the text stands before the mark.
        last = {};
        shown = 1;
    }
    for (size_t i = 0; i + 1 < shown; ++i)
        laid.lines.push_back(lineText(spans[i]));
    laid.lines.push_back(lineText(last).append(kCutMark));
    laid.text = std::string(kept.substr(0, last.end)).append(kCutMark);
    return laid;
}

std::vector<Button> ButtonsOf(uint32_t type, int& escapeAnswer)
{
    switch (type & 0x0F) {
    case kMbOkCancel:
        escapeAnswer = kIdCancel;
        return { { kIdOk, "确定" }, { kIdCancel, "取消" } };
    case kMbYesNoCancel:
        escapeAnswer = kIdCancel;
        return { { kIdYes, "是" }, { kIdNo, "否" }, { kIdCancel, "取消" } };
    case kMbYesNo:
        escapeAnswer = kIdNo;
        return { { kIdYes, "是" }, { kIdNo, "否" } };
    default:
        escapeAnswer = kIdOk;
        return { { kIdOk, "确定" } };
    }
}

// One line whatever the text: its line breaks are written as "\n".
std::string OneLine(std::string_view gbk)
{
    std::string out;
    for (char ch : Gbk::ToUtf8(gbk)) {
        if (ch == '\n')
            out += "\\n";
        else if (ch != '\r')
            out += ch;
    }
    return out;
}

void LogBox(const char* what, std::string_view caption, std::string_view text, std::optional<int> answer)
{
    const std::string c = OneLine(caption);
    const std::string t = OneLine(text);
    if (answer)
        std::fprintf(stderr, "message box %s [%s]: %s -> %d\n", what, c.c_str(), t.c_str(), *answer);
    else
        std::fprintf(stderr, "message box %s [%s]: %s\n", what, c.c_str(), t.c_str());
}

// Stacks the owner's open boxes above it again, the oldest lowest.
void RaiseBoxesOf(WindowHandle owner);

// One box on the screen: its window on a display connection of its own,
// watched by the thread's loop.
class BoxWindow final : public LoopSource {
public:
    static constexpr int kFontSize = kBoxFontSize;
    static constexpr int kLineHeight = 20;
    static constexpr int kCaptionHeight = 26;
    static constexpr int kMargin = 18;
    static constexpr int kMinWidth = 280;
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 26;
    static constexpr int kButtonGap = 10;
    // The buttons' lower edge stands this far above the box's.
    static constexpr int kButtonBottom = 14;

    // The text and caption as Bound and Bounded give them.
    BoxWindow(Window* owner, BoundedText text, std::string caption, uint32_t type)
        : m_owner(owner)
        , m_ownerHandle(owner ? owner->Handle() : 0)
        , m_kept(text.kept)
        , m_marked(text.marked)
        , m_caption(std::move(caption))
    {
        m_buttons = ButtonsOf(type, m_escapeAnswer);
    }

    void SetDone(MessageBoxDone done) { m_done = std::move(done); }

    ~BoxWindow() override { MessageLoop::RemoveSource(this); }

    WindowHandle Owner() const { return m_ownerHandle; }
    // What the box says once open: its lines as they stood in its text.
    const std::string& Text() const { return m_text; }
    const std::string& Caption() const { return m_caption; }
    bool Answered() const { return m_answered; }

    bool Open()
    {
        Layout();
        X11Window::Options options;
        options.takesInput = true;
        if (m_owner)
            options.transientFor = SdlVideo::X11WindowOf(m_owner->SdlWindow());
        if (!m_window.Create(m_width, m_height, "kbzn-box", m_caption, options))
            return false;
        m_window.SetTextProperty("_KBZN_TEXT", m_text);
        Paint();
        m_window.Show();
        m_window.Present(m_pixels.data(), m_width, m_height);
        MessageLoop::AddSource(this);
        return true;
    }

    int Fd() const override { return m_window.ConnectionFd(); }
    bool Pending() const override { return m_window.HasQueuedEvents() || OwnerGone(); }

    void Run() override
    {
        if (OwnerGone()) {
            Answer(0);
            return;
        }
        std::vector<X11Input> input;
        const bool exposed = m_window.ProcessEvents(&input);
        bool repaint = false;
        for (const X11Input& event : input) {
            const Effect effect = Handle(event);
            // An answered box may be gone: nothing of it is touched again.
            if (effect == Effect::kAnswered)
                return;
            repaint |= effect == Effect::kRepaint;
        }
        if (repaint)
            Paint();
        if (repaint || exposed)
            m_window.Present(m_pixels.data(), m_width, m_height);
    }

    // Ends the box: done runs (which may open the next box and retires
    // this one), so nothing of the box is touched after it. how says it on
    // standard error.
    void Answer(int answer, const char* how = "answered")
    {
        if (m_answered)
            return;
        m_answered = true;
        MessageLoop::RemoveSource(this);
        LogBox(how, m_caption, m_text, answer);
        MessageBoxDone done = std::move(m_done);
        if (done)
            done(answer);
    }

    void Close() { m_window.Destroy(); }
    // Above every window, its owner's too (the window is shown already).
    void Raise() { m_window.Show(); }

private:
    bool OwnerGone() const { return m_ownerHandle != 0 && !IsWindow(m_ownerHandle); }

    void Layout()
    {
        MessageBoxLines laid = WrapWithinBound(m_kept, m_marked, m_font);
        m_text = std::move(laid.text);
        m_lines = std::move(laid.lines);
        int textWidth = 0;
        for (const std::string& line : m_lines)
            textWidth = std::max(textWidth, m_font.MeasureText(line));
        const int count = static_cast<int>(m_buttons.size());
        const int row = count * kButtonWidth + (count - 1) * kButtonGap;
        // A long caption is clipped, not a reason for a wider box.
        const int captionWidth = std::min(m_font.MeasureText(m_caption) + 2 * 8, kMessageBoxTextWidth + 2 * kMargin);
        m_width = std::max({ kMinWidth, textWidth + 2 * kMargin, row + 2 * kMargin, captionWidth });
        const int textHeight = static_cast<int>(m_lines.size()) * kLineHeight;
        m_height = kCaptionHeight + kMargin + textHeight + kMargin + kButtonHeight + kButtonBottom;
        m_textTop = kCaptionHeight + kMargin;
        m_rects.clear();
        int x = (m_width - row) / 2;
        for (int i = 0; i < count; ++i) {
            m_rects.push_back({ x, m_height - kButtonBottom - kButtonHeight, kButtonWidth, kButtonHeight });
            x += kButtonWidth + kButtonGap;
        }
        m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0);
    }

    enum class Effect { kNone, kRepaint, kAnswered };

    Effect Handle(const X11Input& event)
    {
        switch (event.kind) {
        case X11Input::Kind::kButtonDown:
            if (event.button != 1)
                return Effect::kNone;
            m_pressed = ButtonAt(event.x, event.y);
            if (m_pressed < 0)
                return Effect::kNone;
            m_focus = m_pressed;
            return Effect::kRepaint;
        case X11Input::Kind::kButtonUp: {
            if (event.button != 1 || m_pressed < 0)
                return Effect::kNone;
            const int pressed = std::exchange(m_pressed, -1);
            if (ButtonAt(event.x, event.y) != pressed)
                return Effect::kRepaint;
            Answer(m_buttons[static_cast<size_t>(pressed)].id);
            return Effect::kAnswered;
        }
        case X11Input::Kind::kMotion:
            return Effect::kNone;
        case X11Input::Kind::kClose:
            Answer(m_escapeAnswer);
            return Effect::kAnswered;
        case X11Input::Kind::kKey:
            return Key(event.keysym);
        case X11Input::Kind::kOwnerRestacked:
            RaiseBoxesOf(m_ownerHandle);
            return Effect::kNone;
        case X11Input::Kind::kDestroyed:
            // Gone before the player answered: as a box that could not be
            // shown, the caller and the program go on.
            Answer(0, "destroyed by another X client");
            return Effect::kAnswered;
        }
        return Effect::kNone;
    }

    Effect Key(unsigned long key)
    {
        const int count = static_cast<int>(m_buttons.size());
        switch (key) {
        case kKeyReturn:
        case kKeyPadEnter:
        case kKeySpace:
            Answer(m_buttons[static_cast<size_t>(m_focus)].id);
            return Effect::kAnswered;
        case kKeyEscape:
            Answer(m_escapeAnswer);
            return Effect::kAnswered;
        case kKeyTab:
        case kKeyRight:
            m_focus = (m_focus + 1) % count;
            return Effect::kRepaint;
        case kKeyBackTab:
        case kKeyLeft:
            m_focus = (m_focus + count - 1) % count;
            return Effect::kRepaint;
        default:
            return Effect::kNone;
        }
    }

    int ButtonAt(int x, int y) const
    {
        for (size_t i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].Holds(x, y))
                return static_cast<int>(i);
        return -1;
    }

    void Fill(const Rect2& r, uint32_t rgb)
    {
        const uint32_t pixel = 0xFF000000u | rgb;
        for (int y = std::max(0, r.y); y < std::min(m_height, r.y + r.h); ++y)
            for (int x = std::max(0, r.x); x < std::min(m_width, r.x + r.w); ++x)
                m_pixels[static_cast<size_t>(y) * m_width + x] = pixel;
    }

    void Frame(const Rect2& r, int thickness, uint32_t rgb)
    {
        Fill({ r.x, r.y, r.w, thickness }, rgb);
        Fill({ r.x, r.y + r.h - thickness, r.w, thickness }, rgb);
        Fill({ r.x, r.y, thickness, r.h }, rgb);
        Fill({ r.x + r.w - thickness, r.y, thickness, r.h }, rgb);
    }

    // GBK text from (left, top), clipped to the box.
    void DrawText(std::string_view text, int left, int top, uint32_t rgb)
    {
        int pen = left;
        for (size_t i = 0; i < text.size();) {
            const size_t length = CharLength(text, i);
            const GlyphImage& glyph = m_font.RenderGlyph(text.substr(i, length));
            for (int gy = 0; gy < glyph.height; ++gy) {
                const int y = top + gy;
                if (y < 0 || y >= m_height)
                    continue;
                for (int gx = 0; gx < glyph.width; ++gx) {
                    const int x = pen + gx;
                    const uint32_t cover = glyph.At(gx, gy);
                    if (!cover || x < 0 || x >= m_width)
                        continue;
                    uint32_t& pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
                    uint32_t blended = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const int d = static_cast<int>(pixel >> shift & 0xFF);
                        const int s = static_cast<int>(rgb >> shift & 0xFF);
                        blended |= static_cast<uint32_t>(d + (s - d) * static_cast<int>(cover) / 255) << shift;
                    }
                    pixel = blended;
                }
            }
            pen += glyph.advance;
            i += length;
        }
    }

    void Paint()
    {
        Fill({ 0, 0, m_width, m_height }, kFace);
        Fill({ 0, 0, m_width, kCaptionHeight }, kCaptionBar);
        DrawText(m_caption, 8, (kCaptionHeight - kFontSize) / 2, kCaptionInk);
        Frame({ 0, 0, m_width, m_height }, 1, kBorder);
        int top = m_textTop;
        for (const std::string& line : m_lines) {
            DrawText(line, kMargin, top, kTextInk);
            top += kLineHeight;
        }
        for (size_t i = 0; i < m_rects.size(); ++i) {
            const Rect2& r = m_rects[i];
            const bool focused = static_cast<int>(i) == m_focus;
            Fill(r, static_cast<int>(i) == m_pressed ? kButtonPressed : kButtonFace);
            Frame(r, focused ? 2 : 1, focused ? kButtonFocus : kButtonBorder);
            const std::string_view label = m_buttons[i].label;
            const int w = m_font.MeasureText(label);
            DrawText(label, r.x + (r.w - w) / 2, r.y + (r.h - kFontSize) / 2, kTextInk);
        }
    }

    Window* m_owner;
    WindowHandle m_ownerHandle;
    // The text as the box takes it, to be laid out.
    std::string m_kept;
    bool m_marked = false;
    // What the box says, once laid out.
    std::string m_text;
    std::string m_caption;
    MessageBoxDone m_done;
    std::vector<Button> m_buttons;
    int m_escapeAnswer = kIdOk;
    int m_focus = 0;
    int m_pressed = -1;
    bool m_answered = false;

    FontRenderer m_font;
    X11Window m_window;
    std::vector<std::string> m_lines;
    std::vector<Rect2> m_rects;
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_textTop = 0;
};

// The thread's open boxes, oldest first.
thread_local std::vector<std::unique_ptr<BoxWindow>> t_boxes;

bool OwnerHasBox(WindowHandle owner)
{
    return std::any_of(t_boxes.begin(), t_boxes.end(),
        [owner](const auto& box) { return !box->Answered() && box->Owner() == owner; });
}

void RaiseBoxesOf(WindowHandle owner)
{
    for (const auto& box : t_boxes)
        if (!box->Answered() && box->Owner() == owner)
            box->Raise();
}

// Takes the answered box out of the list, closes its window, and gives its
// owner input back when it was the owner's last.
void Retire(BoxWindow* box, Window* owner)
{
    auto it = std::find_if(t_boxes.begin(), t_boxes.end(), [box](const auto& b) { return b.get() == box; });
    if (it == t_boxes.end())
        return;
    std::unique_ptr<BoxWindow> gone = std::move(*it);
    t_boxes.erase(it);
    gone->Close();
    // The owner takes the keyboard back with its input, as it had it
    // before the box took it.
    if (owner && IsWindow(gone->Owner()) && !OwnerHasBox(gone->Owner())) {
        owner->EnableInput(true);
        owner->SetFocus();
    }
}

std::optional<int> TestAnswer(std::string_view text, std::string_view caption, uint32_t type)
{
    std::lock_guard lock(g_answerLock);
    if (!g_answer)
        return std::nullopt;
    MessageBoxRecord record { std::string(text), std::string(caption), type, *g_answer };
    std::fprintf(stderr, "message box [%s]: %s -> %d\n", Gbk::ToUtf8(caption).c_str(), Gbk::ToUtf8(text).c_str(),
        record.answer);
    g_log.push_back(std::move(record));
    return *g_answer;
}

// Opens the box; nullptr (with done already run) when there is none.
BoxWindow* Open(
    Window* owner, std::string_view givenText, std::string_view givenCaption, uint32_t type, MessageBoxDone done)
{
    // Every box, of every caller, takes only what it can show.
    const BoundedText bounded = Bound(givenText, kMessageBoxTextBytes, kMessageBoxTextLines);
    const std::string text = bounded.Joined();
    const std::string caption = Bounded(givenCaption, kCaptionBytes, 1);
    if (const std::optional<int> answer = TestAnswer(text, caption, type)) {
        if (done)
            done(*answer);
        return nullptr;
    }
    if (!SdlVideo::HasScreen()) {
        LogBox("not shown (no screen)", caption, text, 0);
        if (done)
            done(0);
        return nullptr;
    }
    // A box that cannot be opened, for whatever reason, is answered as one
    // without a display: its caller goes on (the boxes it has waiting, the
    // loop that opened it), and so does the program.
    std::unique_ptr<BoxWindow> made;
    try {
        made = std::make_unique<BoxWindow>(owner, bounded, caption, type);
        if (!made->Open()) {
            made.reset();
            LogBox("not shown (no display)", caption, text, 0);
        }
    } catch (const std::exception& error) {
        made.reset();
        LogBox((std::string("not shown (") + error.what() + ")").c_str(), caption, text, 0);
    }
    if (!made) {
        if (done)
            done(0);
        return nullptr;
    }
    // Once answered: done first (it may open the next box), then the box
    // leaves the list and its window goes.
    made->SetDone([owner, box = made.get(), done = std::move(done)](int answer) {
        if (done)
            done(answer);
        Retire(box, owner);
    });
    LogBox("shown", made->Caption(), made->Text(), std::nullopt);
    if (owner)
        owner->EnableInput(false);
    t_boxes.push_back(std::move(made));
    return t_boxes.back().get();
}

} // namespace

std::string MessageBoxText(std::string_view text)
{
    return Bounded(text, kMessageBoxTextBytes, kMessageBoxTextLines);
}

MessageBoxLines LayOutMessageBoxText(std::string_view text, FontRenderer& font)
{
    const BoundedText bounded = Bound(text, kMessageBoxTextBytes, kMessageBoxTextLines);
    return WrapWithinBound(bounded.kept, bounded.marked, font);
}

void OpenMessageBox(Window* owner, std::string_view text, std::string_view caption, uint32_t type, MessageBoxDone done)
{
    (void)Open(owner, text, caption, type, std::move(done));
}

size_t OpenMessageBoxCount()
{
    return static_cast<size_t>(std::count_if(
        t_boxes.begin(), t_boxes.end(), [](const auto& box) { return !box->Answered(); }));
}

int MessageBox(const Window* owner, std::string_view text, std::string_view caption, uint32_t type)
{
    auto answer = std::make_shared<std::optional<int>>();
    Window* modalOwner = const_cast<Window*>(owner);
    BoxWindow* box = Open(modalOwner, text, caption, type, [answer](int a) { *answer = a; });
    if (!box)
        return answer->value_or(0);
    if (modalOwner) {
        // The owner's modal loop: everything else of the thread runs on.
        while (!*answer) {
            int code = 0;
            if (!MessageLoop::PumpOnce(MessageLoop::kInfinite, &code)) {
                if (!*answer)
                    box->Answer(0);
                MessageLoop::Quit(code);
                break;
            }
        }
        return answer->value_or(0);
    }
    // Before the program has a window: the box alone.
    while (!*answer) {
        if (!box->Pending()) {
            pollfd fd { box->Fd(), POLLIN, 0 };
            if (poll(&fd, 1, -1) < 0)
                continue;
        }
        box->Run();
    }
    return answer->value_or(0);
}

void SetMessageBoxAnswer(std::optional<int> answer)
{
    std::lock_guard lock(g_answerLock);
    g_answer = answer;
}

std::vector<MessageBoxRecord> TakeMessageBoxLog()
{
    std::lock_guard lock(g_answerLock);
    std::vector<MessageBoxRecord> out;
    out.swap(g_log);
    return out;
}

} // namespace platform
