#pragma once
// A small top-level window straight on the X server, with a display
// connection of its own, for a thread that is not the user-interface thread
// and must keep something painted while that thread is blocked. The window
// takes no keyboard focus, has no decorations, stays above normal windows
// and out of the task bar, and is centred on the screen whenever it is
// shown. Its contents come from a 32-bit pixel buffer the caller composes.
//
// One thread only: the thread that created it (the connection is its own,
// so it never meets the user-interface thread's connection).
//
// When any connection of the process to the X server is lost, the process
// ends once, on the main thread: it says so in Xlib's words and ends with
// Xlib's status, 1, but without exit's teardown, which would free what the
// threads still running use (Application::EndAbruptly; the running
// application saves what a normal end keeps first). Windows destroyed
// before the end no longer speak to the server. A window's thread that
// finds its connection lost first hands the loss to the main thread (see
// EndIfDisplayLost) and waits there for the end.
//
// An X protocol error (a request the server refused) ends nothing by
// itself: one whose request named a window already gone or a resource the
// server does not know concerns nothing the program still needs, and is
// said on one line of standard error in Xlib's words (each kind of error a
// few times at most) and passed over. Only the loss of a main window (a
// window of the window layer, see WatchMainWindow) ends the program, as a
// lost display does (status 1, without exit's teardown), once, on the main
// thread: named by an error on any connection, or by the server's notice
// that the window was destroyed, which comes even while the program asks
// nothing of the window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// On the main thread, once another thread's window found the X server
// gone: ends the process as a loss found there does (Xlib's line, exit
// status 1), even if the main thread's own connection still stands; and
// the same once another thread's connection was told a main window is
// gone. Nothing on any other thread, or before such a loss. The user-interface loop calls it at
// every turn and Application::Run before it returns, so a main thread that
// was waiting for the lost thread ends the process once it is done waiting.
void EndIfDisplayLost();

// Sets the process's handlers of Xlib's errors (lost connections and
// refused requests; Xlib keeps one of each for the whole process, whoever
// opened the connection). The one place they are set. Called before any
// connection opens (Application::Run before InitInstance; SdlVideo::Acquire
// before SDL's X11 driver, which chains handlers of its own to those in
// place as its device is made), so that every moment of the start ends as
// described above, and again with each window made, in case a library took
// them since: under Xlib's own handlers the process ends through exit's
// teardown.
void WatchForDisplayLoss();

// The X windows the program cannot go on without (the window layer's: a
// program's frame has one), watched from their making until the program
// destroys them itself. Any thread.
void WatchMainWindow(unsigned long window);
void ForgetMainWindow(unsigned long window);
// For each window the X server says was destroyed (or a refused request
// says is missing), on any thread: a main window still watched was
// destroyed by another client, and the program ends, on the main thread
// at once, from any other at the main thread loop's next turn (see
// EndIfDisplayLost). Nothing for any other window.
void EndIfMainWindowDestroyed(unsigned long window);

// What a window that takes input reports (see ProcessEvents).
struct X11Input {
    // kOwnerRestacked: the window it belongs to was mapped or restacked
    // (see Options::transientFor). kDestroyed: another client destroyed
    // the window; it shows nothing more.
    enum class Kind { kButtonDown, kButtonUp, kMotion, kKey, kClose, kOwnerRestacked, kDestroyed };
    Kind kind = Kind::kMotion;
    int x = 0; // window coordinates, for the pointer's events
    int y = 0;
    int button = 0;          // 1 left, 2 middle, 3 right
    unsigned long keysym = 0; // for kKey
};

class X11Window {
public:
    struct Options {
        // Takes the pointer and the keyboard (focus once shown); a close
        // request from the window manager is reported as kClose.
        bool takesInput = false;
        // The X window this one belongs to (WM_TRANSIENT_FOR), 0 for none.
        // A window that takes input also watches it: without a window
        // manager nothing keeps it above its owner, so it reports when the
        // owner is mapped or restacked, and the caller raises it again.
        unsigned long transientFor = 0;
    };

    X11Window();
    ~X11Window(); // Destroy()
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Connects to the display ($DISPLAY) and creates the window, hidden.
    // className names the window to the window manager and to tools that
    // look for it (WM_CLASS); title is GBK. False without a display.
    bool Create(int width, int height, const std::string& className, const std::string& title);
    bool Create(int width, int height, const std::string& className, const std::string& title, const Options& options);
    // A text property of the window (UTF8_STRING; text is GBK), for tools
    // that read what the window says.
    void SetTextProperty(const std::string& name, const std::string& text);
    void Destroy();
    bool IsCreated() const { return m_impl != nullptr; }

    // The X window id (0 without a window).
    unsigned long NativeId() const;
    // The connection's descriptor, readable when the server sent something
    // (-1 without a window). Call HasQueuedEvents before waiting on it:
    // events already read into the connection's queue do not wake it.
    int ConnectionFd() const;
    bool HasQueuedEvents() const;

    // Centres the window on the screen, maps it and raises it above the
    // others; a shown window is only raised.
    void Show();
    void Hide();
    bool IsShown() const;

    // Copies the pixels (width x height, rows from the top, each pixel
    // 0xAARRGGBB, i.e. bytes blue, green, red, alpha) to the window from its
    // top-left corner. Nothing while hidden; the caller presents again when
    // ProcessEvents says the window was exposed.
    void Present(const uint32_t* pixels, int width, int height);

    // Handles every event that has arrived without waiting; true when part
    // of the window was uncovered and must be presented again. A window
    // that takes input appends the pointer's, the keys' and the close
    // requests to input, when given, and its destruction by another client.
    bool ProcessEvents(std::vector<X11Input>* input = nullptr);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
