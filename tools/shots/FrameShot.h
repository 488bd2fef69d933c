#pragma once
// What the visual-check programs share beyond the test host: their command
// line, opening and showing the host window, pictures drawn in code,
// running the engine until a scene is there and drawn (within a limit, not
// for a time) and failing when the engine left a stale area on the screen,
// saving the paint module's finished frame as a
// PNG, and checking that a saved frame is there, of the right size and not
// blank. Header-only, for the programs that link the test host and
// SDL2_image.

#include "engine/objects/DrawingObjectModule.h"
#include "engine/objects/EnginePaintModule.h"
#include "engine/objects/RectObject.h"
#include "platform/MessageLoop.h"
#include "tools/testhost/TestHost.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The root object the programs hang their scene on.
class ShotRoot : public engine::RectObject { };

// Registers a new object of type T under root and returns it.
template <typename T>
T* Register(engine::GameObject& root)
{
    return static_cast<T*>(root.RegisterObject(std::make_unique<T>()));
}

// "program [--check] <out.png>"; false (with the usage written) when no
// output file is named.
struct ShotArgs {
    bool check = false;
    const char* out = nullptr;
};

// The host window's stale-drawing check (KBZN_STALE_CHECK) is on in every
// program: a place the engine left showing what its objects no longer show
// spoils the picture. Unless the caller named the file, its records go to
// <out>.stale.txt (emptied first) as well as to standard error.
inline void TurnOnStaleCheck(const char* out)
{
    if (const char* named = std::getenv("KBZN_STALE_CHECK"); named && *named)
        return;
    const std::string path = std::string(out) + ".stale.txt";
    std::remove(path.c_str());
    setenv("KBZN_STALE_CHECK", path.c_str(), 1);
}

inline bool ParseShotArgs(const char* program, int argc, char** argv, ShotArgs& args)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            args.check = true;
        else
            args.out = argv[i];
    }
    if (!args.out) {
        std::fprintf(stderr, "usage: %s [--check] <out.png>\n", program);
        return false;
    }
    TurnOnStaleCheck(args.out);
    return true;
}

// The output path with suffix put before its extension ("shot.png" and
// "-2" give "shot-2.png"), for programs that save several pictures.
inline std::string SuffixedPath(std::string path, std::string_view suffix)
{
    const size_t dot = path.rfind('.');
    path.insert(dot == std::string::npos ? path.size() : dot, suffix);
    return path;
}

// Creates, starts and shows the host window with root; its paint module,
// or null with a message when any step fails.
inline engine::EnginePaintModule* OpenShotWindow(const char* program, TestHost& host, std::string_view title,
    int width, int height, std::unique_ptr<engine::RectObject> root)
{
    if (!host.Create(title, width, height)) {
        std::fprintf(stderr, "%s: no window (%s)\n", program, SDL_GetError());
        return nullptr;
    }
    if (!host.Init(std::move(root))) {
        std::fprintf(stderr, "%s: the frame timer did not start\n", program);
        return nullptr;
    }
    host.GetWindow().Show(platform::ShowCommand::kShow);
    engine::EnginePaintModule* paint = host.Paint();
    if (!paint)
        std::fprintf(stderr, "%s: no paint module\n", program);
    return paint;
}

inline uint32_t Bgra(int r, int g, int b, int a = 255)
{
    return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16
        | static_cast<uint32_t>(a) << 24;
}

using Shade = uint32_t (*)(int x, int y, int w, int h, int frame);

// Frames of an animated picture show this long each.
inline constexpr uint32_t kShotFrameDelayMs = 150;

// A picture of one or more frames (one below the other) built in memory and
// filed in the paint module's cache.
inline engine::PictureDesc AddPicture(TestHost& host, const char* name, int w, int h, Shade shade, int frames = 1)
{
    return host.AddPicture(name, w, h, frames, kShotFrameDelayMs,
        [&](int frame, int x, int y) { return shade(x, y, w, h, frame); });
}

// The green table felt behind every scene.
inline uint32_t Felt(int x, int y, int w, int h, int)
{
    const int d = (x * 40 / w) + (y * 30 / h);
    return Bgra(10, 70 + d, 40 + d / 2);
}

