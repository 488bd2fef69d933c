#pragma once
// The paint module with its layers: the background (cleared and painted on
// by DrawImage), the composition layer (objects are drawn here) and the
// finished frame (only dirty rectangles are copied into it), plus the frame
// converted to the screen's depth. Everything is composed in software by
// DrawPicture. Handing the converted frame to the window is the window
// layer's part; until then the frame is a buffer callers can read.

#include "engine/core/PictureData.h"
#include "engine/core/RenderList.h"
#include "engine/modules/DrawSurface.h"
#include "engine/modules/PaintModule.h"
#include "platform/ZeroedPages.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A layer of 0xAARRGGBB words that starts out all zero, on memory the
// kernel hands over zeroed and faults in on a helper thread: a
// window-sized layer is not filled word by word, and its pages cost the
// drawing thread no faults when drawn on later.
class PixelLayer {
public:
    PixelLayer() = default;
    // count words of 0; empty when the memory cannot be had.
    explicit PixelLayer(size_t count);

    uint32_t* data() { return static_cast<uint32_t*>(m_pages.Data()); }
    const uint32_t* data() const { return static_cast<const uint32_t*>(m_pages.Data()); }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    uint32_t& operator[](size_t i) { return data()[i]; }
    uint32_t operator[](size_t i) const { return data()[i]; }
    std::span<const uint32_t> Words() const { return { data(), m_count }; }

private:
    platform::ZeroedPages m_pages;
    size_t m_count = 0;
};

class GdiPaintModule : public PaintModule {
public:
    GdiPaintModule() = default;
    ~GdiPaintModule() override = default;

    // ModuleBase.
    int Init() override;
    void Shutdown() override;
    // MODMSG_PAINT_RENDER takes the RenderList (and frees it);
    // MODMSG_PAINT_PRESENT presents; MODMSG_PAINT_FREE_IMAGE frees and
    // deletes the PictureData. 0 in every case.
    int OnMessage(int msg, MessageWord data, MessageWord extra) override;

    // New layers of the size, zeroed; nothing when the size is unchanged.
    // Layers that cannot be had leave the module at 0 x 0.
    virtual void Resize(int width, int height);
    // Composes the list's dirty rectangles into the finished frame and
    // converts it; takes ownership of the list and frees it.
    virtual void RenderDirty(std::unique_ptr<RenderList> list);
    virtual void DrawObject(const DrawItem& item, PictureRef* picture);
    virtual void DrawImage(const PictureDesc& desc, int x, int y, int width, int height, double angle);
    // Every background pixel becomes the colour (0x00BBGGRR), opaque.
    virtual void Clear(uint32_t colour);
    // The background layer; its fourth field carries the depth in bits.
    virtual DrawSurface GetSurface();
    // Frees what the record holds (the record itself stays).
    virtual void FreePicture(PictureData* record);
    virtual void DrawSprite(const DrawItem& item, PictureRef* picture);
    // Shows the converted frame; the window layer takes this over.
    virtual void Present(void* context);
    // The whole view as the pass would compose it from nothing: the
    // background with the items drawn on it back to front, by the same
    // drawing as RenderDirty, into out (width x height words), leaving the
    // module's layers alone. Items with picture == null are skipped; a stale
    // handle is repaired as a pass repairs it. For a test switch that holds
    // the finished frame against what the objects show now.
    void ComposeWhole(std::span<const DrawItem> items, std::vector<uint32_t>& out);
    // Converts the finished frame to the colour depth: 1 when converted; a
    // depth other than 32, 24 or 16 sends NOTE_BAD_COLOUR_DEPTH and returns
    // what the send returns.
    virtual int ConvertAndBlit();

    // The request a draw item becomes (all other fields 0).
    DrawRequest BuildDrawRequest(const DrawItem& item) const;

    // Read access for the window layer and tests: pixels as 0xAARRGGBB
    // words, width x height.
    std::span<const uint32_t> Background() const { return m_background.Words(); }
    std::span<const uint32_t> Composition() const { return m_composition.Words(); }
    std::span<const uint32_t> FinishedFrame() const { return m_finished.Words(); }
    // The frame at the screen's depth: width x height x depth / 8 bytes.
    const uint8_t* ScreenFrame() const;
    size_t ScreenFrameBytes() const;
    // The rectangles of the last pass after clamping (what would be
    // invalidated on the window).
    const std::vector<Rect>& LastInvalidated() const { return m_invalidated; }

private:
    // Draws the item's picture onto the surface; within the pass's
    // rectangles only while a pass runs.
    void DrawOnto(const DrawSurface& surface, const DrawItem& item, const PictureRef& picture);
    // Clamps the rectangle to the layers in place and copies its rows.
    void CopyDirtyRect(Rect& r, const PixelLayer& from, PixelLayer& to) const;
    void FreeLayers();
    DrawSurface SurfaceOf(PixelLayer& layer);
    // The box of the pass's rectangles met by a draw's bounds (empty: none).
    Rect PassLimit(const Rect& bounds) const;

    PixelLayer m_background;
    PixelLayer m_composition;
    PixelLayer m_finished;
    std::vector<uint8_t> m_screen; // only when the depth is not 32
    std::vector<Rect> m_invalidated;
    const std::vector<Rect>* m_passRects = nullptr; // during RenderDirty: its rectangles
};

} // namespace engine
