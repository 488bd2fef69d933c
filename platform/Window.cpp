#include "platform/Window.h"

#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Gbk.h"
#include "platform/HandleSpace.h"
#include "platform/SdlKeys.h"
#include "platform/SdlVideo.h"
#include "platform/X11Window.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// A message sent from another thread, waiting for the loop to run it. The
// sender owns the record (on its stack) and waits until done is set.
struct SentRecord {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    intptr_t result = 0;
    // When the sender stops waiting: a record still queued then is never
    // handled, even if the sender's thread has not yet run to withdraw it.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool started = false; // the loop has taken it: it can no longer be withdrawn
    bool handled = false; // done by the window, not dropped with it
    bool done = false;
};

} // namespace

// What other threads may reach of a window: its queues, under the lock.
// The window pointer is read and cleared only on the user-interface thread.
struct Window::Shared {
    std::mutex lock;
    std::condition_variable sentDone;
    std::deque<Message> posted;
    std::deque<SentRecord*> sent;
    bool alive = true;
    Window* window = nullptr;
};

namespace {

std::mutex g_registryLock;
std::unordered_map<WindowHandle, std::shared_ptr<Window::Shared>> g_registry;

// The windows of the user-interface thread, in creation order.
std::vector<Window*> g_windows;

std::shared_ptr<Window::Shared> Find(WindowHandle handle)
{
    std::lock_guard lock(g_registryLock);
    auto it = g_registry.find(handle);
    return it == g_registry.end() ? nullptr : it->second;
}

bool TimeReached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

Rect Bounding(const Rect& a, const Rect& b)
{
    return Rect { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

int64_t AreaOf(const Rect& r) { return static_cast<int64_t>(r.Width()) * r.Height(); }

// Two parts are shown as one where the box holding both is hardly larger
// than what they cover (side by side, one nearly holding the other, a thin
// gap between them); two that only cross, or lie apart, stay two.
bool Joinable(const Rect& a, const Rect& b)
{
    const Rect overlap { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    const int64_t covered = AreaOf(a) + AreaOf(b) - (overlap.Empty() ? 0 : AreaOf(overlap));
    const int64_t waste = AreaOf(Bounding(a, b)) - covered;
    constexpr int64_t kSmallWaste = 1024;
    return waste <= kSmallWaste || waste * 4 <= covered;
}

// The parts of `area` that `cut` does not cover, at most four, added to out.
void AddOutside(const Rect& area, const Rect& cut, std::vector<Rect>& out)
{
    const Rect inside { std::max(area.left, cut.left), std::max(area.top, cut.top), std::min(area.right, cut.right),
        std::min(area.bottom, cut.bottom) };
    if (inside.Empty()) {
        out.push_back(area);
        return;
    }
    if (area.top < inside.top)
        out.push_back(Rect { area.left, area.top, area.right, inside.top });
    if (inside.bottom < area.bottom)
        out.push_back(Rect { area.left, inside.bottom, area.right, area.bottom });
    if (area.left < inside.left)
        out.push_back(Rect { area.left, inside.top, inside.left, inside.bottom });
    if (inside.right < area.right)
        out.push_back(Rect { inside.right, inside.top, area.right, inside.bottom });
}

bool Crosses(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Grows `area` by every part that `take` says it takes in, and by what the
// grown area takes in in turn, removing each from `parts`.
template<typename Take>
void TakeIn(std::vector<Rect>& parts, Rect& area, Take take)
{
    for (bool taken = true; taken;) {
        taken = false;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (take(*it, area)) {
                area = Bounding(*it, area);
                parts.erase(it);
                taken = true;
                break;
            }
        }
    }
}

// Adds the part to those waiting to be shown: joined with each it may join
// (and with what the joined part may join in turn), else cut to what the
// others do not already cover, so that no pixel is shown twice. Past `most`
// parts a piece joins the part it grows least, and that part takes in every
// other it then crosses. Each turn of the loop cuts a piece into smaller
// ones or places it, so the loop ends however the parts lie.
void JoinPaintArea(std::vector<Rect>& parts, Rect area, size_t most)
{
    TakeIn(parts, area, Joinable);
    // Pieces are taken in the order they were cut, the first one first.
    std::vector<Rect> waiting { area };
    for (size_t next = 0; next < waiting.size(); ++next) {
        const Rect piece = waiting[next];
        const auto crossed = std::find_if(parts.begin(), parts.end(), [&](const Rect& p) { return Crosses(p, piece); });
        if (crossed != parts.end()) {
            const Rect cut = *crossed;
            AddOutside(piece, cut, waiting);
            continue;
        }
        if (parts.size() < most) {
            parts.push_back(piece);
            continue;
        }
        auto least = parts.begin();
        int64_t leastGrowth = INT64_MAX;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            const int64_t growth = AreaOf(Bounding(*it, piece)) - AreaOf(*it);
            if (growth < leastGrowth) {
                leastGrowth = growth;
                least = it;
            }
        }
        Rect grown = Bounding(*least, piece);
        parts.erase(least);
        TakeIn(parts, grown, Crosses);
        parts.push_back(grown);
    }
}

// A list the loop's steps walk, kept from one turn to the next so that an
// idle turn allocates nothing. A handler may run a loop of its own (a modal
// box) inside a step: each nesting level takes a list of its own from the
// pool.
template <typename T>
class ScratchList {
public:
    ScratchList()
    {
        auto& pool = Pool();
        if (!pool.empty()) {
            m_items = std::move(pool.back());
            pool.pop_back();
        }
        m_items.clear();
    }
    ~ScratchList() { Pool().push_back(std::move(m_items)); }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<T>& Items() { return m_items; }

private:
    static std::vector<std::vector<T>>& Pool()
    {
        thread_local std::vector<std::vector<T>> pool;
        return pool;
    }
    std::vector<T> m_items;
};

// The handles of the thread's windows as the step begins: a handler may
// create or destroy windows while the step walks them.
struct WindowHandles : ScratchList<WindowHandle> {
    WindowHandles()
    {
        for (Window* w : g_windows)
            Items().push_back(w->Handle());
    }
};

Window* FindLocal(WindowHandle handle)
{
    for (Window* w : g_windows)
        if (w->Handle() == handle)
            return w;
    return nullptr;
}

} // namespace

Window::Window() = default;

Window::~Window() { Destroy(); }

void Window::SetEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }

void Window::SetMessageHandler(MessageHandler handler) { m_onMessage = std::move(handler); }

bool Window::Create(std::string_view title, int width, int height, uint32_t style)
{
    if (m_sdl || width <= 0 || height <= 0)
        return false;
    if (!SdlVideo::Acquire())
        return false;
    Uint32 flags = SDL_WINDOW_HIDDEN | ((style & kWindowResizable) ? SDL_WINDOW_RESIZABLE : 0)
        | ((style & kWindowBorderless) ? SDL_WINDOW_BORDERLESS : 0);
    std::string utf8 = Gbk::ToUtf8(title);
    m_sdl = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!m_sdl) {
        SDL_Log("platform: cannot create a window: %s", SDL_GetError());
        SdlVideo::Release();
        return false;
    }
    SdlVideo::NoteWindow(m_sdl);
    // The program cannot go on without it once another client destroys it.
    WatchMainWindow(SdlVideo::X11WindowOf(m_sdl));
    m_doubleClicks = (style & kWindowDoubleClicks) != 0;
    m_width = width;
    m_height = height;
    m_shared = std::make_shared<Shared>();
    m_shared->window = this;
    {
        std::lock_guard lock(g_registryLock);
        m_handle = HandleSpace::Desktop().Allocate();
        g_registry[m_handle] = m_shared;
    }
    g_windows.push_back(this);
    ApplyCursorState();
    EmitSize(kSizeRestored);
    return true;
}

