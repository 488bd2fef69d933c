// A program with a window on the X server, and a box over it when its
// argument is "box", which runs its loop until it ends; its display's
// tests take the X server away under it, or destroy its window from
// another client. It says "up" on standard output once its window is
// shown and the box opened, then "window" and the window's X id. With
// "errors", it then asks the server, on a connection of its own, for
// what it refuses (a window and a pixmap that do not exist, many times
// each), says "went on" and ends.

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/SdlVideo.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstring>

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>

namespace {

// An id no client was given: the server refuses every request naming it.
constexpr XID kNoResource = 1;

int AskForWhatIsRefused()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 4;
    for (int i = 0; i < 20; ++i) {
        XMapWindow(display, kNoResource);
        XFreePixmap(display, kNoResource);
    }
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("went on\n");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "window";
    platform::Window window;
    if (!window.Create("display loss", 320, 200))
        return 3;
    window.Show(platform::ShowCommand::kShow);
    if (std::strcmp(mode, "box") == 0)
        platform::OpenMessageBox(&window, "连接断开", "KbZn", platform::kMbOk, nullptr);
    // One write, so that a reader has both lines at once.
    std::printf("up\nwindow 0x%lx\n", platform::SdlVideo::X11WindowOf(window.SdlWindow()));
    std::fflush(stdout);
    if (std::strcmp(mode, "errors") == 0)
        return AskForWhatIsRefused();
    int code = 0;
    while (platform::MessageLoop::PumpOnce(platform::MessageLoop::kInfinite, &code)) {
    }
    window.Destroy();
    return code;
}
