#include "engine/objects/EnginePaintModule.h"

#include "platform/Window.h"

#include <utility>

namespace engine {

EnginePaintModule::EnginePaintModule(platform::Window* window)
    : m_window(window)
{
}

void EnginePaintModule::RenderDirty(std::unique_ptr<RenderList> list)
{
    GdiPaintModule::RenderDirty(std::move(list));
    if (!m_window)
        return;
    // The window shows again only the part of the frame this pass changed.
    Rect changed {};
    for (const Rect& r : LastInvalidated())
        GrowRect(changed, r);
    if (!IsRectEmpty(changed))
        m_window->Invalidate(platform::Rect { changed.left, changed.top, changed.right, changed.bottom });
}

void EnginePaintModule::Present(void* context)
{
    if (!m_window || GetWidth() <= 0 || GetHeight() <= 0)
        return;
    const auto& frame = FinishedFrame();
    const platform::Rect* area = nullptr;
    platform::Rect part;
    if (context) {
        const Rect& r = *static_cast<const Rect*>(context);
        part = platform::Rect { r.left, r.top, r.right, r.bottom };
        area = &part;
    }
    m_window->Present(reinterpret_cast<const uint8_t*>(frame.data()), GetWidth(), GetHeight(), GetWidth() * 4, area);
}

} // namespace engine
