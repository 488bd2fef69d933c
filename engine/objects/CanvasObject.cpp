/*
 * Keeps a drawable picture of its own: a single-frame BGRA buffer held in a PictureData record
 * that m_picture's description points at, filled by clears, pixels, lines, boxes, blitted pictures
 * and text from a shared TextRenderer. Create must run first, since most calls return at once
 * without a record. Every write either stores pixels whose alpha already follows the colour key,
 * or widens m_unkeyed, the box that KeyOutColour later passes to pixel::KeyOutPixels before
 * emptying it. Drawing steps end with MarkChanged, and many with Invalidate, so that the picture
 * is shown again.
 */
#include "engine/objects/CanvasObject.h"

#include "engine/text/FitCaption.h"
#include "engine/text/GbkCut.h"
#include "engine/text/TextRenderer.h"
#include "engine/objects/ObjectKinds.h"
#include "engine/modules/Blitters.h"
#include "engine/modules/PixelOps.h"
#include "engine/modules/Rasteriser.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace engine {

namespace {

// Draws with a shared renderer: its own style is put back afterwards.
class BorrowedStyle {
public:
    // Saves the renderer's current style and installs the canvas's one; the destructor puts the
    // saved style back, so the swap lasts exactly as long as this object's scope.
    BorrowedStyle(TextRenderer& renderer, const TextStyle& style)
        : m_renderer(renderer)
    {
        m_renderer.GetStyle(m_saved);
        m_renderer.SetStyle(style);
    }
    ~BorrowedStyle() { m_renderer.SetStyle(m_saved); }
    BorrowedStyle(const BorrowedStyle&) = delete;
    BorrowedStyle& operator=(const BorrowedStyle&) = delete;

private:
    // A reference, so the renderer must outlive this object.
    TextRenderer& m_renderer;
    TextStyle m_saved;
};

} // namespace

CanvasObject::~CanvasObject() = default;

int CanvasObject::GetKind() const
{
    return OBJKIND_CANVAS;
}

// Wraps pixels in a fresh one-frame record with no key, then points the picture description at the
// whole buffer, frame 0, keeping the description's other fields.
void CanvasObject::MakeRecord(int width, int height, std::vector<uint8_t> pixels)
{
    auto record = std::make_unique<PictureData>();
    record->serial = 1;
    // Only clamped sizes reach here: Create clamps to 0..0xffff and ResizeBuffer caps at 0xffff,
    // so the 16-bit casts do not wrap.
    record->frameWidth = static_cast<uint16_t>(width);
    record->frameHeight = static_cast<uint16_t>(height);
    record->pixels = std::move(pixels);
    record->colourKey = kNoColourKey;
    record->frameCount = 1;
    record->flags = kPictureColourKey | kPictureAlpha;
    record->framesPerRow = 1;

    PictureDesc desc = m_picture.GetDesc();
    desc.serial = 1;
    desc.record = record.get();
    desc.sourceX = 0;
    desc.sourceY = 0;
    desc.width = width;
    desc.height = height;
    desc.frame = 0;
    // Only the very first record clears the matte; a later rebuild keeps whatever matte was set.
    if (!m_record)
        desc.matteColour = kNoMatte;
    m_picture.SetDesc(desc);
    // The old record is freed here, after SetDesc has already switched the description to the new
    // one.
    m_record = std::move(record);
    m_bufferWidth = width;
    m_bufferHeight = height;
    // The new pixels have never been keyed, so the whole buffer joins the box the next
    // KeyOutColour looks at.
    MarkAllUnkeyed();
}

void CanvasObject::Create(int width, int height, uint32_t background, TextRenderer* renderer)
{
    width = std::clamp(width, 0, 0xffff);
    height = std::clamp(height, 0, 0xffff);
    m_background = background;
    m_renderer = renderer;
    // Default text style: pen colour 0, a font half the canvas height with an advance equal to the
    // size, weight 400, wrapping on and full alpha.
    m_style = TextStyle {};
    m_style.colour = 0;
    m_style.size = height / 2;
    m_style.fullAdvance = m_style.size;
    m_style.weight = 400;
    m_style.wrap = 1;
    m_style.alpha = 255;
    // A new record has no key, so a background of the key colour clears to
    // zero bytes, which the new buffer already holds.
    MakeRecord(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0));
    // The object takes the buffer's size, so one object pixel is one buffer pixel until something
    // scales it.
    ScaleTo(width, height);
    // The record MakeRecord just built has no key, so this compares the background with
    // kNoColourKey; on a match the zeroed buffer is left as it is and Clear's fill is skipped.
    if (GetColourKey() == m_background) {
        m_unkeyed = {};
        MarkChanged();
    } else {
        Clear();
    }
    Invalidate();
}

