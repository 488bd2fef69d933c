#include "platform/PictureFormats.h"
#include "platform/Bytes.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace platform::pictures {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr size_t kMetaHeaderSize = 18;
constexpr double kWmfDpi = 96;
// 96 to 72, with room for the library's rounding of small pictures.
constexpr double kMaxPixelsPerPoint = 2.5;

// The placeable header's frame, in inches.
struct WmfFrame {
    bool placeable = false;
    double width = 0;
    double height = 0;
};

// Walks the metafile: the optional placeable header with a frame and a
// unit the decoder takes, the metafile header, and records of at least a
// record's header each, inside the file, up to the end record.
bool WalkWmf(const uint8_t* data, size_t size, WmfFrame& frame)
{
    size_t pos = 0;
    if (size >= 4 && LoadLe32(data) == kPlaceableKey) {
        if (size < kPlaceableSize)
            return false;
        const int64_t left = static_cast<int16_t>(LoadLe16(data + 6));
        const int64_t top = static_cast<int16_t>(LoadLe16(data + 8));
        const int64_t right = static_cast<int16_t>(LoadLe16(data + 10));
        const int64_t bottom = static_cast<int16_t>(LoadLe16(data + 12));
        const uint64_t inch = LoadLe16(data + 14);
        if (inch == 0)
            return false;
        const uint64_t width = static_cast<uint64_t>(std::llabs(right - left)) * 96 / inch;
        const uint64_t height = static_cast<uint64_t>(std::llabs(bottom - top)) * 96 / inch;
        if (!SizeFits(width, height))
            return false;
        frame.placeable = true;
        frame.width = static_cast<double>(std::llabs(right - left)) / static_cast<double>(inch);
        frame.height = static_cast<double>(std::llabs(bottom - top)) / static_cast<double>(inch);
        pos = kPlaceableSize;
    }
    if (size - pos < kMetaHeaderSize)
        return false;
    const uint32_t kind = LoadLe16(data + pos);
    const uint32_t headerWords = LoadLe16(data + pos + 2);
    if ((kind != 1 && kind != 2) || headerWords != kMetaHeaderSize / 2)
        return false;
    pos += kMetaHeaderSize;
    while (size - pos >= 6) {
        const uint64_t bytes = uint64_t { LoadLe32(data + pos) } * 2;
        const uint32_t function = LoadLe16(data + pos + 4);
        if (bytes < 6 || bytes > size - pos)
            return false;
        if (function == 0)
            return true;
        pos += bytes;
    }
    return false; // cut off before its end record
}

// libwmf's own allocations (its player's tables and the PNG it writes)
// go through these, capped; the GD picture itself is sized from the
// checked display size.
constexpr size_t kWmfMaxAllocation = size_t { 128 } << 20;

void* WmfMalloc(void*, size_t n)
{
    return n > kWmfMaxAllocation ? nullptr : std::malloc(n);
}

void* WmfRealloc(void*, void* block, size_t n)
{
    return n > kWmfMaxAllocation ? nullptr : std::realloc(block, n);
}

void WmfFree(void*, void* block)
{
    std::free(block);
}

int WmfSink(void* context, char* buffer, int length)
{
    if (length <= 0)
        return length;
    auto* png = static_cast<std::vector<uint8_t>*>(context);
    png->insert(png->end(), buffer, buffer + length);
    return length;
}

// libwmf promises nothing about threads (its GD layer keeps state of its
// own), and pictures are decoded on the user-interface thread and ahead on
// a worker: one metafile is drawn at a time.
std::mutex& WmfLock()
{
    static std::mutex lock;
    return lock;
}

struct WmfSession {
    wmfAPI* api = nullptr;
    bool open = false;
    ~WmfSession()
    {
        if (open)
            wmf_mem_close(api);
        if (api)
            wmf_api_destroy(api);
    }
};

} // namespace

bool RenderWmf(const uint8_t* data, size_t size, std::vector<uint8_t>& png)
{
    png.clear();
    WmfFrame frame;
    if (!WalkWmf(data, size, frame) || size > static_cast<size_t>(INT32_MAX))
        return false;
    wmfAPI_Options options {};
    options.function = wmf_gd_function;
    options.malloc = WmfMalloc;
    options.realloc = WmfRealloc;
    options.free = WmfFree;
    // Nothing of the library's reaches the program's output; its failures
    // are its result codes.
    const unsigned long flags
        = WMF_OPT_FUNCTION | WMF_OPT_ALLOC | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    std::lock_guard lock(WmfLock());
    WmfSession session;
    if (wmf_api_create(&session.api, flags, &options) != wmf_E_None || !session.api)
        return false;
    // The library reads the bytes only; its memory reader takes them unconst.
    if (wmf_mem_open(session.api, const_cast<uint8_t*>(data), static_cast<long>(size)) != wmf_E_None)
        return false;
    session.open = true;
    // What the drawing covers, in the library's device units (points from
    // the window's origin).
    wmfD_Rect bbox {};
    if (wmf_scan(session.api, 0, &bbox) != wmf_E_None)
        return false;
    unsigned int pixelsWide = 0;
    unsigned int pixelsHigh = 0;
    if (wmf_display_size(session.api, &pixelsWide, &pixelsHigh, kWmfDpi, kWmfDpi) != wmf_E_None
        || !SizeFits(pixelsWide, pixelsHigh))
        return false;
    // A placeable file is drawn whole, its frame on the picture; without a
    // frame the picture is what the drawing covers. Either way the device
    // maps points to pixels near 96 to 72: a drawing a few points wide
    // stretched over a large frame makes the library's pens and fills
    // crawl for seconds.
    if (frame.placeable) {
        bbox.TL = { 0, 0 };
        bbox.BR = { static_cast<float>(frame.width * 72), static_cast<float>(frame.height * 72) };
    }
    const double spanX = static_cast<double>(bbox.BR.x) - bbox.TL.x;
    const double spanY = static_cast<double>(bbox.BR.y) - bbox.TL.y;
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || !(spanX > 0) || !(spanY > 0)
        || pixelsWide > spanX * kMaxPixelsPerPoint || pixelsHigh > spanY * kMaxPixelsPerPoint)
        return false;
    wmf_gd_t* device = WMF_GD_GetData(session.api);
    if (!(device->flags & WMF_GD_SUPPORTS_PNG))
        return false;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = WmfSink;
    device->bbox = bbox;
    device->width = pixelsWide;
    device->height = pixelsHigh;
    if (wmf_play(session.api, 0, &bbox) != wmf_E_None || png.empty()) {
        png.clear();
        return false;
    }
    return true;
}

} // namespace platform::pictures
