// The view: building its canvases, line layout, trimming old lines,
// drawing with the pixel cache, scrolling and its events.

#include "engine/controls/richtext/RichText.h"

#include "engine/controls/richtext/RichTextLink.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/controls/widgets/ScrollBar.h"
#include "engine/core/GameCore.h"
#include "engine/modules/InputModule.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectGeometry.h"
#include "platform/Gbk.h"
#include "platform/KeyState.h"
#include "platform/OpenExternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

namespace engine {

namespace {
constexpr uint32_t kTextCanvasLink = 0x1980A3;
constexpr uint32_t kPlacedObjectLink = 0x1980A3;
constexpr uint32_t kSelectionLayerLink = 0x19C0A2;
constexpr uint32_t kScrollBarLink = 0x190A3;
}

// Two canvases of the given size stand at the object's position: the background bound to it and
// the text canvas just above it as its child. Style flags come before Layout so that bars and the
// selection layer exist when Layout sizes them. Clear then resets all content state.
void RichText::Create(int width, int height, uint32_t flags, int tag)
{
    ScaleTo(width, height);
    const double x = GetX();
    const double y = GetY();
    m_backCanvas = CreateCanvas(width, height, 0xFFFFFF);
    m_textCanvas = CreateCanvas(width, height, 0xFF00FF);
    if (m_backCanvas && m_textCanvas) {
        m_backCanvas->MoveTo(x, y);
        m_textCanvas->MoveTo(x, y);
        m_textCanvas->SetZ(m_backCanvas->GetZ() + 0.01);
        Bind(m_backCanvas, LINK_STANDARD);
        m_backCanvas->AddChild(m_textCanvas, kTextCanvasLink);
    }
    m_tag = tag;
    SetStyleFlags(flags);
    Layout(width, height);
    if (GameCore* core = GetCore())
        m_style.fontSize = std::max(core->GetIntProperty(PROP_FONT_SIZE), 0);
    Clear();
}

// Replaces all flags and can be called again on a live view. Mouse move, blur and wheel events are
// subscribed each time, and selection, caret, bars and the extra part follow the new flags.
void RichText::SetStyleFlags(uint32_t flags)
{
    m_flags = flags;
    SetFocusable(true);
    if (m_textCanvas)
        m_textCanvas->SubscribeEvent(EVT_MOUSE_MOVE, GetId(), EVT_MOUSE_MOVE, 0, 0);
    SubscribeSelf(EVT_BLUR);
    SubscribeSelf(EVT_WHEEL_UP);
    SubscribeSelf(EVT_WHEEL_DOWN);
    if (m_flags & RT_SELECTABLE) {
        EnableSelection(true);
        if (!m_selLayer && m_textCanvas) {
            // Created once at a token size; Layout resizes and places it over the text canvas.
            m_selLayer = CreateCanvas(10, 10, 0xFF00FF);
            if (m_selLayer) {
                m_selLayer->SetPen(0x7CA781, 1.0);
                m_selLayer->AddFlags(ObjectFlags::kDrawInverted);
                m_selLayer->SetZ(m_textCanvas->GetZ() + 0.01);
                m_selLayer->MoveTo(m_textCanvas->GetX(), m_textCanvas->GetY());
                m_selLayer->Show();
                m_textCanvas->AddChild(m_selLayer, kSelectionLayerLink);
            }
        }
        if (m_flags & RT_CARET)
            CreateCaret();
    }
    if (m_flags & RT_SCROLL_BARS) {
        CreateScrollBars();
        SyncScrollBar();
    } else if (m_vBar || m_hBar) {
        // Measured before the bars go, since AreaWidth and AreaHeight may depend on them.
        const bool shown = (m_vBar && m_vBarShown) || (m_hBar && m_hBarShown);
        const int w = AreaWidth();
        const int h = AreaHeight();
        for (ScrollBar* bar : { m_vBar, m_hBar }) {
            if (bar)
                RemoveObject(bar, 1);
        }
        m_vBar = m_hBar = nullptr;
        m_vBarShown = m_hBarShown = false;
        if (shown)
            Layout(w, h); // the text takes the bar's place again
    }
    if (m_flags & RT_EXTRA_PART)
        CreateExtraPart();
}

// Single-line text gets a horizontal bar and multi-line text a vertical one. Five string
// properties from PROP_SCROLLBAR_FIRST (five further on for horizontal) name the pictures for the
// track, thumb image, thumb picture and two buttons. A missing property leaves a default
// PictureDesc. The bar starts hidden, and SyncScrollBar shows it.
void RichText::CreateScrollBars()
{
    const bool single = m_flags & RT_SINGLE_LINE;
    if ((single && m_hBar) || (!single && m_vBar) || !m_backCanvas)
        return;
    GameCore* core = GetCore();
    if (!core)
        return;
    const int first = PROP_SCROLLBAR_FIRST + (single ? 5 : 0);
    auto picture = [&](int property) {
        PictureDesc desc;
        if (const std::string* name = core->GetStringProperty(property))
            LookupPicture(&desc, *name, 0);
        return desc;
    };
    const PictureDesc track = picture(first);
    auto* bar = dynamic_cast<ScrollBar*>(RegisterObject(std::make_unique<ScrollBar>()));
    if (!bar)
        return;
    if (single)
        bar->Create(GetId(), 100, track.height, 0, 0);
    else
        bar->Create(GetId(), track.width, 100, 1, 0);
    bar->SetThumbImage(picture(first + 1));
    bar->SetThumbPicture(picture(first + 2));
    if (single) {
        bar->CreateLeftButton(picture(first + 3));
        bar->CreateRightButton(picture(first + 4));
    } else {
        bar->CreateUpButton(picture(first + 3));
        bar->CreateDownButton(picture(first + 4));
    }
    bar->SetTrackImage(track);
    bar->Hide();
    m_backCanvas->AddChild(bar, kScrollBarLink);
    (single ? m_hBar : m_vBar) = bar;
}

// Shows a bar when the content outgrows the view and hides it when the content fits, relaying the
// text each time. Example: a view 200 wide with a bar 16 wide lays out 184 wide on show; hiding
// calls Layout(200) to give the width back.
void RichText::SyncScrollBar()
{
    if (!(m_flags & RT_SCROLL_BARS))
        return;
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    if (m_vBar) {
        const int b = static_cast<int>(m_vBar->GetWidth());
        if (m_contentHeight > H && !m_vBarShown) {
            m_vBar->SetZ(m_backCanvas->GetZ() + 0.2);
            // Set before Layout because Layout's redraw calls back here. The nested call then sees
            // the bar already shown and does not relayout again.
            m_vBarShown = true;
            m_vBar->Show();
            m_vBar->Invalidate();
            Layout(W, H);
        } else if (m_contentHeight <= H && m_vBarShown) {
            m_vBarShown = false;
            m_vBar->Hide();
            m_vBar->Invalidate();
            Layout(W + b, H);
        }
        // The position is measured from m_top, because content coordinates keep their values after
        // top lines are trimmed.
        m_vBar->SetRange(m_scrollY - m_top, std::min(static_cast<int>(m_viewHeight), m_contentHeight), m_contentHeight,
            m_style.fontSize);
    }
    if (m_hBar) {
        const int b = static_cast<int>(m_hBar->GetHeight());
        if (m_contentWidth > W && !m_hBarShown) {
            m_hBar->SetZ(m_backCanvas->GetZ() + 0.2);
            m_hBarShown = true;
            m_hBar->Show();
            m_hBar->Invalidate();
            Layout(W, H);
        } else if (m_contentWidth <= W && m_hBarShown) {
            m_hBarShown = false;
            m_hBar->Hide();
            m_hBar->Invalidate();
            Layout(W, H + b);
        }
        m_hBar->SetRange(m_scrollX, std::min(static_cast<int>(m_viewWidth), m_contentWidth), m_contentWidth,
            m_style.fontSize);
    }
}

// Gives the top of the next line, using the same gap rule as LineGap. Example: y 0 and h 20 give
// 30 with spacing 0.5 and 23 with spacing -3.
int RichText::Advance(int y, int h) const
{
    if (m_lineSpacing >= 0)
        return static_cast<int>(y + h + m_lineSpacing * h);
    return static_cast<int>(y + h - m_lineSpacing);
}

// Sets the text canvas's hit rectangle and every placed object's clip rectangle to the text area.
void RichText::UpdateClipRects()
{
    if (!m_textCanvas)
        return;
    const Rect area = GetTextArea();
    m_textCanvas->SetHitRect(area.left, area.top, area.right, area.bottom);
    for (const int id : m_placed) {
        if (auto* object = dynamic_cast<RichTextObject*>(FindObjectById(id)))
            object->SetRect(area);
    }
}

// The rectangle is centred on the text canvas, and the halves round up. Example: a view 101 wide
// gives halfW 51 and a rectangle 102 wide.
Rect RichText::GetTextArea() const
{
    if (!m_textCanvas)
        return GetHitRect();
    const int halfW = static_cast<int>((m_viewWidth + 1) / 2);
    const int halfH = static_cast<int>((m_viewHeight + 1) / 2);
    const int cx = static_cast<int>(m_textCanvas->GetX());
    const int cy = static_cast<int>(m_textCanvas->GetY());
    return Rect { cx - halfW, cy - halfH, cx + halfW, cy + halfH };
}

// w and h cover the area including any visible bar. Layout takes the bar off, resizes buffers,
// refits objects and resets the pixel cache. It then relays every node from the top, keeping the
// first visible node at the top of the view.
void RichText::Layout(int w, int h)
{
    if (!m_textCanvas || w < 1 || h < 1)
        return;
    if ((m_flags & RT_SCROLL_BARS) && m_vBar && m_vBarShown) {
        const int b = static_cast<int>(m_vBar->GetWidth());
        w -= b;
        // The text canvas shifts by half the bar width so that the bar fits beside it within the
        // original area.
        m_textCanvas->MoveTo(GetX() + m_offsetX - b / 2.0, GetY() + m_offsetY);
        m_vBar->MoveTo(m_textCanvas->GetX() + w / 2 + b / 2.0, m_textCanvas->GetY());
        m_vBar->ScaleTo(b, h);
        m_vBar->Invalidate();
    } else if ((m_flags & RT_SCROLL_BARS) && m_hBar && m_hBarShown) {
        const int b = static_cast<int>(m_hBar->GetHeight());
        h -= b;
        m_textCanvas->MoveTo(GetX(), GetY() - b / 2.0);
        m_hBar->MoveTo(m_textCanvas->GetX(), m_textCanvas->GetY() + h / 2 + b / 2.0);
        m_hBar->ScaleTo(m_viewWidth, b);
    } else {
        m_textCanvas->MoveTo(GetX() + m_offsetX, GetY() + m_offsetY);
    }
    if (w < 1 || h < 1)
        return;
    m_viewWidth = static_cast<uint32_t>(w);
    m_viewHeight = static_cast<uint32_t>(h);
    m_textCanvas->ResizeBuffer(w, h);
    m_textCanvas->ScaleTo(w, h);
    m_textCanvas->Clear();
    if (m_selLayer) {
        m_selLayer->MoveTo(m_textCanvas->GetX(), m_textCanvas->GetY());
        m_selLayer->ResizeBuffer(w, h);
        m_selLayer->ScaleTo(w, h);
        m_selLayer->Clear();
    }
    // Objects take their size again for the new area.
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (!(n->flags & NODE_OBJECT))
            continue;
        if (auto* object = dynamic_cast<RichTextObject*>(FindObjectById(static_cast<int>(n->code)))) {
            object->OnEvent(EngineEvent(object->GetId(), EVT_FIT_REQUEST, static_cast<MessageWord>(w),
                static_cast<MessageWord>(h)));
            n->width = static_cast<uint16_t>(std::clamp(object->GetWholeWidth(), 0, 0xFFFF));
            n->height = static_cast<uint16_t>(std::clamp(object->GetWholeHeight(), 0, 0xFFFF));
        }
    }
    UpdateClipRects();
    // Pixel positions change with the width, so the cache is emptied and marked unused.
    m_cache.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    m_cacheWidth = w;
    m_cacheHeight = h;
    m_cacheY = kNoCache;
    if (m_first) {
        // Found while nodes still hold their old positions. After the relayout the scroll takes
        // that node's new y, so the same text stays at the top.
        RichTextNode* anchor = NodeAtOffset(m_scrollY);
        m_pendingX = 0;
        m_pendingY = m_top;
        m_pendingLineHeight = 0;
        m_lineCount = 0;
        m_openLineStart = m_first;
        // Pending state restarts at the top of the content, and m_lineCount is rebuilt by
        // LayoutNodes.
        const auto end = LayoutNodes(0, m_top, m_first, m_nodeCount);
        m_pendingX = end.first;
        m_pendingY = end.second;
        m_scrollY = anchor ? anchor->y : m_top;
        m_contentHeight = m_last ? m_last->y + m_last->height - m_top : 0;
        // Wrapping keeps multi-line content within the view width.
        if (!(m_flags & RT_SINGLE_LINE))
            m_contentWidth = static_cast<int>(m_viewWidth);
        TrimLines();
        KeepInView();
    } else {
        m_contentWidth = 0;
        m_contentHeight = 0;
        m_scrollY = m_top;
    }
    UpdateClipRects();
    RedrawNow(false);
}

