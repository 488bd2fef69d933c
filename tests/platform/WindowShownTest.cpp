// What a frame hands the window system: the whole frame first and after
// the window was exposed, then only the pixels that differ from the frame
// the window shows, however large the parts asked for. Every driver keeps
// the surface; under X11 (Xvfb) another client reads back what the X server
// shows, so a change left out or an unchanged pixel lost would show there.
#include "platform/Window.h"

#include "platform/MessageLoop.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h> // Xlib under the X11 driver: a second client reads the window

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace {

using platform::Rect;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int64_t kWhole = int64_t { kWidth } * kHeight;

class WindowShown : public ::testing::Test {
protected:
    testsupport::ScopedEnv m_videoDriver { "SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes };
    void SetUp() override
    {
        if (!window.Create("shown", kWidth, kHeight))
            GTEST_SKIP() << "no video driver";
        window.Show(platform::ShowCommand::kShow);
        Pump();
        // A pattern whose channels all differ from pixel to pixel.
        frame.resize(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame[Index(x, y)] = 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16
                    | static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>((x + y) & 0xFF);
    }

    static size_t Index(int x, int y) { return static_cast<size_t>(y) * kWidth + x; }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            platform::MessageLoop::PumpOnce(0);
    }
    // A square of 3 x 3 pixels at (x, y) painted another colour.
    void Spot(int x, int y, uint32_t colour)
    {
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                frame[Index(x + dx, y + dy)] = colour;
    }
    bool Present(const Rect& area)
    {
        return window.Present(reinterpret_cast<const uint8_t*>(frame.data()), kWidth, kHeight, kWidth * 4,
            std::span<const Rect>(&area, 1));
    }
    bool PresentWhole() { return Present(Rect { 0, 0, kWidth, kHeight }); }
    // The surface's pixels as 0xRRGGBB.
    std::vector<uint32_t> Surface() const
    {
        std::vector<uint32_t> pixels;
        int w = 0;
        int h = 0;
        if (!window.ReadPixels(pixels, w, h) || w != kWidth || h != kHeight)
            return {};
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
        return pixels;
    }
    std::vector<uint32_t> Expected() const
    {
        std::vector<uint32_t> out(frame);
        for (uint32_t& p : out)
            p &= 0xFFFFFF;
        return out;
    }

    platform::Window window;
    std::vector<uint32_t> frame;
};

TEST_F(WindowShown, OnlyWhatDiffersFromTheShownFrameIsHandedOver)
{
    ASSERT_TRUE(PresentWhole());
    EXPECT_EQ(window.PresentedPixels(), kWhole) << "the first frame goes whole";

    // Two small changes far apart inside one band asked for: a tile each,
    // not the band.
    Spot(10, 100, 0xFF102030);
    Spot(300, 110, 0xFF405060);
    const Rect band { 0, 90, kWidth, 130 };
    ASSERT_TRUE(Present(band));
    EXPECT_GT(window.PresentedPixels(), 0);
    EXPECT_LE(window.PresentedPixels(), 2 * 64 * 16 * 2) << "at most two tiles for each spot";
    EXPECT_EQ(Surface(), Expected());

    // Asked again with nothing changed: nothing goes.
    ASSERT_TRUE(PresentWhole());
    EXPECT_EQ(window.PresentedPixels(), 0);

    // Changes everywhere go everywhere.
    for (uint32_t& p : frame)
        p ^= 0x00FFFFFF;
    ASSERT_TRUE(PresentWhole());
    EXPECT_EQ(window.PresentedPixels(), kWhole);
    EXPECT_EQ(Surface(), Expected());

    // Only within what was asked for: a change outside the parts waits.
    Spot(200, 10, 0xFF708090);
    ASSERT_TRUE(Present(band));
    EXPECT_EQ(window.PresentedPixels(), 0);
    EXPECT_NE(Surface()[Index(200, 10)], 0x708090u);
}

// What the window shows may be lost (uncovered, shown again, a new size
// with a new surface): the next whole frame goes whole.
TEST_F(WindowShown, AWindowThatMayHaveLostItsPixelsIsHandedTheWholeFrameAgain)
{
    struct Case {
        const char* what;
        uint8_t event;
        int width, height;
    };
    const Case cases[] = {
        { "exposed", SDL_WINDOWEVENT_EXPOSED, 0, 0 },
        { "shown", SDL_WINDOWEVENT_SHOWN, 0, 0 },
        { "a new size", SDL_WINDOWEVENT_SIZE_CHANGED, kWidth + 10, kHeight },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PresentWhole());
        ASSERT_TRUE(PresentWhole());
        ASSERT_EQ(window.PresentedPixels(), 0);

        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window.SdlWindowId();
        e.window.event = c.event;
        e.window.data1 = c.width;
        e.window.data2 = c.height;
        SDL_PushEvent(&e);
        Pump();
        // A part first: still as asked, not only what changed.
        ASSERT_TRUE(Present(Rect { 0, 0, 100, 50 }));
        EXPECT_EQ(window.PresentedPixels(), 100 * 50);
        ASSERT_TRUE(PresentWhole());
        EXPECT_EQ(window.PresentedPixels(), kWhole);
        ASSERT_TRUE(PresentWhole());
        EXPECT_EQ(window.PresentedPixels(), 0);
    }
}

#if defined(SDL_VIDEO_DRIVER_X11)

bool OnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "x11";
}

TEST_F(WindowShown, TheXServerShowsTheWholeFrameAfterOnlyItsChangesWentOver)
{
    if (!OnX11())
        GTEST_SKIP() << "X11 driver only";
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.SdlWindow(), &info));
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const ::Window id = info.info.x11.window;
    XWindowAttributes attributes {};
    for (int i = 0; i < 2000 && attributes.map_state != IsViewable; ++i) {
        XGetWindowAttributes(other, id, &attributes);
        if (attributes.map_state != IsViewable)
            usleep(10000);
    }
    ASSERT_EQ(attributes.map_state, IsViewable);
    const auto shown = [&] {
        std::vector<uint32_t> out;
        XImage* image = XGetImage(other, id, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return out;
    };
    // The server's expose may come after a frame and clear the window: the
    // window then takes the next whole frame whole again.
    std::vector<uint32_t> seen;
    for (int i = 0; i < 500; ++i) {
        Pump();
        ASSERT_TRUE(PresentWhole());
        XSync(info.info.x11.display, False);
        seen = shown();
        if (seen == Expected())
            break;
        usleep(10000);
    }
    ASSERT_EQ(seen, Expected());

    Spot(10, 100, 0xFF102030);
    Spot(300, 110, 0xFF405060);
    Spot(150, 200, 0xFF000000);
    ASSERT_TRUE(Present(Rect { 0, 90, kWidth, 210 }));
    ASSERT_LT(window.PresentedPixels(), kWhole / 4);
    XSync(info.info.x11.display, False);
    EXPECT_EQ(shown(), Expected());
    XCloseDisplay(other);
}

#endif

} // namespace