void Window::Destroy()
{
    if (!m_sdl || m_destroying)
        return;
    m_destroying = true;
    auto shared = m_shared;
    WindowEvent destroy;
    destroy.message = kWmDestroy;
    if (m_onEvent) {
        EventHandler handler = m_onEvent;
        handler(destroy);
    }
    {
        std::lock_guard lock(g_registryLock);
        g_registry.erase(m_handle);
    }
    std::deque<Message> dropped;
    {
        std::lock_guard lock(shared->lock);
        shared->alive = false;
        shared->window = nullptr;
        dropped.swap(shared->posted);
        for (SentRecord* record : shared->sent) {
            record->result = 0;
            record->done = true;
        }
        shared->sent.clear();
    }
    shared->sentDone.notify_all();
    for (const Message& m : dropped)
        if (m.disposer)
            m.disposer(m);
    g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), this), g_windows.end());
    m_timers.clear();
    if (m_capture)
        SDL_CaptureMouse(SDL_FALSE);
    m_capture = false;
    // Destroyed by the program itself: its errors and the server's notice
    // of it end nothing.
    ForgetMainWindow(SdlVideo::X11WindowOf(m_sdl));
    SDL_DestroyWindow(m_sdl);
    m_sdl = nullptr;
    m_shared.reset();
    m_handle = 0;
    m_paintPending = false;
    m_paintAreas.clear();
    m_paintingAreas.clear();
    m_minimized = false;
    m_buttons = 0;
    m_keyMods = 0;
    m_clip.reset();
    m_destroying = false;
    SdlVideo::Release();
}

