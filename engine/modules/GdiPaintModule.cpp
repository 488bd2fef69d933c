/*
 * Composes frames in software on three window-sized 32-bit layers. Clear and DrawImage paint the
 * background. RenderDirty copies each dirty rectangle from the background into the composition
 * layer, draws the list's items onto it, copies the same rectangles into the finished frame and
 * converts that frame to the screen's depth. While that draw loop runs, m_passRects points at the
 * list's rectangles, and DrawOnto limits each draw to the ones it meets. ComposeWhole repeats the
 * drawing on a copy of the background, for comparison, without touching the layers.
 */
#include "engine/modules/GdiPaintModule.h"

#include "engine/core/EngineRunLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/Geometry.h"
#include "engine/modules/Blitters.h"
#include "engine/modules/Rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

int GdiPaintModule::Init()
{
    // The ready property is set whenever a core exists, whatever the base's Init returned.
    int result = PaintModule::Init();
    if (result)
        LogPrintf("GDI PaintModule Load!");
    if (GameCore* core = GetCore())
        core->SetIntProperty(PROP_PAINT_READY, 1);
    return result;
}

void GdiPaintModule::Shutdown()
{
    FreeLayers();
    PaintModule::Shutdown();
}

int GdiPaintModule::OnMessage(int msg, MessageWord data, MessageWord)
{
    switch (msg) {
    case MODMSG_PAINT_RENDER:
        // The unique_ptr owns the list from here, so it is freed even if RenderDirty returns
        // early.
        RenderDirty(std::unique_ptr<RenderList>(FromWord<RenderList>(data)));
        break;
    case MODMSG_PAINT_PRESENT:
        Present(FromWord<void>(data));
        break;
    case MODMSG_PAINT_FREE_IMAGE: {
        PictureData* record = FromWord<PictureData>(data);
        // FreePicture releases what the record holds; the record itself is deleted just after.
        FreePicture(record);
        delete record;
        break;
    }
    default:
        break;
    }
    return 0;
}

void GdiPaintModule::FreeLayers()
{
    // Assigning empty layers gives back their pages; m_screen is cleared the same way.
    m_background = {};
    m_composition = {};
    m_finished = {};
    m_screen = {};
}

PixelLayer::PixelLayer(size_t count)
    // Faulted in beside the caller: the table is built between the layers'
    // making and their first whole frame.
    : m_pages(count <= SIZE_MAX / 4 ? count * 4 : 0, platform::ZeroedPages::FaultIn::kAside)
    , m_count(m_pages.Data() ? count : 0)
{
}

void GdiPaintModule::Resize(int width, int height)
{
    // An unchanged size keeps the layers and their contents.
    if (width == m_width && height == m_height)
        return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_width = width;
    m_height = height;
    FreeLayers();
    // For example, 800 x 600 gives 480000 words, about 1.9 MB per layer.
    const size_t pixels = static_cast<size_t>(width) * height;
    if (pixels == 0)
        return;
    m_background = PixelLayer(pixels);
    m_composition = PixelLayer(pixels);
    m_finished = PixelLayer(pixels);
    // All three layers or none: a partial set would leave RenderDirty copying into missing memory.
    if (m_background.empty() || m_composition.empty() || m_finished.empty()) {
        LogPrintf("paint layers of %dx%d could not be had", width, height);
        FreeLayers();
        m_width = 0;
        m_height = 0;
        return;
    }
    // At 32 bits the finished frame is shown as it is. Other depths get their own buffer, for
    // example 2 bytes a pixel at 16 bits.
    if (m_colourDepth != 32 && m_colourDepth > 0)
        m_screen.assign(pixels * static_cast<size_t>(m_colourDepth / 8), 0);
}

void GdiPaintModule::CopyDirtyRect(Rect& r, const PixelLayer& from, PixelLayer& to) const
{
    // Clamps in place, so the list keeps the clipped rectangles for m_invalidated. For example,
    // {-10, 5, 30, 20} on a 20-pixel-wide layer becomes {0, 5, 20, 20}. Setting left to at most
    // right turns a rectangle wholly outside into a width of 0.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, m_width);
    r.bottom = std::min(r.bottom, m_height);
    r.left = std::min(r.left, r.right);
    r.top = std::min(r.top, r.bottom);
    // Rows are width words apart, and each row copies count x 4 bytes.
    const size_t count = static_cast<size_t>(r.right - r.left);
    if (count == 0)
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * m_width + r.left;
        std::memcpy(to.data() + at, from.data() + at, count * 4);
    }
}

