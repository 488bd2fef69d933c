// The interactive half of the view: hit tests, link hover and click, mouse
// selection, and copying and pasting through the clipboard.

#include "engine/controls/richtext/RichText.h"

#include "engine/controls/richtext/RichTextLink.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/InputState.h"
#include "engine/modules/InputModule.h"
#include "platform/Clipboard.h"
#include "platform/Cursor.h"

#include <algorithm>

namespace engine {

namespace {
constexpr uint32_t kKeyC = 67;
} // namespace

// Returns the extra space below a node's line. A non-negative m_lineSpacing is a fraction of the
// line height h (node bottom minus line top); a negative one is taken as a fixed pixel count.
// Example: y 10, height 16, lineTop 8 gives h 18; spacing 0.25 gives 4 (4.5 truncated), and
// spacing -3 gives 3.
int RichText::LineGap(const RichTextNode* node) const
{
    const int h = node->y + node->height - node->lineTop;
    return m_lineSpacing >= 0 ? static_cast<int>(m_lineSpacing * h) : static_cast<int>(-m_lineSpacing);
}

// The box spans the node's whole advance (width plus spacing) and reaches from its line top down
// through the line gap. A point between characters or between lines therefore still hits a node.
// Left and top edges are inside the box; right and bottom edges are outside.
bool RichText::InBox(const RichTextNode* n, int x, int y) const
{
    return x >= n->x && x < n->x + n->width + n->spacing && y >= n->lineTop
        && y < n->y + n->height + LineGap(n);
}

// Turns a point relative to the text canvas into content coordinates by removing the canvas's left
// and top and adding the scroll. Without a text canvas the point is left unchanged.
void RichText::ToTextCoords(int& x, int& y) const
{
    if (!m_textCanvas)
        return;
    x = static_cast<int>(x - m_textCanvas->GetLeft() + m_scrollX);
    y = static_cast<int>(y - m_textCanvas->GetTop() + m_scrollY);
}

// Linear walk that returns the first visible node whose box holds the point. Hidden nodes never
// match.
RichTextNode* RichText::NodeAtPoint(int x, int y) const
{
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (!(n->flags & NODE_HIDDEN) && InBox(n, x, y))
            return n;
    }
    return nullptr;
}

// Returns the node the caret should stand before. The left half of a node gives that node and the
// right half gives the next one, so null means after the last node. Example: a node at x 20 with
// width 10 gives itself for x 24 and the next node for x 25.
RichTextNode* RichText::CaretNodeAt(int x, int y) const
{
    const bool multi = !(m_flags & RT_SINGLE_LINE);
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n->flags & NODE_HIDDEN)
            continue;
        if (InBox(n, x, y))
            return x < n->x + n->width / 2 ? n : n->next;
        // In multi-line text, a point past the end of a row that ends in a line feed returns the
        // line-feed node, so the caret stands before the break.
        if (multi && (n->flags & NODE_NEWLINE) && n->y + n->height > y && y >= n->lineTop)
            return n;
    }
    return nullptr;
}

// Uses the same half rule as CaretNodeAt. A point in no box resolves to the first node of the next
// line whose top lies below the point, so dragging past a line's end covers the rest of that line.
RichTextNode* RichText::SelectionNodeAt(int x, int y) const
{
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n->flags & NODE_HIDDEN)
            continue;
        if (InBox(n, x, y))
            return x < n->x + n->width / 2 ? n : n->next;
        if (n->next && n->next->lineTop > y)
            return n->next;
    }
    return nullptr;
}

// A null node means the end of the list, so the last node is returned. The first node returns
// itself rather than null; a node not in the list gives null.
RichTextNode* RichText::NodeBefore(RichTextNode* node) const
{
    if (!node)
        return m_last;
    if (node == m_first)
        return node;
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n->next == node)
            return n;
    }
    return nullptr;
}