// Colours come in as 0x00BBGGRR, red in the low byte. For example 0x00102030 gives blue 0x10,
// green 0x20, red 0x30 and, unless it equals the key, the word 0xFF302010. A colour equal to the
// key gets alpha 0.
uint32_t CanvasObject::MakePixel(uint32_t colour, uint32_t key)
{
    const uint32_t blue = (colour >> 16) & 0xff;
    const uint32_t green = (colour >> 8) & 0xff;
    const uint32_t red = colour & 0xff;
    const uint32_t alpha = colour == key ? 0 : 255;
    // Bytes blue, green, red, alpha in memory (little-endian word).
    return blue | green << 8 | red << 16 | alpha << 24;
}

uint8_t* CanvasObject::PixelAt(int x, int y)
{
    // Rows are m_bufferWidth*4 bytes with no padding. The sum is taken in size_t so that 65535 by
    // 65535 does not overflow int. There is no range check, so callers clip first.
    return m_record->pixels.data() + (static_cast<size_t>(y) * m_bufferWidth + x) * 4;
}

uint32_t CanvasObject::GetColourKey() const
{
    return m_record ? m_record->colourKey : kNoColourKey;
}

void CanvasObject::Clear()
{
    if (!m_record)
        return;
    const uint32_t key = GetColourKey();
    // Every pixel Clear writes carries its final alpha from MakePixel, so the unkeyed box can be
    // emptied afterwards without a keying pass.
    if (key == m_background) {
        // A byte value, so that the fill is one memset.
        std::fill(m_record->pixels.begin(), m_record->pixels.end(), uint8_t { 0 });
    } else {
        const uint32_t pixel = MakePixel(m_background, key);
        for (size_t i = 0; i + 4 <= m_record->pixels.size(); i += 4)
            std::memcpy(m_record->pixels.data() + i, &pixel, 4);
    }
    m_unkeyed = {};
    MarkChanged();
}

// The range is half-open, so x1 and y1 themselves are not written, and it is clipped to the
// buffer; an empty or reversed range writes nothing. The pixels come from MakePixel, so m_unkeyed
// is left alone.
void CanvasObject::ClearRect(int x0, int y0, int x1, int y1)
{
    if (!m_record)
        return;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_bufferWidth);
    y1 = std::min(y1, m_bufferHeight);
    const uint32_t pixel = MakePixel(m_background, GetColourKey());
    for (int y = y0; y < y1; ++y) {
        uint8_t* at = PixelAt(x0, y);
        for (int x = x0; x < x1; ++x, at += 4)
            std::memcpy(at, &pixel, 4);
    }
    MarkChanged();
}

void CanvasObject::SetPixel(int x, int y, uint32_t colour)
{
    // Points outside the buffer are dropped silently. SetPixel neither marks the canvas changed
    // nor invalidates it; each loop that calls it does that once at its end.
    if (!m_record || !Inside(x, y))
        return;
    const uint32_t pixel = MakePixel(colour, GetColourKey());
    std::memcpy(PixelAt(x, y), &pixel, 4);
}

void CanvasObject::SetPixelAlpha(int x, int y, double alpha)
{
    if (!m_record || !Inside(x, y))
        return;
    // alpha runs from 0 to 1 and is truncated: 0.5 becomes 127 and 1.0 becomes 255. The colour
    // bytes stay, and the pixel joins the unkeyed box.
    PixelAt(x, y)[3] = static_cast<uint8_t>(static_cast<int>(alpha * 255));
    MarkUnkeyed(Rect { x, y, x + 1, y + 1 });
}

// Returns the colour in the same 0x00BBGGRR form MakePixel takes, with alpha dropped. A record
// must exist and x,y must lie inside the buffer.
uint32_t CanvasObject::GetPixel(int x, int y) const
{
    const uint8_t* p = m_record->pixels.data() + (static_cast<size_t>(y) * m_bufferWidth + x) * 4;
    return static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[0]) << 16;
}

uint8_t CanvasObject::GetPixelAlpha(int x, int y) const
{
    return m_record->pixels[(static_cast<size_t>(y) * m_bufferWidth + x) * 4 + 3];
}