void Window::Show(ShowCommand command)
{
    if (!m_sdl)
        return;
    switch (command) {
    case ShowCommand::kShow:
        SDL_ShowWindow(m_sdl);
        break;
    case ShowCommand::kHide:
        SDL_HideWindow(m_sdl);
        break;
    case ShowCommand::kMinimize:
        SDL_MinimizeWindow(m_sdl);
        break;
    case ShowCommand::kRestore:
        SDL_RestoreWindow(m_sdl);
        break;
    case ShowCommand::kMaximize:
        SDL_MaximizeWindow(m_sdl);
        break;
    }
    InvalidateWhole();
}

bool Window::IsVisible() const { return m_sdl && (SDL_GetWindowFlags(m_sdl) & SDL_WINDOW_SHOWN); }

bool Window::IsMinimized() const
{
    return m_sdl && (m_minimized || (SDL_GetWindowFlags(m_sdl) & SDL_WINDOW_MINIMIZED));
}

void Window::SetTitle(std::string_view title)
{
    if (m_sdl)
        SDL_SetWindowTitle(m_sdl, Gbk::ToUtf8(title).c_str());
}

std::string Window::Title() const { return m_sdl ? Gbk::FromUtf8(SDL_GetWindowTitle(m_sdl)) : std::string(); }

bool Window::SetIcon(const uint8_t* pixels, int width, int height, int strideBytes)
{
    if (!m_sdl || !pixels || width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide
        || strideBytes < width * 4)
        return false;
    Icon icon;
    icon.width = width;
    icon.height = height;
    icon.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&icon.pixels[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * strideBytes,
            static_cast<size_t>(width) * 4);
    // ARGB8888 words are the bytes B, G, R, A on this little-endian machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), width, height, 32, width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    // Drivers without a window manager have nothing to set; the icon is
    // kept all the same.
    SDL_SetWindowIcon(m_sdl, surface);
    SDL_FreeSurface(surface);
    m_icon = std::move(icon);
    return true;
}

void Window::SetClientSize(int width, int height)
{
    if (!m_sdl || width <= 0 || height <= 0)
        return;
    SDL_SetWindowSize(m_sdl, width, height);
    // Drivers without a window manager report no size change; take the
    // size from the window itself so the size event is never lost.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_sdl, &w, &h);
    if (w != m_width || h != m_height) {
        m_width = w;
        m_height = h;
        // A new size may come with a new surface, cleared, at the old address.
        m_surfaceShown = false;
        InvalidateWhole();
        EmitSize(kSizeRestored);
    }
}

void Window::SetPosition(int x, int y)
{
    if (m_sdl)
        SDL_SetWindowPosition(m_sdl, x, y);
}

void Window::SetBounds(const Rect& screenRect)
{
    if (!m_sdl)
        return;
    SetPosition(screenRect.left, screenRect.top);
    SetClientSize(screenRect.Width(), screenRect.Height());
}

void Window::BringToFront()
{
    if (!m_sdl)
        return;
    ++m_broughtToFront;
    SDL_RaiseWindow(m_sdl);
}

Point Window::Position() const
{
    Point p;
    if (m_sdl)
        SDL_GetWindowPosition(m_sdl, &p.x, &p.y);
    return p;
}

Point Window::ClientToScreen(Point client) const
{
    Point origin = Position();
    return { client.x + origin.x, client.y + origin.y };
}

Point Window::ScreenToClient(Point screen) const
{
    Point origin = Position();
    return { screen.x - origin.x, screen.y - origin.y };
}

Rect Window::ScreenRect() const
{
    Point origin = Position();
    return { origin.x, origin.y, origin.x + m_width, origin.y + m_height };
}

bool Window::SetTimer(uint32_t timerId, uint32_t intervalMs, TimerCallback callback)
{
    if (!m_sdl || intervalMs == 0 || !callback)
        return false;
    uint32_t due = TickMs() + intervalMs;
    for (Timer& t : m_timers) {
        if (t.id == timerId) {
            t.interval = intervalMs;
            t.due = due;
            t.callback = std::move(callback);
            return true;
        }
    }
    m_timers.push_back({ timerId, intervalMs, due, std::move(callback) });
    return true;
}

bool Window::KillTimer(uint32_t timerId)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.id == timerId; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool Window::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, MessageDisposer disposer)
{
    return platform::PostMessage(m_handle, message, wParam, lParam, disposer);
}

intptr_t Window::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return platform::SendMessage(m_handle, message, wParam, lParam);
}

