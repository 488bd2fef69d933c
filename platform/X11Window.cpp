#include "platform/X11Window.h"

#include "platform/Application.h"
#include "platform/Gbk.h"
#include "platform/SdlVideo.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// The window manager hint that asks for no decorations (no frame, no
// title bar): the flags word says the decorations word is valid.
struct MotifHints {
    unsigned long flags = 2; // MWM_HINTS_DECORATIONS
    unsigned long functions = 0;
    unsigned long decorations = 0;
    long inputMode = 0;
    unsigned long status = 0;
};

// Where one 8-bit channel lands in a pixel of a true-colour visual.
struct Channel {
    unsigned long mask = 0;
    int shift = 0; // of the channel's lowest bit
    int bits = 0;

    explicit Channel(unsigned long m)
        : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        while (m & 1) {
            m >>= 1;
            ++bits;
        }
    }
    unsigned long Place(uint32_t value8) const
    {
        if (!bits)
            return 0;
        const unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
        return (scaled << shift) & mask;
    }
};

// Once any connection of the process to the X server is lost, the process
// ends, and the windows destroyed on its way there must not speak to the
// server again. Set before anything else the loss does, never cleared.
std::atomic<bool> g_displayLost { false };
// What windows destroyed after the loss held of Xlib's (the connection
// and the graphics context, which only the server's requests would free):
// kept reachable for the few moments the process has left.
struct LostWindow {
    Display* display;
    GC gc;
};
std::vector<LostWindow>* g_lostWindows = nullptr;
std::mutex g_lostWindowsLock;

// Every connection of the process sees the server go at about the same
// time, each on its own thread, and the process must end once. It ends on
// the main thread, whose code would otherwise go on beside the end; a
// window's thread that finds its connection lost first hands the loss over
// and waits for the end there, never returning into Xlib (which would call
// exit itself).
//
// Xlib's own handler would end the process through exit, whose teardown
// (static and thread-local objects destroyed, each library's exit
// handlers) runs while the other threads are still at work: the network
// thread reading the server's frames, the communication thread, the
// decoders and the sound. None of them can be stopped from inside a lost
// connection (some wait for the main thread, some are detached), so the
// process says what Xlib says, lets the application save what a normal
// end keeps, and ends without the teardown (Application::EndAbruptly).
std::atomic<bool> g_ending { false };
std::atomic<bool> g_handedOver { false };
std::atomic<Display*> g_lostElsewhere { nullptr };
std::atomic<int> g_lostElsewhereErrno { 0 };

bool OnMainThread()
{
    return gettid() == getpid();
}

// Xlib's words for a lost connection, as its own handler writes them:
// "broken" for a server that went or closed the connection (a read that
// found nothing more to come reports EAGAIN), the error otherwise.
void SayConnectionLost(Display* display, int error)
{
    const char* name = DisplayString(display);
    if (error == EPIPE || error == ECONNRESET || error == EAGAIN) {
        std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\r\n", name);
        return;
    }
    std::fprintf(stderr, "XIO:  fatal IO error %d (%s) on X server \"%s\"\r\n", error, std::strerror(error), name);
    std::fprintf(stderr, "      after %lu requests (%lu known processed) with %d events remaining.\r\n",
        NextRequest(display) - 1, LastKnownRequestProcessed(display), QLength(display));
}

[[noreturn]] void EndProcess(Display* display, int error)
{
    // Lost once more on the way out (a save that touched the display, say):
    // the process is ending already.
    if (g_ending.exchange(true))
        std::_Exit(EXIT_FAILURE);
    SayConnectionLost(display, error);
    Application::EndAbruptly(EXIT_FAILURE, AbruptEnd::kDisplayLost); // Xlib's status for a lost connection
}

[[noreturn]] void WaitForTheEnd()
{
    for (;;)
        pause();
}

int OnDisplayLost(Display* display)
{
    const int error = errno;
    g_displayLost = true;
    if (OnMainThread())
        EndProcess(display, error);
    if (!g_handedOver.exchange(true)) {
        g_lostElsewhereErrno.store(error, std::memory_order_relaxed);
        g_lostElsewhere.store(display, std::memory_order_release);
    }
    // The main thread's loop ends the process at its next turn, whether
    // its own connection still stands or not.
    SdlVideo::Wake();
    WaitForTheEnd();
}

