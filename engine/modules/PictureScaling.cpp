// Scaled copies of a source rectangle: nearest for indexed pictures, nearest
// or bilinear for 32-bit ones, and the nearest resampler of canvas buffers.

#include "engine/modules/Blitters.h"

#include "engine/modules/PixelOps.h"

#include <algorithm>
#include <cstring>

namespace engine {

using namespace pixel;

namespace {

// A rectangle that lies inside its buffer, and a destination size that is
// not absurd (a scaled copy is one allocation of destWidth x destHeight
// pixels).
constexpr long long kMaxScaledPixels = 1LL << 26;

bool ScaleArgsOk(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight, int destWidth, int destHeight)
{
    if (!source || destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    if (sourceX < 0 || sourceY < 0 || static_cast<long long>(sourceX) + sourceWidth > rowLength
        || static_cast<long long>(sourceY) + sourceHeight > rows)
        return false;
    return static_cast<long long>(destWidth) * destHeight <= kMaxScaledPixels;
}

// A new buffer is filled row by row with insert into reserved room, so each
// of its bytes is written once (sizing it first would zero it all).
std::vector<uint8_t> CopyRect(const uint8_t* source, int rowLength, int sourceX, int sourceY, int width, int height)
{
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(width) * height * 4);
    const size_t bytes = static_cast<size_t>(width) * 4;
    for (int i = 0; i < height; ++i) {
        const uint8_t* row = source + (static_cast<size_t>(sourceY + i) * rowLength + sourceX) * 4;
        out.insert(out.end(), row, row + bytes);
    }
    return out;
}

// ((source - 1) << shift) / (dest - 1), 0 when either is below 2.
int64_t Step(int sourceSize, int destSize, int shift)
{
    if (sourceSize < 2 || destSize < 2)
        return 0;
    return (static_cast<int64_t>(sourceSize - 1) << shift) / (destSize - 1);
}

} // namespace

std::vector<uint8_t> ScaleIndexedNearest(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, int destWidth, int destHeight, uint32_t pictureFlags)
{
    if (!ScaleArgsOk(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight))
        return {};
    const size_t bytes = (pictureFlags & kPictureAlpha) ? 2 : 1;
    const int64_t stepX = static_cast<int64_t>(sourceWidth) * 1024 / destWidth;
    const int64_t stepY = static_cast<int64_t>(sourceHeight) * 1024 / destHeight;
    std::vector<uint8_t> out(static_cast<size_t>(destWidth) * destHeight * bytes);
    uint8_t* d = out.data();
    for (int i = 0; i < destHeight; ++i) {
        const int64_t row = sourceY + std::min<int64_t>(i * stepY / 1024, sourceHeight - 1);
        const uint8_t* s = source + static_cast<size_t>(row) * rowLength * bytes;
        for (int j = 0; j < destWidth; ++j, d += bytes) {
            const int64_t col = sourceX + std::min<int64_t>(j * stepX / 1024, sourceWidth - 1);
            std::memcpy(d, s + static_cast<size_t>(col) * bytes, bytes);
        }
    }
    return out;
}

namespace {

// The nearest mapping of ScaleBgraNearest for the destination columns
// [left, right): destination pixel (j, i) takes source column
// (j x stepX + 512) >> 10 and row (i x stepY + 512) >> 10, each held inside
// the rectangle. The columns are worked out once, so a row is a gather
// through the table.
class NearestMap {
public:
    NearestMap(int rowLength, int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destWidth, int destHeight,
        int left, int right)
        : m_stride(static_cast<size_t>(rowLength) * 4)
        , m_sourceY(sourceY)
        , m_sourceHeight(sourceHeight)
        , m_stepY(Step(sourceHeight, destHeight, 10))
        , m_columns(static_cast<size_t>(right - left))
    {
        const int64_t stepX = Step(sourceWidth, destWidth, 10);
        for (size_t j = 0; j < m_columns.size(); ++j)
            m_columns[j] = static_cast<uint32_t>(
                sourceX + std::min<int64_t>(((left + static_cast<int64_t>(j)) * stepX + 512) >> 10, sourceWidth - 1));
    }

    int64_t SourceRow(int i) const { return m_sourceY + std::min<int64_t>((i * m_stepY + 512) >> 10, m_sourceHeight - 1); }