// Lays out count nodes from first, continuing the open line at (x0, y0) whose height so far is
// m_pendingLineHeight. It returns the end x and the top of the line still open. Hidden nodes copy
// the previous node's position so that they always hold coordinates.
std::pair<int, int> RichText::LayoutNodes(int x0, int y0, RichTextNode* first, int count)
{
    const int W = static_cast<int>(m_viewWidth);
    if (m_flags & RT_SINGLE_LINE) {
        // In single-line text every node sits on one row, bottom-aligned one pixel above the
        // view's bottom.
        m_pendingLineHeight = static_cast<int>(m_viewHeight);
        int r = x0;
        const RichTextNode* prev = nullptr;
        for (RichTextNode* n = first; n && count > 0; n = n->next, --count) {
            if ((n->flags & NODE_HIDDEN) && prev) {
                n->x = prev->x;
                n->y = prev->y;
                n->lineTop = prev->lineTop;
                continue;
            }
            n->x = r;
            n->y = std::max(static_cast<int>(m_viewHeight) - n->height - 1, 0);
            n->lineTop = y0;
            r += n->width + n->spacing;
            m_contentWidth = std::max(m_contentWidth, r);
            prev = n;
        }
        return { r, y0 };
    }

    // p is where placement of the current run starts, r is the line's running right edge and lh is
    // its height so far.
    const int pendingHeight = m_pendingLineHeight;
    int p = x0;
    int r = x0;
    int y = y0;
    int lh = pendingHeight;
    RichTextNode* runStart = first;

    // Places the nodes [from, to) of the line at y with height lh.
    auto placeLine = [&](RichTextNode* from, RichTextNode* to) {
        // If the line carried over from an earlier call grew taller, its earlier nodes must move
        // down to the new bottom. Placement then restarts at the line's first node, and the cache
        // limit drops to this line so those nodes are drawn again rather than copied.
        if (p != 0 && lh > pendingHeight && m_openLineStart) {
            // The open line grew taller: its earlier nodes move down too.
            from = m_openLineStart;
            p = 0;
            LowerCacheLimit(y, std::numeric_limits<int>::min());
        }
        int x = p;
        const RichTextNode* prev = nullptr;
        for (RichTextNode* n = from; n && n != to; n = n->next) {
            if ((n->flags & NODE_HIDDEN) && prev) {
                n->x = prev->x;
                n->y = prev->y;
                n->lineTop = prev->lineTop;
                continue;
            }
            n->x = x;
            // Nodes are bottom-aligned within the line.
            n->y = y + lh - n->height;
            n->lineTop = y;
            x += n->width + n->spacing;
            prev = n;
        }
        return x;
    };
    // Returns the first visible node after n among the next `left` nodes, or null.
    auto nextVisible = [](RichTextNode* n, int left) -> RichTextNode* {
        for (n = n->next; n && left > 0; n = n->next, --left) {
            if (!(n->flags & NODE_HIDDEN))
                return n;
        }
        return nullptr;
    };

    bool ended = false;
    RichTextNode* n = first;
    int remaining = count;
    while (n && remaining > 0) {
        if (n->flags & NODE_HIDDEN) {
            n = n->next;
            --remaining;
            continue;
        }
        const int advance = n->width + n->spacing;
        // The open line cannot take this node: it ends where it is. A node
        // wider than the whole area goes alone on a line of its own.
        if (r > 0 && r + advance > W) {
            ++m_lineCount;
            y = Advance(y, lh);
            lh = 0;
            r = 0;
            p = 0;
            runStart = n;
            m_openLineStart = n;
        }
        r += advance;
        lh = std::max(lh, static_cast<int>(n->height));
        if (n->flags & NODE_NEWLINE)
            ended = true;
        // With no visible node left in the batch and no line feed, the line stays open. It is
        // placed after the loop, and its height is kept so that the next append can continue it.
        RichTextNode* next = nextVisible(n, remaining - 1);
        if (!next && !ended) {
            n = n->next;
            --remaining;
            break; // the rest is the open line
        }
        // A line closes at a line feed or when the next node would not fit. Example: with W 100
        // and r 90, a next advance of 12 reaches 102, so the line is placed now.
        if (next && !ended && r + next->width + next->spacing <= W) {
            n = n->next;
            --remaining;
            continue;
        }
        placeLine(runStart, n->next);
        ++m_lineCount;
        y = Advance(y, lh);
        lh = 0;
        r = 0;
        p = 0;
        ended = false;
        runStart = n->next;
        m_openLineStart = runStart;
        n = n->next;
        --remaining;
    }
    int endX = r; // x0 when nothing was added, 0 after a completed line
    if (runStart && runStart != n) {
        endX = placeLine(runStart, n);
        // The recorded content width never exceeds the view width.
        m_contentWidth = std::max(m_contentWidth, std::min(endX, W));
    }
    m_pendingLineHeight = lh;
    return { endX, y };
}