// Link runs are bracketed by NODE_LINK_FIRST and NODE_LINK_LAST flags. The walk remembers the
// latest run start, and the first run end at or after the node closes the run. The link object is
// found through the run's first node.
RichTextLink* RichText::LinkOfNode(const RichTextNode* node)
{
    const RichTextNode* runFirst = nullptr;
    bool reached = false;
    for (const RichTextNode* n = m_first; n; n = n->next) {
        if (n->flags & NODE_LINK_FIRST)
            runFirst = n;
        if (n == node)
            reached = true;
        if (reached && (n->flags & NODE_LINK_LAST)) {
            // A run end with no start before it belongs to no link.
            if (!runFirst)
                return nullptr;
            return dynamic_cast<RichTextLink*>(FindObjectById(FindNodeObject(runFirst)));
        }
    }
    return nullptr;
}

void RichText::ShowHandCursor()
{
    // A cursor object, when one exists, is told to change by event; otherwise the system cursor is
    // set directly.
    if (EngineObject* cursor = FindObjectByName("object_cursor"))
        SendEvent(EngineEvent(cursor->GetId(), EVT_CURSOR_HAND));
    else
        platform::SetCursor(platform::LoadSystemCursor(platform::SystemCursor::kHand));
}

void RichText::ShowArrowCursor()
{
    if (EngineObject* cursor = FindObjectByName("object_cursor"))
        SendEvent(EngineEvent(cursor->GetId(), EVT_CURSOR_ARROW));
    else
        platform::SetCursor(platform::LoadSystemCursor(platform::SystemCursor::kArrow));
}

// Hover state is kept only as the id in m_hoveredLink. It is looked up again on each move, so a
// link destroyed in the meantime gets no leave call.
void RichText::OnMouseMove(int x, int y)
{
    ToTextCoords(x, y);
    RichTextNode* node = NodeAtPoint(x, y);
    auto* hovered = dynamic_cast<RichTextLink*>(FindObjectById(m_hoveredLink));
    if (!node || !(node->flags & NODE_LINK)) {
        ShowArrowCursor();
        if (hovered)
            hovered->OnMouseLeave(x, y);
        m_hoveredLink = 0;
        return;
    }
    RichTextLink* link = LinkOfNode(node);
    // A link node whose link cannot be resolved keeps the previous hover state unchanged.
    if (!link)
        return;
    // Enter fires only when the pointer moves onto a different link, so moving within one link
    // raises no repeated enters.
    if (link != hovered) {
        if (hovered)
            hovered->OnMouseLeave(x, y);
        link->OnMouseEnter(x, y);
    }
    link->ShowHandCursor();
    m_hoveredLink = link->GetId();
}

void RichText::OnMouseDown(int x, int y)
{
    SetFocus(GetId());
    ToTextCoords(x, y);
    // The link is found by the node under the point, so that a press on
    // either half of a link character opens it.
    if (RichTextNode* hit = NodeAtPoint(x, y); hit && (hit->flags & NODE_LINK)) {
        if (RichTextLink* link = LinkOfNode(hit))
            link->OnClick(x, y);
    }
    // Starts a new drag. Anchor and current point both start at the press, and RefreshSelection
    // later turns the pair into a range.
    if (m_flags & RT_SELECTABLE) {
        ClearSelection();
        ShowCaret(CaretNodeAt(x, y));
        m_selecting = true;
        m_anchorX = m_currentX = x;
        m_anchorY = m_currentY = y;
    }
}

void RichText::OnMouseUp(int, int)
{
    // Only the drag ends; the selection it made stays.
    m_selecting = false;
}