namespace {

// A new window surface (under X, shared memory) is faulted in by one call
// instead of a fault for each of its pages, which the first frame's copy
// would otherwise take one by one: at 1920 x 1080 about two thousand
// faults, tens of milliseconds on a virtual machine. Without the call
// (older kernels) the copy faults them in as before.
void FaultInSurface(const SDL_Surface& surface)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (page == 0 || (page & (page - 1)) != 0)
        return;
    const auto start = reinterpret_cast<uintptr_t>(surface.pixels);
    const uintptr_t end = start + static_cast<uintptr_t>(surface.pitch) * static_cast<uintptr_t>(surface.h);
    // Only the pages wholly inside the surface; the copy takes the others.
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t last = end & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)surface;
#endif
}

// A part asked to be shown often holds much that did not change: the
// paint reports the box of changes level with each other (the two side
// hands, far apart) as one band. Where the window surface still holds the
// last frame, the part is compared with it tile by tile, and only the runs
// of changed tiles are copied and handed to the window system, rows of
// equal runs joined. Tiles stop comparing at their first changed row, so a
// part that changed throughout costs little more than its copy.
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 16;
// Past this many pieces the window system's calls cost more than the
// pixels saved: the parts are handed over as they were asked for.
constexpr size_t kMostChangedPieces = 64;

bool TileChanged(const uint8_t* src, int srcStride, const uint8_t* dst, int dstStride, int width, int rows)
{
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(src + static_cast<size_t>(y) * srcStride, dst + static_cast<size_t>(y) * dstStride,
                static_cast<size_t>(width) * 4)
            != 0)
            return true;
    return false;
}

// The changed pieces of `part`, added to `out`; false past `most` pieces.
bool AddChangedPieces(const SDL_Rect& part, const uint8_t* pixels, int strideBytes, const SDL_Surface& surface,
    std::vector<SDL_Rect>& out, size_t most)
{
    const auto* surfacePixels = static_cast<const uint8_t*>(surface.pixels);
    // The runs of the tile row above, still open for the next to join.
    std::vector<size_t> open;
    std::vector<size_t> nowOpen;
    for (int y = part.y; y < part.y + part.h; y += kTileHeight) {
        const int rows = std::min(kTileHeight, part.y + part.h - y);
        nowOpen.clear();
        for (int x = part.x; x < part.x + part.w;) {
            const auto changed = [&](int tx) {
                const int w = std::min(kTileWidth, part.x + part.w - tx);
                return TileChanged(pixels + static_cast<size_t>(y) * strideBytes + static_cast<size_t>(tx) * 4,
                    strideBytes, surfacePixels + static_cast<size_t>(y) * surface.pitch + static_cast<size_t>(tx) * 4,
                    surface.pitch, w, rows);
            };
            if (!changed(x)) {
                x += kTileWidth;
                continue;
            }
            int end = std::min(x + kTileWidth, part.x + part.w);
            while (end < part.x + part.w && changed(end))
                end = std::min(end + kTileWidth, part.x + part.w);
            const SDL_Rect run { x, y, end - x, rows };
            auto above = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return out[i].x == run.x && out[i].w == run.w && out[i].y + out[i].h == run.y;
            });
            if (above != open.end()) {
                out[*above].h += rows;
                nowOpen.push_back(*above);
            } else {
                if (out.size() >= most)
                    return false;
                nowOpen.push_back(out.size());
                out.push_back(run);
            }
            x = end;
        }
        open.swap(nowOpen);
    }
    return true;
}

} // namespace

bool Window::Present(const uint8_t* pixels, int width, int height, int strideBytes, const Rect* area)
{
    const Rect whole { 0, 0, width, height };
    return Present(pixels, width, height, strideBytes, std::span<const Rect>(area ? area : &whole, 1));
}