void CanvasObject::DrawBorder(uint32_t colour, int thickness)
{
    if (!m_record)
        return;
    // Ring t lies t pixels in from every edge, so thickness 2 paints the outer two rows and
    // columns on all four sides.
    for (int t = 0; t < thickness; ++t) {
        for (int x = 0; x < m_bufferWidth; ++x) {
            SetPixel(x, t, colour);
            SetPixel(x, m_bufferHeight - 1 - t, colour);
        }
        for (int y = 0; y < m_bufferHeight; ++y) {
            SetPixel(t, y, colour);
            SetPixel(m_bufferWidth - 1 - t, y, colour);
        }
    }
    MarkChanged();
}

void CanvasObject::DrawDottedBorder(uint32_t colour)
{
    if (!m_record)
        return;
    // Every second pixel from the corner at 0,0; with an even width the right column's dots sit at
    // odd rows of the top and bottom edges.
    for (int x = 0; x < m_bufferWidth; x += 2) {
        SetPixel(x, 0, colour);
        SetPixel(x, m_bufferHeight - 1, colour);
    }
    for (int y = 0; y < m_bufferHeight; y += 2) {
        SetPixel(0, y, colour);
        SetPixel(m_bufferWidth - 1, y, colour);
    }
    MarkChanged();
}

void CanvasObject::DrawLine(int x0, int y0, int x1, int y1)
{
    if (!m_record)
        return;
    // Lines are drawn in the text pen colour. Straight lines include both ends; any other line
    // steps one pixel at a time along its longer axis from the smaller end, truncating the other
    // coordinate.
    const uint32_t pen = m_style.colour;
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            SetPixel(x0, y, pen);
    } else if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            SetPixel(x, y0, pen);
    } else if (std::abs(y0 - y1) < std::abs(x0 - x1)) {
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // For 0,0 to 4,2 the slope is 0.5 and k runs over 0 to 3, which sets pixels at y 0, 0, 1
        // and 1.
        const double slope = static_cast<double>(y1 - y0) / (x1 - x0);
        for (int k = 0; k < x1 - x0; ++k)
            SetPixel(x0 + k, static_cast<int>(y0 + k * slope), pen);
    } else {
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const double slope = static_cast<double>(x1 - x0) / (y1 - y0);
        for (int k = 0; k < y1 - y0; ++k)
            SetPixel(static_cast<int>(x0 + k * slope), y0 + k, pen);
    }
    MarkChanged();
    Invalidate();
}

// Puts the corners in order and clamps them to the last pixel, so the corners are inclusive. The
// result is true only when both spans are more than one pixel: 5,5 to 5,9 returns false.
bool CanvasObject::ClipCorners(int& x0, int& y0, int& x1, int& y1) const
{
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_bufferWidth - 1);
    y1 = std::min(y1, m_bufferHeight - 1);
    return x1 > x0 && y1 > y0;
}

void CanvasObject::DrawRect(int x0, int y0, int x1, int y1, bool filled)
{
    if (!m_record || !ClipCorners(x0, y0, x1, y1))
        return;
    const uint32_t pen = m_style.colour;
    // Filled fills every row between the corners; otherwise only the first and last rows are
    // filled and the rows between get just their two side pixels.
    for (int y = y0; y <= y1; ++y) {
        if (filled || y == y0 || y == y1) {
            for (int x = x0; x <= x1; ++x)
                SetPixel(x, y, pen);
        } else {
            SetPixel(x0, y, pen);
            SetPixel(x1, y, pen);
        }
    }
    MarkChanged();
    Invalidate();
}

void CanvasObject::DrawDottedRect(int x0, int y0, int x1, int y1)
{
    if (!m_record || !ClipCorners(x0, y0, x1, y1))
        return;
    const uint32_t pen = m_style.colour;
    // The dots start at the clipped corners and step by 2 along each side.
    for (int x = x0; x <= x1; x += 2) {
        SetPixel(x, y0, pen);
        SetPixel(x, y1, pen);
    }
    for (int y = y0; y <= y1; y += 2) {
        SetPixel(x0, y, pen);
        SetPixel(x1, y, pen);
    }
    MarkChanged();
    Invalidate();
}

void CanvasObject::InvertRect(int x0, int y0, int x1, int y1)
{
    if (!m_record || !ClipCorners(x0, y0, x1, y1))
        return;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            uint8_t* p = PixelAt(x, y);
            // Transparent pixels keep their bytes, so keyed-out areas stay keyed out.
            if (p[3] == 0)
                continue;
            p[0] = static_cast<uint8_t>(~p[0]);
            p[1] = static_cast<uint8_t>(~p[1]);
            p[2] = static_cast<uint8_t>(~p[2]);
        }
    }
    MarkUnkeyed(Rect { x0, y0, x1 + 1, y1 + 1 });
    // An inverted colour can now equal the key, so the box just inverted is keyed straight away.
    KeyOutColour();
}

