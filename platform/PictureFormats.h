#pragma once
// The picture types ImageDecoder reads without SDL2_image: wbmp (our own
// reader), mng (libmng) and wmf (libwmf). Internal to the platform layer.
//
// Each reader walks the file's own structure first (sizes, lengths, the
// end marker) and refuses it before the library allocates anything for it.

#include "platform/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::pictures {

// The decoder's limits (ImageDecoder::kMaxSide, kMaxPixels), with the
// product taken wide.
inline bool SizeFits(uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= ImageDecoder::kMaxSide && height <= ImageDecoder::kMaxSide
        && width * height <= ImageDecoder::kMaxPixels;
}

// A type-0 wireless bitmap: one bit a pixel, 1 white. An indexed picture
// with a black and white palette.
bool DecodeWbmp(const uint8_t* data, size_t size, DecodedImage& out);

// A MNG animation, every frame it shows with the time it stays (a loop's
// frames once for each pass; the file's request to repeat the whole is left
// to whoever shows the picture). 32-bit frames with alpha.
bool DecodeMng(const uint8_t* data, size_t size, DecodedImage& out);

// A Windows metafile drawn at 96 dots an inch (the placeable header's
// size, else the one libwmf works out) on a white page, as a PNG file for
// the PNG reader.
bool RenderWmf(const uint8_t* data, size_t size, std::vector<uint8_t>& png);

} // namespace platform::pictures