// The main windows (WatchMainWindow), 0 for a free place: read by the
// error handler on any thread, so plain atomics that need no teardown. A
// program has one; windows past the places are not watched.
std::array<std::atomic<unsigned long>, 8> g_mainWindows {};
// A main window that another thread's connection was told is gone, for the
// main thread to end the process on.
std::atomic<unsigned long> g_mainWindowGoneElsewhere { 0 };

bool IsMainWindow(unsigned long window)
{
    if (window == 0)
        return false;
    return std::any_of(g_mainWindows.begin(), g_mainWindows.end(),
        [window](const std::atomic<unsigned long>& place) { return place.load() == window; });
}

[[noreturn]] void EndForMainWindow(unsigned long window)
{
    if (g_ending.exchange(true))
        std::_Exit(EXIT_FAILURE);
    std::fprintf(stderr,
        "The program's main window (X window 0x%lx) was destroyed by another X client: the program ends.\n", window);
    // As a lost display ends it: the window's thread, its frame and SDL
    // would each meet the missing window on any longer way out.
    Application::EndAbruptly(EXIT_FAILURE, AbruptEnd::kMainWindowDestroyed);
}

// The kinds of refused requests said so far (error, request and minor
// code) and how often each came: each is said a few times at most, so a
// request the program repeats on a window gone does not flood the log.
// Past the table's places, new kinds share its last one.
struct ErrorKind {
    unsigned char error = 0;
    unsigned char request = 0;
    unsigned char minor = 0;
    unsigned count = 0;
};
constexpr unsigned kErrorSayings = 3;
std::array<ErrorKind, 32> g_errorKinds {};
size_t g_errorKindCount = 0;
std::mutex g_errorKindsLock;

// How many times this kind came, this one included.
unsigned CountErrorKind(const XErrorEvent& error)
{
    std::lock_guard lock(g_errorKindsLock);
    for (size_t i = 0; i < g_errorKindCount; ++i) {
        ErrorKind& kind = g_errorKinds[i];
        if (kind.error == error.error_code && kind.request == error.request_code && kind.minor == error.minor_code)
            return ++kind.count;
    }
    ErrorKind& place = g_errorKinds[std::min(g_errorKindCount, g_errorKinds.size() - 1)];
    if (g_errorKindCount < g_errorKinds.size()) {
        ++g_errorKindCount;
        place = { error.error_code, error.request_code, error.minor_code, 0 };
    }
    return ++place.count;
}

// Xlib's words for a refused request, on one line: the error's name and
// what it means, the request's major (with its name for the core
// protocol's) and minor opcode, and the resource it named. Only what Xlib
// holds itself: an error handler must not wait for the server.
void SayPassedOver(Display* display, const XErrorEvent& error)
{
    const unsigned count = CountErrorKind(error);
    if (count > kErrorSayings)
        return;
    char what[160] = "";
    XGetErrorText(display, error.error_code, what, sizeof what);
    char request[80] = "";
    if (error.request_code < 128) {
        char number[8];
        std::snprintf(number, sizeof number, "%d", error.request_code);
        XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    }
    std::fprintf(stderr,
        "X Error of failed request:  %s; major opcode %d%s%s%s, minor opcode %d, resource id 0x%lx: passed over%s\n",
        what, error.request_code, *request ? " (" : "", request, *request ? ")" : "", error.minor_code,
        error.resourceid, count == kErrorSayings ? " (this kind no more said)" : "");
}

// A request the server refused. One that named a main window, gone, ends
// the program (here on the main thread, from any other by the main
// thread's loop); any other concerns what is gone already, or what the
// program can do without, and is passed over: Xlib's own handler would
// end the process through exit for each.
int OnXError(Display* display, XErrorEvent* error)
{
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (missing && IsMainWindow(error->resourceid)) {
        EndIfMainWindowDestroyed(error->resourceid);
        return 0;
    }
    SayPassedOver(display, *error);
    return 0;
}

} // namespace