void GdiPaintModule::RenderDirty(std::unique_ptr<RenderList> list)
{
    if (!list)
        return;
    // Kept for BuildDrawRequest, which places objects relative to this centre.
    m_viewCentreX = list->viewCentreX;
    m_viewCentreY = list->viewCentreY;
    for (Rect& r : list->rects)
        CopyDirtyRect(r, m_background, m_composition);
    // Only the dirty rectangles reach the finished frame: the items, which
    // touch them, are drawn only as far as they do.
    m_passRects = &list->rects;
    // Items are drawn in list order, so later items land on top of earlier ones.
    for (const DrawItem* item = list->first; item; item = item->next)
        DrawObject(*item, item->picture);
    m_passRects = nullptr;
    for (Rect& r : list->rects)
        CopyDirtyRect(r, m_composition, m_finished);
    ConvertAndBlit();
    // Copied before the list, which owns the rectangles, is freed.
    m_invalidated = list->rects;
    FreeRenderList(std::move(list));
}

void GdiPaintModule::DrawObject(const DrawItem& item, PictureRef* picture)
{
    if (!picture)
        return;
    if (!picture->IsValid() && RevalidatePicture(*picture) == 0)
        return;
    if (!picture->IsNull())
        DrawSprite(item, picture);
}

DrawSurface GdiPaintModule::SurfaceOf(PixelLayer& layer)
{
    // The fourth field is the byte depth, but the layer is always 32-bit words; the rasteriser
    // writes 4 bytes a pixel whatever this says.
    return DrawSurface { reinterpret_cast<uint8_t*>(layer.data()), m_width, m_height, m_colourDepth / 8, kNoColourKey };
}

DrawRequest GdiPaintModule::BuildDrawRequest(const DrawItem& item) const
{
    const ObjectGeometry& g = item.geometry;
    DrawRequest r;
    r.angle = g.angle;
    // The view centre maps to the middle of the layer. For example, g.x 500, view centre 400 and
    // width 640 give 500 - 400 + 320 = 420.
    r.centreX = TruncToInt(g.x - m_viewCentreX + m_width / 2);
    r.centreY = TruncToInt(g.y - m_viewCentreY + m_height / 2);
    r.objectX = TruncToInt(g.x);
    r.objectY = TruncToInt(g.y);
    r.width = TruncToInt(g.width);
    r.height = TruncToInt(g.height);
    // Half the diagonal. For example, 60 x 80 gives sqrt(30² + 40²) = 50. It stays 0 when either
    // side is not positive.
    if (g.width > 0 && g.height > 0)
        r.radius = TruncToInt(std::sqrt((g.width / 2) * (g.width / 2) + (g.height / 2) * (g.height / 2)));
    r.flags = g.flags;
    r.clip = g.hitRect;
    return r;
}

void GdiPaintModule::DrawSprite(const DrawItem& item, PictureRef* picture)
{
    if (m_composition.empty())
        return;
    DrawOnto(SurfaceOf(m_composition), item, *picture);
}

void GdiPaintModule::DrawOnto(const DrawSurface& surface, const DrawItem& item, const PictureRef& picture)
{
    const PictureDesc desc = picture.GetDesc();
    if (!desc.record)
        return;
    DrawRequest request = BuildDrawRequest(item);
    // The frame's rows follow one another down the picture. For example, frame 3 with frameHeight
    // 32 and sourceY 0 starts at row 96. The sum is taken in 64 bits, and a value outside the int
    // range skips the draw.
    const long long sourceY = desc.sourceY + static_cast<long long>(desc.frame) * desc.record->frameHeight;
    if (sourceY < 0 || sourceY > INT32_MAX)
        return;
    // Only inside RenderDirty's pass. ComposeWhole and other callers draw without a limit.
    if (m_passRects) {
        request.limit = PassLimit(RequestBounds(request));
        if (IsRectEmpty(request.limit))
            return;
    }
    DrawPicture(surface, request, *desc.record, desc.sourceX, static_cast<int>(sourceY), desc.width, desc.height,
        item.geometry.opacity, desc.matteColour);
}

void GdiPaintModule::ComposeWhole(std::span<const DrawItem> items, std::vector<uint32_t>& out)
{
    // Starts from the background. With no background, out stays empty and nothing is drawn.
    out.assign(m_background.data(), m_background.data() + m_background.size());
    if (out.empty())
        return;
    const DrawSurface surface { reinterpret_cast<uint8_t*>(out.data()), m_width, m_height, m_colourDepth / 8,
        kNoColourKey };
    for (const DrawItem& item : items) {
        PictureRef* picture = item.picture;
        // The same skip and repair as DrawObject, so the result matches what a pass draws.
        if (!picture || (!picture->IsValid() && RevalidatePicture(*picture) == 0) || picture->IsNull())
            continue;
        DrawOnto(surface, item, *picture);
    }
}