// Appends the pending chain m_addHead to m_addTail (m_addCount nodes), continuing the open line.
// When the caret stands inside the text, the chain goes before the caret node instead.
void RichText::FinishAppend()
{
    if (!m_addHead)
        return;
    if (m_caretNode && m_first && m_caretNode != m_addHead) {
        // Insertion before the caret node: the list is cut there, the new
        // chain and then the rest are laid out after the cut.
        RichTextNode* rest = m_caretNode;
        CutListAt(rest);
        // The chain is ended here so that AppendLaidOut counts only its own nodes; the cut-off
        // rest follows as a second chain.
        m_addTail->next = nullptr;
        AppendLaidOut(m_addHead);
        AppendLaidOut(rest);
        TrimLines();
        return;
    }
    if (m_last && m_last != m_addTail)
        m_last->next = m_addHead;
    if (!m_openLineStart)
        m_openLineStart = m_addHead;
    const auto end = LayoutNodes(m_pendingX, m_pendingY, m_addHead, m_addCount);
    m_pendingX = end.first;
    m_pendingY = end.second;
    m_last = m_addTail;
    m_nodeCount += m_addCount;
    m_contentHeight = m_last->y + m_last->height - m_top;
    TrimLines();
}

// Detaches node and every node after it, subtracting their count. It rewinds the pending layout
// state to where node stood: its x, its line top and the height of that line, so the next layout
// continues there. It returns the node before the cut, or null when the cut empties the list.
RichTextNode* RichText::CutListAt(RichTextNode* node)
{
    int removed = 0;
    for (RichTextNode* n = node; n; n = n->next)
        ++removed;
    m_nodeCount -= removed;
    if (node == m_first) {
        m_pendingX = 0;
        m_pendingY = m_top;
        m_pendingLineHeight = 0;
        m_first = nullptr;
        m_last = nullptr;
        m_openLineStart = nullptr;
        return nullptr;
    }
    RichTextNode* before = m_first;
    while (before && before->next != node)
        before = before->next;
    if (!before)
        return nullptr;
    before->next = nullptr;
    m_last = before;
    m_pendingX = node->x;
    m_pendingY = node->lineTop;
    // The pending height is before's line height, measured from its line top to its bottom.
    m_pendingLineHeight = before->y + before->height - before->lineTop;
    // The open line now starts at the first node of before's line.
    m_openLineStart = nullptr;
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (n->lineTop == before->lineTop) {
            m_openLineStart = n;
            break;
        }
    }
    return before;
}