    void GatherRow(const uint8_t* source, int64_t row, uint8_t* d) const
    {
        const uint8_t* s = source + static_cast<size_t>(row) * m_stride;
        const uint32_t* table = m_columns.data();
        const size_t width = m_columns.size();
        size_t j = 0;
        for (; j + 4 <= width; j += 4, d += 16) {
            const uint32_t a = Load(s + static_cast<size_t>(table[j]) * 4);
            const uint32_t b = Load(s + static_cast<size_t>(table[j + 1]) * 4);
            const uint32_t c = Load(s + static_cast<size_t>(table[j + 2]) * 4);
            const uint32_t e = Load(s + static_cast<size_t>(table[j + 3]) * 4);
            Store(d, a);
            Store(d + 4, b);
            Store(d + 8, c);
            Store(d + 12, e);
        }
        for (; j < width; ++j, d += 4)
            Store(d, Load(s + static_cast<size_t>(table[j]) * 4));
    }

private:
    size_t m_stride;
    int m_sourceY;
    int m_sourceHeight;
    int64_t m_stepY;
    std::vector<uint32_t> m_columns;
};

} // namespace

bool ScaleBgraNearestPart(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight, int destWidth, int destHeight, const Rect& part, uint8_t* out)
{
    if (!out || !ScaleArgsOk(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight))
        return false;
    if (part.left < 0 || part.top < 0 || part.right > destWidth || part.bottom > destHeight || part.left >= part.right
        || part.top >= part.bottom)
        return false;
    const NearestMap map(rowLength, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight, part.left,
        part.right);
    const size_t destRow = static_cast<size_t>(part.right - part.left) * 4;
    uint8_t* d = out;
    int64_t previous = -1;
    for (int i = part.top; i < part.bottom; ++i, d += destRow) {
        const int64_t row = map.SourceRow(i);
        // Enlarging repeats source rows: the row just made is the same.
        if (row == previous)
            std::memcpy(d, d - destRow, destRow);
        else
            map.GatherRow(source, row, d);
        previous = row;
    }
    return true;
}

std::vector<uint8_t> ScaleBgraNearest(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, int destWidth, int destHeight)
{
    if (!ScaleArgsOk(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight))
        return {};
    if (sourceWidth == destWidth && sourceHeight == destHeight)
        return CopyRect(source, rowLength, sourceX, sourceY, destWidth, destHeight);
    // Rows are made in a row of scratch and appended (see CopyRect).
    const NearestMap map(rowLength, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight, 0, destWidth);
    const size_t destRow = static_cast<size_t>(destWidth) * 4;
    std::vector<uint8_t> row(destRow);
    std::vector<uint8_t> out;
    out.reserve(destRow * destHeight);
    int64_t previous = -1;
    for (int i = 0; i < destHeight; ++i) {
        const int64_t at = map.SourceRow(i);
        if (at != previous)
            map.GatherRow(source, at, row.data());
        previous = at;
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool ShrinkBgraNearestInPlace(uint8_t* pixels, int width, int height, int destWidth, int destHeight)
{
    if (destWidth > width || destHeight > height
        || !ScaleArgsOk(pixels, width, height, 0, 0, width, height, destWidth, destHeight))
        return false;
    // Shrinking, destination row i comes from source row i or one below it,
    // so the rows written before it (packed tighter than the source's) end
    // before the source row it needs begins; each row is gathered into
    // scratch first, as its own source row may start where it is written.
    const NearestMap map(width, 0, 0, width, height, destWidth, destHeight, 0, destWidth);
    const size_t destRow = static_cast<size_t>(destWidth) * 4;
    std::vector<uint8_t> row(destRow);
    for (int i = 0; i < destHeight; ++i) {
        map.GatherRow(pixels, map.SourceRow(i), row.data());
        std::memcpy(pixels + static_cast<size_t>(i) * destRow, row.data(), destRow);
    }
    return true;
}

bool GrowBgraNearestInPlace(uint8_t* pixels, int width, int height, int destWidth, int destHeight)
{
    if (destWidth < width || destHeight < height
        || !ScaleArgsOk(pixels, width, height, 0, 0, width, height, destWidth, destHeight))
        return false;
    // Growing, destination row i comes from source row i or one above it,
    // so walking up from the last row, the rows already written (packed
    // wider than the source's) begin after the source row each one needs
    // ends; each row is gathered into scratch first, as it may be written
    // over its own source row.
    const NearestMap map(width, 0, 0, width, height, destWidth, destHeight, 0, destWidth);
    const size_t destRow = static_cast<size_t>(destWidth) * 4;
    std::vector<uint8_t> row(destRow);
    for (int i = destHeight - 1; i >= 0; --i) {
        map.GatherRow(pixels, map.SourceRow(i), row.data());
        std::memcpy(pixels + static_cast<size_t>(i) * destRow, row.data(), destRow);
    }
    return true;
}

bool ScaleBgraNearestFits(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight, int destWidth, int destHeight)
{
    return ScaleArgsOk(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight);
}

std::vector<uint8_t> ScaleBgraBilinear(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, int destWidth, int destHeight)
{
    if (!ScaleArgsOk(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight))
        return {};
    if (sourceWidth == destWidth && sourceHeight == destHeight)
        return CopyRect(source, rowLength, sourceX, sourceY, destWidth, destHeight);
    // Border rows and columns take the pixel at the floor of the point
    // (inside the picture, so never clamped); the others mix the 2 x 2 block
    // there. Walked row by row with the sampling inlined.
    const int64_t stepX = Step(sourceWidth, destWidth, 16);
    const int64_t stepY = Step(sourceHeight, destHeight, 16);
    const size_t stride = static_cast<size_t>(rowLength) * 4;
    std::vector<uint8_t> out(static_cast<size_t>(destWidth) * destHeight * 4);
    uint8_t* d = out.data();
    for (int i = 0; i < destHeight; ++i) {
        const int64_t fy = i * stepY;
        const int64_t py = std::clamp<int64_t>(fy >> 16, 0, sourceHeight - 1);
        const bool rowBorder = py == 0 || py == sourceHeight - 1;
        const uint8_t* row = source + static_cast<size_t>(sourceY + py) * stride + static_cast<size_t>(sourceX) * 4;
        const uint32_t fy8 = static_cast<uint32_t>(fy >> 8) & 255;
        int64_t fx = 0;
        for (int j = 0; j < destWidth; ++j, d += 4, fx += stepX) {
            const int64_t px = std::min<int64_t>(fx >> 16, sourceWidth - 1);
            const uint8_t* s = row + static_cast<size_t>(px) * 4;
            if (rowBorder || px == 0 || px == sourceWidth - 1)
                std::memcpy(d, s, 4);
            else
                Store(d, MixBlock(s, s + stride, static_cast<uint32_t>(fx >> 8) & 255, fy8));
        }
    }
    return out;
}

std::vector<uint8_t> ResampleNearest(const uint8_t* source, int rowLength, int rows, int sourceX, int sourceY,
    int sourceWidth, int sourceHeight, int destWidth, int destHeight)
{
    return ScaleBgraNearest(source, rowLength, rows, sourceX, sourceY, sourceWidth, sourceHeight, destWidth, destHeight);
}

} // namespace engine