bool Window::Present(const uint8_t* pixels, int width, int height, int strideBytes, std::span<const Rect> areas)
{
    m_presentedPixels = 0;
    if (!m_sdl || !pixels || width <= 0 || height <= 0 || strideBytes < width * 4)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(m_sdl);
    if (!surface)
        return false;
    const Rect shown { 0, 0, std::min(width, surface->w), std::min(height, surface->h) };
    std::vector<SDL_Rect> parts;
    parts.reserve(areas.size());
    bool whole = false;
    for (const Rect& area : areas) {
        const Rect r { std::max(shown.left, area.left), std::max(shown.top, area.top),
            std::min(shown.right, area.right), std::min(shown.bottom, area.bottom) };
        if (!r.Empty())
            parts.push_back(SDL_Rect { r.left, r.top, r.Width(), r.Height() });
        whole = whole || (r.left == 0 && r.top == 0 && r.right == surface->w && r.bottom == surface->h);
    }
    if (parts.empty())
        return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    // A surface made again for a new size may be given the same address.
    if (surface->pixels != m_surfacePixels || surface->w != m_surfaceWidth || surface->h != m_surfaceHeight) {
        m_surfacePixels = surface->pixels;
        m_surfaceWidth = surface->w;
        m_surfaceHeight = surface->h;
        m_surfaceShown = false;
        FaultInSurface(*surface);
    }
    // ARGB8888 words on a little-endian machine are the bytes B, G, R, A.
    // A window of 32-bit pixels (an X window of depth 24 holds them as
    // XRGB8888, its top byte padding) takes the rows as they are: SDL's
    // general conversion costs more than all the drawing of a frame.
    const uint32_t format = surface->format->format;
    const bool plainRows = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
    // Only what changed since the last frame, where the surface holds it
    // and the window shows it.
    if (plainRows && m_surfaceShown) {
        std::vector<SDL_Rect> changed;
        bool few = true;
        for (const SDL_Rect& part : parts)
            few = few && AddChangedPieces(part, pixels, strideBytes, *surface, changed, kMostChangedPieces);
        if (few)
            parts.swap(changed);
    }
    int converted = 0;
    for (const SDL_Rect& r : parts) {
        const uint8_t* src = pixels + static_cast<size_t>(r.y) * strideBytes + static_cast<size_t>(r.x) * 4;
        uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(r.y) * surface->pitch
            + static_cast<size_t>(r.x) * surface->format->BytesPerPixel;
        if (plainRows) {
            for (int y = 0; y < r.h; ++y)
                std::memcpy(dst + static_cast<size_t>(y) * surface->pitch, src + static_cast<size_t>(y) * strideBytes,
                    static_cast<size_t>(r.w) * 4);
        } else if (converted == 0) {
            converted = SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src, strideBytes, format, dst,
                surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (converted != 0)
        return false;
    if (parts.empty())
        return true;
    for (const SDL_Rect& r : parts)
        m_presentedPixels += static_cast<int64_t>(r.w) * r.h;
    if (SDL_UpdateWindowSurfaceRects(m_sdl, parts.data(), static_cast<int>(parts.size())) != 0)
        return false;
    m_surfaceShown = m_surfaceShown || whole;
    return true;
}

void Window::Invalidate()
{
    if (!m_sdl)
        return;
    InvalidateWhole();
}

void Window::Invalidate(const Rect& area)
{
    if (!m_sdl || area.Empty())
        return;
    if (!m_paintPending) {
        m_paintPending = true;
        m_paintWhole = false;
        m_paintAreas.clear();
    }
    if (m_paintWhole)
        return;
    JoinPaintArea(m_paintAreas, area, kMaxPaintAreas);
}

void Window::InvalidateWhole()
{
    m_paintPending = true;
    m_paintWhole = true;
}

bool Window::ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) const
{
    if (!m_sdl)
        return false;
    SDL_Surface* surface = SDL_GetWindowSurface(m_sdl);
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    int converted = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
        SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return converted == 0;
}

void Window::SetFocus()
{
    if (m_sdl)
        SDL_SetWindowInputFocus(m_sdl);
}

bool Window::HasFocus() const { return m_sdl && (SDL_GetWindowFlags(m_sdl) & SDL_WINDOW_INPUT_FOCUS); }

void Window::SetCapture()
{
    if (!m_sdl)
        return;
    m_capture = true;
    SDL_CaptureMouse(SDL_TRUE);
}

void Window::ReleaseCapture()
{
    if (!m_capture)
        return;
    m_capture = false;
    SDL_CaptureMouse(SDL_FALSE);
}

void Window::ClipCursor(std::optional<Rect> screenRect)
{
    if (!m_sdl)
        return;
    m_clip = screenRect;
    if (!screenRect) {
        SDL_SetWindowMouseRect(m_sdl, nullptr);
        return;
    }
    Point origin = Position();
    Rect r { std::max(0, screenRect->left - origin.x), std::max(0, screenRect->top - origin.y),
        std::min(m_width, screenRect->right - origin.x), std::min(m_height, screenRect->bottom - origin.y) };
    if (r.Empty()) {
        SDL_SetWindowMouseRect(m_sdl, nullptr);
        return;
    }
    SDL_Rect rect { r.left, r.top, r.Width(), r.Height() };
    SDL_SetWindowMouseRect(m_sdl, &rect);
}

void Window::SetImeRect(const Rect& client)
{
    if (!m_sdl)
        return;
    m_imeRect = client;
    SDL_Rect rect { client.left, client.top, std::max(1, client.Width()), std::max(1, client.Height()) };
    SDL_SetTextInputRect(&rect);
}

uint32_t Window::SdlWindowId() const { return m_sdl ? SDL_GetWindowID(m_sdl) : 0; }

bool Window::Emit(const WindowEvent& event)
{
    if (!m_onEvent)
        return true;
    auto shared = m_shared;
    // A copy: the handler may replace itself or destroy the window.
    EventHandler handler = m_onEvent;
    handler(event);
    return shared->window == this;
}

void Window::EmitSize(uint32_t kind)
{
    WindowEvent e;
    e.message = kWmSize;
    e.sizeKind = kind;
    if (kind != kSizeMinimized) {
        e.width = m_width;
        e.height = m_height;
    }
    Emit(e);
}

void Window::SetPoint(WindowEvent& event, int clientX, int clientY) const
{
    event.x = clientX;
    event.y = clientY;
    Point screen = ClientToScreen({ clientX, clientY });
    event.screenX = screen.x;
    event.screenY = screen.y;
}

uint32_t Window::MouseFlags() const
{
    SDL_Keymod mods = static_cast<SDL_Keymod>(SDL_GetModState() | m_keyMods);
    uint32_t flags = m_buttons;
    if (mods & KMOD_SHIFT)
        flags |= kMkShift;
    if (mods & KMOD_CTRL)
        flags |= kMkControl;
    return flags;
}

void Window::HandleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        // What the window shows may be lost: the next whole frame is handed
        // over whole, not only what changed since the last.
        m_surfaceShown = false;
        InvalidateWhole();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int w = event.window.data1;
        int h = event.window.data2;
        if (w <= 0 || h <= 0 || (w == m_width && h == m_height))
            break;
        m_width = w;
        m_height = h;
        // A new size may come with a new surface, cleared, at the old address.
        m_surfaceShown = false;
        InvalidateWhole();
        EmitSize((SDL_GetWindowFlags(m_sdl) & SDL_WINDOW_MAXIMIZED) ? kSizeMaximized : kSizeRestored);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        if (m_minimized)
            break;
        m_minimized = true;
        EmitSize(kSizeMinimized);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        m_minimized = false;
        InvalidateWhole();
        EmitSize(kSizeMaximized);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        m_minimized = false;
        InvalidateWhole();
        EmitSize(kSizeRestored);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: {
        WindowEvent e;
        e.message = kWmSetFocus;
        Emit(e);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        m_keyMods = 0;
        WindowEvent e;
        e.message = kWmKillFocus;
        Emit(e);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE: {
        WindowEvent e;
        e.message = kWmClose;
        Emit(e);
        break;
    }
    case SDL_WINDOWEVENT_LEAVE: {
        WindowEvent e;
        e.message = kWmMouseLeave;
        Emit(e);
        break;
    }
    default:
        break;
    }
}