// Links the chain after m_last, lays it out from the pending position, then recomputes counts and
// sizes from the whole list.
void RichText::AppendLaidOut(RichTextNode* chain)
{
    if (!chain)
        return;
    int count = 0;
    RichTextNode* tail = chain;
    for (RichTextNode* n = chain; n; n = n->next) {
        ++count;
        tail = n;
    }
    if (m_last)
        m_last->next = chain;
    else
        m_first = chain;
    if (!m_openLineStart)
        m_openLineStart = chain;
    const auto end = LayoutNodes(m_pendingX, m_pendingY, chain, count);
    m_pendingX = end.first;
    m_pendingY = end.second;
    m_last = tail;
    m_nodeCount += count;
    RecountLines();
}

// Lines are counted as changes of line top between visible nodes, so text on a single line gives
// 0. m_contentWidth is only replaced in single-line mode, where it is the rightmost edge.
void RichText::RecountLines()
{
    int lines = 0;
    int count = 0;
    int width = 0;
    bool any = false;
    int lineTop = 0;
    for (const RichTextNode* n = m_first; n; n = n->next) {
        ++count;
        if (n->flags & NODE_HIDDEN)
            continue;
        if (any && n->lineTop != lineTop)
            ++lines;
        any = true;
        lineTop = n->lineTop;
        width = std::max(width, n->x + n->width + n->spacing);
    }
    m_lineCount = lines;
    m_nodeCount = count;
    if (m_flags & RT_SINGLE_LINE)
        m_contentWidth = width;
    m_contentHeight = m_last ? m_last->y + m_last->height - m_top : 0;
}

// Removes the half-open range [from, to); when to equals from, only that node goes, and a null
// `to` removes through the end. The nodes from `to` onward are laid out again where from stood.
// The caret then stands at the first node after the removed range.
void RichText::RemoveNodes(RichTextNode* from, RichTextNode* to)
{
    if (!from)
        return;
    if (to == from)
        to = from->next;
    // Cleared first, since its pointers may lie in the nodes about to be freed.
    if (m_selStart || m_selEnd)
        ClearSelection();
    RichTextNode* before = CutListAt(from);
    RichTextNode* n = from;
    while (n && n != to) {
        RichTextNode* next = n->next;
        if (m_openLineStart == n)
            m_openLineStart = nullptr;
        FreeNode(n);
        n = next;
    }
    AppendLaidOut(to);
    if (!m_first)
        RecountLines();
    m_caretNode = before ? before->next : m_first;
}

void RichText::RemoveNode(RichTextNode* node)
{
    if (node)
        RemoveNodes(node, node->next);
}

// Indexes count hidden nodes as well.
RichTextNode* RichText::NodeAt(int index) const
{
    if (index < 0 || index >= m_nodeCount)
        return nullptr;
    RichTextNode* n = m_first;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n;
}

void RichText::RemoveNodeAt(int index)
{
    RemoveNode(NodeAt(index));
}

// Finds the node whose object id equals objectId.
void RichText::RemoveInlineObject(int objectId, bool destroy)
{
    RichTextNode* n = m_first;
    while (n && !((n->flags & NODE_OBJECT) && n->code == static_cast<uint32_t>(objectId)))
        n = n->next;
    if (!n)
        return;
    if (!destroy) {
        // The object stays; it stops being placed over this view's text.
        n->code = 0;
        m_nodeObjects.erase(n);
        m_placed.erase(std::remove(m_placed.begin(), m_placed.end(), objectId), m_placed.end());
        if (m_textCanvas)
            m_textCanvas->RemoveChild(objectId);
    }
    RemoveNode(n);
}

// A hidden node stays in the list without a relayout. Its object, being drawn on its own, is
// hidden at once.
void RichText::HideNodeAt(int index)
{
    RichTextNode* n = NodeAt(index);
    if (!n)
        return;
    n->flags |= NODE_HIDDEN;
    if (n->flags & NODE_OBJECT) {
        if (EngineObject* object = FindObjectById(static_cast<int>(n->code))) {
            object->Hide();
            object->Invalidate();
        }
    }
}