Rect GdiPaintModule::PassLimit(const Rect& bounds) const
{
    // A margin of two pixels for the rounding of turned and scaled draws.
    const Rect reach { bounds.left - 2, bounds.top - 2, bounds.right + 2, bounds.bottom + 2 };
    Rect limit {};
    // Builds the box of every pass rectangle that the widened bounds overlap. It stays empty when
    // none is met, and then DrawOnto skips the draw.
    for (const Rect& r : *m_passRects) {
        Rect part;
        if (IntersectRect(part, reach, r))
            GrowRect(limit, part);
    }
    return limit;
}

void GdiPaintModule::DrawImage(const PictureDesc& desc, int x, int y, int width, int height, double angle)
{
    if (!desc.record || m_background.empty())
        return;
    DrawSurface surface = SurfaceOf(m_background);
    DrawRequest request;
    request.angle = angle;
    // The centre of the target rectangle, worked out in 64 bits and clamped, so x + width / 2
    // cannot overflow.
    request.centreX = static_cast<int>(std::clamp<long long>(x + static_cast<long long>(width) / 2, INT32_MIN, INT32_MAX));
    request.centreY = static_cast<int>(std::clamp<long long>(y + static_cast<long long>(height) / 2, INT32_MIN, INT32_MAX));
    request.width = width;
    request.height = height;
    const long long sourceY = desc.sourceY + static_cast<long long>(desc.frame) * desc.record->frameHeight;
    if (sourceY < 0 || sourceY > INT32_MAX)
        return;
    // The background is drawn fully opaque and without a pass limit.
    DrawPicture(surface, request, *desc.record, desc.sourceX, static_cast<int>(sourceY), desc.width, desc.height, 1.0,
        desc.matteColour);
}

void GdiPaintModule::Clear(uint32_t colour)
{
    // Swaps 0x00BBGGRR into 0xAARRGGBB with alpha 0xFF. For example, 0x00336699 becomes
    // 0xFF996633.
    const uint32_t red = colour & 0xFF;
    const uint32_t green = (colour >> 8) & 0xFF;
    const uint32_t blue = (colour >> 16) & 0xFF;
    std::fill(m_background.data(), m_background.data() + m_background.size(),
        0xFF000000u | (red << 16) | (green << 8) | blue);
}

DrawSurface GdiPaintModule::GetSurface()
{
    DrawSurface s = SurfaceOf(m_background);
    // Overwrites the byte depth from SurfaceOf with the depth in bits.
    s.bytesPerPixel = m_colourDepth;
    return s;
}

void GdiPaintModule::FreePicture(PictureData* record) { PictureCache::FreePicture(record); }

void GdiPaintModule::Present(void*) { }

int GdiPaintModule::ConvertAndBlit()
{
    const size_t count = m_finished.size();
    switch (m_colourDepth) {
    case 32:
        // Nothing to convert: ScreenFrame reads the finished layer directly.
        return 1;
    case 24: {
        m_screen.resize(count * 3);
        uint8_t* out = m_screen.data();
        for (size_t i = 0; i < count; ++i, out += 3) {
            const uint32_t v = m_finished[i];
            // Bytes in the order blue, green, red, with alpha dropped.
            out[0] = static_cast<uint8_t>(v);
            out[1] = static_cast<uint8_t>(v >> 8);
            out[2] = static_cast<uint8_t>(v >> 16);
        }
        return 1;
    }
    case 16: {
        m_screen.resize(count * 2);
        uint8_t* out = m_screen.data();
        for (size_t i = 0; i < count; ++i, out += 2) {
            const uint32_t v = m_finished[i];
            const uint32_t blue = v & 0xFF;
            const uint32_t green = (v >> 8) & 0xFF;
            const uint32_t red = (v >> 16) & 0xFF;
            // 5-6-5 packing keeps the top 5, 6 and 5 bits. For example, red 0x80, green 0x40, blue
            // 0x20 give 0x8000 | 0x0200 | 0x0004 = 0x8204. The word is stored in host byte order.
            const uint16_t word = static_cast<uint16_t>(((red & 0xF8) << 8) | ((green & 0xFC) << 3) | (blue >> 3));
            std::memcpy(out, &word, 2);
        }
        return 1;
    }
    default:
        // No buffer is converted; the caller gets whatever the notify sink answers.
        return SendMessage(MODULE_NOTIFY_SINK, NOTE_BAD_COLOUR_DEPTH, 0, 0);
    }
}

const uint8_t* GdiPaintModule::ScreenFrame() const
{
    // Matches ConvertAndBlit: at 32 bits m_screen is never filled, so the finished layer is the
    // screen frame.
    if (m_colourDepth == 32)
        return reinterpret_cast<const uint8_t*>(m_finished.data());
    return m_screen.data();
}

size_t GdiPaintModule::ScreenFrameBytes() const
{
    if (m_colourDepth == 32)
        return m_finished.size() * 4;
    return m_screen.size();
}

} // namespace engine