void Window::EnableInput(bool enable)
{
    if (enable == m_inputEnabled)
        return;
    m_inputEnabled = enable;
    // Buttons pressed or let go meanwhile went unseen.
    m_buttons = 0;
}

void Window::HandleSdlEvent(const SDL_Event& event)
{
    if (!m_inputEnabled && event.type != SDL_WINDOWEVENT)
        return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event);
        break;
    case SDL_MOUSEMOTION: {
        WindowEvent cursor;
        cursor.message = kWmSetCursor;
        if (!Emit(cursor))
            return;
        WindowEvent e;
        e.message = kWmMouseMove;
        SetPoint(e, event.motion.x, event.motion.y);
        e.keyFlags = MouseFlags();
        Emit(e);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint32_t bit = 0;
        WindowEvent e;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            bit = kMkLButton;
            e.message = down ? kWmLButtonDown : kWmLButtonUp;
            // SDL numbers the presses of a run of clicks: the even ones
            // close a double click.
            if (down && m_doubleClicks && event.button.clicks >= 2 && event.button.clicks % 2 == 0)
                e.message = kWmLButtonDblClk;
            break;
        case SDL_BUTTON_RIGHT:
            bit = kMkRButton;
            e.message = down ? kWmRButtonDown : kWmRButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            bit = kMkMButton;
            e.message = down ? kWmMButtonDown : kWmMButtonUp;
            break;
        default:
            return;
        }
        if (down)
            m_buttons |= bit;
        else
            m_buttons &= ~bit;
        SetPoint(e, event.button.x, event.button.y);
        e.keyFlags = MouseFlags();
        Emit(e);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        WindowEvent e;
        e.message = kWmMouseWheel;
        SetPoint(e, event.wheel.mouseX, event.wheel.mouseY);
        e.wheelDelta = notches * kWheelDelta;
        e.keyFlags = MouseFlags();
        Emit(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        const SDL_Keysym& key = event.key.keysym;
        m_keyMods = key.mod;
        uint32_t vk = VirtualKeyFromSdl(key.sym, key.scancode);
        if (vk == 0)
            break;
        bool alt = (key.mod & KMOD_ALT) != 0 || vk == kVkMenu;
        WindowEvent e;
        // With Alt held (and for F10) the system reports system keys, which
        // the engine leaves alone.
        bool system = alt || vk == kVkF1 + 9;
        e.message = down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
        e.key = vk;
        e.repeat = 1;
        e.keyFlags = (IsExtendedKey(key.sym) ? kKfExtended : 0) | (alt ? kKfAltDown : 0);
        if (!down)
            e.keyFlags |= kKfUp | kKfRepeat;
        else if (event.key.repeat)
            e.keyFlags |= kKfRepeat;
        Emit(e);
        break;
    }
    case SDL_TEXTINPUT: {
        std::string gbk = Gbk::FromUtf8(event.text.text);
        for (char c : gbk) {
            WindowEvent e;
            e.message = kWmChar;
            e.key = static_cast<uint8_t>(c);
            e.repeat = 1;
            if (!Emit(e))
                return;
        }
        break;
    }
    default:
        break;
    }
}

