/*
 * Connects the inherited paint module to a host window. After the base class composes a pass, each
 * non-empty rectangle it reports is sent to the window as a paint request. Present copies the
 * finished frame to the window, either whole or only in the rectangles passed in.
 */
#include "engine/objects/EnginePaintModule.h"

#include "platform/Window.h"

#include <utility>
#include <vector>

namespace engine {

EnginePaintModule::EnginePaintModule(platform::Window* window)
    : m_window(window)
{
}

void EnginePaintModule::RenderDirty(std::unique_ptr<RenderList> list)
{
    // Composing runs first, so the rectangles read below belong to this pass and not to the one
    // before.
    GdiPaintModule::RenderDirty(std::move(list));
    if (!m_window)
        return;
    // The window shows again only the parts of the frame this pass changed.
    for (const Rect& r : LastInvalidated()) {
        if (!IsRectEmpty(r))
            m_window->Invalidate(platform::Rect { r.left, r.top, r.right, r.bottom });
    }
}

void EnginePaintModule::Present(void* context)
{
    if (!m_window || GetWidth() <= 0 || GetHeight() <= 0)
        return;
    const auto& frame = FinishedFrame();
    const auto* pixels = reinterpret_cast<const uint8_t*>(frame.data());
    if (!context) {
        // Pixels are four bytes each, so a row's stride is four times the width: an 800-wide frame
        // has rows of 3200 bytes.
        m_window->Present(pixels, GetWidth(), GetHeight(), GetWidth() * 4);
        return;
    }
    std::vector<platform::Rect> parts;
    // The caller must pass a std::vector<Rect>. Each engine rectangle is copied field by field
    // into the window's own type.
    for (const Rect& r : *static_cast<const std::vector<Rect>*>(context))
        parts.push_back(platform::Rect { r.left, r.top, r.right, r.bottom });
    m_window->Present(pixels, GetWidth(), GetHeight(), GetWidth() * 4, parts);
}

} // namespace engine