void RichText::ShowNodeAt(int index)
{
    if (RichTextNode* n = NodeAt(index))
        n->flags &= ~NODE_HIDDEN;
}

void RichText::ShowAllNodes()
{
    for (RichTextNode* n = m_first; n; n = n->next)
        n->flags &= ~NODE_HIDDEN;
}

// Deletes the selected range, or else the node at the caret. A caret at the end (null) deletes
// nothing.
void RichText::DeleteForward()
{
    if (!m_first)
        return;
    if (m_selStart) {
        RichTextNode* from = m_selStart;
        RichTextNode* to = m_selEnd;
        ClearSelection();
        RemoveNodes(from, to);
        // The selection had hidden the caret; it stands where the text went.
        ShowCaret(m_caretNode);
    } else if (m_caretNode) {
        RemoveNodes(m_caretNode, m_caretNode->next);
    }
    RecountLines();
    RequestRedraw();
}

// Deletes the selected range, or else the node before the caret. For a caret at the end,
// NodeBefore gives the last node.
void RichText::DeleteBackward()
{
    if (!m_first)
        return;
    if (m_selStart) {
        RichTextNode* from = m_selStart;
        RichTextNode* to = m_selEnd;
        ClearSelection();
        RemoveNodes(from, to);
        ShowCaret(m_caretNode);
    } else if (m_caretNode != m_first) {
        RichTextNode* prev = NodeBefore(m_caretNode);
        if (prev) {
            // The scroll moves back by the removed node's width so that the text shifts back into
            // view.
            if (m_scrollX > 0)
                m_scrollX = std::max(0, m_scrollX - prev->width);
            RemoveNodes(prev, prev->next);
        }
    }
    RecountLines();
    RequestRedraw();
}

// The first line is every node whose bottom equals the first node's bottom. These nodes are freed
// and m_top moves to that bottom. Example: with bottom 20, m_top 0 and height 100, the height
// becomes 80, m_top becomes 20 and the scroll is at least 20.
void RichText::TrimFirstLine()
{
    if (!m_first)
        return;
    const int bottom = m_first->y + m_first->height;
    // A selection, or a drag's anchor or point, in the line that goes goes
    // with it; one below it stays.
    bool selectionGoes = m_selecting && (m_anchorY < bottom || m_currentY < bottom);
    for (const RichTextNode* n = m_first; n && n != m_last && n->y + n->height == bottom; n = n->next)
        selectionGoes = selectionGoes || n == m_selStart || n == m_selEnd;
    if (selectionGoes)
        ClearSelection();
    // At least one node always stays, as m_first stops at m_last.
    while (m_first && m_first != m_last && m_first->y + m_first->height == bottom) {
        RichTextNode* next = m_first->next;
        if (m_openLineStart == m_first)
            m_openLineStart = next;
        if (m_caretNode == m_first)
            m_caretNode = next;
        FreeNode(m_first);
        m_first = next;
        --m_nodeCount;
    }
    m_contentHeight -= bottom - m_top;
    m_top = bottom;
    m_scrollY = std::max(m_scrollY, m_top);
    --m_lineCount;
    // Content coordinates do not move when the top line goes, so the pixel
    // cache stays good.
}

// Drops top lines while over the limit, keeping at least one line. With a caret, the height gains
// one line of the last line's size so that the caret's line at the end can scroll into view.
void RichText::TrimLines()
{
    while (m_lineCount > m_lineLimit && m_lineCount >= 2 && m_first && m_first != m_last)
        TrimFirstLine();
    const int H = static_cast<int>(m_viewHeight);
    if (m_contentHeight > H && m_last && (m_flags & RT_CARET)) {
        const int lastHeight = m_last->y + m_last->height - m_last->lineTop;
        m_contentHeight += Advance(0, lastHeight);
    }
    if (m_contentHeight < H)
        m_scrollY = m_top;
}

void RichText::SetMaxLines(int lines)
{
    m_lineLimit = lines;
    TrimLines();
}

// Returns the first visible node whose bottom lies below y, that is, the first one at least partly
// in a view scrolled to y.
RichTextNode* RichText::NodeAtOffset(int y) const
{
    for (RichTextNode* n = m_first; n; n = n->next) {
        if (!(n->flags & NODE_HIDDEN) && n->y + n->height > y)
            return n;
    }
    return nullptr;
}

