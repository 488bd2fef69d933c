#pragma once
// The SDL video subsystem as the window layer shares it: started by the
// first window, stopped with the last. All SDL calls except Wake are made on
// the one user-interface thread that started it.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlVideo {
public:
    // Starts the subsystem on first use (counted); false when SDL cannot
    // start video or when called from another thread than the one that
    // holds it.
    static bool Acquire();
    static void Release();
    // How many times the subsystem was started in this process. Each start
    // opens a display connection and reads the input method's tables, so a
    // program asks its layout questions and makes its first window under
    // one share (SdlVideoShare) instead of starting video for each.
    static uint32_t Starts();
    // True while some window holds the subsystem and the caller is on its
    // thread.
    static bool ActiveOnThisThread();
    // The user-interface thread's id (CurrentThreadId numbering), 0 when
    // video is not running.
    static uint32_t UiThreadId();

    // Wakes the user-interface loop from any thread; repeated wakes before
    // the loop runs collapse into one.
    static void Wake();
    // Called by the loop before it looks at the queues: a wake asked for
    // after this signals WakeFd again even if an earlier one was taken.
    static void RearmWake();
    // Readable after Wake (-1 while video is not running); the loop sleeps
    // on it and calls TakeWake once it has seen it readable.
    static int WakeFd();
    static void TakeWake();

    // Told of each window the layer creates: the first one shows which
    // connection the driver's events arrive on.
    static void NoteWindow(SDL_Window* window);
    // The X window behind a window of the X11 driver; 0 with another
    // driver.
    static unsigned long X11WindowOf(SDL_Window* window);
    // An event of the window system's own (SDL_SYSWMEVENT, which the
    // subsystem asks for): the X server's notice that a window was
    // destroyed ends the program when it was a main window (see
    // EndIfMainWindowDestroyed), even while nothing asks the window for
    // anything. Other events pass.
    static void OnSystemEvent(const SDL_Event& event);
    // Whether windows reach a screen: false for the offscreen and dummy
    // drivers (asked for through SDL_VIDEODRIVER before video runs).
    static bool HasScreen();
    // True while video runs on a driver without a screen that
    // SDL_VIDEODRIVER did not name: SDL fell back to it because no display
    // could be reached ($DISPLAY unset, or its X server gone), and whatever
    // the program shows, no one sees.
    static bool FellBackToNoScreen();
    // The driver video runs on ("x11", "offscreen"...), empty when it does
    // not run.
    static const char* DriverName();
    // The descriptor the driver's events arrive on (the X connection), -1
    // for drivers without one.
    static int EventFd();
    // A driver with events of its own but no EventFd: the loop must look at
    // it every few milliseconds instead of sleeping on a descriptor.
    static bool EventsNeedPolling();
    // Before the loop sleeps on EventFd: sends requests still buffered and
    // tells whether events were already read off the connection (they would
    // never make EventFd readable), in which case it must not sleep.
    static bool EventsAlreadyRead();
};

// A share of the subsystem held for a scope (see Starts); Held() is false
// where video could not be started or is held on another thread.
class SdlVideoShare {
public:
    SdlVideoShare()
        : m_held(SdlVideo::Acquire())
    {
    }
    ~SdlVideoShare()
    {
        if (m_held)
            SdlVideo::Release();
    }
    SdlVideoShare(const SdlVideoShare&) = delete;
    SdlVideoShare& operator=(const SdlVideoShare&) = delete;
    bool Held() const { return m_held; }

private:
    bool m_held;
};

} // namespace platform
