#include "platform/PictureFormats.h"

namespace platform::pictures {

namespace {

// A multi-byte integer: seven bits a byte, high bit set on all but the
// last. At most four bytes (28 bits), far above any side the decoder takes.
bool ReadWbmpNumber(const uint8_t* data, size_t size, size_t& pos, uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= size)
            return false;
        const uint8_t byte = data[pos++];
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

bool DecodeWbmp(const uint8_t* data, size_t size, DecodedImage& out)
{
    out = DecodedImage {};
    size_t pos = 0;
    uint64_t type = 0;
    if (!ReadWbmpNumber(data, size, pos, type) || type != 0)
        return false;
    // The fixed header byte: type 0 has no extension headers.
    if (pos >= size || data[pos++] != 0)
        return false;
    uint64_t width = 0;
    uint64_t height = 0;
    if (!ReadWbmpNumber(data, size, pos, width) || !ReadWbmpNumber(data, size, pos, height)
        || !SizeFits(width, height))
        return false;
    const uint64_t stride = (width + 7) / 8;
    if (stride * height > size - pos)
        return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.indexed = true;
    out.palette = { 0, 0, 0, 255, 255, 255 };
    ImageFrame frame;
    frame.pixels.resize(width * height);
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = data + pos + y * stride;
        for (uint64_t x = 0; x < width; ++x)
            frame.pixels[y * width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    out.frames.push_back(std::move(frame));
    return true;
}

} // namespace platform::pictures
