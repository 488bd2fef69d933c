#pragma once
// Small picture files of the types decoded without SDL2_image, written
// byte by byte: a wireless bitmap, a MNG of PNG images, a Windows metafile
// of filled rectangles.

#include "tools/pack/PackWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

using FileBytes = std::vector<uint8_t>;

// Rows of '#' (black, bit 0) and '.' (white, bit 1), all of one length.
inline FileBytes BuildWbmp(const std::vector<std::string>& rows)
{
    auto number = [](FileBytes& out, uint32_t v) {
        FileBytes groups;
        do {
            groups.insert(groups.begin(), static_cast<uint8_t>(v & 0x7F));
            v >>= 7;
        } while (v);
        for (size_t i = 0; i + 1 < groups.size(); ++i)
            groups[i] |= 0x80;
        out.insert(out.end(), groups.begin(), groups.end());
    };
    FileBytes out { 0, 0 };
    const uint32_t width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
    number(out, width);
    number(out, static_cast<uint32_t>(rows.size()));
    for (const std::string& row : rows) {
        FileBytes packed((width + 7) / 8, 0);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '.')
                packed[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void PutBe32(FileBytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// One chunk: length, type, data and the CRC of type and data.
inline void PutChunk(FileBytes& out, const char* type, const FileBytes& data)
{
    PutBe32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBe32(out, Crc32(out.data() + start, out.size() - start));
}

inline FileBytes Be32s(std::initializer_list<uint32_t> values)
{
    FileBytes out;
    for (uint32_t v : values)
        PutBe32(out, v);
    return out;
}

// A MNG of width x height at 100 ticks a second: a FRAM that gives every
// frame delayTicks, then each picture as an embedded PNG (its chunks after
// the signature). With repeatForever a TERM asks for the whole to repeat.
inline FileBytes BuildMng(int width, int height, const std::vector<engine::PictureData>& frames, uint32_t delayTicks,
    bool repeatForever = false)
{
    FileBytes out { 0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    PutChunk(out, "MHDR",
        Be32s({ static_cast<uint32_t>(width), static_cast<uint32_t>(height), 100, 0, 0, 0, 0 }));
    if (repeatForever) {
        FileBytes term { 3, 0 };
        FileBytes rest = Be32s({ 0, 0x7FFFFFFF });
        term.insert(term.end(), rest.begin(), rest.end());
        PutChunk(out, "TERM", term);
    }
    FileBytes fram { 1, 0, 2, 0, 0, 0 };
    PutBe32(fram, delayTicks);
    PutChunk(out, "FRAM", fram);
    for (const engine::PictureData& frame : frames) {
        FileBytes png = tools::EncodePng(frame);
        out.insert(out.end(), png.begin() + 8, png.end());
    }
    PutChunk(out, "MEND", {});
    return out;
}

struct WmfRect {
    int left, top, right, bottom;
    uint32_t colour; // 0x00BBGGRR
};

// A placeable metafile whose window is width x height units at unitsPerInch
// units an inch, with each rectangle filled in its colour and no outline.
inline FileBytes BuildWmf(int width, int height, int unitsPerInch, const std::vector<WmfRect>& rects)
{
    FileBytes out;
    auto w16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto w32 = [&](uint32_t v) {
        w16(static_cast<int>(v & 0xFFFF));
        w16(static_cast<int>(v >> 16));
    };
    w32(0x9AC6CDD7);
    w16(0);
    w16(0);
    w16(0);
    w16(width);
    w16(height);
    w16(unitsPerInch);
    w32(0);
    uint16_t checksum = 0;
    for (size_t i = 0; i < 20; i += 2)
        checksum ^= static_cast<uint16_t>(out[i] | out[i + 1] << 8);
    w16(checksum);
    const size_t header = out.size();
    w16(1);
    w16(9);
    w16(0x300);
    w32(0); // the file's size in words, below
    w16(2); // objects: a pen and a brush at a time
    w32(8); // the longest record in words
    w16(0);
    w32(5); // SETWINDOWORG
    w16(0x20B);
    w16(0);
    w16(0);
    w32(5); // SETWINDOWEXT
    w16(0x20C);
    w16(height);
    w16(width);
    w32(8); // CREATEPENINDIRECT: no pen
    w16(0x2FA);
    w16(5);
    w32(0);
    w32(0);
    w32(4); // SELECTOBJECT
    w16(0x12D);
    w16(0);
    for (const WmfRect& r : rects) {
        w32(7); // CREATEBRUSHINDIRECT: solid
        w16(0x2FC);
        w16(0);
        w32(r.colour);
        w16(0);
        w32(4); // SELECTOBJECT
        w16(0x12D);
        w16(1);
        w32(7); // RECTANGLE
        w16(0x41B);
        w16(r.bottom);
        w16(r.right);
        w16(r.top);
        w16(r.left);
        w32(4); // DELETEOBJECT
        w16(0x1F0);
        w16(1);
    }
    w32(3); // EOF
    w16(0);
    const uint32_t words = static_cast<uint32_t>((out.size() - header) / 2);
    for (int i = 0; i < 4; ++i)
        out[header + 6 + i] = static_cast<uint8_t>(words >> (8 * i));
    return out;
}

} // namespace enginetest