void RichText::OnDrag(int x, int y)
{
    if (!(m_flags & RT_SELECTABLE) || !m_selecting)
        return;
    const Rect r = GetTextArea();
    // Points above the text area snap to its top-left and points below snap to its bottom-right.
    // Dragging out of the view therefore reaches the start or end of the visible text.
    if (y < r.top) {
        x = r.left;
        y = r.top;
    } else if (y >= r.bottom) {
        x = r.right - 1;
        y = r.bottom - 1;
    }
    x = std::clamp(x, r.left, r.right - 1);
    ToTextCoords(x, y);
    const int H = static_cast<int>(m_viewHeight);
    const int W = static_cast<int>(m_viewWidth);
    // Touching the top or bottom edge scrolls by lines and pins the point to that edge, so holding
    // the drag there keeps scrolling.
    if (y <= m_scrollY) {
        ScrollLineUp();
        y = m_scrollY;
    } else if (y >= m_scrollY + H - 1) {
        ScrollLineDown();
        y = m_scrollY + H - 1;
    }
    // Horizontal auto-scroll moves half a font size per drag, bounded by 0 and contentWidth minus
    // W. Example: font 16 and scrollX 5 give max(0, -3) = 0.
    if (x <= m_scrollX && m_scrollX > 0) {
        m_scrollX = std::max(0, m_scrollX - m_style.fontSize / 2);
        RequestRedraw();
    } else if (x >= m_scrollX + W - 1 && m_scrollX + W < m_contentWidth) {
        m_scrollX = std::min(m_contentWidth - W, m_scrollX + m_style.fontSize / 2);
        RequestRedraw();
    }
    m_currentX = x;
    m_currentY = y;
    RefreshSelection();
}

void RichText::OnDoubleClick(int x, int y)
{
    if (!(m_flags & RT_SELECTABLE))
        return;
    ToTextCoords(x, y);
    if (m_selecting)
        ClearSelection();
    RichTextNode* node = NodeAtPoint(x, y);
    if (!node)
        return;
    m_selecting = true;
    // A double-byte character is selected on its own, from the press anchor to the node after it.
    // If the anchor already stands before the clicked node, the end moves one node on. If there is
    // no next node, the end becomes k's right edge.
    if (node->flags & NODE_DBCS) {
        RichTextNode* k = CaretNodeAt(m_anchorX, m_anchorY);
        if (node == k)
            node = node->next;
        if (node) {
            m_currentX = node->x;
            m_currentY = node->y;
        } else if (k) {
            m_currentX = k->x + k->width + k->spacing;
            m_currentY = k->y;
        }
        RefreshSelection();
    } else {
        SelectWord(x, y);
    }
    // Cleared so that later drags do not reshape the double-click selection.
    m_selecting = false;
}

// Words end at a space character (code 32 on a character node) or a line feed. wordStart follows
// each break, and the first break at or after the target closes the half-open range. Example: in
// "ab cd", clicking c sets wordStart to c at the space, and with no later break c through the end
// is selected.
void RichText::SelectWord(int x, int y)
{
    RichTextNode* target = NodeAtPoint(x, y);
    if (!target)
        return;
    RichTextNode* wordStart = m_first;
    bool found = false;
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n == target)
            found = true;
        const bool breaks = ((n->flags & NODE_CHAR) && n->code == 32) || (n->flags & NODE_NEWLINE);
        if (breaks) {
            if (found) {
                if (n == target)
                    return; // on the space or line feed itself
                SelectRange(wordStart, n);
                m_anchorX = wordStart->x;
                m_anchorY = wordStart->y;
                m_currentX = n->x;
                m_currentY = n->y;
                return;
            }
            wordStart = n->next;
        }
    }
    if (found && wordStart) {
        SelectRange(wordStart, nullptr);
        m_anchorX = wordStart->x;
        m_anchorY = wordStart->y;
    }
}

// The text canvas forwards button, drag and double-click events to this object under the same
// codes. Key down is subscribed for the copy shortcut.
void RichText::EnableSelection(bool enable)
{
    if (enable) {
        if (m_textCanvas) {
            for (const int code : { EVT_LBUTTON_DOWN, EVT_LBUTTON_UP, EVT_DRAG, EVT_DBLCLICK })
                m_textCanvas->SubscribeEvent(code, GetId(), code, 0, 0);
        }
        SubscribeSelf(EVT_KEY_DOWN);
        m_flags |= RT_SELECTABLE;
    } else {
        if (m_textCanvas) {
            for (const int code : { EVT_LBUTTON_DOWN, EVT_DRAG, EVT_DBLCLICK })
                m_textCanvas->Unsubscribe(code);
        }
        Unsubscribe(EVT_KEY_DOWN);
        m_flags &= ~RT_SELECTABLE;
    }
}

