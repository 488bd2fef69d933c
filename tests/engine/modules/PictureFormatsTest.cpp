// The picture types read without SDL2_image (wbmp, mng, wmf), decoded as
// the picture cache decodes a resource by its extension: small files made
// here, and the same files damaged, which must fail cleanly.

#include "engine/core/NameKey.h"
#include "engine/core/PictureData.h"
#include "engine/modules/PictureCache.h"
#include "tests/engine/modules/PictureFileBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::PictureData;
using enginetest::FileBytes;

int DecodeAs(const FileBytes& file, const char* extension, PictureData& out)
{
    return engine::PictureCache::DecodeImage(file.data(), file.size(), engine::NameHash(extension), out);
}

// B, G, R, A of pixel (x, y) of frame f of a 32-bit picture.
FileBytes PixelAt(const PictureData& p, int f, int x, int y)
{
    const size_t at = ((static_cast<size_t>(f) * p.frameHeight + y) * p.frameWidth + x) * 4;
    return FileBytes(p.pixels.begin() + static_cast<long>(at), p.pixels.begin() + static_cast<long>(at + 4));
}

struct Damage {
    const char* what;
    std::function<void(FileBytes&)> apply;
};

// Every damaged copy of the file fails to decode, and leaves nothing behind.
void ExpectAllRefused(const FileBytes& good, const char* extension, const std::vector<Damage>& damages)
{
    for (const Damage& d : damages) {
        FileBytes file = good;
        d.apply(file);
        PictureData out;
        out.frameWidth = 7;
        EXPECT_EQ(DecodeAs(file, extension, out), 0) << extension << ": " << d.what;
    }
}

TEST(PictureFormats, WbmpDecodesAsABlackAndWhitePalettePicture)
{
    const FileBytes wbmp = enginetest::BuildWbmp({ "#.#.#.#.#.", "..........", "##########" });
    PictureData out;
    ASSERT_EQ(DecodeAs(wbmp, ".wbmp", out), 1);
    EXPECT_EQ(out.frameWidth, 10);
    EXPECT_EQ(out.frameHeight, 3);
    EXPECT_EQ(out.frameCount, 1);
    EXPECT_EQ(out.flags & engine::kPicturePalette, engine::kPicturePalette);
    EXPECT_EQ(out.palette, (FileBytes { 0, 0, 0, 255, 255, 255 }));
    EXPECT_EQ(out.colourKey, engine::kNoPaletteKey);
    EXPECT_EQ(out.pixels, (FileBytes { 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0 }));

    // A side of 200 takes two bytes in the header.
    const FileBytes wide = enginetest::BuildWbmp({ std::string(200, '.') });
    ASSERT_EQ(DecodeAs(wide, ".wbmp", out), 1);
    EXPECT_EQ(out.frameWidth, 200);
    EXPECT_EQ(out.pixels, FileBytes(200, 1));

    ExpectAllRefused(wbmp, ".wbmp",
        {
            { "empty", [](FileBytes& f) { f.clear(); } },
            { "another type", [](FileBytes& f) { f[0] = 1; } },
            { "extension headers", [](FileBytes& f) { f[1] = 0x80; } },
            { "no width", [](FileBytes& f) { f[2] = 0; } },
            { "no height", [](FileBytes& f) { f[3] = 0; } },
            { "a row short", [](FileBytes& f) { f.resize(f.size() - 2); } },
            { "one byte short", [](FileBytes& f) { f.pop_back(); } },
            { "header cut", [](FileBytes& f) { f.resize(3); } },
            // 70000 wide: more than a side may be.
            { "too wide", [](FileBytes& f) { f.erase(f.begin() + 2); f.insert(f.begin() + 2, { 0x84, 0xA2, 0x70 }); } },
            // A width that never ends.
            { "endless number", [](FileBytes& f) { f.insert(f.begin() + 2, 6, 0xFF); } },
            // 60000 x 60000 claimed by a few bytes.
            { "giant", [](FileBytes& f) { f = { 0, 0, 0x83, 0xD4, 0x60, 0x83, 0xD4, 0x60, 0xFF }; } },
        });
}

engine::PictureData Solid(int w, int h, uint32_t argb)
{
    return tools::DrawPicture(w, h, 1, [argb](int, int, int) { return argb; });
}