bool Window::DispatchSdlEvent(const SDL_Event& event)
{
    uint32_t id = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    case SDL_SYSWMEVENT: SdlVideo::OnSystemEvent(event); return false;
    default: return false;
    }
    Window* target = nullptr;
    for (Window* w : g_windows)
        if (w->SdlWindowId() == id)
            target = w;
    // Keys and text typed with no window focused go to the first window.
    if (!target && id == 0 && !g_windows.empty()
        && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT))
        target = g_windows.front();
    if (!target)
        return false;
    target->HandleSdlEvent(event);
    return true;
}

bool Window::RunMessages()
{
    bool did = false;
    WindowHandles handles;
    for (WindowHandle handle : handles.Items()) {
        Window* w = FindLocal(handle);
        if (!w)
            continue;
        auto shared = w->m_shared;
        // Messages sent from other threads first, then what was posted
        // before this turn began (later posts wait for the next turn).
        for (;;) {
            SentRecord* record = nullptr;
            {
                std::lock_guard lock(shared->lock);
                if (!shared->alive || shared->sent.empty())
                    break;
                record = shared->sent.front();
                shared->sent.pop_front();
                if (record->deadline && std::chrono::steady_clock::now() >= *record->deadline) {
                    record->done = true; // late: dropped unhandled
                    record = nullptr;
                } else {
                    record->started = true;
                }
            }
            if (!record) {
                shared->sentDone.notify_all();
                continue;
            }
            intptr_t result = 0;
            if (shared->window && shared->window->m_onMessage) {
                auto handler = shared->window->m_onMessage;
                result = handler(record->message, record->wParam, record->lParam);
            }
            {
                std::lock_guard lock(shared->lock);
                record->result = result;
                record->handled = true;
                record->done = true;
            }
            shared->sentDone.notify_all();
            did = true;
        }
        size_t count = 0;
        {
            std::lock_guard lock(shared->lock);
            count = shared->posted.size();
        }
        for (size_t i = 0; i < count; ++i) {
            Message m;
            {
                std::lock_guard lock(shared->lock);
                if (!shared->alive || shared->posted.empty())
                    break;
                m = shared->posted.front();
                shared->posted.pop_front();
            }
            did = true;
            if (shared->window && shared->window->m_onMessage) {
                auto handler = shared->window->m_onMessage;
                handler(m.message, m.wParam, m.lParam);
            } else if (m.disposer) {
                m.disposer(m);
            }
        }
    }
    return did;
}

bool Window::RunTimers()
{
    bool did = false;
    WindowHandles handles;
    for (WindowHandle handle : handles.Items()) {
        Window* w = FindLocal(handle);
        if (!w)
            continue;
        ScratchList<uint32_t> dueIds;
        std::vector<uint32_t>& ids = dueIds.Items();
        for (const Timer& t : w->m_timers)
            ids.push_back(t.id);
        auto shared = w->m_shared;
        for (uint32_t id : ids) {
            if (shared->window != w)
                break;
            auto it = std::find_if(w->m_timers.begin(), w->m_timers.end(), [&](const Timer& t) { return t.id == id; });
            uint32_t now = TickMs();
            if (it == w->m_timers.end() || !TimeReached(now, it->due))
                continue;
            it->due += it->interval;
            if (TimeReached(now, it->due))
                it->due = now + it->interval; // fell behind: fire once, not once per missed interval
            TimerCallback callback = it->callback;
            callback(id);
            did = true;
        }
    }
    return did;
}