// Both handlers every time: another library may have taken either since,
// and its end would be exit's. (Xlib serialises the setting itself.) SDL's
// X11 driver keeps the error handler it finds as it starts and passes it
// every error its own does not take (its handler for the whole process,
// and those it sets for a moment around a check and puts back: MIT-SHM's
// attachment, the window manager's window); it puts the one it found back
// as it stops. Should a window's thread set ours in such a moment, the
// check's own error comes here instead and is passed over as well.
void WatchForDisplayLoss()
{
    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnXError);
}

void WatchMainWindow(unsigned long window)
{
    if (window == 0 || IsMainWindow(window))
        return;
    for (std::atomic<unsigned long>& place : g_mainWindows) {
        unsigned long none = 0;
        if (place.compare_exchange_strong(none, window))
            return;
    }
}

void ForgetMainWindow(unsigned long window)
{
    if (window == 0)
        return;
    for (std::atomic<unsigned long>& place : g_mainWindows) {
        unsigned long watched = window;
        place.compare_exchange_strong(watched, 0);
    }
}

void EndIfMainWindowDestroyed(unsigned long window)
{
    if (!IsMainWindow(window))
        return;
    if (OnMainThread())
        EndForMainWindow(window);
    // The main thread's loop ends the process at its next turn; this
    // thread goes on until then.
    unsigned long none = 0;
    g_mainWindowGoneElsewhere.compare_exchange_strong(none, window);
    SdlVideo::Wake();
}

void EndIfDisplayLost()
{
    if (!OnMainThread())
        return;
    if (Display* display = g_lostElsewhere.load(std::memory_order_acquire))
        EndProcess(display, g_lostElsewhereErrno.load(std::memory_order_relaxed));
    if (const unsigned long window = g_mainWindowGoneElsewhere.load())
        EndForMainWindow(window);
}

struct X11Window::Impl {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    int screen = 0;
    int width = 0;
    int height = 0;
    bool shown = false;
    // Destroyed by another client: no request names the window again.
    bool destroyed = false;
    bool takesInput = false;
    ::Window owner = 0; // watched for being mapped or restacked
    Atom deleteWindow = None;
    XImage* image = nullptr; // data malloc'ed, freed by XDestroyImage

    ~Impl()
    {
        if (image)
            XDestroyImage(image);
        if (display && g_displayLost) {
            std::lock_guard lock(g_lostWindowsLock);
            if (!g_lostWindows)
                g_lostWindows = new std::vector<LostWindow>;
            g_lostWindows->push_back({ display, gc });
            return;
        }
        if (gc)
            XFreeGC(display, gc);
        if (window && !destroyed)
            XDestroyWindow(display, window);
        if (display)
            XCloseDisplay(display);
    }

    Atom Intern(const char* name) const { return XInternAtom(display, name, False); }

    void SetAtomList(const char* property, std::initializer_list<const char*> values) const
    {
        Atom atoms[8];
        int count = 0;
        for (const char* value : values)
            atoms[count++] = Intern(value);
        XChangeProperty(display, window, Intern(property), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(atoms), count);
    }

    void SetHints(const std::string& className, const std::string& title, const Options& options)
    {
        XSizeHints* size = XAllocSizeHints();
        if (size) {
            size->flags = PMinSize | PMaxSize | PPosition | USPosition;
            size->min_width = size->max_width = width;
            size->min_height = size->max_height = height;
            XSetWMNormalHints(display, window, size);
            XFree(size);
        }
        // Without input the window only shows something and never takes the
        // keyboard.
        XWMHints* wm = XAllocWMHints();
        if (wm) {
            wm->flags = InputHint | StateHint;
            wm->input = options.takesInput ? True : False;
            wm->initial_state = NormalState;
            XSetWMHints(display, window, wm);
            XFree(wm);
        }
        XClassHint* cls = XAllocClassHint();
        if (cls) {
            std::string name = className;
            std::string klass = "KbZn";
            cls->res_name = name.data();
            cls->res_class = klass.data();
            XSetClassHint(display, window, cls);
            XFree(cls);
        }
        const std::string utf8 = Gbk::ToUtf8(title);
        XStoreName(display, window, utf8.c_str());
        XChangeProperty(display, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));