// Widens m_unkeyed by r cut to the buffer; an r that lies wholly outside changes nothing.
void CanvasObject::MarkUnkeyed(const Rect& r)
{
    Rect inside;
    if (IntersectRect(inside, r, Rect { 0, 0, m_bufferWidth, m_bufferHeight }))
        GrowRect(m_unkeyed, inside);
}

void CanvasObject::KeyOutColour()
{
    if (!m_record)
        return;
    const uint32_t key = GetColourKey();
    const uint8_t blue = (key >> 16) & 0xff;
    const uint8_t green = (key >> 8) & 0xff;
    const uint8_t red = key & 0xff;
    // This runs after every picture drawn onto the canvas: only the part
    // written since the last keying is looked at, several pixels at a time.
    const uint32_t keyed = (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue;
    const Rect r = m_unkeyed;
    if (!IsRectEmpty(r)) {
        const size_t width = static_cast<size_t>(r.right - r.left);
        // A box the full width of the buffer is one contiguous run of rows, so one call covers it;
        // otherwise each row is a separate run of width pixels.
        if (width == static_cast<size_t>(m_bufferWidth)) {
            pixel::KeyOutPixels(PixelAt(0, r.top), width * static_cast<size_t>(r.bottom - r.top), keyed);
        } else {
            for (int y = r.top; y < r.bottom; ++y)
                pixel::KeyOutPixels(PixelAt(r.left, y), width, keyed);
        }
    }
    // The box is emptied, and the canvas is marked changed and invalidated, even when the box was
    // already empty.
    m_unkeyed = {};
    MarkChanged();
    Invalidate();
}

void CanvasObject::SetColourKey(uint32_t colour)
{
    if (!m_record)
        return;
    m_record->colourKey = colour;
    // Under a new key any pixel may now match, so the whole buffer is keyed again.
    MarkAllUnkeyed();
    KeyOutColour();
}

void CanvasObject::Tint(uint32_t colour, double amount)
{
    if (!m_record)
        return;
    // amount runs from 0 to 1. Each colour byte becomes (tint*k + pixel*(255-k)) >> 8; with amount
    // 1 a tint byte of 255 over a pixel of 0 gives 254.
    const uint32_t k = static_cast<uint32_t>(static_cast<int>(amount * 255));
    // Indexed in memory order, so tint[0] is the blue byte and tint[2] is the red byte.
    const uint32_t tint[3] = { (colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff };
    uint8_t* p = m_record->pixels.data();
    for (size_t i = 0; i + 4 <= m_record->pixels.size(); i += 4) {
        if (p[i + 3] == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            p[i + c] = static_cast<uint8_t>((tint[c] * k + p[i + c] * (255 - k)) >> 8);
    }
    // The new colours may match the key, but only the box is widened here; they are keyed out at
    // the next KeyOutColour, for instance after the next blit.
    MarkAllUnkeyed();
    MarkChanged();
}

void CanvasObject::Darken()
{
    if (!m_record)
        return;
    uint8_t* p = m_record->pixels.data();
    for (size_t i = 0; i + 4 <= m_record->pixels.size(); i += 4) {
        if (p[i + 3] == 0)
            continue;
        // Each colour byte is halved by a shift, so 255 becomes 127. Transparent pixels are
        // skipped.
        p[i] >>= 1;
        p[i + 1] >>= 1;
        p[i + 2] >>= 1;
    }
    MarkAllUnkeyed();
    MarkChanged();
}

void CanvasObject::MaskByPicture(const PictureDesc& desc)
{
    if (!m_record || !desc.record)
        return;
    const PictureData& mask = *desc.record;
    // Only a mask of exactly the buffer's size is applied. A palette mask without alpha bytes is
    // ignored, since there would be nothing to read.
    if (mask.frameWidth != m_bufferWidth || mask.frameHeight != m_bufferHeight)
        return;
    const bool palette = mask.flags & kPicturePalette;
    if (palette && !(mask.flags & kPictureAlpha))
        return;
    const size_t framePixels = static_cast<size_t>(m_bufferWidth) * m_bufferHeight;
    for (int y = 0; y < m_bufferHeight; ++y) {
        for (int x = 0; x < m_bufferWidth; ++x) {
            bool opaque = false;
            if (palette) {
                // Index bytes of every frame, then their alpha bytes.
                const size_t frames = std::max<size_t>(mask.frameCount, 1);
                // The alpha planes follow the index planes of every frame. With 2 frames of 10 by
                // 10, frame 1's pixel at 3,2 is byte 200 + 100 + 23 = 323.
                const size_t at = frames * framePixels + static_cast<size_t>(desc.frame) * framePixels
                    + static_cast<size_t>(y) * m_bufferWidth + x;
                opaque = at < mask.pixels.size() && mask.pixels[at] != 0;
            } else if (auto offset = PicturePixelOffset(mask, desc.frame, x, y)) {
                opaque = *offset + 3 < mask.pixels.size() && mask.pixels[*offset + 3] != 0;
            }
            // The mask only takes pixels away: where it is transparent, or its data runs short,
            // the canvas alpha becomes 0, and other pixels keep theirs.
            if (!opaque)
                PixelAt(x, y)[3] = 0;
        }
    }
    MarkChanged();
}

void CanvasObject::BlitPicture(const PictureDesc& desc, int x, int y, int width, int height, double angle,
    double opacity)
{
    if (!desc.record || !m_record)
        return;
    // A size of 0 means the whole canvas and a negative one means the picture's own size, applied
    // to width and height separately.
    if (width == 0)
        width = m_bufferWidth;
    else if (width < 0)
        width = desc.width;
    if (height == 0)
        height = m_bufferHeight;
    else if (height < 0)
        height = desc.height;

    DrawSurface surface;
    surface.pixels = m_record->pixels.data();
    surface.width = m_bufferWidth;
    surface.height = m_bufferHeight;
    surface.bytesPerPixel = 4;
    surface.colourKey = GetColourKey();
    DrawRequest request;
    request.angle = angle;
    // The draw is centred on the box, rounding up: a box of 100 by 50 at 0,0 has its centre at
    // 50,25 and a radius of half the diagonal, sqrt(2500+625), which truncates to 55.
    request.centreX = x + (width + 1) / 2;
    request.centreY = y + (height + 1) / 2;
    request.width = width;
    request.height = height;
    if (width > 0 && height > 0)
        request.radius = static_cast<int>(std::sqrt((width / 2.0) * (width / 2.0) + (height / 2.0) * (height / 2.0)));

    const PictureData& record = *desc.record;
    // For sheets with several frames per row the frame is cut into a temporary record and freed
    // after the draw; a single-column sheet is reached by moving down frame*frameHeight rows.
    if (record.framesPerRow > 1) {
        PictureData frame;
        if (!CutPictureFrame(frame, record, desc.frame))
            return;
        DrawPicture(surface, request, frame, desc.sourceX, desc.sourceY, desc.width, desc.height, opacity,
            desc.matteColour);
        FreePictureData(&frame);
    } else {
        DrawPicture(surface, request, record, desc.sourceX, desc.sourceY + desc.frame * record.frameHeight,
            desc.width, desc.height, opacity, desc.matteColour);
    }
    // Unturned, the picture lands in its box; a turned one is not followed.
    if (angle == 0.0)
        MarkUnkeyed(Rect { x, y, x + width, y + height });
    else
        MarkAllUnkeyed();
    KeyOutColour();
}

void CanvasObject::DrawVertical3(const PictureDesc& top, const PictureDesc& middle, const PictureDesc& bottom)
{
    const int a = top.height;
    const int b = bottom.height;
    // The object's height is used, not the buffer's. With a top of 10, a bottom of 10 and a height
    // of 50, the middle is stretched to 30 rows at y 10 and the bottom is drawn at y 40.
    const int h = static_cast<int>(GetHeight());
    if (a + b < h) {
        // A width of 0 makes every slice span the whole canvas.
        BlitPicture(top, 0, 0, 0, a, 0.0, 1.0);
        BlitPicture(middle, 0, a, 0, h - a - b, 0.0, 1.0);
        BlitPicture(bottom, 0, h - b, 0, b, 0.0, 1.0);
    } else {
        // Too short for all three: the top fills the upper half and the
        // bottom the rest, down to the object's bottom edge.
        const int k = h / 2;
        BlitPicture(top, 0, 0, 0, k, 0.0, 1.0);
        BlitPicture(bottom, 0, k, 0, h - k, 0.0, 1.0);
    }
}

void CanvasObject::DrawVerticalStretch(PictureDesc desc)
{
    if (!desc.record)
        return;
    // e is the cap plus half the drawn height, rounded up. When two caps fit, the first e source
    // rows go to the top, the source rows after them are stretched over the middle, and the last e
    // rows of the drawn height go to the bottom.
    const int e = desc.record->capHeight + (desc.height + 1) / 2;
    const int h = static_cast<int>(GetHeight());
    const int fullHeight = desc.height;
    const int sourceY = desc.sourceY;
    if (2 * e < h) {
        desc.height = e;
        BlitPicture(desc, 0, 0, 0, e, 0.0, 1.0);
        desc.sourceY = sourceY + e;
        // The middle slice's height is taken from the record's full frame height, not the
        // described height, and a non-positive height skips it.
        desc.height = desc.record->frameHeight - 2 * e;
        if (desc.height > 0)
            BlitPicture(desc, 0, e, 0, h - 2 * e, 0.0, 1.0);
        desc.sourceY = sourceY + fullHeight - e;
        desc.height = e;
        BlitPicture(desc, 0, h - e, 0, e, 0.0, 1.0);
    } else {
        // Too short for two caps: t rows, rounded up, come from the top of the source and r rows
        // from its end.
        const int t = (h + 1) / 2;
        const int r = h - t;
        desc.height = t;
        if (t > 0)
            BlitPicture(desc, 0, 0, 0, t, 0.0, 1.0);
        desc.sourceY = sourceY + fullHeight - r;
        desc.height = r;
        if (r > 0)
            BlitPicture(desc, 0, r, 0, r, 0.0, 1.0);
    }
}

void CanvasObject::DrawHorizontalStretch(PictureDesc desc)
{
    if (!desc.record)
        return;
    // The same three-part stretch as DrawVerticalStretch, along the width: caps of e columns, with
    // the middle taken from frameWidth.
    const int e = desc.record->capWidth + (desc.width + 1) / 2;
    const int w = static_cast<int>(GetWidth());
    const int fullWidth = desc.width;
    const int sourceX = desc.sourceX;
    if (2 * e < w) {
        desc.width = e;
        BlitPicture(desc, 0, 0, e, 0, 0.0, 1.0);
        desc.sourceX = sourceX + e;
        desc.width = desc.record->frameWidth - 2 * e;
        if (desc.width > 0)
            BlitPicture(desc, e, 0, w - 2 * e, 0, 0.0, 1.0);
        desc.sourceX = sourceX + fullWidth - e;
        desc.width = e;
        BlitPicture(desc, w - e, 0, e, 0, 0.0, 1.0);
    } else {
        const int t = (w + 1) / 2;
        const int r = w - t;
        desc.width = t;
        if (t > 0)
            BlitPicture(desc, 0, 0, t, 0, 0.0, 1.0);
        desc.sourceX = sourceX + fullWidth - r;
        desc.width = r;
        if (r > 0)
            BlitPicture(desc, r, 0, r, 0, 0.0, 1.0);
    }
}

// The pixels in a buffer with room for at least bytes, every page of it
// written: the same buffer where it has that room.
std::vector<uint8_t> CanvasObject::WithRoom(std::vector<uint8_t> pixels, size_t bytes)
{
    if (bytes <= pixels.capacity())
        return pixels;
    // Constructing grown with bytes zeroed elements writes all of its memory. Copying the old
    // pixels and then resizing down to their length keeps that capacity, since a shrinking resize
    // never releases memory.
    std::vector<uint8_t> grown(bytes);
    std::copy(pixels.begin(), pixels.end(), grown.begin());
    grown.resize(pixels.size());
    return grown;
}

void CanvasObject::ReserveBuffer(int width, int height)
{
    // Only the capacity grows; the size and the pixels stay, so a later ResizeBuffer up to this
    // size can grow in place.
    if (width < 1 || height < 1 || !m_record)
        return;
    const size_t bytes = static_cast<size_t>(std::min(width, 0xffff)) * std::min(height, 0xffff) * 4;
    if (bytes <= m_record->pixels.capacity())
        return;
    m_record->pixels = WithRoom(std::move(m_record->pixels), bytes);
    MarkChanged();
}

void CanvasObject::ResizeBuffer(int width, int height)
{
    if (width < 1 || height < 1 || !m_record)
        return;
    width = std::min(width, 0xffff);
    height = std::min(height, 0xffff);
    // A canvas laid out again at its own size, or narrower or shorter (a
    // list at each round's result, a text view making room for its scroll
    // bar), keeps its buffer: the same size copies every pixel as it is,
    // and a smaller one is resampled within it. A new buffer would be
    // memory the kernel backs page by page on the first writes. One that
    // grows is resampled within the room its buffer was given ahead
    // (ReserveBuffer), else in a new buffer.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> pixels;
    if (width == m_bufferWidth && height == m_bufferHeight) {
        pixels = std::move(m_record->pixels);
    } else if (width <= m_bufferWidth && height <= m_bufferHeight
        && ShrinkBgraNearestInPlace(m_record->pixels.data(), m_bufferWidth, m_bufferHeight, width, height)) {
        pixels = std::move(m_record->pixels);
    } else if (width >= m_bufferWidth && height >= m_bufferHeight) {
        pixels = WithRoom(std::move(m_record->pixels), bytes);
        pixels.resize(bytes);
        // If growing in place fails, the buffer is zeroed, which leaves the canvas transparent
        // rather than holding a partial resample.
        if (!GrowBgraNearestInPlace(pixels.data(), m_bufferWidth, m_bufferHeight, width, height))
            std::fill(pixels.begin(), pixels.end(), 0);
    } else {
        // Reached when one axis grows while the other shrinks, or when shrinking in place fails: a
        // fresh buffer is resampled from the old one.
        pixels = ResampleNearest(m_record->pixels.data(), m_bufferWidth, m_bufferHeight, 0, 0, m_bufferWidth,
            m_bufferHeight, width, height);
    }
    // Makes the length exactly width*height*4. After an in-place shrink this drops the bytes past
    // the new size while keeping the capacity.
    pixels.resize(bytes, 0);
    MakeRecord(width, height, std::move(pixels));
    m_picture.SetSize(width, height);
    MarkChanged();
    Invalidate();
}

void CanvasObject::FitToText(std::string_view text, int width)
{
    // The height the text needs at this width; both the object and the buffer take it, and it is 0
    // without a renderer.
    const int h = MeasureText(text, width);
    ScaleTo(width, h);
    ResizeBuffer(width, h);
}

void CanvasObject::SetPen(uint32_t colour, double alpha)
{
    m_style.colour = colour;
    // The alpha runs from 0 to 1 and is truncated to 0..255. Only the style changes; pixels
    // already drawn keep their colour.
    m_style.alpha = static_cast<int>(alpha * 255);
}

void CanvasObject::SetFont(int size, int weight, std::string_view face)
{
    m_style.size = size;
    m_style.fullAdvance = size;
    m_style.weight = weight;
    m_style.SetFace(face);
}

void CanvasObject::SetTextSpacing(int charSpacing, int rowSpacing)
{
    // A negative value leaves that spacing as it was.
    if (charSpacing >= 0)
        m_style.charSpacing = charSpacing;
    if (rowSpacing >= 0)
        m_style.rowSpacing = rowSpacing;
}

void CanvasObject::SetTextMargins(int left, int right)
{
    m_style.leftMargin = left;
    m_style.rightMargin = right;
}

void CanvasObject::DrawText(int x, int y, std::string_view text)
{
    if (!m_renderer || !m_record)
        return;
    // The renderer is shared, so it stays locked for the whole draw. The borrowed style's scope
    // closes before Unlock, so the renderer's own style is back before other users can reach it.
    m_renderer->Lock();
    {
        BorrowedStyle borrowed(*m_renderer, m_style);
        m_renderer->DrawText(m_record->pixels.data(), m_bufferWidth, m_bufferHeight, x, y, text);
        // Only the box the renderer reports as written joins the unkeyed box; keying waits for the
        // next KeyOutColour.
        MarkUnkeyed(m_renderer->WrittenBox());
    }
    m_renderer->Unlock();
    MarkChanged();
}

int CanvasObject::MeasureText(std::string_view text, int width)
{
    if (!m_renderer)
        return 0;
    // Measuring applies the canvas style without taking the lock, and the style is put back on
    // return.
    BorrowedStyle borrowed(*m_renderer, m_style);
    return m_renderer->MeasureHeight(width, text);
}

void CanvasObject::DrawTextCentred(int cx, int cy, std::string_view text)
{
    const int size = m_style.size;
    const int spacing = m_style.charSpacing;
    int width = 0;
    // Estimates the width: a GBK lead byte and its trail count size + 2*spacing, and a single byte
    // counts half the size rounded up plus spacing. At size 16, spacing 1, "ab" plus one wide
    // character gives 9+9+18 = 36, so drawing starts at cx-18.
    for (size_t i = 0; i < text.size(); ++i) {
        if (platform::Gbk::IsLeadByte(static_cast<uint8_t>(text[i]))) {
            width += size + 2 * spacing;
            ++i;
        } else {
            width += (size + 1) / 2 + spacing;
        }
    }
    DrawText(cx - width / 2, cy - size / 2, text);
}

void CanvasObject::DrawWrappedText(const char* text, int y)
{
    if (!text || !m_record)
        return;
    const std::string_view all(text);
    const int size = m_style.size;
    const int spacing = m_style.charSpacing;
    const int rowSpacing = m_style.rowSpacing;
    const int half = (size + 1) / 2;
    // Lines fill the room between the left margin and the right margin from the buffer's edge,
    // measured with DrawTextCentred's estimate, and each finished line is drawn centred on the
    // buffer.
    const int limit = m_bufferWidth - m_style.rightMargin;
    const int bufferHeight = m_bufferHeight;
    int pen = m_style.leftMargin;
    int cy = y + size / 2;
    std::string line;
    int lastWide = -1;
    size_t i = 0;
    while (i < all.size()) {
        // A lead byte in the last position has no trail byte, so it is counted as a single byte.
        const bool wide = platform::Gbk::IsLeadByte(static_cast<uint8_t>(all[i])) && i + 1 < all.size();
        const size_t length = wide ? 2 : 1;
        pen += wide ? size + 2 * spacing : half + spacing;
        if (pen <= limit) {
            if (all[i] == '<') {
                const size_t close = all.find('>', i + 1);
                // A tag the renderer accepts goes into the line whole, costing only the width
                // already added for its '<'; anything else is an ordinary character.
                if (close != std::string_view::npos && close - i <= kMaxTagBytes - 1 && m_renderer) {
                    // Asking whether it is a tag applies it: do that on a
                    // style that is put back.
                    BorrowedStyle borrowed(*m_renderer, m_style);
                    if (m_renderer->ParseTag(all.substr(i + 1, close - i - 1))) {
                        line.append(all.substr(i, close - i + 1));
                        i = close + 1;
                        continue;
                    }
                }
            }
            if (wide)
                lastWide = static_cast<int>(line.size());
            line.append(all.substr(i, length));
            i += length;
            continue;
        }
        // The line is full: draw it and start the next with this character.
        if (!line.empty()) {
            std::string copy = line;
            // The line is the last one when the row after it would not fit. Its tail becomes ".."
            // when the last double-byte character sits 2 or 4 bytes from the end, and "..."
            // otherwise, so the cut keeps that character whole.
            const bool lastLine = cy - size / 2 > bufferHeight - 2 * size - rowSpacing;
            if (lastLine && copy.size() >= 3) {
                const int fromEnd = static_cast<int>(copy.size()) - lastWide;
                if (lastWide >= 0 && (fromEnd == 2 || fromEnd == 4))
                    copy.replace(copy.size() - 2, 2, "..");
                else
                    copy.replace(copy.size() - 3, 3, "...");
            }
            DrawTextCentred(m_bufferWidth / 2, cy, copy);
        }
        line.clear();
        lastWide = -1;
        pen = m_style.leftMargin;
        cy += rowSpacing + size;
        // Drawing stops once the next row's top would pass the height less one font size; the text
        // still waiting is dropped.
        if (cy - size / 2 > bufferHeight - size)
            return;
        if (line.empty() && pen + (wide ? size + 2 * spacing : half + spacing) > limit) {
            // Not even one character fits a line: nothing more can be drawn.
            return;
        }
    }
    // The text that ran out before the line filled is drawn as the final row.
    if (!line.empty())
        DrawTextCentred(m_bufferWidth / 2, cy, line);
}

void CanvasObject::DrawFittedText(std::string_view text, int forcedSize, int paddingX, int paddingY)
{
    if (!m_record)
        return;
    // At most 255 bytes, never half a character.
    text = text.substr(0, GbkCutLength(text, kMaxFittedTextBytes));
    std::string copy(text);
    TextStyle style = m_style;
    // FitCaption works on a copy, setting the style and the position for the box. The fitted style
    // stays on the canvas, so later text uses it too, and the cut text itself is what gets drawn.
    const Point at = FitCaption(m_bufferWidth, m_bufferHeight, copy, style, paddingX, paddingY, forcedSize);
    m_style = style;
    DrawText(at.x, at.y, text);
}

PictureDesc* CanvasObject::GetPictureDesc(PictureDesc* out) const
{
    // With a null out, nothing is written and null is returned.
    if (out)
        *out = m_picture.GetDesc();
    return out;
}

uint8_t* CanvasObject::GetPixels()
{
    if (!m_record)
        return nullptr;
    // The caller may write anything.
    MarkAllUnkeyed();
    return m_record->pixels.data();
}

TextStyle* CanvasObject::GetTextStyle(TextStyle* out) const
{
    if (out)
        *out = m_style;
    return out;
}

} // namespace engine
