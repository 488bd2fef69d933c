// A program with a window on the X server, and a box over it when its
// argument is "box", which runs its loop until it ends; its display's
// tests take the X server away under it. It says "up" on standard output
// once its window is shown and the box opened.

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    platform::Window window;
    if (!window.Create("display loss", 320, 200))
        return 3;
    window.Show(platform::ShowCommand::kShow);
    if (argc > 1 && std::strcmp(argv[1], "box") == 0)
        platform::OpenMessageBox(&window, "连接断开", "KbZn", platform::kMbOk, nullptr);
    std::printf("up\n");
    std::fflush(stdout);
    int code = 0;
    while (platform::MessageLoop::PumpOnce(platform::MessageLoop::kInfinite, &code)) {
    }
    window.Destroy();
    return code;
}