        if (options.transientFor)
            XSetTransientForHint(display, window, static_cast<::Window>(options.transientFor));
        if (options.takesInput)
            SetAtomList("_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_DIALOG" });
        else
            SetAtomList("_NET_WM_WINDOW_TYPE", { "_NET_WM_WINDOW_TYPE_UTILITY" });
        SetAtomList("_NET_WM_STATE", { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" });
        MotifHints motif;
        const Atom motifAtom = Intern("_MOTIF_WM_HINTS");
        XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&motif), 5);
        // A close request from the window manager is ignored rather than
        // ending the connection.
        deleteWindow = Intern("WM_DELETE_WINDOW");
        XSetWMProtocols(display, window, &deleteWindow, 1);
    }

    bool EnsureImage()
    {
        if (image)
            return true;
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image)
            return false;
        image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(height)));
        if (!image->data) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        return true;
    }

    // The common case of a 24- or 32-bit visual whose pixels are already the
    // buffer's bytes.
    bool SameLayout() const
    {
        return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000
            && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    }

    // Rows of stride pixels in; the top-left w x h of them go to the image.
    void Fill(const uint32_t* pixels, int stride, int w, int h)
    {
        if (SameLayout()) {
            for (int y = 0; y < h; ++y)
                std::memcpy(image->data + static_cast<size_t>(y) * image->bytes_per_line,
                    pixels + static_cast<size_t>(y) * stride, static_cast<size_t>(w) * 4);
            return;
        }
        const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
                XPutPixel(image, x, y, red.Place((p >> 16) & 0xff) | green.Place((p >> 8) & 0xff) | blue.Place(p & 0xff));
            }
        }
    }
};

X11Window::X11Window() = default;

X11Window::~X11Window()
{
    Destroy();
}

bool X11Window::Create(int width, int height, const std::string& className, const std::string& title)
{
    return Create(width, height, className, title, Options {});
}

bool X11Window::Create(
    int width, int height, const std::string& className, const std::string& title, const Options& options)
{
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    // Again, in case another library took the handler since the start.
    WatchForDisplayLoss();
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(nullptr);
    if (!impl->display)
        return false;
    Display* display = impl->display;
    impl->screen = DefaultScreen(display);
    impl->visual = DefaultVisual(display, impl->screen);
    impl->depth = DefaultDepth(display, impl->screen);
    impl->width = width;
    impl->height = height;

    XSetWindowAttributes attributes {};
    attributes.background_pixmap = None; // everything is painted from the buffer
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    if (options.takesInput)
        attributes.event_mask |= ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    impl->takesInput = options.takesInput;
    impl->window = XCreateWindow(display, RootWindow(display, impl->screen), 0, 0, static_cast<unsigned>(width),
        static_cast<unsigned>(height), 0, impl->depth, InputOutput, impl->visual, CWBackPixmap | CWEventMask,
        &attributes);
    if (!impl->window)
        return false;
    impl->gc = XCreateGC(display, impl->window, 0, nullptr);
    impl->SetHints(className, title, options);
    if (options.takesInput && options.transientFor) {
        // This connection's own interest in the owner's structure; the
        // owner's client keeps its own.
        impl->owner = static_cast<::Window>(options.transientFor);
        XSelectInput(display, impl->owner, StructureNotifyMask);
    }
    XFlush(display);
    m_impl = std::move(impl);
    return true;
}