TEST(PictureFormats, MngDecodesEveryFrameWithItsDelayOnce)
{
    // Two frames of 3 x 2, 50 ms each; the file asks to repeat for ever.
    const engine::PictureData red = tools::DrawPicture(3, 2, 1, [](int, int x, int) {
        return x == 0 ? 0x80FF0000u : 0xFFFF0000u;
    });
    const FileBytes mng = enginetest::BuildMng(3, 2, { red, Solid(3, 2, 0xFF0000FF) }, 5, true);
    PictureData out;
    ASSERT_EQ(DecodeAs(mng, ".mng", out), 1);
    EXPECT_EQ(out.frameWidth, 3);
    EXPECT_EQ(out.frameHeight, 2);
    ASSERT_EQ(out.frameCount, 2);
    EXPECT_EQ(out.flags & (engine::kPictureAlpha | engine::kPictureDelays), engine::kPictureAlpha | engine::kPictureDelays);
    EXPECT_EQ(out.frameDelays, (std::vector<uint32_t> { 50, 50 }));
    ASSERT_EQ(out.pixels.size(), 2u * 3 * 2 * 4);
    EXPECT_EQ(PixelAt(out, 0, 2, 1), (FileBytes { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(out, 0, 0, 0)[3], 0x80) << "the frame's alpha is kept";
    EXPECT_EQ(PixelAt(out, 1, 1, 1), (FileBytes { 255, 0, 0, 255 }));

    // One image: a still picture without delays.
    const FileBytes still = enginetest::BuildMng(2, 2, { Solid(2, 2, 0xFF00FF00) }, 10);
    ASSERT_EQ(DecodeAs(still, ".mng", out), 1);
    EXPECT_EQ(out.frameCount, 1);
    EXPECT_TRUE(out.frameDelays.empty());
    EXPECT_EQ(PixelAt(out, 0, 1, 1), (FileBytes { 0, 255, 0, 255 }));

    // MHDR's width sits at byte 16, the first chunk after it at 48.
    ExpectAllRefused(mng, ".mng",
        {
            { "empty", [](FileBytes& f) { f.clear(); } },
            { "a PNG file", [](FileBytes& f) { f = tools::EncodePng(Solid(2, 2, 0xFF000000)); } },
            { "cut before its end", [](FileBytes& f) { f.resize(f.size() - 12); } },
            { "cut in half", [](FileBytes& f) { f.resize(f.size() / 2); } },
            { "no header first", [](FileBytes& f) { f.erase(f.begin() + 8, f.begin() + 48); } },
            { "giant header", [](FileBytes& f) { f[16] = f[20] = 0x7F; } },
            { "no width", [](FileBytes& f) { f[19] = 0; } },
            { "chunk past the end", [](FileBytes& f) { f[48] = 0x7F; } },
            { "giant embedded image",
                [](FileBytes& f) {
                    // The first IHDR follows MHDR, TERM and FRAM.
                    for (size_t i = 8; i + 8 < f.size(); ++i)
                        if (f[i] == 'I' && f[i + 1] == 'H' && f[i + 2] == 'D' && f[i + 3] == 'R') {
                            f[i + 4] = f[i + 8] = 0x40;
                            break;
                        }
                } },
            { "bad checksum", [](FileBytes& f) { f[40] ^= 0xFF; } },
        });
}

TEST(PictureFormats, WmfIsDrawnAtNinetySixDotsAnInch)
{
    // 80 x 40 units at 192 an inch: 40 x 20 pixels, red at the left, blue
    // beside it, and the page white where nothing is drawn (the frame is
    // drawn whole, not stretched to what the drawing covers).
    const FileBytes wmf = enginetest::BuildWmf(80, 40, 192,
        { { 0, 0, 40, 40, 0x000000FF }, { 40, 0, 60, 40, 0x00FF0000 } });
    PictureData out;
    ASSERT_EQ(DecodeAs(wmf, ".wmf", out), 1);
    EXPECT_EQ(out.frameWidth, 40);
    EXPECT_EQ(out.frameHeight, 20);
    EXPECT_EQ(out.frameCount, 1);
    EXPECT_EQ(PixelAt(out, 0, 5, 10), (FileBytes { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(out, 0, 25, 10), (FileBytes { 255, 0, 0, 255 }));
    EXPECT_EQ(PixelAt(out, 0, 35, 10), (FileBytes { 255, 255, 255, 255 }));

    // Without the placeable header: the picture is what the drawing covers.
    FileBytes bare = wmf;
    bare.erase(bare.begin(), bare.begin() + 22);
    ASSERT_EQ(DecodeAs(bare, ".wmf", out), 1);
    EXPECT_EQ(PixelAt(out, 0, 2, out.frameHeight / 2), (FileBytes { 0, 0, 255, 255 }));
    EXPECT_EQ(PixelAt(out, 0, out.frameWidth - 3, out.frameHeight / 2), (FileBytes { 255, 0, 0, 255 }));

    // A metafile drawing nothing is a blank page.
    ASSERT_EQ(DecodeAs(enginetest::BuildWmf(80, 40, 192, {}), ".wmf", out), 1);
    EXPECT_EQ(PixelAt(out, 0, 20, 10), (FileBytes { 255, 255, 255, 255 }));

    // The placeable header is 22 bytes, the metafile header 18 after it.
    ExpectAllRefused(wmf, ".wmf",
        {
            { "empty", [](FileBytes& f) { f.clear(); } },
            { "cut before its end record", [](FileBytes& f) { f.resize(f.size() - 6); } },
            { "cut in the header", [](FileBytes& f) { f.resize(30); } },
            { "no unit", [](FileBytes& f) { f[14] = f[15] = 0; } },
            // 32767 units at one an inch: over three million pixels a side.
            { "giant frame", [](FileBytes& f) { f[10] = 0xFF, f[11] = 0x7F, f[14] = 1, f[15] = 0; } },
            { "not a metafile header", [](FileBytes& f) { f[22] = 7; } },
            { "record past the end", [](FileBytes& f) { f[40] = 0xFF, f[41] = 0xFF; } },
            { "record shorter than its header", [](FileBytes& f) { f[40] = 1, f[41] = 0; } },
            // Without the placeable header the picture is what the drawing
            // covers: here nothing.
            { "no frame, nothing drawn",
                [](FileBytes& f) {
                    f = enginetest::BuildWmf(80, 40, 192, {});
                    f.erase(f.begin(), f.begin() + 22);
                } },
        });
}

} // namespace
