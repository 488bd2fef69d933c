/*
 * Implements the popup menu. Items are registered objects chained through each item's next pointer
 * from m_first, and their ids are kept apart so the destructor can remove them. Adding goes
 * MakeItem (register and set up), then LinkItem (append to the chain), then Layout. Layout sizes
 * the bordered canvas to the item count and stacks the items top to bottom. Counting, lookup and
 * enabling all walk the chain from m_first.
 */
#include "engine/controls/widgets/PopupMenu.h"

#include "engine/controls/widgets/MenuItem.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/CanvasObject.h"
#include "engine/modules/InputModule.h"

namespace engine {

namespace {

// Invalidation, depth, movement, show and hide; not owned.
constexpr uint32_t kLinkItem = kLinkInvalidate | kLinkZ | kLinkMove | kLinkShow | kLinkHide;
static_assert(kLinkItem == 1671200);

constexpr uint32_t kItemBackground = 0xFFFFFF;

} // namespace

PopupMenu::~PopupMenu()
{
    // The items are not owned children, so the menu takes them with it; by
    // id, as an item may be gone already.
    if (ObjectModule* objects = EngineObject::GetObjectModule()) {
        for (int id : m_itemIds)
            objects->RemoveObject(id);
    }
}

void PopupMenu::Create(int itemWidth, int itemHeight, int fontSize, uint32_t background)
{
    // Every later MakeItem and Layout read these sizes.
    m_itemWidth = itemWidth;
    m_itemHeight = itemHeight;
    m_fontSize = fontSize;
    // Starts one item in size; Layout resizes it once items exist.
    m_canvas = CreateCanvas(itemWidth, itemHeight, background);
    if (m_canvas)
        Bind(m_canvas, LINK_STANDARD);
    SetFocusable(true);
    SubscribeEvent(EVT_BLUR, GetId(), EVT_HIDE, 0, 0);
    SetTopmost();
}

MenuItem* PopupMenu::AddItem(std::string_view caption, const EngineEvent* click, uint32_t textColour, int)
{
    MenuItem* item = MakeItem(caption, click, textColour);
    if (item)
        AppendItem(item);
    return item;
}

std::unique_ptr<MenuItem> PopupMenu::NewItem() const
{
    return std::make_unique<MenuItem>();
}

MenuItem* PopupMenu::MakeItem(std::string_view caption, const EngineEvent* click, uint32_t textColour)
{
    auto* item = static_cast<MenuItem*>(RegisterObject(NewItem()));
    if (!item)
        return nullptr;
    // Recorded before Create and whether or not the item is ever linked, so the destructor removes
    // unlinked items too.
    m_itemIds.push_back(item->GetId());
    item->Create(caption, m_itemWidth, m_itemHeight, m_fontSize, kItemBackground, 0, click);
    // Above the menu canvas so items draw over its background.
    item->SetZ(GetZ() + 0.01);
    item->SetTextColour(textColour);
    return item;
}

void PopupMenu::AddItems(std::span<const Line> lines)
{
    for (const Line& line : lines)
        if (MenuItem* item = MakeItem(line.caption, &line.click, line.textColour))
            LinkItem(item);
    // Laid out once for the whole batch, where AppendItem would lay out after every item.
    Layout();
}

void PopupMenu::AppendItem(MenuItem* item)
{
    LinkItem(item);
    Layout();
}

void PopupMenu::LinkItem(MenuItem* item)
{
    AddChild(item, kLinkItem);
    // Appending walks to the end of the chain, so adding n items one by one takes on the order of
    // n squared steps.
    if (!m_first) {
        m_first = item;
    } else {
        MenuItem* last = m_first;
        while (last->GetNextItem())
            last = last->GetNextItem();
        last->SetNextItem(item);
    }
}

void PopupMenu::EnableItemsByEvent(int target, int code, bool enable)
{
    for (MenuItem* item = m_first; item; item = item->GetNextItem()) {
        const EngineEvent* event = item->FindSubscription(EVT_CLICK);
        // Only target and code are compared; the subscription's param and data are not.
        if (event && event->target == target && event->code == code)
            item->SetEnabled(enable);
    }
}

void PopupMenu::Layout()
{
    const int count = GetItemCount();
    // Checked before the canvas, so an empty menu hides even without a canvas.
    if (count == 0) {
        Hide();
        return;
    }
    if (!m_canvas)
        return;
    // Example: three items of 100 by 20 with margin 2 give a 104 by 64 canvas.
    const int width = m_itemWidth + 2 * m_margin;
    const int height = count * m_itemHeight + 2 * m_margin;
    m_canvas->ResizeBuffer(width, height);
    m_canvas->ScaleTo(width, height);
    m_canvas->Clear();
    m_canvas->DrawBorder(0, 1);

    // Positions are item centres: in that example x = left + 50 + 2 = left + 52 ((100+1)/2 is 50
    // in integers), and y starts at top + 10 + 2 = top + 12, then 32 and 52.
    const int x = static_cast<int>(m_canvas->GetLeft() + (m_itemWidth + 1) / 2 + m_margin);
    int y = static_cast<int>(m_canvas->GetTop() + (m_itemHeight + 1) / 2 + m_margin);
    for (MenuItem* item = m_first; item; item = item->GetNextItem()) {
        item->MoveTo(x, y);
        item->Invalidate();
        y += m_itemHeight;
    }
}

MenuItem* PopupMenu::GetItem(int index) const
{
    if (index < 0)
        return nullptr;
    MenuItem* item = m_first;
    // Index 0 gives m_first; an index at or past the count runs off the chain and yields null.
    for (; item && index > 0; --index)
        item = item->GetNextItem();
    return item;
}

MenuItem* PopupMenu::FindItem(std::string_view caption) const
{
    for (MenuItem* item = m_first; item; item = item->GetNextItem()) {
        if (item->GetCaption() == caption)
            return item;
    }
    return nullptr;
}

void PopupMenu::UnlinkItem(MenuItem* item)
{
    if (!item || !m_first)
        return;
    if (m_first == item) {
        m_first = item->GetNextItem();
    } else {
        MenuItem* prev = m_first;
        while (prev->GetNextItem() && prev->GetNextItem() != item)
            prev = prev->GetNextItem();
        // The end was reached without finding the item, so nothing changes.
        if (prev->GetNextItem() != item)
            return;
        prev->SetNextItem(item->GetNextItem());
    }
    // Cleared so the detached item no longer points into the chain; its id stays in m_itemIds.
    item->SetNextItem(nullptr);
}

int PopupMenu::GetItemCount() const
{
    int count = 0;
    // Counted by walking rather than stored, so the count always matches the chain after linking
    // or unlinking.
    for (MenuItem* item = m_first; item; item = item->GetNextItem())
        ++count;
    return count;
}

} // namespace engine