void X11Window::SetTextProperty(const std::string& name, const std::string& text)
{
    if (!m_impl || m_impl->destroyed)
        return;
    const std::string utf8 = Gbk::ToUtf8(text);
    XChangeProperty(m_impl->display, m_impl->window, m_impl->Intern(name.c_str()), m_impl->Intern("UTF8_STRING"), 8,
        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XFlush(m_impl->display);
}

void X11Window::Destroy()
{
    m_impl.reset();
}

unsigned long X11Window::NativeId() const
{
    return m_impl ? m_impl->window : 0;
}

bool X11Window::IsShown() const
{
    return m_impl && m_impl->shown && !m_impl->destroyed;
}

int X11Window::ConnectionFd() const
{
    return m_impl ? ConnectionNumber(m_impl->display) : -1;
}

bool X11Window::HasQueuedEvents() const
{
    if (!m_impl)
        return false;
    XFlush(m_impl->display);
    return XEventsQueued(m_impl->display, QueuedAlready) > 0;
}

void X11Window::Show()
{
    if (!m_impl || m_impl->destroyed)
        return;
    Impl& x = *m_impl;
    if (!x.shown) {
        const int left = std::max(0, (DisplayWidth(x.display, x.screen) - x.width) / 2);
        const int top = std::max(0, (DisplayHeight(x.display, x.screen) - x.height) / 2);
        XMoveWindow(x.display, x.window, left, top);
        XMapRaised(x.display, x.window);
        x.shown = true;
    } else {
        XRaiseWindow(x.display, x.window);
    }
    XFlush(x.display);
}

void X11Window::Hide()
{
    if (!m_impl || !m_impl->shown || m_impl->destroyed)
        return;
    // Withdrawn, so that a window manager forgets it until it is shown again.
    XWithdrawWindow(m_impl->display, m_impl->window, m_impl->screen);
    m_impl->shown = false;
    XFlush(m_impl->display);
}

void X11Window::Present(const uint32_t* pixels, int width, int height)
{
    if (!m_impl || !m_impl->shown || m_impl->destroyed || !pixels)
        return;
    Impl& x = *m_impl;
    if (!x.EnsureImage())
        return;
    const int w = std::min(width, x.width);
    const int h = std::min(height, x.height);
    if (w <= 0 || h <= 0)
        return;
    x.Fill(pixels, width, w, h);
    XPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(x.display);
}

bool X11Window::ProcessEvents(std::vector<X11Input>* input)
{
    if (!m_impl)
        return false;
    Impl& x = *m_impl;
    Display* display = x.display;
    bool exposed = false;
    auto report = [&](X11Input event) {
        if (input && x.takesInput)
            input->push_back(event);
    };
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                exposed = true;
            break;
        case MapNotify:
            if (x.owner && event.xmap.window == x.owner) {
                report({ X11Input::Kind::kOwnerRestacked, 0, 0, 0, 0 });
                break;
            }
            // A box that answers keys takes the keyboard once it can.
            if (x.takesInput && event.xmap.window == x.window)
                XSetInputFocus(display, x.window, RevertToParent, CurrentTime);
            break;
        case ConfigureNotify:
            // Raised, lowered, moved or sized: the caller restacks only.
            if (x.owner && event.xconfigure.window == x.owner)
                report({ X11Input::Kind::kOwnerRestacked, 0, 0, 0, 0 });
            break;
        case ButtonPress:
        case ButtonRelease:
            report({ event.type == ButtonPress ? X11Input::Kind::kButtonDown : X11Input::Kind::kButtonUp,
                event.xbutton.x, event.xbutton.y, static_cast<int>(event.xbutton.button), 0 });
            break;
        case MotionNotify:
            report({ X11Input::Kind::kMotion, event.xmotion.x, event.xmotion.y, 0, 0 });
            break;
        case KeyPress:
            report({ X11Input::Kind::kKey, 0, 0, 0, XLookupKeysym(&event.xkey, 0) });
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == x.window && !x.destroyed) {
                x.destroyed = true;
                report({ X11Input::Kind::kDestroyed, 0, 0, 0, 0 });
            } else if (x.owner && event.xdestroywindow.window == x.owner) {
                // Told before the owner's own client, perhaps.
                EndIfMainWindowDestroyed(x.owner);
            }
            break;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == x.deleteWindow)
                report({ X11Input::Kind::kClose, 0, 0, 0, 0 });
            break;
        default:
            break;
        }
    }
    XFlush(display);
    return exposed;
}

} // namespace platform
