// The window's icon: kept for every driver (the headless ones have no
// window manager to show it) and, under X11, the window's _NET_WM_ICON
// as another client reads it. The X11 half runs under Xvfb; elsewhere it
// skips.
#include "platform/Window.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h> // Xlib under the X11 driver: a second client reads the property

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IconOnX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "x11";
}

class WindowIcon : public ::testing::Test {
protected:
    testsupport::ScopedEnv m_videoDriver { "SDL_VIDEODRIVER", "offscreen", testsupport::IfUnset::kYes };
    void SetUp() override
    {
        if (!window.Create("icon", 64, 48))
            GTEST_SKIP() << "no video driver";
    }

    // A 3 x 2 picture in rows of 4 pixels (the last one padding): opaque
    // red, half-clear green, clear blue; then white, black, grey.
    static std::vector<uint8_t> Picture()
    {
        return { 0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0, 9, 9, 9, 9,
            255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255, 9, 9, 9, 9 };
    }
    static constexpr uint32_t kWords[6] = { 0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080 };

    platform::Window window;
};

TEST_F(WindowIcon, IsKeptAsGivenAndBadPicturesLeaveItAsItWas)
{
    const std::vector<uint8_t> picture = Picture();
    ASSERT_TRUE(window.SetIcon(picture.data(), 3, 2, 16));
    const platform::Window::Icon& icon = window.GetIcon();
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 2);
    EXPECT_EQ(icon.pixels, std::vector<uint32_t>(std::begin(kWords), std::end(kWords)));

    const std::vector<uint8_t> large(static_cast<size_t>(300) * 300 * 4, 0xFF);
    struct Bad {
        const char* what;
        const uint8_t* pixels;
        int width, height, stride;
    } bad[] = {
        { "no pixels", nullptr, 3, 2, 16 },
        { "no width", picture.data(), 0, 2, 16 },
        { "negative height", picture.data(), 3, -2, 16 },
        { "rows overlapping", picture.data(), 3, 2, 8 },
        { "wider than an icon", large.data(), 300, 1, 1200 },
        { "taller than an icon", large.data(), 1, 300, 4 },
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(window.SetIcon(b.pixels, b.width, b.height, b.stride)) << b.what;
        EXPECT_EQ(window.GetIcon().width, 3) << b.what;
    }
    window.Destroy();
    EXPECT_FALSE(window.SetIcon(picture.data(), 3, 2, 16)) << "no window";
}

#if defined(SDL_VIDEO_DRIVER_X11)

TEST_F(WindowIcon, TheX11WindowCarriesItAsNetWmIcon)
{
    if (!IconOnX11())
        GTEST_SKIP() << "X11 driver only";
    const std::vector<uint8_t> picture = Picture();
    ASSERT_TRUE(window.SetIcon(picture.data(), 3, 2, 16));

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.SdlWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    XSync(info.info.x11.display, False); // the property has reached the server

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(other, info.info.x11.window, XInternAtom(other, "_NET_WM_ICON", False), 0,
        LONG_MAX, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<unsigned long> words;
    if (status == Success && data && format == 32) {
        // Xlib hands 32-bit items back as longs (sign-extended by some
        // writers); the item is the low 32 bits.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            words.push_back(items[i] & 0xFFFFFFFFul);
    }
    if (data)
        XFree(data);
    XCloseDisplay(other);

    std::vector<unsigned long> expected { 3, 2 };
    expected.insert(expected.end(), std::begin(kWords), std::end(kWords));
    EXPECT_EQ(words, expected);
}

#endif

} // namespace
