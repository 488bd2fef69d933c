#include "engine/objects/StaleCheck.h"

#include "engine/core/Geometry.h"
#include "engine/core/ObjectModule.h"
#include "engine/modules/GdiPaintModule.h"
#include "platform/Gbk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Draw order: layer, then z (one that is not a number at the back), then id.
struct Placed {
    uint32_t layer = 0;
    double z = 0;
    int id = 0;
    EngineObject* object = nullptr;
};

bool Behind(const Placed& a, const Placed& b)
{
    if (a.layer != b.layer)
        return a.layer < b.layer;
    if (a.z != b.z)
        return a.z < b.z;
    return a.id < b.id;
}

Placed PlaceOf(EngineObject& object, const ObjectGeometry& g)
{
    return Placed { g.layer, std::isnan(g.z) ? -HUGE_VAL : g.z, object.GetId(), &object };
}

// A name (GBK) as it can stand in a line of the record: in UTF-8, quoted,
// control bytes, quotes and backslashes escaped.
std::string Quoted(const std::string* name)
{
    if (!name)
        return "-";
    std::string out = "\"";
    for (const char c : platform::Gbk::ToUtf8(std::string_view(*name).substr(0, 80))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// At most this many areas are written out in full; the rest are counted.
constexpr size_t kWrittenRecords = 100;

} // namespace

std::unique_ptr<StaleCheck> StaleCheck::FromEnvironment()
{
    const char* path = std::getenv(kSwitch);
    if (!path || !*path)
        return nullptr;
    return std::make_unique<StaleCheck>(path);
}

StaleCheck::StaleCheck(const std::string& path)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
{
    if (m_fd < 0)
        WriteAll(2, std::string(kSwitch) + ": cannot open " + path + ": " + std::strerror(errno) + "\n");
}

StaleCheck::~StaleCheck()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StaleCheck::AfterFrame(ObjectModule& objects, GdiPaintModule& paint, uint32_t now)
{
    const uint64_t passes = objects.DrawnPasses();
    if (m_looked && passes == m_passes && !m_awaiting && now - m_lookedAt < kStillLookMs)
        return; // nothing drawn since the last look, and nothing to look at again yet
    m_looked = true;
    m_passes = passes;
    m_lookedAt = now;
    Look(objects, paint);
}

void StaleCheck::Look(ObjectModule& objects, GdiPaintModule& paint)
{
    ++m_looks;
    const int width = paint.GetWidth();
    const int height = paint.GetHeight();
    const std::span<const uint32_t> shown = paint.FinishedFrame();
    if (width <= 0 || height <= 0 || shown.size() != static_cast<size_t>(width) * height) {
        m_awaiting = false;
        return;
    }
    const int cols = (width + kTile - 1) / kTile;
    const int rows = (height + kTile - 1) / kTile;
    const size_t tiles = static_cast<size_t>(cols) * rows;
    if (width != m_width || height != m_height) {
        // A new frame size: whatever differed before was in another frame.
        m_width = width;
        m_height = height;
        m_differed.assign(tiles, 0);
        m_recorded.assign(tiles, 0);
        m_before.clear();
    }

    // Every registered object that draws, as it stands, in draw order.
    const Rect view = objects.GetViewRect();
    std::vector<Placed> placed;
    placed.reserve(objects.GetObjectCount());
    objects.ForEachObject([&](EngineObject& object) {
        const ObjectGeometry g = object.GetGeometry();
        Rect common;
        if (!g.shown || (g.flags & ObjectFlags::kHiddenByVisible) || !IntersectRect(common, ObjectBounds(g), view))
            return;
        if (object.GetPicture())
            placed.push_back(PlaceOf(object, g));
    });
    std::sort(placed.begin(), placed.end(), Behind);
    m_items.clear();
    m_items.reserve(placed.size());
    for (const Placed& p : placed) {
        DrawItem item;
        item.geometry = p.object->GetGeometry();
        item.geometry.x -= view.left;
        item.geometry.y -= view.top;
        item.picture = p.object->GetPicture();
        m_items.push_back(item);
    }
    // The reference of the look before is kept: a difference the next pass
    // drew away is not stale, even where the objects changed again since.
    std::swap(m_whole, m_before);
    paint.ComposeWhole(m_items, m_whole);
    if (m_whole.size() != shown.size()) {
        m_awaiting = false;
        return;
    }
    const bool haveBefore = m_before.size() == m_whole.size();

    // Which tiles differ (colours only: the frame is shown opaque).
    m_now.assign(tiles, 0);
    for (int y = 0; y < height; ++y) {
        const uint32_t* a = shown.data() + static_cast<size_t>(y) * width;
        const uint32_t* b = m_whole.data() + static_cast<size_t>(y) * width;
        for (int col = 0; col < cols; ++col) {
            uint8_t& tile = m_now[static_cast<size_t>(y / kTile) * cols + col];
            if (tile)
                continue;
            const int x0 = col * kTile;
            const int x1 = std::min(width, x0 + kTile);
            if (std::memcmp(a + x0, b + x0, static_cast<size_t>(x1 - x0) * 4) == 0)
                continue;
            for (int x = x0; x < x1; ++x) {
                if (((a[x] ^ b[x]) & 0xffffff) != 0) {
                    tile = 1;
                    break;
                }
            }
        }
    }

    // Stale: a tile that differed at the look before and still shows, in
    // some pixel, neither what the objects show now nor what they showed
    // then; written once while it keeps differing.
    auto stillStale = [&](size_t tile) {
        const int x0 = static_cast<int>(tile % cols) * kTile;
        const int y0 = static_cast<int>(tile / cols) * kTile;
        for (int y = y0; y < std::min(height, y0 + kTile); ++y) {
            const size_t row = static_cast<size_t>(y) * width;
            for (int x = x0; x < std::min(width, x0 + kTile); ++x) {
                const uint32_t p = shown[row + x];
                if (((p ^ m_whole[row + x]) & 0xffffff) != 0 && ((p ^ m_before[row + x]) & 0xffffff) != 0)
                    return true;
            }
        }
        return false;
    };
    std::vector<uint8_t> stale(tiles, 0);
    bool anyStale = false;
    m_awaiting = false;
    for (size_t i = 0; i < tiles; ++i) {
        if (m_now[i] && m_differed[i] && !m_recorded[i] && haveBefore && stillStale(i)) {
            stale[i] = 1;
            anyStale = true;
        }
        m_recorded[i] = m_now[i] && (m_recorded[i] || stale[i]);
        if (m_now[i] && !m_recorded[i])
            m_awaiting = true; // to be looked at again after the next frame
    }
    m_differed = m_now;
    if (!anyStale)
        return;

    // Each group of touching stale tiles is one area, cut to the pixels
    // that differ.
    std::vector<size_t> pending;
    for (size_t start = 0; start < tiles; ++start) {
        if (!stale[start])
            continue;
        stale[start] = 0;
        pending.assign(1, start);
        int c0 = cols, c1 = -1, r0 = rows, r1 = -1;
        while (!pending.empty()) {
            const size_t at = pending.back();
            pending.pop_back();
            const int col = static_cast<int>(at % cols);
            const int row = static_cast<int>(at / cols);
            c0 = std::min(c0, col);
            c1 = std::max(c1, col);
            r0 = std::min(r0, row);
            r1 = std::max(r1, row);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int c = col + dx;
                    const int r = row + dy;
                    if (c < 0 || r < 0 || c >= cols || r >= rows)
                        continue;
                    const size_t next = static_cast<size_t>(r) * cols + c;
                    if (stale[next]) {
                        stale[next] = 0;
                        pending.push_back(next);
                    }
                }
        }
        Rect box { c0 * kTile, r0 * kTile, std::min(width, (c1 + 1) * kTile), std::min(height, (r1 + 1) * kTile) };
        Rect area {};
        for (int y = box.top; y < box.bottom; ++y) {
            const uint32_t* a = shown.data() + static_cast<size_t>(y) * width;
            const uint32_t* b = m_whole.data() + static_cast<size_t>(y) * width;
            for (int x = box.left; x < box.right; ++x) {
                if (((a[x] ^ b[x]) & 0xffffff) != 0)
                    GrowRect(area, Rect { x, y, x + 1, y + 1 });
            }
        }
        Record(IsRectEmpty(area) ? box : area, objects);
    }
}