void RichText::Clear()
{
    HidePlacedObjects();
    ClearSelection();
    m_hoveredLink = 0;
    RichTextNode* node = m_first;
    while (node) {
        RichTextNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    m_nodeObjects.clear();
    m_first = nullptr;
    m_last = nullptr;
    m_openLineStart = nullptr;
    m_caretNode = nullptr;
    m_addHead = nullptr;
    m_addTail = nullptr;
    m_addCount = 0;
    m_pendingX = m_pendingY = m_top = m_scrollX = m_scrollY = 0;
    m_contentWidth = m_contentHeight = m_pendingLineHeight = 0;
    m_lineCount = m_nodeCount = 0;
    m_cacheY = kNoCache;
    m_fonts.count = std::min(m_fonts.count, 2);
    if (m_textCanvas) {
        m_textCanvas->Clear();
        m_textCanvas->Invalidate();
    }
    // Reset only after every node has been freed.
    m_pool.Reset();
    SyncScrollBar();
    // A caret that was shown goes to the start of the empty view.
    if (m_caret && m_caret->IsShown())
        ShowCaret(nullptr);
}

// With a caret, new input replaces the selection. Without one, the selection stays and the text
// goes to the end.
void RichText::ReplaceSelection()
{
    if (!m_selStart)
        return;
    if (m_flags & RT_CARET) {
        DeleteForward();
        ClearSelection();
    } else {
        m_caretNode = nullptr;
    }
}

// A selection running to the end (null m_selEnd) would grow over appended text, so without a caret
// the last node before the append is remembered.
RichTextNode* RichText::OpenSelectionEnd() const
{
    if (!m_selStart || m_selEnd || (m_flags & RT_CARET))
        return nullptr;
    return m_last;
}

void RichText::CloseSelectionAfter(RichTextNode* formerLast)
{
    // Still there only when the selection outlived the append (a trimmed
    // line takes the selection with it when it reaches into that line).
    if (formerLast && m_selStart && !m_selEnd)
        m_selEnd = formerLast->next;
}

int RichText::AppendText(std::string_view text)
{
    // Returns 0 for empty text and 1 once the text has been added.
    if (text.empty() || text[0] == '\0')
        return 0;
    ReplaceSelection();
    if (!(m_flags & RT_CARET))
        m_caretNode = nullptr;
    // A selection to the end of the text ends where the new text begins.
    RichTextNode* formerLast = OpenSelectionEnd();
    AddMarkupText(text);
    CloseSelectionAfter(formerLast);
    KeepInView();
    RequestRedraw();
    return 1;
}

void RichText::AppendObject(GameObject* object)
{
    if (!object)
        return;
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    // An object larger than the view is asked to fit the view first.
    if (object->GetWidth() > W || object->GetHeight() > H)
        object->OnEvent(EngineEvent(0, EVT_FIT_REQUEST, static_cast<MessageWord>(W), static_cast<MessageWord>(H)));
    ReplaceSelection();
    // The pending chain is reset so that the object node alone is appended.
    m_addHead = nullptr;
    m_addTail = nullptr;
    m_addCount = 0;
    RichTextNode* node = AppendObjectNode(object);
    if (!node)
        return;
    RichTextNode* formerLast = OpenSelectionEnd();
    LinkNode(node);
    FinishAppend();
    CloseSelectionAfter(formerLast);
    KeepInView();
    RequestRedraw();
}

int RichText::AppendTextAndFree(MessageWord text)
{
    const char* bytes = FromWord<const char>(text);
    // The event block is freed in every case, null text included.
    const int result = bytes ? AppendText(std::string_view(bytes)) : 0;
    FreeEventBlock(text);
    return result;
}

void RichText::KeepInView()
{
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    // A view that fits its height grows to the content and never scrolls.
    if (m_flags & RT_FIT_HEIGHT) {
        FitHeightToContent();
        return;
    }
    if (!(m_flags & RT_KEEP_IN_VIEW))
        return;
    if (m_flags & RT_SINGLE_LINE) {
        // The caret's right edge, or the content's end, is brought inside the view with a 2-pixel
        // margin. Example: W 100 and e 150 give scrollX 52.
        const int e = m_caretNode ? m_caretNode->x + m_caretNode->width : m_contentWidth;
        if (e - m_scrollX >= W)
            m_scrollX = e - W + 2;
        return;
    }
    if (!m_caretNode) {
        ScrollToEnd();
    } else if (m_caretNode->lineTop + m_caretNode->height >= m_scrollY + H || m_caretNode->lineTop < m_scrollY) {
        ScrollTo(m_caretNode->lineTop);
    }
}

// Resizes the control to the content height while keeping its top edge fixed. Nothing happens when
// the height is unchanged, the content is empty, or the content would need at least the screen
// height minus the current height.
void RichText::FitHeightToContent()
{
    const int H = static_cast<int>(m_viewHeight);
    const int height = m_contentHeight;
    if (m_fitting || height < 1 || height == H || GetScreenHeight() - static_cast<int>(GetHeight()) <= height)
        return;
    // Layout calls back here; the guard keeps that from going round.
    m_fitting = true;
    const double top = GetTop();
    const int width = static_cast<int>(GetWidth());
    ScaleTo(width, height);
    ResizeBackground(width, height);
    MoveTo(GetX(), top + height / 2.0);
    Layout(AreaWidth(), height);
    Invalidate();
    m_fitting = false;
}

// Clamps the position: before the start, or with content shorter than the view, it goes to the
// start; past the end it goes to the last full view. Example: m_top 0, content 500, H 200 and
// position 400 give 300.
void RichText::ScrollTo(int position)
{
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    if (m_flags & RT_SINGLE_LINE) {
        m_scrollX = position;
        if (position < 0 || m_contentWidth < W)
            m_scrollX = 0;
        else if (m_scrollX + W > m_contentWidth)
            m_scrollX = m_contentWidth - W;
    } else {
        m_scrollY = position;
        if (position < m_top || m_contentHeight < H)
            m_scrollY = m_top;
        else if (m_scrollY + H > m_top + m_contentHeight)
            m_scrollY = m_top + m_contentHeight - H;
    }
    RequestRedraw();
    PaintSelection();
}

// In multi-line text this scrolls by three times the height of the line at the top, so a 20-pixel
// line gives 60. In single-line text it moves one view width left.
void RichText::ScrollLineUp()
{
    if (m_flags & RT_SINGLE_LINE) {
        if (m_scrollX > 0)
            ScrollTo(m_scrollX - static_cast<int>(m_viewWidth));
        return;
    }
    if (m_scrollY <= m_top)
        return;
    const RichTextNode* n = NodeAtOffset(m_scrollY);
    const int h = n ? n->y + n->height - n->lineTop : 0;
    ScrollTo(std::max(m_top, m_scrollY - 3 * h));
}

void RichText::ScrollLineDown()
{
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    if (m_flags & RT_SINGLE_LINE) {
        if (m_contentWidth >= W)
            ScrollTo(m_scrollX + W);
        return;
    }
    if (m_contentHeight < H)
        return;
    const RichTextNode* n = NodeAtOffset(m_scrollY);
    const int h = n ? n->y + n->height - n->lineTop : 0;
    // Stops at the last full view.
    ScrollTo(std::min(m_scrollY + 3 * h, m_top + m_contentHeight - H));
}

void RichText::ScrollToStart()
{
    if (m_scrollY != m_top) {
        m_scrollY = m_top;
        RequestRedraw();
        PaintSelection();
    }
}

void RichText::ScrollToEnd()
{
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    if (m_flags & RT_SINGLE_LINE) {
        if (m_contentWidth >= W)
            m_scrollX = m_contentWidth - W;
    } else if (m_contentHeight >= H) {
        m_scrollY = m_top + m_contentHeight - H;
    }
    RequestRedraw();
    PaintSelection();
}

// Requests are coalesced into one delayed redraw event. If it cannot be scheduled, the flag is
// cleared so the next request tries again. RT_REDRAW_NOW draws at once.
void RichText::RequestRedraw()
{
    if (m_redrawPending)
        return;
    if (m_flags & RT_REDRAW_NOW) {
        RedrawNow(true);
        return;
    }
    m_redrawPending = true;
    const EngineEvent redraw(GetId(), EVT_RT_REDRAW);
    if (!Delay(5, &redraw))
        m_redrawPending = false;
}

// Withdraws every placed object before a redraw; DrawNode places the visible ones again.
void RichText::HidePlacedObjects()
{
    if (m_textCanvas)
        m_textCanvas->Clear();
    for (const int id : m_placed) {
        if (EngineObject* object = FindObjectById(id)) {
            // Invalidated once hidden, so that the painter drops it (an
            // object no longer placed would otherwise stay drawn where it
            // last was, e.g. scrolled out of the view).
            object->Hide();
            object->Invalidate();
            if (m_textCanvas)
                m_textCanvas->RemoveChild(id);
        }
    }
    m_placed.clear();
    if (m_textCanvas)
        m_textCanvas->Invalidate();
}

// The cache holds the canvas pixels from the last draw at m_cacheY. If that draw overlaps the new
// view (under H apart), the pixels are copied out before HidePlacedObjects clears the canvas, and
// DrawNode copies text from them. Example: cacheY 100, scrollY 140 and H 200 reuse the cache.
void RichText::RedrawNow(bool useCache)
{
    m_redrawPending = false;
    if (m_flags & RT_CARET)
        useCache = false;
    // The cache holds pixels at their place for one horizontal scroll: with
    // another the columns would not match, so it is not used at all.
    if (m_scrollX != m_cacheScrollX)
        useCache = false;
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    m_cacheCopies = 0;
    if (!m_textCanvas || W < 1 || H < 1)
        return;
    if (m_caret && m_caret->IsShown())
        ShowCaret(m_caretNode);
    const int cw = std::min(W, m_cacheWidth);
    const int ch = std::min(H, m_cacheHeight);
    if (useCache && m_cacheY != kNoCache && std::abs(m_scrollY - m_cacheY) < H && m_textCanvas->GetPixels()
        && m_textCanvas->GetBufferWidth() >= cw && m_textCanvas->GetBufferHeight() >= ch) {
        const auto* src = reinterpret_cast<const uint32_t*>(m_textCanvas->GetPixels());
        const size_t stride = static_cast<size_t>(m_textCanvas->GetBufferWidth());
        for (int row = 0; row < ch; ++row)
            std::memcpy(&m_cache[static_cast<size_t>(row) * static_cast<size_t>(m_cacheWidth)],
                src + static_cast<size_t>(row) * stride, static_cast<size_t>(cw) * 4);
    } else {
        useCache = false;
    }
    HidePlacedObjects();
    RichTextNode* n = NodeAtOffset(m_scrollY);
    int lastX = 0;
    int lastTop = 0;
    const bool cacheValid = useCache;
    // Drawing covers nodes from the first visible one until one starts below the view; nodes
    // wholly outside horizontally are skipped.
    for (; n && n->y < m_scrollY + H; n = n->next) {
        if (n->x + n->width >= m_scrollX && n->x < m_scrollX + W)
            DrawNode(n, cacheValid);
        lastX = n->x;
        lastTop = n->lineTop;
    }
    // Everything up to the last node reached, in reading order, is now drawn and can serve as
    // cache.
    m_cacheLimitX = lastX;
    m_cacheLimitTop = lastTop;
    Invalidate();
    m_cacheY = m_scrollY;
    m_cacheScrollX = m_scrollX;
    // The highlight stands where the text was just drawn.
    PaintSelection();
    SyncScrollBar();
}

bool RichText::InCache(const RichTextNode& node) const
{
    // Reading order: the line, then the place on it. Every earlier line
    // counts, whatever its nodes' places, so that a chat line appended
    // after a short one leaves the lines above drawn from the cache.
    return std::tie(node.lineTop, node.x) <= std::tie(m_cacheLimitTop, m_cacheLimitX);
}

// The limit only moves back. With x at the minimum integer, every node on that line compares above
// the limit, so the whole line is drawn again while earlier lines stay cached.
void RichText::LowerCacheLimit(int lineTop, int x)
{
    std::tie(m_cacheLimitTop, m_cacheLimitX) = std::min(std::pair(lineTop, x), std::pair(m_cacheLimitTop, m_cacheLimitX));
}

// Places an object node as a child centred on its box. A text node is either copied from the cache
// or drawn with its own font, weight, style and colour.
void RichText::DrawNode(RichTextNode* node, bool useCache)
{
    if (node->flags & NODE_HIDDEN)
        return;
    const int W = static_cast<int>(m_viewWidth);
    const int H = static_cast<int>(m_viewHeight);
    if (node->flags & NODE_OBJECT) {
        EngineObject* object = FindObjectById(static_cast<int>(node->code));
        auto* inline_ = dynamic_cast<RichTextObject*>(object);
        if (!inline_)
            return;
        // Characters are cut by the text canvas's edges, but an object is a
        // picture of its own that would be drawn over whatever lies beyond
        // the view: one partly scrolled out stays hidden (unless it is
        // larger than the whole area and could never be shown whole).
        const auto cut = [](int start, int length, int from, int size) {
            // An object no larger than the view is hidden unless wholly inside it; a larger one is
            // hidden only when its start lies outside. Example: with H 200, an object 300 high at
            // y equal to the scroll is shown.
            return length <= size ? start < from || start + length > from + size : start < from || start >= from + size;
        };
        if (cut(node->y, node->height, m_scrollY, H) || cut(node->x, node->width, m_scrollX, W))
            return;
        inline_->SetRect(GetTextArea());
        if (IsShown())
            inline_->Show();
        inline_->SetZ(m_textCanvas->GetZ() + 0.001);
        const double left = m_textCanvas->GetLeft();
        const double top = m_textCanvas->GetTop();
        // Adding 1 before halving rounds the centre up for odd sizes.
        inline_->MoveTo(static_cast<int>(left + node->x - m_scrollX + (node->width + 1) / 2),
            static_cast<int>(top + node->y - m_scrollY + (node->height + 1) / 2));
        inline_->Invalidate();
        m_textCanvas->AddChild(inline_, kPlacedObjectLink);
        m_placed.push_back(inline_->GetId());
        return;
    }
    const int dx = node->x - m_scrollX;
    const int dy = node->y - m_scrollY;
    // Pixels are copied only when the node lies within the cached part, fully inside the old view
    // and fully inside the new one. Example: cacheY 100, scrollY 140, node y 150 and height 16
    // copy cache rows 50 to 65 to canvas rows 10 to 25.
    const bool inOld = InCache(*node) && node->y >= m_cacheY && node->y + node->height < m_cacheY + H;
    const bool inNew = node->y >= m_scrollY && node->y + node->height < m_scrollY + H;
    if (useCache && inOld && inNew) {
        auto* dst = reinterpret_cast<uint32_t*>(m_textCanvas->GetPixels());
        const int stride = m_textCanvas->GetBufferWidth();
        const int x0 = std::max(dx, 0);
        const int x1 = std::min({ dx + static_cast<int>(node->width), W, m_cacheWidth, stride });
        for (int row = 0; row < node->height && x1 > x0; ++row) {
            const int from = node->y - m_cacheY + row;
            const int to = dy + row;
            if (from < 0 || from >= m_cacheHeight || to < 0 || to >= std::min(H, m_textCanvas->GetBufferHeight()))
                continue;
            std::memcpy(dst + static_cast<size_t>(to) * static_cast<size_t>(stride) + x0,
                &m_cache[static_cast<size_t>(from) * static_cast<size_t>(m_cacheWidth) + static_cast<size_t>(x0)],
                static_cast<size_t>(x1 - x0) * 4);
        }
        ++m_cacheCopies;
        return;
    }
    m_textCanvas->SetItalic((node->flags & NODE_ITALIC) ? 1 : 0);
    m_textCanvas->SetFont(node->height, (node->flags & NODE_BOLD) ? 700 : 400, node->font ? node->font : "");
    m_textCanvas->SetUnderline((node->flags & NODE_UNDERLINE) ? 1 : 0);
    m_textCanvas->SetPen(node->colour, 1.0);
    // Room for one or two bytes plus the terminator.
    char text[3] = {};
    // Masked text draws one asterisk per byte.
    if (m_flags & RT_MASKED) {
        text[0] = '*';
        if (node->flags & NODE_DBCS)
            text[1] = '*';
    } else {
        text[0] = static_cast<char>(node->code & 0xFF);
        if (node->flags & NODE_DBCS)
            text[1] = static_cast<char>((node->code >> 8) & 0xFF);
    }
    m_textCanvas->DrawText(dx, dy, text);
}

void RichText::OpenUrl(const char* text)
{
    if (!text)
        return;
    // Links come from other players: only web addresses are handed to the
    // opener, as one argument, and never anything a shell could read.
    const std::string address = platform::Gbk::ToUtf8(text);
    auto startsWith = [&](std::string_view prefix) {
        // Matching ignores case and needs at least one character after the prefix, so a bare
        // scheme opens nothing.
        if (address.size() <= prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i])
                return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://"))
        return;
    for (const char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return;
    }
    platform::OpenExternal(address);
}

int RichText::OnEvent(const EngineEvent& event)
{
    switch (event.code) {
    case EVT_MOUSE_MOVE:
    case EVT_LBUTTON_DOWN:
    case EVT_LBUTTON_UP:
    case EVT_DRAG:
    case EVT_DBLCLICK: {
        // Mouse events carry the input state in data; without it the point is taken as (0, 0).
        const auto* input = FromWord<const InputState>(event.data);
        const int x = input ? input->x : 0;
        const int y = input ? input->y : 0;
        if (event.code == EVT_MOUSE_MOVE)
            OnMouseMove(x, y);
        else if (event.code == EVT_LBUTTON_DOWN)
            OnMouseDown(x, y);
        else if (event.code == EVT_LBUTTON_UP)
            OnMouseUp(x, y);
        else if (event.code == EVT_DRAG)
            OnDrag(x, y);
        else
            OnDoubleClick(x, y);
        return 1;
    }
    case EVT_KEY_DOWN: {
        const auto* input = FromWord<const InputState>(event.data);
        OnKeyDown(input ? input->lastKeyDown : 0, platform::IsControlDown());
        return 1;
    }
    case EVT_BLUR:
        OnBlur();
        return 1;
    case EVT_RT_COPY:
        CopySelection();
        return 1;
    case EVT_SCROLL:
        if (const auto* values = FromWord<const double>(event.param))
            ScrollTo(m_top + static_cast<int>(values[0]));
        return 0;
    case EVT_SCROLL_UP:
    case EVT_SCROLL_LEFT:
        ScrollLineUp();
        return 1;
    case EVT_SCROLL_DOWN:
    case EVT_SCROLL_RIGHT:
        ScrollLineDown();
        return 1;
    case EVT_WHEEL_UP:
        ScrollLineUp();
        return 1;
    case EVT_WHEEL_DOWN:
        ScrollLineDown();
        return 1;
    case EVT_FREE_DATA:
    case EVT_RT_APPEND_FREE:
        AppendTextAndFree(event.param);
        return 1;
    case EVT_RT_REDRAW:
        RedrawNow(true);
        return 1;
    case EVT_RT_CLEAR:
        Clear();
        return 1;
    case EVT_RT_PRESS:
        OnPress(static_cast<int>(event.param), static_cast<int>(event.data));
        return 1;
    case EVT_RT_OPEN_LINK: {
        // The parameter is the id of the clicked link or button: one removed
        // with its line before this event arrived opens nothing.
        EngineObject* clicked = FindObjectById(static_cast<int>(event.param));
        if (auto* link = dynamic_cast<RichTextLink*>(clicked))
            OpenUrl(link->GetLinkData().c_str());
        else if (auto* button = dynamic_cast<RichTextObject*>(clicked))
            OpenUrl(button->GetLinkData().c_str());
        return 0;
    }
    default:
        return EngineObject::OnEvent(event);
    }
}

} // namespace engine
