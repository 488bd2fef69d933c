#include "platform/PictureFormats.h"
#include "platform/Bytes.h"

#include <libmng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::pictures {

namespace {

constexpr uint8_t kMngSignature[8] = { 0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

// The most libmng may hold at once while it reads one file: its objects
// (each image the file defines, at up to 8 bytes a pixel), the canvas it
// draws on and its own state. A file whose images need more is refused by
// the library's own allocation failing.
constexpr size_t kMngMemoryBudget = size_t { 256 } << 20;
// The calls to resume the display that one file may take: every one shows
// a frame or waits, and the frames are limited by the pixel budget anyway.
constexpr int kMngMaxResumes = 1 << 16;

// What libmng has allocated on this thread and not freed. Its allocation
// callbacks carry no context of their own.
size_t& MngOutstanding()
{
    thread_local size_t outstanding = 0;
    return outstanding;
}

mng_ptr MNG_DECL MngAlloc(mng_size_t length)
{
    size_t& outstanding = MngOutstanding();
    if (length == 0 || length > kMngMemoryBudget - outstanding)
        return nullptr;
    void* block = std::calloc(1, length); // the library relies on zeroed blocks
    if (block)
        outstanding += length;
    return block;
}

void MNG_DECL MngFree(mng_ptr block, mng_size_t length)
{
    if (!block)
        return;
    size_t& outstanding = MngOutstanding();
    outstanding -= std::min(outstanding, static_cast<size_t>(length));
    std::free(block);
}

// The file as libmng reads it, with its frames as they are shown on a
// clock of its own: each wait the library asks for passes at once.
struct MngPlayback {
    std::vector<uint8_t> bytes;
    size_t readAt = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<uint8_t> canvas; // B, G, R, A rows
    uint32_t clock = 0;
    uint32_t wait = 0;
    bool waiting = false;
    bool drawn = false; // the canvas changed since the last frame was taken
    bool failed = false;
    DecodedImage* out = nullptr;
};

MngPlayback& Playback(mng_handle handle)
{
    return *static_cast<MngPlayback*>(mng_get_userdata(handle));
}

mng_bool MNG_DECL MngOpen(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL MngClose(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL MngRead(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p read)
{
    MngPlayback& p = Playback(handle);
    const size_t n = std::min<size_t>(length, p.bytes.size() - p.readAt);
    std::memcpy(buffer, p.bytes.data() + p.readAt, n);
    p.readAt += n;
    *read = static_cast<mng_uint32>(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL MngHeader(mng_handle handle, mng_uint32 width, mng_uint32 height)
{
    MngPlayback& p = Playback(handle);
    // The walk checked the header's size; a second header must not change it.
    if (width != p.width || height != p.height || !p.canvas.empty()) {
        p.failed = true;
        return MNG_FALSE;
    }
    p.canvas.assign(static_cast<size_t>(width) * height * 4, 0);
    return MNG_TRUE;
}

mng_ptr MNG_DECL MngCanvasLine(mng_handle handle, mng_uint32 line)
{
    MngPlayback& p = Playback(handle);
    if (p.canvas.empty() || line >= p.height)
        return nullptr;
    return p.canvas.data() + static_cast<size_t>(line) * p.width * 4;
}

mng_bool MNG_DECL MngRefresh(mng_handle handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    Playback(handle).drawn = true;
    return MNG_TRUE;
}

mng_uint32 MNG_DECL MngTicks(mng_handle handle) { return Playback(handle).clock; }

mng_bool MNG_DECL MngTimer(mng_handle handle, mng_uint32 ms)
{
    MngPlayback& p = Playback(handle);
    p.wait = ms;
    p.waiting = true;
    return MNG_TRUE;
}

// The canvas as it stands becomes a frame shown for delayMs; a wait with
// nothing drawn since the last frame lengthens that frame instead.
bool TakeMngFrame(MngPlayback& p, uint32_t delayMs)
{
    std::vector<ImageFrame>& frames = p.out->frames;
    if (!p.drawn) {
        if (!frames.empty())
            frames.back().delayMs += delayMs;
        return true;
    }
    if ((frames.size() + 1) * p.width * p.height > ImageDecoder::kMaxPixels)
        return false;
    ImageFrame frame;
    frame.pixels = p.canvas;
    frame.delayMs = delayMs;
    frames.push_back(std::move(frame));
    p.drawn = false;
    return true;
}

// Walks the chunks: the header first with a size the decoder takes, every
// chunk inside the file, every image the file defines (IHDR, JHDR, BASI)
// within the limits too, and the end chunk. The copy the library reads leaves out the TERM
// chunk, which asks for the whole to be repeated (for ever, often).
bool WalkMng(const uint8_t* data, size_t size, MngPlayback& p)
{
    if (size < 8 || std::memcmp(data, kMngSignature, 8) != 0)
        return false;
    p.bytes.assign(data, data + 8);
    size_t pos = 8;
    bool first = true;
    while (pos + 12 <= size) {
        const uint64_t length = LoadBe32(data + pos);
        if (length > size - pos - 12)
            return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = data + pos + 8;
        if (first) {
            if (std::memcmp(type, "MHDR", 4) != 0 || length < 8)
                return false;
            p.width = LoadBe32(body);
            p.height = LoadBe32(body + 4);
            if (!SizeFits(p.width, p.height))
                return false;
            first = false;
        } else if ((std::memcmp(type, "IHDR", 4) == 0 || std::memcmp(type, "JHDR", 4) == 0
                       || std::memcmp(type, "BASI", 4) == 0)
            && (length < 8 || !SizeFits(LoadBe32(body), LoadBe32(body + 4)))) {
            return false;
        }
        const size_t end = pos + 12 + static_cast<size_t>(length);
        if (std::memcmp(type, "TERM", 4) != 0)
            p.bytes.insert(p.bytes.end(), data + pos, data + end);
        if (std::memcmp(type, "MEND", 4) == 0)
            return true;
        pos = end;
    }
    return false; // cut off before its end
}

struct MngHandle {
    mng_handle handle = MNG_NULL;
    ~MngHandle()
    {
        if (handle)
            mng_cleanup(&handle);
    }
};

bool PlayMng(MngPlayback& p)
{
    MngHandle mng;
    mng.handle = mng_initialize(&p, MngAlloc, MngFree, MNG_NULL);
    if (!mng.handle)
        return false;
    if (mng_setcb_openstream(mng.handle, MngOpen) != MNG_NOERROR
        || mng_setcb_closestream(mng.handle, MngClose) != MNG_NOERROR
        || mng_setcb_readdata(mng.handle, MngRead) != MNG_NOERROR
        || mng_setcb_processheader(mng.handle, MngHeader) != MNG_NOERROR
        || mng_setcb_getcanvasline(mng.handle, MngCanvasLine) != MNG_NOERROR
        || mng_setcb_refresh(mng.handle, MngRefresh) != MNG_NOERROR
        || mng_setcb_gettickcount(mng.handle, MngTicks) != MNG_NOERROR
        || mng_setcb_settimer(mng.handle, MngTimer) != MNG_NOERROR
        || mng_set_canvasstyle(mng.handle, MNG_CANVAS_BGRA8) != MNG_NOERROR
        // A damaged chunk ends the reading, as it would for a PNG file.
        || mng_set_crcmode(mng.handle, MNG_CRC_INPUT_PRESENT | MNG_CRC_CRITICAL_ERROR | MNG_CRC_ANCILLARY_ERROR)
            != MNG_NOERROR)
        return false;
    mng_retcode result = mng_readdisplay(mng.handle);
    for (int resumes = 0; result == MNG_NEEDTIMERWAIT && p.waiting; ++resumes) {
        if (resumes == kMngMaxResumes || !TakeMngFrame(p, p.wait))
            return false;
        p.clock += p.wait;
        p.waiting = false;
        result = mng_display_resume(mng.handle);
    }
    if (result != MNG_NOERROR || p.failed || p.canvas.empty())
        return false;
    if (p.out->frames.empty())
        p.drawn = true; // a still picture: what the canvas holds
    if (!TakeMngFrame(p, 0))
        return false;
    // At the end of the file the library waits a token millisecond, not
    // the last frame's delay; the last frame stays as long as the one
    // before it, the delay the file had in force.
    std::vector<ImageFrame>& frames = p.out->frames;
    if (frames.size() >= 2)
        frames.back().delayMs = frames[frames.size() - 2].delayMs;
    return true;
}

} // namespace

bool DecodeMng(const uint8_t* data, size_t size, DecodedImage& out)
{
    out = DecodedImage {};
    MngPlayback p;
    p.out = &out;
    if (!WalkMng(data, size, p) || !PlayMng(p) || out.frames.empty()) {
        out = DecodedImage {};
        return false;
    }
    out.width = static_cast<int>(p.width);
    out.height = static_cast<int>(p.height);
    out.alphaValid = true;
    return true;
}

} // namespace platform::pictures