bool Window::RunPaints()
{
    bool did = false;
    WindowHandles handles;
    for (WindowHandle handle : handles.Items()) {
        Window* w = FindLocal(handle);
        if (!w || !w->m_paintPending)
            continue;
        w->m_paintPending = false;
        if (w->IsMinimized())
            continue;
        WindowEvent e;
        e.message = kWmPaint;
        if (w->m_paintWhole || w->m_paintAreas.empty())
            w->m_paintingAreas.assign(1, Rect { 0, 0, w->m_width, w->m_height });
        else
            w->m_paintingAreas.swap(w->m_paintAreas);
        w->m_paintAreas.clear();
        Rect area = w->m_paintingAreas.front();
        for (const Rect& part : w->m_paintingAreas)
            area = Bounding(area, part);
        e.x = area.left;
        e.y = area.top;
        e.width = area.Width();
        e.height = area.Height();
        if (w->Emit(e))
            w->m_paintingAreas.clear();
        did = true;
    }
    return did;
}

int Window::MsUntilNextTimer()
{
    int best = -1;
    uint32_t now = TickMs();
    for (Window* w : g_windows) {
        if (w->m_paintPending)
            return 0;
        for (const Timer& t : w->m_timers) {
            int left = TimeReached(now, t.due) ? 0 : static_cast<int>(t.due - now);
            if (best < 0 || left < best)
                best = left;
        }
    }
    return best;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, MessageDisposer disposer)
{
    auto shared = Find(window);
    if (!shared)
        return false;
    {
        std::lock_guard lock(shared->lock);
        if (!shared->alive)
            return false;
        shared->posted.push_back(Message { message, wParam, lParam, disposer });
    }
    SdlVideo::Wake();
    return true;
}

namespace {

// Sends from another thread: queues the record and waits for the loop,
// at most timeoutMs when one is given. False when the window went first or
// the message was withdrawn unhandled.
bool SendFromOtherThread(Window::Shared& shared, SentRecord& record)
{
    std::unique_lock lock(shared.lock);
    if (!shared.alive)
        return false;
    shared.sent.push_back(&record);
    lock.unlock();
    SdlVideo::Wake();
    lock.lock();
    if (record.deadline) {
        if (!shared.sentDone.wait_until(lock, *record.deadline, [&] { return record.done || record.started; })) {
            // Not taken yet: withdraw it, so the handler never reads a
            // record the caller is about to free.
            auto it = std::find(shared.sent.begin(), shared.sent.end(), &record);
            if (it != shared.sent.end())
                shared.sent.erase(it);
            return false;
        }
    }
    // Taken (or no time-out): its lParam may point into the caller's memory,
    // so wait for the handler to finish.
    shared.sentDone.wait(lock, [&] { return record.done; });
    return record.handled;
}

} // namespace

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = 0;
    SendMessageTimeout(window, message, wParam, lParam, std::nullopt, &result);
    return result;
}

bool SendMessageTimeout(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
    std::optional<uint32_t> timeoutMs, intptr_t* result)
{
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeoutMs)
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(*timeoutMs);
    return SendMessageUntil(window, message, wParam, lParam, deadline, result);
}

bool SendMessageUntil(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
    std::optional<std::chrono::steady_clock::time_point> deadline, intptr_t* result)
{
    if (result)
        *result = 0;
    auto shared = Find(window);
    if (!shared)
        return false;
    if (SdlVideo::ActiveOnThisThread()) {
        Window* w = shared->window;
        if (!w || !w->m_onMessage)
            return w != nullptr;
        auto handler = w->m_onMessage;
        const intptr_t value = handler(message, wParam, lParam);
        if (result)
            *result = value;
        return true;
    }
    SentRecord record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.deadline = deadline;
    if (!SendFromOtherThread(*shared, record))
        return false;
    if (result)
        *result = record.result;
    return true;
}

bool IsWindow(WindowHandle window) { return Find(window) != nullptr; }

namespace {

Rect FromSdl(const SDL_Rect& r) { return { r.x, r.y, r.x + r.w, r.y + r.h }; }

} // namespace

Rect DesktopRect()
{
    SDL_Rect r {};
    if (!SdlVideo::ActiveOnThisThread() || SDL_GetDisplayBounds(0, &r) != 0)
        return {};
    return FromSdl(r);
}

Rect WorkAreaRect()
{
    SDL_Rect r {};
    if (!SdlVideo::ActiveOnThisThread() || SDL_GetDisplayUsableBounds(0, &r) != 0)
        return {};
    return FromSdl(r);
}

} // namespace platform
