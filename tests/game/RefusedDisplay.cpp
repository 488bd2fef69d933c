#include "tests/game/RefusedDisplay.h"

#include <dlfcn.h>

#include <atomic>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

// The program's own XOpenDisplay: the platform layer calls libX11 directly,
// so its connections (a message box's among them) bind to this definition
// at link time, and it hands each one on to libX11's unless a refusal is
// armed. Libraries that call libX11 (SDL opening its video) may come here
// too and are handed on the same way. It lives in the test program, beside
// the tests that arm it, and in a file of its own to keep Xlib's names out
// of the other tests' batches.

namespace {

std::atomic<bool> g_armed { false };
std::atomic<bool> g_used { false };

using OpenDisplay = Display* (*)(const char*);

OpenDisplay RealOpenDisplay()
{
    static const OpenDisplay real = reinterpret_cast<OpenDisplay>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    return real;
}

} // namespace

extern "C" Display* XOpenDisplay(const char* name)
{
    if (g_armed.exchange(false)) {
        g_used = true;
        return nullptr;
    }
    const OpenDisplay real = RealOpenDisplay();
    return real ? real(name) : nullptr;
}

namespace clienttest {

RefusedDisplay::RefusedDisplay()
{
    g_used = false;
    g_armed = true;
}

RefusedDisplay::~RefusedDisplay()
{
    g_armed = false;
}

bool RefusedDisplay::Used() const
{
    return g_used;
}

} // namespace clienttest