// The programs' limits on how long they wait for a scene, scaled like the
// tests' by KBZN_TEST_TIMEOUT_SCALE (a positive number; anything else counts
// as 1) for sanitizers and busy machines. A limit, not a timing: the waits
// end as soon as what they wait for is there.
inline uint32_t ShotLimitMs(uint32_t ms)
{
    double scale = 1.0;
    if (const char* text = std::getenv("KBZN_TEST_TIMEOUT_SCALE")) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end != text && *end == '\0' && std::isfinite(value) && value > 0.0)
            scale = value;
    }
    const double scaled = std::ceil(ms * scale);
    return scaled < 1.0 ? 1u : scaled > 86'400'000.0 ? 86'400'000u : static_cast<uint32_t>(scaled);
}

// How long a program waits for its scene before it gives up.
inline constexpr uint32_t kShotLimitMs = 120'000;

// Whether the engine has drawn everything it has to show: no message waits
// for a module, nothing waits to be drawn, no module's turn is due now, and
// the stale-drawing check has no place to look at again.
inline bool EngineDrawn(TestHost& host)
{
    engine::DrawingObjectModule* objects = host.Objects();
    return objects && objects->DirtyRects().empty() && host.GetCore().MsUntilNextFrame() > 0
        && !host.StaleCheckWaiting();
}

// Runs the thread's message loop (and so the engine's frames) until ready()
// holds and the engine has drawn what it shows. When the limit passes
// first: false, with what was still awaited on stderr; false too once the
// stale-drawing check has written an area.
template <typename Ready>
bool PumpUntil(const char* program, TestHost& host, const char* awaited, Ready ready,
    uint32_t limitMs = kShotLimitMs)
{
    const uint32_t limit = ShotLimitMs(limitMs);
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        if (const size_t stale = host.StaleAreas()) {
            std::fprintf(stderr, "%s: the engine left %zu stale area(s) on the screen (written above)\n", program,
                stale);
            return false;
        }
        const bool isReady = ready();
        if (isReady && EngineDrawn(host))
            return true;
        if (SDL_GetTicks() - start >= limit) {
            std::fprintf(stderr, "%s: after %u ms still waiting for %s%s\n", program, limit, awaited,
                isReady ? " to be drawn" : "");
            return false;
        }
        platform::MessageLoop::PumpOnce(5);
    }
}

// Until the engine has drawn what it shows (the scene built so far).
inline bool PumpUntilDrawn(const char* program, TestHost& host, uint32_t limitMs = kShotLimitMs)
{
    return PumpUntil(program, host, "the scene", [] { return true; }, limitMs);
}

// Until every timed action (a fade, a move, a count) has run to its end and
// the result is drawn. Not for scenes with actions that never end.
inline bool PumpUntilActionsEnd(const char* program, TestHost& host, uint32_t limitMs = kShotLimitMs)
{
    return PumpUntil(program, host, "the scene's animations to end",
        [&host] {
            engine::DrawingObjectModule* objects = host.Objects();
            return objects && objects->GetLiveActionCount() == 0;
        },
        limitMs);
}

inline bool SaveFramePng(const engine::GdiPaintModule& paint, const char* path)
{
    const std::span<const uint32_t> frame = paint.FinishedFrame();
    std::vector<uint32_t> pixels(frame.begin(), frame.end());
    for (uint32_t& p : pixels)
        p |= 0xff000000u; // the frame is shown opaque
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), paint.GetWidth(), paint.GetHeight(), 32,
        paint.GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return false;
    const bool ok = IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

// The file reads back at width x height with at least 32 colours; program
// names the caller in its messages.
inline bool CheckFramePng(const char* program, const char* path, int width, int height)
{
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) {
        std::fprintf(stderr, "%s: %s was not written or cannot be read\n", program, path);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return false;
    std::set<uint32_t> colours;
    const auto* rows = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            uint32_t p;
            std::memcpy(&p, rows + static_cast<size_t>(y) * rgba->pitch + static_cast<size_t>(x) * 4, 4);
            colours.insert(p);
        }
    const bool sized = rgba->w == width && rgba->h == height;
    SDL_FreeSurface(rgba);
    std::printf("%s: %zu colours\n", program, colours.size());
    if (!sized || colours.size() < 32) {
        std::fprintf(stderr, "%s: the picture is blank or of the wrong size\n", program);
        return false;
    }
    return true;
}

} // namespace tools