// The anchor resolves by the caret rule and the current point by the selection rule. Whichever
// comes first in the list becomes the start, so dragging backwards works. A null b found after a
// selects from the anchor to the end.
void RichText::RefreshSelection()
{
    if (!m_selecting)
        return;
    RichTextNode* a = CaretNodeAt(m_anchorX, m_anchorY);
    RichTextNode* b = SelectionNodeAt(m_currentX, m_currentY);
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n == a) {
            SelectRange(a, b);
            return;
        }
        if (n == b) {
            SelectRange(b, a);
            return;
        }
    }
}

// The range is [from, to), and a null `to` reaches the end of the text. The caret is hidden while
// a highlight shows.
void RichText::SelectRange(RichTextNode* from, RichTextNode* to)
{
    if (!from)
        return;
    HideCaret();
    m_selStart = from;
    m_selEnd = to;
    PaintSelection();
}

// Repaints the whole highlight from scratch at content position minus scroll, so it must follow
// every scroll. Each rectangle matches the InBox area, so the highlight has no gaps between
// characters or lines.
void RichText::PaintSelection()
{
    if (!m_selLayer || !m_selStart)
        return;
    m_selLayer->Show();
    m_selLayer->Clear();
    m_selLayer->Invalidate();
    for (RichTextNode* n = m_selStart; n && n != m_selEnd; n = n->next) {
        if (n->flags & NODE_HIDDEN)
            continue;
        m_selLayer->DrawRect(n->x - m_scrollX, n->lineTop - m_scrollY, n->x + n->width + n->spacing - m_scrollX,
            n->y + n->height + LineGap(n) - m_scrollY, true);
    }
}

void RichText::ClearSelection()
{
    if (m_selLayer) {
        m_selLayer->Hide();
        m_selLayer->Clear();
        m_selLayer->Invalidate();
    }
    m_selStart = nullptr;
    m_selEnd = nullptr;
    m_selecting = false;
}

void RichText::SelectAll()
{
    if (m_first)
        SelectRange(m_first, nullptr);
}

// A double-byte node stores its first byte in the low byte of code and its second byte above it.
// Object nodes contribute their copy text instead.
std::string RichText::SelectionText()
{
    // The nodes the highlight covers: text that arrived after the selection
    // was made, where its end point now lies, is not part of it.
    std::string text;
    for (RichTextNode* n = m_selStart; n && n != m_selEnd; n = n->next) {
        if (n->flags & NODE_OBJECT) {
            if (auto* object = dynamic_cast<RichTextObject*>(FindObjectById(static_cast<int>(n->code))))
                text += object->GetCopyText();
            continue;
        }
        text += static_cast<char>(n->code & 0xFF);
        if (n->flags & NODE_DBCS)
            text += static_cast<char>((n->code >> 8) & 0xFF);
    }
    return text;
}

void RichText::CopySelection()
{
    // Nothing is copied from masked text or during a drag. An empty selection leaves the clipboard
    // unchanged.
    if ((m_flags & RT_MASKED) || m_selecting)
        return;
    const std::string text = SelectionText();
    if (!text.empty())
        platform::SetClipboardText(text);
}

void RichText::PasteClipboard()
{
    std::string text;
    // Pasted text takes the same path as any appended text.
    if (platform::GetClipboardText(text) && !text.empty())
        AppendText(text);
}

void RichText::OnKeyDown(uint32_t key, bool controlDown)
{
    // Ctrl with the key kKeyC copies the selection; it is ignored while a drag is under way.
    if (!m_selecting && key == kKeyC && controlDown)
        CopySelection();
}

} // namespace engine