void StaleCheck::Record(const Rect& area, ObjectModule& objects)
{
    ++m_records;
    if (m_records > kWrittenRecords) {
        if (m_records == kWrittenRecords + 1)
            Write(std::string(kSwitch) + ": more stale areas follow; only the first ones are written\n");
        return;
    }
    // The area in the scene's coordinates, and every object with a picture
    // whose bounds meet it, shown or not, front first.
    const Rect view = objects.GetViewRect();
    const Rect scene { area.left + view.left, area.top + view.top, area.right + view.left, area.bottom + view.top };
    std::vector<Placed> there;
    objects.ForEachObject([&](EngineObject& object) {
        const ObjectGeometry g = object.GetGeometry();
        Rect common;
        if (object.GetPicture() && IntersectRect(common, ObjectBounds(g), scene))
            there.push_back(PlaceOf(object, g));
    });
    std::sort(there.begin(), there.end(), [](const Placed& a, const Placed& b) { return Behind(b, a); });

    char line[1024];
    std::snprintf(line, sizeof line,
        "%s: stale area %d,%d-%d,%d (%dx%d) in a %dx%d frame, pid %d, look %llu; objects there, front first:\n",
        kSwitch, area.left, area.top, area.right, area.bottom, area.right - area.left, area.bottom - area.top, m_width,
        m_height, static_cast<int>(::getpid()), static_cast<unsigned long long>(m_looks));
    std::string text = line;
    size_t listed = 0;
    for (const Placed& p : there) {
        if (listed++ == kListedObjects) {
            std::snprintf(line, sizeof line, "  and %zu more\n", there.size() - kListedObjects);
            text += line;
            break;
        }
        EngineObject& o = *p.object;
        const ObjectGeometry g = o.GetGeometry();
        const EngineObject* parent = o.GetParent();
        // The nearest named one above it says where it belongs.
        const EngineObject* named = parent;
        while (named && !named->GetName())
            named = named->GetParent();
        std::string within;
        if (named && named != parent)
            within = ", within " + std::to_string(named->GetId()) + " " + Quoted(named->GetName());
        std::snprintf(line, sizeof line,
            "  object %d %s kind %d, parent %d %s%s: centre %.1f,%.1f size %.1fx%.1f angle %g layer %u z %g "
            "opacity %g shown %d visible %d\n",
            o.GetId(), Quoted(o.GetName()).c_str(), o.GetKind(), parent ? parent->GetId() : 0,
            parent ? Quoted(parent->GetName()).c_str() : "-", within.c_str(), g.x, g.y, g.width, g.height, g.angle,
            g.layer, g.z, g.opacity, g.shown, (g.flags & ObjectFlags::kHiddenByVisible) ? 0 : 1);
        text += line;
    }
    if (there.empty())
        text += "  none (the background)\n";
    Write(text);
}

void StaleCheck::Write(const std::string& text)
{
    if (m_fd >= 0)
        WriteAll(m_fd, text);
    WriteAll(2, text);
}

} // namespace engine
